/*
 * Checks how the compass dialog builds its subtitle, share text and file names, how it takes
 * values from a pass record or a scheduled alert, and how its share and gallery-save flows behave.
 * Every test runs under a fixed clock at kNow and a Berlin local zone, with dark mode on and the
 * app temp folder wiped, so file names, times and file-existence checks are predictable. The
 * Fixture shows the dialog over an 800x640 host and records every messageShown text. waitIdle
 * polls isProcessing, so a test can wait for an asynchronous share or save to end. With hold set,
 * FakeShareService keeps a request pending until the test settles it with answer.
 */
#include "passes/compass_dialog.h"

#include "app/alerts/notification_model.h"
#include "app/settings/preference_keys.h"
#include "app/theme/global_flags.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/preferences.h"

#include "support/fake_share_service.h"
#include "support/local_zone.h"
#include "support/temp_store.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

using Outcome = ShareService::Outcome;

namespace {

// 13:00 in Berlin; the timestamp of every file is "20261214_130000".
const QDateTime kNow = QDateTime::fromString("2026-12-14T12:00:00Z", Qt::ISODate);
const QString kStamp = QStringLiteral("20261214_130000");

// An ISS pass rising at 120°, setting at 240° and peaking at 45°, with three az/el samples. The
// AOS is 12:30Z converted to local time, so in Berlin it shows as 13:30. With withAos false,
// aosTime stays empty.
CompassDialog::Values issValues(bool withAos = true) {
    CompassDialog::Values v;
    v.aosAzimuth = 120;
    v.losAzimuth = 240;
    v.maxElevation = 45;
    v.azElTime = PassRecord::parse("[[120,0],[180,45],[240,0]]");
    v.satelliteName = "ISS";
    if (withAos)
        v.aosTime = QDateTime::fromString("2026-12-14T12:30:00Z", Qt::ISODate).toLocalTime();
    v.location = "LL93eo33";
    return v;
}

// A shown dialog and the messages it shows.
struct Fixture {
    // The host is shown before the dialog so the dialog opens over a visible window. The lambda
    // captures this, so messages collects only while the Fixture lives.
    explicit Fixture(CompassDialog::Values values = issValues())
        : dialog(new CompassDialog(std::move(values), host.get())) {
        host->resize(800, 640);
        host->show();
        QObject::connect(dialog.data(), &CompassDialog::messageShown,
                         [this](const QString& m) { messages << m; });
        dialog->show();
    }
    // Deletes through the QPointer. If a test already deleted the dialog, data() is null and the
    // delete does nothing.
    ~Fixture() { delete dialog.data(); }

    // Gives up after 5 s and returns false, so callers wrap it in QVERIFY.
    bool waitIdle() const {
        return QTest::qWaitFor([this] { return !dialog->isProcessing(); }, 5000);
    }
    static QString temp(const QString& name) { return AppPaths::tempFolder() + "/" + name; }

    // Declared before dialog, because members are built in declaration order and the dialog's
    // initializer parents it to this host.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    QPointer<CompassDialog> dialog;
    QStringList messages;
};

} // namespace

class tst_CompassDialog : public QObject {
    Q_OBJECT
private slots:
    // One zone for the whole case, so every local-time conversion uses Berlin offsets.
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    // Wiping the temp folder lets each test assert that its own export files exist or are gone.
    void init() {
        Clock::setFixed(kNow);
        isDarkMode = true;
        QDir(AppPaths::tempFolder()).removeRecursively();
    }
    void cleanup() {
        Clock::reset();
        isDarkMode = false;
    }

    void texts_data();
    void texts();
    void valuesOfAPassCardAndAnAlert();
    void shareOutcomes_data();
    void shareOutcomes();
    void closedWhileSharing();
    void galleryNamesAndReplies();
    void closesWithButtonEscOrClickOutside();

private:
    std::unique_ptr<LocalZone> m_zone;
};

// With an AOS, the subtitle shows the local date and time (13:30) and the share text shows UTC
// (12:30 UTC). Without one, both stop after the trailing separator.
void tst_CompassDialog::texts_data() {
    QTest::addColumn<bool>("withAos");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("shareText");
    QTest::newRow("aos") << true << "LL93eo33 - 14/12/2026 - 13:30"
                         << "ISS Pass - 14/12/2026 - 12:30 UTC";
    QTest::newRow("no aos") << false << "LL93eo33 - "
                            << "ISS Pass - ";
}

