/*
 * Fetches current satellite positions and ground tracks from the N2YO REST service through Qt
 * networking, keeping caches, buffers and back-off state in static members that persist between
 * calls. fetchCurrentPositions gets the API key, which is cached for five minutes, then starts one
 * _fetchSingleSatellite per name and collects the answers in request order before calling back
 * once. A single satellite is served from its buffer of one-second positions while that buffer is
 * fresh; otherwise _fetchN2YOPosition asks the service, screens each JSON element and builds
 * SatellitePosition values with altitude, speed and footprint radius. Failures bar a satellite for
 * a doubling time, and HTTP 401 or 403 marks the key invalid until the key changes or
 * clearApiKeyCache runs. dispose raises a generation counter so that replies to older requests are
 * answered as superseded, and early answers are posted with zero-delay timers rather than given
 * from inside the call.
 */
#include "grid_locator/controllers/services/satellite_position_fetcher.h"

#include "grid_locator/controllers/utils/coordinate_utils.h"
#include "grid_locator/grid_locator_logging.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/n2yo/json_number.h"
#include "app/n2yo/n2yo_service.h"
#include "app/settings/api_key_store.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>

using nlohmann::json;

namespace {

// Radius of the sphere used for both the circular orbital speed and the footprint radius.
constexpr double kSphereKm = 6371.0;
// Stands in for the altitude when a reply gives 0 (footprint) or a value outside 0 to 2000 km.
constexpr double kDefaultAltitudeKm = 408.0;
constexpr double kEarthMu = 398600.4418; // km^3/s^2
// Degrees per radian, that is 180/π.
constexpr double kRadToDeg = 57.29577951308232;
constexpr qint64 kKeyCacheMs = 5 * 60 * 1000;
constexpr qint64 kGroundTrackCacheMs = 300 * 1000;
// A buffer counts as fresh while its last position is no more than 5 s in the past.
constexpr qint64 kBufferFreshMs = 5000;
// A buffered position further than this from now, in either direction, is never picked.
constexpr qint64 kBufferReachMs = 999999;
// Unix seconds of 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z: the instants a date-time holds.
constexpr qint64 kFirstSecond = -62167219200LL;
constexpr qint64 kLastSecond = 253402300799LL;

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Formats a coordinate for the request path through JsonNumber::toStdString.
QByteArray realText(double value) {
    return QByteArray::fromStdString(JsonNumber::toStdString(value));
}

// Qt's own error strings carry the URL, and with it the key.
QString networkFailureText(QNetworkReply::NetworkError error) {
    // Any error not listed gives only the enum's integer value, so no URL text is ever passed on.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the server refused the connection");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the server's host name could not be found");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("the request was cancelled");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("no secure connection could be established");
    default:
        return QStringLiteral("network error %1").arg(int(error));
    }
}

// One element of a positions reply.
struct Element {
    // Kept: all four values were read and are in range. Skipped: a value is missing, NaN or out of
    // range. WrongKind: some value has the wrong JSON type, which makes the caller reject the
    // whole reply.
    enum class State { Kept, Skipped, WrongKind };
    State state = State::Skipped;
    double latitude = 0, longitude = 0, altitude = 0;
    qint64 timestamp = 0;
};

// A number converted to a real; null or absence is a missing value, any other kind is wrong.
enum class Read { Ok, Missing, WrongKind };

// Integers and reals both pass is_number, so both are read as double; a string or boolean is
// WrongKind.
Read readReal(const json& object, const char* key, double& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return Read::Missing;
    if (!it->is_number())
        return Read::WrongKind;
    out = it->get<double>();
    return Read::Ok;
}

// An integer, or a real holding a whole value, within the instants a date-time can hold.
Read readTimestamp(const json& object, const char* key, qint64& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return Read::Missing;
    // An unsigned value above kLastSecond cannot fit the range, so it is refused before the cast
    // to qint64 could wrap it.
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u > std::uint64_t(kLastSecond))
            return Read::WrongKind;
        out = qint64(u);
    } else if (it->is_number_integer()) {
        out = it->get<qint64>();
    } else if (it->is_number_float()) {
        // A real must be finite and whole: 1.5 or infinity is WrongKind, while a whole value such
        // as 1000.0 is taken as 1000.
        const double d = it->get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d || d < double(kFirstSecond) ||
            d > double(kLastSecond))
            return Read::WrongKind;
        out = qint64(d);
    } else {
        return Read::WrongKind;
    }
    // Catches signed integers below kFirstSecond, which the branches above let through.
    if (out < kFirstSecond || out > kLastSecond)
        return Read::WrongKind;
    return Read::Ok;
}

