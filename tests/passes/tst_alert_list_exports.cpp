/*
 * Checks the export helpers behind the scheduled-alert list: CSV and JSON text built from
 * ScheduledNotification values, file names, subjects and share texts, the parameter sets of the
 * four exports, the mapping of image errors to user messages, and the sweep of stale temporary
 * files. A LocalZone for Europe/Berlin is held from initTestCase to cleanupTestCase, so the local
 * and UTC columns differ by one hour in March and two in July. The generators are called directly
 * with alerts built from iss(), so each expected string is a whole, byte-exact row or document.
 */
#include "passes/alert_list_exports.h"

#include "platform/app_paths.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The reference alert: AOS 07:04 local on 5 March, which is 06:04 UTC, with a 5-minute lead, so
// notificationTime is 06:59 local. An elevation of 49.96 is shown as 50.0° in the CSV but kept as
// 49.96 in the JSON, and the tests compare both to pin down where rounding happens.
ScheduledNotification iss() {
    ScheduledNotification a;
    a.id = "42";
    a.satelliteName = "ISS";
    a.aosTime = QDateTime(QDate(2025, 3, 5), QTime(7, 4), Qt::LocalTime);
    a.notificationTime = a.aosTime.addSecs(-300);
    a.maxElevation = 49.96;
    a.aosAzimuth = 120;
    a.losAzimuth = 240;
    a.duration = "9m 5s";
    a.minutesBefore = 5;
    return a;
}

} // namespace

class tst_AlertListExports : public QObject {
    Q_OBJECT
private slots:
    // The zone object lives for the whole test case, so every slot runs in Berlin time and the
    // timestamps in expected names and rows stay fixed.
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }

    void csvAndJsonOfOneAlert();
    void roundingAndPresetlessSatellite();
    void localMidnightIsStillYesterdayInUtc();
    void csvHasOneLinePerAlertPlusHeader();
    void namesSubjectsAndShareTexts();
    void parametersOfTheFourExports();
    void imageFailureMessagesInOrder_data();
    void imageFailureMessagesInOrder();
    void sweepTakesOldCsvAndPngButNeverTheJson();

private:
    std::unique_ptr<LocalZone> m_zone;
};

// One alert traced through both formats. The CSV rounds elevation and azimuths to one decimal with
// a degree sign and writes AOS as day-month-year local time and as year-month-day UTC time with
// seconds. The JSON keeps the raw numbers and gives alertBefore as the number 5 rather than "5
// min". TX, RX, Mode and Tone are filled in although the alert sets none of them.
void tst_AlertListExports::csvAndJsonOfOneAlert() {
    const QString csv = AlertListExports::_generateCsvContent({iss()});
    QCOMPARE(csv, "Satellite,AOS Local Time,AOS UTC Time,Duration,Max Elevation,AOS Azimuth,"
                  "LOS Azimuth,Pass Quality,Alert Before,TX,RX,Mode,Tone\n"
                  "ISS,05-03-2025 07:04,2025-03-05 06:04:00,9m 5s,50.0°,120.0°,240.0°,Good,5 min,"
                  "145.990,437.800,FM,67.0\n");
    // The degree sign is two bytes of UTF-8 in the file.
    QVERIFY(csv.toUtf8().contains("50.0\xC2\xB0"));
    QCOMPARE(AlertListExports::_generateJsonContent({iss()}),
             R"([{"satellite":"ISS","aosLocalTime":"05-03-2025 07:04","aosUtcTime":)"
             R"("2025-03-05 06:04:00","duration":"9m 5s","maxElevation":49.96,"aosAzimuth":)"
             R"(120.0,"losAzimuth":240.0,"passQuality":"Good","alertBefore":5,"tx":"145.990",)"
             R"("rx":"437.800","mode":"FM","tone":"67.0"}])");
    // An empty list still gives a valid JSON array, not an empty string.
    QCOMPARE(AlertListExports::_generateJsonContent({}), "[]");
}

// Values on a rounding edge: 12.25 shows as 12.3° and 0.1 + 0.2 as 0.3° in the CSV, while the JSON
// prints the full double 0.30000000000000004. A name with no preset gets the quality Poor at
// 12.25° and N/A in all four radio columns in both formats.
void tst_AlertListExports::roundingAndPresetlessSatellite() {
    ScheduledNotification a = iss();
    a.satelliteName = "NOPRESET-1";
    a.maxElevation = 12.25;
    a.aosAzimuth = 0.1 + 0.2; // shortest form that reads back, not a rounded one
    const QStringList row = AlertListExports::_generateCsvContent({a}).split('\n').at(1).split(',');
    QCOMPARE(row.at(4), "12.3°");
    QCOMPARE(row.at(5), "0.3°");
    QCOMPARE(row.at(7), "Poor");
    QCOMPARE(row.mid(9), (QStringList{"N/A", "N/A", "N/A", "N/A"}));
    const QString json = AlertListExports::_generateJsonContent({a});
    QVERIFY2(json.contains(R"("maxElevation":12.25,"aosAzimuth":0.30000000000000004,)"),
             qPrintable(json));
    QVERIFY(json.endsWith(R"("tx":"N/A","rx":"N/A","mode":"N/A","tone":"N/A"}])"));
}

