/*
 * Tests UriLauncher's check of whether the desktop has a handler for a URL. PATH is replaced by a
 * folder holding only a shell script named xdg-mime, which knows a mailto handler, a PDF handler
 * and a slow scheme. canLaunchAsync answers later through a callback tied to a context object, and
 * canLaunch waits for the same answer. The cases cover known and unknown handlers, a missing file,
 * an event loop that keeps running, a dropped context that silences the answer, and a PATH with no
 * tool at all.
 */
#include "support/test_main.h"

#include "platform/uri_launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace {
// Stands in for the desktop's xdg-mime: a handler for mailto and for PDF files only; the
// "slow" scheme answers after a pause.
constexpr const char* kFakeXdgMime = R"(#!/bin/sh
case "$2 $3" in
"default x-scheme-handler/mailto") echo mail.desktop ;;
"default x-scheme-handler/slow") /bin/sleep 0.3; echo slow.desktop ;;
"default application/pdf") echo viewer.desktop ;;
"filetype "*)
    case "$3" in
    *.pdf) echo application/pdf ;;
    *) echo text/plain ;;
    esac ;;
esac
exit 0
)";
} // namespace

class tst_UriLauncher : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void answersFromTheDesktopsHandlers_data();
    void answersFromTheDesktopsHandlers();
    void theEventLoopRunsWhileTheDesktopIsAsked();
    void noAnswerOnceTheAskerIsGone();
    void noToolMeansNoHandler();

private:
    // Runs one asynchronous query; gives nullopt if the answer came during the call itself or not
    // within 5 seconds.
    std::optional<bool> ask(const QUrl& url);
    QTemporaryDir m_dir;
    // The PATH in force before the test case, put back in cleanupTestCase.
    QByteArray m_path;
};

void tst_UriLauncher::initTestCase() {
    QVERIFY(m_dir.isValid());
    QFile tool(m_dir.filePath("bin/xdg-mime"));
    QVERIFY(QDir().mkpath(m_dir.filePath("bin")));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write(kFakeXdgMime);
    tool.close();
    // The owner's execute bit lets the shell run the script when it is found through PATH.
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* name : {"manual.pdf", "notes.txt"}) {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    m_path = qgetenv("PATH");
    // Only the fake tool's folder is searched, so no real desktop tool is asked.
    qputenv("PATH", m_dir.filePath("bin").toUtf8());
}

void tst_UriLauncher::cleanupTestCase() { qputenv("PATH", m_path); }

std::optional<bool> tst_UriLauncher::ask(const QUrl& url) {
    std::optional<bool> answer;
    QObject context;
    // The UriLauncher temporary is destroyed at the end of this statement, yet an answer is still
    // expected, so the pending query must not depend on the launcher object outliving it.
    UriLauncher().canLaunchAsync(url, &context, [&answer](bool canOpen) { answer = canOpen; });
    // Never answered on the spot: callers may rely on finishing their own step first.
    if (answer)
        return std::nullopt;
    (void)QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000);
    return answer;
}

void tst_UriLauncher::answersFromTheDesktopsHandlers_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("canOpen");
    QTest::newRow("mail program") << "mailto:support@example.org?subject=Hi" << true;
    // The script has no x-scheme-handler/https line, so it prints nothing and the answer is false.
    QTest::newRow("no web browser") << "https://www.n2yo.com" << false;
    QTest::newRow("pdf viewer") << "file:manual.pdf" << true;
    QTest::newRow("no handler for the type") << "file:notes.txt" << false;
    // gone.pdf does not exist, so the answer is false even though a .pdf name would map to the
    // viewer.
    QTest::newRow("missing file") << "file:gone.pdf" << false;
    QTest::newRow("no scheme") << "just text" << false;
}

void tst_UriLauncher::answersFromTheDesktopsHandlers() {
    QFETCH(QString, url);
    QFETCH(bool, canOpen);
    QUrl link(url);
    // File rows hold relative names, turned here into absolute file URLs inside the temporary
    // folder.
    if (url.startsWith("file:"))
        link = QUrl::fromLocalFile(m_dir.filePath(url.mid(5)));
    QCOMPARE(ask(link), std::optional<bool>(canOpen));
    // The waiting form gives the same answer.
    QCOMPARE(UriLauncher().canLaunch(link), canOpen);
}

void tst_UriLauncher::theEventLoopRunsWhileTheDesktopIsAsked() {
    QStringList order;
    QObject context;
    UriLauncher().canLaunchAsync(QUrl("slow:x"), &context,
                                 [&order](bool canOpen) { order << QString::number(canOpen); });
    // The timer posted right after the call must fire before the slow scheme's answer arrives 0.3
    // s later, showing the query does not block.
    QTimer::singleShot(0, [&order] { order << "tick"; });
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 5000);
    // "1" is QString::number(true), so the tick came first and the slow scheme was found.
    QCOMPARE(order, QStringList({"tick", "1"}));
}

void tst_UriLauncher::noAnswerOnceTheAskerIsGone() {
    bool answered = false;
    auto* context = new QObject;
    UriLauncher().canLaunchAsync(QUrl("slow:x"), context, [&answered](bool) { answered = true; });
    delete context;
    // Long enough for the tool to have answered: the answer is dropped.
    QTest::qWait(800);
    QVERIFY(!answered);
}

void tst_UriLauncher::noToolMeansNoHandler() {
    // The "empty" folder is never created, so PATH finds no xdg-mime; the query must still end,
    // with false.
    qputenv("PATH", m_dir.filePath("empty").toUtf8());
    QCOMPARE(ask(QUrl("mailto:support@example.org")), std::optional<bool>(false));
    qputenv("PATH", m_dir.filePath("bin").toUtf8());
}

SKELVOR_TEST_MAIN(tst_UriLauncher)
#include "tst_uri_launcher.moc"
