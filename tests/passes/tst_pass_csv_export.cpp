/*
 * Runs the CSV export of pass predictions against a fake share service. For each share outcome it
 * checks the user message, the share request and what happens to the temporary file. Fixture
 * replaces ExportRunner's scheduler, so each delayed deletion is recorded instead of timed and the
 * test decides when it runs. A run counts as finished once its ExportRunner object is destroyed,
 * which waitEnded waits for. The temp folder is emptied before each test and the clock is fixed,
 * so the file name is kFileName until a test moves the clock.
 */
#include "passes/pass_exports.h"

#include "app/export/export_runner.h"
#include "platform/app_paths.h"
#include "platform/clock.h"

#include "support/fake_share_service.h"
#include "support/local_zone.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <memory>

using Outcome = ShareService::Outcome;

namespace {

// 12:00Z is 13:00 in Berlin, the time stamped into kFileName.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);
const QString kFileName = "ISS_Pass_Predictions_20250301_130000.csv";

PassRecord issPass() {
    return PassRecord::parse(R"({"satellite_name": "ISS", "start": "2025-03-01T14:05:09.000Z",
        "end": "2025-03-01T14:14:14Z", "pass": {"az_el_time": [[120,0],[180,45],[240,0]]}})");
}

// A one-satellite context. passes defaults to the single ISS pass; an empty list tests the
// nothing-to-export case.
PassExports::Context context(PassRecordList passes = {issPass()}) {
    PassExports::Context c;
    c.page = PassExports::Page::OneSat;
    c.satellite = "ISS";
    c.grid = "JO62";
    c.date = "01-03-2025";
    c.time = "14:00";
    c.passes = std::move(passes);
    return c;
}

// A page, its messages, and the waits of the runs held for the test to release.
struct Fixture {
    // The fixed page size is what the share request must use as its anchor rectangle.
    Fixture() {
        page->resize(400, 300);
        // Delayed work is stored together with its delay instead of being run by a timer. The
        // destructor restores the default scheduler by passing an empty function.
        ExportRunner::setScheduler([this](int ms, std::function<void()> then) {
            delays << Delay{ms, std::move(then)};
        });
    }
    ~Fixture() { ExportRunner::setScheduler({}); }

    // Starts an export from the page. Every message it reports is appended to messages, and the
    // runner is kept in runs.
    ExportRunner* exportCsv(const PassExports::Context& c = context()) {
        QPointer<QWidget> guard(page.get());
        auto* run = PassExports::_exportPassPredictions(
            page.get(), c, [this](const QString& m) { messages << m; });
        runs << run;
        return run;
    }
    // A run is over once its runner is deleted and the QPointer turns null. Returns false if that
    // has not happened after five seconds.
    bool waitEnded(ExportRunner* run) {
        QPointer<ExportRunner> guard(run);
        return QTest::qWaitFor([&] { return guard.isNull(); }, 5000);
    }
    // Calls a recorded delayed action as if its timer had fired, in whatever order the test
    // chooses.
    void runDelay(int index) {
        auto then = delays.at(index).then;
        then();
    }
    QString path() const { return AppPaths::tempFolder() + "/" + kFileName; }

    struct Delay {
        int ms;
        std::function<void()> then;
    };
    // outcome, error and hold on the fake decide how each share request ends. calls records each
    // request together with its file contents.
    FakeShareService share;
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    QStringList messages;
    QList<Delay> delays;
    QList<ExportRunner*> runs;
};

} // namespace

class tst_PassCsvExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    void init() {
        Clock::setFixed(kNow);
        // Emptying the temp folder keeps the file-existence and empty-folder checks independent of
        // earlier tests.
        QDir(AppPaths::tempFolder()).removeRecursively();
    }
    void cleanup() { Clock::reset(); }

    void successSharesThenDeletesAfterFifteenSeconds();
    void dismissedDeletesAtOnce();
    void unavailableKeepsTheFile();
    void errorsGiveTheirMessages_data();
    void errorsGiveTheirMessages();
    void emptyListWritesNothing();
    void pageGoneDuringShareIsSilent();
    void twoRunsInOneSecondKeepEachOthersFile();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_PassCsvExport::successSharesThenDeletesAfterFifteenSeconds() {
    Fixture f;
    QVERIFY(f.waitEnded(f.exportCsv()));
    QCOMPARE(f.messages, QStringList{"Pass predictions shared successfully"});
    QCOMPARE(f.share.calls.size(), 1);
    const auto& call = f.share.calls.first();
    // The share gets one file in the temp folder, whose contents equal the generated CSV, along
    // with the one-pass subject, the share text and the page rectangle as its anchor.
    QCOMPARE(call.request.files, QStringList{f.path()});
    QCOMPARE(call.contents.first(), PassExports::_generatePassPredictionsCsv(context()).toUtf8());
    QCOMPARE(call.request.subject, "ISS Pass Predictions - 1 Passes");
    QCOMPARE(call.request.text, PassExports::csvShareText(context(), Clock::now()));
    QCOMPARE(call.request.anchor, QRect(0, 0, 400, 300));
    // Deleted 15 s later, by a wait no page owns: still there until then.
    QCOMPARE(f.delays.size(), 1);
    // Exactly one deletion is scheduled, 15000 ms later.
    QCOMPARE(f.delays.first().ms, 15000);
    QVERIFY(QFile::exists(f.path()));
    // The page is destroyed before the deletion runs, and the deletion still removes the file.
    f.page.reset();
    f.runDelay(0);
    QVERIFY(!QFile::exists(f.path()));
}

