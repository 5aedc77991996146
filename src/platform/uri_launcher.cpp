/*
 * Answers whether a link or local file has a desktop handler by asking the xdg-mime tool, and
 * opens it through QDesktopServices. Two helpers run xdg-mime: one blocks until output or
 * time-out, the other starts a process parented to the application and reports through a callback.
 * canLaunch and canLaunchAsync make the same checks: a local file is asked for its MIME type and
 * then that type's default application, while other URLs ask for the default handler of their
 * scheme. instance() hands out a built-in launcher unless a test installed its own.
 */
#include "uri_launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {
// Set only through setInstance; instance() prefers it to the built-in launcher.
UriLauncher* g_override = nullptr;

QString xdgMime(const QStringList& args) {
    // Without xdg-mime on the search path every query answers empty, which callers read as "no
    // handler".
    const QString tool = QStandardPaths::findExecutable("xdg-mime");
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, args);
    // Blocks for up to kQueryTimeoutMs; a time-out, a crash and a non-zero exit all give an empty
    // answer, and kill() stops a process still running.
    if (!p.waitForFinished(UriLauncher::kQueryTimeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        p.kill();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Runs xdg-mime without waiting for it; `done` gets its trimmed output, empty on any failure or
// after the time-out. Nothing is answered once the application is closing down.
void xdgMimeAsync(const QStringList& args, std::function<void(QString)> done) {
    const QString tool = QStandardPaths::findExecutable("xdg-mime");
    if (tool.isEmpty()) {
        // Answered on a later pass of the event loop rather than at once, so the caller gets its
        // answer later even when the tool is missing.
        QTimer::singleShot(0, qApp, [done] { done({}); });
        return;
    }
    // Parented to the application, not to the caller, so the process outlives the caller and is
    // freed by its own handlers below.
    auto* process = new QProcess(qApp);
    auto* deadline = new QTimer(process);
    deadline->setSingleShot(true);
    // The deadline is a child of the process and dies with it; killing makes the process finish
    // with a crash exit, which the finished handler turns into an empty answer.
    QObject::connect(deadline, &QTimer::timeout, process, [process] { process->kill(); });
    QObject::connect(process, &QProcess::finished, process,
                     [process, done](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // The process is still freed, but done is not called once the application
                         // is closing down.
                         if (QCoreApplication::closingDown())
                             return;
                         const bool ok = status == QProcess::NormalExit && code == 0;
                         done(ok ? QString::fromUtf8(process->readAllStandardOutput()).trimmed()
                                 : QString());
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                         // Every other error is followed by finished().
                         if (error != QProcess::FailedToStart)
                             return;
                         // A process that failed to start never emits finished(), so this is the
                         // only place that frees it and answers.
                         process->deleteLater();
                         done({});
                     });
    process->start(tool, args);
    deadline->start(UriLauncher::kQueryTimeoutMs);
}
} // namespace

void UriLauncher::canLaunchAsync(const QUrl& url, QObject* context, Answer done) {
    // The QPointer goes null when context is destroyed, and each answer below checks it; a null
    // context starts null and so is never answered.
    QPointer<QObject> guard(context);
    const auto answer = [guard, done](bool canOpen) {
        if (guard)
            done(canOpen);
    };
    if (!url.isValid() || url.scheme().isEmpty() ||
        (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile())) {
        QTimer::singleShot(0, qApp, [answer] { answer(false); });
        return;
    }
    if (url.isLocalFile()) {
        // Two queries in a row: the file's MIME type, then the default application for that type;
        // an empty result at either step answers false.
        xdgMimeAsync({"query", "filetype", url.toLocalFile()}, [answer](const QString& type) {
            if (type.isEmpty()) {
                answer(false);
                return;
            }
            xdgMimeAsync({"query", "default", type},
                         [answer](const QString& app) { answer(!app.isEmpty()); });
        });
        return;
    }
    // Other URLs are judged by scheme alone: a scheme written HTTPS asks for the default of
    // x-scheme-handler/https.
    xdgMimeAsync({"query", "default", "x-scheme-handler/" + url.scheme().toLower()},
                 [answer](const QString& app) { answer(!app.isEmpty()); });
}

// The same checks as canLaunchAsync, but each xdg-mime query holds up the caller, so a local file
// can wait through two time-outs.
bool UriLauncher::canLaunch(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isFile())
            return false;
        const QString type = xdgMime({"query", "filetype", path});
        return !type.isEmpty() && !xdgMime({"query", "default", type}).isEmpty();
    }
    return !xdgMime({"query", "default", "x-scheme-handler/" + url.scheme().toLower()}).isEmpty();
}

// Opening does not consult canLaunch; the result is whatever QDesktopServices reports.
bool UriLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }

UriLauncher* UriLauncher::instance() {
    if (g_override)
        return g_override;
    // Built on first use and kept until the program ends.
    static UriLauncher launcher;
    return &launcher;
}

void UriLauncher::setInstance(UriLauncher* launcher) { g_override = launcher; }
