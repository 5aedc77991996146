#pragma once

#include <QByteArray>
#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// One tile a map view wants: its URL and the User-Agent its requests carry.
struct TileRequest {
    QString url;
    QByteArray userAgent;
};

// Fetches map tiles for the map views, within the public tile services' usage policies: one
// network manager with a disk cache that is preferred over the network, at most two requests in
// flight per tile host, the most recently stated view first, tiles nobody wants any more dropped
// or aborted, and a failed tile retried a bounded number of times. Decoded tiles stay in a
// memory cache.
class TileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRequestsPerHost = 2;
    static constexpr int kMaxAttempts = 3;

    // The application's loader, with its disk cache in the cache folder.
    static TileLoader* instance();

    // A loader with its disk cache in `cacheFolder` (no disk cache when empty).
    explicit TileLoader(const QString& cacheFolder, QObject* parent = nullptr);
    ~TileLoader() override;

    // The tiles `client` wants now, most wanted first; replaces what it wanted before. Requests
    // that no client wants any more leave the queue, or are aborted when already running.
    void setWanted(const void* client, const QList<TileRequest>& tiles);
    void removeClient(const void* client);

    // A decoded tile, or a null image when it is not in memory.
    QImage tile(const QString& url);
    bool hasTile(const QString& url) const { return m_memory.contains(url); }
    // Puts a decoded tile into the memory cache, as if it had been fetched.
    void insertTile(const QString& url, const QImage& image);
    void clearMemoryCache() { m_memory.clear(); }

    QNetworkAccessManager* network() const { return m_network; }
    // Test seam: the delay before the first retry of a failed tile (doubled for each next one).
    void setRetryDelay(int msecs) { m_retryDelayMs = msecs; }
    // A request that has not finished after this long is aborted and counts as failed.
    void setRequestTimeout(int msecs) { m_requestTimeoutMs = msecs; }

signals:
    void tileLoaded(const QString& url);
    // The tile failed and will not be tried again for now.
    void tileFailed(const QString& url);

private:
    struct Wanted {
        QList<TileRequest> tiles;
        quint64 stamp = 0; // when it was stated; the newest client comes first
    };
    struct Running {
        QNetworkReply* reply = nullptr;
        QString host;
        bool timedOut = false;
    };
    struct Attempts {
        int count = 0;
        qint64 notBefore = 0; // monotonic ms: no new attempt before this
    };

    void dropUnwanted();
    void schedulePump();
    void pump();
    QList<TileRequest> queue() const;
    bool isWanted(const QString& url) const;
    void start(const TileRequest& request, const QString& host);
    void finished(QNetworkReply* reply);
    void failed(const QString& url, bool retryable);
    bool decodeAndStore(const QString& url, const QByteArray& bytes);

    QNetworkAccessManager* m_network = nullptr;
    QNetworkDiskCache* m_diskCache = nullptr;
    QCache<QString, QImage> m_memory;
    QHash<const void*, Wanted> m_wanted;
    quint64 m_stamp = 0;
    QHash<QString, Running> m_running; // by URL
    QHash<QString, int> m_runningPerHost;
    QHash<QString, Attempts> m_attempts;
    QTimer m_pumpTimer;
    QElapsedTimer m_clock;
    int m_retryDelayMs = 500;
    int m_requestTimeoutMs = 20000;
};