// At 00:20 local on 5 March, Berlin at UTC+1 gives 23:20 UTC on 4 March, so the two time columns
// fall on different dates. In July, 01:59:30 local becomes 23:59:30 UTC on 30 June.
void tst_AlertListExports::localMidnightIsStillYesterdayInUtc() {
    ScheduledNotification a = iss();
    a.aosTime = QDateTime(QDate(2025, 3, 5), QTime(0, 20), Qt::LocalTime);
    const QStringList row = AlertListExports::_generateCsvContent({a}).split('\n').at(1).split(',');
    QCOMPARE(row.at(1), "05-03-2025 00:20");
    QCOMPARE(row.at(2), "2025-03-04 23:20:00");
    // Summer time: two hours.
    a.aosTime = QDateTime(QDate(2025, 7, 1), QTime(1, 59, 30), Qt::LocalTime);
    QCOMPARE(AlertListExports::aosUtcText(a), "2025-06-30 23:59:30");
}

void tst_AlertListExports::csvHasOneLinePerAlertPlusHeader() {
    QList<ScheduledNotification> alerts;
    for (int i = 0; i < 4; ++i) {
        ScheduledNotification a = iss();
        a.aosTime = a.aosTime.addSecs(3600 * i);
        alerts << a;
    }
    const QString csv = AlertListExports::_generateCsvContent(alerts);
    QCOMPARE(csv.count('\n'), 5);
    QVERIFY(csv.endsWith('\n'));
    QVERIFY(csv.split('\n').at(4).startsWith("ISS,05-03-2025 10:04,2025-03-05 09:04:00,"));
    QCOMPARE(AlertListExports::_generateCsvContent({}), AlertListExports::csvHeader + "\n");
}

// File names stamp the local time as year, month, day, underscore, then hours, minutes and
// seconds, so 06:07:08 on 5 March gives 20250305_060708. The JSON name carries no stamp. Subjects
// say "Passes" even for one pass, and the email text is the plain share text with an attachment
// list added.
void tst_AlertListExports::namesSubjectsAndShareTexts() {
    const QDateTime now(QDate(2025, 3, 5), QTime(6, 7, 8), Qt::LocalTime);
    QCOMPARE(AlertListExports::csvFileName(now), "notifications_20250305_060708.csv");
    QCOMPARE(AlertListExports::imageFileName(now), "Scheduled_Notifications_20250305_060708.png");
    QCOMPARE(AlertListExports::jsonFileName, "notifications.json");
    QCOMPARE(AlertListExports::csvSubject(1), "Scheduled Notifications CSV - 1 Passes");
    QCOMPARE(AlertListExports::jsonSubject(1), "Scheduled Notifications JSON - 1 Passes");
    QCOMPARE(AlertListExports::subject(1), "Scheduled Notifications - 1 Passes");
    const QString t = "Scheduled Satellite Pass Notifications\n\nTotal Notifications: 2\n"
                      "Export Date: 2025-03-05 06:07:08";
    QCOMPARE(AlertListExports::shareText(2, now), t);
    QCOMPARE(AlertListExports::emailShareText(2, now),
             t + "\n\nAttached files:\n- CSV format for spreadsheet applications\n- JSON format "
                 "for data processing");
}