// All four reads are done first, so a wrong kind in any field outweighs a missing one. For
// example, a missing latitude together with a string timestamp gives WrongKind, not Skipped.
Element readElement(const json& item) {
    Element e;
    if (!item.is_object()) {
        e.state = Element::State::WrongKind;
        return e;
    }
    const Read reads[] = {
        readReal(item, "satlatitude", e.latitude), readReal(item, "satlongitude", e.longitude),
        readReal(item, "sataltitude", e.altitude), readTimestamp(item, "timestamp", e.timestamp)};
    for (Read r : reads) {
        if (r == Read::WrongKind) {
            e.state = Element::State::WrongKind;
            return e;
        }
    }
    for (Read r : reads) {
        if (r == Read::Missing)
            return e;
    }
    // NaN fails every comparison, so it has to be tested before the range check below.
    if (std::isnan(e.latitude) || std::isnan(e.longitude) || std::isnan(e.altitude))
        return e;
    // Out-of-range coordinates drop only this element; the state stays Skipped.
    if (e.latitude < -90 || e.latitude > 90 || e.longitude < -180 || e.longitude > 180)
        return e;
    e.state = Element::State::Kept;
    return e;
}

// The body as JSON; nothing when it is not JSON at all (numbers beyond a double included).
std::optional<json> decode(const QByteArray& body) {
    try {
        return json::parse(body.begin(), body.end());
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// The tangent length from the satellite to the sphere, divided by the radius and turned into
// degrees. At 408 km: sqrt(6779² − 6371²) ≈ 2316.3 km, and 2316.3 / 6371 × 57.296 ≈ 20.8°.
double footprintRadiusFor(double altitude) {
    const double h = altitude == 0 ? kDefaultAltitudeKm : altitude;
    return std::sqrt((h + kSphereKm) * (h + kSphereKm) - kSphereKm * kSphereKm) / kSphereKm *
           kRadToDeg;
}

} // namespace

// A linear scan that returns the first entry with the name; the pointer lives only as long as this
// object.
const SatellitePosition*
SatellitePositionFetcher::CurrentPositions::find(const QString& name) const {
    for (const SatellitePositionEntry& entry : positions) {
        if (entry.name == name)
            return &entry.position;
    }
    return nullptr;
}

QStringList SatellitePositionFetcher::CurrentPositions::names() const {
    QStringList out;
    for (const SatellitePositionEntry& entry : positions)
        out.append(entry.name);
    return out;
}

// Created on first use as a child of the application object, so it is deleted with it. It is the
// context for timers, the key read, the network client and reply handlers.
QObject* SatellitePositionFetcher::_anchor() {
    if (!m_anchorObject)
        m_anchorObject = new QObject(QCoreApplication::instance());
    return m_anchorObject;
}

void SatellitePositionFetcher::_getApiKey(bool forceRefresh,
                                          std::function<void(std::optional<QString>)> done) {
    // Only a present key younger than kKeyCacheMs is served from the cache. An empty optional
    // fails the _cachedApiKey test, so a missing or unreadable key is read again on every call.
    if (!forceRefresh && _cachedApiKey && _apiKeyCachedAt &&
        _apiKeyCachedAt->msecsTo(Clock::now()) < kKeyCacheMs) {
        // Answered on the event loop like a read, so callers see one order of events.
        QTimer::singleShot(0, _anchor(), [done, key = _cachedApiKey] { done(key); });
        return;
    }
    // A read error is logged and turned into "no key", and that result is still stored together
    // with its time.
    ApiKeyStore::read(_anchor(), [done](std::optional<QString> key, QString error) {
        if (!error.isEmpty()) {
            qCWarning(lcGridLocator) << "The N2YO API key could not be read:" << error;
            key = std::nullopt;
        }
        _cachedApiKey = key;
        _apiKeyCachedAt = Clock::now();
        done(key);
    });
}

void SatellitePositionFetcher::fetchCurrentPositions(
    const QStringList& satelliteNames, const std::optional<QString>& observerLocationText,
    bool forceRefresh, QObject* context, PositionsCallback done) {
    // Guards against a context that is destroyed before the answer arrives; in that case done is
    // never called.
    const QPointer<QObject> target(context ? context : _anchor());
    _getApiKey(forceRefresh, [=](std::optional<QString> key) {
        // A different key, including a change between present and absent, drops positions and
        // longitudes obtained with the old key and gives the new key a fresh chance to be valid.
        if (key != _lastApiKey) {
            _cachedPositions.clear();
            _lastLongitudes.clear();
            _lastApiKey = key;
            _isApiKeyValid = true;
        }
        // Missing, empty or unparsable observer text leaves the observer at 0,0.
        LatLng observer{0.0, 0.0};
        if (observerLocationText && !observerLocationText->isEmpty()) {
            if (const auto parsed = CoordinateUtils::parseGridOrCoordinates(*observerLocationText))
                observer = *parsed;
        }

        // Shared by every per-satellite callback; results[i] keeps the order of satelliteNames,
        // and pending counts the callbacks still owed.
        struct Group {
            QList<SingleResult> results;
            qsizetype pending = 0;
        };
        auto group = std::make_shared<Group>();
        group->results.resize(satelliteNames.size());
        group->pending = satelliteNames.size();
        // Runs once, after the last callback. apiCallCount counts every result that reached the
        // network, including failed and superseded ones.
        auto finish = [group, satelliteNames, target, done] {
            CurrentPositions result;
            for (const SingleResult& r : group->results) {
                if (r.apiCalled)
                    ++result.apiCallCount;
                if (!r.entry)
                    continue;
                // A name asked for twice keeps one entry, at its first place.
                bool replaced = false;
                // For the names A, B, A, the second A result overwrites the entry of the first A,
                // so the list holds A and B in that order.
                for (SatellitePositionEntry& held : result.positions) {
                    if (held.name == r.entry->name) {
                        held = *r.entry;
                        replaced = true;
                    }
                }
                if (!replaced)
                    result.positions.append(*r.entry);
            }
            // Each finished batch drops cache entries for satellites that were not asked for this
            // time.
            _cleanCache(satelliteNames);
            if (target)
                done(std::move(result));
        };
        // With no names, no callback would ever bring pending to zero, so the empty result is
        // given at once.
        if (satelliteNames.isEmpty()) {
            finish();
            return;
        }
        for (qsizetype i = 0; i < satelliteNames.size(); ++i) {
            _fetchSingleSatellite(satelliteNames.at(i), key, forceRefresh, observer.latitude,
                                  observer.longitude, [group, i, finish](SingleResult r) {
                                      group->results[i] = std::move(r);
                                      if (--group->pending == 0)
                                          finish();
                                  });
        }
    });
}

// True only while the satellite's bar time lies in the future; an expired bar is left in the map
// but ignored.
bool SatellitePositionFetcher::_isBarred(const QString& name) {
    const auto it = m_barredUntil.constFind(name);
    return it != m_barredUntil.constEnd() && Clock::now() < *it;
}

// The streak grows with each failure in a row. A streak of 1 bars for kFirstBackOffMs, and a
// streak of 3 bars for four times that, with the bar never longer than kLongestBackOffMs.
void SatellitePositionFetcher::_recordFailure(const QString& name) {
    const int streak = ++m_failureStreak[name];
    qint64 bar = kFirstBackOffMs;
    for (int i = 1; i < streak && bar < kLongestBackOffMs; ++i)
        bar *= 2;
    bar = std::min(bar, kLongestBackOffMs);
    m_barredUntil.insert(name, Clock::now().addMSecs(bar));
}

void SatellitePositionFetcher::_fetchSingleSatellite(const QString& name,
                                                     const std::optional<QString>& apiKey,
                                                     bool forceRefresh, double latitude,
                                                     double longitude,
                                                     std::function<void(SingleResult)> done) {
    // With no key, or a key refused earlier, nothing is asked and no call is counted.
    if (!apiKey || apiKey->isEmpty() || !_isApiKeyValid) {
        done({false, std::nullopt});
        return;
    }
    const bool barred = _isBarred(name);
    // A forced refresh skips the buffer unless the satellite is barred. In that case a fresh
    // buffer is still better than nothing.
    if (!forceRefresh || barred) {
        if (_isBufferValid(name)) {
            if (const auto position = _getPositionFromBuffer(name)) {
                _cachedPositions.insert(name, *position);
                done({false, SatellitePositionEntry{name, *position}});
                return;
            }
        }
    }
    // A barred satellite without a fresh buffer gets no entry and makes no request.
    if (barred) {
        done({false, std::nullopt});
        return;
    }
    // Captured so that a dispose() during the request makes its answer count only as a call, not
    // as a failure or a position.
    const quint64 generation = m_generation;
    _fetchSatellitePosition(name, *apiKey, latitude, longitude,
                            [name, done, generation](std::optional<SatellitePosition> position) {
                                if (generation != m_generation) {
                                    done({true, std::nullopt});
                                    return;
                                }
                                if (!position) {
                                    _recordFailure(name);
                                    done({true, std::nullopt});
                                    return;
                                }
                                // Success ends any back-off for this satellite.
                                m_barredUntil.remove(name);
                                m_failureStreak.remove(name);
                                _cachedPositions.insert(name, *position);
                                done({true, SatellitePositionEntry{name, *position}});
                            });
}

// Requires a non-empty buffer and a recorded fetch time, which _fetchN2YOPosition always stores
// together.
bool SatellitePositionFetcher::_isBufferValid(const QString& name) {
    const auto buffer = _positionBuffer.constFind(name);
    if (buffer == _positionBuffer.constEnd() || !_bufferFetchTimes.contains(name) ||
        buffer->isEmpty())
        return false;
    // The buffer stays valid until 5 s after its last position, so a buffer of N one-second
    // positions lasts about N + 5 seconds from its first.
    return buffer->last().epochMs() > Clock::currentMSecsSinceEpoch() - kBufferFreshMs;
}

std::optional<SatellitePosition>
SatellitePositionFetcher::_getPositionFromBuffer(const QString& name) {
    // Positions are in the order of the reply, which the early break below expects to be rising in
    // time.
    const auto buffer = _positionBuffer.constFind(name);
    if (buffer == _positionBuffer.constEnd() || buffer->isEmpty())
        return std::nullopt;
    const qint64 now = Clock::currentMSecsSinceEpoch();
    std::optional<SatellitePosition> best;
    // Strict comparisons keep the earlier of two equally distant positions.
    qint64 bestDistance = kBufferReachMs;
    for (const SatellitePosition& position : *buffer) {
        const qint64 signedDistance = position.epochMs() - now;
        const qint64 distance = signedDistance < 0 ? -signedDistance : signedDistance;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = position;
        } else if (signedDistance > 0 && distance > bestDistance) {
            break; // later positions only lie further ahead
        }
    }
    return best;
}

