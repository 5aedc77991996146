#include "app/export/stale_file_sweep.h"

#include "app/export/export_logging.h"
#include "platform/app_paths.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr qint64 kSecondsPerHour = 3600;

bool matches(const QString& name, const StaleFileSweep::Pattern& pattern) {
    bool prefix = false;
    for (const QString& p : pattern.prefixes)
        prefix = prefix || name.contains(p);
    if (!prefix)
        return false;
    for (const QString& e : pattern.extensions)
        if (name.endsWith(e))
            return true;
    return false;
}

} // namespace

bool StaleFileSweep::isDue(const QString& fileName, const QDateTime& modified, const QDateTime& now,
                           const Pattern& pattern) {
    if (!modified.isValid() || !matches(fileName, pattern))
        return false;
    // Whole hours rounded toward zero: a time ahead gives a negative or zero count and stays.
    const qint64 hours = modified.secsTo(now) / kSecondsPerHour;
    return hours >= 1;
}

int StaleFileSweep::sweep(const QString& folder, const Pattern& pattern, const QDateTime& now) {
    if (folder.isEmpty())
        return 0;
    const QByteArray native = QFile::encodeName(folder);
    // One listing, by name and entry type only: the folder is shared by every page's exports and
    // may hold thousands of entries, and only the few whose names match are looked at closer.
    DIR* dir = ::opendir(native.constData());
    if (!dir) {
        qCDebug(lcExport) << "stale-file sweep: the folder cannot be listed";
        return 0;
    }
    QStringList due;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue; // folders, links and the like are never swept
        const QString name = QFile::decodeName(entry->d_name);
        if (!matches(name, pattern))
            continue;
        const QByteArray path = native + '/' + entry->d_name;
        struct stat st {};
        // lstat: a link is not followed, and only a plain file goes.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QDateTime modified = QDateTime::fromMSecsSinceEpoch(
            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
        if (isDue(name, modified, now, pattern))
            due << QFile::decodeName(path);
    }
    ::closedir(dir);
    int deleted = 0;
    for (const QString& path : due) {
        if (QFile::remove(path))
            ++deleted;
        else
            qCDebug(lcExport) << "stale-file sweep: could not delete" << QFileInfo(path).fileName();
    }
    return deleted;
}

void StaleFileSweep::_cleanupOldTempFiles(const Pattern& pattern) {
    QTimer::singleShot(0, QCoreApplication::instance(), [pattern] {
        const QString folder = AppPaths::tempFolder();
        if (folder.isEmpty()) {
            qCDebug(lcExport) << "stale-file sweep: the private temporary folder cannot be used";
            return;
        }
        sweep(folder, pattern, Clock::nowUtc());
    });
}
