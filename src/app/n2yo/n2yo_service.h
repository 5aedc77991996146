#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// One predicted pass as the pass views read it: 19 string keys in a fixed order (the satellite
// name, AOS and LOS as ISO-8601 UTC texts under their alias keys, three duration maps, the
// maximum elevation under four keys, and "pass" with the azimuth/elevation samples at AOS,
// peak and LOS), or the 7-key fallback record for a pass that could not be read. Kept as an
// ordered JSON value so that the key order and the number forms (45.0 stays a real) reach every
// JSON text made from it.
using PassRecord = nlohmann::ordered_json;
using PassRecordList = QList<PassRecord>;

// A failure of a pass request. `message()` is the user-facing text the pages match on ("N2YO API
// key", "rate limit", "timed out", "connection"); it never holds the API key.
class N2YOError {
public:
    enum class Kind {
        Service,    // one of the fixed messages: no key, unknown satellite, refused, HTTP status
        Timeout,    // no complete answer in time
        Connection, // the connection itself failed (the text contains "connection")
        Decode,     // the reply was not the JSON the client reads
    };

    N2YOError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// The N2YO client of the pass pages. Each page owns one, with its own HTTP client, and calls
// close() when it goes away. Requests run on the event loop; results arrive through callbacks.
class N2YOService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultBaseUrl = "https://api.n2yo.com/rest/v1/satellite";
    static constexpr int kDefaultTimeoutMs = 30000;

    // `error` is empty on success; on failure `passes` is empty.
    using PassesCallback =
        std::function<void(PassRecordList passes, std::optional<N2YOError> error)>;

    explicit N2YOService(QObject* parent = nullptr);
    ~N2YOService() override;

    // The coming radio passes of `satelliteName` (a catalogue name, case matters) over the
    // place, in the order of the reply. `done` runs later on the event loop, exactly once,
    // unless `context` (the service itself when null) is destroyed or the service is closed
    // first.
    void fetchRadioPasses(int days, double latitude, double longitude, int minElevation,
                          const QString& satelliteName, QObject* context, PassesCallback done);

    // Closes the HTTP client: requests in flight are dropped without their callbacks, and later
    // requests fail with a connection error.
    void close();
    bool isClosed() const { return m_closed; }

    // The whole-answer deadline of one request (30 s unless a test shortens it).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // An explicit API base for this service (tests); an empty text returns to the configured
    // one. A base that isAllowedBaseUrl refuses is ignored and false is answered.
    bool setBaseUrl(const QString& baseUrl);
    // The base in use: the explicit one, else configuredBaseUrl().
    QString baseUrl() const;

    // The preferences override under PrefKeys::devN2yoBaseUrl when it is allowed, else
    // kDefaultBaseUrl.
    static QString configuredBaseUrl();
    // http or https to a loopback host only (the key travels in the path, so no edit of the
    // preferences file may send it elsewhere); no user info, query or fragment.
    static bool isAllowedBaseUrl(const QString& baseUrl);
    // base + `path` (e.g. "/radiopasses/25544/10.0/20.0/0/2/0") + "/&apiKey=" + the key,
    // percent-encoded, as one path without a query, sent byte for byte as built.
    static QUrl buildRequestUrl(const QString& baseUrl, const QByteArray& path,
                                const QString& apiKey);

    // Reads a status-200 body of the radio-passes request into records named `satelliteName`.
    // Throws N2YOError: Service for an "error" member, Decode for a body that is not a JSON
    // object or a pass element that is not an object. Absent or non-list "passes" gives [].
    static PassRecordList decodeRadioPassesReply(const QByteArray& body,
                                                 const QString& satelliteName);
    // One pass object of the reply as a record; the fallback record when it cannot be read.
    static PassRecord transformN2YOPass(const nlohmann::ordered_json& pass,
                                        const QString& satelliteName);
    // The record of a pass that could not be read: starting now (local time), lasting 600 s.
    static PassRecord fallbackRecord(const QString& satelliteName);
    // An instant as ISO-8601 UTC text with milliseconds ("2025-03-01T14:05:09.000Z"); nothing
    // outside the years 0000 to 9999.
    static std::optional<std::string> isoUtcText(qint64 msecsSinceEpoch);

private:
    void _getApiKey(std::function<void(std::optional<QString> key)> done);
    void _send(const QUrl& url, const QString& apiKey, const QString& satelliteName,
               QPointer<QObject> target, PassesCallback done);
    void dropInFlight();

    QNetworkAccessManager* _client;
    QSet<QNetworkReply*> m_inFlight;
    QString m_baseUrl;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_closed = false;
};
