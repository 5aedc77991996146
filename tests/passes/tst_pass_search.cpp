/*
 * Tests the One Sat and Many Sats pass searches against a local fake N2YO server. Each test builds
 * a Fixture (a temporary store with an API key, a fake alert scheduler behind a notification
 * service, the fake server, a page widget and an N2YOService pointed at that server), fills the
 * search's form texts, starts _submitRequest or _fetchAllSatellitePasses, and waits until
 * isLoading is false. The checks cover the error or warning text, the passes kept, the request
 * paths the server saw and the API hit counter kept in the store. The clock is fixed at kNow, the
 * Berlin zone is installed for the run, and the counter's in-memory state is reset before each
 * test so counts start from the store.
 */
#include "passes/pass_search.h"

#include "app/alerts/notification_model.h"
#include "app/alerts/notification_service.h"
#include "app/catalogue/satellite_defaults.h"
#include "app/n2yo/api_hit_counter.h"
#include "app/settings/preference_keys.h"
#include "app/settings/satellite_settings_notifier.h"
#include "passes/pass_summary.h"
#include "platform/clock.h"

#include "support/fake_alert_scheduler.h"
#include "support/fake_n2yo_server.h"
#include "support/local_zone.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>

#include <memory>

using Reply = FakeN2YOServer::Reply;
using Pass = FakeN2YOServer::Pass;

// Lets Reply be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Reply)

namespace {

// 2025-03-01T12:00:30Z, 13:00:30 in Berlin: not on a whole minute.
constexpr qint64 kNowSecs = 1740830430;
// Now as a UTC date-time; 30 s past the minute, so form texts cut to the minute differ from it.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(kNowSecs, Qt::UTC);
// The default window: 01-03-2025 14:00 local (13:00Z) for 6 hours.
constexpr qint64 kStartSecs = 1740834000;
// The default form window ends six hours after its start, at 19:00Z.
constexpr qint64 kEndSecs = kStartSecs + 6 * 3600;
// Latitude and longitude as typed into the grid field; the request paths carry them as 48.1/11.6.
const QString kLocation = "48.1,11.6";

// The three times are start, start + 300 s and start + 600 s, with fixed azimuths 120, 180 and 240
// and the given maximum elevation.
Pass passAt(qint64 startUtc, double maxEl = 45.0) {
    return Pass{startUtc, startUtc + 300, startUtc + 600, 120.0, 180.0, 240.0, maxEl};
}

// The NORAD id comes from the catalogue and its optional is dereferenced, so the name must be a
// catalogue name.
QByteArray passesReply(const QString& name, const QList<Pass>& passes) {
    return FakeN2YOServer::radioPassesBody(*SatelliteData::getNoradId(name), name, passes);
}

// The path prefix for one satellite; enqueued replies and handlers are matched against it, which
// routes each reply to its satellite.
QByteArray prefixOf(const QString& name) {
    return FakeN2YOServer::kRadioPassesPrefix +
           QByteArray::number(*SatelliteData::getNoradId(name)) + '/';
}

// The full path the client is expected to ask for: the prefix, the coordinates, a literal 0, the
// days asked and the minimum elevation in whole degrees, then the key "KEY" stored by the fixture.
QByteArray pathFor(const QString& name, qint64 days, int minElevation = 0) {
    return prefixOf(name) + "48.1/11.6/0/" + QByteArray::number(days) + '/' +
           QByteArray::number(minElevation) + "/&apiKey=KEY";
}

// Turns a request target back into the catalogue name whose NORAD id follows the prefix, and gives
// an empty name when none matches.
QString noradOf(const QByteArray& target) {
    const QByteArray rest = target.mid(qsizetype(strlen(FakeN2YOServer::kRadioPassesPrefix)));
    const int norad = rest.left(rest.indexOf('/')).toInt();
    for (const QString& name : supportedSatellites) {
        if (SatelliteData::getNoradId(name) == norad)
            return name;
    }
    return QString();
}

// Dereferences the start time, so it must only be given records with a readable AOS.
qint64 startOf(const PassRecord& record) {
    return PassReading::_getPassStartTime(record)->toSecsSinceEpoch();
}

// A temporary store with a key, a local server, the page widget and its client, and the alert
// service over a fake scheduler.
struct Fixture {
    // Without a key, a search must fail before anything reaches the server. The default reply
    // answers any path with nothing enqueued, and the 5 s time-out is lowered in the tests that
    // wait for one.
    explicit Fixture(bool withKey = true) {
        if (withKey)
            store.credentials()->values.insert(PrefKeys::n2yoApiKey, "KEY");
        server.start();
        service->setBaseUrl(server.baseUrl());
        service->setTimeoutMs(5000);
        server.setDefaultReply(Reply::json(R"({"info": {"satid": 1}})"));
    }

    // An unset flag reads as enabled (value_or(true)), so every satellite not named ends up
    // written as disabled.
    void enableOnly(const QStringList& names) {
        // Only what changes is written: every write reaches the disk.
        for (const QString& name : supportedSatellites) {
            const QString key = PrefKeys::satPrefix + name;
            if (store.prefs()->getBool(key).value_or(true) != names.contains(name))
                store.prefs()->setBool(key, names.contains(name));
        }
    }

    // The hit counter as stored, 0 when it was never written.
    qint64 counted() const { return store.prefs()->getInt(PrefKeys::apiHitCounter).value_or(0); }

    // A template so it serves both page types; the defaults are the default window, 01-03-2025
    // 14:00 local for 6 hours.
    template <typename Search>
    void setForm(Search& search, const QString& date = "01-03-2025", const QString& time = "14:00",
                 int hours = 6) {
        search.setGridText(kLocation);
        search.setDateText(date);
        search.setTimeText(time);
        // QVERIFY in a helper only returns from the helper on failure, but QTest still records the
        // failure for the running test.
        QVERIFY(search.setDurationHours(hours));
    }

    // Runs the event loop until loading ends and gives false when ms pass first; the static form
    // takes the search by const reference.
    static bool waitDone(const PassSearch& search, int ms = 10000) {
        return QTest::qWaitFor([&] { return !search.isLoading(); }, ms);
    }

