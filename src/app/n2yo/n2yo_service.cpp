/*
 * Fetches radio passes of a satellite from the N2YO service and turns each into the pass record
 * the application reads. fetchRadioPasses reads the key asynchronously from ApiKeyStore, builds a
 * URL that carries the key as part of its path, and _send issues the GET with its own deadline.
 * The finished handler maps a timeout, a connection failure, an HTTP status or a decode error to
 * N2YOError and calls the callback only while its target object lives. Replies in flight are kept
 * in m_inFlight so close() and the destructor can abort them without their handlers running, and
 * the base address can be overridden only towards a loopback host.
 */
#include "app/n2yo/n2yo_service.h"
#include "app/log_categories.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/n2yo/json_number.h"
#include "app/settings/api_key_store.h"
#include "app/settings/preference_keys.h"

#include "platform/clock.h"
#include "platform/preferences.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

using nlohmann::ordered_json;

namespace {

const QString kKeyMissingMessage =
    QStringLiteral("N2YO API key not configured. Please add your API key in Settings.");
const QString kUnauthorizedMessage =
    QStringLiteral("Invalid N2YO API key. Please check your API key in Settings.");
const QString kRateLimitMessage =
    QStringLiteral("N2YO API rate limit exceeded. Please try again later.");
// Also marks the messages whose tail came from the service, which the finished handler redacts.
const QString kApiErrorPrefix = QStringLiteral("N2YO API Error: ");
const QString kTimeoutMessage =
    QStringLiteral("Request timed out. Please check your internet connection.");

// Texts that come from outside (the service's error member, a reason phrase) could echo the key
// back; it never reaches a message.
QString redact(QString text, const QString& apiKey) {
    // With an empty key there is nothing to replace.
    if (apiKey.isEmpty())
        return text;
    text.replace(apiKey, QStringLiteral("***"));
    // The key also appears percent-encoded in the URL, a space as %20 for example, so that form is
    // masked too when it differs.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(apiKey));
    if (encoded != apiKey)
        text.replace(encoded, QStringLiteral("***"));
    return text;
}

// Qt's own error strings carry the request URL, and with it the key, so the connection error is
// told in words of our own.
QString connectionErrorText(QNetworkReply::NetworkError error) {
    QString detail;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        detail = QStringLiteral("the server refused the connection");
        break;
    case QNetworkReply::RemoteHostClosedError:
        detail = QStringLiteral("the server closed the connection");
        break;
    case QNetworkReply::HostNotFoundError:
        detail = QStringLiteral("the server's host name could not be found");
        break;
    case QNetworkReply::TimeoutError:
        detail = QStringLiteral("the server did not answer");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        detail = QStringLiteral("a secure connection to the server could not be established");
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        detail = QStringLiteral("the network is not available");
        break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        detail = QStringLiteral("the proxy failed");
        break;
    case QNetworkReply::OperationCanceledError:
        detail = QStringLiteral("the request was cancelled");
        break;
    default:
        // Any other error is named by its enum number only.
        detail = QStringLiteral("the request failed (network error %1)").arg(int(error));
        break;
    }
    return QStringLiteral("Network connection error: ") + detail + QLatin1Char('.');
}

N2YOError connectionError(const QString& detailText) {
    return N2YOError(N2YOError::Kind::Connection, detailText);
}

