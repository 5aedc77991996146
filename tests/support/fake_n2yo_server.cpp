/*
 * Serves scripted HTTP replies on localhost for client tests. Each connection's bytes are buffered
 * until the blank line that ends the headers, and the request is then parsed and recorded. It is
 * answered from the longest-prefix queue that still has replies, else by the longest-prefix
 * handler, else with the default reply. Reply builders make status or JSON replies, and copies of
 * them that delay, trickle, cut short, stay silent or hang up. Static helpers build JSON bodies
 * for passes and positions or read fixture files.
 */
#include "fake_n2yo_server.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>

#include <memory>

using Reply = FakeN2YOServer::Reply;

// Status and reason keep their defaults; only the JSON content type is added.
Reply Reply::json(const QByteArray& body) {
    Reply reply;
    reply.body = body;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return reply;
}

Reply Reply::withStatus(int code, const QByteArray& reason, const QByteArray& body) {
    Reply reply;
    reply.status = code;
    reply.reason = reason;
    reply.body = body;
    return reply;
}

// This is an API-level error: a JSON body with an error field, sent with the default status rather
// than an HTTP error code.
Reply Reply::serviceError(const QString& text) {
    QJsonObject object;
    object.insert("error", text);
    return json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// No bytes are ever written, so the client waits until its own time-out or until the server
// closes.
Reply Reply::silence() {
    Reply reply;
    reply.silent = true;
    return reply;
}

// Closes the connection without sending any response bytes.
Reply Reply::hangUpAtOnce() {
    Reply reply;
    reply.hangUp = true;
    return reply;
}

// Each modifier returns a changed copy, so a shared base reply can be reused and the modifiers
// chained.
Reply Reply::delayed(int ms) const {
    Reply copy = *this;
    copy.delayMs = ms;
    return copy;
}

Reply Reply::trickled(int msPerByte) const {
    Reply copy = *this;
    copy.trickleMs = msPerByte;
    return copy;
}

Reply Reply::cutShort(int bytes) const {
    Reply copy = *this;
    copy.cutAfter = bytes;
    return copy;
}

FakeN2YOServer::FakeN2YOServer(QObject* parent) : QObject(parent) {
    // Any request that no queue or handler claims gets 404 until setDefaultReply changes that.
    m_default = Reply::withStatus(404, "Not Found");
    connect(&m_server, &QTcpServer::newConnection, this, &FakeN2YOServer::onNewConnection);
}

FakeN2YOServer::~FakeN2YOServer() {
    // Sockets are children of the server object; silent ones are still open here.
    m_server.close();
}

// Listens only on the loopback address; a port of 0 lets the system choose one, and port() reports
// the port actually bound.
bool FakeN2YOServer::start(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 FakeN2YOServer::port() const {
    return m_server.serverPort();
}

QString FakeN2YOServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QLatin1String(kApiPath));
}

// Replies for one prefix are used first in, first out, one per request.
void FakeN2YOServer::enqueue(const QByteArray& pathPrefix, const Reply& reply) {
    m_queues[pathPrefix].enqueue(reply);
}

void FakeN2YOServer::setHandler(const QByteArray& pathPrefix, Handler handler) {
    m_handlers.insert(pathPrefix, std::move(handler));
}

void FakeN2YOServer::setDefaultReply(const Reply& reply) {
    m_default = reply;
}

QList<QByteArray> FakeN2YOServer::requestPaths() const {
    QList<QByteArray> paths;
    for (const Request& request : m_requests)
        paths.append(request.target);
    return paths;
}

// Counts recorded requests whose target starts with the prefix, including the query string.
int FakeN2YOServer::requestCount(const QByteArray& pathPrefix) const {
    int count = 0;
    for (const Request& request : m_requests)
        count += request.target.startsWith(pathPrefix) ? 1 : 0;
    return count;
}