void SatellitePositionFetcher::_fetchSatellitePosition(const QString& name, const QString& apiKey,
                                                       double latitude, double longitude,
                                                       PositionCallback done) {
    // A failure answered through the event loop, so callers are never called back from inside this
    // call.
    auto later = [done] { QTimer::singleShot(0, _anchor(), [done] { done(std::nullopt); }); };
    if (apiKey.isEmpty()) {
        later();
        return;
    }
    // A name with no NORAD number in the catalogue cannot be requested.
    const auto norad = SatelliteData::getNoradId(name);
    if (!norad) {
        qCWarning(lcGridLocator) << "No NORAD number for the satellite" << name;
        later();
        return;
    }
    _fetchN2YOPosition(name, *norad, apiKey, latitude, longitude, std::move(done));
}

void SatellitePositionFetcher::_fetchN2YOPosition(const QString& name, int noradId,
                                                  const QString& apiKey, double latitude,
                                                  double longitude, PositionCallback done) {
    // The path holds the NORAD number, the observer's latitude and longitude, a fixed 0, and
    // kPositionSeconds as the number of positions asked for.
    const QByteArray path = "/positions/" + QByteArray::number(noradId) + '/' + realText(latitude) +
                            '/' + realText(longitude) + "/0/" +
                            QByteArray::number(kPositionSeconds);
    _send(path, apiKey, [name, done](HttpAnswer answer) {
        if (answer.superseded) {
            done(std::nullopt);
            return;
        }
        if (!answer.answered) {
            qCWarning(lcGridLocator).noquote()
                << "Position request for" << name << "failed:" << answer.failure;
            done(std::nullopt);
            return;
        }
        // A refusal drops every cached position and buffer. Later fetches are skipped until the
        // key changes or clearApiKeyCache runs.
        if (answer.status == 401 || answer.status == 403) {
            qCWarning(lcGridLocator).noquote()
                << "Position request for" << name << "refused with HTTP" << answer.status
                << "- the API key is taken as invalid";
            _isApiKeyValid = false;
            _cachedPositions.clear();
            _lastLongitudes.clear();
            _positionBuffer.clear();
            _bufferFetchTimes.clear();
            done(std::nullopt);
            return;
        }
        if (answer.status != 200) {
            qCWarning(lcGridLocator).noquote()
                << "Position request for" << name << "answered HTTP" << answer.status;
            done(std::nullopt);
            return;
        }
        const auto data = decode(answer.body);
        if (!data) {
            qCWarning(lcGridLocator).noquote() << "Position reply for" << name << "is not JSON";
            done(std::nullopt);
            return;
        }
        // A JSON document that is not an object, or an object without "positions", gives no
        // result.
        if (!data->is_object() || !data->contains("positions")) {
            qCWarning(lcGridLocator).noquote()
                << "Position reply for" << name << "holds no positions";
            done(std::nullopt);
            return;
        }
        const json& items = (*data)["positions"];
        if (!items.is_array() || items.empty()) {
            qCWarning(lcGridLocator).noquote()
                << "Position reply for" << name << "holds no list of positions";
            done(std::nullopt);
            return;
        }

        // The longitude is carried over from the previous reply through _lastLongitudes, so the
        // first point of this reply is normalized against the last one kept.
        std::optional<double> previousLongitude;
        if (const auto it = _lastLongitudes.constFind(name); it != _lastLongitudes.constEnd())
            previousLongitude = *it;
        QList<SatellitePosition> kept;
        kept.reserve(qsizetype(items.size()));
        for (const json& item : items) {
            const Element e = readElement(item);
            // One badly typed element rejects the whole reply, and the buffer keeps what it held
            // before.
            if (e.state == Element::State::WrongKind) {
                qCWarning(lcGridLocator).noquote()
                    << "Position reply for" << name << "holds a value of the wrong kind";
                done(std::nullopt);
                return;
            }
            if (e.state == Element::State::Skipped)
                continue;
            // An altitude below 0 or above 2000 km is replaced by kDefaultAltitudeKm for the speed
            // and footprint as well.
            const double altitude =
                (e.altitude < 0 || e.altitude > 2000) ? kDefaultAltitudeKm : e.altitude;
            const double lon = CoordinateUtils::normalizeLongitude(previousLongitude, e.longitude);
            const LatLng point{e.latitude, lon};
            // Because positions are one second apart, the distance in km to the previous kept
            // point is taken as the speed in km/s. A jump above 20 km/s, or a non-finite distance,
            // is not trusted.
            double velocity = std::numeric_limits<double>::quiet_NaN();
            if (!kept.isEmpty()) {
                // Positions are one second apart.
                const double km =
                    CoordinateUtils::calculateDistanceWithDateLine(kept.last().position(), point);
                if (std::isfinite(km) && km <= 20)
                    velocity = km;
            }
            // The first point, and any point without a trusted distance, uses the circular orbital
            // speed sqrt(μ/(R+h)). At 408 km this is sqrt(398600.44 / 6779) ≈ 7.67 km/s.
            if (std::isnan(velocity))
                velocity = std::sqrt(kEarthMu / (kSphereKm + altitude));
            kept.append(SatellitePosition(name, point, altitude,
                                          QDateTime::fromSecsSinceEpoch(e.timestamp), velocity,
                                          footprintRadiusFor(altitude)));
            previousLongitude = lon;
        }
        if (kept.isEmpty()) {
            qCWarning(lcGridLocator).noquote()
                << "Position reply for" << name << "holds no usable position";
            done(std::nullopt);
            return;
        }
        // The whole buffer is replaced, not merged, and the fetch time recorded here is what
        // _isBufferValid checks.
        const double lastLongitude = kept.last().position().longitude;
        _positionBuffer.insert(name, std::move(kept));
        _bufferFetchTimes.insert(name, Clock::now());
        _lastLongitudes.insert(name, lastLongitude);
        // The answer is the buffered position nearest to now, which may be empty if every position
        // lies beyond kBufferReachMs.
        done(_getPositionFromBuffer(name));
    });
}

