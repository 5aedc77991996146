/*
 * Drives N2YOService::fetchRadioPasses against a local FakeN2YOServer to check several behaviours:
 * the exact request path, the failures that stop before any request, how statuses, bodies, dropped
 * connections and deadlines become N2YOError kinds and messages with the key masked, how each
 * reply pass becomes a PassRecord, how close() behaves, and which base URL overrides are accepted.
 * Fixture wires a temporary store holding the key, a started server and a service aimed at that
 * server. Its fetch method spins the event loop until the callback has run. init and cleanup reset
 * Clock, so a fixed time set by one test never reaches the next.
 */
#include "app/locator/grid_converter.h"
#include "app/n2yo/n2yo_service.h"
#include "app/settings/preference_keys.h"
#include "platform/clock.h"

#include "support/fake_n2yo_server.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QTcpServer>

#include <memory>

using Reply = FakeN2YOServer::Reply;
using nlohmann::ordered_json;

// Registering these types lets Reply and N2YOError::Kind be used as data-table columns and fetched
// with QFETCH.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(N2YOError::Kind)

namespace {

constexpr const char* kKey = "KEY";
// Every missing, empty or unreadable key must produce exactly this text.
const QString kKeyMessage = "N2YO API key not configured. Please add your API key in Settings.";

// Records what the callback delivered; done tells a callback that never ran apart from one that
// ran with an empty pass list.
struct Outcome {
    bool done = false;
    PassRecordList passes;
    std::optional<N2YOError> error;
};

// A server, a store holding `key`, and a service pointed at the server.
struct Fixture {
    // With stored false the store has no key entry at all, which differs from storing an empty
    // string. The result of server.start() is not checked here.
    explicit Fixture(const QString& key = kKey, bool stored = true) {
        if (stored)
            store.credentials()->values.insert(PrefKeys::n2yoApiKey, key);
        server.start();
        service.setBaseUrl(server.baseUrl());
    }

    // The defaults match the "/10.0/20.0/0/2/0/" path segments. fetchRadioPasses takes its
    // arguments in another order: days, latitude, longitude, minimum elevation, satellite.
    Outcome fetch(const QString& satellite = "ISS", double latitude = 10.0, double longitude = 20.0,
                  int days = 2, int minElevation = 0) {
        // The outcome is shared with the callback, so a callback that fires after the wait has
        // given up still writes to live memory and not to a finished stack frame.
        auto outcome = std::make_shared<Outcome>();
        service.fetchRadioPasses(days, latitude, longitude, minElevation, satellite, nullptr,
                                 [outcome](PassRecordList passes, std::optional<N2YOError> e) {
                                     outcome->done = true;
                                     outcome->passes = std::move(passes);
                                     outcome->error = std::move(e);
                                 });
        // Waits up to 10 s. On timeout it returns with done still false, which each test then
        // asserts against.
        if (!QTest::qWaitFor([outcome] { return outcome->done; }, 10000))
            qWarning("no answer from the service");
        return *outcome;
    }

    TempStore store;
    FakeN2YOServer server;
    N2YOService service;
};

QByteArray body(const char* json) {
    return QByteArray(json);
}

} // namespace

class tst_N2YOService : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::reset(); }
    void cleanup() { Clock::reset(); }

    void requestPathIsSentByteForByte_data();
    void requestPathIsSentByteForByte();
    void failsWithoutRequest_data();
    void failsWithoutRequest();
    void failureMessages_data();
    void failureMessages();
    void refusedConnectionIsAConnectionError();
    void missingOrOddPassesGiveNoPasses_data();
    void missingOrOddPassesGiveNoPasses();
    void realisticReplyBecomesRecordsInKeyOrder();
    void unreadablePassBecomesFallbackBetweenNormalNeighbours();
    void transformReadsEachField_data();
    void transformReadsEachField();
    void wholeAnswerDeadline_data();
    void wholeAnswerDeadline();
    void closeDropsRequestsInFlightAndRefusesLaterOnes();
    void baseUrlRules_data();
    void baseUrlRules();
    void preferencesOverridePointsAtLocalServer();
};

