/*
 * Fetches map tiles for the views that ask for them and keeps the decoded tiles in memory. Each
 * client states its list through setWanted. pump walks the merged queue, skipping tiles that are
 * already in memory, already running or still resting, reads the disk cache first and otherwise
 * starts a request while its host has a free slot. finished either stores the decoded tile or
 * hands the URL to failed for backoff, and then pumps again. m_running, m_runningPerHost and
 * m_attempts are the state these steps share.
 */
#include "tile_loader.h"

#include "platform/app_paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// Every stored tile is scaled to this square.
constexpr int kTileSide = 256;
// Large enough for a screenful of tiles several times over; counted in KiB.
constexpr int kMemoryCacheKiB = 128 * 1024;
constexpr qint64 kDiskCacheBytes = 256LL * 1024 * 1024;
// A tile that failed every attempt rests this long before a view may ask for it again.
constexpr qint64 kCooldownMs = 120 * 1000;
// Tiles read back from the disk cache in one go before the event loop gets a turn.
constexpr qint64 kDiskReadBudgetMs = 8;
// Anything bigger than this is not a tile.
constexpr int kMaxDecodedSide = 1024;
// Set on each reply so that finished and the timeout lambda can find the reply's m_running entry
// by URL.
const char* const kUrlProperty = "skelvorTileUrl";

// Scheme, host and port together, with port -1 when the URL gives none, so plain and secure
// requests to one host hold separate slots.
QString hostKey(const QString& url) {
    const QUrl u(url);
    return u.scheme() + QLatin1String("://") + u.host() + QLatin1Char(':') +
           QString::number(u.port(-1));
}

// 408, 429 and 5xx are worth retrying, and any other 4xx is not. Status 0 and 2xx/3xx fall through
// to the network error, where only protocol errors are final.
bool isRetryable(QNetworkReply::NetworkError error, int status) {
    if (status == 408 || status == 429 || status >= 500)
        return true;
    if (status >= 400)
        return false; // not found, forbidden and the like do not heal by asking again
    return error != QNetworkReply::ProtocolInvalidOperationError &&
           error != QNetworkReply::ProtocolUnknownError;
}

} // namespace

// The QPointer lets a deleted loader be recreated on the next call. An empty cache folder yields a
// loader without a disk cache.
TileLoader* TileLoader::instance() {
    static QPointer<TileLoader> loader;
    if (!loader) {
        const QString base = AppPaths::cacheFolder();
        loader = new TileLoader(base.isEmpty() ? QString() : base + QLatin1String("/map_tiles"),
                                QCoreApplication::instance());
    }
    return loader;
}

