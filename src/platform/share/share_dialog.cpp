/*
 * Shows the share dialog and carries out its actions: saving copies, opening one file, or mailing
 * copies through the desktop portal or xdg-email. ShareDialogService::share picks a window and
 * asks the portal, without waiting, whether its Email interface answers. Only then does it build
 * the dialog with the mail route found. Every action ends in ShareDialog::answer, which emits
 * answered at most once and closes the dialog. Open and mail first copy the files into a fresh
 * folder under the handover folder, after pruning day-old entries there.
 */
#include "platform/share/share_dialog.h"

#include "platform/app_paths.h"
#include "platform/navigator.h"
#include "platform/uri_launcher.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

Q_LOGGING_CATEGORY(lcShare, "skelvor.share")

namespace {

const QString kEmailInterface = QStringLiteral("org.freedesktop.portal.Email");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kConnectionName = QStringLiteral("skelvor-share");
// The portal question waits at most a second before the dialog falls back to xdg-email or to no
// e-mail.
constexpr int kPortalQueryTimeoutMs = 1000;
// 24 hours: handover entries at least this old are removed on the next open or mail.
constexpr qint64 kHandoverKeepSeconds = 24 * 3600;

// Both seams are function-local statics, built on first use, so they do not depend on the start-up
// order of globals in other files.
QString& portalName() {
    static QString name = ShareDialogService::kPortalService;
    return name;
}

ShareDialogService::FileDialogs& fileDialogs() {
    static ShareDialogService::FileDialogs dialogs;
    return dialogs;
}

// A connection of our own: a portal served by this very process (a test's) then still answers.
QDBusConnection bus() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
}

QString xdgEmail() {
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

QString saveFileDialog(QWidget* parent, const QString& proposed) {
    // An installed test dialog takes precedence; an empty std::function falls back to the desktop
    // dialog.
    if (fileDialogs().saveFile)
        return fileDialogs().saveFile(parent, proposed);
    // The dialog's own question about replacing an existing file stays.
    return QFileDialog::getSaveFileName(parent, QObject::tr("Save a copy"), proposed);
}

QString folderDialog(QWidget* parent, const QString& start) {
    if (fileDialogs().folder)
        return fileDialogs().folder(parent, start);
    return QFileDialog::getExistingDirectory(parent, QObject::tr("Save copies in"), start);
}

QString startFolder() {
    const QString downloads = AppPaths::downloadsFolder();
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

} // namespace

void ShareDialogService::setPortalService(const QString& name) {
    // An empty name restores the real portal's name, so tests can reset the seam.
    portalName() = name.isEmpty() ? kPortalService : name;
}

QString ShareDialogService::portalService() {
    return portalName();
}

void ShareDialogService::setFileDialogs(FileDialogs dialogs) {
    fileDialogs() = std::move(dialogs);
}

bool ShareDialogService::copyReplacing(const QString& source, const QString& target,
                                       QString* error) {
    // The target is written through QSaveFile, so an existing file stays whole until commit puts
    // the new content in its place; any failure before commit leaves it untouched.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("copy failed: ") + in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("copy failed: ") + out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // 1 MiB at a time. An empty chunk without an error is written as nothing, and the next
        // atEnd test ends the loop.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *error = QStringLiteral("copy failed: ") + in.errorString();
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            *error = QStringLiteral("copy failed: ") + out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = QStringLiteral("copy failed: ") + out.errorString();
        return false;
    }
    return true;
}

QString ShareDialogService::copyWithoutReplacing(const QString& source, const QString& folder,
                                                 QString* error) {
    const QFileInfo info(source);
    // completeBaseName keeps inner dots: "a.b.csv" gives base "a.b" and suffix ".csv", so the
    // second try is "a.b (2).csv". A name without a suffix gets none appended.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QDir dir(folder);
    // Tries up to 9999 names; the first is the file's own name, unchanged.
    for (int n = 1; n < 10000; ++n) {
        const QString name =
            n == 1 ? info.fileName()
                   : base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + suffix;
        const QString target = dir.filePath(name);
        // O_EXCL: a file that appears meanwhile is never replaced either.
        QFile claim(target);
        // A dangling link reports that it does not exist, hence the separate link test; either way
        // the name is skipped.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // NewOnly refuses a name taken since the test, and that race just moves on to the next
        // number; any other open error ends the copy.
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(target))
                continue;
            *error = QStringLiteral("copy failed: ") + claim.errorString();
            return QString();
        }
        // copyReplacing then fills the empty claimed file, which is ours. On failure the claim is
        // removed so that no empty copy stays.
        claim.close();
        if (!copyReplacing(source, target, error)) {
            QFile::remove(target);
            return QString();
        }
        return target;
    }
    *error = QStringLiteral("copy failed: no free name");
    return QString();
}