// Removes satellites that are not in the current request from all four position stores. Back-off
// state and ground tracks are kept.
void SatellitePositionFetcher::_cleanCache(const QStringList& satelliteNames) {
    const QSet<QString> wanted(satelliteNames.begin(), satelliteNames.end());
    const QList<QString> held = _cachedPositions.keys();
    for (const QString& name : held) {
        if (wanted.contains(name))
            continue;
        _cachedPositions.remove(name);
        _positionBuffer.remove(name);
        _bufferFetchTimes.remove(name);
        _lastLongitudes.remove(name);
    }
}

// The key is passed in by the caller rather than read through _getApiKey, and this path does not
// check _isApiKeyValid.
void SatellitePositionFetcher::fetchGroundTrack(const QString& satelliteName,
                                                const std::optional<QString>& apiKey,
                                                double latitude, double longitude, QObject* context,
                                                GroundTrackCallback done) {
    const QPointer<QObject> target(context ? context : _anchor());
    // Early answers are posted to the event loop and dropped if the context has gone in the
    // meantime.
    auto answer = [target, done](std::optional<GroundTrack> track) {
        QTimer::singleShot(0, _anchor(), [target, done, track = std::move(track)] {
            if (target)
                done(track);
        });
    };
    const auto fetchedAt = _groundTrackFetchTimes.constFind(satelliteName);
    // A track younger than kGroundTrackCacheMs is answered without a request. A fetch time is only
    // stored together with a track.
    if (fetchedAt != _groundTrackFetchTimes.constEnd() &&
        fetchedAt->msecsTo(Clock::now()) < kGroundTrackCacheMs) {
        const auto cached = _groundTrackCache.constFind(satelliteName);
        answer(cached != _groundTrackCache.constEnd() ? std::optional<GroundTrack>(*cached)
                                                      : std::nullopt);
        return;
    }
    if (!apiKey || apiKey->isEmpty()) {
        answer(std::nullopt);
        return;
    }
    const auto norad = SatelliteData::getNoradId(satelliteName);
    if (!norad) {
        qCWarning(lcGridLocator) << "No NORAD number for the satellite" << satelliteName;
        answer(std::nullopt);
        return;
    }
    const quint64 generation = m_generation;
    _fetchN2YOGroundTrack(
        *norad, *apiKey, latitude, longitude,
        [satelliteName, target, done, generation](std::optional<GroundTrack> track, bool failed) {
            if (generation != m_generation) {
                if (target)
                    done(std::nullopt);
                return;
            }
            // After a failure, an older cached track, however stale, is answered in place of
            // nothing.
            if (failed) {
                const auto cached = _groundTrackCache.constFind(satelliteName);
                if (target)
                    done(cached != _groundTrackCache.constEnd()
                             ? std::optional<GroundTrack>(*cached)
                             : std::nullopt);
                return;
            }
            // An empty optional without a failure, such as a refusal or a non-200 status, leaves
            // the cache as it was.
            if (track) {
                _groundTrackCache.insert(satelliteName, *track);
                _groundTrackFetchTimes.insert(satelliteName, Clock::now());
            }
            if (target)
                done(std::move(track));
        });
}

