/*
 * Tests ShareDialogService's share flow. A Fixture shows a window, writes two files into a
 * temporary folder, starts a share anchored in that window and waits for the ShareDialog child to
 * become visible, recording the outcome and error given to the callback. File pickers are replaced
 * through setFileDialogs. E-mail goes either to a FakeEmailPortal exported on the session bus
 * under a per-process name, or to a shell-script xdg-email on a PATH that FakePath owns. init
 * points the portal at a name nobody owns and cleanup empties the picker overrides, so each test
 * sets up only the routes it wants.
 */
#include "platform/share/share_dialog.h"

#include "platform/app_paths.h"

#include "support/fake_uri_launcher.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

using Outcome = ShareService::Outcome;

// The desktop portal's Email interface as a test serves it: records what it was given and
// answers the request with the scripted response.
class FakeEmailPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Email")
    Q_PROPERTY(uint version READ version)
public:
    uint version() const { return 4; }

    // The code sent back in the Request's Response signal. The data rows set 0, 1 or 2 and expect
    // sent, cancelled or failed.
    uint response = 0;
    QString subject;
    QString body;
    QList<QByteArray> attachments;
    int calls = 0;

public slots:
    // Records the subject, the body and the bytes behind each attachment descriptor.
    // DontCloseHandle leaves the descriptor to QDBusUnixFileDescriptor. Returns a request path
    // built from the caller's unique bus name and the handle_token option. The scripted answer is
    // sent on that path as a signal 10 ms later.
    QDBusObjectPath ComposeEmail(const QString&, const QVariantMap& options) {
        ++calls;
        subject = options.value("subject").toString();
        body = options.value("body").toString();
        attachments.clear();
        const auto fds =
            qdbus_cast<QList<QDBusUnixFileDescriptor>>(options.value("attachment_fds"));
        for (const QDBusUnixFileDescriptor& fd : fds) {
            QFile file;
            if (file.open(fd.fileDescriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
                attachments << file.readAll();
        }
        // Drops the leading ':' and turns dots into underscores, so a caller named ":1.42" yields
        // "1_42" in the request path.
        QString sender = message().service().mid(1);
        sender.replace('.', '_');
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                             options.value("handle_token").toString();
        // The answer is copied now, so changing response afterwards does not alter a reply already
        // on its way.
        const uint answer = response;
        // Delaying the signal lets the reply carrying the path reach the caller before Response is
        // emitted on it.
        QTimer::singleShot(10, this, [path, answer] {
            QDBusMessage signal =
                QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            signal << answer << QVariantMap();
            QDBusConnection::sessionBus().send(signal);
        });
        return QDBusObjectPath(path);
    }
};

namespace {

// Returns an empty array when the file cannot be opened, so a missing copy fails the content
// comparisons instead of crashing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY inside a void helper records the failure and returns from the helper only, so a failed
// open just leaves the file unwritten.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A window to share from, the files to share and the answer that comes back.
struct Fixture {
    // The window is shown so a dialog parented to it can become visible. The first file is a CSV
    // and the second a JSON array.
    Fixture() {
        window.resize(600, 400);
        window.show();
        write(first, "Pass_No,Sat\n1,ISS\n");
        write(second, "[]");
    }

    // Sends a request with the body "Body text" and the anchor rectangle in the window, then waits
    // up to 5 s for a visible ShareDialog child. Returns nullptr otherwise, which the tests reject
    // with QVERIFY. The callback captures this, so the fixture must outlive the answer.
    ShareDialog* share(const QStringList& files, const QString& subject = "Subject") {
        ShareService::Request request;
        request.files = files;
        request.text = "Body text";
        request.subject = subject;
        request.anchor = QRect(10, 10, 300, 200);
        request.window = &window;
        service.share(request, &window, [this](Outcome o, const QString& e) {
            outcome = o;
            error = e;
        });
        ShareDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = window.findChild<ShareDialog*>();
                return dialog && dialog->isVisible();
            },
            5000);
        return shown ? dialog : nullptr;
    }
    // True once the callback has set an outcome within 5 s.
    bool answered() {
        return QTest::qWaitFor([this] { return outcome.has_value(); }, 5000);
    }

    QTemporaryDir dir;
    // dir is declared before first and second, and members are initialised in declaration order,
    // so the folder exists when these paths are built.
    QString first = dir.filePath("ISS_Pass_Predictions_20250301_130000.csv");
    QString second = dir.filePath("qso_log.json");
    QWidget window;
    ShareDialogService service;
    std::optional<Outcome> outcome;
    QString error;
};

