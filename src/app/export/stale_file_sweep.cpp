#include "app/export/stale_file_sweep.h"

#include "app/export/export_logging.h"
#include "platform/app_paths.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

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
    QDir dir(folder);
    if (!dir.exists()) {
        qCDebug(lcExport) << "stale-file sweep: no folder to sweep";
        return 0;
    }
    // Names only, one listing; links are left alone whatever they point at.
    const QStringList names =
        dir.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoSymLinks);
    int deleted = 0;
    for (const QString& name : names) {
        if (!matches(name, pattern))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile())
            continue;
        if (!isDue(name, info.lastModified(), now, pattern))
            continue;
        if (QFile::remove(info.filePath()))
            ++deleted;
        else
            qCDebug(lcExport) << "stale-file sweep: could not delete" << name;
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
