/*
 * Tests TileLoader against a local FakeTileServer. Each test builds a loader over a temporary
 * cache folder and hands it tile requests under a client key through setWanted. It then checks the
 * tileLoaded and tileFailed signals against the server's request log. The helpers build a loader
 * with no proxy and a short retry delay, build a row of tile URLs on the server's port, and reduce
 * a request to the URL path the server records. The tests cover memory and disk caching, per-host
 * concurrency, priority and cancellation when a client's wanted set changes, and bounded retries.
 */
#include "platform/map/tile_loader.h"
#include "support/fake_tile_server.h"
#include "support/test_main.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

std::unique_ptr<TileLoader> makeLoader(const QString& cacheFolder) {
    auto loader = std::make_unique<TileLoader>(cacheFolder);
    loader->network()->setProxy(QNetworkProxy::NoProxy);
    loader->setRetryDelay(20);
    return loader;
}

// Builds count requests for x = 0 to count-1 at zoom z on the given row. For example,
// tiles(server, 3, 4) gives four tiles at zoom 3, row 0. Each request carries the user agent
// "skelvor-test", which the first test checks the server received.
QList<TileRequest> tiles(const FakeTileServer& server, int z, int count, int row = 0) {
    QList<TileRequest> out;
    for (int x = 0; x < count; ++x)
        out.append({QStringLiteral("http://127.0.0.1:%1").arg(server.port()) +
                        FakeTileServer::tilePath("a", z, x, row),
                    "skelvor-test"});
    return out;
}

// The fake server logs paths only, so comparisons drop the scheme, host and port from the tile
// URL.
QByteArray pathOf(const TileRequest& t) {
    return QUrl(t.url).path().toUtf8();
}

} // namespace

class tst_TileLoader : public QObject {
    Q_OBJECT
private slots:
    void cachedTilesAreNeverRequestedTwice();
    void atMostTwoRequestsPerHost();
    void newestViewFirstAndTilesThatLeftAreAborted();
    void failedTilesAreRetriedABoundedNumberOfTimes_data();
    void failedTilesAreRetriedABoundedNumberOfTimes();
};

void tst_TileLoader::cachedTilesAreNeverRequestedTwice() {
    QTemporaryDir cache;
    FakeTileServer server;
    QVERIFY(server.listen());
    const QList<TileRequest> wanted = tiles(server, 3, 4);
    int client = 0;
    {
        auto loader = makeLoader(cache.path());
        QSignalSpy loaded(loader.get(), &TileLoader::tileLoaded);
        loader->setWanted(&client, wanted);
        // Loading is asynchronous, so QTRY polls until all four signals have arrived.
        QTRY_COMPARE(loaded.count(), 4);
        QCOMPARE(server.requestCount(), 4);
        for (const TileRequest& t : wanted) {
            QCOMPARE(loader->tile(t.url).size(), QSize(256, 256));
            // Takes x from the tile's URL path so the pixel can be compared with the colour the
            // server paints for that tile.
            const int x = QUrl(t.url).path().split('/')[3].toInt();
            QCOMPARE(loader->tile(t.url).pixel(10, 10),
                     FakeTileServer::defaultColor(3, x, 0).rgb());
        }
        for (const FakeTileServer::Request& r : server.requests())
            QCOMPARE(r.userAgent, QByteArray("skelvor-test"));

        // Asked again: from memory.
        loader->setWanted(&client, {});
        // Emptying the wanted set first makes this call a fresh request. After a 50 ms wait the
        // server count must still be 4, so the tiles came from memory.
        loader->setWanted(&client, wanted);
        QTest::qWait(50);
        QCOMPARE(server.requestCount(), 4);

        // Out of memory: from the disk cache.
        loader->clearMemoryCache();
        loaded.clear();
        // With memory cleared, all four tiles load again while the server count stays 4, so they
        // were read from the cache folder.
        loader->setWanted(&client, wanted);
        QTRY_COMPARE(loaded.count(), 4);
        QCOMPARE(server.requestCount(), 4);
    }
    // The next start of the application finds them on disk too.
    auto again = makeLoader(cache.path());
    // The first loader was destroyed at the end of the block. This second loader shares only the
    // folder on disk, yet it still makes no new request.
    QSignalSpy loaded(again.get(), &TileLoader::tileLoaded);
    again->setWanted(&client, wanted);
    QTRY_COMPARE(loaded.count(), 4);
    QCOMPARE(server.requestCount(), 4);
}