void ShareDialogService::removeOldHandover(const QString& folder, const QDateTime& now) {
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // secsTo is negative for a later time, so an entry dated ahead of `now` is kept.
        if (entry.lastModified().secsTo(now) < kHandoverKeepSeconds)
            continue;
        // A link goes as a link; a folder of ours with what it holds.
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.filePath()).removeRecursively()
                                 : QFile::remove(entry.filePath());
        if (!removed)
            qCDebug(lcShare) << "handover: could not remove" << entry.fileName();
    }
}

void ShareDialogService::share(const Request& request, QObject* context, Done done) {
    QPointer<QObject> guard(context);
    // Every answer goes through the guard: once `context` is destroyed, `done` is never called.
    auto reply = [guard, done](Outcome outcome, const QString& error) {
        if (guard)
            done(outcome, error);
    };
    // Uses the request widget's top-level window, else the active window, else the last visible
    // top-level widget that is not a dialog.
    QWidget* window = request.window ? request.window->window() : QApplication::activeWindow();
    if (!window) {
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget* top : tops)
            if (top->isVisible() && !top->inherits("QDialog"))
                window = top;
    }
    if (!window || request.files.isEmpty()) {
        // Answered from the event loop even here, so the caller never sees `done` run inside
        // share().
        QTimer::singleShot(0, [reply] { reply(Outcome::Unavailable, QString()); });
        return;
    }
    QPointer<QWidget> host(window);
    // `open` runs from the portal answer, which comes after a delay in which the window may close,
    // hence the host guard.
    auto open = [host, request, reply](ShareDialog::Mail mail) {
        if (!host)
            return reply(Outcome::Unavailable, QString());
        auto* dialog = new ShareDialog(request, mail, host);
        // The dialog is the connection's context, so its answers stop with it; reply still checks
        // the caller's context as well.
        QObject::connect(dialog, &ShareDialog::answered, dialog, reply);
        // Without a navigator, the dialog opens window-modal and deletes itself when closed.
        if (Navigator* navigator = Navigator::instance()) {
            navigator->openDialog(dialog);
        } else {
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->open();
        }
    };
    // Whether the portal's Email interface answers decides the e-mail entry; the question goes
    // out without holding up the window.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        ShareDialogService::portalService(), kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask << kEmailInterface << QStringLiteral("version");
    // The watcher and its connection belong to the window: if the window goes before the answer,
    // no dialog opens and `done` is never called.
    auto* watcher =
        new QDBusPendingCallWatcher(bus().asyncCall(ask, kPortalQueryTimeoutMs), window);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, window, [open](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // Any reply that is not an error selects the portal, whatever version it names. An
            // error falls back to xdg-email when it is found on the PATH, else the dialog has no
            // e-mail button.
            if (!w->isError())
                return open(ShareDialog::Mail::Portal);
            open(xdgEmail().isEmpty() ? ShareDialog::Mail::None : ShareDialog::Mail::XdgEmail);
        });
}

ShareDialog::ShareDialog(const ShareService::Request& request, Mail mail, QWidget* parent)
    : QDialog(parent), m_request(request), m_mail(mail) {
    setObjectName(QStringLiteral("shareDialog"));
    setWindowTitle(tr("Share"));
    auto* layout = new QVBoxLayout(this);
    QStringList names;
    for (const QString& path : m_request.files)
        names << QFileInfo(path).fileName();
    m_files = new QLabel(names.join(QLatin1Char('\n')), this);
    m_files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_files->setAccessibleName(tr("Files to share"));
    layout->addWidget(m_files);

    auto* buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Save a copy…"), this);
    buttons->addWidget(m_save);
    // Open appears only for a single file, and it launches that file's handover copy.
    if (m_request.files.size() == 1) {
        m_open = new QPushButton(QStringLiteral("Open"), this);
        buttons->addWidget(m_open);
        connect(m_open, &QPushButton::clicked, this, &ShareDialog::openFile);
    }
    if (m_mail != Mail::None) {
        m_mailButton = new QPushButton(QStringLiteral("Send by e-mail"), this);
        buttons->addWidget(m_mailButton);
        connect(m_mailButton, &QPushButton::clicked, this, &ShareDialog::sendMail);
    }
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &ShareDialog::saveCopy);
    connect(m_cancel, &QPushButton::clicked, this, &ShareDialog::reject);
    m_save->setDefault(true);
    m_save->setFocus();

    // Near the exporting page: centred on its box, kept inside the window.
    adjustSize();
    // The anchor is in the parent's coordinates. Its centre is mapped to global coordinates and
    // the size hint is centred there, then pushed back inside the parent's global rectangle, right
    // before left and bottom before top. So a box wider than the window keeps its left edge
    // inside. For example, a 300-wide box near the right of a window spanning 0 to 999 ends at 700
    // to 999.
    if (m_request.anchor && parent) {
        const QPoint centre = parent->mapToGlobal(m_request.anchor->center());
        QRect box(QPoint(0, 0), sizeHint());
        box.moveCenter(centre);
        const QRect window(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        if (box.right() > window.right())
            box.moveRight(window.right());
        if (box.left() < window.left())
            box.moveLeft(window.left());
        if (box.bottom() > window.bottom())
            box.moveBottom(window.bottom());
        if (box.top() < window.top())
            box.moveTop(window.top());
        move(box.topLeft());
    }
}

