/*
 * Drives the satellite position fetcher against a local fake server under a fixed clock, checking
 * request paths, key handling, the per-satellite position buffer, back-off and the ground-track
 * cache. Each test builds a Fixture, which pins the clock, resets the fetcher's static state,
 * stores a key and points the fetcher's base URL at the server. Fixture::fetch and
 * Fixture::groundTrack call the asynchronous entry points and spin the event loop until the
 * callback fires. Assertions then read the reply, the server's request log and the fetcher's test
 * accessors. Because the fetcher keeps state across calls, each test relies on the Fixture
 * destructor resetting it.
 */
#include "grid_locator/controllers/services/satellite_position_fetcher.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/settings/preference_keys.h"
#include "platform/clock.h"

#include "support/fake_n2yo_server.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <cmath>
#include <memory>

using Reply = FakeN2YOServer::Reply;
using Position = FakeN2YOServer::Position;
using Fetcher = SatellitePositionFetcher;

// Needed so Reply can be a QTest data column in groundTrackFailures_data.
Q_DECLARE_METATYPE(Reply)

namespace {

const QString kKey = QStringLiteral("KEY");
// Fixed clock start in UTC; the start of every test and the base for later Clock::setFixed calls.
const QDateTime kStart(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
// ISS requests go under this path and SO-50 requests under the next, as the tests that fetch those
// names show.
const QByteArray kIssPrefix = "/rest/v1/satellite/positions/25544/";
const QByteArray kSo50Prefix = "/rest/v1/satellite/positions/27607/";

// Reads the test clock, not the wall clock, so tracks built inside server handlers start at the
// moment the fetcher asks.
qint64 nowSeconds() {
    return Clock::now().toSecsSinceEpoch();
}

// `count` positions one second apart from `first` (Unix seconds), about the station's speed.
QList<Position> track(qint64 first, int count, double altitude = 408) {
    QList<Position> out;
    for (int i = 0; i < count; ++i) {
        Position p;
        p.satlatitude = 10 + 0.05 * i;
        p.satlongitude = 20 + 0.06 * i;
        p.sataltitude = altitude;
        p.timestamp = first + i;
        out.append(p);
    }
    return out;
}

// Serialises the positions under satId; tests for SO-50 pass 27607 so the body matches its path.
Reply positionsReply(const QList<Position>& positions, int satId = 25544) {
    return Reply::json(FakeN2YOServer::positionsBody(satId, "SATELLITE", positions));
}

// One element as raw JSON text, for values the body builder cannot write.
Reply rawReply(const QByteArray& elements) {
    return Reply::json("{\"info\":{\"satid\":25544},\"positions\":[" + elements + "]}");
}

// An empty argument leaves that field out entirely, and the other values go in verbatim, so
// callers can pass quoted text, null, booleans or fractional numbers.
QByteArray element(const QByteArray& lat, const QByteArray& lon, const QByteArray& alt,
                   const QByteArray& timestamp) {
    QByteArray out = "{";
    QList<QByteArray> fields;
    if (!lat.isEmpty())
        fields << "\"satlatitude\":" + lat;
    if (!lon.isEmpty())
        fields << "\"satlongitude\":" + lon;
    if (!alt.isEmpty())
        fields << "\"sataltitude\":" + alt;
    if (!timestamp.isEmpty())
        fields << "\"timestamp\":" + timestamp;
    return out + fields.join(',') + "}";
}

// The current test-clock second plus offset as JSON number text, for substituting into raw element
// bodies.
QByteArray nowText(qint64 offset = 0) {
    return QByteArray::number(nowSeconds() + offset);
}

// done is kept apart from result because an empty CurrentPositions is a valid answer and cannot
// mark completion.
struct Outcome {
    bool done = false;
    Fetcher::CurrentPositions result;
};

struct TrackOutcome {
    bool done = false;
    std::optional<GroundTrack> track;
};

// A store holding the key, a local server, a fresh fetcher pointed at it, a fixed clock.
struct Fixture {
    // The order matters: the clock is fixed before resetting so any time the fetcher records
    // starts from kStart, and the base URL is set only once the server is listening. Passing
    // std::nullopt leaves the key out of the credential store.
    explicit Fixture(const std::optional<QString>& key = kKey) {
        Clock::setFixed(kStart);
        Fetcher::resetForTesting();
        if (key)
            store.credentials()->values.insert(PrefKeys::n2yoApiKey, *key);
        server.start();
        Fetcher::setBaseUrlForTesting(server.baseUrl());
    }
    // Clears the fetcher's static caches and the fixed clock so no buffer, key or back-off carries
    // into the next test.
    ~Fixture() {
        Fetcher::resetForTesting();
        Clock::reset();
    }

    // The outcome is shared with the callback, so a callback arriving after the 10 s wait gives up
    // still writes into an object that exists. On time-out this only warns and returns whatever
    // result holds, usually empty.
    Fetcher::CurrentPositions fetch(const QStringList& names = {"ISS"},
                                    const std::optional<QString>& home = QString("51.5,-0.1275"),
                                    bool force = false) {
        auto outcome = std::make_shared<Outcome>();
        Fetcher::fetchCurrentPositions(names, home, force, nullptr,
                                       [outcome](Fetcher::CurrentPositions result) {
                                           outcome->done = true;
                                           outcome->result = std::move(result);
                                       });
        if (!QTest::qWaitFor([outcome] { return outcome->done; }, 10000))
            qWarning("no answer from the fetcher");
        return outcome->result;
    }

    // Unlike fetch, the key is passed in directly rather than read from the store; 10.0 and 20.0
    // are the observer coordinates, which appear in the ground-track path.
    std::optional<GroundTrack> groundTrack(const QString& name = "ISS",
                                           const std::optional<QString>& key = kKey) {
        auto outcome = std::make_shared<TrackOutcome>();
        Fetcher::fetchGroundTrack(name, key, 10.0, 20.0, nullptr,
                                  [outcome](std::optional<GroundTrack> track) {
                                      outcome->done = true;
                                      outcome->track = std::move(track);
                                  });
        if (!QTest::qWaitFor([outcome] { return outcome->done; }, 10000))
            qWarning("no answer from the fetcher");
        return outcome->track;
    }

    TempStore store;
    FakeN2YOServer server;
};

} // namespace

class tst_SatellitePositionFetcher : public QObject {
    Q_OBJECT
private slots:
    void requestPaths_data();
    void requestPaths();
    void baseFromThePreferencesOverride();
    void noKeySendsNothing_data();
    void noKeySendsNothing();
    void keyIsReadOnceInFiveMinutes();
    void unknownSatelliteIsCountedButNotSent();
    void bufferAnswersPollsUntilStale();
    void clockSetBackRequestsAgain_data();
    void clockSetBackRequestsAgain();
    void valuesOfAPosition_data();
    void valuesOfAPosition();
    void velocityFromNeighbours();
    void unusableElementsAreSkipped_data();
    void unusableElementsAreSkipped();
    void replyWithoutUsablePositionsKeepsTheBuffer();
    void wrongKindFailsTheSatellite_data();
    void wrongKindFailsTheSatellite();
    void refusedKeyStopsEveryRequest_data();
    void refusedKeyStopsEveryRequest();
    void replyInFlightStillStoresAfterARefusal();
    void droppedSatelliteLosesItsState();
    void groundTrackIsThinnedAndKept_data();
    void groundTrackIsThinnedAndKept();
    void groundTrackFailures_data();
    void groundTrackFailures();
    void silentServerEndsAtTheDeadline();
    void failingSatelliteBacksOff();
    void backOffEndsWithAPositionOrAFreshStart();
    void barredSatelliteStillAnswersFromItsBuffer();
    void disposeClosesTheClient();
    void noFileHoldsTheKey();
};

// The current-positions path is base, satellite id, observer latitude and longitude, 0, 60 and
// then the key. A missing or unparsable home falls back to 0.0/0.0, a locator such as JN58 is
// turned into coordinates, and the key is percent-encoded so characters like '/', '?', '#' and '&'
// stay inside the last segment.
void tst_SatellitePositionFetcher::requestPaths_data() {
    QTest::addColumn<std::optional<QString>>("home");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("home coordinates")
        << std::optional<QString>("51.5,-0.1275") << kKey
        << QByteArray("/rest/v1/satellite/positions/25544/51.5/-0.1275/0/60/&apiKey=KEY");
    QTest::newRow("no home") << std::optional<QString>() << kKey
                             << QByteArray("/rest/v1/satellite/positions/25544/0.0/0.0/0/60/"
                                           "&apiKey=KEY");
    QTest::newRow("unreadable home") << std::optional<QString>("ZZ") << kKey
                                     << QByteArray("/rest/v1/satellite/positions/25544/0.0/0.0/0/"
                                                   "60/&apiKey=KEY");
    QTest::newRow("home locator") << std::optional<QString>("JN58") << kKey
                                  << QByteArray("/rest/v1/satellite/positions/25544/48.5/11.0/0/60/"
                                                "&apiKey=KEY");
    QTest::newRow("key characters cannot end the path")
        << std::optional<QString>("10,20") << "A B/C?#&%x"
        << QByteArray("/rest/v1/satellite/positions/25544/10.0/20.0/0/60/"
                      "&apiKey=A%20B%2FC%3F%23%26%25x");
}

void tst_SatellitePositionFetcher::requestPaths() {
    QFETCH(std::optional<QString>, home);
    QFETCH(QString, key);
    QFETCH(QByteArray, path);
    Fixture f(key);
    // The handler builds a fresh 60-second track from the moment each request arrives, so it can
    // answer repeated requests.
    f.server.setHandler(kIssPrefix, [](const FakeN2YOServer::Request&) {
        return positionsReply(track(nowSeconds(), 60));
    });
    const auto result = f.fetch({"ISS"}, home);
    QCOMPARE(result.apiCallCount, 1);
    QCOMPARE(f.server.requestPaths(), QList<QByteArray>{path});
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));

    // Clearing the log lets the ground-track request be checked alone; it uses the observer passed
    // by groundTrack and asks for 5400 seconds instead of 60.
    f.server.clearRequests();
    f.groundTrack("ISS", key);
    QCOMPARE(f.server.requestCount(), 1);
    QVERIFY2(f.server.requestPaths().first().startsWith(
                 "/rest/v1/satellite/positions/25544/10.0/20.0/0/5400/&apiKey="),
             f.server.requestPaths().first().constData());
}