// Each row gives a location that GridConverter::parseLocation turns into coordinates, plus the
// exact path expected on the wire: catalogue ID 25544 for ISS, latitude and longitude in shortest
// round-trip form, a fixed 0, then days and minimum elevation, and the key appended inside the
// path as "&apiKey=" rather than as a query.
void tst_N2YOService::requestPathIsSentByteForByte_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("minElevation");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("path");
    // The locator's longitude is not exactly representable, so its round-trip text ends in
    // ...0004.
    QTest::newRow("ISS over LL93eo33")
        << "LL93eo33" << 2 << 0 << "KEY"
        << QByteArray("/rest/v1/satellite/radiopasses/25544/23.597916666666666/"
                      "58.362500000000004/0/2/0/&apiKey=KEY");
    QTest::newRow("whole coordinates keep a fraction")
        << "10,20" << 2 << 0 << "KEY"
        << QByteArray("/rest/v1/satellite/radiopasses/25544/10.0/20.0/0/2/0/&apiKey=KEY");
    QTest::newRow("negative coordinates, days and elevation")
        << "-33.8688, 151.2093" << 10 << 25 << "ABCDEF-GHIJKL-MNOPQR-1234"
        << QByteArray("/rest/v1/satellite/radiopasses/25544/-33.8688/151.2093/0/10/25/"
                      "&apiKey=ABCDEF-GHIJKL-MNOPQR-1234");
    // Space, slash, question mark, hash, ampersand and percent are percent-encoded. They can
    // neither end the path nor start a query or fragment, and '%' itself becomes %25, so the
    // encoding stays unambiguous.
    QTest::newRow("key characters cannot end the path")
        << "10,20" << 1 << 0 << "A B/C?#&%x"
        << QByteArray("/rest/v1/satellite/radiopasses/25544/10.0/20.0/0/1/0/"
                      "&apiKey=A%20B%2FC%3F%23%26%25x");
}

void tst_N2YOService::requestPathIsSentByteForByte() {
    QFETCH(QString, location);
    QFETCH(int, days);
    QFETCH(int, minElevation);
    QFETCH(QString, key);
    QFETCH(QByteArray, path);
    Fixture f(key);
    // A successful answer with no passes, so the row checks only what was sent.
    f.server.enqueue(FakeN2YOServer::kRadioPassesPrefix,
                     Reply::json(FakeN2YOServer::fixture("radiopasses_none.json")));
    const auto place = GridConverter::parseLocation(location);
    QVERIFY(place);

    const Outcome outcome = f.fetch("ISS", place->latitude, place->longitude, days, minElevation);
    QVERIFY(outcome.done);
    QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->message()) : "");
    QCOMPARE(f.server.requestCount(), 1);
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    QCOMPARE(f.server.requestPaths().first(), path);
}

// Each row must fail with a Service error before any request reaches the server.
void tst_N2YOService::failsWithoutRequest_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("storeFailure");
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QString>("message");
    QTest::newRow("no key stored") << false << ""
                                   << ""
                                   << "ISS" << kKeyMessage;
    QTest::newRow("empty key") << true << ""
                               << ""
                               << "ISS" << kKeyMessage;
    // A store that fails to read is treated the same as having no key.
    QTest::newRow("store cannot be read") << true << "KEY"
                                          << "locked"
                                          << "ISS" << kKeyMessage;
    // Empty key together with an unknown-case name still gives the key message, so the key is
    // checked before the catalogue lookup.
    QTest::newRow("key is checked before the name") << true << ""
                                                    << ""
                                                    << "iss" << kKeyMessage;
    // The catalogue lookup is case-sensitive: "iss" is not found although "ISS" is.
    QTest::newRow("catalogue name in another case") << true << "KEY"
                                                    << ""
                                                    << "iss"
                                                    << "NORAD ID not found for satellite: iss";
    QTest::newRow("name outside the catalogue") << true << "KEY"
                                                << ""
                                                << "Sputnik 1"
                                                << "NORAD ID not found for satellite: Sputnik 1";
}

