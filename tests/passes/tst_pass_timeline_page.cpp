/*
 * Tests PassTimelinePage: its title and info values, one chart row per named satellite, and
 * exporting the whole chart as a PNG through a fake share service. It also checks the message for
 * each outcome and error, deleting the page mid-export, and the sweep of old timeline images.
 * Fixture builds and shows the page, collects messageShown texts, and swaps ExportRunner's
 * scheduler for one that stores each delayed task so a test can run it by hand. init fixes the
 * clock at kStart, turns dark mode on and empties the temp folder, so file checks see only files
 * made by the current test.
 */
#include "passes/pass_timeline_page.h"

#include "app/theme/global_flags.h"
#include "platform/app_paths.h"
#include "platform/busy_indicator.h"
#include "platform/clock.h"
#include "platform/navigator.h"
#include "platform/zoom_pan_view.h"

#include "support/fake_share_service.h"
#include "support/local_zone.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

#include <memory>

using Outcome = ShareService::Outcome;

namespace {

// The window 14:37 to 20:37 in Berlin; the clock stands at 14:37.
const QDateTime kStart(QDate(2025, 3, 1), QTime(14, 37));
// kStart is built without a zone, so it is local wall time, which is Berlin under LocalZone.
const QDateTime kEnd = kStart.addSecs(6 * 3600);

// Places a pass from fromMinute to toMinute minutes after kStart, written as UTC ISO text; a null
// name leaves satellite_name out.
PassRecord pass(const char* name, int fromMinute, int toMinute, double elevation) {
    PassRecord r = PassRecord::object();
    if (name)
        r["satellite_name"] = name;
    r["start"] = kStart.addSecs(fromMinute * 60).toUTC().toString(Qt::ISODate).toStdString();
    r["end"] = kStart.addSecs(toMinute * 60).toUTC().toString(Qt::ISODate).toStdString();
    r["max_elevation"] = elevation;
    return r;
}

// Two rows (AO-91 with three passes first), and a record without a name.
PassRecordList fivePasses() {
    return {pass("ISS", 20, 40, 60), pass("AO-91", 70, 80, 20), pass("AO-91", 130, 140, 35),
            pass(nullptr, 150, 160, 40), pass("AO-91", 200, 210, 10)};
}

// page is a QPointer, so after a test deletes the page it turns null, and the destructor's delete
// of a null pointer does nothing.
struct Fixture {
    explicit Fixture(PassRecordList passes = fivePasses())
        : page(new PassTimelinePage(std::move(passes), "LL93eo33", kStart, kEnd)) {
        page->resize(1024, 640);
        QObject::connect(page.data(), &PassTimelinePage::messageShown,
                         [this](const QString& m) { messages << m; });
        page->show();
        // Delayed tasks are stored with their delay instead of being run. The destructor passes an
        // empty function so that this lambda, which captures the fixture, does not outlive it.
        ExportRunner::setScheduler([this](int ms, std::function<void()> then) {
            delays << std::make_pair(ms, std::move(then));
        });
    }
    ~Fixture() {
        delete page.data();
        ExportRunner::setScheduler({});
    }
    bool waitIdle() const {
        return QTest::qWaitFor([this] { return !page->isExporting(); }, 20000);
    }
    // The name comes from Clock::now(), so with the clock at kStart it is
    // Pass_Timeline_20250301_143700.png.
    QString path() const {
        return AppPaths::tempFolder() + "/" + PassTimelinePage::exportFileName(Clock::now());
    }

    QPointer<PassTimelinePage> page;
    QStringList messages;
    QList<std::pair<int, std::function<void()>>> delays;
};

// Creates a one-byte file with the given modification time. A failing QVERIFY here returns only
// from touch, not from the calling test.
void touch(const QString& path, const QDateTime& modified) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush(); // a write at close would set the time again
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class tst_PassTimelinePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    void init() {
        Clock::setFixed(kStart);
        isDarkMode = true;
        QDir(AppPaths::tempFolder()).removeRecursively();
    }
    void cleanup() { Clock::reset(); }

