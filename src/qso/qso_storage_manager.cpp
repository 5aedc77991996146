/*
 * Each read or change of the log goes through load, which reads the file through JsonFile, decodes
 * it with QsoLogCodec and sorts it newest first together with a parallel vector of sort keys.
 * Changes then go through replaceLog, which sets an unreadable log aside before writing the whole
 * list back. saveQso prepends, replaceAt edits only while the indexed record still matches what
 * the caller saw, and importQsos drops duplicates by a hashed key before sorting again. writeFile
 * and setAsideFile are virtual so that each write step can be made to fail.
 */
#include "qso/qso_storage_manager.h"

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/json_file.h"
#include "qso/qso_log_codec.h"
#include "qso/qso_logging.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace {

// When set, _instance answers this pointer instead of its function-local static; it is not owned
// here.
QsoStorageManager* g_override = nullptr;

using SortKey = std::pair<qint64, qint64>;

// Newest first; records with equal date-times keep their order, so two loads of one file give
// one order and a position from the first still means the same record in the second.
void sortNewestFirst(QList<QsoRecord>& records, std::vector<SortKey>& keys) {
    // A log this system wrote is mostly in order already.
    if (std::is_sorted(keys.begin(), keys.end(), std::greater<>()))
        return;
    // An index permutation is sorted instead of the records, because the comparator reads keys by
    // original index. Example: keys (1,0), (3,0), (3,0) give the order 1, 2, 0, and stable_sort
    // keeps index 1 before index 2 since their keys are equal.
    std::vector<qsizetype> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[a] > keys[b]; });
    QList<QsoRecord> sorted;
    sorted.reserve(records.size());
    std::vector<SortKey> sortedKeys;
    sortedKeys.reserve(keys.size());
    for (const qsizetype i : order) {
        // Records are moved out of the old list, which is replaced whole below, so the moved-from
        // entries are never read again.
        sorted.append(std::move(records[i]));
        sortedKeys.push_back(keys[i]);
    }
    records = std::move(sorted);
    keys = std::move(sortedKeys);
}

// Only these four texts decide whether an imported record is already logged; mode, grid,
// frequencies and the own station play no part.
struct DuplicateKey {
    QString callsign;
    QString qsoDate;
    QString satellite;
    QString time;
    bool operator==(const DuplicateKey&) const = default;
};

// QSet finds this by argument-dependent lookup in the same anonymous namespace, and it hashes
// exactly the fields that operator== compares, so equal keys always hash alike.
size_t qHash(const DuplicateKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.callsign, key.qsoDate, key.satellite, key.time);
}

// A time shorter than five characters is kept whole, so it matches only the identical text.
DuplicateKey duplicateKeyOf(const QsoRecord& record) {
    // 12:34:56 and 12:34 are the same contact.
    const QString& time = record.timeOn();
    return {record.callsign(), record.qsoDate(), record.satellite(),
            time.size() >= 5 ? time.left(5) : time};
}

// Every stored text and the stored timestamp text must agree; replaceAt uses this to confirm that
// an index from an earlier load still points at the record the caller saw.
bool sameStoredRecord(const QsoRecord& a, const QsoRecord& b) {
    return a.callsign() == b.callsign() && a.satellite() == b.satellite() &&
           a.qsoDate() == b.qsoDate() && a.timeOn() == b.timeOn() && a.mode() == b.mode() &&
           a.grid() == b.grid() && a.txBand() == b.txBand() && a.txFreq() == b.txFreq() &&
           a.rxBand() == b.rxBand() && a.rxFreq() == b.rxFreq() &&
           a.myCallsign() == b.myCallsign() && a.myGrid() == b.myGrid() &&
           a.storedTimestampText() == b.storedTimestampText();
}

const QString kNoDocumentsFolder = QStringLiteral("The documents folder cannot be made");

} // namespace

// The override is checked on every call, so setInstance takes effect for callers that come
// afterwards; otherwise the static manager is built on first use with an empty folder.
QsoStorageManager* QsoStorageManager::_instance() {
    if (g_override)
        return g_override;
    static QsoStorageManager manager;
    return &manager;
}