// PATH holds only a folder of our own, with or without a fake xdg-email.
struct FakePath {
    // Saves PATH, then sets it to the fresh bin folder alone, so xdg-email is found only when this
    // script is written there. The script writes each argument followed by a NUL byte to the file
    // named by FAKE_XDG_EMAIL_OUT. An argument with quotes, spaces or $( ) therefore arrives
    // whole, and the owner-execute bit lets it run.
    explicit FakePath(bool withXdgEmail) : old(qgetenv("PATH")) {
        if (withXdgEmail) {
            const QString script = bin.filePath("xdg-email");
            write(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$FAKE_XDG_EMAIL_OUT\"\nexit 0\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("FAKE_XDG_EMAIL_OUT", QFile::encodeName(bin.filePath("args")));
        }
        qputenv("PATH", QFile::encodeName(bin.path()));
    }
    // Restores PATH so later tests find their usual programs again.
    ~FakePath() { qputenv("PATH", old); }
    // Splits on NUL and drops the empty item after the final terminator. For example, "a\0b\0"
    // becomes ["a","b",""], then ["a","b"].
    QStringList arguments() const {
        QStringList list = QString::fromUtf8(readAll(bin.filePath("args"))).split(QChar(0));
        if (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
        return list;
    }
    QTemporaryDir bin;
    QByteArray old;
};

bool hasBus() {
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace

class tst_ShareDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { ShareDialogService::setPortalService("org.skelvor.test.NoPortal"); }
    void cleanup() { ShareDialogService::setFileDialogs({}); }

    void saveACopyGivesAnIdenticalFile();
    void twoCopiesNeverReplaceAFile();
    void cancelAndEscDismiss();
    void openHandsOverACopy();
    void portalGetsSubjectBodyAndDescriptors_data();
    void portalGetsSubjectBodyAndDescriptors();
    void xdgEmailGetsTheSubjectAsOneArgument();
    void withNeitherThereIsNoEmailEntry();
    void noWindowIsUnavailable();

private:
    FakeEmailPortal m_portal;
    QString m_portalName;
};

// Registering the descriptor list type lets qdbus_cast in ComposeEmail decode attachment_fds.
// Without a bus, m_portalName stays empty, so cleanupTestCase does nothing and the portal test
// skips. The process id in the name keeps test processes sharing one bus apart.
void tst_ShareDialog::initTestCase() {
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    if (!hasBus())
        return;
    m_portalName = "org.skelvor.test.Portal" + QString::number(QCoreApplication::applicationPid());
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Exported at the portal's desktop object path, with the version property readable.
    QVERIFY(
        bus.registerObject("/org/freedesktop/portal/desktop", &m_portal,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    QVERIFY(bus.registerService(m_portalName));
}

void tst_ShareDialog::cleanupTestCase() {
    if (!m_portalName.isEmpty())
        QDBusConnection::sessionBus().unregisterService(m_portalName);
}

// The picker first returns an empty path, which leaves the dialog open with no outcome. The second
// click gets a real path. The path proposed to the picker ends in the shared file's own name.
void tst_ShareDialog::saveACopyGivesAnIdenticalFile() {
    Fixture f;
    QTemporaryDir target;
    QString proposed;
    int asked = 0;
    // The first entry is the picker this one-file share uses; the two-file test sets only the
    // second, which answers with a folder.
    ShareDialogService::setFileDialogs({[&](QWidget*, const QString& p) {
                                            proposed = p;
                                            // The first time the user declines: the share dialog
                                            // stays.
                                            return ++asked == 1 ? QString()
                                                                : target.filePath("copy.csv");
                                        },
                                        {}});
    ShareDialog* dialog = f.share({f.first});
    QVERIFY(dialog);
    QCOMPARE(dialog->saveButton()->text(), "Save a copy…");
    dialog->saveButton()->click();
    QVERIFY(!f.outcome);
    QVERIFY(proposed.endsWith("/ISS_Pass_Predictions_20250301_130000.csv"));
    dialog->saveButton()->click();
    QVERIFY(f.answered());
    QCOMPARE(*f.outcome, Outcome::Succeeded);
    QCOMPARE(f.error, QString());
    QCOMPARE(readAll(target.filePath("copy.csv")), readAll(f.first));
}

// The folder already holds qso_log.json and qso_log (2).json, so the JSON copy goes to qso_log
// (3).json and both older files keep their content. The CSV has no clash and keeps its name.
void tst_ShareDialog::twoCopiesNeverReplaceAFile() {
    Fixture f;
    QTemporaryDir target;
    write(target.filePath("qso_log.json"), "older");
    write(target.filePath("qso_log (2).json"), "older 2");
    ShareDialogService::setFileDialogs(
        {{}, [&](QWidget*, const QString&) { return target.path(); }});
    ShareDialog* dialog = f.share({f.first, f.second});
    QVERIFY(dialog);
    QVERIFY(!dialog->openButton()); // "Open" is for one file
    dialog->saveButton()->click();
    QVERIFY(f.answered());
    QCOMPARE(*f.outcome, Outcome::Succeeded);
    QCOMPARE(readAll(target.filePath("ISS_Pass_Predictions_20250301_130000.csv")),
             readAll(f.first));
    QCOMPARE(readAll(target.filePath("qso_log.json")), QByteArray("older"));
    QCOMPARE(readAll(target.filePath("qso_log (2).json")), QByteArray("older 2"));
    QCOMPARE(readAll(target.filePath("qso_log (3).json")), QByteArray("[]"));
}

// Each dismissal uses its own Fixture, so the first outcome cannot satisfy the second wait.
void tst_ShareDialog::cancelAndEscDismiss() {
    {
        Fixture f;
        ShareDialog* dialog = f.share({f.first});
        QVERIFY(dialog);
        QCOMPARE(dialog->cancelButton()->text(), "Cancel");
        dialog->cancelButton()->click();
        QVERIFY(f.answered());
        QCOMPARE(*f.outcome, Outcome::Dismissed);
    }
    {
        Fixture f;
        ShareDialog* dialog = f.share({f.first});
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(f.answered());
        QCOMPARE(*f.outcome, Outcome::Dismissed);
        QCOMPARE(f.error, QString());
    }
}

void tst_ShareDialog::openHandsOverACopy() {
    FakeUriLauncher launcher;
    Fixture f;
    const QString handover = AppPaths::tempFolder() + "/handover";
    QVERIFY(QDir().mkpath(handover));
    const QString old = handover + "/old.csv";
    const QString recent = handover + "/recent.csv";
    write(old, "x");
    write(recent, "y");
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-24 * 3600 - 60),
                                 QFileDevice::FileModificationTime));
    }
    ShareDialog* dialog = f.share({f.first});
    QVERIFY(dialog && dialog->openButton());
    dialog->openButton()->click();
    QVERIFY(f.answered());
    QCOMPARE(*f.outcome, Outcome::Succeeded);
    QCOMPARE(launcher.launched.size(), 1);
    const QString copy = launcher.launched.first().toLocalFile();
    QVERIFY(copy.startsWith(handover + "/"));
    QCOMPARE(readAll(copy), readAll(f.first));
    // The export's own file may go; the copy stays for the program that reads it late.
    QFile::remove(f.first);
    QVERIFY(QFile::exists(copy));
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(recent));

    launcher.opens = false;
    Fixture g;
    dialog = g.share({g.first});
    QVERIFY(dialog);
    dialog->openButton()->click();
    QVERIFY(g.answered());
    QVERIFY(!g.error.isEmpty());
}