// The three text exports share one policy and differ only in their messages and files. The image
// export checks its output, deletes it on failure, waits 500 ms to settle and writes its file
// through a writer function.
void tst_AlertListExports::parametersOfTheFourExports() {
    const QDateTime now(QDate(2025, 3, 5), QTime(6, 7, 8), Qt::LocalTime);
    const QList<ScheduledNotification> alerts{iss()};
    const auto csv = AlertListExports::csvParameters(alerts, now);
    const auto json = AlertListExports::jsonParameters(alerts, now);
    const auto email = AlertListExports::emailParameters(alerts, now);
    QWidget page;
    const auto image = AlertListExports::imageParameters(alerts, now, &page, {});

    // Text exports: unchecked, kept on failure and when sharing is unavailable, messages with
    // the export's own prefix.
    for (const auto* p : {&csv, &json, &email}) {
        QVERIFY(!p->empty);
        QCOMPARE(p->emptyMessage, "No notifications to export");
        QVERIFY(!p->verify);
        QVERIFY(!p->deleteOnFailure);
        // For the text exports unavailableMessage converts to false; the image export's version
        // takes the saved file path and puts it into its message.
        QVERIFY(!p->unavailableMessage);
        QCOMPARE(p->dismissedMessage, "Share cancelled");
        QCOMPARE(p->settleDelayMs, 0);
    }
    QCOMPARE(csv.failureMessage("disk on fire"), "Failed to share CSV: disk on fire");
    QCOMPARE(json.failureMessage("x"), "Failed to share JSON: x");
    QCOMPARE(email.failureMessage("x"), "Failed to share via email: x");
    QCOMPARE(csv.successMessage, "CSV shared successfully");
    QCOMPARE(json.successMessage, "JSON shared successfully");
    QCOMPARE(email.successMessage, "Files shared successfully");
    // The email export carries two files, the stamped CSV and the fixed-name JSON, and the JSON
    // file's bytes equal the generator's output in UTF-8.
    QCOMPARE(email.files.size(), 2);
    QCOMPARE(email.files.at(0).name(now), "notifications_20250305_060708.csv");
    QCOMPARE(email.files.at(1).name(now), "notifications.json");
    QCOMPARE(email.files.at(1).text(), AlertListExports::_generateJsonContent(alerts).toUtf8());

    QVERIFY(image.verify);
    QVERIFY(image.deleteOnFailure);
    QCOMPARE(image.settleDelayMs, 500);
    QVERIFY(image.files.first().writer);
    QCOMPARE(image.dismissedMessage, "Export cancelled");
    QCOMPARE(image.successMessage, "Notifications exported and shared successfully");
    QCOMPARE(image.unavailableMessage("/tmp/x.png"),
             "Sharing unavailable. Image saved to: /tmp/x.png");

    // An empty alert list sets the empty flag on both a text export and the image export, paired
    // with the "No notifications to export" message checked above.
    QVERIFY(AlertListExports::csvParameters({}, now).empty);
    QVERIFY(AlertListExports::imageParameters({}, now, &page, {}).empty);
}

// The rows pin the order in which error texts are matched. "file_creation (permission denied)"
// contains "permission" yet gets the file message, and "image_conversion; no space" gets the
// conversion message rather than the storage-space one. "Permission" with a capital P falls
// through to the generic text, so the matching is case-sensitive.
void tst_AlertListExports::imageFailureMessagesInOrder_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("render") << "render_context"
                            << "Unable to generate image. Please try again";
    QTest::newRow("conversion") << "image_conversion; no space"
                                << "Failed to create image. Please try again";
    QTest::newRow("file") << "file_creation (permission denied)"
                          << "Unable to save image file. Please check storage permissions";
    QTest::newRow("permission")
        << "permission denied"
        << "Storage permission denied. Please enable storage access in Settings";
    QTest::newRow("space") << "no space left on the storage"
                           << "Not enough storage space. Please free up some space and try again";
    QTest::newRow("storage") << "storage full"
                             << "Not enough storage space. Please free up some space and try again";
    QTest::newRow("case counts") << "Permission"
                                 << "Export failed. Please try again later";
    QTest::newRow("other") << "boom"
                           << "Export failed. Please try again later";
}

void tst_AlertListExports::imageFailureMessagesInOrder() {
    QFETCH(QString, error);
    QFETCH(QString, message);
    QCOMPARE(AlertListExports::imageFailureMessage(error), message);
}

// Creates six files in the app temp folder. Five are stamped one hour old and
// "notifications_fresh.csv" 3599 seconds old. Exactly two must go, the stamped CSV and the stamped
// PNG. The JSON, the ".png.txt" file, the CSV with another prefix and the fresh file must all
// stay.
void tst_AlertListExports::sweepTakesOldCsvAndPngButNeverTheJson() {
    const QString folder = AppPaths::tempFolder();
    QVERIFY(!folder.isEmpty());
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime old = now.addSecs(-3600);
    const QStringList names{"notifications_20250101_000000.csv",
                            "Scheduled_Notifications_20250101_000000.png",
                            "notifications.json",
                            "notifications_20250101_000000.png.txt",
                            "other_20250101.csv",
                            "notifications_fresh.csv"};
    for (const QString& name : names) {
        QFile file(folder + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // The file is opened again because QFileDevice::setFileTime works only on an open file.
        // The first open and write create the file with its content.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(name == "notifications_fresh.csv" ? now.addSecs(-3599) : old,
                                 QFileDevice::FileModificationTime));
    }
    // The sweep returns how many files it removed. The same now is passed in that the ages were
    // set from, so the one-hour stamps are measured against the same instant.
    QCOMPARE(StaleFileSweep::sweep(folder, AlertListExports::sweepPattern(), now), 2);
    QVERIFY(!QFile::exists(folder + "/" + names.at(0)));
    QVERIFY(!QFile::exists(folder + "/" + names.at(1)));
    for (const QString& kept : names.mid(2))
        QVERIFY2(QFile::exists(folder + "/" + kept), qPrintable(kept));
}

SKELVOR_TEST_MAIN(tst_AlertListExports)
#include "tst_alert_list_exports.moc"
