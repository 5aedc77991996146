#include "json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace JsonFile {

ReadResult read(const QString& path, const std::function<bool(const QByteArray&)>& decodes) {
    ReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadResult::Status::Unreadable;
        result.error = file.errorString();
        return result;
    }
    QByteArray bytes = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    const QString readError = file.errorString();
    file.close();
    if (failed) {
        result.status = ReadResult::Status::Unreadable;
        result.error = readError;
        return result;
    }
    if (decodes(bytes)) {
        result.status = ReadResult::Status::Loaded;
        result.bytes = std::move(bytes);
        return result;
    }
    result.status = ReadResult::Status::SetAside;
    result.setAsidePath = setAside(path);
    if (result.setAsidePath.isEmpty())
        result.error = QStringLiteral("Cannot rename %1").arg(path);
    return result;
}

QString write(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.dir().exists() && !QDir().mkpath(info.absolutePath()))
        return QStringLiteral("Cannot create the folder %1").arg(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write %1: %2").arg(info.fileName(), file.errorString());
    // The temporary file is created with the umask; restrict it before any byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Cannot write %1: %2").arg(info.fileName(), reason);
    }
    if (!file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(info.fileName(), file.errorString());
    // QSaveFile may fall back to writing in place; keep the final file private either way.
    ::chmod(QFile::encodeName(path).constData(), 0600);
    return {};
}

QString setAside(const QString& path) {
    return setAside(path, [&path](int n) {
        return n == 0 ? path + QStringLiteral(".corrupt")
                      : path + QStringLiteral(".corrupt.%1").arg(n);
    });
}

QString setAside(const QString& path, const std::function<QString(int)>& candidate) {
    QString target = candidate(0);
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = candidate(n);
    // QFile::rename refuses an existing target (renameat2 with RENAME_NOREPLACE on Linux), so a
    // copy that appeared since the look-up is never replaced either.
    return QFile::rename(path, target) ? target : QString();
}

} // namespace JsonFile