void ShareDialog::reject() {
    // Cancel, Esc and closing the window all dismiss.
    answer(ShareService::Outcome::Dismissed);
}

void ShareDialog::answer(ShareService::Outcome outcome, const QString& error) {
    // A second answer, such as a portal Response after a composer error, is dropped.
    if (m_answered)
        return;
    m_answered = true;
    emit answered(outcome, error);
    // Only a plain dismissal rejects; success or any error text accepts, so the dialog's result
    // tells a plain cancel apart from everything else.
    if (outcome == ShareService::Outcome::Dismissed && error.isEmpty())
        QDialog::reject();
    else
        QDialog::accept();
}

void ShareDialog::setBusy(bool busy) {
    for (QPushButton* b : {m_save, m_open, m_mailButton})
        if (b)
            b->setEnabled(!busy);
}

void ShareDialog::saveCopy() {
    QString error;
    if (m_request.files.size() == 1) {
        const QString source = m_request.files.first();
        // Proposes the file's own name in the start folder. The chosen dialog handles the question
        // about replacing, so the copy may overwrite an existing file.
        const QString target =
            saveFileDialog(this, startFolder() + QLatin1Char('/') + QFileInfo(source).fileName());
        if (target.isEmpty())
            return; // back to the share dialog
        if (!ShareDialogService::copyReplacing(source, target, &error))
            return answer(ShareService::Outcome::Succeeded, error);
        return answer(ShareService::Outcome::Succeeded);
    }
    const QString folder = folderDialog(this, startFolder());
    if (folder.isEmpty())
        return;
    // Copying stops at the first failure; files copied before it stay in the folder.
    for (const QString& source : m_request.files)
        if (ShareDialogService::copyWithoutReplacing(source, folder, &error).isEmpty())
            return answer(ShareService::Outcome::Succeeded, error);
    answer(ShareService::Outcome::Succeeded);
}

QStringList ShareDialog::handoverCopies(QString* error) const {
    const QString temp = AppPaths::tempFolder();
    if (temp.isEmpty()) {
        *error = QStringLiteral("copy failed: the private temporary folder cannot be used");
        return {};
    }
    // Every copy goes under "<temp>/handover", which is made if needed and cleared of day-old
    // entries first.
    const QString handover = temp + QStringLiteral("/handover");
    if (!QDir().mkpath(handover)) {
        *error = QStringLiteral("copy failed: the handover folder cannot be made");
        return {};
    }
    ShareDialogService::removeOldHandover(handover, QDateTime::currentDateTimeUtc());
    // A folder per share: a program still reading an earlier copy keeps it.
    QTemporaryDir dir(handover + QStringLiteral("/share-XXXXXX"));
    if (!dir.isValid()) {
        *error = QStringLiteral("copy failed: ") + dir.errorString();
        return {};
    }
    // The folder must outlive this call because the receiving program reads it later; it is left
    // for removeOldHandover.
    dir.setAutoRemove(false);
    QStringList copies;
    for (const QString& source : m_request.files) {
        const QString copy = ShareDialogService::copyWithoutReplacing(source, dir.path(), error);
        // On failure, copies already made stay behind for the age-based clean-up, and `error`
        // holds copyWithoutReplacing's text.
        if (copy.isEmpty())
            return {};
        copies << copy;
    }
    return copies;
}

void ShareDialog::openFile() {
    QString error;
    const QStringList copies = handoverCopies(&error);
    if (copies.isEmpty())
        return answer(ShareService::Outcome::Succeeded, error);
    if (!UriLauncher::instance()->launch(QUrl::fromLocalFile(copies.first())))
        return answer(ShareService::Outcome::Succeeded,
                      QStringLiteral("no program opened the file"));
    answer(ShareService::Outcome::Succeeded);
}

