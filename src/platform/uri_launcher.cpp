#include "uri_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
UriLauncher* g_override = nullptr;

QString xdgMime(const QStringList& args) {
    const QString tool = QStandardPaths::findExecutable("xdg-mime");
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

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

bool UriLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }

UriLauncher* UriLauncher::instance() {
    if (g_override)
        return g_override;
    static UriLauncher launcher;
    return &launcher;
}

void UriLauncher::setInstance(UriLauncher* launcher) { g_override = launcher; }