void tst_CompassDialog::texts() {
    QFETCH(bool, withAos);
    QFETCH(QString, subtitle);
    QFETCH(QString, shareText);
    CompassDialog dialog(issValues(withAos));
    QCOMPARE(dialog.subtitle(), subtitle);
    QCOMPARE(dialog.shareText(), shareText);
    // Both names take the time as an argument, so kNow yields kStamp whatever the clock says. Only
    // the gallery name is capitalised and has no extension.
    QCOMPARE(dialog.shareFileName(kNow), "compass_ISS_" + kStamp + ".png");
    QCOMPARE(dialog.galleryName(kNow), "Compass_ISS_" + kStamp);
}

void tst_CompassDialog::valuesOfAPassCardAndAnAlert() {
    const PassRecord record = PassRecord::parse(R"({"start": "2026-12-14T12:31:00Z",
        "startUTC": "2026-12-14T12:30:00Z", "max_elevation": 12,
        "pass": {"az_el_time": [[120,0],[180,45],[240,0]]}})");
    // The location and satellite arguments carry surrounding spaces; the expected values are
    // trimmed.
    auto v = CompassDialog::fromPass(record, PassReading::NameRule::OneSat, "  LL93eo33 ", " iss ");
    QCOMPARE(v.satelliteName, "ISS"); // the record has none: the satellite field, in capitals
    QCOMPARE(v.location, "LL93eo33");
    QCOMPARE(v.aosAzimuth, std::optional<double>(120));
    QCOMPARE(v.losAzimuth, std::optional<double>(240));
    QCOMPARE(v.maxElevation, std::optional<double>(45)); // the samples win over the key
    QVERIFY(v.azElTime && v.azElTime->size() == 3);
    // The record has "start" at 12:31 and "startUTC" at 12:30. The result is 12:30, so startUTC is
    // the key read first.
    QCOMPARE(v.aosTime->toUTC(), QDateTime::fromString("2026-12-14T12:30:00Z", Qt::ISODate));
    // The AOS is held in local time, which is why the subtitle prints Berlin time.
    QCOMPARE(v.aosTime->timeSpec(), Qt::LocalTime);

    // The first present AOS key decides: unreadable there means no AOS at all.
    PassRecord broken = record;
    broken["startUTC"] = "not a time";
    broken["satellite_name"] = "AO-91";
    // Under ManySats the record's own satellite_name is used, and the "ignored" argument has no
    // effect.
    v = CompassDialog::fromPass(broken, PassReading::NameRule::ManySats, "JO62", "ignored");
    QVERIFY(!v.aosTime);
    QCOMPARE(v.satelliteName, "AO-91");

    // A temporary preference store, so the default grid written next does not leak into other
    // tests.
    TempStore store;
    Preferences::instance()->setString(PrefKeys::defaultGridLocation, "JO62qm");
    ScheduledNotification alert;
    alert.satelliteName = "SO-50";
    alert.aosTime = QDateTime(QDate(2026, 12, 14), QTime(15, 0));
    // An elevation of 0 must survive as a present value and not be treated as absent.
    alert.maxElevation = 0;
    alert.aosAzimuth = 10;
    alert.losAzimuth = 350;
    v = CompassDialog::fromAlert(alert);
    QCOMPARE(v.location, "JO62qm");
    QCOMPARE(v.maxElevation, std::optional<double>(0));
    // An alert carries no sample path, so the dialog gets only azimuths and elevation.
    QVERIFY(!v.azElTime);
    CompassDialog dialog(v);
    // The alert's 15:00 is already local and is shown unchanged.
    QCOMPARE(dialog.subtitle(), "JO62qm - 14/12/2026 - 15:00");
}

// In the last row an error text wins over a Succeeded outcome, and the message includes it.
void tst_CompassDialog::shareOutcomes_data() {
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("success") << Outcome::Succeeded << QString() << "Image shared successfully";
    QTest::newRow("dismissed") << Outcome::Dismissed << QString() << "Share cancelled";
    QTest::newRow("unavailable") << Outcome::Unavailable << QString() << "Sharing unavailable";
    QTest::newRow("error") << Outcome::Succeeded << "portal broke"
                           << "Error sharing image: portal broke";
}