void tst_N2YOService::failsWithoutRequest() {
    QFETCH(bool, stored);
    QFETCH(QString, storedKey);
    QFETCH(QString, storeFailure);
    QFETCH(QString, satellite);
    QFETCH(QString, message);
    Fixture f(storedKey, stored);
    f.store.credentials()->failReadsWith = storeFailure;
    // A default reply that would succeed, so a request that slipped through would only be caught
    // by the zero request count.
    f.server.setDefaultReply(Reply::json(FakeN2YOServer::fixture("radiopasses_iss.json")));

    const Outcome outcome = f.fetch(satellite);
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->message(), message);
    QCOMPARE(outcome.error->kind(), N2YOError::Kind::Service);
    QVERIFY(outcome.passes.isEmpty());
    QCOMPARE(f.server.requestCount(), 0);
}

// Each row queues one reply and names the error kind and, where given, the exact message.
void tst_N2YOService::failureMessages_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<N2YOError::Kind>("kind");
    QTest::addColumn<QString>("message"); // empty: any text of that kind
    using K = N2YOError::Kind;
    const QString key = "SECRET-KEY-42";
    // serviceError answers 200 with an "error" member; the status alone does not make it a
    // success.
    QTest::newRow("service refuses with 200") << Reply::serviceError("Invalid API Key!")
                                              << K::Service << "N2YO API Error: Invalid API Key!";
    // An "error" member takes priority even when a valid passes list sits beside it.
    QTest::newRow("error member wins over passes")
        << Reply::json(body(R"({"error":"Too many passes","passes":[{"startUTC":1,"endUTC":2,)"
                            R"("maxUTC":1}]})"))
        << K::Service << "N2YO API Error: Too many passes";
    // A non-text error member is shown as its compact JSON text.
    QTest::newRow("error member that is not a text")
        << Reply::json(body(R"({"error":{"code":7}})")) << K::Service
        << R"(N2YO API Error: {"code":7})";
    // The key echoed by the service is replaced with *** in the message.
    QTest::newRow("service echoes the key") << Reply::serviceError("Unknown key " + key)
                                            << K::Service << "N2YO API Error: Unknown key ***";
    // Only 401 and 429 get fixed messages; any other status reads "N2YO API Error: <code> -
    // <reason>", whatever the body holds.
    QTest::newRow("401") << Reply::withStatus(401, "Unauthorized") << K::Service
                         << "Invalid N2YO API key. Please check your API key in Settings.";
    QTest::newRow("429") << Reply::withStatus(429, "Too Many Requests") << K::Service
                         << "N2YO API rate limit exceeded. Please try again later.";
    QTest::newRow("500") << Reply::withStatus(500, "Internal Server Error", "oops") << K::Service
                         << "N2YO API Error: 500 - Internal Server Error";
    QTest::newRow("503") << Reply::withStatus(503, "Service Unavailable") << K::Service
                         << "N2YO API Error: 503 - Service Unavailable";
    QTest::newRow("404") << Reply::withStatus(404, "Not Found") << K::Service
                         << "N2YO API Error: 404 - Not Found";
    // Qt turns these into protocol or proxy errors, but the server did answer.
    QTest::newRow("400") << Reply::withStatus(400, "Bad Request", "{}") << K::Service
                         << "N2YO API Error: 400 - Bad Request";
    QTest::newRow("407") << Reply::withStatus(407, "Proxy Authentication Required") << K::Service
                         << "N2YO API Error: 407 - Proxy Authentication Required";
    QTest::newRow("418") << Reply::withStatus(418, "I'm a teapot") << K::Service
                         << "N2YO API Error: 418 - I'm a teapot";
    // The reason phrase is masked the same way as the error text.
    QTest::newRow("reason phrase echoes the key")
        << Reply::withStatus(403, "Forbidden for " + key.toUtf8()) << K::Service
        << "N2YO API Error: 403 - Forbidden for ***";
    // Decode rows: a body that is not JSON, a number too large for a double, a top-level list, and
    // a non-object pass element. A bad element fails the whole reply instead of becoming a
    // fallback record.
    QTest::newRow("body is not JSON") << Reply::json("<html>busy</html>") << K::Decode << "";
    QTest::newRow("number beyond a double")
        << Reply::json(body(R"({"passes":[{"startUTC":1740837909,"endUTC":1740838454,)"
                            R"("maxUTC":1740838200,"maxEl":1e400}]})"))
        << K::Decode << "";
    QTest::newRow("body is a JSON list") << Reply::json("[1,2]") << K::Decode << "";
    QTest::newRow("pass element that is not an object")
        << Reply::json(body(R"({"passes":[{"startUTC":1740837909,"endUTC":1740838454,)"
                            R"("maxUTC":1740838200},7]})"))
        << K::Decode << "";
    // A 200 whose body stops after 40 bytes is a Connection error, not a Decode one.
    QTest::newRow("200 cut short")
        << Reply::json(FakeN2YOServer::fixture("radiopasses_iss.json")).cutShort(40)
        << K::Connection << "";
    QTest::newRow("connection dropped without an answer")
        << Reply::hangUpAtOnce() << K::Connection << "";
}