// Once the server has answered with a status, the status decides, whatever error Qt derives
// from it (400 and 418 come as protocol errors, 407 as a proxy error). Only a 200 needs its
// whole body, so a 200 cut short is still a failure of the connection.
bool hasHttpAnswer(const QVariant& status, QNetworkReply::NetworkError error) {
    // Example: no status at all (host not found) gives false; 404 with a content error gives true,
    // so the status decides; 200 with RemoteHostClosedError gives false and becomes a connection
    // error.
    if (!status.isValid())
        return false;
    return status.toInt() != 200 || error == QNetworkReply::NoError;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A whole number as the reply gives it; reals count when they hold a whole value.
std::optional<qint64> readWhole(const ordered_json& value) {
    // Signed integers are taken as they are; unsigned ones only up to the qint64 maximum.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Reals must be finite, whole and within ±9.2e18, just inside qint64: 1.7e9 gives
        // 1700000000, 1.5 gives nothing.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

// A number, with null or absence meaning 0.0; anything else is not readable.
bool readReal(const ordered_json& pass, const char* key, double& out) {
    // A string such as "12" is not a number, so the reader fails and the whole pass falls back.
    const auto it = pass.find(key);
    if (it == pass.end() || it->is_null()) {
        out = 0.0;
        return true;
    }
    if (!it->is_number())
        return false;
    out = it->get<double>();
    return true;
}

bool readTruncated(const ordered_json& pass, const char* key, qint64& out) {
    const auto it = pass.find(key);
    if (it == pass.end() || it->is_null()) {
        out = 0;
        return true;
    }
    if (it->is_number_integer()) {
        const auto whole = readWhole(*it);
        if (!whole)
            return false;
        out = *whole;
        return true;
    }
    if (!it->is_number_float())
        return false;
    // Reals are truncated toward zero, so 123.9 gives 123 and -0.5 gives 0.
    const double d = std::trunc(it->get<double>());
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
        return false;
    out = qint64(d);
    return true;
}

std::optional<qint64> readTime(const ordered_json& pass, const char* key) {
    const auto it = pass.find(key);
    // Unlike the readers above, a missing time is not zero: absence and null both give nothing,
    // and the pass falls back.
    if (it == pass.end())
        return std::nullopt;
    return readWhole(*it);
}

// The whole duration goes into seconds; days and microseconds stay 0.
ordered_json durationMap(qint64 seconds) {
    ordered_json map = ordered_json::object();
    map["days"] = 0;
    map["seconds"] = seconds;
    map["microseconds"] = 0;
    return map;
}

ordered_json pairOf(double azimuth, double elevation) {
    ordered_json pair = ordered_json::array();
    pair.push_back(azimuth);
    pair.push_back(elevation);
    return pair;
}

// Local time as ISO-8601 without a zone designator, as the fallback record writes it.
std::string localIsoText(const QDateTime& local) {
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toStdString();
}

// Days since 1970-01-01 to a proleptic Gregorian date (the ISO 8601 calendar, with a year 0).
void civilFromDays(qint64 days, qint64& year, unsigned& month, unsigned& day) {
    // Shifts the count so that years begin in March, putting the leap day at a year's end; an era
    // is 400 years of 146097 days, floored for negative counts. Example: day 0 becomes 719468, era
    // 4, doe 135080, yoe 369, doy 306, mp 10, giving year 1970, month 1, day 1.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = qint64(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

// The network manager is owned by the service as its child.
N2YOService::N2YOService(QObject* parent)
    : QObject(parent), _client(new QNetworkAccessManager(this)) {}

N2YOService::~N2YOService() {
    dropInFlight();
}

void N2YOService::dropInFlight() {
    // The set is copied and emptied first, and each reply is disconnected from the service before
    // abort, because abort emits finished and the handler would otherwise touch the set and call
    // done. Each deadline timer is a child of its reply and goes with it.
    const auto replies = m_inFlight;
    m_inFlight.clear();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void N2YOService::close() {
    // A second call does nothing. Afterwards fetchRadioPasses reports a closed client and the key
    // callback checks m_closed as well, so _send never runs with the null _client.
    if (m_closed)
        return;
    m_closed = true;
    dropInFlight();
    _client->deleteLater();
    _client = nullptr;
}

bool N2YOService::setBaseUrl(const QString& baseUrl) {
    // An empty text removes the override, so baseUrl falls back to configuredBaseUrl; a refused
    // address returns false and keeps the previous value.
    if (baseUrl.isEmpty()) {
        m_baseUrl.clear();
        return true;
    }
    if (!isAllowedBaseUrl(baseUrl))
        return false;
    m_baseUrl = baseUrl;
    return true;
}

QString N2YOService::baseUrl() const {
    return m_baseUrl.isEmpty() ? configuredBaseUrl() : m_baseUrl;
}

// Read on each call, so a changed preference applies to the next request; an unreadable or refused
// override gives kDefaultBaseUrl.
QString N2YOService::configuredBaseUrl() {
    std::optional<QString> override;
    try {
        override = Preferences::instance()->getString(PrefKeys::devN2yoBaseUrl);
    } catch (const PreferencesError& e) {
        qCWarning(lcN2yo) << "The base address override could not be read:" << e.what();
        override = std::nullopt;
    }
    if (override && isAllowedBaseUrl(override->trimmed()))
        return override->trimmed();
    return QString::fromLatin1(kDefaultBaseUrl);
}

bool N2YOService::isAllowedBaseUrl(const QString& baseUrl) {
    // Strict parsing refuses malformed text, and the address must name a host and carry no query,
    // fragment or user name, so an http or https loopback address, with port and path, is all that
    // passes.
    const QUrl url(baseUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return false;
    // The override exists for a local test server only: any other host, even over https,
    // would receive every request and with it the API key in the path.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    return isLoopbackHost(url.host());
}

QUrl N2YOService::buildRequestUrl(const QString& baseUrl, const QByteArray& path,
                                  const QString& apiKey) {
    // Trailing slashes are dropped so the path's leading slash does not double: a base ending in
    // "/api/" plus "/radiopasses/…" gives "/api/radiopasses/…", then "/&apiKey=" and the encoded
    // key, "a b" becoming "a%20b".
    QByteArray text = QUrl(baseUrl).toEncoded(QUrl::FullyEncoded);
    while (text.endsWith('/'))
        text.chop(1);
    // "&apiKey=" is part of the path, not a query; the key is percent-encoded so that no
    // character of it can end the path or start a query.
    text += path;
    text += "/&apiKey=";
    text += QUrl::toPercentEncoding(apiKey);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

std::optional<std::string> N2YOService::isoUtcText(qint64 msecs) {
    // 0000-01-01T00:00:00.000Z to 9999-12-31T23:59:59.999Z.
    constexpr qint64 kFirst = -62167219200000LL;
    constexpr qint64 kLast = 253402300799999LL;
    if (msecs < kFirst || msecs > kLast)
        return std::nullopt;
    constexpr qint64 kDay = 86400000LL;
    // Floor division: -1 ms gives days -1 and rest 86399999, which prints 23:59:59.999 on the day
    // before the epoch.
    qint64 days = msecs / kDay;
    qint64 rest = msecs % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    qint64 year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, year, month, day);
    const int ms = int(rest % 1000);
    const int totalSeconds = int(rest / 1000);
    char buffer[64];
    // The year range checked above keeps int(year) within four digits.
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(year), month,
                  day, totalSeconds / 3600, (totalSeconds / 60) % 60, totalSeconds % 60, ms);
    return std::string(buffer);
}

// A placeholder pass used whenever a pass cannot be read, so one bad entry does not fail the
// reply: from now in local time to ten minutes later, elevation 0 and two zero samples. Its times
// carry no zone, unlike the UTC texts of a pass that was read.
PassRecord N2YOService::fallbackRecord(const QString& satelliteName) {
    const std::string name = satelliteName.toStdString();
    const QDateTime now = Clock::now();
    PassRecord record = PassRecord::object();
    record["satellite"] = name;
    record["satellite_name"] = name;
    record["start"] = localIsoText(now);
    record["end"] = localIsoText(now.addSecs(600));
    record["duration"] = durationMap(600);
    record["max_elevation"] = 0.0;
    ordered_json samples = ordered_json::array();
    samples.push_back(pairOf(0.0, 0.0));
    samples.push_back(pairOf(0.0, 0.0));
    record["pass"] = ordered_json::object();
    record["pass"]["az_el_time"] = std::move(samples);
    return record;
}

PassRecord N2YOService::transformN2YOPass(const ordered_json& pass, const QString& satelliteName) {
    if (!pass.is_object())
        return fallbackRecord(satelliteName);
    // All three times must be whole numbers of seconds; maxUTC is only checked, never written.
    const auto startUtc = readTime(pass, "startUTC");
    const auto endUtc = readTime(pass, "endUTC");
    const auto maxUtc = readTime(pass, "maxUTC");
    if (!startUtc || !endUtc || !maxUtc)
        return fallbackRecord(satelliteName);
    // Seconds beyond this cannot be an instant of the ISO texts and would overflow in ms.
    constexpr qint64 kSecondsLimit = 400000000000LL;
    // 4e11 seconds is 4e14 ms, far inside qint64 and already beyond year 9999, so the
    // multiplication below cannot overflow.
    if (std::llabs(*startUtc) > kSecondsLimit || std::llabs(*endUtc) > kSecondsLimit)
        return fallbackRecord(satelliteName);
    const auto start = isoUtcText(*startUtc * 1000);
    const auto end = isoUtcText(*endUtc * 1000);
    if (!start || !end)
        return fallbackRecord(satelliteName);

    double startAz = 0.0, maxAz = 0.0, endAz = 0.0, maxEl = 0.0;
    qint64 duration = 0;
    // Missing or null angles and durations count as 0; only a value of the wrong type falls back.
    if (!readReal(pass, "startAz", startAz) || !readReal(pass, "maxAz", maxAz) ||
        !readReal(pass, "endAz", endAz) || !readReal(pass, "maxEl", maxEl) ||
        !readTruncated(pass, "duration", duration))
        return fallbackRecord(satelliteName);

    const std::string name = satelliteName.toStdString();
    PassRecord record = PassRecord::object();
    // The times, duration and peak are each written under several names, all holding the same
    // value.
    record["satellite"] = name;
    record["satellite_name"] = name;
    record["start"] = *start;
    record["start_time"] = *start;
    record["aos_time"] = *start;
    record["aos"] = *start;
    record["time"] = *start;
    record["end"] = *end;
    record["end_time"] = *end;
    record["los_time"] = *end;
    record["los"] = *end;
    record["duration"] = durationMap(duration);
    record["pass_duration"] = durationMap(duration);
    record["length"] = durationMap(duration);
    record["max_elevation"] = maxEl;
    record["elevation"] = maxEl;
    record["max_el"] = maxEl;
    record["peak_elevation"] = maxEl;
    // Three (azimuth, elevation) samples: rise at elevation 0, the peak at maxEl, set at 0.
    ordered_json samples = ordered_json::array();
    samples.push_back(pairOf(startAz, 0.0));
    samples.push_back(pairOf(maxAz, maxEl));
    samples.push_back(pairOf(endAz, 0.0));
    record["pass"] = ordered_json::object();
    record["pass"]["az_el_time"] = std::move(samples);
    return record;
}

PassRecordList N2YOService::decodeRadioPassesReply(const QByteArray& body,
                                                   const QString& satelliteName) {
    ordered_json data;
    try {
        data = ordered_json::parse(body.begin(), body.end());
    } catch (const ordered_json::parse_error& e) {
        throw N2YOError(N2YOError::Kind::Decode,
                        QStringLiteral("Invalid reply from N2YO: not valid JSON (at byte %1).")
                            .arg(qulonglong(e.byte)));
    } catch (const ordered_json::exception&) {
        // A number beyond a double (1e400) is refused as out_of_range, not as a parse error.
        throw N2YOError(N2YOError::Kind::Decode,
                        QStringLiteral("Invalid reply from N2YO: a number is out of range."));
    }
    if (!data.is_object())
        throw N2YOError(N2YOError::Kind::Decode,
                        QStringLiteral("Invalid reply from N2YO: not a JSON object."));
    // An error member fails the whole reply even when passes are present; an error that is not a
    // string is written out as its JSON text.
    const auto error = data.find("error");
    if (error != data.end()) {
        const QString text = error->is_string() ? QString::fromStdString(error->get<std::string>())
                                                : QString::fromStdString(error->dump());
        throw N2YOError(N2YOError::Kind::Service, kApiErrorPrefix + text);
    }
    const auto passes = data.find("passes");
    // No passes member, or one that is not an array, is an empty answer rather than an error.
    if (passes == data.end() || !passes->is_array())
        return {};
    PassRecordList records;
    records.reserve(qsizetype(passes->size()));
    qsizetype index = 0;
    for (const auto& pass : *passes) {
        // A non-object entry fails the whole reply with its index, while an object with bad fields
        // only becomes a fallback record.
        if (!pass.is_object())
            throw N2YOError(
                N2YOError::Kind::Decode,
                QStringLiteral("Invalid reply from N2YO: pass %1 is not an object.").arg(index));
        records.append(transformN2YOPass(pass, satelliteName));
        ++index;
    }
    return records;
}

void N2YOService::_getApiKey(std::function<void(std::optional<QString> key)> done) {
    ApiKeyStore::read(this, [done](std::optional<QString> key, QString error) {
        // A store that cannot be read is the same as no key to the caller.
        done(error.isEmpty() ? key : std::nullopt);
    });
}

void N2YOService::fetchRadioPasses(int days, double latitude, double longitude, int minElevation,
                                   const QString& satelliteName, QObject* context,
                                   PassesCallback done) {
    // Answers go to context, or to the service itself when none is given; fail drops the error
    // once that object is gone.
    QPointer<QObject> target(context ? context : this);
    auto fail = [target, done](N2YOError error) {
        if (target)
            done({}, std::move(error));
    };
    if (m_closed) {
        // Even a closed client answers on a later turn of the event loop, never inside this call.
        QTimer::singleShot(0, target.data(), [fail] {
            fail(connectionError(
                QStringLiteral("Network connection error: the HTTP client is closed.")));
        });
        return;
    }
    QPointer<N2YOService> self(this);
    // The lambda copies everything it needs; self guards against the service being deleted while
    // the key is read.
    _getApiKey([=](std::optional<QString> key) {
        // Nobody left to answer: no request is spent.
        if (!self || self->m_closed || !target)
            return;
        // An unreadable store arrives here as no key, so it gets the same message.
        if (!key || key->isEmpty()) {
            fail(N2YOError(N2YOError::Kind::Service, kKeyMissingMessage));
            return;
        }
        const auto norad = SatelliteData::getNoradId(satelliteName);
        if (!norad) {
            fail(N2YOError(N2YOError::Kind::Service,
                           QStringLiteral("NORAD ID not found for satellite: ") + satelliteName));
            return;
        }
        // Example: NORAD 12345, latitude 48.5, longitude 11, 10 days and 5 degrees give
        // "/radiopasses/12345/48.5/11.0/0/10/5"; JsonNumber gives every coordinate a fractional
        // part.
        const QByteArray path = "/radiopasses/" + QByteArray::number(*norad) + '/' +
                                QByteArray::fromStdString(JsonNumber::toStdString(latitude)) + '/' +
                                QByteArray::fromStdString(JsonNumber::toStdString(longitude)) +
                                "/0/" + QByteArray::number(days) + '/' +
                                QByteArray::number(minElevation);
        const QUrl url = buildRequestUrl(self->baseUrl(), path, *key);
        self->_send(url, *key, satelliteName, target, done);
    });
}

void N2YOService::_send(const QUrl& url, const QString& apiKey, const QString& satelliteName,
                        QPointer<QObject> target, PassesCallback done) {
    QNetworkRequest request(url);
    // HTTP/1.1 keeps the reason phrase that the status message carries.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Only same-origin redirects are followed, so the path holding the key is not sent to another
    // host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // Loopback targets bypass any proxy and other hosts use the default one; the setting is made
    // on the shared manager before each request.
    _client->setProxy(isLoopbackHost(url.host()) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                 : QNetworkProxy(QNetworkProxy::DefaultProxy));

    QNetworkReply* reply = _client->get(request);
    // Tracked so close() and the destructor can abort it.
    m_inFlight.insert(reply);

    // A transfer time-out only measures silence; the whole answer has its own deadline.
    auto timedOut = std::make_shared<bool>(false);
    // The timer is a child of the reply and dies with it. The shared flag tells the finished
    // handler that the abort came from the deadline, since abort also ends in finished.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    deadline->start(m_timeoutMs);

    connect(
        reply, &QNetworkReply::finished, this,
        [this, reply, timedOut, apiKey, satelliteName, target, done] {
            // Removed and scheduled for deletion first, so every outcome below releases the reply.
            m_inFlight.remove(reply);
            reply->deleteLater();
            PassRecordList passes;
            std::optional<N2YOError> error;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A deadline abort wins over any status or error the reply holds.
            if (*timedOut) {
                error = N2YOError(N2YOError::Kind::Timeout, kTimeoutMessage);
            } else if (!hasHttpAnswer(status, reply->error())) {
                error = connectionError(connectionErrorText(reply->error()));
            } else {
                const int code = status.toInt();
                if (code == 200) {
                    try {
                        // The body is read only for a 200; its decode errors become the result.
                        passes = decodeRadioPassesReply(reply->readAll(), satelliteName);
                    } catch (const N2YOError& e) {
                        error = e;
                    }
                } else if (code == 401) {
                    error = N2YOError(N2YOError::Kind::Service, kUnauthorizedMessage);
                } else if (code == 429) {
                    error = N2YOError(N2YOError::Kind::Service, kRateLimitMessage);
                } else {
                    // The reason phrase comes from the server, so it is redacted below with the
                    // rest of the outside text.
                    const QString reason = QString::fromUtf8(
                        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
                    error = N2YOError(N2YOError::Kind::Service, kApiErrorPrefix +
                                                                    QString::number(code) +
                                                                    QStringLiteral(" - ") + reason);
                }
            }
            // Only what came from outside is redacted, never the fixed part of a message.
            if (error && error->kind() == N2YOError::Kind::Service &&
                error->message().startsWith(kApiErrorPrefix))
                error = N2YOError(error->kind(),
                                  kApiErrorPrefix +
                                      redact(error->message().mid(kApiErrorPrefix.size()), apiKey));
            // done runs once, with either an error and an empty list or the decoded passes and no
            // error.
            if (target)
                done(std::move(passes), std::move(error));
        });
}