    // Members are built in the order declared, and notifications takes the scheduler's address, so
    // the scheduler has to come before it.
    TempStore store;
    FakeAlertScheduler scheduler;
    NotificationService notifications{&scheduler};
    FakeN2YOServer server;
    // The page is the searches' owner widget; tests reset it to see what a search does once its
    // owner is gone.
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    std::unique_ptr<N2YOService> service = std::make_unique<N2YOService>();
};

std::unique_ptr<OneSatSearch> oneSat(Fixture& f) {
    auto search = std::make_unique<OneSatSearch>(f.service.get(), f.page.get(), &f.notifications);
    // Lower case with a trailing blank: the tests expect this to match ISS, as searchedSatellite
    // shows.
    search->setSatelliteText("iss ");
    return search;
}

std::unique_ptr<ManySatsSearch> manySats(Fixture& f) {
    auto search = std::make_unique<ManySatsSearch>(f.service.get(), f.page.get(), &f.notifications);
    // Many Sats loads its settings only when asked; One Sat's form is already filled from settings
    // when it is built, as settingsLoadFillsTheForm shows.
    search->_loadSettings();
    return search;
}

} // namespace

class tst_PassSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    // Resetting the counter's memory before each test keeps one test's hits from leaking into the
    // next test's counts.
    void init() {
        Clock::setFixed(kNow);
        ApiHitCounter::resetInMemoryState();
    }
    void cleanup() { Clock::reset(); }

    void formStartsAtThePresentMinute();
    void durationTextKeepsTheLastValidHours();
    void settingsLoadFillsTheForm();
    void failingSettingsLoadLeavesNoSatellites();

    void oneSatValidation_data();
    void oneSatValidation();
    void messageHidesButKeepsPreviousResults();
    void window_data();
    void window();
    void oneSatKeepsPassesStrictlyInsideTheWindow();
    void noPassesMessages_data();
    void noPassesMessages();
    void mappedFailures_data();
    void mappedFailures();
    void failureMessageOfTexts_data();
    void failureMessageOfTexts();
    void oneSatSettingsChangeMidSearchKeepsTheMatchedName();
    void oneSatOwnerGoneDuringRequestTouchesNothing();
    void alertKeysMarkPassesWithStoredAlerts();
    void countdownTicksWhilePassesAreShown();

    void manySatsValidation_data();
    void manySatsValidation();
    void manySatsSendsOneCountedRequestAtATime();
    void manySatsFiltersNamesAndSorts();
    void manySatsFailures_data();
    void manySatsFailures();
    void manySatsSettingsChangeMidSearchChangesNothingAsked();
    void manySatsOwnerDestroyedDuringThirdRequest();
    void timelineLaunch();

private:
    std::unique_ptr<LocalZone> m_zone;
};

// The form starts at now in local time cut to the minute: 12:00:30Z is 13:00 in Berlin, with 6
// hours as the default duration.
void tst_PassSearch::formStartsAtThePresentMinute() {
    Fixture f;
    auto search = oneSat(f);
    QCOMPARE(search->dateText(), QString("01-03-2025"));
    QCOMPARE(search->timeText(), QString("13:00"));
    QCOMPARE(search->durationHours(), 6);
    QVERIFY(!search->isLoading());
    QVERIFY(search->passes().isEmpty());
}

void tst_PassSearch::durationTextKeepsTheLastValidHours() {
    Fixture f;
    auto search = oneSat(f);
    // Only whole numbers from 1 to 72 are taken, after blanks are trimmed; any other text leaves
    // the last valid value.
    search->setDurationText("10");
    QCOMPARE(search->durationHours(), 10);
    // Above 72, below 1, empty, letters, negative, fractional and too large for an integer: each
    // of these leaves 10.
    for (const char* text : {"100", "0", "73", "", "abc", "-5", "7.5", "99999999999999999999"}) {
        search->setDurationText(text);
        QCOMPARE(search->durationHours(), 10);
    }
    search->setDurationText(" 12 ");
    QCOMPARE(search->durationHours(), 12);
    search->setDurationText("72");
    QCOMPARE(search->durationHours(), 72);
    // setDurationHours reports a refused value with false and keeps the hours as they were.
    QVERIFY(!search->setDurationHours(0));
    QCOMPARE(search->durationHours(), 72);
}

void tst_PassSearch::settingsLoadFillsTheForm() {
    Fixture f;
    // These settings are written before the search is built, so its construction reads them.
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "JO62qm");
    f.store.prefs()->setDouble(PrefKeys::minPassAngle, 15.7);
    f.enableOnly({"ISS", "SO-50", "AO-91"});
    auto search = oneSat(f);
    QCOMPARE(search->gridText(), QString("JO62qm"));
    QCOMPARE(search->minPassAngle(), 15.7);
    // The suffix writes the angle with one decimal in brackets; with an angle of 0 it is empty.
    QCOMPARE(search->minAngleSuffix(), QString("(≥15.7°)"));
    QCOMPARE(search->enabledSatellites(), (QStringList{"ISS", "SO-50", "AO-91"}));

    // A settings save empties the selection and refills the grid over what was typed.
    search->setSatelliteText("ISS");
    search->setGridText("typed");
    f.store.prefs()->setDouble(PrefKeys::minPassAngle, 0.0);
    f.enableOnly({"AO-91"});
    // A settings save ends in exactly one formTextsChanged.
    QSignalSpy form(search.get(), &PassSearch::formTextsChanged);
    // The notifier reloads every listening search: the typed grid is replaced by the stored one,
    // and the chosen satellite is cleared because the list of satellites has changed.
    SatelliteSettingsNotifier::_instance()->notifyListeners();
    QCOMPARE(form.count(), 1);
    QCOMPARE(search->satelliteText(), QString());
    QCOMPARE(search->gridText(), QString("JO62qm"));
    QCOMPARE(search->minAngleSuffix(), QString());
    QCOMPARE(search->enabledSatellites(), QStringList{"AO-91"});

    // Many Sats has no selection; it follows the notifier too.
    auto many = manySats(f);
    many->setGridText("typed");
    f.enableOnly({"ISS", "AO-91"});
    SatelliteSettingsNotifier::_instance()->notifyListeners();
    QCOMPARE(many->gridText(), QString("JO62qm"));
    QCOMPARE(many->enabledSatellites(), (QStringList{"ISS", "AO-91"}));
    // The loading text counts the enabled satellites, two here.
    QCOMPARE(many->loadingText(),
             QString("Scanning 2 enabled satellites passes, Please Hang On..."));
}

