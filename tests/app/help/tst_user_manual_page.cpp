/*
 * Tests the user manual page, which copies the bundled PDF for the current scheme into the app's
 * temporary folder, hands that copy to the system viewer through a fake launcher, copies it into
 * the downloads folder on request, and deletes its temporary copy when the page closes. HOME is
 * pointed at a temporary directory once for the whole run so that downloads land there, and init
 * clears that folder before each test. Results are read from the page's copy path, its loading
 * indicator, and the snack bar shown over the host.
 */
#include "app/theme/global_flags.h"
#include "app/help/user_manual_page.h"
#include "platform/app_paths.h"
#include "platform/navigator.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"
#include "support/fake_uri_launcher.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // The whole contents, or an empty array when the file cannot be opened for reading.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct PushedManualPage {
    QStackedWidget host;
    QWidget root;
    Navigator nav{&host, &root};
    // QPointer because the navigator may delete the page after it is popped; one test waits for it
    // to turn null.
    QPointer<UserManualPage> page = new UserManualPage;

    PushedManualPage() {
        host.resize(800, 600);
        nav.push(page);
        host.show();
    }
    SnackBar* bar() const { return SnackBar::current(const_cast<QStackedWidget*>(&host)); }
};

// The backgrounds expected on failure and success messages.
const QColor kRed(0xFFF44336);
const QColor kGreen(0xFF4CAF50);

} // namespace

class tst_UserManualPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void manualsAreBundledPdfs();
    void copyFollowsTheScheme_data();
    void copyFollowsTheScheme();
    void schemeChangeMakesANewCopy();
    void openHandsTheCopyToTheViewer();
    void openFailuresAreShownInRed_data();
    void openFailuresAreShownInRed();
    void downloadTwiceOverwritesTheSameFile();
    void noDownloadsFolder();
    void closingThePageDeletesTheCopy();
    void titleFollowsLanguage();

private:
    QString downloads() const;
    QTemporaryDir m_home;
    std::unique_ptr<FakeUriLauncher> m_launcher;
};

void tst_UserManualPage::initTestCase() {
    // The downloads folder follows HOME; a folder of our own keeps a user's files out of reach.
    QVERIFY(m_home.isValid());
    // Set before anything asks for the downloads path, so the very first lookup already follows
    // it.
    qputenv("HOME", m_home.path().toUtf8());
    // Stops the run here if the platform does not derive the downloads folder from HOME.
    QVERIFY2(downloads().startsWith(m_home.path()), qPrintable(downloads()));
}

QString tst_UserManualPage::downloads() const {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void tst_UserManualPage::init() {
    m_launcher = std::make_unique<FakeUriLauncher>();
    isDarkMode = false;
    isEnglish = true;
    // Removed both as a file and as a folder, since a test may leave either form behind.
    QFile::remove(downloads());
    QDir(downloads()).removeRecursively();
}

void tst_UserManualPage::cleanup() {
    m_launcher.reset();
    isDarkMode = false;
    isEnglish = true;
}

void tst_UserManualPage::manualsAreBundledPdfs() {
    const QByteArray light = fileBytes(":/assets/user_manual.pdf");
    const QByteArray dark = fileBytes(":/assets/user_manual_dark.pdf");
    QVERIFY(light.startsWith("%PDF-"));
    QVERIFY(dark.startsWith("%PDF-"));
    QVERIFY(light != dark);
    // One source, two schemes: a real guide of several pages, laid out alike in both.
    const QRegularExpression page("/Type\\s*/Page(?!s)");
    // fromLatin1 turns each byte into one character, so binary streams cannot break the search.
    const qsizetype lightPages = QString::fromLatin1(light).count(page);
    const qsizetype darkPages = QString::fromLatin1(dark).count(page);
    QVERIFY2(lightPages >= 8, qPrintable(QString::number(lightPages)));
    QCOMPARE(darkPages, lightPages);
}

void tst_UserManualPage::copyFollowsTheScheme_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::newRow("light") << false << "user_manual.pdf";
    QTest::newRow("dark") << true << "user_manual_dark.pdf";
}

void tst_UserManualPage::copyFollowsTheScheme() {
    QFETCH(bool, dark);
    QFETCH(QString, name);
    isDarkMode = dark;
    PushedManualPage w;
    // The indicator shows right after the push and goes away once the copy exists.
    QVERIFY(w.page->isShowingIndicator());
    QTRY_VERIFY(w.page->localPdfPath().has_value());
    QVERIFY(!w.page->isShowingIndicator());
    const QString path = *w.page->localPdfPath();
    QCOMPARE(path, AppPaths::tempFolder() + "/" + name);
    // The copy is byte-identical to the resource that assetPath chooses for the scheme.
    QCOMPARE(fileBytes(path), fileBytes(UserManualPage::assetPath(dark)));
}

void tst_UserManualPage::schemeChangeMakesANewCopy() {
    PushedManualPage w;
    QTRY_VERIFY(w.page->localPdfPath().has_value());
    const QString lightCopy = *w.page->localPdfPath();

    // The flag alone changes nothing until the page is told of the change.
    isDarkMode = true;
    QCoreApplication::processEvents();
    // Without a rebuild notice the page keeps its light copy and its light snapshot.
    QCOMPARE(*w.page->localPdfPath(), lightCopy);
    QVERIFY(!w.page->isDarkSnapshot());

    RebuildNotifier::instance()->forceRebuildWindow();
    // The rebuild switches the snapshot and clears the path at once; the dark copy is written
    // afterwards, with the indicator showing meanwhile.
    QVERIFY(w.page->isDarkSnapshot());
    QVERIFY(!w.page->localPdfPath().has_value());
    QVERIFY(w.page->isShowingIndicator());
    QTRY_VERIFY(w.page->localPdfPath().has_value());
    QCOMPARE(*w.page->localPdfPath(), AppPaths::tempFolder() + "/user_manual_dark.pdf");
    QCOMPARE(fileBytes(*w.page->localPdfPath()), fileBytes(":/assets/user_manual_dark.pdf"));
    QVERIFY(!w.page->isShowingIndicator());
    // Switching schemes leaves the light copy on disk, so the test deletes it itself.
    QVERIFY(QFile::exists(lightCopy));
    QFile::remove(lightCopy);
}