void tst_N2YOService::failureMessages() {
    QFETCH(Reply, reply);
    QFETCH(N2YOError::Kind, kind);
    QFETCH(QString, message);
    // The same key the masking rows expect to find replaced.
    const QString key = "SECRET-KEY-42";
    Fixture f(key);
    f.server.enqueue(FakeN2YOServer::kRadioPassesPrefix, reply);
    // Qt sends a request once more on a fresh connection when the first one closed before any
    // answer (it takes that for a stale kept-alive connection), so the server hangs up on both.
    if (reply.hangUp)
        f.server.setDefaultReply(reply);

    const Outcome outcome = f.fetch();
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    QVERIFY(outcome.passes.isEmpty());
    QCOMPARE(outcome.error->kind(), kind);
    if (!message.isEmpty())
        QCOMPARE(outcome.error->message(), message);
    // Every Connection error, whatever its cause, mentions "connection".
    if (kind == N2YOError::Kind::Connection)
        QVERIFY(outcome.error->message().contains("connection"));
    QVERIFY(!outcome.error->message().isEmpty());
    QVERIFY2(!outcome.error->message().contains(key), qPrintable(outcome.error->message()));
    // After a hang-up Qt may retry, so only a lower bound on the request count holds.
    if (reply.hangUp)
        QVERIFY(f.server.requestCount() >= 1);
    else
        QCOMPARE(f.server.requestCount(), 1);
}

// Listening on a free port and then closing it leaves a loopback port with no listener, so the
// connection is refused. The message must reveal neither the key nor the port.
void tst_N2YOService::refusedConnectionIsAConnectionError() {
    Fixture f("SECRET-KEY-42");
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    QVERIFY(f.service.setBaseUrl(QString("http://127.0.0.1:%1/rest/v1/satellite").arg(port)));

    const Outcome outcome = f.fetch();
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->kind(), N2YOError::Kind::Connection);
    QVERIFY(outcome.error->message().contains("connection"));
    QVERIFY(!outcome.error->message().contains("SECRET-KEY-42"));
    QVERIFY(!outcome.error->message().contains(QString::number(port)));
}

// A missing passes member, or one that is an object, text, null or empty list, gives an empty
// result with no error, unlike a top-level list, which is a Decode error.
void tst_N2YOService::missingOrOddPassesGiveNoPasses_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("info without passes") << FakeN2YOServer::fixture("radiopasses_none.json");
    QTest::newRow("passes is an object") << body(R"({"info":{},"passes":{"a":1}})");
    QTest::newRow("passes is a text") << body(R"({"passes":"none"})");
    QTest::newRow("passes is null") << body(R"({"passes":null})");
    QTest::newRow("empty list") << body(R"({"passes":[]})");
}

void tst_N2YOService::missingOrOddPassesGiveNoPasses() {
    QFETCH(QByteArray, reply);
    Fixture f;
    f.server.enqueue(FakeN2YOServer::kRadioPassesPrefix, Reply::json(reply));
    const Outcome outcome = f.fetch();
    QVERIFY(outcome.done);
    QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->message()) : "");
    QVERIFY(outcome.passes.isEmpty());
}