void tst_SatellitePositionFetcher::baseFromThePreferencesOverride() {
    Fixture f;
    // With no test URL, the base comes from the developer preference, so a request reaching the
    // server proves that preference is read.
    Fetcher::setBaseUrlForTesting(QString());
    f.store.prefs()->setString(PrefKeys::devN2yoBaseUrl, f.server.baseUrl());
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 60)));
    const auto result = f.fetch();
    QCOMPARE(f.server.requestCount(), 1);
    QVERIFY(result.find("ISS"));
}

// An absent key, an empty key and a store that fails to read are all treated as no key.
void tst_SatellitePositionFetcher::noKeySendsNothing_data() {
    QTest::addColumn<std::optional<QString>>("key");
    QTest::addColumn<QString>("storeFailure");
    QTest::newRow("absent") << std::optional<QString>() << QString();
    QTest::newRow("empty") << std::optional<QString>("") << QString();
    QTest::newRow("store unreadable") << std::optional<QString>(kKey) << "The keyring is locked";
}

void tst_SatellitePositionFetcher::noKeySendsNothing() {
    QFETCH(std::optional<QString>, key);
    QFETCH(QString, storeFailure);
    Fixture f(key);
    // An empty string means reads succeed; otherwise every credential read fails with that
    // message.
    f.store.credentials()->failReadsWith = storeFailure;
    f.server.setDefaultReply(positionsReply(track(nowSeconds(), 60)));
    const auto result = f.fetch({"ISS", "SO-50"});
    QCOMPARE(result.apiCallCount, 0);
    QVERIFY(result.positions.isEmpty());
    QCOMPARE(f.server.requestCount(), 0);
    // The track is asked for with the key the page read itself.
    if (storeFailure.isEmpty()) {
        QVERIFY(!f.groundTrack("ISS", key));
        QCOMPARE(f.server.requestCount(), 0);
    }
}