void QsoStorageManager::setInstance(QsoStorageManager* manager) {
    g_override = manager;
}

QsoStorageManager::QsoStorageManager(QString folder) : m_folder(std::move(folder)) {}

QString QsoStorageManager::_getQsoFile() const {
    // An empty result from the documents folder gives an empty path, which load reports as
    // Unreadable and replaceLog refuses with the same error text.
    const QString folder = m_folder.isEmpty() ? AppPaths::documentsFolder() : m_folder;
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/qso_log.json");
}

QsoStorageManager::Loaded QsoStorageManager::load(const QString& path) const {
    Loaded loaded;
    if (path.isEmpty()) {
        loaded.log.state = QsoLog::State::Unreadable;
        loaded.log.error = kNoDocumentsFolder;
        return loaded;
    }
    // Reading never moves the log: its readers only read, and the first write that would
    // replace an unreadable log sets it aside under a name of its own.
    const JsonFile::ReadResult read = JsonFile::read(path, [](const QByteArray&) { return true; });
    // A missing file keeps the default Missing state with no records, so a first save simply
    // writes a new log.
    switch (read.status) {
    case JsonFile::ReadResult::Status::Missing:
        return loaded;
    case JsonFile::ReadResult::Status::Loaded:
        break;
    default:
        loaded.log.state = QsoLog::State::Unreadable;
        loaded.log.error = read.error;
        return loaded;
    }
    // On failure the codec's error text is left in loaded.log.error.
    std::optional<QList<QsoRecord>> decoded = QsoLogCodec::decode(read.bytes, &loaded.log.error);
    if (!decoded) {
        loaded.log.state = QsoLog::State::Unreadable;
        return loaded;
    }
    QList<QsoRecord> records = std::move(*decoded);
    std::vector<SortKey> keys;
    keys.reserve(records.size());
    // Keys are computed once per record, so the sort and later imports compare pairs instead of
    // reading dates again.
    for (const QsoRecord& record : records)
        keys.push_back(record.getQsoDateTime().sortKey());
    sortNewestFirst(records, keys);
    loaded.log.state = QsoLog::State::Read;
    loaded.log.records = std::move(records);
    loaded.keys = std::move(keys);
    return loaded;
}

QsoLog QsoStorageManager::loadLog() const {
    return load(_getQsoFile()).log;
}

QList<QsoRecord> QsoStorageManager::loadQsos() const {
    return loadLog().records;
}

QByteArray QsoStorageManager::encode(const QList<QsoRecord>& records) {
    return QsoLogCodec::encode(records);
}

QString QsoStorageManager::writeFile(const QString& path, const QByteArray& bytes) {
    return JsonFile::write(path, bytes);
}

QString QsoStorageManager::setAsideFile(const QString& path) {
    // With no slash in the path the prefix is empty and the stem is a bare file name.
    const QString stem = path.left(path.lastIndexOf(u'/') + 1) +
                         QStringLiteral("qso_log_unreadable_") +
                         Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // The naming callback answers the stem plus ".json" for n 0 and the stem plus "_2.json" for n
    // 1, so numbered names start at 2.
    return JsonFile::setAside(path, [&stem](int n) {
        return n == 0 ? stem + QStringLiteral(".json")
                      : stem + QStringLiteral("_%1.json").arg(n + 1);
    });
}