void tst_PassSearch::failingSettingsLoadLeavesNoSatellites() {
    Fixture f;
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, "JO62qm");
    auto search = oneSat(f);
    search->setSatelliteText("ISS");
    search->setGridText("typed");
    // A text stored where a number is read makes the load fail.
    f.store.prefs()->setString(PrefKeys::minPassAngle, "steep"); // a value of the wrong type
    SatelliteSettingsNotifier::_instance()->notifyListeners();
    // After the failed load, the angle is 0, no satellite is enabled, and the typed grid and
    // satellite are kept instead of being refilled.
    QCOMPARE(search->minPassAngle(), 0.0);
    QVERIFY(search->enabledSatellites().isEmpty());
    QCOMPARE(search->gridText(), QString("typed"));
    QCOMPARE(search->satelliteText(), QString("ISS"));

    auto many = std::make_unique<ManySatsSearch>(f.service.get(), f.page.get(), &f.notifications);
    many->_loadSettings();
    QVERIFY(many->enabledSatellites().isEmpty());
    // With an empty list, the loading text names no count and keeps the blank before its comma.
    QCOMPARE(many->loadingText(), QString("Scanning all enabled satellites , Please Hang On..."));
}

// Checks run in a fixed order and stop at the first failure: both fields filled (blanks count as
// empty), the satellite known and enabled, the grid format, then the date and time. Rows with "x"
// dates show that the date is checked last.
void tst_PassSearch::oneSatValidation_data() {
    QTest::addColumn<QString>("satellite");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    const QString both = "Please enter both satellite name and grid location";
    const QString location = "Invalid location format. Please use a grid square (e.g., LL93eo33) "
                             "or coordinates (e.g., 40.7128,-74.0060)";
    const QString date = "Please enter valid date (DD-MM-YYYY) and time (HH:MM) formats";
    QTest::newRow("empty grid first") << "NOPE"
                                      << "  "
                                      << "x"
                                      << "x" << both;
    QTest::newRow("empty satellite") << " "
                                     << "JO62"
                                     << "x"
                                     << "x" << both;
    // AO-91 is in the catalogue but not enabled by this test, and the message shows the name
    // trimmed.
    QTest::newRow("not enabled")
        << " AO-91 "
        << "bad"
        << "x"
        << "x"
        << "Satellite \"AO-91\" is not enabled in Settings or not supported";
    QTest::newRow("not in the catalogue") << "XYZ"
                                          << "bad"
                                          << "x"
                                          << "x"
                                          << "Satellite \"XYZ\" is not enabled in Settings or not "
                                             "supported";
    // Satellite names match without regard to case, so "so-50" passes and the grid fails instead.
    QTest::newRow("bad grid") << "so-50"
                              << "JJ0A"
                              << "x"
                              << "x" << location;
    // A latitude of 91 is outside the coordinate range and is refused as a bad location.
    QTest::newRow("bad coordinates") << "ISS"
                                     << "91,0"
                                     << "01-03-2025"
                                     << "14:00" << location;
    QTest::newRow("bad date") << "ISS"
                              << "JO62"
                              << "14/03/2025"
                              << "14:00" << date;
    QTest::newRow("bad time") << "ISS"
                              << "JO62"
                              << "14-03-2025"
                              << "12:30:00" << date;
    // Trailing text after the year makes the date invalid.
    QTest::newRow("letter after the year") << "ISS"
                                           << "JO62"
                                           << "14-03-2025x"
                                           << "14:00" << date;
}

void tst_PassSearch::oneSatValidation() {
    QFETCH(QString, satellite);
    QFETCH(QString, grid);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, message);
    Fixture f;
    f.enableOnly({"ISS", "SO-50"});
    auto search = oneSat(f);
    search->setSatelliteText(satellite);
    search->setGridText(grid);
    search->setDateText(date);
    search->setTimeText(time);
    QSignalSpy changes(search.get(), &PassSearch::stateChanged);
    // Validation happens before any request: one stateChanged, loading never starts, and nothing
    // is counted.
    search->_submitRequest();
    QCOMPARE(search->errorMessage(), message);
    QVERIFY(!search->isLoading());
    QCOMPARE(changes.count(), 1);
    // The wait gives any request that was sent anyway time to reach the server.
    QTest::qWait(50);
    QCOMPARE(f.server.requestCount(), 0);
    QCOMPARE(f.counted(), 0);
}

void tst_PassSearch::messageHidesButKeepsPreviousResults() {
    Fixture f;
    f.server.enqueue(prefixOf("ISS"), Reply::json(passesReply("ISS", {passAt(kStartSecs + 60)})));
    auto search = oneSat(f);
    f.setForm(*search);
    search->_submitRequest();
    QVERIFY(search->isLoading());
    QVERIFY(f.waitDone(*search));
    QCOMPARE(search->passes().size(), 1);
    QCOMPARE(search->errorMessage(), QString());

    // An empty grid fails validation; the message is set, but the passes of the earlier search are
    // still kept.
    search->setGridText("");
    search->_submitRequest();
    QCOMPARE(search->errorMessage(), QString("Please enter both satellite name and grid location"));
    QCOMPARE(search->passes().size(), 1);
    QCOMPARE(f.server.requestCount(), 1);
}

// Each row gives a form window and the days expected in the request path, or 0 for a refusal
// together with the number of days its message names. The days run from now to the window's end,
// rounded up: 13:01 local + 55 h ends 2 d 7 h 0 m 30 s after now, which asks for 3.
void tst_PassSearch::window_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("days");    // 0: refused
    QTest::addColumn<int>("maximum"); // the refusal's number of days
    QTest::newRow("end now + 2 d 7 h") << "01-03-2025"
                                       << "13:01" << 55 << 3 << 0;
    // This minute is 30 s before now, so 72 hours end 30 s short of three days, which still asks
    // for 3.
    QTest::newRow("this minute + 72 h") << "01-03-2025"
                                        << "13:00" << 72 << 3 << 0;
    // A window that ended in the past still asks for 1 day.
    QTest::newRow("past window") << "01-02-2025"
                                 << "10:00" << 6 << 1 << 0;
    // 31 March 12:01 CEST + 1 h ends 59.5 min short of 30 days after now, which asks for 30.
    QTest::newRow("end now + 29 d 23 h") << "31-03-2025"
                                         << "12:01" << 1 << 30 << 0;
    // The end, 31 March 15:00 CEST, lies 30 days and 29.5 min after now, so the search is refused;
    // the start is 28 whole days ahead and the message names 1 day.
    QTest::newRow("end now + 30 d, 28 days ahead") << "30-03-2025"
                                                   << "14:00" << 25 << 0 << 1;
    // Starts 27 days and 30 s ahead, and 72 hours take the end past 30 days; the message names 2
    // days.
    QTest::newRow("start 27 whole days ahead") << "28-03-2025"
                                               << "13:01" << 72 << 0 << 2;
    // The start is already more than 30 days ahead; the message names 0 days.
    QTest::newRow("start 31 days ahead") << "01-04-2025"
                                         << "15:00" << 6 << 0 << 0;
}