// The fixture holds three passes. Each record has 19 members, several of them aliases holding the
// same value, and ordered_json keeps them in insertion order.
void tst_N2YOService::realisticReplyBecomesRecordsInKeyOrder() {
    Fixture f;
    f.server.enqueue(FakeN2YOServer::kRadioPassesPrefix,
                     Reply::json(FakeN2YOServer::fixture("radiopasses_iss.json")));
    const Outcome outcome = f.fetch("ISS");
    QVERIFY(outcome.done);
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.passes.size(), 3);

    // The name asked for, not the reply's "SPACE STATION"; maxEl 45 stays the real 45.0.
    const std::string first =
        R"({"satellite":"ISS","satellite_name":"ISS",)"
        R"("start":"2025-03-01T14:05:09.000Z","start_time":"2025-03-01T14:05:09.000Z",)"
        R"("aos_time":"2025-03-01T14:05:09.000Z","aos":"2025-03-01T14:05:09.000Z",)"
        R"("time":"2025-03-01T14:05:09.000Z",)"
        R"("end":"2025-03-01T14:14:14.000Z","end_time":"2025-03-01T14:14:14.000Z",)"
        R"("los_time":"2025-03-01T14:14:14.000Z","los":"2025-03-01T14:14:14.000Z",)"
        R"("duration":{"days":0,"seconds":0,"microseconds":0},)"
        R"("pass_duration":{"days":0,"seconds":0,"microseconds":0},)"
        R"("length":{"days":0,"seconds":0,"microseconds":0},)"
        R"("max_elevation":45.0,"elevation":45.0,"max_el":45.0,"peak_elevation":45.0,)"
        R"("pass":{"az_el_time":[[312.75,0.0],[35.4,45.0],[118.2,0.0]]}})";
    // Comparing the dumped text checks key order and number style (45.0, not 45) together.
    QCOMPARE(QString::fromStdString(outcome.passes[0].dump()), QString::fromStdString(first));
    QCOMPARE(outcome.passes[0].size(), size_t(19));
    QCOMPARE(outcome.passes[1]["start"].get<std::string>(), "2025-03-01T15:41:40.000Z");
    QCOMPARE(outcome.passes[2]["max_elevation"].get<double>(), 71.02);
}

// The middle pass lacks maxUTC and becomes a fallback record while its neighbours stay normal. The
// clock is fixed to a time with 250 ms so the fallback's milliseconds can be checked.
void tst_N2YOService::unreadablePassBecomesFallbackBetweenNormalNeighbours() {
    Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0, 250)));
    Fixture f;
    f.server.enqueue(
        FakeN2YOServer::kRadioPassesPrefix,
        Reply::json(body(
            R"({"passes":[)"
            R"({"startUTC":1740837909,"endUTC":1740838454,"maxUTC":1740838200,"maxEl":10},)"
            R"({"startUTC":1740843700,"endUTC":1740844320,"maxEl":20},)"
            R"({"startUTC":1740924480,"endUTC":1740925110,"maxUTC":1740924790,"maxEl":30}]})")));
    const Outcome outcome = f.fetch("ISS");
    QVERIFY(outcome.done);
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.passes.size(), 3);

    const QDateTime now = Clock::now();
    // The fallback's start is the current time, and its end is 600 s later. Both are written
    // without the Z suffix that normal records carry.
    const std::string start = now.toString("yyyy-MM-dd'T'HH:mm:ss.zzz").toStdString();
    const std::string end = now.addSecs(600).toString("yyyy-MM-dd'T'HH:mm:ss.zzz").toStdString();
    const std::string fallback =
        R"({"satellite":"ISS","satellite_name":"ISS","start":")" + start + R"(","end":")" + end +
        R"(","duration":{"days":0,"seconds":600,"microseconds":0},"max_elevation":0.0,)"
        R"("pass":{"az_el_time":[[0.0,0.0],[0.0,0.0]]}})";
    QCOMPARE(QString::fromStdString(outcome.passes[1].dump()), QString::fromStdString(fallback));
    QVERIFY(!QString::fromStdString(start).endsWith('Z'));

    QCOMPARE(outcome.passes[0].size(), size_t(19));
    QCOMPARE(outcome.passes[0]["aos"].get<std::string>(), "2025-03-01T14:05:09.000Z");
    QCOMPARE(outcome.passes[0]["max_el"].get<double>(), 10.0);
    QCOMPARE(outcome.passes[2].size(), size_t(19));
    QCOMPARE(outcome.passes[2]["peak_elevation"].get<double>(), 30.0);
}

