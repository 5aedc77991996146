#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

// Clears a page's old export files out of the private temporary folder. Exports that ended
// early (the page closed after sharing, sharing unavailable, the application quit within the
// deletion delay) leave their files behind; each exporting page sweeps the names it writes.
class StaleFileSweep {
public:
    struct Pattern {
        QStringList prefixes;   // found anywhere in the name, case-sensitive
        QStringList extensions; // the name's ending, case-sensitive
    };

    // Whether a file of this name and modification time goes at `now`: the name matches and it
    // was modified at least one whole hour before `now` (never when its time lies ahead).
    static bool isDue(const QString& fileName, const QDateTime& modified, const QDateTime& now,
                      const Pattern& pattern);

    // Sweeps `folder` now: only plain files directly inside it, never links or folders. Errors
    // skip the file (or, for the folder itself, end the sweep); nothing is reported. Answers the
    // number of files deleted.
    static int sweep(const QString& folder, const Pattern& pattern, const QDateTime& now);

    // The page's sweep, run on the next turn of the event loop so that creating the page never
    // waits for it: the private temporary folder against the clock's present moment.
    static void _cleanupOldTempFiles(const Pattern& pattern);
};