// A missing fixture aborts the run at once rather than serving an empty body.
QByteArray FakeN2YOServer::fixture(const QString& fileName) {
    QFile file(QStringLiteral(SKELVOR_TEST_DATA_DIR "/n2yo/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(fileName));
    return file.readAll();
}

QByteArray FakeN2YOServer::radioPassesBody(int satId, const QString& satName,
                                           const QList<Pass>& passes) {
    QJsonObject info;
    info.insert("satid", satId);
    info.insert("satname", satName);
    info.insert("transactionscount", 4);
    // passescount follows the list, and the passes key is left out entirely when there are no
    // passes.
    info.insert("passescount", int(passes.size()));
    QJsonObject root;
    root.insert("info", info);
    if (!passes.isEmpty()) {
        static const char* const kCompass[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
        // Adding half a sector centres each 45-degree sector on its direction: 350 becomes 12.5,
        // index 0, N; 100 becomes 122.5, index 2, E.
        auto compass = [](double az) {
            return QString::fromLatin1(kCompass[int(std::fmod(az + 22.5, 360.0) / 45.0) % 8]);
        };
        QJsonArray list;
        for (const Pass& p : passes) {
            QJsonObject o;
            o.insert("startAz", p.startAz);
            o.insert("startAzCompass", compass(p.startAz));
            o.insert("startUTC", p.startUTC);
            o.insert("maxAz", p.maxAz);
            o.insert("maxAzCompass", compass(p.maxAz));
            o.insert("maxEl", p.maxEl);
            o.insert("maxUTC", p.maxUTC);
            o.insert("endAz", p.endAz);
            o.insert("endAzCompass", compass(p.endAz));
            o.insert("endUTC", p.endUTC);
            list.append(o);
        }
        root.insert("passes", list);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray FakeN2YOServer::positionsBody(int satId, const QString& satName,
                                         const QList<Position>& positions) {
    QJsonObject info;
    info.insert("satid", satId);
    info.insert("satname", satName);
    info.insert("transactionscount", 4);
    QJsonArray list;
    for (const Position& p : positions) {
        QJsonObject o;
        o.insert("satlatitude", p.satlatitude);
        o.insert("satlongitude", p.satlongitude);
        o.insert("sataltitude", p.sataltitude);
        o.insert("azimuth", p.azimuth);
        o.insert("elevation", p.elevation);
        o.insert("ra", p.ra);
        o.insert("dec", p.dec);
        o.insert("timestamp", p.timestamp);
        // Every position is reported as not eclipsed.
        o.insert("eclipsed", false);
        list.append(o);
    }
    QJsonObject root;
    root.insert("info", info);
    root.insert("positions", list);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void FakeN2YOServer::onNewConnection() {
    // Drains every pending connection. Each socket is parented here so it lives until its
    // disconnect drops any partial buffer and schedules deletion.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeN2YOServer::onReadyRead(QTcpSocket* socket) {
    // A socket that has been answered and has no buffer gets its further bytes discarded, so a
    // request body is never parsed as a new request.
    if (!m_buffers.contains(socket) && socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Waits for the blank line that ends the headers; until then the bytes stay buffered and
    // nothing is recorded.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Splitting on newlines and trimming each line also removes the carriage returns.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    m_buffers.remove(socket);
    socket->setProperty("answered", true);

    Request request;
    // The request line is split on spaces: the first word is the method, the second the target
    // with any query string.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines with no name before the colon are skipped, and the value may itself contain
        // colons.
        if (colon > 0)
            request.headers.append(
                qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    m_requests.append(request);
    answer(socket, replyFor(request));
}

// Returns the longest registered prefix of target, or a null array when none matches. For queues,
// empty ones are skipped so that a used-up queue falls through. With prefixes /a and /a/b, target
// /a/b/c yields /a/b.
QByteArray FakeN2YOServer::longestPrefix(const QByteArray& target, bool queued) const {
    QByteArray best;
    bool found = false;
    const QList<QByteArray> prefixes = queued ? m_queues.keys() : m_handlers.keys();
    for (const QByteArray& prefix : prefixes) {
        if (queued && m_queues.value(prefix).isEmpty())
            continue;
        if (target.startsWith(prefix) && (!found || prefix.size() > best.size())) {
            best = prefix;
            found = true;
        }
    }
    return found ? best : QByteArray();
}

Reply FakeN2YOServer::replyFor(const Request& request) {
    const QByteArray queued = longestPrefix(request.target, true);
    // Queued replies win over handlers, and handlers win over the default.
    if (!queued.isNull() && m_queues.contains(queued) && !m_queues[queued].isEmpty())
        return m_queues[queued].dequeue();
    const QByteArray handled = longestPrefix(request.target, false);
    if (!handled.isNull() && m_handlers.contains(handled))
        return m_handlers.value(handled)(request);
    return m_default;
}

void FakeN2YOServer::answer(QTcpSocket* socket, const Reply& reply) {
    if (reply.silent)
        return;
    // The delay timer is parented to the socket and the guard is checked, so a socket closed in
    // the meantime gets nothing written.
    QPointer<QTcpSocket> guard(socket);
    auto go = [this, guard, reply] {
        if (!guard)
            return;
        if (reply.hangUp) {
            guard->disconnectFromHost();
            return;
        }
        writeReply(guard, reply);
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, go);
    else
        go();
}

void FakeN2YOServer::writeReply(QTcpSocket* socket, const Reply& reply) {
    // Content-Length always states the full body size, so a cut-short reply leaves the client with
    // fewer bytes than announced. Custom headers follow the fixed ones.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";

    // A cutAfter of 0 or more sends that many body bytes and then closes.
    if (reply.cutAfter >= 0) {
        socket->write(head + reply.body.left(reply.cutAfter));
        socket->disconnectFromHost();
        return;
    }
    // disconnectFromHost closes only after queued bytes are written, so the whole reply still goes
    // out.
    if (reply.trickleMs <= 0 || reply.body.isEmpty()) {
        socket->write(head + reply.body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(head);
    // The timer is a child of the socket so it dies with it, and the shared counter persists
    // across ticks. A 3-byte body at 10 ms per byte sends one byte at about 10, 20 and 30 ms, then
    // closes.
    auto* drip = new QTimer(socket);
    auto next = std::make_shared<qsizetype>(0);
    const QByteArray body = reply.body;
    connect(drip, &QTimer::timeout, socket, [socket, drip, next, body] {
        socket->write(body.mid(*next, 1));
        if (++*next >= body.size()) {
            drip->stop();
            socket->disconnectFromHost();
        }
    });
    drip->start(reply.trickleMs);
}