// The key is cached for 5 minutes of clock time: 299999 ms later it is not read again, but a
// forced fetch reads it anyway. The second fetch still sends a request because the 60-second
// buffer is long stale by then.
void tst_SatellitePositionFetcher::keyIsReadOnceInFiveMinutes() {
    Fixture f;
    f.server.setHandler(kIssPrefix, [](const FakeN2YOServer::Request&) {
        return positionsReply(track(nowSeconds(), 60));
    });
    f.fetch();
    QCOMPARE(f.store.credentials()->reads, 1);
    Clock::advance(299999);
    f.fetch();
    QCOMPARE(f.store.credentials()->reads, 1);
    f.fetch({"ISS"}, QString("10,20"), true);
    QCOMPARE(f.store.credentials()->reads, 2);
    QCOMPARE(f.server.requestCount(), 3); // the first, the stale buffer's and the forced one
    // After another 300 s the cached key has expired, so the next fetch reads the store again and
    // finds a different key.
    Clock::advance(300000);

    // A new key, once read, drops the handed-out positions and longitudes but keeps the buffer.
    QVERIFY(Fetcher::lastLongitude("ISS"));
    f.store.credentials()->values.insert(PrefKeys::n2yoApiKey, "OTHER");
    f.server.setHandler(kIssPrefix,
                        [](const FakeN2YOServer::Request&) { return Reply::silence(); });
    // The server stays silent, and the 200 ms time-out keeps this fetch short. With the buffer
    // stale there is nothing to hand back for the ISS.
    Fetcher::setTimeoutMsForTesting(200);
    const auto result = f.fetch();
    QCOMPARE(f.store.credentials()->reads, 3);
    QVERIFY(!result.find("ISS"));
    QVERIFY(!Fetcher::lastLongitude("ISS"));
    // The buffer itself survives the key change, while lastLongitude is cleared.
    QCOMPARE(Fetcher::bufferedPositions("ISS").size(), 60);
    QVERIFY(f.server.requestPaths().last().endsWith("&apiKey=OTHER"));
}

// A name missing from the catalogue still counts as an API call, so the count is 2 with only one
// request sent. It yields no position and no ground track, and the latter sends nothing.
void tst_SatellitePositionFetcher::unknownSatelliteIsCountedButNotSent() {
    Fixture f;
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 60)));
    const auto result = f.fetch({"NOT-IN-THE-CATALOGUE", "ISS"});
    QCOMPARE(result.apiCallCount, 2);
    QCOMPARE(result.names(), QStringList{"ISS"});
    QCOMPARE(f.server.requestCount(), 1);
    QVERIFY(!f.groundTrack("NOT-IN-THE-CATALOGUE"));
    QCOMPARE(f.server.requestCount(), 1);
}

// The buffer holds one position per second from t0 to t0+59. A poll answers with the position
// nearest the clock and makes no request while the buffer still covers the time.
void tst_SatellitePositionFetcher::bufferAnswersPollsUntilStale() {
    Fixture f;
    const qint64 t0 = nowSeconds();
    f.server.setHandler(kIssPrefix, [](const FakeN2YOServer::Request&) {
        return positionsReply(track(nowSeconds(), 60));
    });
    auto result = f.fetch();
    QCOMPARE(result.apiCallCount, 1);
    QVERIFY(result.find("ISS"));
    QCOMPARE(result.find("ISS")->timestamp().toSecsSinceEpoch(), t0);
    QCOMPARE(Fetcher::bufferedPositions("ISS").size(), 60);

    struct Poll {
        qint64 ms;
        qint64 expectedSecond;
    };
    // Ties go to the earlier position; past the end the last one answers.
    for (const Poll poll :
         {Poll{10400, 10}, Poll{10500, 10}, Poll{10501, 11}, Poll{59000, 59}, Poll{63900, 59}}) {
        Clock::setFixed(kStart.addMSecs(poll.ms));
        result = f.fetch();
        QCOMPARE(result.apiCallCount, 0);
        QVERIFY(result.find("ISS"));
        QCOMPARE(result.find("ISS")->timestamp().toSecsSinceEpoch(), t0 + poll.expectedSecond);
    }
    QCOMPARE(f.server.requestCount(), 1);

    // At 64 s the buffer counts as stale, so a new request goes out and the fresh track starts at
    // t0+64.
    Clock::setFixed(kStart.addMSecs(64000));
    result = f.fetch();
    QCOMPARE(result.apiCallCount, 1);
    QCOMPARE(f.server.requestCount(), 2);
    QCOMPARE(result.find("ISS")->timestamp().toSecsSinceEpoch(), t0 + 64);
}