void ShareDialog::sendMail() {
    QString error;
    const QStringList copies = handoverCopies(&error);
    if (copies.isEmpty())
        return answer(ShareService::Outcome::Succeeded, error);
    // The action buttons stay disabled until answer closes the dialog; Cancel stays usable
    // throughout.
    setBusy(true);
    if (m_mail == Mail::Portal)
        sendByPortal(copies);
    else
        sendByXdgEmail(copies);
}

void ShareDialog::sendByPortal(const QStringList& copies) {
    // Registers the list type with the D-Bus type system so that it can be sent as an array of
    // descriptors.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    QList<QDBusUnixFileDescriptor> fds;
    for (const QString& path : copies) {
        QFile file(path);
        // A copy that cannot be reopened ends the share with an error before anything is sent.
        if (!file.open(QIODevice::ReadOnly))
            return answer(ShareService::Outcome::Succeeded,
                          QStringLiteral("copy failed: ") + file.errorString());
        // QDBusUnixFileDescriptor duplicates the descriptor; the file may close after.
        fds << QDBusUnixFileDescriptor(file.handle());
    }
    QDBusConnection connection = bus();
    // The request's path is known before the call, so its Response cannot be missed.
    const QString token =
        QStringLiteral("skelvor") + QString::number(QRandomGenerator::global()->generate());
    // The connection's unique name without its leading colon and with dots turned into
    // underscores, so ":1.42" gives "1_42", as in the path the portal gives the request.
    QString sender = connection.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/") +
                                sender + QLatin1Char('/') + token;
    // D-Bus signals are connected by their signature only (QDBusConnection has no
    // pointer-to-member form).
    connection.connect(ShareDialogService::portalService(), requestPath, kRequestInterface, QStringLiteral("Response"),
                       this, SLOT(onPortalResponse(uint, QVariantMap)));
    QPointer<ShareDialog> self(this);

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    if (!m_request.subject.isEmpty())
        options.insert(QStringLiteral("subject"), m_request.subject);
    options.insert(QStringLiteral("body"), m_request.text);
    options.insert(QStringLiteral("attachment_fds"), QVariant::fromValue(fds));
    QDBusMessage call = QDBusMessage::createMethodCall(
        ShareDialogService::portalService(), kPortalPath, kEmailInterface, QStringLiteral("ComposeEmail"));
    // The empty string is the parent window identifier, followed by the options.
    call << QString() << options;
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), this);
    // A call error ends the share here. A successful call only means that the request started; the
    // outcome comes later through Response.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [self](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (self && w->isError())
            self->answer(ShareService::Outcome::Succeeded,
                         QStringLiteral("the mail composer failed: ") + w->error().message());
    });
}

void ShareDialog::onPortalResponse(uint response, const QVariantMap&) {
    // 0 means sent and 1 means cancelled by the user; any other code, such as 2, gives an error
    // text carrying the number.
    if (response == 0)
        return answer(ShareService::Outcome::Succeeded);
    if (response == 1)
        return answer(ShareService::Outcome::Dismissed);
    answer(ShareService::Outcome::Succeeded,
           QStringLiteral("the mail composer failed (portal response ") +
               QString::number(response) + QLatin1Char(')'));
}

void ShareDialog::sendByXdgEmail(const QStringList& copies) {
    QStringList arguments;
    if (!m_request.subject.isEmpty())
        arguments << QStringLiteral("--subject") << m_request.subject;
    arguments << QStringLiteral("--body") << m_request.text;
    for (const QString& copy : copies)
        arguments << QStringLiteral("--attach") << copy;
    // An argument list and no shell: subjects and names reach xdg-email as they are.
    auto* process = new QProcess(this);
    QPointer<ShareDialog> self(this);
    connect(process, &QProcess::finished, this, [self, process](int code, QProcess::ExitStatus st) {
        process->deleteLater();
        if (!self)
            return;
        if (st == QProcess::NormalExit && code == 0)
            return self->answer(ShareService::Outcome::Succeeded);
        self->answer(ShareService::Outcome::Succeeded,
                     QStringLiteral("xdg-email failed (exit status ") + QString::number(code) +
                         QLatin1Char(')'));
    });
    connect(process, &QProcess::errorOccurred, this, [self, process](QProcess::ProcessError e) {
        // Only a failed start is answered here. A crash or a non-zero exit is answered by
        // finished, which Qt does not emit when the start fails.
        if (e != QProcess::FailedToStart || !self)
            return;
        process->deleteLater();
        self->answer(ShareService::Outcome::Succeeded,
                     QStringLiteral("xdg-email could not be started"));
    });
    // The program is looked up on the PATH again. If it has gone since the dialog opened, the
    // start fails and errorOccurred answers.
    process->start(xdgEmail(), arguments);
}
