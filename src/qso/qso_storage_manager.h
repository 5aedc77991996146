#pragma once

#include "qso/qso_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

// The log as one read found it.
struct QsoLog {
    enum class State {
        Missing,    // no log yet
        Read,       // `records` hold the log, newest first
        Unreadable, // a file is there but it is no log this system can read; it is left alone
    };
    State state = State::Missing;
    QList<QsoRecord> records;
    QString error; // why an unreadable log could not be read
};

struct QsoSaveResult {
    bool ok = false;
    QString error;        // why the save failed
    QString setAsidePath; // where an unreadable log was moved before the new one was written
};

struct QsoImportResult {
    int added = 0;
    QString error; // set when the import failed; `added` is then 0
    QString setAsidePath;
};

// The only writer of the QSO log "qso_log.json". Every operation reads the file afresh, changes
// the list and writes it whole before it returns (atomically, through JsonFile), so a reader
// sees the old or the new log and two operations never lose each other's change. A log that
// exists but cannot be read is never overwritten: the first write that would replace it moves
// it aside under "qso_log_unreadable_<local yyyyMMdd_HHmmss>.json" first.
class QsoStorageManager {
public:
    // The single manager of the application, over the documents folder.
    static QsoStorageManager* _instance();
    // Test seam: replaces the single manager (the caller keeps ownership); nullptr restores it.
    static void setInstance(QsoStorageManager* manager);

    // A manager of the log in `folder`; an empty folder means the user's documents folder.
    explicit QsoStorageManager(QString folder = {});
    virtual ~QsoStorageManager() = default;

    // The log's path (the file need not exist); empty when the documents folder cannot be made.
    QString _getQsoFile() const;

    // Newest first; empty when the log is missing or unreadable.
    QList<QsoRecord> loadQsos() const;
    QsoLog loadLog() const;

    // Puts `record` first and writes the log; the hook runs on the next event-loop turn.
    QsoSaveResult saveQso(const QsoRecord& record);
    // Replace or remove the record at `index` of the log as loaded, but only while the record
    // there still equals `expected` in its twelve texts and its stored timestamp text: a
    // position from an older load never changes another contact. False otherwise, and on an
    // unreadable log or a failed write; the file is then left as it was.
    bool updateQso(int index, const QsoRecord& record, const QsoRecord& expected);
    bool deleteQso(int index, const QsoRecord& expected);
    // Appends the records that are no duplicates (equal callsign, date, satellite and the first
    // five characters of the time, of a logged record or of one added before in this call),
    // sorts newest first and writes; writes nothing when none is added.
    QsoImportResult importQsos(const QList<QsoRecord>& records);

    // Told of each newly saved record (not of updates, deletions or imports).
    std::function<void(const QsoRecord&)> onQsoSaved;

    // The bytes of the log for `records`, as it is written.
    static QByteArray encode(const QList<QsoRecord>& records);

protected:
    // Write seams; each answers an error text on failure. Tests override them to fail.
    virtual QString writeFile(const QString& path, const QByteArray& bytes);
    // Moves the unreadable log aside; answers the new path, or empty when the rename failed.
    virtual QString setAsideFile(const QString& path);

private:
    struct Loaded {
        QsoLog log;
        std::vector<std::pair<qint64, qint64>> keys; // of log.records, in the same order
    };
    Loaded load(const QString& path) const;
    // Writes `records` over the log that `loaded` read, setting an unreadable one aside first.
    QString replaceLog(const QString& path, const Loaded& loaded, const QList<QsoRecord>& records,
                       QString* setAsidePath);
    bool replaceAt(int index, const QsoRecord* record, const QsoRecord& expected);

    QString m_folder;
};