void tst_PassSearch::window() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(int, hours);
    QFETCH(int, days);
    QFETCH(int, maximum);
    // Both page types get the same rows, each with a fresh fixture.
    for (int page = 0; page < 2; ++page) {
        Fixture f;
        f.enableOnly({"ISS"});
        std::unique_ptr<PassSearch> search;
        if (page == 0)
            search = oneSat(f);
        else
            search = manySats(f);
        f.setForm(*search, date, time, hours);
        if (page == 0)
            static_cast<OneSatSearch&>(*search)._submitRequest();
        else
            static_cast<ManySatsSearch&>(*search)._fetchAllSatellitePasses();
        QVERIFY(f.waitDone(*search));
        if (days == 0) {
            QCOMPARE(search->errorMessage(),
                     QString("Search period too far in the future. Maximum %1 days from your start "
                             "date.\n\nTry:\n• Choosing an earlier start date\n• Reducing the "
                             "duration")
                         .arg(maximum));
            QTest::qWait(50);
            QCOMPARE(f.server.requestCount(), 0);
            QCOMPARE(f.counted(), 0);
        } else {
            // An accepted window sends exactly one request, counted once.
            QCOMPARE(f.server.requestPaths(), QList<QByteArray>{pathFor("ISS", days)});
            QCOMPARE(f.counted(), 1);
        }
    }
}

void tst_PassSearch::oneSatKeepsPassesStrictlyInsideTheWindow() {
    Fixture f;
    // 15.7° is sent as 15 in the path, as pathFor("ISS", 1, 15) below shows.
    f.store.prefs()->setDouble(PrefKeys::minPassAngle, 15.7);
    QList<Pass> passes{passAt(kStartSecs - 60), passAt(kStartSecs), passAt(kEndSecs - 1, 5.0),
                       passAt(kStartSecs + 1),  passAt(kEndSecs),   passAt(kEndSecs + 60)};
    QByteArray body = passesReply("ISS", passes);
    // A pass that cannot be read becomes a record starting now, which lies before the window.
    body.replace(R"("passes":[)", R"("passes":[{"startUTC":1},)");
    // Before this body is enqueued, an unreadable pass is put at the front of its list.
    f.server.enqueue(prefixOf("ISS"), Reply::json(body));
    auto search = oneSat(f);
    f.setForm(*search);
    search->_submitRequest();
    QCOMPARE(search->loadingText(), QString("Loading passes for ISS, Please Hang On..."));
    QVERIFY(f.waitDone(*search));
    // The default window ends 6 h 59 min 30 s after now, so 1 day is asked.
    QCOMPARE(f.server.requestPaths(), QList<QByteArray>{pathFor("ISS", 1, 15)});
    QCOMPARE(search->errorMessage(), QString());
    // Starts equal to the window's start or end are dropped. kEndSecs - 1 is kept even with a
    // maximum elevation of 5.0, under the 15.7 angle.
    QCOMPARE(search->passes().size(), 2);
    // In the order received, kept as they came (One Sat filters by the window only).
    QCOMPARE(startOf(search->passes()[0]), kEndSecs - 1);
    QCOMPARE(startOf(search->passes()[1]), kStartSecs + 1);
    QCOMPARE(search->searchedSatellite(), QString("ISS"));
    PassRecord nameless = search->passes()[0];
    nameless.erase("satellite");
    nameless.erase("satellite_name");
    // With no name keys left in the record, passName falls back to the searched satellite.
    QCOMPARE(search->passName(nameless), QString("ISS"));
}

// The text depends on the page type, on the angle (above 0 it names the angle with one decimal and
// suggests lowering it) and on how far ahead the start is: at 12 days a note on prediction
// accuracy comes first, and at 10 days it does not.
void tst_PassSearch::noPassesMessages_data() {
    QTest::addColumn<bool>("many");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("message");
    const QString lower =
        "\n\nTry lowering the elevation filter in Settings or choosing a longer duration.";
    const QString far = "No passes found for the requested period.\n\nNote: Your search starts %1 "
                        "days from now. Satellite orbital predictions may be less accurate for "
                        "dates far in the future.";
    const QString more = "\n\nTry:\n• Choosing a longer duration\n• Enabling more satellites in "
                         "Settings";
    QTest::newRow("one, 3 days, no angle") << false << 3 << 0.0
                                           << "No passes found for ISS in the specified time "
                                              "period.\n\nTry choosing a longer duration";
    QTest::newRow("one, 3 days, angle")
        << false << 3 << 12.25
        << "No passes found for ISS above 12.3° elevation in the specified time period." + lower;
    QTest::newRow("one, 10 days") << false << 10 << 0.0
                                  << "No passes found for ISS in the specified time period.\n\nTry "
                                     "choosing a longer duration";
    QTest::newRow("one, 12 days") << false << 12 << 0.0
                                  << far.arg(12) + "\n\nTry choosing a longer duration";
    QTest::newRow("one, 12 days, angle") << false << 12 << 5.0 << far.arg(12) + lower;
    QTest::newRow("many, 3 days, no angle")
        << true << 3 << 0.0 << "No satellite passes found for the specified time period." + more;
    QTest::newRow("many, 10 days, angle")
        << true << 10 << 20.0
        << "No passes found above 20.0° elevation for the specified time period." + lower;
    QTest::newRow("many, 12 days") << true << 12 << 0.0 << far.arg(12) + more;
}

void tst_PassSearch::noPassesMessages() {
    QFETCH(bool, many);
    QFETCH(int, daysAhead);
    QFETCH(double, angle);
    QFETCH(QString, message);
    Fixture f;
    f.enableOnly({"ISS"});
    f.store.prefs()->setDouble(PrefKeys::minPassAngle, angle);
    // Adding 30 s puts the start on a whole minute (12:01:00Z plus whole days), so the form texts
    // name it exactly.
    const QDateTime start = kNow.addDays(daysAhead).addSecs(30).toLocalTime();
    const QString date = PassReading::_formatDateForInput(start);
    const QString time = PassReading::_formatTimeForInput(start);
    std::unique_ptr<PassSearch> search;
    if (many) {
        auto s = manySats(f);
        f.setForm(*s, date, time);
        s->_fetchAllSatellitePasses();
        search = std::move(s);
    } else {
        auto s = oneSat(f);
        f.setForm(*s, date, time);
        s->_submitRequest();
        search = std::move(s);
    }
    QVERIFY(f.waitDone(*search));
    QCOMPARE(search->errorMessage(), message);
    QVERIFY(search->passes().isEmpty());
    // A search that finds nothing still costs one counted request.
    QCOMPARE(f.counted(), 1);
}

