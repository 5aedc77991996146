/*
 * Checks the text builders of PassExports: the pass-prediction CSV, summaries, share texts and
 * subjects, file names, sheet header texts, and the mapping from error texts to user messages.
 * Most tests build a Context by hand through oneSat or manySats, with local times in Berlin under
 * a fixed clock. The last test instead fills a OneSatSearch from a fake N2YO server and reads its
 * Context through PassExports::of. The Context's page chooses between the one-satellite and
 * many-satellite wording, summaries and file names.
 */
#include "passes/pass_exports.h"

#include "app/alerts/notification_service.h"
#include "app/catalogue/satellite_defaults.h"
#include "app/settings/preference_keys.h"
#include "passes/pass_search.h"
#include "platform/clock.h"

#include "support/fake_alert_scheduler.h"
#include "support/fake_n2yo_server.h"
#include "support/local_zone.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <memory>

using Page = PassExports::Page;

namespace {

// 13:00 in Berlin.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);

// AOS 15:05:09 and LOS 15:14:14 Berlin time, with a peak of 45 degrees.
PassRecord issPass() {
    return PassRecord::parse(R"({"satellite_name": "ISS", "start": "2025-03-01T14:05:09.000Z",
        "end": "2025-03-01T14:14:14Z", "pass": {"az_el_time": [[120,0],[180,45],[240,0]]}})");
}

// A one-satellite context for a search that started on 01-03-2025 at 15:05 local time and covers
// six hours.
PassExports::Context oneSat(const QString& sat, PassRecordList passes) {
    PassExports::Context c;
    c.page = Page::OneSat;
    c.satellite = sat;
    c.grid = "40.7128,-74.0060";
    c.date = "01-03-2025";
    c.time = "15:05";
    c.durationHours = 6;
    c.passes = std::move(passes);
    return c;
}

// The same context on the many-satellite page, with the satellite left empty because each row
// names its own.
PassExports::Context manySats(PassRecordList passes) {
    PassExports::Context c = oneSat(QString(), std::move(passes));
    c.page = Page::ManySats;
    return c;
}

// A copy of issPass under another name and without the pass block, so its azimuths are missing.
// The maximum elevation is set only when one is given.
PassRecord named(const QString& name, std::optional<double> maxElevation = {}) {
    PassRecord r = issPass();
    r["satellite_name"] = name.toStdString();
    r.erase("pass");
    if (maxElevation)
        r["max_elevation"] = *maxElevation;
    return r;
}

// A CSV that ends in a line feed splits into one empty trailing element, so element 1 is the first
// pass.
QStringList lines(const QString& csv) {
    return csv.split('\n');
}

} // namespace

class tst_PassExports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::reset(); }

    void csvOfOnePass();
    void csvRowsOfManySats();
    void csvMissingValuesAreNa();
    void csvNamesKeepBlanksInCapitals_data();
    void csvNamesKeepBlanksInCapitals();
    void elevationTieRoundsUp();
    void summaries();
    void shareTextsAndSubjects();
    void fileNames();
    void sheetHeaderTexts();
    void failureMessagesInOrder_data();
    void failureMessagesInOrder();
    void selectorChangeAfterTheSearchChangesNothing();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_PassExports::csvOfOnePass() {
    const QString csv = PassExports::_generatePassPredictionsCsv(oneSat("ISS", {issPass()}));
    // One row holds the local date and times in Berlin (UTC+1), then the same in UTC. The duration
    // is 14:14:14 minus 14:05:09, giving 9m 5s. The time until AOS from 12:00:00Z is 2h 5m 9s,
    // shown as 2h 5m. The row ends with the ISS preset's mode, tone and frequencies.
    QCOMPARE(csv, PassExports::csvHeader + "\n" +
                      "1,ISS,01-03-2025,15:05:09,15:14:14,01-03-2025,14:05:09,14:14:14,9m 5s,"
                      "2h 5m,45.0,Good,120.0,SE,240.0,SW,FM,67.0,145.990,437.800\n");
    QCOMPARE(PassExports::csvHeader,
             QString("Pass_No,Sat,Date_local,AOS_local,LOS_local,Date_utc,AOS_utc,LOS_utc,Dur,"
                     "Time_Until,Max_El,Qual,AOS_Az,AOS_Dir,LOS_Az,LOS_Dir,Mode,Tone,TX,RX"));
    // n passes give n + 1 lines, each ending in a line feed.
    const QString three =
        PassExports::_generatePassPredictionsCsv(oneSat("ISS", {issPass(), issPass(), issPass()}));
    QVERIFY(three.endsWith('\n'));
    QCOMPARE(three.count('\n'), 4);
    // Rows are numbered from 1, so the third row starts with 3.
    QVERIFY(lines(three)[3].startsWith("3,ISS,"));
    // With no passes, the output is still the header line.
    QCOMPARE(PassExports::_generatePassPredictionsCsv(oneSat("ISS", {})),
             PassExports::csvHeader + "\n");
}