// Each host gets eight tiles and a 60 ms delay, so requests overlap long enough to watch
// concurrency. Both hosts must reach two requests at once, neither may exceed kMaxRequestsPerHost,
// and the total of 16 requests shows no tile was fetched twice.
void tst_TileLoader::atMostTwoRequestsPerHost() {
    QTemporaryDir cache;
    FakeTileServer one, two;
    QVERIFY(one.listen() && two.listen());
    one.setDelay(60);
    two.setDelay(60);
    auto loader = makeLoader(cache.path());
    QSignalSpy loaded(loader.get(), &TileLoader::tileLoaded);
    int client = 0;
    loader->setWanted(&client, tiles(one, 4, 8) + tiles(two, 4, 8));
    // Both hosts are served at once, each with two requests at a time.
    QTRY_VERIFY(one.inProgress() == 2 && two.inProgress() == 2);
    QTRY_COMPARE(loaded.count(), 16);
    QCOMPARE(one.maxConcurrent(), TileLoader::kMaxRequestsPerHost);
    QCOMPARE(two.maxConcurrent(), TileLoader::kMaxRequestsPerHost);
    QCOMPARE(one.requestCount() + two.requestCount(), 16);
}

// The three lists sit on rows 0, 1 and 2 at zoom 5, and the server holds each reply for 150 ms.
// The other view asks first but the view asks last, and the first two requests sent belong to the
// view.
void tst_TileLoader::newestViewFirstAndTilesThatLeftAreAborted() {
    QTemporaryDir cache;
    FakeTileServer server;
    QVERIFY(server.listen());
    server.setDelay(150);
    auto loader = makeLoader(cache.path());
    QSignalSpy loaded(loader.get(), &TileLoader::tileLoaded);
    int view = 0, otherView = 0;
    const QList<TileRequest> before = tiles(server, 5, 6, 0);
    const QList<TileRequest> after = tiles(server, 5, 3, 1);
    const QList<TileRequest> other = tiles(server, 5, 2, 2);

    loader->setWanted(&otherView, other);
    loader->setWanted(&view, before);
    QTRY_COMPARE(server.requestCount(), 2);
    // The newest view's tiles go first.
    QCOMPARE(server.paths(), QList<QByteArray>({pathOf(before[0]), pathOf(before[1])}));

    // The view moves on: its old tiles, running or queued, are dropped.
    loader->setWanted(&view, after);
    // The five loads are the three new tiles plus the two from the other view. The seven paths are
    // the two old tiles already sent, then the three new ones, then the other view's two. None of
    // the old tiles ends up held by the loader.
    QTRY_COMPARE(loaded.count(), 5);
    const QList<QByteArray> paths = server.paths();
    QCOMPARE(paths.size(), 7);
    QCOMPARE(paths.mid(2, 3),
             QList<QByteArray>({pathOf(after[0]), pathOf(after[1]), pathOf(after[2])}));
    QCOMPARE(paths.mid(5), QList<QByteArray>({pathOf(other[0]), pathOf(other[1])}));
    for (const TileRequest& t : before)
        QVERIFY(!loader->hasTile(t.url));
}

// Each row gives how many times the server fails the tile and with which status, the requests
// expected in all, and whether the tile loads. For example, two 500s then success gives 3
// requests. A 404 is asked once. Endless 503s stop at kMaxAttempts and end in tileFailed.
void tst_TileLoader::failedTilesAreRetriedABoundedNumberOfTimes_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expectedRequests");
    QTest::addColumn<bool>("loadsInTheEnd");
    QTest::newRow("two server errors, then the tile") << 2 << 500 << 3 << true;
    QTest::newRow("too busy once") << 1 << 429 << 2 << true;
    QTest::newRow("server errors for ever") << 100 << 503 << TileLoader::kMaxAttempts << false;
    QTest::newRow("not found is not asked again") << 100 << 404 << 1 << false;
}

void tst_TileLoader::failedTilesAreRetriedABoundedNumberOfTimes() {
    QFETCH(int, failures);
    QFETCH(int, status);
    QFETCH(int, expectedRequests);
    QFETCH(bool, loadsInTheEnd);
    QTemporaryDir cache;
    FakeTileServer server;
    QVERIFY(server.listen());
    const QList<TileRequest> wanted = tiles(server, 2, 1);
    server.failPath(pathOf(wanted[0]), failures, status);
    auto loader = makeLoader(cache.path());
    QSignalSpy loaded(loader.get(), &TileLoader::tileLoaded);
    QSignalSpy failed(loader.get(), &TileLoader::tileFailed);
    int client = 0;
    loader->setWanted(&client, wanted);
    if (loadsInTheEnd)
        QTRY_COMPARE(loaded.count(), 1);
    else
        QTRY_COMPARE(failed.count(), 1);
    // Nothing more is asked for a while after giving up (or after success).
    loader->setWanted(&client, wanted);
    QTest::qWait(200);
    QCOMPARE(server.requestCount(), expectedRequests);
    QCOMPARE(loader->hasTile(wanted[0].url), loadsInTheEnd);
}

SKELVOR_TEST_MAIN(tst_TileLoader)
#include "tst_tile_loader.moc"