void tst_CompassDialog::shareOutcomes() {
    QFETCH(Outcome, outcome);
    QFETCH(QString, error);
    QFETCH(QString, message);
    FakeShareService share;
    // Keeps the share pending so the busy state can be observed.
    share.hold = true;
    Fixture f;
    f.dialog->shareButton()->click();
    QVERIFY(f.dialog->isProcessing());
    QVERIFY(!f.dialog->shareButton()->isEnabled());
    QVERIFY(!f.dialog->saveButton()->isEnabled());
    // While busy, only Close stays usable.
    QVERIFY(f.dialog->closeButton()->isEnabled());
    // A second press while it runs starts nothing.
    f.dialog->_shareImage();
    f.dialog->_downloadImage();
    QVERIFY(QTest::qWaitFor([&] { return share.waiting() == 1; }, 5000));
    // Extra time for any second share start to surface before the call count is checked.
    QTest::qWait(200);
    QCOMPARE(share.calls.size(), 1);

    const auto& call = share.calls.first();
    const QString path = Fixture::temp("compass_ISS_" + kStamp + ".png");
    QCOMPARE(call.request.files, QStringList{path});
    QCOMPARE(call.request.text, "ISS Pass - 14/12/2026 - 12:30 UTC");
    // Unlike the notification list exports, the dialog sends no subject and no anchor.
    QVERIFY(call.request.subject.isEmpty());
    QVERIFY(!call.request.anchor);
    const QImage image = QImage::fromData(call.contents.first(), "PNG");
    // The exported image is 800x800, independent of the 800x640 host.
    QCOMPARE(image.size(), QSize(800, 800));
    // The export view on the dark panel, with the plot's grey centre dot in the disc.
    QCOMPARE(image.pixel(4, 4), QColor(0xFF1E2D3C).rgba());
    // The temp PNG exists only while the share is pending; whatever the outcome, it is removed
    // afterwards.
    QVERIFY(QFile::exists(path));

    share.answer(outcome, error);
    QVERIFY(f.waitIdle());
    QCOMPARE(f.messages, QStringList{message});
    QVERIFY(!QFile::exists(path));
    // Both buttons come back once processing ends.
    QVERIFY(f.dialog->shareButton()->isEnabled());
    QVERIFY(f.dialog->saveButton()->isEnabled());
}

// The dialog is closed and deleted while its share is still pending, and the answer arrives
// afterwards. No message may appear, yet the temp file must still be removed.
void tst_CompassDialog::closedWhileSharing() {
    FakeShareService share;
    share.hold = true;
    Fixture f;
    f.dialog->shareButton()->click();
    QVERIFY(QTest::qWaitFor([&] { return share.waiting() == 1; }, 5000));
    const QString path = share.calls.first().request.files.first();
    QVERIFY(QFile::exists(path));
    f.dialog->closeButton()->click();
    delete f.dialog.data();
    share.answer(Outcome::Succeeded, QString());
    // Lets any queued completion handling run before the checks.
    QTest::qWait(50);
    QVERIFY(f.messages.isEmpty());
    QVERIFY(!QFile::exists(path));
}

// A save first fails, then two saves of the same name succeed. The second gets a " (2)" suffix
// instead of overwriting the first.
void tst_CompassDialog::galleryNamesAndReplies() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QDir(pictures).removeRecursively();
    {
        // A file where the Pictures folder should be: the gallery answers false.
        QDir().mkpath(QFileInfo(pictures).path());
        // An empty file at the Pictures path keeps the folder from being created.
        QFile blocker(pictures);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Fixture f;
        f.dialog->saveButton()->click();
        // A save disables sharing while it runs.
        QVERIFY(!f.dialog->shareButton()->isEnabled());
        QVERIFY(f.waitIdle());
        QCOMPARE(f.messages, QStringList{"Failed to save to Gallery"});
        // Removing the blocker lets the next Fixture's saves create the folder.
        QVERIFY(QFile::remove(pictures));
    }
    Fixture f;
    f.dialog->saveButton()->click();
    QVERIFY(f.waitIdle());
    f.dialog->saveButton()->click();
    QVERIFY(f.waitIdle());
    QCOMPARE(f.messages, QStringList({"Image saved to Gallery", "Image saved to Gallery"}));
    const QString first = pictures + "/Compass_ISS_" + kStamp + ".png";
    QCOMPARE(QImage(first).size(), QSize(800, 800));
    QVERIFY(QFile::exists(pictures + "/Compass_ISS_" + kStamp + " (2).png"));
    // A save writes nothing to share.
    QVERIFY(QDir(AppPaths::tempFolder()).entryList(QDir::Files).isEmpty());
}

// Three ways to close the dialog: the Close button, which has initial focus, the Esc key, and a
// click on the host.
void tst_CompassDialog::closesWithButtonEscOrClickOutside() {
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
        QCOMPARE(f.dialog->focusWidget(), f.dialog->closeButton());
        f.dialog->closeButton()->click();
        QVERIFY(!f.dialog->isVisible());
    }
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
        QTest::keyClick(f.dialog, Qt::Key_Escape);
        QVERIFY(!f.dialog->isVisible());
    }
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
        // A click on the host at (5,5). The hide is polled because it may not happen
        // synchronously.
        QTest::mouseClick(f.host.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(QTest::qWaitFor([&] { return !f.dialog->isVisible(); }, 2000));
        // A message after closing is dropped.
        f.dialog->_showSnackBar("late");
        QVERIFY(f.messages.isEmpty());
    }
}

SKELVOR_TEST_MAIN(tst_CompassDialog)
#include "tst_compass_dialog.moc"