QString QsoStorageManager::replaceLog(const QString& path, const Loaded& loaded,
                                      const QList<QsoRecord>& records, QString* setAsidePath) {
    if (path.isEmpty())
        return kNoDocumentsFolder;
    QString movedTo;
    // Only an unreadable log is moved; a missing or read one is overwritten by the write below.
    if (loaded.log.state == QsoLog::State::Unreadable) {
        movedTo = setAsideFile(path);
        if (movedTo.isEmpty()) {
            qCWarning(lcQso) << "The unreadable log" << path
                             << "could not be set aside; nothing was written";
            return QStringLiteral("The unreadable log could not be set aside");
        }
        qCWarning(lcQso) << "The unreadable log was set aside as" << movedTo;
    }
    const QString error = writeFile(path, encode(records));
    if (!error.isEmpty()) {
        qCWarning(lcQso) << "Writing the log failed:" << error;
        // After a failed write the set-aside file is renamed back; movedTo is cleared when that
        // works, so the caller is not told of an undone move, and kept when it fails, so the
        // caller learns where the old log now is.
        if (!movedTo.isEmpty() && !QFile::rename(movedTo, path))
            qCWarning(lcQso) << "The unreadable log stays at" << movedTo;
        else
            movedTo.clear();
        if (setAsidePath)
            *setAsidePath = movedTo;
        return error;
    }
    if (setAsidePath)
        *setAsidePath = movedTo;
    return {};
}

QsoSaveResult QsoStorageManager::saveQso(const QsoRecord& record) {
    QsoSaveResult result;
    const QString path = _getQsoFile();
    Loaded loaded = load(path);
    QList<QsoRecord> records = std::move(loaded.log.records);
    // First whatever its date: the list is not sorted again.
    records.prepend(record);
    result.error = replaceLog(path, loaded, records, &result.setAsidePath);
    result.ok = result.error.isEmpty();
    if (result.ok && onQsoSaved) {
        // On the next turn, so that the map's reload never holds up the form.
        QTimer::singleShot(0, [hook = onQsoSaved, record] { hook(record); });
    }
    return result;
}

bool QsoStorageManager::replaceAt(int index, const QsoRecord* record, const QsoRecord& expected) {
    const QString path = _getQsoFile();
    Loaded loaded = load(path);
    // Only a log that was read can be edited, which also means an edit never sets an unreadable
    // log aside.
    if (loaded.log.state != QsoLog::State::Read)
        return false;
    QList<QsoRecord> records = std::move(loaded.log.records);
    // The bounds check comes first so records[index] is never read out of range.
    if (index < 0 || index >= records.size() || !sameStoredRecord(records[index], expected))
        return false;
    if (record)
        records[index] = *record;
    else
        records.removeAt(index);
    // The list is not sorted again, so an updated record keeps its position even when its date
    // changed.
    return replaceLog(path, loaded, records, nullptr).isEmpty();
}

bool QsoStorageManager::updateQso(int index, const QsoRecord& record, const QsoRecord& expected) {
    return replaceAt(index, &record, expected);
}

bool QsoStorageManager::deleteQso(int index, const QsoRecord& expected) {
    return replaceAt(index, nullptr, expected);
}

QsoImportResult QsoStorageManager::importQsos(const QList<QsoRecord>& incoming) {
    QsoImportResult result;
    const QString path = _getQsoFile();
    Loaded loaded = load(path);
    QList<QsoRecord> records = std::move(loaded.log.records);
    std::vector<SortKey> keys = std::move(loaded.keys);
    QSet<DuplicateKey> known;
    known.reserve(records.size() + incoming.size());
    for (const QsoRecord& record : records)
        known.insert(duplicateKeyOf(record));
    int added = 0;
    for (const QsoRecord& record : incoming) {
        DuplicateKey key = duplicateKeyOf(record);
        if (known.contains(key))
            continue;
        // Adding each accepted key means a duplicate inside the incoming list itself is skipped
        // after its first copy.
        known.insert(std::move(key));
        records.append(record);
        // Keys are pushed in step with the records so that sortNewestFirst sees one key per
        // record.
        keys.push_back(record.getQsoDateTime().sortKey());
        ++added;
    }
    // With nothing new the file is not touched, so an unreadable log is not set aside either.
    if (added == 0)
        return result;
    sortNewestFirst(records, keys);
    result.error = replaceLog(path, loaded, records, &result.setAsidePath);
    // On a failed write `added` stays 0.
    if (result.error.isEmpty())
        result.added = added;
    return result;
}