// The three rows give response 0, sent, as Succeeded with no error; 1, cancelled, as Dismissed;
// and 2 as Succeeded with an error text that mentions the code 2.
void tst_ShareDialog::portalGetsSubjectBodyAndDescriptors_data() {
    QTest::addColumn<uint>("response");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("failed");
    QTest::newRow("sent") << 0u << int(Outcome::Succeeded) << false;
    QTest::newRow("cancelled") << 1u << int(Outcome::Dismissed) << false;
    QTest::newRow("failed") << 2u << int(Outcome::Succeeded) << true;
}

// No xdg-email is on PATH, so the portal is the only route. The attachments must arrive in the
// order the files were given.
void tst_ShareDialog::portalGetsSubjectBodyAndDescriptors() {
    if (!hasBus())
        QSKIP("needs the test's session bus (dbus-run-session)");
    QFETCH(uint, response);
    QFETCH(int, outcome);
    QFETCH(bool, failed);
    FakePath path(false);
    ShareDialogService::setPortalService(m_portalName);
    m_portal.response = response;
    Fixture f;
    ShareDialog* dialog = f.share({f.first, f.second}, "ISS Pass Predictions - 1 Passes");
    QVERIFY(dialog && dialog->mailButton());
    QCOMPARE(dialog->mailButton()->text(), "Send by e-mail");
    dialog->mailButton()->click();
    QVERIFY(f.answered());
    QCOMPARE(int(*f.outcome), outcome);
    QCOMPARE(f.error.isEmpty(), !failed);
    if (failed)
        QVERIFY(f.error.contains("2"));
    QCOMPARE(m_portal.subject, "ISS Pass Predictions - 1 Passes");
    QCOMPARE(m_portal.body, "Body text");
    QCOMPARE(m_portal.attachments, QList<QByteArray>({readAll(f.first), readAll(f.second)}));
}