void tst_PassExports::csvRowsOfManySats() {
    PassRecord nameless = issPass();
    nameless.erase("satellite_name");
    const QString csv = PassExports::_generatePassPredictionsCsv(
        manySats({issPass(), named("AO-91"), nameless, named("NoSuchSat")}));
    const QStringList rows = lines(csv);
    // A named row that has a preset ends with its mode, tone, TX and RX.
    QVERIFY(rows[1].startsWith("1,ISS,"));
    QVERIFY(rows[1].endsWith(",FM,67.0,145.990,437.800"));
    QVERIFY(rows[2].startsWith("2,AO-91,"));
    // The row's own name, even empty; a name without a preset has none.
    QVERIFY(rows[3].startsWith("3,,"));
    QVERIFY(rows[3].endsWith(",N/A,N/A,N/A,N/A"));
    QVERIFY(rows[4].startsWith("4,NoSuchSat,"));
    QVERIFY(rows[4].endsWith(",N/A,N/A,N/A,N/A"));
}

void tst_PassExports::csvMissingValuesAreNa() {
    PassRecord bare = PassRecord::parse(R"({"start": "2025-03-01T14:05:09Z"})");
    const QStringList row =
        lines(PassExports::_generatePassPredictionsCsv(oneSat("ISS", {bare})))[1].split(',');
    // The row keeps twenty columns when values are missing, so no value adds a comma. A missing
    // quality reads Unknown rather than N/A.
    QCOMPARE(row.size(), 20);
    QCOMPARE(row[4], "N/A");  // LOS_local
    QCOMPARE(row[8], "N/A");  // Dur
    QCOMPARE(row[10], "N/A"); // Max_El
    QCOMPARE(row[11], "Unknown");
    QCOMPARE(row.mid(12, 4), QStringList({"N/A", "N/A", "N/A", "N/A"}));
}

void tst_PassExports::csvNamesKeepBlanksInCapitals_data() {
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QString>("sat");
    QTest::newRow("blanks and brackets") << "LILACSAT-2 (CAS-3H)"
                                         << "LILACSAT-2 (CAS-3H)";
    QTest::newRow("mixed case") << "Sakhacube (RS18S)"
                                << "SAKHACUBE (RS18S)";
}

void tst_PassExports::csvNamesKeepBlanksInCapitals() {
    QFETCH(QString, searched);
    QFETCH(QString, sat);
    // What the search keeps as its satellite.
    const auto context = oneSat(searched.trimmed().toUpper(), {issPass()});
    // Blanks, brackets and capitals pass unchanged into the CSV name, the file name and the
    // subject.
    QVERIFY(lines(PassExports::_generatePassPredictionsCsv(context))[1].startsWith("1," + sat +
                                                                                   ",01-03-2025"));
    QCOMPARE(PassExports::csvFileName(context, kNow),
             sat + "_Pass_Predictions_20250301_130000.csv");
    QCOMPARE(PassExports::subject(context), sat + " Pass Predictions - 1 Passes");
}

void tst_PassExports::elevationTieRoundsUp() {
    PassRecord r = named("ISS", 12.25);
    const QStringList row =
        lines(PassExports::_generatePassPredictionsCsv(oneSat("ISS", {r})))[1].split(',');
    // 12.25 rounds half up to 12.3.
    QCOMPARE(row[10], "12.3");
    QCOMPARE(row[11], "Poor");
}