// The clock is moved back before the first buffered position. Up to 999.998 s back the buffer
// still answers with its first element, but from 999.999 s back it is out of reach and the fetcher
// requests again.
void tst_SatellitePositionFetcher::clockSetBackRequestsAgain_data() {
    QTest::addColumn<qint64>("backMs");
    QTest::addColumn<int>("apiCalls");
    QTest::newRow("999.998 s before the first position: still within reach") << qint64(999998) << 0;
    QTest::newRow("999.999 s: out of reach") << qint64(999999) << 1;
    QTest::newRow("set back 1000 s") << qint64(1000000) << 1;
}

void tst_SatellitePositionFetcher::clockSetBackRequestsAgain() {
    QFETCH(qint64, backMs);
    QFETCH(int, apiCalls);
    Fixture f;
    const qint64 t0 = nowSeconds();
    f.server.setHandler(kIssPrefix, [](const FakeN2YOServer::Request&) {
        return positionsReply(track(nowSeconds(), 60));
    });
    f.fetch();
    Clock::setFixed(kStart.addMSecs(-backMs));
    const auto result = f.fetch();
    QCOMPARE(result.apiCallCount, apiCalls);
    QCOMPARE(f.server.requestCount(), 1 + apiCalls);
    QVERIFY(result.find("ISS"));
    if (apiCalls == 0)
        QCOMPARE(result.find("ISS")->timestamp().toSecsSinceEpoch(), t0);
    else
        QVERIFY(std::abs(Clock::now().msecsTo(result.find("ISS")->timestamp())) < 1000);
}

// Columns: altitude sent, altitude reported, footprint radius and velocity. Altitudes below 0 or
// above 2000 are replaced by 408, while exactly 2000 and exactly 0 are kept. At 0 the footprint
// matches the 408 km one, but the velocity differs.
void tst_SatellitePositionFetcher::valuesOfAPosition_data() {
    QTest::addColumn<double>("altitudeSent");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("footprintRadius");
    QTest::addColumn<double>("velocity");
    QTest::newRow("station") << 408.0 << 408.0 << 20.83 << 7.668;
    QTest::newRow("below 0 counts as 408") << -5.0 << 408.0 << 20.83 << 7.668;
    QTest::newRow("above 2000 counts as 408") << 2000.5 << 408.0 << 20.83 << 7.668;
    QTest::newRow("2000 stands") << 2000.0 << 2000.0 << 48.832 << 6.9005;
    QTest::newRow("0 is kept, its footprint is the station's") << 0.0 << 0.0 << 20.83 << 7.9098;
}

void tst_SatellitePositionFetcher::valuesOfAPosition() {
    QFETCH(double, altitudeSent);
    QFETCH(double, altitude);
    QFETCH(double, footprintRadius);
    QFETCH(double, velocity);
    Fixture f;
    // Three elements are enough to check one position's values; the first element carries the
    // current second, so it is the one returned.
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 3, altitudeSent)));
    const auto result = f.fetch();
    const SatellitePosition* p = result.find("ISS");
    QVERIFY(p);
    QCOMPARE(p->name(), QString("ISS"));
    QCOMPARE(p->position(), (LatLng{10, 20}));
    QCOMPARE(p->altitude(), altitude);
    QVERIFY2(std::abs(p->footprintRadius() - footprintRadius) < 0.005,
             qPrintable(QString::number(p->footprintRadius(), 'f', 4)));
    QVERIFY2(std::abs(p->velocity() - velocity) < 0.0005,
             qPrintable(QString::number(p->velocity(), 'f', 4)));
    QCOMPARE(p->timestamp(), Clock::now());
    // Although the clock was fixed in UTC, the returned timestamp is expected in local time, and
    // it still compares equal to Clock::now().
    QCOMPARE(p->timestamp().timeSpec(), Qt::LocalTime);
}

// Each element's velocity comes from its predecessor when the two are close. The first element and
// the one right after a jump take 7.668, the same value the 408 km rows expect.
void tst_SatellitePositionFetcher::velocityFromNeighbours() {
    Fixture f;
    const qint64 t0 = nowSeconds();
    QList<Position> positions = track(t0, 4);
    // One second on, 0.06 degrees of longitude on the equator ...
    positions[0].satlatitude = 0;
    positions[0].satlongitude = 179.97;
    positions[1].satlatitude = 0;
    positions[1].satlongitude = -179.97;
    // ... then a jump of far more than 20 km.
    positions[2].satlatitude = 5;
    positions[2].satlongitude = -179.97;
    positions[3].satlatitude = 5;
    positions[3].satlongitude = -179.91;
    // Worked: 0.06 degrees of longitude on the equator is about 6.67 km, and in one second that
    // gives about 6.672 km/s. At latitude 5 the same 0.06 degrees shrinks by cos 5 to about 6.647
    // km/s. The 5-degree latitude jump is hundreds of km, so element 2 falls back to 7.668.
    f.server.enqueue(kIssPrefix, positionsReply(positions));
    f.fetch();
    const QList<SatellitePosition> buffer = Fetcher::bufferedPositions("ISS");
    QCOMPARE(buffer.size(), 4);
    QVERIFY(std::abs(buffer[0].velocity() - 7.668) < 0.0005);
    QVERIFY2(std::abs(buffer[1].velocity() - 6.672) < 0.001,
             qPrintable(QString::number(buffer[1].velocity(), 'f', 4)));
    QVERIFY(std::abs(buffer[2].velocity() - 7.668) < 0.0005);
    QVERIFY(std::abs(buffer[3].velocity() - 6.647) < 0.001);
    // Longitudes are stored as received, not unwrapped across the date line, and lastLongitude is
    // the last buffered element's longitude.
    QCOMPARE(buffer[1].position().longitude, -179.97);
    QCOMPARE(*Fetcher::lastLongitude("ISS"), -179.91);
}