// The requests column is how many requests reached the fake server; a row without a key or with a
// refused connection reaches none.
void tst_PassSearch::mappedFailures_data() {
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("message");
    const QString key =
        "API key not configured or invalid. Please add your N2YO API key in Settings";
    const QString timeout =
        "Connection timeout. Please check your internet connection and try again";
    const QString other = "Unable to fetch satellite passes. Please try again later";
    // Never sent in the row without a key, since no request goes out.
    const Reply ok = Reply::json("{}");
    QTest::newRow("no key stored") << false << ok << 0 << key;
    QTest::newRow("401") << true << Reply::withStatus(401, "Unauthorized") << 1 << key;
    QTest::newRow("429") << true << Reply::withStatus(429, "Too Many Requests") << 1
                         << "API rate limit exceeded. Please wait a few minutes and try again";
    QTest::newRow("500") << true << Reply::withStatus(500, "Internal Server Error") << 1 << other;
    QTest::newRow("200 with error")
        << true << Reply::serviceError("Invalid API Key!") << 1 << other;
    QTest::newRow("not JSON") << true << Reply::json("<html>") << 1 << other;
    // The reply never comes, so the 300 ms time-out set below ends the request.
    QTest::newRow("silence past the time-out") << true << Reply::silence() << 1 << timeout;
    // A port where nobody listens: the client's connection error.
    QTest::newRow("refused connection") << true << Reply::withStatus(0, "refuse") << 0 << timeout;
}

void tst_PassSearch::mappedFailures() {
    QFETCH(bool, withKey);
    QFETCH(Reply, reply);
    QFETCH(int, requests);
    QFETCH(QString, message);
    Fixture f(withKey);
    f.service->setTimeoutMs(300);
    // A port is taken by listening on it and then closing it, so that connecting to it is refused.
    if (reply.status == 0) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QVERIFY(f.service->setBaseUrl(QString("http://127.0.0.1:%1/rest/v1/satellite").arg(port)));
    }
    // One reply for the One Sat search and a second for the Many Sats search that follows.
    f.server.enqueue(prefixOf("ISS"), reply);
    f.server.enqueue(prefixOf("ISS"), reply);
    auto search = oneSat(f);
    f.setForm(*search);
    search->_submitRequest();
    QVERIFY(f.waitDone(*search));
    QCOMPARE(search->errorMessage(), message);
    QVERIFY(search->passes().isEmpty());
    QCOMPARE(f.server.requestCount(), requests);
    QCOMPARE(f.counted(), 1); // counted before the client knew there was no key

    // Many Sats with its one satellite failing ends in its own all-failed text.
    f.enableOnly({"ISS"});
    auto many = manySats(f);
    f.setForm(*many);
    many->_fetchAllSatellitePasses();
    QVERIFY(f.waitDone(*many));
    QCOMPARE(many->errorMessage(),
             QString("Unable to fetch satellite data. Please check:\n• Your N2YO API key in "
                     "Settings\n• Your internet connection\n• That the API service is available"));
}

// Texts are mapped by their content, and the match is case sensitive: "timeout" maps to the
// time-out text while "Timeout" does not, and "Invalid API Key!" with a capital K falls through to
// the general text.
void tst_PassSearch::failureMessageOfTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString key =
        "API key not configured or invalid. Please add your N2YO API key in Settings";
    const QString rate = "API rate limit exceeded. Please wait a few minutes and try again";
    const QString timeout =
        "Connection timeout. Please check your internet connection and try again";
    const QString other = "Unable to fetch satellite passes. Please try again later";
    QTest::newRow("no key") << "N2YO API key not configured. Please add your API key in Settings."
                            << key;
    QTest::newRow("401") << "Invalid N2YO API key. Please check your API key in Settings." << key;
    QTest::newRow("429") << "N2YO API rate limit exceeded. Please try again later." << rate;
    QTest::newRow("time-out") << "Request timed out. Please check your internet connection."
                              << timeout;
    QTest::newRow("connection") << "Network connection error: the server refused the connection."
                                << timeout;
    QTest::newRow("timeout word") << "socket timeout" << timeout;
    QTest::newRow("case matters") << "Timeout" << other;
    QTest::newRow("unknown satellite") << "NORAD ID not found for satellite: iss" << other;
    QTest::newRow("service error") << "N2YO API Error: Invalid API Key!" << other;
    QTest::newRow("status") << "N2YO API Error: 500 - Internal Server Error" << other;
    QTest::newRow("decode") << "Invalid reply from N2YO: not valid JSON (at byte 1)." << other;
    QTest::newRow("store") << "could not write the preferences file" << other;
}

void tst_PassSearch::failureMessageOfTexts() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(PassSearch::failureMessage(text), message);
}

void tst_PassSearch::oneSatSettingsChangeMidSearchKeepsTheMatchedName() {
    Fixture f;
    f.store.prefs()->setString(PrefKeys::defaultGridLocation, kLocation);
    // The handler runs while the request is in flight and changes the settings from there.
    f.server.setHandler(prefixOf("ISS"), [&f](const FakeN2YOServer::Request&) {
        f.enableOnly({"AO-91"});
        SatelliteSettingsNotifier::_instance()->notifyListeners();
        return Reply::json(passesReply("ISS", {passAt(kStartSecs + 60)}));
    });
    auto search = oneSat(f);
    f.setForm(*search);
    search->_submitRequest();
    QVERIFY(f.waitDone(*search));
    QCOMPARE(search->passes().size(), 1);
    // The settings reload cleared the chosen satellite, but the result and the loading text still
    // belong to ISS, the name matched at the start.
    QCOMPARE(search->satelliteText(), QString());
    QCOMPARE(search->searchedSatellite(), QString("ISS"));
    QCOMPARE(search->loadingText(), QString("Loading passes for ISS, Please Hang On..."));
    QCOMPARE(search->enabledSatellites(), QStringList{"AO-91"});
    // The next search asks for a satellite again.
    search->_submitRequest();
    // The cleared text makes the next search stop at the first check.
    QCOMPARE(search->errorMessage(), QString("Please enter both satellite name and grid location"));
}