// Fallback rows give only the input. The other rows give a JSON pointer into the record and the
// expected dumped value.
void tst_N2YOService::transformReadsEachField_data() {
    QTest::addColumn<QByteArray>("pass");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<QByteArray>("pointer");  // JSON pointer into the record
    QTest::addColumn<QByteArray>("expected"); // its value as JSON text
    const QByteArray times = R"("startUTC":1740837909,"endUTC":1740838454,"maxUTC":1740838200)";
    // Builds a pass from the fixed AOS, LOS and peak times plus any extra members.
    auto pass = [&](const QByteArray& more) {
        return "{" + times + (more.isEmpty() ? QByteArray() : "," + more) + "}";
    };
    // az_el_time holds [start azimuth, 0], [peak azimuth, peak elevation], [end azimuth, 0]. A
    // missing start azimuth reads as 0.0, and integers 118 and 45 print as 118.0 and 45.0.
    QTest::newRow("missing start azimuth")
        << pass(R"("maxAz":35.5,"endAz":118,"maxEl":45)") << false << QByteArray("/pass/az_el_time")
        << QByteArray("[[0.0,0.0],[35.5,45.0],[118.0,0.0]]");
    // Null counts as zero, while a true value makes the whole pass a fallback.
    QTest::newRow("null elevation reads as 0.0")
        << pass(R"("maxEl":null)") << false << QByteArray("/max_elevation") << QByteArray("0.0");
    // The same AOS text appears under five keys, and the LOS text under four.
    for (const char* alias : {"/start", "/start_time", "/aos_time", "/aos", "/time"})
        QTest::newRow(qPrintable(QString("AOS under %1").arg(alias)))
            << pass({}) << false << QByteArray(alias)
            << QByteArray(R"("2025-03-01T14:05:09.000Z")");
    for (const char* alias : {"/end", "/end_time", "/los_time", "/los"})
        QTest::newRow(qPrintable(QString("LOS under %1").arg(alias)))
            << pass({}) << false << QByteArray(alias)
            << QByteArray(R"("2025-03-01T14:14:14.000Z")");
    // 545.9 is truncated to 545, not rounded to 546.
    QTest::newRow("duration is cut to whole seconds")
        << pass(R"("duration":545.9)") << false << QByteArray("/length")
        << QByteArray(R"({"days":0,"seconds":545,"microseconds":0})");
    // endUTC -1 is accepted as one second before the epoch.
    QTest::newRow("epoch start") << QByteArray(R"({"startUTC":0,"endUTC":-1,"maxUTC":0})") << false
                                 << QByteArray("/los")
                                 << QByteArray(R"("1969-12-31T23:59:59.000Z")");
    // A real number with no fraction is accepted as a time, but 1740838200.5 in the row below is
    // not.
    QTest::newRow("whole real time")
        << QByteArray(R"({"startUTC":1740837909.0,"endUTC":1,"maxUTC":1})") << false
        << QByteArray("/start") << QByteArray(R"("2025-03-01T14:05:09.000Z")");
    QTest::newRow("no maxUTC") << QByteArray(R"({"startUTC":1740837909,"endUTC":1740838454})")
                               << true << QByteArray() << QByteArray();
    QTest::newRow("maxUTC not whole")
        << QByteArray(R"({"startUTC":1740837909,"endUTC":1740838454,"maxUTC":1740838200.5})")
        << true << QByteArray() << QByteArray();
    // Numeric text is not read as a number, so the pass falls back.
    QTest::newRow("start time as text")
        << QByteArray(R"({"startUTC":"1740837909","endUTC":1740838454,"maxUTC":1740838200})")
        << true << QByteArray() << QByteArray();
    QTest::newRow("instant out of range")
        << QByteArray(R"({"startUTC":9000000000000000,"endUTC":1740838454,"maxUTC":1})") << true
        << QByteArray() << QByteArray();
    QTest::newRow("azimuth as text")
        << pass(R"("startAz":"12")") << true << QByteArray() << QByteArray();
    QTest::newRow("elevation as a flag")
        << pass(R"("maxEl":true)") << true << QByteArray() << QByteArray();
    QTest::newRow("duration as text")
        << pass(R"("duration":"10m")") << true << QByteArray() << QByteArray();
}