void tst_PassExports::summaries() {
    // On the one-satellite page, passes are counted by quality. Passes with no elevation count as
    // Unknown, and 60 and 55 are both Excellent. The output order is not the input order.
    QCOMPARE(PassExports::_generatePassSummaryText(oneSat("ISS", {issPass()})),
             "Quality Breakdown:\n- Good: 1 passes\n");
    QCOMPARE(PassExports::_generatePassSummaryText(oneSat(
                 "ISS", {named("ISS"), named("ISS", 60), named("ISS", 10), named("ISS", 55)})),
             "Quality Breakdown:\n- Excellent: 2 passes\n- Poor: 1 passes\n- Unknown: 1 passes\n");
    PassRecord nameless = issPass();
    nameless.erase("satellite_name");
    // On the many-satellite page, passes are counted by name in order of first appearance, and the
    // nameless row is not listed.
    QCOMPARE(PassExports::_generatePassSummaryText(
                 manySats({named("AO-91"), issPass(), nameless, named("AO-91")})),
             "Passes by Satellite:\n- AO-91: 2 passes\n- ISS: 1 passes\n");
    // Either page with no passes gives one fixed text, with no trailing newline.
    QCOMPARE(PassExports::_generatePassSummaryText(oneSat("ISS", {})), "No passes found");
    QCOMPARE(PassExports::_generatePassSummaryText(manySats({})), "No passes found");
}

void tst_PassExports::shareTextsAndSubjects() {
    const auto one = oneSat("ISS", {issPass()});
    // The one-satellite text names the satellite. The export date is the local time, 13:00:00. The
    // summary is followed by two line feeds before the closing line.
    QCOMPARE(PassExports::csvShareText(one, Clock::now()),
             "ISS Pass Predictions Export\n\nExport Details:\n- Satellite: ISS\n"
             "- Location: 40.7128,-74.0060\n- Total Passes: 1\n- Export Date: 2025-03-01 13:00:00\n"
             "- File Format: CSV\n\nSummary:\nQuality Breakdown:\n- Good: 1 passes\n"
             "\n\nUse this data to plan your satellite tracking sessions!");
    auto many = manySats({issPass(), named("AO-91")});
    many.grid = " JO62 "; // untrimmed, as typed
    // The many-satellite text has a Period made of date, time and duration in place of a
    // satellite, and it keeps the grid exactly as typed.
    QCOMPARE(PassExports::csvShareText(many, Clock::now()),
             "Satellite Pass Predictions Export\n\nExport Details:\n- Location:  JO62 \n"
             "- Period: 01-03-2025 15:05 + 6 hours\n- Total Passes: 2\n"
             "- Export Date: 2025-03-01 13:00:00\n- File Format: CSV\n\nSummary:\n"
             "Passes by Satellite:\n- ISS: 1 passes\n- AO-91: 1 passes\n"
             "\n\nUse this data to plan your satellite tracking sessions!");
    QCOMPARE(PassExports::subject(one), "ISS Pass Predictions - 1 Passes");
    QCOMPARE(PassExports::subject(many), "Satellite Pass Predictions - 2 Passes");
    QCOMPARE(PassExports::imageShareText(one, Clock::now()),
             "ISS Pass Predictions\n\nTotal Passes: 1\nExport Date: 2025-03-01 13:00:00");
    QCOMPARE(PassExports::imageShareText(many, Clock::now()),
             "Multi-Satellite Pass Predictions\n\nTotal Passes: 2\nExport Date: 2025-03-01 "
             "13:00:00");
}

void tst_PassExports::fileNames() {
    const auto one = oneSat("ISS", {issPass()});
    const auto many = manySats({issPass()});
    // Names are stamped with local 13:00:00. The many-satellite prefix differs between the CSV
    // (Satellite_) and the image (Multi_Satellite_).
    QCOMPARE(PassExports::csvFileName(one, Clock::now()),
             "ISS_Pass_Predictions_20250301_130000.csv");
    QCOMPARE(PassExports::imageFileName(one, Clock::now()),
             "ISS_Pass_Predictions_20250301_130000.png");
    QCOMPARE(PassExports::csvFileName(many, Clock::now()),
             "Satellite_Pass_Predictions_20250301_130000.csv");
    QCOMPARE(PassExports::imageFileName(many, Clock::now()),
             "Multi_Satellite_Pass_Predictions_20250301_130000.png");
    // A stored name cannot lead the file out of its folder.
    QCOMPARE(PassExports::csvFileName(oneSat("../X", {}), Clock::now()),
             "_._X_Pass_Predictions_20250301_130000.csv");
}