void tst_PassSearch::oneSatOwnerGoneDuringRequestTouchesNothing() {
    Fixture f;
    // The reply is held back 200 ms so that the page can be destroyed while the request is still
    // open.
    f.server.enqueue(prefixOf("ISS"),
                     Reply::json(passesReply("ISS", {passAt(kStartSecs + 60)})).delayed(200));
    auto search = oneSat(f);
    f.setForm(*search);
    search->_submitRequest();
    QVERIFY(QTest::qWaitFor([&] { return f.server.requestCount() == 1; }, 5000));
    // Destroys the owner widget. The search itself is kept alive by the unique_ptr, so the later
    // reply reaches a living search whose owner is gone.
    f.page.reset();
    QSignalSpy changes(search.get(), &PassSearch::stateChanged);
    // The wait outlasts the delayed reply; the search must not change its state, stop loading,
    // take the passes or start its countdown.
    QTest::qWait(500);
    QCOMPARE(changes.count(), 0);
    QVERIFY(search->isLoading());
    QVERIFY(search->passes().isEmpty());
    QVERIFY(!search->isCountdownRunning());
}

void tst_PassSearch::alertKeysMarkPassesWithStoredAlerts() {
    Fixture f;
    const qint64 aos = kStartSecs + 3600;
    // A stored alert for the AOS of the first pass; its key is the satellite name, '_' and the AOS
    // in milliseconds.
    ScheduledNotification alert;
    alert.id = "7";
    alert.satelliteName = "ISS";
    alert.aosTime = QDateTime::fromSecsSinceEpoch(aos).toLocalTime();
    alert.notificationTime = alert.aosTime.addSecs(-300);
    alert.duration = "10m 0s";
    alert.minutesBefore = 5;
    f.store.prefs()->setStringList(PrefKeys::scheduledNotifications, {alert.toJsonText()});
    f.server.enqueue(prefixOf("ISS"),
                     Reply::json(passesReply("ISS", {passAt(aos), passAt(aos + 6000)})));
    auto search = oneSat(f);
    // The keys are read from the store when the search is built.
    QCOMPARE(search->scheduledPassKeys(), QSet<QString>{"ISS_" + QString::number(aos * 1000)});
    // Clearing the store before the search shows that the keys are read again after the results
    // arrive.
    f.store.prefs()->setStringList(PrefKeys::scheduledNotifications, {});
    f.setForm(*search);
    search->_submitRequest();
    QVERIFY(f.waitDone(*search));
    // The search reloads the keys after its results.
    QVERIFY(search->scheduledPassKeys().isEmpty());
    f.store.prefs()->setStringList(PrefKeys::scheduledNotifications, {alert.toJsonText()});
    // Restores the alert and reads the keys again by hand: only the pass whose AOS matches is
    // marked, and the one 6000 s later is not.
    search->_loadScheduledNotifications();
    QCOMPARE(search->passes().size(), 2);
    const auto& keys = search->scheduledPassKeys();
    QVERIFY(keys.contains(
        PassSummary::_passAlertKey(search->passes()[0], search->passName(search->passes()[0]))));
    QVERIFY(!keys.contains(
        PassSummary::_passAlertKey(search->passes()[1], search->passName(search->passes()[1]))));
    // Removing and adding change the keys held in memory; an added key needs no matching pass.
    search->removeScheduledPassKey(*keys.begin());
    QVERIFY(search->scheduledPassKeys().isEmpty());
    search->addScheduledPassKey("AO-91_1");
    QCOMPARE(search->scheduledPassKeys(), QSet<QString>{"AO-91_1"});
}

void tst_PassSearch::countdownTicksWhilePassesAreShown() {
    Fixture f;
    f.server.enqueue(prefixOf("ISS"), Reply::json(passesReply("ISS", {passAt(kStartSecs + 60)})));
    auto search = oneSat(f);
    // No countdown runs before there are passes.
    QVERIFY(!search->isCountdownRunning());
    f.setForm(*search);
    search->_submitRequest();
    QVERIFY(f.waitDone(*search));
    QVERIFY(search->isCountdownRunning());
    QSignalSpy ticks(search.get(), &PassSearch::countdownTick);
    // A tick must come within 3 s once passes are shown.
    QVERIFY(ticks.wait(3000));
}

// Many Sats checks an empty grid before the enabled list, and the enabled list before the grid
// format. Once the grid is valid it is trimmed and stored under gridLocation, even when the date
// check that follows fails.
void tst_PassSearch::manySatsValidation_data() {
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("gridStored");
    const QStringList iss{"ISS"};
    QTest::newRow("empty grid before the enabled list")
        << QStringList{} << " "
        << "x"
        << "Please enter a grid location or coordinates (e.g., LL93eo33 or 40.7128,-74.0060)"
        << false;
    QTest::newRow("no enabled satellites, invalid grid")
        << QStringList{} << "bad"
        << "x"
        << "No satellites are enabled. Please enable at least one satellite in Settings" << false;
    QTest::newRow("invalid grid") << iss << "bad"
                                  << "x"
                                  << "Invalid location format. Please use a grid square (e.g., "
                                     "LL93eo33) or coordinates (e.g., 40.7128,-74.0060)"
                                  << false;
    QTest::newRow("invalid date still stores the grid")
        << iss << " JO62qm "
        << "1-3"
        << "Please enter valid date (DD-MM-YYYY) and time (HH:MM) formats" << true;
}

void tst_PassSearch::manySatsValidation() {
    QFETCH(QStringList, enabled);
    QFETCH(QString, grid);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(bool, gridStored);
    Fixture f;
    f.enableOnly(enabled);
    auto search = manySats(f);
    search->setGridText(grid);
    search->setDateText(date);
    search->_fetchAllSatellitePasses();
    QCOMPARE(search->errorMessage(), message);
    QVERIFY(!search->isLoading());
    // The grid is stored trimmed, as JO62qm, and only in the row that gets past the grid check.
    QCOMPARE(f.store.prefs()->getString(PrefKeys::gridLocation),
             gridStored ? std::optional<QString>("JO62qm") : std::nullopt);
    QTest::qWait(50);
    QCOMPARE(f.server.requestCount(), 0);
    QCOMPARE(f.counted(), 0);

    // A failed write of the grid is ignored.
    if (gridStored) {
        // From here every write to the store fails; the search still stops at the same date
        // message.
        f.store.prefs()->failWritesWith = "disk full";
        search->setGridText("JO62");
        search->_fetchAllSatellitePasses();
        QCOMPARE(search->errorMessage(), message);
    }
}

