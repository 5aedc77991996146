/*
 * Resolves the application's folders from Qt's standard locations, appending kAppId where the
 * folder is the application's own, and creates them on request; every failure returns an empty
 * string. tempFolder makes a per-user folder in the system temporary directory and checks its
 * owner and mode before use, and runtimeFolder falls back to it.
 */
#include "app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the absolute path. An existing folder is kept as it is. The result is empty when the
// path is empty or mkpath fails.
QString ensureDir(const QString& path) {
    if (path.isEmpty())
        return {};
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return {};
    return dir.absolutePath();
}

QString under(QStandardPaths::StandardLocation location) {
    const QString base = QStandardPaths::writableLocation(location);
    // An empty base must stay empty, so no path is built at the file-system root.
    if (base.isEmpty())
        return {};
    return base + "/" + AppPaths::kAppId;
}

} // namespace

QString AppPaths::appDataFolder() { return ensureDir(under(QStandardPaths::GenericDataLocation)); }

QString AppPaths::appDataFolderPath() {
    return under(QStandardPaths::GenericDataLocation);
}

QString AppPaths::cacheFolder() { return ensureDir(under(QStandardPaths::GenericCacheLocation)); }

QString AppPaths::tempFolder() {
    const QString path =
        QDir::tempPath() + "/" + kAppId + "-" + QString::number(static_cast<qulonglong>(getuid()));
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because an earlier run may have made the folder; the lstat checks below
    // decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // lstat: a symbolic link planted under our name by someone else must not be followed.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    // A folder of ours with looser permissions is narrowed back to 0700.
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return path;
}

QString AppPaths::documentsFolder() {
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString AppPaths::downloadsFolder() {
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

QString AppPaths::picturesFolder() {
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QString AppPaths::runtimeFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return tempFolder();
}