// The flag tells the caller whether to fall back to a cached track. It is true for a transport
// failure, a reply that is not JSON, positions that are not a list, or a value of the wrong kind;
// it is false for other refusals.
void SatellitePositionFetcher::_fetchN2YOGroundTrack(
    int noradId, const QString& apiKey, double latitude, double longitude,
    std::function<void(std::optional<GroundTrack>, bool)> done) {
    const QByteArray path = "/positions/" + QByteArray::number(noradId) + '/' + realText(latitude) +
                            '/' + realText(longitude) + "/0/" +
                            QByteArray::number(kGroundTrackSeconds);
    _send(path, apiKey, [noradId, done](HttpAnswer answer) {
        const QString what = QStringLiteral("Ground-track request for NORAD %1").arg(noradId);
        if (answer.superseded) {
            done(std::nullopt, false);
            return;
        }
        if (!answer.answered) {
            qCWarning(lcGridLocator).noquote() << what << "failed:" << answer.failure;
            done(std::nullopt, true);
            return;
        }
        // Unlike the positions path, a refusal here only marks the key invalid and clears no
        // cache.
        if (answer.status == 401 || answer.status == 403) {
            qCWarning(lcGridLocator).noquote() << what << "refused with HTTP" << answer.status
                                               << "- the API key is taken as invalid";
            _isApiKeyValid = false;
            done(std::nullopt, false);
            return;
        }
        if (answer.status != 200) {
            qCWarning(lcGridLocator).noquote() << what << "answered HTTP" << answer.status;
            done(std::nullopt, false);
            return;
        }
        const auto data = decode(answer.body);
        if (!data) {
            qCWarning(lcGridLocator).noquote() << what << "is answered with something not JSON";
            done(std::nullopt, true);
            return;
        }
        if (!data->is_object() || !data->contains("positions")) {
            qCWarning(lcGridLocator).noquote() << what << "is answered without positions";
            done(std::nullopt, false);
            return;
        }
        const json& items = (*data)["positions"];
        // An empty list is accepted and gives an empty track, which is then cached.
        if (!items.is_array()) {
            qCWarning(lcGridLocator).noquote() << what << "is answered with positions not a list";
            done(std::nullopt, true);
            return;
        }
        QList<GroundTrackPoint> points;
        points.reserve(qsizetype(items.size()));
        for (const json& item : items) {
            const Element e = readElement(item);
            if (e.state == Element::State::WrongKind) {
                qCWarning(lcGridLocator).noquote() << what << "holds a value of the wrong kind";
                done(std::nullopt, true);
                return;
            }
            if (e.state == Element::State::Kept)
                points.append(GroundTrackPoint{LatLng{e.latitude, e.longitude}});
        }
        GroundTrack track;
        // More than 100 points are thinned to every tenth, starting at the first: 250 points keep
        // the indices 0, 10, …, 240, which is 25 points.
        if (points.size() > 100) {
            track.points.reserve(points.size() / 10 + 1);
            for (qsizetype i = 0; i < points.size(); i += 10)
                track.points.append(points.at(i));
        } else {
            track.points = std::move(points);
        }
        done(std::move(track), false);
    });
}