void tst_PassExports::sheetHeaderTexts() {
    // 1 and 0 take Pass; 2 takes Passes.
    QCOMPARE(PassExports::passCountText(1), "1 Pass");
    QCOMPARE(PassExports::passCountText(2), "2 Passes");
    QCOMPARE(PassExports::passCountText(0), "0 Pass");
    auto context = oneSat("ISS", {issPass()});
    QCOMPARE(PassExports::sheetTitle(context), "ISS Pass Summary");
    QCOMPARE(PassExports::sheetTitle(manySats({})), "Summary");
    // The start is the context's local date and time (15:05 in Berlin) converted to UTC, and the
    // end is six hours later. The export date, by contrast, is shown in local time.
    QCOMPARE(PassExports::sheetStartUtc(context), "Mar 01, 2025 14:05");
    QCOMPARE(PassExports::sheetEndUtc(context), "Mar 01, 2025 20:05");
    QCOMPARE(PassExports::sheetExportDate(Clock::now()), "Mar 01, 2025 13:00");
    // A time that cannot be parsed makes both start and end N/A.
    context.time = "soon";
    QCOMPARE(PassExports::sheetStartUtc(context), "N/A");
    QCOMPARE(PassExports::sheetEndUtc(context), "N/A");
}

void tst_PassExports::failureMessagesInOrder_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("image");
    // The error text is matched case-sensitively, in a fixed order: file_creation first, then
    // permission, then space or storage. The image messages single out only render_context and
    // image_conversion; any other error gives the same image message.
    const QString creation = "Unable to create export file. Please check storage permissions";
    const QString permission =
        "Storage permission denied. Please enable storage access in Settings";
    const QString space = "Not enough storage space. Please free up some space and try again";
    const QString other = "Export failed. Please try again";
    const QString image = "Failed to share image";
    QTest::newRow("file_creation first")
        << "file_creation: permission denied, no space" << creation << image;
    QTest::newRow("permission") << "permission denied" << permission << image;
    QTest::newRow("space") << "no space left on device" << space << image;
    QTest::newRow("storage") << "storage is full" << space << image;
    QTest::newRow("case-sensitive") << "Permission denied" << other << image;
    QTest::newRow("none") << "broken pipe" << other << image;
    QTest::newRow("render_context")
        << "render_context" << other << "Unable to generate image. Please try again";
    QTest::newRow("image_conversion")
        << "image_conversion" << other << "Failed to create image. Please try again";
}

void tst_PassExports::failureMessagesInOrder() {
    QFETCH(QString, error);
    QFETCH(QString, csv);
    QFETCH(QString, image);
    QCOMPARE(PassExports::csvFailureMessage(error), csv);
    QCOMPARE(PassExports::imageFailureMessage(error), image);
}

void tst_PassExports::selectorChangeAfterTheSearchChangesNothing() {
    TempStore store;
    store.credentials()->values.insert(PrefKeys::n2yoApiKey, "KEY");
    FakeAlertScheduler scheduler;
    NotificationService notifications{&scheduler};
    FakeN2YOServer server;
    server.start();
    N2YOService service;
    service.setBaseUrl(server.baseUrl());
    const qint64 aos = kNow.toSecsSinceEpoch() + 7509; // 14:05:09Z
    // The fake server answers every request with one ISS pass starting at 14:05:09Z.
    server.setDefaultReply(FakeN2YOServer::Reply::json(FakeN2YOServer::radioPassesBody(
        25544, "ISS",
        {FakeN2YOServer::Pass{aos, aos + 300, aos + 545, 120.0, 180.0, 240.0, 45.0}})));
    QWidget page;
    OneSatSearch search(&service, &page, &notifications);
    // Typed in lower case with a trailing blank; the searched satellite is kept as ISS.
    search.setSatelliteText("iss ");
    search.setGridText("40.7128,-74.0060");
    search.setDateText("01-03-2025");
    search.setTimeText("14:00");
    search._submitRequest();
    // Waits up to ten seconds for the reply to load.
    QVERIFY(QTest::qWaitFor([&] { return !search.isLoading(); }, 10000));
    QCOMPARE(search.passes().size(), 1);

    // The form is changed after the search. The context keeps the searched satellite, while the
    // grid is read from the form.
    search.setSatelliteText("AO-91");
    search.setGridText("JO62");
    const auto context = PassExports::of(search);
    QCOMPARE(context.satellite, "ISS");
    QCOMPARE(context.grid, "JO62"); // the form is read as it stands
    QVERIFY(lines(PassExports::_generatePassPredictionsCsv(context))[1].startsWith("1,ISS,"));
    QCOMPARE(PassExports::subject(context), "ISS Pass Predictions - 1 Passes");
    QCOMPARE(PassExports::csvFileName(context, Clock::now()),
             "ISS_Pass_Predictions_20250301_130000.csv");
}

SKELVOR_TEST_MAIN(tst_PassExports)
#include "tst_pass_exports.moc"