// The subject mixes quotes, a semicolon and $( ), and must reach xdg-email as one argument. The
// six arguments are --subject, the subject, --body, the body, --attach, and a file path whose
// content equals the first file.
void tst_ShareDialog::xdgEmailGetsTheSubjectAsOneArgument() {
    FakePath path(true);
    Fixture f;
    const QString subject = "ISS \"Pass\"; Predictions $(rm -rf x) - 1 Passes";
    ShareDialog* dialog = f.share({f.first}, subject);
    QVERIFY(dialog && dialog->mailButton());
    dialog->mailButton()->click();
    QVERIFY(f.answered());
    QCOMPARE(*f.outcome, Outcome::Succeeded);
    QCOMPARE(f.error, QString());
    const QStringList args = path.arguments();
    QCOMPARE(args.mid(0, 4), QStringList({"--subject", subject, "--body", "Body text"}));
    QCOMPARE(args.value(4), "--attach");
    QCOMPARE(readAll(args.value(5)), readAll(f.first));
    QCOMPARE(args.size(), 6);
}

// init's portal name has no owner and PATH has no xdg-email, so no button offers e-mail. Save
// still works through the one-file picker.
void tst_ShareDialog::withNeitherThereIsNoEmailEntry() {
    FakePath path(false);
    Fixture f;
    QTemporaryDir target;
    ShareDialogService::setFileDialogs(
        {[&](QWidget*, const QString&) { return target.filePath("copy.csv"); }, {}});
    ShareDialog* dialog = f.share({f.first});
    QVERIFY(dialog);
    QVERIFY(!dialog->mailButton());
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        QVERIFY(button->text() != "Send by e-mail");
    dialog->saveButton()->click();
    QVERIFY(f.answered());
    QCOMPARE(*f.outcome, Outcome::Succeeded);
    QCOMPARE(readAll(target.filePath("copy.csv")), readAll(f.first));
}

// The request names no window and uses a plain QObject as context, and the service answers
// Unavailable.
void tst_ShareDialog::noWindowIsUnavailable() {
    ShareDialogService service;
    std::optional<Outcome> outcome;
    QObject context;
    ShareService::Request request;
    request.files = {"/nowhere/x.csv"};
    service.share(request, &context, [&](Outcome o, const QString&) { outcome = o; });
    QTRY_VERIFY(outcome.has_value());
    QCOMPARE(*outcome, Outcome::Unavailable);
}

SKELVOR_TEST_MAIN(tst_ShareDialog)
#include "tst_share_dialog.moc"