// transformN2YOPass is static and runs without any network. The satellite name always comes from
// its argument, never from the pass.
void tst_N2YOService::transformReadsEachField() {
    QFETCH(QByteArray, pass);
    QFETCH(bool, fallback);
    QFETCH(QByteArray, pointer);
    QFETCH(QByteArray, expected);
    const PassRecord record =
        N2YOService::transformN2YOPass(ordered_json::parse(pass.toStdString()), "AO-91");
    QCOMPARE(record["satellite"].get<std::string>(), "AO-91");
    QCOMPARE(record["satellite_name"].get<std::string>(), "AO-91");
    if (fallback) {
        // A fallback record has 7 members and always lasts 600 s.
        QCOMPARE(record.size(), size_t(7));
        QCOMPARE(record["duration"]["seconds"].get<int>(), 600);
        return;
    }
    QCOMPARE(record.size(), size_t(19));
    // at() throws when the pointer names no member, so a missing alias fails the row.
    const auto value = record.at(ordered_json::json_pointer(pointer.toStdString()));
    QCOMPARE(QByteArray::fromStdString(value.dump()), expected);
}

void tst_N2YOService::wholeAnswerDeadline_data() {
    QTest::addColumn<Reply>("reply");
    // Both rows must end with a Timeout: one where the server never answers, one where bytes keep
    // arriving too slowly.
    QTest::newRow("silent server") << Reply::silence();
    // Bytes keep arriving, so only a deadline on the whole answer ends the wait.
    QTest::newRow("answer trickles in")
        << Reply::json(FakeN2YOServer::fixture("radiopasses_iss.json")).trickled(20);
}

void tst_N2YOService::wholeAnswerDeadline() {
    QFETCH(Reply, reply);
    Fixture f;
    // 300 ms is far shorter than a trickled answer takes, so the deadline fires first.
    f.service.setTimeoutMs(300);
    f.server.enqueue(FakeN2YOServer::kRadioPassesPrefix, reply);
    const Outcome outcome = f.fetch();
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    QCOMPARE(outcome.error->kind(), N2YOError::Kind::Timeout);
    QCOMPARE(outcome.error->message(),
             QString("Request timed out. Please check your internet connection."));
    // A timeout is not retried, so the server sees exactly one request.
    QCOMPARE(f.server.requestCount(), 1);
}

// The answer is delayed 200 ms. The test waits until the request has arrived, closes the service,
// then waits past the answer: the callback must never run. A later fetch fails at once with a
// Connection error and sends nothing.
void tst_N2YOService::closeDropsRequestsInFlightAndRefusesLaterOnes() {
    Fixture f;
    f.server.enqueue(FakeN2YOServer::kRadioPassesPrefix,
                     Reply::json(FakeN2YOServer::fixture("radiopasses_iss.json")).delayed(200));
    bool called = false;
    f.service.fetchRadioPasses(
        2, 10.0, 20.0, 0, "ISS", nullptr,
        [&called](PassRecordList, std::optional<N2YOError>) { called = true; });
    QTRY_COMPARE(f.server.requestCount(), 1);
    f.service.close();
    QVERIFY(f.service.isClosed());
    QTest::qWait(400); // past the moment the server answers
    QVERIFY(!called);

    const Outcome later = f.fetch();
    QVERIFY(later.done);
    QVERIFY(later.error);
    QCOMPARE(later.error->kind(), N2YOError::Kind::Connection);
    QVERIFY(later.error->message().contains("connection"));
    QCOMPARE(f.server.requestCount(), 1);
}

