/*
 * Serves generated PNG map tiles over a minimal HTTP/1.1 responder on the loopback interface.
 * onReadable() buffers each connection's bytes, splits out complete request heads, records the
 * path and User-Agent, and passes the path to respond() at once or after the set delay. respond()
 * first uses up any scripted failure for that path; otherwise it checks the z/x/y coordinates and
 * sends the PNG from body(), which caches what tileImage() draws for each style and tile.
 * Per-socket and overall counts of unanswered requests yield the peak concurrency.
 */
#include "fake_tile_server.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>

namespace {

// Inverse Web Mercator from unit-square coordinates, returning latitude in x and longitude in y:
// (0.5, 0.5) gives (0, 0), and uy = 0 gives about 85.05 degrees north.
QPointF unitToLatLon(double ux, double uy) {
    const double lon = ux * 360.0 - 180.0;
    const double lat = std::atan(std::sinh(M_PI * (1.0 - 2.0 * uy))) * 180.0 / M_PI;
    return {lat, lon};
}

// Forward projection of latitude onto the unit y axis, north at 0: latitude 0 gives 0.5.
double unitY(double lat) {
    const double s = std::sin(lat * M_PI / 180.0);
    return 0.5 - std::atanh(s) / (2.0 * M_PI);
}

// Smooth blobs of "land", periodic in longitude so the world joins at the date line.
bool isLand(double lat, double lon) {
    // Whole multiples of longitude keep every term 2-pi periodic, and sums above 0.55 count as
    // land.
    const double a = lon * M_PI / 180.0, b = lat * M_PI / 180.0;
    const double v = std::sin(2 * a + 0.5) * std::cos(3 * b) + 0.6 * std::sin(3 * a - 1.3 * b + 1) +
                     0.4 * std::cos(5 * a + 2 * b) + 0.3 * std::sin(7 * a - 4 * b + 2);
    return v > 0.55;
}

} // namespace

FakeTileServer::FakeTileServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeTileServer::onConnection);
}

// Sockets are children of m_server, which as the first member is destroyed last, after m_pending
// and m_buffers. Disconnecting first keeps their disconnected handlers from touching those
// destroyed hashes.
FakeTileServer::~FakeTileServer() {
    for (QTcpSocket* s : m_buffers.keys())
        s->disconnect(this);
}

bool FakeTileServer::listen() {
    // Port 0 lets the system pick a free port, which port() then reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeTileServer::port() const {
    return m_server.serverPort();
}

QString FakeTileServer::urlTemplate() const {
    return QStringLiteral("http://127.0.0.1:%1/{s}/{z}/{x}/{y}.png").arg(port());
}

QByteArray FakeTileServer::tilePath(const QString& subdomain, int z, int x, int y) {
    return QStringLiteral("/%1/%2/%3/%4.png").arg(subdomain).arg(z).arg(x).arg(y).toUtf8();
}

QColor FakeTileServer::defaultColor(int z, int x, int y) {
    // The multipliers spread neighbouring tiles across hues: z 1, x 1, y 0 gives (67 + 29) % 360 =
    // 96.
    return QColor::fromHsv((x * 67 + y * 131 + z * 29) % 360, 90, 230);
}

void FakeTileServer::failPath(const QByteArray& path, int times, int status) {
    // A second call for the same path replaces the remaining count and status.
    m_failures.insert(path, {times, status});
}

int FakeTileServer::requestCount(const QByteArray& path) const {
    int n = 0;
    for (const Request& r : m_requests)
        n += r.path == path;
    return n;
}

QList<QByteArray> FakeTileServer::paths() const {
    QList<QByteArray> out;
    for (const Request& r : m_requests)
        out.append(r.path);
    return out;
}

void FakeTileServer::onConnection() {
    // Drains every pending connection, as one newConnection signal can cover several.
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        m_buffers.insert(s, {});
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadable(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            // Requests still unanswered on a closing socket come off the in-progress total so it
            // does not stay raised.
            m_inProgress -= m_pending.take(s);
            m_buffers.remove(s);
            s->deleteLater();
        });
    }
}

void FakeTileServer::onReadable(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Each complete head in the buffer is handled, so pipelined requests each get a reply in
    // order; a partial head waits for more data.
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        // The target is the request line's second word; a malformed line leaves it empty, which
        // respond() answers with 404.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request r;
        r.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
                r.userAgent = line.mid(colon + 1).trimmed();
        }
        m_requests.append(r);
        ++m_inProgress;
        ++m_pending[socket];
        // The peak counts requests received but not yet answered, across all sockets.
        m_maxConcurrent = std::max(m_maxConcurrent, m_inProgress);
        emit requestReceived(r.path);
        const QByteArray path = r.path;
        // The socket is the timer's context, so the reply is dropped if the socket is deleted
        // first.
        if (m_delayMs > 0)
            QTimer::singleShot(m_delayMs, socket, [this, socket, path] { respond(socket, path); });
        else
            respond(socket, path);
    }
}