// Each row is one element that is dropped for being out of range, missing a field or null. The TS
// placeholder becomes a real timestamp in the test.
void tst_SatellitePositionFetcher::unusableElementsAreSkipped_data() {
    QTest::addColumn<QByteArray>("bad");
    const QByteArray t = "TS";
    QTest::newRow("latitude 91") << element("91", "20", "408", t);
    QTest::newRow("latitude -90.5") << element("-90.5", "20", "408", t);
    QTest::newRow("longitude 180.5") << element("10", "180.5", "408", t);
    QTest::newRow("no latitude") << element("", "20", "408", t);
    QTest::newRow("no longitude") << element("10", "", "408", t);
    QTest::newRow("no altitude") << element("10", "20", "", t);
    QTest::newRow("no timestamp") << element("10", "20", "408", "");
    QTest::newRow("latitude null") << element("null", "20", "408", t);
}

void tst_SatellitePositionFetcher::unusableElementsAreSkipped() {
    QFETCH(QByteArray, bad);
    Fixture f;
    // The bad element sits between good ones at now and now+2, so only it should be dropped and
    // the one at now+2 becomes buffer[1].
    bad.replace("TS", nowText(1));
    const QByteArray body = element("10", "20", "408", nowText()) + ',' + bad + ',' +
                            element("10.1", "20.1", "408", nowText(2));
    f.server.enqueue(kIssPrefix, rawReply(body));
    const auto result = f.fetch();
    QVERIFY(result.find("ISS"));
    const QList<SatellitePosition> buffer = Fetcher::bufferedPositions("ISS");
    QCOMPARE(buffer.size(), 2);
    QCOMPARE(buffer[1].timestamp().toSecsSinceEpoch(), nowSeconds() + 2);
}

// The fresh reply comes at 64 s, when the buffer is stale, and it contains only unusable elements.
void tst_SatellitePositionFetcher::replyWithoutUsablePositionsKeepsTheBuffer() {
    Fixture f;
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 60)));
    f.fetch();
    const QList<SatellitePosition> before = Fetcher::bufferedPositions("ISS");
    Clock::setFixed(kStart.addSecs(64));
    f.server.enqueue(kIssPrefix, rawReply(element("91", "20", "408", nowText()) + ',' +
                                          element("10", "20", "", nowText(1))));
    const auto result = f.fetch();
    QCOMPARE(result.apiCallCount, 1);
    // No position is returned, since the old buffer is stale, yet the old buffer is left in place
    // rather than emptied.
    QVERIFY(!result.find("ISS"));
    const QList<SatellitePosition> after = Fetcher::bufferedPositions("ISS");
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.first().timestamp(), before.first().timestamp());
}

// Unlike out-of-range values, a field of the wrong JSON type, or a malformed or empty body, fails
// the whole satellite, even when a good element comes first. A fractional timestamp fails, but one
// written as a whole real such as 1234.0 is read as that integer.
void tst_SatellitePositionFetcher::wrongKindFailsTheSatellite_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("kept");
    QTest::newRow("text for a latitude")
        << QByteArray("{\"positions\":[" + element("\"10.0\"", "20", "408", QByteArray("TS")) +
                      "]}")
        << false;
    QTest::newRow("text for a timestamp")
        << QByteArray("{\"positions\":[" + element("10", "20", "408", "\"1\"") + "]}") << false;
    QTest::newRow("boolean altitude")
        << QByteArray("{\"positions\":[" + element("10", "20", "true", QByteArray("TS")) + "]}")
        << false;
    QTest::newRow("timestamp with a fraction")
        << QByteArray("{\"positions\":[" + element("10", "20", "408", QByteArray("TS.5")) + "]}")
        << false;
    QTest::newRow("timestamp past the year 9999")
        << QByteArray("{\"positions\":[" + element("10", "20", "408", "253402300800") + "]}")
        << false;
    QTest::newRow("element not an object") << QByteArray("{\"positions\":[[10,20,408]]}") << false;
    QTest::newRow("good, then one of the wrong kind")
        << QByteArray("{\"positions\":[" + element("10", "20", "408", QByteArray("TS")) + "," +
                      element("10", "\"x\"", "408", QByteArray("TS")) + "]}")
        << false;
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << false;
    QTest::newRow("not an object") << QByteArray("[1,2]") << false;
    QTest::newRow("no positions") << QByteArray("{\"info\":{}}") << false;
    QTest::newRow("empty positions") << QByteArray("{\"positions\":[]}") << false;
    QTest::newRow("positions not a list") << QByteArray("{\"positions\":{}}") << false;
    QTest::newRow("a number beyond a double") << QByteArray("{\"positions\":[1e400]}") << false;
    QTest::newRow("timestamp as a whole real reads as that integer")
        << QByteArray("{\"positions\":[" + element("10", "20", "408", QByteArray("TS.0")) + "]}")
        << true;
}

void tst_SatellitePositionFetcher::wrongKindFailsTheSatellite() {
    QFETCH(QByteArray, body);
    QFETCH(bool, kept);
    Fixture f;
    // Every TS in the body, including the one inside TS.5 and TS.0, becomes the current second.
    body.replace("TS", nowText());
    f.server.enqueue(kIssPrefix, Reply::json(body));
    const auto result = f.fetch();
    QCOMPARE(result.apiCallCount, 1);
    QCOMPARE(result.find("ISS") != nullptr, kept);
    if (kept)
        QCOMPARE(result.find("ISS")->timestamp(), Clock::now());
    else
        QVERIFY(Fetcher::bufferedPositions("ISS").isEmpty());
}