void tst_PassSearch::manySatsSendsOneCountedRequestAtATime() {
    Fixture f;
    const QStringList names{"ISS", "AO-27", "SO-50", "AO-91"};
    f.enableOnly(names);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    QList<qint64> countsAtArrival;
    // Each request's arrival time and the count at that moment are recorded, and each reply is
    // held back 120 ms.
    f.server.setHandler(
        FakeN2YOServer::kRadioPassesPrefix, [&](const FakeN2YOServer::Request& request) {
            arrivals << clock.elapsed();
            countsAtArrival << f.counted();
            return Reply::json(passesReply(noradOf(request.target), {})).delayed(120);
        });
    auto search = manySats(f);
    f.setForm(*search);
    search->_fetchAllSatellitePasses();
    QVERIFY(f.waitDone(*search));
    QList<QByteArray> expected;
    for (const QString& name : names)
        expected << pathFor(name, 1);
    // Requests go out in the order of the enabled names, one per satellite, each asking for 1 day.
    QCOMPARE(f.server.requestPaths(), expected);
    // The count has already gone up when a request arrives: each request is counted before it is
    // sent. The next check allows 10 ms less than the 120 ms delay, which leaves room for timer
    // slack.
    QCOMPARE(countsAtArrival, (QList<qint64>{1, 2, 3, 4}));
    // Each request went out only after the answer to the one before it.
    for (qsizetype i = 1; i < arrivals.size(); ++i)
        QVERIFY2(arrivals[i] - arrivals[i - 1] >= 110,
                 qPrintable(QString("request %1 overlapped the one before").arg(i)));
}

void tst_PassSearch::manySatsFiltersNamesAndSorts() {
    Fixture f;
    f.enableOnly({"ISS", "AO-91"});
    // 20.5° is sent as 20 in the paths.
    f.store.prefs()->setDouble(PrefKeys::minPassAngle, 20.5);
    // ISS one and two hours after AO-91's pass (above the angle, below it, unknown elevation);
    // the catalogue asks for ISS first.
    const qint64 early = kStartSecs + 3 * 3600;
    // Of the ISS passes, the one at 20.2° is under 20.5 and is dropped, the one at kStartSecs lies
    // on the window start and is dropped, and the one at 0.0 gives no known elevation and is kept.
    f.server.enqueue(
        prefixOf("ISS"),
        Reply::json(passesReply("ISS", {passAt(early + 3600, 45.0), passAt(early + 1800, 20.2),
                                        passAt(early + 7200, 0.0), passAt(kStartSecs)})));
    f.server.enqueue(prefixOf("AO-91"), Reply::json(passesReply("AO-91", {passAt(early, 21.0)})));
    auto search = manySats(f);
    f.setForm(*search);
    QSignalSpy warnings(search.get(), &ManySatsSearch::partialFailureWarning);
    search->_fetchAllSatellitePasses();
    QVERIFY(f.waitDone(*search));
    QCOMPARE(f.server.requestPaths(),
             (QList<QByteArray>{pathFor("ISS", 1, 20), pathFor("AO-91", 1, 20)}));
    QCOMPARE(search->errorMessage(), QString());
    QCOMPARE(warnings.count(), 0);
    const PassRecordList& passes = search->passes();
    QCOMPARE(passes.size(), 3);
    QCOMPARE(startOf(passes[0]), early);
    QCOMPARE(PassReading::_getSatelliteName(passes[0], PassReading::NameRule::ManySats),
             QString("AO-91"));
    QCOMPARE(startOf(passes[1]), early + 3600);
    // A pass with no known elevation passes the elevation filter.
    QCOMPARE(startOf(passes[2]), early + 7200); // no maximum elevation: kept
    QVERIFY(!PassReading::_getMaxElevation(passes[2]));
    // Passes from both satellites are merged and sorted by AOS, so AO-91's earlier pass comes
    // first.
    QCOMPARE(search->passName(passes[1]), QString("ISS"));
    QVERIFY(search->_passesElevationFilter(passes[2]));

    // The sort itself: records without an AOS last, ties in their order.
    PassRecordList records{PassRecord::parse(R"({"n": 1})"),
                           PassRecord::parse(R"({"n": 2, "start": "2025-03-01T10:00:00Z"})"),
                           PassRecord::parse(R"({"n": 3, "start": "2025-03-01T09:00:00Z"})"),
                           PassRecord::parse(R"({"n": 4, "start": "soon"})"),
                           // The same instant as n 3, written in another zone.
                           PassRecord::parse(R"({"n": 5, "start": "2025-03-01T10:00:00+01:00"})"),
                           PassRecord::parse(R"({"n": 6, "start": "2025-03-01T10:00:00Z"})")};
    // The sort orders by instant and is stable: n 3 and n 5 name the same instant and keep their
    // order, as do n 2 and n 6, and n 1 (no AOS) and n 4 (no readable AOS) come last in their
    // first order.
    ManySatsSearch::sortByAos(records);
    QList<int> order;
    for (const PassRecord& r : records)
        order << r["n"].get<int>();
    QCOMPARE(order, (QList<int>{3, 5, 2, 6, 1, 4}));
}

// The warning names at most three failed satellites, in the order asked, and adds "and N more" for
// the rest. When everything fails, or when the rest find no passes, the page shows a message and
// no warning.
void tst_PassSearch::manySatsFailures_data() {
    QTest::addColumn<int>("failing");
    QTest::addColumn<bool>("othersFindPasses");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("message");
    QTest::newRow("five of eight")
        << 5 << true
        << "Warning: Could not fetch data for ISS, AO-7, AO-27 and 2 more. Showing results from "
           "other satellites."
        << "";
    QTest::newRow("three")
        << 3 << true
        << "Warning: Could not fetch data for ISS, AO-7, AO-27. Showing results from other "
           "satellites."
        << "";
    QTest::newRow("one") << 1 << true
                         << "Warning: Could not fetch data for ISS. Showing results from other "
                            "satellites."
                         << "";
    QTest::newRow("all") << 8 << false << ""
                         << "Unable to fetch satellite data. Please check:\n• Your N2YO API key "
                            "in Settings\n• Your internet connection\n• That the API service is "
                            "available";
    QTest::newRow("some, and no passes elsewhere")
        << 3 << false << ""
        << "No satellite passes found for the specified time period.\n\nTry:\n• Choosing a "
           "longer duration\n• Enabling more satellites in Settings";
}