TileLoader::TileLoader(const QString& cacheFolder, QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_memory(kMemoryCacheKiB) {
    if (!cacheFolder.isEmpty()) {
        m_diskCache = new QNetworkDiskCache; // the network manager takes ownership
        m_diskCache->setCacheDirectory(cacheFolder);
        m_diskCache->setMaximumCacheSize(kDiskCacheBytes);
        m_network->setCache(m_diskCache);
    }
    // Restarting a zero-delay single-shot timer folds every schedulePump in one event-loop turn
    // into a single pump.
    m_pumpTimer.setSingleShot(true);
    connect(&m_pumpTimer, &QTimer::timeout, this, &TileLoader::pump);
    m_clock.start();
}

TileLoader::~TileLoader() {
    // Works on a copy and disconnects each reply before aborting it, so finished never runs
    // against a loader being destroyed.
    const auto running = m_running;
    m_running.clear();
    for (const Running& r : running) {
        r.reply->disconnect(this);
        r.reply->abort();
        r.reply->deleteLater();
    }
}

void TileLoader::setWanted(const void* client, const QList<TileRequest>& tiles) {
    Wanted& w = m_wanted[client];
    w.tiles = tiles;
    // The rising stamp puts the most recently stated client first in queue.
    w.stamp = ++m_stamp;
    dropUnwanted();
    schedulePump();
}

void TileLoader::removeClient(const void* client) {
    if (m_wanted.remove(client))
        dropUnwanted();
}

void TileLoader::dropUnwanted() {
    // Whatever left every view goes: nobody waits for it, and the host's slots are better spent.
    const QStringList running = m_running.keys();
    for (const QString& url : running) {
        auto it = m_running.find(url);
        if (it != m_running.end() && !isWanted(url))
            it->reply->abort();
    }
}

QImage TileLoader::tile(const QString& url) {
    const QImage* image = m_memory.object(url);
    return image ? *image : QImage();
}

void TileLoader::insertTile(const QString& url, const QImage& image) {
    if (image.isNull())
        return;
    auto* copy = new QImage(image);
    // The cost is in KiB, at least 1. A 256×256 tile at 4 bytes per pixel costs 256, so the memory
    // cache holds about 512 such tiles.
    m_memory.insert(url, copy, std::max<qsizetype>(1, copy->sizeInBytes() / 1024));
}

// A linear scan over every client's list.
bool TileLoader::isWanted(const QString& url) const {
    for (const Wanted& w : m_wanted)
        for (const TileRequest& t : w.tiles)
            if (t.url == url)
                return true;
    return false;
}

QList<TileRequest> TileLoader::queue() const {
    // Clients are merged newest first, each keeping its own order, and a URL is kept only where it
    // first appears.
    QList<const Wanted*> order;
    for (const Wanted& w : m_wanted)
        order.append(&w);
    std::sort(order.begin(), order.end(),
              [](const Wanted* a, const Wanted* b) { return a->stamp > b->stamp; });
    QList<TileRequest> out;
    QSet<QString> seen;
    for (const Wanted* w : order)
        for (const TileRequest& t : w->tiles)
            if (!seen.contains(t.url)) {
                seen.insert(t.url);
                out.append(t);
            }
    return out;
}

void TileLoader::schedulePump() {
    m_pumpTimer.start(0);
}

void TileLoader::pump() {
    const qint64 started = m_clock.elapsed();
    qint64 nextWake = std::numeric_limits<qint64>::max();
    const QList<TileRequest> q = queue();
    for (const TileRequest& request : q) {
        const QString& url = request.url;
        if (url.isEmpty() || m_memory.contains(url) || m_running.contains(url))
            continue;
        const qint64 now = m_clock.elapsed();
        auto attempt = m_attempts.find(url);
        if (attempt != m_attempts.end()) {
            // Resting tiles only bring the next wake-up earlier.
            if (attempt->notBefore > now) {
                nextWake = std::min(nextWake, attempt->notBefore);
                continue;
            }
            // Reaching here with the maximum count means the cool-down has passed.
            if (attempt->count >= kMaxAttempts)
                m_attempts.erase(attempt); // rested long enough: a fresh round of attempts
        }
        if (m_diskCache) {
            if (QIODevice* cached = m_diskCache->data(QUrl(url))) {
                const QByteArray bytes = cached->readAll();
                delete cached;
                if (decodeAndStore(url, bytes)) {
                    emit tileLoaded(url);
                    // The budget is checked only after a tile was read; the rest waits for a later
                    // pump turn.
                    if (m_clock.elapsed() - started > kDiskReadBudgetMs) {
                        schedulePump();
                        return;
                    }
                    continue;
                }
                // Dropped so that the PreferCache request below does not return the same bytes.
                m_diskCache->remove(QUrl(url)); // unreadable: fetch it afresh
            }
        }
        const QString host = hostKey(url);
        // A full host is skipped; the finished handler for one of its replies pumps again.
        if (m_runningPerHost.value(host) >= kMaxRequestsPerHost)
            continue;
        start(request, host);
    }
    // Wakes for the earliest resting tile. Tiles blocked only by host slots need no timer.
    if (nextWake != std::numeric_limits<qint64>::max())
        m_pumpTimer.start(static_cast<int>(std::max<qint64>(0, nextWake - m_clock.elapsed())));
}

void TileLoader::start(const TileRequest& tile, const QString& host) {
    QNetworkRequest request{QUrl(tile.url)};
    if (!tile.userAgent.isEmpty())
        request.setRawHeader("User-Agent", tile.userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    QNetworkReply* reply = m_network->get(request);
    reply->setProperty(kUrlProperty, tile.url);
    m_running.insert(tile.url, Running{reply, host, false});
    ++m_runningPerHost[host];
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    // A transfer time-out only measures silence; a tile that trickles in must end too.
    QTimer::singleShot(m_requestTimeoutMs, reply, [this, reply] {
        const QString url = reply->property(kUrlProperty).toString();
        auto it = m_running.find(url);
        if (it != m_running.end() && it->reply == reply) {
            it->timedOut = true;
            reply->abort();
        }
    });
}

void TileLoader::finished(QNetworkReply* reply) {
    // Queued first so that every return below frees the reply.
    reply->deleteLater();
    const QString url = reply->property(kUrlProperty).toString();
    auto it = m_running.find(url);
    // A reply no longer in m_running was already handled.
    if (it == m_running.end() || it->reply != reply)
        return;
    const bool timedOut = it->timedOut;
    if (--m_runningPerHost[it->host] <= 0)
        m_runningPerHost.remove(it->host);
    m_running.erase(it);

    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only dropUnwanted cancels without timedOut, so no attempt is counted.
    if (error == QNetworkReply::OperationCanceledError && !timedOut) {
        schedulePump(); // dropped because no view wants it any more
        return;
    }
    // Status 0 covers replies that carry no HTTP status.
    if (error == QNetworkReply::NoError && (status == 200 || status == 0)) {
        if (decodeAndStore(url, reply->readAll())) {
            m_attempts.remove(url);
            emit tileLoaded(url);
        } else {
            if (m_diskCache)
                m_diskCache->remove(QUrl(url));
            // Undecodable bytes count as a retryable failure once their cache entry is gone.
            failed(url, true);
        }
    } else {
        failed(url, timedOut || isRetryable(error, status));
    }
    schedulePump();
}

void TileLoader::failed(const QString& url, bool retryable) {
    Attempts& a = m_attempts[url];
    ++a.count;
    const qint64 now = m_clock.elapsed();
    if (retryable && a.count < kMaxAttempts) {
        // Exponential backoff. With 500 ms, the first failure waits 500 ms and the second 1000 ms.
        // The third reaches kMaxAttempts and rests for kCooldownMs. Non-retryable failures go to
        // that rest at once.
        a.notBefore = now + static_cast<qint64>(m_retryDelayMs) * (1LL << (a.count - 1));
        return;
    }
    // Forced to the maximum so that pump starts a fresh round after the rest.
    a.count = kMaxAttempts;
    a.notBefore = now + kCooldownMs;
    emit tileFailed(url);
}

bool TileLoader::decodeAndStore(const QString& url, const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the image header, so oversized or unrecognised data is refused before
    // any pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxDecodedSide || size.height() > kMaxDecodedSide)
        return false;
    QImage image = reader.read();
    if (image.isNull())
        return false;
    if (image.width() != kTileSide || image.height() != kTileSide)
        image = image.scaled(kTileSide, kTileSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    insertTile(url, image);
    return true;
}