// 401 and 403 both invalidate the key. The byNewKey column chooses whether it is revalidated by
// storing another key or by clearing the cached key.
void tst_SatellitePositionFetcher::refusedKeyStopsEveryRequest_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("byNewKey");
    QTest::newRow("401, cleared") << 401 << false;
    QTest::newRow("403, cleared") << 403 << false;
    QTest::newRow("401, another key") << 401 << true;
}

void tst_SatellitePositionFetcher::refusedKeyStopsEveryRequest() {
    QFETCH(int, status);
    QFETCH(bool, byNewKey);
    Fixture f;
    f.server.enqueue(kSo50Prefix, positionsReply(track(nowSeconds(), 60), 27607));
    f.fetch({"SO-50"});
    QCOMPARE(Fetcher::bufferedPositions("SO-50").size(), 60);

    // Moved past the 60-second buffer so the next poll needs a request, which the server refuses.
    Clock::setFixed(kStart.addSecs(64));
    f.server.enqueue(kSo50Prefix, Reply::withStatus(status, "Refused"));
    auto result = f.fetch({"SO-50"});
    QVERIFY(!result.find("SO-50"));
    QVERIFY(!Fetcher::isApiKeyValid());
    // A refusal also empties the refused satellite's buffer.
    QVERIFY(Fetcher::bufferedPositions("SO-50").isEmpty());
    QCOMPARE(f.server.requestCount(), 2);

    // Nothing goes out for any satellite, whatever the poll asks for.
    Clock::setFixed(kStart.addSecs(200));
    // One handler under the shared prefix answers both satellites from here on, so any request
    // that went out would succeed and be logged.
    f.server.setHandler("/rest/v1/satellite/positions/", [](const FakeN2YOServer::Request&) {
        return positionsReply(track(nowSeconds(), 60));
    });
    result = f.fetch({"ISS", "SO-50"}, QString("10,20"), true);
    QCOMPARE(result.apiCallCount, 0);
    QVERIFY(result.positions.isEmpty());
    QCOMPARE(f.server.requestCount(), 2);

    // A forced fetch rereads the store and picks up NEWKEY; without that, clearApiKeyCache lets an
    // ordinary fetch read the key again. Either way both satellites are requested, bringing the
    // log to 4.
    if (byNewKey) {
        f.store.credentials()->values.insert(PrefKeys::n2yoApiKey, "NEWKEY");
        result = f.fetch({"ISS", "SO-50"}, QString("10,20"), true);
    } else {
        Fetcher::clearApiKeyCache();
        result = f.fetch({"ISS", "SO-50"});
    }
    QCOMPARE(result.apiCallCount, 2);
    QCOMPARE(result.names(), (QStringList{"ISS", "SO-50"}));
    QCOMPARE(f.server.requestCount(), 4);
}

// The SO-50 reply is delayed 300 ms, so it arrives after the ISS refusal has invalidated the key.
// It is still stored and reported.
void tst_SatellitePositionFetcher::replyInFlightStillStoresAfterARefusal() {
    Fixture f;
    f.server.enqueue(kIssPrefix, Reply::withStatus(401, "Unauthorized"));
    f.server.enqueue(kSo50Prefix, positionsReply(track(nowSeconds(), 60), 27607).delayed(300));
    const auto result = f.fetch({"ISS", "SO-50"});
    QCOMPARE(result.apiCallCount, 2);
    QCOMPARE(result.names(), QStringList{"SO-50"});
    QVERIFY(!Fetcher::isApiKeyValid());
    QCOMPARE(Fetcher::bufferedPositions("SO-50").size(), 60);
}

// Leaving a satellite out of a poll discards its buffer and lastLongitude. The ISS keeps its
// buffer and is not requested again.
void tst_SatellitePositionFetcher::droppedSatelliteLosesItsState() {
    Fixture f;
    f.server.setHandler("/rest/v1/satellite/positions/", [](const FakeN2YOServer::Request&) {
        return positionsReply(track(nowSeconds(), 60));
    });
    auto result = f.fetch({"ISS", "SO-50"});
    QCOMPARE(result.names(), (QStringList{"ISS", "SO-50"}));
    QVERIFY(Fetcher::lastLongitude("SO-50"));

    result = f.fetch({"ISS"});
    QCOMPARE(result.names(), QStringList{"ISS"});
    QVERIFY(Fetcher::bufferedPositions("SO-50").isEmpty());
    QVERIFY(!Fetcher::lastLongitude("SO-50"));
    QCOMPARE(Fetcher::bufferedPositions("ISS").size(), 60);
    QCOMPARE(f.server.requestCount(), 2);

    // Added back, it is requested afresh while the ISS still answers from its buffer.
    result = f.fetch({"ISS", "SO-50"});
    QCOMPARE(result.apiCallCount, 1);
    QCOMPARE(f.server.requestCount(kSo50Prefix), 2);
    QCOMPARE(f.server.requestCount(kIssPrefix), 1);
}

// Tracks of up to 100 points are kept whole. Longer ones keep every tenth point from index 0, so
// 101 points become indices 0 to 100 step 10, which is 11 points, and 5400 become 540. An empty
// list still gives a track with no points.
void tst_SatellitePositionFetcher::groundTrackIsThinnedAndKept_data() {
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("kept");
    QTest::newRow("100 stay") << 100 << 100;
    QTest::newRow("101 thinned to 11") << 101 << 11;
    QTest::newRow("5400 thinned to 540") << 5400 << 540;
    QTest::newRow("none") << 0 << 0;
}

