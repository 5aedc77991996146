#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A local tile server on 127.0.0.1: serves generated 256-pixel PNG tiles under
// /{s}/{z}/{x}/{y}.png (any sub-domain word), counts and records requests, and can answer late
// or fail chosen tiles. Replies carry the cache headers public tile services send.
class FakeTileServer : public QObject {
    Q_OBJECT
public:
    enum class Style {
        Solid, // one colour per tile (from the colour function)
        Map,   // sea, blobs of land, a 10-degree graticule and the tile's name: for screenshots
    };
    struct Request {
        QByteArray path;
        QByteArray userAgent;
    };

    explicit FakeTileServer(QObject* parent = nullptr);
    ~FakeTileServer() override;

    // Listens on 127.0.0.1 at a free port.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>/{s}/{z}/{x}/{y}.png"
    QString urlTemplate() const;
    // The path a tile is served under.
    static QByteArray tilePath(const QString& subdomain, int z, int x, int y);

    void setStyle(Style style) { m_style = style; }
    // The colour of a tile in the Solid style.
    void setColorFunction(std::function<QColor(int z, int x, int y)> color) {
        m_color = std::move(color);
    }
    static QColor defaultColor(int z, int x, int y);
    // Each reply waits this long before it is sent.
    void setDelay(int msecs) { m_delayMs = msecs; }
    // The next `times` requests for `path` are answered with `status` and no image.
    void failPath(const QByteArray& path, int times, int status = 500);

    int requestCount() const { return m_requests.size(); }
    int requestCount(const QByteArray& path) const;
    QList<Request> requests() const { return m_requests; }
    QList<QByteArray> paths() const;
    void clearRequests() { m_requests.clear(); }
    // The most requests that were waiting for their reply at one time.
    int maxConcurrent() const { return m_maxConcurrent; }
    int inProgress() const { return m_inProgress; }

    // The image the server makes for a tile.
    QImage tileImage(int z, int x, int y) const;

signals:
    void requestReceived(const QByteArray& path);

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& path);
    QByteArray body(int z, int x, int y);

    QTcpServer m_server;
    Style m_style = Style::Solid;
    std::function<QColor(int, int, int)> m_color = &FakeTileServer::defaultColor;
    int m_delayMs = 0;
    QHash<QByteArray, QPair<int, int>> m_failures; // path -> (times left, status)
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, int> m_pending;
    QHash<QString, QByteArray> m_bodies;
    int m_inProgress = 0;
    int m_maxConcurrent = 0;
};