void tst_PassSearch::manySatsFailures() {
    QFETCH(int, failing);
    QFETCH(bool, othersFindPasses);
    QFETCH(QString, warning);
    QFETCH(QString, message);
    Fixture f;
    // The first eight catalogue names; the first failing of them answer with 500.
    const QStringList names = supportedSatellites.mid(0, 8);
    f.enableOnly(names);
    const QStringList failed = names.mid(0, failing);
    f.server.setHandler(FakeN2YOServer::kRadioPassesPrefix,
                        [&](const FakeN2YOServer::Request& request) {
                            const QString name = noradOf(request.target);
                            if (failed.contains(name))
                                return Reply::withStatus(500, "Internal Server Error");
                            QList<Pass> passes;
                            if (othersFindPasses)
                                passes << passAt(kStartSecs + 60 * (names.indexOf(name) + 1));
                            return Reply::json(passesReply(name, passes));
                        });
    auto search = manySats(f);
    f.setForm(*search);
    QSignalSpy warnings(search.get(), &ManySatsSearch::partialFailureWarning);
    search->_fetchAllSatellitePasses();
    QVERIFY(f.waitDone(*search));
    // Failures do not stop the run: all eight are asked and counted.
    QCOMPARE(f.server.requestCount(), 8);
    QCOMPARE(f.counted(), 8);
    QCOMPARE(search->errorMessage(), message);
    QCOMPARE(warnings.count(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QCOMPARE(warnings.first().first().toString(), warning);
    // Each satellite that answers adds its one pass.
    QCOMPARE(search->passes().size(), othersFindPasses ? 8 - failing : 0);
}

void tst_PassSearch::manySatsSettingsChangeMidSearchChangesNothingAsked() {
    Fixture f;
    const QStringList names{"ISS", "AO-27", "SO-50"};
    f.enableOnly(names);
    f.store.prefs()->setDouble(PrefKeys::minPassAngle, 10.0);
    int seen = 0;
    f.server.setHandler(FakeN2YOServer::kRadioPassesPrefix,
                        [&](const FakeN2YOServer::Request& request) {
                            // The first request changes the enabled list and the angle and
                            // notifies the search while it is still running.
                            if (++seen == 1) {
                                f.enableOnly({"AO-91"});
                                f.store.prefs()->setDouble(PrefKeys::minPassAngle, 40.0);
                                SatelliteSettingsNotifier::_instance()->notifyListeners();
                            }
                            const QString name = noradOf(request.target);
                            return Reply::json(passesReply(name, {passAt(kStartSecs + 60, 30.0)}));
                        });
    auto search = manySats(f);
    f.setForm(*search);
    search->_fetchAllSatellitePasses();
    QVERIFY(f.waitDone(*search));
    QList<QByteArray> expected;
    for (const QString& name : names)
        expected << pathFor(name, 1, 10);
    // The running search keeps the three names and the angle of 10 it started with, for every
    // request.
    QCOMPARE(f.server.requestPaths(), expected);
    // The passes are judged by the angle asked for; the page shows the new settings.
    QCOMPARE(search->passes().size(), 3);
    QCOMPARE(search->enabledSatellites(), QStringList{"AO-91"});
    QCOMPARE(search->minPassAngle(), 40.0);
}

void tst_PassSearch::manySatsOwnerDestroyedDuringThirdRequest() {
    // In one round the page owns the search and a new service, so destroying the page deletes
    // them; in the other, the search and the fixture's service live on without their owner.
    for (bool serviceOwnedByPage : {false, true}) {
        Fixture f;
        f.enableOnly(supportedSatellites.mid(0, 6));
        N2YOService* service = f.service.get();
        if (serviceOwnedByPage) {
            // Parented to the page, so it goes away together with the page.
            service = new N2YOService(f.page.get());
            service->setBaseUrl(f.server.baseUrl());
        }
        QPointer<ManySatsSearch> search =
            new ManySatsSearch(service, f.page.get(), &f.notifications,
                               serviceOwnedByPage ? static_cast<QObject*>(f.page.get()) : nullptr);
        // Owned here only when the page is not its parent, so that it is never deleted twice.
        std::unique_ptr<ManySatsSearch> owned(serviceOwnedByPage ? nullptr : search.data());
        search->_loadSettings();
        f.setForm(*search);
        f.server.setHandler(
            FakeN2YOServer::kRadioPassesPrefix, [&](const FakeN2YOServer::Request& request) {
                // The page is destroyed while the third request is being answered.
                if (f.server.requestCount() == 3)
                    f.page.reset();
                return Reply::json(passesReply(noradOf(request.target), {passAt(kStartSecs + 60)}));
            });
        search->_fetchAllSatellitePasses();
        QVERIFY(QTest::qWaitFor([&] { return f.server.requestCount() == 3; }, 5000));
        // Gives a fourth request time to arrive; none must come, and the count stays at 3.
        QTest::qWait(300);
        QCOMPARE(f.server.requestCount(), 3);
        QCOMPARE(f.counted(), 3);
        // The QPointer is null only when the page owned the search; a search that survives is left
        // loading with no passes.
        QCOMPARE(search.isNull(), serviceOwnedByPage);
        if (search) {
            QVERIFY(search->isLoading());
            QVERIFY(search->passes().isEmpty());
        }
    }
}

void tst_PassSearch::timelineLaunch() {
    Fixture f;
    f.enableOnly({"ISS"});
    f.server.enqueue(prefixOf("ISS"), Reply::json(passesReply("ISS", {passAt(kStartSecs + 60)})));
    auto search = manySats(f);
    f.setForm(*search);
    // With no passes yet, the timeline refuses with a message.
    QCOMPARE(search->_openTimeline().message, QString("No pass predictions to visualize"));
    search->_fetchAllSatellitePasses();
    QVERIFY(f.waitDone(*search));
    QCOMPARE(search->passes().size(), 1);

    // The window is the form's as it stands now, not the search's.
    search->setDateText("05-03-2025");
    // The launch takes the form's texts as they are at that moment, not the window of the last
    // search; the grid is trimmed and the end is start plus the duration, 08:15 + 2 h.
    search->setTimeText("08:15");
    search->setDurationHours(2);
    search->setGridText(" JO62qm ");
    const auto launch = search->_openTimeline();
    QVERIFY(launch.ok());
    QCOMPARE(launch.location, QString("JO62qm"));
    QCOMPARE(launch.startTime, QDateTime(QDate(2025, 3, 5), QTime(8, 15), Qt::LocalTime));
    QCOMPARE(launch.endTime, QDateTime(QDate(2025, 3, 5), QTime(10, 15), Qt::LocalTime));
    search->setTimeText("8.15");
    // A dotted time fails to parse, and the launch carries the format message.
    QCOMPARE(search->_openTimeline().message, QString("Invalid date/time format"));
}

SKELVOR_TEST_MAIN(tst_PassSearch)
#include "tst_pass_search.moc"