void FakeTileServer::respond(QTcpSocket* socket, const QByteArray& path) {
    --m_inProgress;
    --m_pending[socket];
    int status = 200;
    QByteArray content;
    auto failure = m_failures.find(path);
    // A scripted failure comes first while its count lasts; the entry is erased when the count
    // reaches zero, and the path is then served normally.
    if (failure != m_failures.end() && failure->first > 0) {
        status = failure->second;
        if (--failure->first == 0)
            m_failures.erase(failure);
    } else {
        // /<s>/<z>/<x>/<y>.png
        const QList<QByteArray> parts = path.split('/');
        // Coordinates come from the last three segments: /a/3/5/2.png gives z 3, x 5, y 2,
        // accepted as 5 and 2 are below 1 << 3 = 8. The cap of 24 keeps the shift within int.
        bool okZ = false, okX = false, okY = false;
        const int z = parts.value(parts.size() - 3).toInt(&okZ);
        const int x = parts.value(parts.size() - 2).toInt(&okX);
        QByteArray last = parts.value(parts.size() - 1);
        const int y = last.endsWith(".png") ? last.chopped(4).toInt(&okY) : 0;
        if (parts.size() >= 4 && okZ && okX && okY && z >= 0 && z <= 24 && x >= 0 && y >= 0 &&
            x < (1 << z) && y < (1 << z))
            content = body(z, x, y);
        else
            status = 404;
    }
    QByteArray reply =
        "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    // Failures carry no body and a Content-Length of 0; keep-alive lets the client reuse the
    // connection.
    if (status == 200)
        reply += "Content-Type: image/png\r\nCache-Control: max-age=604800\r\n";
    reply += "Content-Length: " + QByteArray::number(content.size()) +
             "\r\nConnection: keep-alive\r\n\r\n" + content;
    socket->write(reply);
}

QByteArray FakeTileServer::body(int z, int x, int y) {
    // The key includes the style, so switching style draws fresh tiles instead of reusing the
    // other style's.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(int(m_style)).arg(z).arg(x).arg(y);
    auto it = m_bodies.find(key);
    if (it != m_bodies.end())
        return *it;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tileImage(z, x, y).save(&buffer, "PNG");
    m_bodies.insert(key, bytes);
    return bytes;
}

QImage FakeTileServer::tileImage(int z, int x, int y) const {
    QImage image(256, 256, QImage::Format_RGB32);
    if (m_style == Style::Solid) {
        image.fill(m_color(z, x, y));
        return image;
    }
    const double n = std::exp2(z);
    const QRgb sea = qRgb(0xAA, 0xD3, 0xDF), land = qRgb(0xE8, 0xE4, 0xD8);
    for (int py = 0; py < 256; ++py) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(py));
        // Latitude is taken once per row at the pixel centre and longitude per column, so each
        // pixel is classed by the spot it covers.
        const double lat = unitToLatLon(0, (y + (py + 0.5) / 256.0) / n).x();
        for (int px = 0; px < 256; ++px) {
            const double lon = ((x + (px + 0.5) / 256.0) / n) * 360.0 - 180.0;
            row[px] = isLand(lat, lon) ? land : sea;
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Graticule every 10 degrees, stronger every 30, drawn where the projection puts it.
    const double lon0 = x / n * 360.0 - 180.0, lon1 = (x + 1) / n * 360.0 - 180.0;
    // latTop lies north of latBottom because tile y grows southward. Lines up to a degree outside
    // the tile are still drawn, so ones on an edge are not lost to rounding.
    const double latTop = unitToLatLon(0, y / n).x(), latBottom = unitToLatLon(0, (y + 1) / n).x();
    // Maps a point to pixels within this tile: at z 0, longitude 0 lands at x 128.
    auto toPx = [&](double lat, double lon) {
        return QPointF(((lon + 180.0) / 360.0 * n - x) * 256.0, (unitY(lat) * n - y) * 256.0);
    };
    for (int lon = -180; lon <= 180; lon += 10) {
        if (lon < lon0 - 1 || lon > lon1 + 1)
            continue;
        // Multiples of 30 get a darker, wider pen; -30 % 30 is 0, so western lines are treated
        // like eastern ones.
        p.setPen(QPen(QColor(90, 110, 130, lon % 30 == 0 ? 160 : 70), lon % 30 == 0 ? 1.2 : 0.8));
        p.drawLine(toPx(latTop, lon), toPx(latBottom, lon));
    }
    for (int lat = -80; lat <= 80; lat += 10) {
        if (lat > latTop + 1 || lat < latBottom - 1)
            continue;
        p.setPen(QPen(QColor(90, 110, 130, lat % 30 == 0 ? 160 : 70), lat % 30 == 0 ? 1.2 : 0.8));
        p.drawLine(toPx(lat, lon0), toPx(lat, lon1));
    }
    p.setPen(QColor(120, 120, 120, 60));
    // The half-pixel offset puts the one-pixel border on pixel centres.
    p.drawRect(QRectF(0.5, 0.5, 255, 255));
    QFont f;
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QColor(60, 70, 80, 170));
    p.drawText(QRectF(4, 2, 248, 16), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
    return image;
}