// done is always called exactly once, either through a posted timer or from the reply's finished
// handler.
void SatellitePositionFetcher::_send(const QByteArray& path, const QString& apiKey,
                                     AnswerCallback done) {
    // After dispose() every request fails at once, until resetForTesting reopens the client.
    if (m_closed) {
        QTimer::singleShot(0, _anchor(), [done] {
            HttpAnswer answer;
            answer.failure = QStringLiteral("the HTTP client is closed");
            done(std::move(answer));
        });
        return;
    }
    if (!_client)
        _client = new QNetworkAccessManager(_anchor());

    // The test override, when set, replaces the configured base URL.
    const QString base =
        m_baseUrlOverride.isEmpty() ? N2YOService::configuredBaseUrl() : m_baseUrlOverride;
    const QUrl url = N2YOService::buildRequestUrl(base, path, apiKey);
    QNetworkRequest request(url);
    // The key is in the path: nothing of the request may be kept on disk, and a redirect may
    // not carry it to another host.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // A loopback host is reached directly, so local servers are not routed through a system proxy.
    // The proxy is set on each request because the client is shared.
    _client->setProxy(isLoopbackHost(url.host()) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                 : QNetworkProxy(QNetworkProxy::DefaultProxy));

    QNetworkReply* reply = _client->get(request);
    // Kept so that dispose() can abort replies that are still open.
    m_inFlight.insert(reply);
    const quint64 generation = m_generation;

    // A transfer time-out only measures silence; the whole answer has its own deadline.
    auto timedOut = std::make_shared<bool>(false);
    // The timer is a child of the reply, so it is deleted with it; an abort on the deadline makes
    // finished fire with timedOut set.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    deadline->start(m_timeoutMs);

    const int timeoutMs = m_timeoutMs;
    QObject::connect(
        reply, &QNetworkReply::finished, _anchor(), [reply, timedOut, generation, timeoutMs, done] {
            m_inFlight.remove(reply);
            reply->deleteLater();
            HttpAnswer answer;
            // abort() inside dispose() emits finished at once, so the superseded answer is posted
            // rather than given during dispose.
            if (generation != m_generation) {
                // Aborted by dispose(): answered later, never from inside it.
                answer.superseded = true;
                QTimer::singleShot(0, _anchor(), [done, answer] { done(answer); });
                return;
            }
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const QNetworkReply::NetworkError error = reply->error();
            // A timeout is reported even when a status had already arrived.
            if (*timedOut) {
                answer.failure = QStringLiteral("no whole answer within %1 ms").arg(timeoutMs);
            } else if (!status.isValid() ||
                       (status.toInt() == 200 && error != QNetworkReply::NoError)) {
                // Only a 200 needs its whole body; any other status decides by itself.
                answer.failure = networkFailureText(error);
            } else {
                // Qt reports an error for 4xx and 5xx statuses, yet such a status still counts as
                // answered. The body is read only for 200.
                answer.answered = true;
                answer.status = status.toInt();
                if (answer.status == 200)
                    answer.body = reply->readAll();
            }
            done(std::move(answer));
        });
}