void tst_PassCsvExport::dismissedDeletesAtOnce() {
    Fixture f;
    // A dismissed share removes the file at once and schedules nothing.
    f.share.outcome = Outcome::Dismissed;
    QVERIFY(f.waitEnded(f.exportCsv()));
    QCOMPARE(f.messages, QStringList{"Export cancelled"});
    QVERIFY(!QFile::exists(f.path()));
    QVERIFY(f.delays.isEmpty());
}

void tst_PassCsvExport::unavailableKeepsTheFile() {
    Fixture f;
    f.share.outcome = Outcome::Unavailable;
    QVERIFY(f.waitEnded(f.exportCsv()));
    QCOMPARE(f.messages, QStringList{"Sharing unavailable. File saved to: " + f.path()});
    // The message carries an absolute path, so the user can find the kept file.
    QVERIFY(f.path().startsWith('/'));
    QVERIFY(QFile::exists(f.path()));
    QVERIFY(f.delays.isEmpty());
}

void tst_PassCsvExport::errorsGiveTheirMessages_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    // The message is chosen by words in the error text. file_creation wins over permission and
    // space, which appear in the same text. permission wins over storage. storage alone also means
    // lack of space. Any other text gives the generic message.
    QTest::newRow("file_creation")
        << "file_creation (permission, space)"
        << "Unable to create export file. Please check storage permissions";
    QTest::newRow("permission")
        << "permission refused, storage"
        << "Storage permission denied. Please enable storage access in Settings";
    QTest::newRow("space") << "no space, storage"
                           << "Not enough storage space. Please free up some space and try again";
    QTest::newRow("storage") << "storage full"
                             << "Not enough storage space. Please free up some space and try again";
    QTest::newRow("none") << "portal response 2"
                          << "Export failed. Please try again";
}

void tst_PassCsvExport::errorsGiveTheirMessages() {
    QFETCH(QString, error);
    QFETCH(QString, message);
    Fixture f;
    f.share.error = error;
    QVERIFY(f.waitEnded(f.exportCsv()));
    QCOMPARE(f.messages, QStringList{message});
    // After every error the written file is removed.
    QVERIFY(!QFile::exists(f.path()));
}

void tst_PassCsvExport::emptyListWritesNothing() {
    Fixture f;
    QVERIFY(f.waitEnded(f.exportCsv(context({}))));
    QCOMPARE(f.messages, QStringList{"No pass predictions to export"});
    QVERIFY(f.share.calls.isEmpty());
    // With no passes, no file is written at all.
    QVERIFY(QDir(AppPaths::tempFolder()).entryList(QDir::Files).isEmpty());
}

void tst_PassCsvExport::pageGoneDuringShareIsSilent() {
    Fixture f;
    // hold keeps each share pending until answer is called, so the page can be destroyed in the
    // middle of a share.
    f.share.hold = true;
    auto* run = f.exportCsv();
    QTRY_COMPARE(f.share.waiting(), 1);
    f.page.reset();
    // Answering after the page is gone ends the run with no message, no deletion and no scheduled
    // delay.
    f.share.answer();
    QVERIFY(f.waitEnded(run));
    QVERIFY(f.messages.isEmpty());
    // Left for a later sweep.
    QVERIFY(QFile::exists(f.path()));
    QVERIFY(f.delays.isEmpty());
}

void tst_PassCsvExport::twoRunsInOneSecondKeepEachOthersFile() {
    Fixture f;
    f.share.hold = true;
    // Both runs start within the same fixed second, so both write the same file name.
    auto* first = f.exportCsv(context({issPass()}));
    QTRY_COMPARE(f.share.waiting(), 1);
    // The same second: the same name, written again by the second run.
    auto* second = f.exportCsv(context({issPass(), issPass()}));
    QTRY_COMPARE(f.share.waiting(), 2);
    QCOMPARE(f.share.calls[0].request.files, f.share.calls[1].request.files);
    // The first is dismissed: the file now belongs to the second and stays under its dialog.
    f.share.answer(Outcome::Dismissed, QString());
    QVERIFY(f.waitEnded(first));
    QVERIFY(QFile::exists(f.path()));
    f.share.answer(Outcome::Succeeded, QString());
    QVERIFY(f.waitEnded(second));
    QCOMPARE(f.messages, QStringList({"Export cancelled", "Pass predictions shared successfully"}));
    // Only the successful run schedules a deletion, and running it removes the shared file.
    QCOMPARE(f.delays.size(), 1);
    f.runDelay(0);
    QVERIFY(!QFile::exists(f.path()));

    // Both shared: the earlier run's deletion leaves the later run's file.
    f.share.hold = false;
    f.delays.clear();
    // Three successful runs: one at kNow, one 5 s later under another name, and one at kNow again
    // under kFileName. Each schedules one deletion, in that order.
    QVERIFY(f.waitEnded(f.exportCsv()));
    Clock::advance(5000);
    auto* later = f.exportCsv(); // another second, another name
    QVERIFY(f.waitEnded(later));
    Clock::advance(-5000);
    QVERIFY(f.waitEnded(f.exportCsv())); // the first name again
    QCOMPARE(f.delays.size(), 3);
    // The first run's deletion finds the file rewritten by the third run and leaves it in place.
    f.runDelay(0);
    QVERIFY(QFile::exists(f.path()));
    // The third run's deletion removes the file. The second run's deletion then removes the other
    // name, which leaves the folder empty.
    f.runDelay(2);
    QVERIFY(!QFile::exists(f.path()));
    f.runDelay(1);
    QVERIFY(QDir(AppPaths::tempFolder()).entryList(QDir::Files).isEmpty());
}

SKELVOR_TEST_MAIN(tst_PassCsvExport)
#include "tst_pass_csv_export.moc"