    void titleInfoAndRows();
    void nothingNamedToChart();
    void exportsTheWholeChartWhateverTheZoom();
    void exportOutcomes_data();
    void exportOutcomes();
    void failureMessages_data();
    void failureMessages();
    void closedWhileExporting();
    void sweepsOldTimelineImages();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_PassTimelinePage::titleInfoAndRows() {
    Fixture f;
    QCOMPARE(f.page->topBar()->title(), "Timeline 01/03/25 14:37 - 01/03/25 20:37");
    QCOMPARE(f.page->infoValue("Location"), "LL93eo33");
    // The nameless record counts towards Passes, but only the two named satellites get rows and
    // colours.
    QCOMPARE(f.page->infoValue("Passes"), "5"); // the nameless record counts here
    QCOMPARE(f.page->infoValue("Satellites"), "2");
    QCOMPARE(f.page->legendLabels(), QStringList({"Excellent", "Good", "Fair", "Poor"}));
    QCOMPARE(f.page->passesBySatellite().at(0).name, "AO-91");
    QCOMPARE(f.page->passesBySatellite().at(1).name, "ISS");
    QCOMPARE(f.page->satelliteColorMap().value("ISS"), QColor(0xFF1E88E5));
    QCOMPARE(f.page->satelliteColorMap().value("AO-91"), QColor(0xFF43A047));
    QVERIFY(f.page->chartView());
    // This is the chart's logical size; the exported image is five times it, 11500 × 900.
    QCOMPARE(f.page->chart()->size(), QSize(2300, 180));
    QCOMPARE(f.page->shareButton()->toolTip(), "Share Timeline");
}

void tst_PassTimelinePage::nothingNamedToChart() {
    Fixture f({pass(nullptr, 20, 40, 60), pass(nullptr, 50, 60, 10)});
    QVERIFY(!f.page->chartView());
    QVERIFY(f.page->emptyLabel());
    QCOMPARE(f.page->emptyLabel()->text(), "No passes to display");
    QVERIFY(f.page->emptyLabel()->isVisible());
    QCOMPARE(f.page->infoValue("Passes"), "2");
    QCOMPARE(f.page->infoValue("Satellites"), "0");
}

void tst_PassTimelinePage::exportsTheWholeChartWhateverTheZoom() {
    FakeShareService share;
    share.hold = true;
    Fixture f;
    // A zoom factor of 10 is asked for, but the view stops at scale 4.
    f.page->chartView()->zoomAbout(QPointF(300, 200), 10.0);
    QCOMPARE(f.page->chartView()->scale(), 4.0);

    f.page->shareButton()->click();
    QVERIFY(f.page->isExporting());
    auto* action = qobject_cast<QStackedWidget*>(f.page->progressIndicator()->parentWidget());
    QCOMPARE(action->currentWidget(), f.page->progressIndicator());
    // A second export while one runs must not reach the share service. After the first call is
    // waiting, 50 ms more must still show only one call.
    f.page->_exportTimeline(); // ignored while one runs
    QVERIFY(QTest::qWaitFor([&] { return share.waiting() == 1; }, 20000));
    QTest::qWait(50);
    QCOMPARE(share.calls.size(), 1);

    const auto& call = share.calls.first();
    QCOMPARE(call.request.files, QStringList{f.path()});
    QCOMPARE(call.request.text, "Satellite Pass Timeline\nLocation: LL93eo33\n"
                                "Period: 01-03-2025 14:37 to 01-03-2025 20:37\nTotal Passes: 5");
    QCOMPARE(call.request.subject, "Satellite Pass Timeline");
    QVERIFY(call.request.anchor);
    const QImage image = QImage::fromData(call.contents.first(), "PNG");
    QCOMPARE(image.size(), QSize(11500, 900));
    // ISS's bar (row 1, +20 to +40 minutes, 60°) in green 200 at ×5, far outside the zoomed view.
    QCOMPARE(QColor(image.pixel(5 * 260, 5 * 110)), QColor(0xFFA5D6A7));
    // Far from any bar, the image shows the dark scheme's background, since init turns dark mode
    // on.
    QCOMPARE(QColor(image.pixel(5 * 1000, 5 * 5)), QColor(0xFF1E2D3C));

    share.answer(Outcome::Succeeded, QString());
    QVERIFY(f.waitIdle());
    // Once the run ends, the share button replaces the progress indicator again.
    QCOMPARE(action->currentWidget(), f.page->shareButton());
    QCOMPARE(f.messages, QStringList{"Timeline shared successfully"});
    // Kept for the receiving program, then deleted 15 s later.
    QVERIFY(QFile::exists(f.path()));
    QCOMPARE(f.delays.size(), 1);
    QCOMPARE(f.delays.first().first, 15000);
    // Running the stored 15-s task by hand deletes the file.
    f.delays.first().second();
    QVERIFY(!QFile::exists(f.path()));
}

void tst_PassTimelinePage::exportOutcomes_data() {
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("kept");
    const QString path = AppPaths::tempFolder() + "/Pass_Timeline_20250301_143700.png";
    // Dismissed deletes the file. Unavailable keeps the file and names it. An error text wins over
    // a Succeeded outcome, maps to its own message and deletes the file.
    QTest::newRow("dismissed") << Outcome::Dismissed << QString() << "Export cancelled" << false;
    QTest::newRow("unavailable") << Outcome::Unavailable << QString()
                                 << "Sharing unavailable. File saved to: " + path << true;
    QTest::newRow("failed") << Outcome::Succeeded << "no space left on the storage"
                            << "Not enough storage space. Please free up some space and try again"
                            << false;
}

void tst_PassTimelinePage::exportOutcomes() {
    QFETCH(Outcome, outcome);
    QFETCH(QString, error);
    QFETCH(QString, message);
    QFETCH(bool, kept);
    FakeShareService share;
    share.outcome = outcome;
    share.error = error;
    Fixture f;
    // Calls the export slot directly instead of clicking; the button must be visible again
    // afterwards.
    f.page->_exportTimeline();
    QVERIFY(f.waitIdle());
    QCOMPARE(share.calls.size(), 1);
    QCOMPARE(f.messages, QStringList{message});
    QCOMPARE(QFile::exists(f.path()), kept);
    QVERIFY(f.page->shareButton()->isVisible());
}

void tst_PassTimelinePage::failureMessages_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("render") << "render_context"
                            << "Unable to generate timeline image. Please try again";
    QTest::newRow("encode") << "image_conversion"
                            << "Failed to create image. Please try again";
    QTest::newRow("file") << "file_creation (disk gone)"
                          << "Unable to save image file. Please check storage permissions";
    QTest::newRow("permission")
        << "permission denied (x)"
        << "Storage permission denied. Please enable storage access in Settings";
    QTest::newRow("storage") << "storage full"
                             << "Not enough storage space. Please free up some space and try again";
    // The match is case-sensitive: a capitalised Permission gets the generic message.
    QTest::newRow("case matters") << "Permission"
                                  << "Export failed. Please try again";
}

