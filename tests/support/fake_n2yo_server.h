#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A stand-in for the N2YO REST API on 127.0.0.1 (an ephemeral port): a minimal HTTP/1.1
// responder that answers each GET from canned replies, records what was asked, and can be slow,
// silent or rude on purpose. Every answer closes its connection.
//
// Replies are chosen per path prefix (the longest matching prefix wins): first a queued reply
// of that prefix, else its handler, else the default reply (404).
class FakeN2YOServer : public QObject {
    Q_OBJECT
public:
    // The path under the API base of the two requests the application makes.
    static constexpr const char* kApiPath = "/rest/v1/satellite";
    static constexpr const char* kRadioPassesPrefix = "/rest/v1/satellite/radiopasses/";
    static constexpr const char* kPositionsPrefix = "/rest/v1/satellite/positions/";

    struct Reply {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // extra headers
        int delayMs = 0;                              // wait this long before answering at all
        int trickleMs = 0;   // > 0: send the body one byte at a time, this far apart
        bool silent = false; // never answer (the connection stays open)
        bool hangUp = false; // close the connection without any answer
        int cutAfter = -1;   // >= 0: announce the whole body, send this many bytes, close

        // 200 with a JSON body.
        static Reply json(const QByteArray& body);
        // Any status with its reason phrase and an optional body.
        static Reply withStatus(int code, const QByteArray& reason, const QByteArray& body = {});
        // 200 {"error": text}, the service's way of refusing a request.
        static Reply serviceError(const QString& text);
        static Reply silence();
        static Reply hangUpAtOnce();
        Reply delayed(int ms) const;
        Reply trickled(int msPerByte) const;
        Reply cutShort(int bytes) const;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // the request target exactly as received
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    using Handler = std::function<Reply(const Request& request)>;

    explicit FakeN2YOServer(QObject* parent = nullptr);
    ~FakeN2YOServer() override;

    // Listens on 127.0.0.1 on `port`, or one of the system's choosing; false when that fails.
    bool start(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>/rest/v1/satellite", the API base to give the clients.
    QString baseUrl() const;

    void enqueue(const QByteArray& pathPrefix, const Reply& reply);
    void setHandler(const QByteArray& pathPrefix, Handler handler);
    void setDefaultReply(const Reply& reply);

    QList<Request> requests() const { return m_requests; }
    QList<QByteArray> requestPaths() const;
    int requestCount() const { return m_requests.size(); }
    int requestCount(const QByteArray& pathPrefix) const;
    void clearRequests() { m_requests.clear(); }

    // Fixture bodies: a file of tests/data/n2yo, and realistic replies built from values.
    static QByteArray fixture(const QString& fileName);
    struct Pass {
        qint64 startUTC = 0;
        qint64 maxUTC = 0;
        qint64 endUTC = 0;
        double startAz = 0, maxAz = 0, endAz = 0, maxEl = 0;
    };
    // {"info": {satid, satname, transactionscount, passescount}, "passes": [...]}; without
    // passes the "passes" key is left out, as the service does.
    static QByteArray radioPassesBody(int satId, const QString& satName, const QList<Pass>& passes);
    struct Position {
        double satlatitude = 0, satlongitude = 0, sataltitude = 0;
        double azimuth = 0, elevation = 0, ra = 0, dec = 0;
        qint64 timestamp = 0;
    };
    // {"info": {satid, satname, transactionscount}, "positions": [...]}.
    static QByteArray positionsBody(int satId, const QString& satName,
                                    const QList<Position>& positions);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Reply& reply);
    void writeReply(QTcpSocket* socket, const Reply& reply);
    Reply replyFor(const Request& request);
    QByteArray longestPrefix(const QByteArray& target, bool queued) const;

    QTcpServer m_server;
    QHash<QByteArray, QQueue<Reply>> m_queues;
    QHash<QByteArray, Handler> m_handlers;
    Reply m_default;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