void tst_SatellitePositionFetcher::groundTrackIsThinnedAndKept() {
    QFETCH(int, sent);
    QFETCH(int, kept);
    Fixture f;
    QList<Position> positions = track(nowSeconds(), sent);
    // Longitudes are kept as received, across the date line included.
    for (int i = 0; i < positions.size(); ++i) {
        positions[i].satlatitude = 50 * std::sin(i * 0.001);
        // Longitudes climb from -180 in steps of 0.07 and wrap with fmod, so long tracks cross the
        // date line.
        positions[i].satlongitude = -180 + std::fmod(i * 0.07, 360.0);
    }
    f.server.enqueue(kIssPrefix, positionsReply(positions));
    const auto first = f.groundTrack();
    QVERIFY(first);
    QCOMPARE(first->points.size(), kept);
    for (int i = 0; i < kept; ++i) {
        // Mirrors the thinning: above 100, kept point i is source element i*10.
        const int source = sent > 100 ? i * 10 : i;
        QCOMPARE(first->points[i].position,
                 (LatLng{positions[source].satlatitude, positions[source].satlongitude}));
    }

    // A track is reused for just under 5 minutes; at 299999 ms no request is made. One more
    // millisecond reaches 300000 ms, and then the track is fetched again.
    Clock::advance(299999);
    const auto second = f.groundTrack();
    QCOMPARE(f.server.requestCount(), 1);
    QVERIFY(second);
    QCOMPARE(second->positions(), first->positions());

    Clock::advance(1);
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 5)));
    QCOMPARE(f.groundTrack()->points.size(), 5);
    QCOMPARE(f.server.requestCount(), 2);
}

// Server errors, a refused key and a body without positions give no track at all. A time-out or a
// body whose positions cannot be read falls back to the previously stored track.
void tst_SatellitePositionFetcher::groundTrackFailures_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("oldTrack");
    QTest::newRow("500 gives nothing") << Reply::withStatus(500, "Internal Server Error") << false;
    QTest::newRow("401 gives nothing") << Reply::withStatus(401, "Unauthorized") << false;
    QTest::newRow("no positions gives nothing") << Reply::json("{\"info\":{}}") << false;
    QTest::newRow("time-out gives the old track") << Reply::silence() << true;
    QTest::newRow("positions not a list gives the old track")
        << Reply::json("{\"positions\":{\"a\":1}}") << true;
    QTest::newRow("not JSON gives the old track") << Reply::json("<html>") << true;
    QTest::newRow("text for a number gives the old track")
        << Reply::json("{\"positions\":[{\"satlatitude\":\"1\",\"satlongitude\":2,"
                       "\"sataltitude\":3,\"timestamp\":4}]}")
        << true;
}

void tst_SatellitePositionFetcher::groundTrackFailures() {
    QFETCH(Reply, reply);
    QFETCH(bool, oldTrack);
    Fixture f;
    // Keeps the silence row's wait to 300 ms.
    Fetcher::setTimeoutMsForTesting(300);
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 30)));
    const auto old = f.groundTrack();
    QVERIFY(old);
    // Moves past the 5-minute reuse so the second call must ask the server.
    Clock::advance(300000);
    f.server.enqueue(kIssPrefix, reply);
    const auto track = f.groundTrack();
    QCOMPARE(f.server.requestCount(), 2);
    QCOMPARE(track.has_value(), oldTrack);
    if (oldTrack)
        QCOMPARE(track->positions(), old->positions());
    // Without a stored track the same failure gives nothing at all.
    f.server.enqueue(kSo50Prefix, reply);
    QVERIFY(!f.groundTrack("SO-50"));
    QCOMPARE(f.server.requestCount(), 3);
}

// The ISS request gets no answer. The whole fetch ends at the 300 ms deadline and still reports
// SO-50, and both attempts are counted.
void tst_SatellitePositionFetcher::silentServerEndsAtTheDeadline() {
    Fixture f;
    Fetcher::setTimeoutMsForTesting(300);
    f.server.enqueue(kIssPrefix, Reply::silence());
    f.server.enqueue(kSo50Prefix, positionsReply(track(nowSeconds(), 60), 27607));
    const auto result = f.fetch({"ISS", "SO-50"});
    QCOMPARE(result.apiCallCount, 2);
    QCOMPARE(result.names(), QStringList{"SO-50"});
}

// Every reply is a 500. Each loop pass makes one request at `at`, then checks that 0.5 s, half the
// bar and 1 ms short of the bar all stay barred. `at` then moves to the end of the bar, where the
// next request goes out.
void tst_SatellitePositionFetcher::failingSatelliteBacksOff() {
    Fixture f;
    f.server.setDefaultReply(Reply::withStatus(500, "Internal Server Error"));
    // Each failure bars the next request for twice as long, up to 5 minutes.
    qint64 at = 0;
    for (qint64 bar : {30000, 60000, 120000, 240000, 300000, 300000}) {
        Clock::setFixed(kStart.addMSecs(at));
        const int before = f.server.requestCount();
        const auto result = f.fetch();
        QCOMPARE(result.apiCallCount, 1);
        QCOMPARE(f.server.requestCount(), before + 1);
        // Only the first step forces a refresh, which shows that forcing does not lift the bar.
        for (qint64 step : {qint64(500), bar / 2, bar - 1}) {
            Clock::setFixed(kStart.addMSecs(at + step));
            // Barred whatever forceRefresh says.
            QCOMPARE(f.fetch({"ISS"}, QString("10,20"), step == 500).apiCallCount, 0);
        }
        QCOMPARE(f.server.requestCount(), before + 1);
        at += bar;
    }
}

