/*
 * Exercises ExportRunner against a fake share service: each test builds Parameters whose file
 * names and contents come from callbacks, starts a run on a throwaway page widget, and waits for
 * the run object to destroy itself. The Fixture replaces the runner's scheduler with one that only
 * records each requested delay and its callback. As a result, settle waits and later file
 * deletions happen only when a test invokes them by hand. Reported messages are collected in
 * order, and the fake records each share request's paths and the bytes it read.
 */
#include "app/export/export_runner.h"

#include "platform/app_paths.h"
#include "platform/clock.h"

#include "support/fake_share_service.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using Outcome = ShareService::Outcome;

namespace {

// Construct it before starting a run so the recording scheduler is in place when start() asks for
// a delay. The destructor clears that scheduler again so no captured lambda outlives this
// fixture's this pointer.
struct Fixture {
    Fixture() {
        ExportRunner::setScheduler([this](int ms, std::function<void()> then) {
            delays << std::make_pair(ms, std::move(then));
        });
    }
    ~Fixture() { ExportRunner::setScheduler({}); }

    // Fills in the three message texts so tests can match on them; a failure becomes "failed: "
    // plus the runner's error text, e.g. "file_creation" gives "failed: file_creation".
    ExportRunner* start(ExportRunner::Parameters p) {
        p.failureMessage = [](const QString& e) { return "failed: " + e; };
        p.successMessage = "shared";
        p.dismissedMessage = "dismissed";
        return ExportRunner::start(page.get(), std::move(p),
                                   [this](const QString& m) { messages << m; });
    }
    // A run deletes itself when it ends, so the guarded pointer turning null is the end signal;
    // returns false if that has not happened within five seconds of event processing.
    static bool waitEnded(ExportRunner* run) {
        QPointer<ExportRunner> guard(run);
        return QTest::qWaitFor([&] { return guard.isNull(); }, 5000);
    }
    // Builds a file whose name ignores the export time and whose content is fixed.
    static ExportRunner::File text(const QString& name, const QByteArray& content) {
        ExportRunner::File file;
        file.name = [name](const QDateTime&) { return name; };
        file.text = [content] { return content; };
        return file;
    }
    static QString path(const QString& name) { return AppPaths::tempFolder() + "/" + name; }

    FakeShareService share;
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    QStringList messages;
    QList<std::pair<int, std::function<void()>>> delays;
};

} // namespace

class tst_ExportRunner : public QObject {
    Q_OBJECT
private slots:
    // Emptying the temporary folder before every test keeps an earlier test's files out of the
    // existence checks.
    void init() { QDir(AppPaths::tempFolder()).removeRecursively(); }

    void fixedNameWithinFifteenSecondsKeepsTheLaterFile();
    void twoFilesAreSharedTogether();
    void streamedContentAndItsFailure();
    void pageGoneRightAfterWritingDeletesTheFile();
    void pageGoneDuringSettleDelayWritesNothing();
    void emptyFileFailsVerification();
    void noTemporaryFolder();
};

void tst_ExportRunner::fixedNameWithinFifteenSecondsKeepsTheLaterFile() {
    Fixture f;
    ExportRunner::Parameters p;
    p.files << Fixture::text("notifications.json", "{\"a\":1}");
    QVERIFY(Fixture::waitEnded(f.start(p)));
    p.files = {Fixture::text("notifications.json", "{\"a\":2}")};
    QVERIFY(Fixture::waitEnded(f.start(p)));
    QCOMPARE(f.messages, QStringList({"shared", "shared"}));
    // Each successful share left one pending deletion with the scheduler, and neither has run yet,
    // so the file on disk holds the second run's content.
    QCOMPARE(f.delays.size(), 2);
    // The next export replaced the file; the first run's deletion leaves it.
    f.delays[0].second();
    QFile file(Fixture::path("notifications.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{\"a\":2}"));
    file.close();
    f.delays[1].second();
    QVERIFY(!QFile::exists(Fixture::path("notifications.json")));
}

void tst_ExportRunner::twoFilesAreSharedTogether() {
    Fixture f;
    // A dismissed share reports its own message. The empty folder checked below shows it removes
    // both files even though no captured delay is ever run.
    f.share.outcome = Outcome::Dismissed;
    ExportRunner::Parameters p;
    p.files << Fixture::text("qso_log_1.csv", "a,b\n") << Fixture::text("qso_log.json", "[]");
    p.subject = "QSO";
    QVERIFY(Fixture::waitEnded(f.start(p)));
    QCOMPARE(f.share.calls.first().request.files,
             QStringList({Fixture::path("qso_log_1.csv"), Fixture::path("qso_log.json")}));
    QCOMPARE(f.share.calls.first().contents, QList<QByteArray>({"a,b\n", "[]"}));
    QCOMPARE(f.messages, QStringList{"dismissed"});
    QVERIFY(QDir(AppPaths::tempFolder()).entryList(QDir::Files).isEmpty());
}