void tst_UserManualPage::openHandsTheCopyToTheViewer() {
    PushedManualPage w;
    // No copy yet: nothing is asked.
    w.page->openPdfInSystemViewer();
    QVERIFY(m_launcher->asked.isEmpty());
    QTRY_VERIFY(w.page->localPdfPath().has_value());
    QTest::mouseClick(w.page->openButton(), Qt::LeftButton);
    // Exactly one launch, of a file URL to the temporary copy.
    QTRY_COMPARE(m_launcher->launched,
                 QList<QUrl>({QUrl::fromLocalFile(*w.page->localPdfPath())}));
    // A successful open shows no message.
    QVERIFY(!w.bar());
}

void tst_UserManualPage::openFailuresAreShownInRed_data() {
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<bool>("opens");
    // One row fails the check for a viewer, the other fails the launch; both must give the same
    // red message.
    QTest::newRow("no viewer for the file") << false << true;
    QTest::newRow("viewer refuses the file") << true << false;
}

void tst_UserManualPage::openFailuresAreShownInRed() {
    QFETCH(bool, canOpen);
    QFETCH(bool, opens);
    m_launcher->canOpen = canOpen;
    m_launcher->opens = opens;
    PushedManualPage w;
    QTRY_VERIFY(w.page->localPdfPath().has_value());
    w.page->openPdfInSystemViewer();
    QTRY_VERIFY(w.bar());
    QCOMPARE(w.bar()->text(), QString("Unable to open PDF"));
    QCOMPARE(w.bar()->options().background, kRed);
    QCOMPARE(w.bar()->options().durationMs, SnackBarOptions::kDefaultDurationMs);
}

void tst_UserManualPage::downloadTwiceOverwritesTheSameFile() {
    isDarkMode = true;
    PushedManualPage w;
    QTRY_VERIFY(w.page->localPdfPath().has_value());
    const QString target = downloads() + "/user_manual_dark.pdf";

    QTest::mouseClick(w.page->downloadButton(), Qt::LeftButton);
    // The message appears as soon as the click returns, without waiting for the event loop.
    QVERIFY(w.bar());
    SnackBar* first = w.bar();
    QCOMPARE(first->text(), QString("PDF downloaded to Downloads folder"));
    QCOMPARE(first->options().background, kGreen);
    QCOMPARE(first->options().durationMs, SnackBarOptions::kDefaultDurationMs);
    QCOMPARE(fileBytes(target), fileBytes(":/assets/user_manual_dark.pdf"));

    // Spoil the first copy: the second press must replace it whole.
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a manual");
    }
    QTest::mouseClick(w.page->downloadButton(), Qt::LeftButton);
    QVERIFY(w.bar());
    // Each press shows a new bar, so a repeated success is visible again.
    QVERIFY(w.bar() != first);
    QCOMPARE(w.bar()->text(), QString("PDF downloaded to Downloads folder"));
    QCOMPARE(fileBytes(target), fileBytes(":/assets/user_manual_dark.pdf"));
    // The second press replaced the spoiled file rather than writing beside it under another name.
    QCOMPARE(QDir(downloads()).entryList(QDir::Files), QStringList({"user_manual_dark.pdf"}));
}

void tst_UserManualPage::noDownloadsFolder() {
    // A plain file where the folder should be: it can be neither used nor created.
    QDir().mkpath(QFileInfo(downloads()).path());
    {
        QFile f(downloads());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    PushedManualPage w;
    QTRY_VERIFY(w.page->localPdfPath().has_value());
    w.page->downloadPdfToDownloads();
    QVERIFY(w.bar());
    QCOMPARE(w.bar()->text(), QString("Unable to access Downloads folder"));
    QCOMPARE(w.bar()->options().background, kRed);
    // Removes the blocking file so the downloads path can be used as a folder again.
    QFile::remove(downloads());
}

void tst_UserManualPage::closingThePageDeletesTheCopy() {
    PushedManualPage w;
    QTRY_VERIFY(w.page->localPdfPath().has_value());
    const QString copy = *w.page->localPdfPath();
    // A download is made first so there is a user's copy that must survive the close.
    w.page->downloadPdfToDownloads();
    QVERIFY(QFile::exists(copy));

    // pop() returns true when there was a page to close.
    QVERIFY(w.nav.pop());
    QTRY_VERIFY(!w.page);
    // The temporary copy is deleted once the page is gone.
    QVERIFY(!QFile::exists(copy));
    // The user's own copy stays.
    QVERIFY(QFile::exists(downloads() + "/user_manual.pdf"));
}

void tst_UserManualPage::titleFollowsLanguage() {
    PushedManualPage w;
    QCOMPARE(w.page->topBar()->title(), QString("User Manual"));
    isEnglish = false;
    // rebuildPages makes the page read the language flag again and retitle itself.
    RebuildNotifier::instance()->rebuildPages();
    QCOMPARE(w.page->topBar()->title(), QString("دليل المستخدم"));
}

SKELVOR_TEST_MAIN(tst_UserManualPage)
#include "tst_user_manual_page.moc"