void tst_PassTimelinePage::failureMessages() {
    QFETCH(QString, error);
    QFETCH(QString, message);
    QCOMPARE(PassTimelinePage::exportFailureMessage(error), message);
}

void tst_PassTimelinePage::closedWhileExporting() {
    FakeShareService share;
    {
        // Closed while the image is being written: no share, no message, no file.
        Fixture f;
        // qWait(0) lets the export begin before the page is deleted; the 200 ms wait that follows
        // gives any late step time to show itself.
        f.page->_exportTimeline();
        QTest::qWait(0);
        const QString path = f.path();
        delete f.page.data();
        QTest::qWait(200);
        QCOMPARE(share.calls.size(), 0);
        QVERIFY(f.messages.isEmpty());
        QVERIFY(!QFile::exists(path));
    }
    {
        // Closed while the share facility is open: the file stays for a later sweep.
        share.hold = true;
        Fixture f;
        f.page->_exportTimeline();
        QVERIFY(QTest::qWaitFor([&] { return share.waiting() == 1; }, 20000));
        const QString path = f.path();
        // The page goes while the share is waiting. Answering afterwards must produce no message
        // and must leave the file in place.
        delete f.page.data();
        share.answer(Outcome::Succeeded, QString());
        QTest::qWait(50);
        QVERIFY(f.messages.isEmpty());
        QVERIFY(QFile::exists(path));
    }
}

void tst_PassTimelinePage::sweepsOldTimelineImages() {
    const QString folder = AppPaths::tempFolder();
    const QDateTime now = Clock::now();
    // A file exactly one hour old is swept and one 3599 s old is not. The .csv file and the other
    // prefix stay whatever their age.
    touch(folder + "/Pass_Timeline_20250301_120000.png", now.addSecs(-3600));
    touch(folder + "/Pass_Timeline_20250301_134000.png", now.addSecs(-3599));
    touch(folder + "/Pass_Timeline_20250301_110000.csv", now.addSecs(-7200));
    touch(folder + "/Satellite_Pass_Predictions_20250301_110000.png", now.addSecs(-7200));
    Fixture f;
    // The sweep may finish after the constructor returns, so the test waits up to 5 s for it.
    QVERIFY(QTest::qWaitFor(
        [&] { return !QFile::exists(folder + "/Pass_Timeline_20250301_120000.png"); }, 5000));
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             QStringList({"Pass_Timeline_20250301_110000.csv", "Pass_Timeline_20250301_134000.png",
                          "Satellite_Pass_Predictions_20250301_110000.png"}));
}

SKELVOR_TEST_MAIN(tst_PassTimelinePage)
#include "tst_pass_timeline_page.moc"