void tst_ExportRunner::streamedContentAndItsFailure() {
    Fixture f;
    ExportRunner::Parameters p;
    ExportRunner::File image;
    // The name callback receives the export time; with a valid time it yields "img_1.png", the
    // path read at the end.
    image.name = [](const QDateTime& now) {
        return "img_" + QString::number(now.isValid()) + ".png";
    };
    // Done takes an empty string for success. The timer is bound to the given context object, so
    // the second band is dropped if that object is gone first.
    image.writer = [](QIODevice* file, QObject* context, ExportRunner::Done done) {
        // Two turns of the event loop, like a banded capture.
        file->write("band1");
        QTimer::singleShot(0, context, [file, done] {
            file->write("band2");
            done(QString());
        });
    };
    p.files << image;
    QVERIFY(Fixture::waitEnded(f.start(p)));
    QCOMPARE(f.share.calls.first().contents.first(), QByteArray("band1band2"));

    // A failed capture commits nothing and names its error.
    image.writer = [](QIODevice* file, QObject*, ExportRunner::Done done) {
        file->write("half");
        done("image_conversion");
    };
    p.files = {image};
    QVERIFY(Fixture::waitEnded(f.start(p)));
    QCOMPARE(f.messages.last(), "failed: image_conversion");
    QCOMPARE(f.share.calls.size(), 1);
    // The earlier run's file under that name is neither replaced nor deleted by the failure.
    QFile kept(Fixture::path("img_1.png"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("band1band2"));
}

void tst_ExportRunner::pageGoneRightAfterWritingDeletesTheFile() {
    Fixture f;
    ExportRunner::Parameters p;
    ExportRunner::File file = Fixture::text("x.csv", QByteArray());
    // Clearing the text callback makes the runner use the writer instead.
    file.text = nullptr;
    // Destroying the page mid-write, before success is reported, makes the runner drop the
    // finished file: nothing is shared, no message is shown and the file is removed.
    file.writer = [&f](QIODevice* out, QObject*, ExportRunner::Done done) {
        out->write("data");
        f.page.reset();
        done(QString());
    };
    p.files << file;
    QVERIFY(Fixture::waitEnded(f.start(p)));
    QVERIFY(f.share.calls.isEmpty());
    QVERIFY(f.messages.isEmpty());
    QVERIFY(!QFile::exists(Fixture::path("x.csv")));
}

void tst_ExportRunner::pageGoneDuringSettleDelayWritesNothing() {
    Fixture f;
    ExportRunner::Parameters p;
    p.files << Fixture::text("x.png", "png");
    p.settleDelayMs = 500;
    // start() returns before anything is written, because the recorded 500 ms settle delay has not
    // been run.
    auto* run = f.start(p);
    QCOMPARE(f.delays.size(), 1);
    QCOMPARE(f.delays.first().first, 500);
    // The page is destroyed while that wait is pending; running the callback afterwards must end
    // the run without creating the file.
    f.page.reset();
    f.delays.first().second();
    QVERIFY(Fixture::waitEnded(run));
    QVERIFY(!QFile::exists(Fixture::path("x.png")));
    QVERIFY(f.share.calls.isEmpty());
}

void tst_ExportRunner::emptyFileFailsVerification() {
    Fixture f;
    ExportRunner::Parameters p;
    // A zero-byte result is rejected after writing, reported as file_creation, and deleted.
    p.files << Fixture::text("empty.csv", QByteArray());
    QVERIFY(Fixture::waitEnded(f.start(p)));
    QCOMPARE(f.messages, QStringList{"failed: file_creation"});
    QVERIFY(!QFile::exists(Fixture::path("empty.csv")));
}

void tst_ExportRunner::noTemporaryFolder() {
    Fixture f;
    // A plain file planted under the folder's name makes it unusable.
    QTemporaryDir other;
    const QString name = QFileInfo(AppPaths::tempFolder()).fileName();
    // The old TMPDIR is kept so it can be restored once the run has ended.
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(other.path()));
    QFile planted(other.filePath(name));
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.close();
    QVERIFY(AppPaths::tempFolder().isEmpty());
    ExportRunner::Parameters p;
    p.files << Fixture::text("x.csv", "x");
    QVERIFY(Fixture::waitEnded(f.start(p)));
    qputenv("TMPDIR", old);
    // The runner's error text carries an explanatory suffix, and failureMessage prefixes it like
    // any other failure.
    QCOMPARE(f.messages,
             QStringList{"failed: file_creation (the private temporary folder cannot be used)"});
    QVERIFY(f.share.calls.isEmpty());
}

SKELVOR_TEST_MAIN(tst_ExportRunner)
#include "tst_export_runner.moc"