// Two failures, at 0 s and 30 s, leave a 60 s bar from 30 s. The poll at 60 s is barred, and the
// one at 90 s goes out and succeeds.
void tst_SatellitePositionFetcher::backOffEndsWithAPositionOrAFreshStart() {
    Fixture f;
    f.server.enqueue(kIssPrefix, Reply::withStatus(500, "Internal Server Error"));
    f.fetch();
    Clock::setFixed(kStart.addSecs(30));
    f.server.enqueue(kIssPrefix, Reply::withStatus(500, "Internal Server Error"));
    f.fetch();
    Clock::setFixed(kStart.addSecs(60));
    QCOMPARE(f.fetch().apiCallCount, 0);
    Clock::setFixed(kStart.addSecs(90));
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 60)));
    QVERIFY(f.fetch().find("ISS"));
    QCOMPARE(f.server.requestCount(), 3);

    // After the position the first failure bars for 30 s again, not 120 s.
    Clock::setFixed(kStart.addSecs(154));
    f.server.enqueue(kIssPrefix, Reply::withStatus(500, "Internal Server Error"));
    QCOMPARE(f.fetch().apiCallCount, 1);
    Clock::setFixed(kStart.addSecs(184));
    f.server.enqueue(kIssPrefix, Reply::withStatus(500, "Internal Server Error"));
    QCOMPARE(f.fetch().apiCallCount, 1);
    QCOMPARE(f.server.requestCount(), 5);

    // Switching tracking on again is a retry.
    Clock::setFixed(kStart.addSecs(190));
    QCOMPARE(f.fetch().apiCallCount, 0);
    Fetcher::clearApiKeyCache();
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 60)));
    QVERIFY(f.fetch().find("ISS"));
    QCOMPARE(f.server.requestCount(), 6);
}

// The fresh buffer covers 5 s, but the forced refresh fails and that result omits the ISS. At 6 s
// the forced poll is barred, no request is made, and the buffer answers for the current second.
void tst_SatellitePositionFetcher::barredSatelliteStillAnswersFromItsBuffer() {
    Fixture f;
    f.server.enqueue(kIssPrefix, positionsReply(track(nowSeconds(), 60)));
    f.fetch();
    // A forced refresh that fails bars the satellite; its buffer still answers.
    Clock::setFixed(kStart.addSecs(5));
    f.server.enqueue(kIssPrefix, Reply::withStatus(500, "Internal Server Error"));
    auto result = f.fetch({"ISS"}, QString("10,20"), true);
    QCOMPARE(result.apiCallCount, 1);
    QVERIFY(!result.find("ISS"));
    Clock::setFixed(kStart.addSecs(6));
    result = f.fetch({"ISS"}, QString("10,20"), true);
    QCOMPARE(result.apiCallCount, 0);
    QVERIFY(result.find("ISS"));
    QCOMPARE(result.find("ISS")->timestamp(), Clock::now());
    QCOMPARE(f.server.requestCount(), 2);
}

// The request is left hanging on a silent server, and dispose is called while it is in flight.
void tst_SatellitePositionFetcher::disposeClosesTheClient() {
    Fixture f;
    f.server.enqueue(kIssPrefix, Reply::silence());
    auto outcome = std::make_shared<Outcome>();
    Fetcher::fetchCurrentPositions({"ISS"}, QString("10,20"), false, nullptr,
                                   [outcome](Fetcher::CurrentPositions result) {
                                       outcome->done = true;
                                       outcome->result = std::move(result);
                                   });
    QVERIFY(QTest::qWaitFor([&f] { return f.server.requestCount() == 1; }, 5000));
    Fetcher::dispose();
    // The callback has not run yet when dispose returns; it comes later from the event loop with
    // the attempt counted and no positions.
    QVERIFY(!outcome->done); // answered later, never from inside dispose()
    QVERIFY(QTest::qWaitFor([outcome] { return outcome->done; }, 5000));
    QCOMPARE(outcome->result.apiCallCount, 1);
    QVERIFY(outcome->result.positions.isEmpty());

    // Closed: attempts are counted but nothing reaches the server.
    f.server.setDefaultReply(positionsReply(track(nowSeconds(), 60)));
    auto result = f.fetch();
    QCOMPARE(result.apiCallCount, 1);
    QVERIFY(result.positions.isEmpty());
    QVERIFY(!f.groundTrack());
    QCOMPARE(f.server.requestCount(), 1);

    Fetcher::resetForTesting();
    Fetcher::setBaseUrlForTesting(f.server.baseUrl());
    result = f.fetch();
    QVERIFY(result.find("ISS"));
    QCOMPARE(f.server.requestCount(), 2);
}

// After a position fetch, a ground-track fetch and dispose, every readable regular or hidden file
// under the cache locations and the home directory is read whole and searched for the key's UTF-8
// bytes. The file count is printed so a run that found nothing to scan can be noticed.
void tst_SatellitePositionFetcher::noFileHoldsTheKey() {
    const QString key = QStringLiteral("SECRET-4f1b9c2e-KEY");
    Fixture f(key);
    f.server.setHandler(kIssPrefix, [](const FakeN2YOServer::Request&) {
        return positionsReply(track(nowSeconds(), 120));
    });
    QVERIFY(f.fetch().find("ISS"));
    QVERIFY(f.groundTrack("ISS", key));
    QCOMPARE(f.server.requestCount(), 2);
    Fetcher::dispose();

    const QByteArray plain = key.toUtf8();
    QStringList roots = QStandardPaths::standardLocations(QStandardPaths::CacheLocation);
    roots << QStandardPaths::standardLocations(QStandardPaths::GenericCacheLocation)
          << QDir::homePath();
    int files = 0;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ++files;
            QVERIFY2(!file.readAll().contains(plain), qPrintable(file.fileName()));
        }
    }
    qInfo("%d files looked through", files);
}

// The test class is declared in this .cpp, so its moc output is included right after it.
SKELVOR_TEST_MAIN(tst_SatellitePositionFetcher)
#include "tst_satellite_position_fetcher.moc"