// An override is accepted only over http or https to a loopback host (127.x.x.x, localhost in any
// case, or ::1) and only without a query or user info. The real service URL is refused as an
// override.
void tst_N2YOService::baseUrlRules_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("allowed");
    // The real service is the built-in default; as an override it is another remote host.
    QTest::newRow("the service") << "https://api.n2yo.com/rest/v1/satellite" << false;
    QTest::newRow("https elsewhere") << "https://n2yo.example.com/rest/v1/satellite" << false;
    QTest::newRow("https to 127.0.0.1") << "https://127.0.0.1:8443/rest/v1/satellite" << true;
    QTest::newRow("https to localhost") << "https://LOCALHOST/rest/v1/satellite" << true;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/rest/v1/satellite" << true;
    QTest::newRow("http to 127.1.2.3") << "http://127.1.2.3:8080/rest/v1/satellite" << true;
    QTest::newRow("http to localhost") << "http://localhost:8080/rest/v1/satellite" << true;
    QTest::newRow("http to ::1") << "http://[::1]:8080/rest/v1/satellite" << true;
    QTest::newRow("http elsewhere") << "http://example.com/rest/v1/satellite" << false;
    QTest::newRow("http to a LAN address") << "http://192.168.1.2/rest/v1/satellite" << false;
    QTest::newRow("other scheme") << "ftp://example.com/rest" << false;
    QTest::newRow("with a query") << "https://127.0.0.1/rest?x=1" << false;
    QTest::newRow("with user info") << "https://me:pw@127.0.0.1/rest" << false;
    QTest::newRow("loopback name inside another") << "https://localhost.example.com/rest" << false;
    QTest::newRow("no host") << "https:///rest" << false;
    QTest::newRow("not a URL") << "api.n2yo.com" << false;
}

// For each row, isAllowedBaseUrl, configuredBaseUrl and setBaseUrl must give the same verdict,
// with a refused preference falling back to kDefaultBaseUrl. TempStore keeps the preference from
// leaking into other tests.
void tst_N2YOService::baseUrlRules() {
    QFETCH(QString, base);
    QFETCH(bool, allowed);
    TempStore store;
    QCOMPARE(N2YOService::isAllowedBaseUrl(base), allowed);
    store.prefs()->setString(PrefKeys::devN2yoBaseUrl, base);
    QCOMPARE(N2YOService::configuredBaseUrl(),
             allowed ? base : QString(N2YOService::kDefaultBaseUrl));
    N2YOService service;
    QCOMPARE(service.setBaseUrl(base), allowed);
}

// The preference is set before the service is built, and baseUrl() already points at the server
// right after construction.
void tst_N2YOService::preferencesOverridePointsAtLocalServer() {
    TempStore store;
    store.credentials()->values.insert(PrefKeys::n2yoApiKey, "KEY");
    FakeN2YOServer server;
    QVERIFY(server.start());
    server.enqueue(FakeN2YOServer::kRadioPassesPrefix,
                   Reply::json(FakeN2YOServer::fixture("radiopasses_iss.json")));
    store.prefs()->setString(PrefKeys::devN2yoBaseUrl, server.baseUrl());
    N2YOService service;
    QCOMPARE(service.baseUrl(), server.baseUrl());

    bool done = false;
    // -1 stays as the count when the callback reports an error or never runs.
    qsizetype count = -1;
    service.fetchRadioPasses(1, 10.0, 20.0, 0, "ISS", nullptr,
                             [&](PassRecordList passes, std::optional<N2YOError> error) {
                                 done = true;
                                 count = error ? -1 : passes.size();
                             });
    QTRY_VERIFY(done);
    QCOMPARE(count, qsizetype(3));
    QCOMPARE(server.requestCount(FakeN2YOServer::kRadioPassesPrefix), 1);
}

SKELVOR_TEST_MAIN(tst_N2YOService)
#include "tst_n2yo_service.moc"