// Forces the next fetch to read the key again, and forgets refusals, buffers and back-off. Cached
// positions, longitudes and ground tracks stay.
void SatellitePositionFetcher::clearApiKeyCache() {
    _cachedApiKey.reset();
    _apiKeyCachedAt.reset();
    _lastApiKey.reset();
    _isApiKeyValid = true;
    _positionBuffer.clear();
    _bufferFetchTimes.clear();
    m_barredUntil.clear();
    m_failureStreak.clear();
}

void SatellitePositionFetcher::dispose() {
    // Raised before the aborts, so the finished handlers they trigger already see a newer
    // generation.
    ++m_generation;
    m_closed = true;
    // Copied and cleared first, because each finished handler removes its reply from m_inFlight.
    const QSet<QNetworkReply*> replies = m_inFlight;
    m_inFlight.clear();
    for (QNetworkReply* reply : replies)
        reply->abort();
    // A static client must not outlive the application object that its sockets live on.
    delete _client.data();
    // Clears the pointer so that a later _send after resetForTesting builds a new client.
    _client.clear();
    _lastLongitudes.clear();
    _cachedPositions.clear();
    _groundTrackCache.clear();
    _groundTrackFetchTimes.clear();
    _positionBuffer.clear();
    _bufferFetchTimes.clear();
    _cachedApiKey.reset();
    _apiKeyCachedAt.reset();
    _lastApiKey.reset();
    _isApiKeyValid = true;
    m_barredUntil.clear();
    m_failureStreak.clear();
}

// An empty list for a satellite with no buffer.
QList<SatellitePosition> SatellitePositionFetcher::bufferedPositions(const QString& satelliteName) {
    return _positionBuffer.value(satelliteName);
}

std::optional<double> SatellitePositionFetcher::lastLongitude(const QString& satelliteName) {
    const auto it = _lastLongitudes.constFind(satelliteName);
    if (it == _lastLongitudes.constEnd())
        return std::nullopt;
    return *it;
}

void SatellitePositionFetcher::setBaseUrlForTesting(const QString& baseUrl) {
    m_baseUrlOverride = baseUrl;
}

void SatellitePositionFetcher::setTimeoutMsForTesting(int ms) {
    m_timeoutMs = ms;
}

// Runs dispose() for a full wipe, then reopens the client and restores the default base URL and
// timeout.
void SatellitePositionFetcher::resetForTesting() {
    dispose();
    m_closed = false;
    m_baseUrlOverride.clear();
    m_timeoutMs = kTimeoutMs;
}
