#pragma once

// Shared pieces of the logbook tests: the Berlin zone, a fixed clock, records, raw file access
// and a storage manager whose writes and renames can be made to fail.
#include "platform/clock.h"
#include "platform/json_file.h"
#include "qso/qso_record.h"
#include "qso/qso_storage_manager.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <ctime>

namespace QsoFixtures {

// Local time is Berlin's (DST gaps and offsets are real), and "now" stands at 2025-06-01
// 10:00:00 local.
inline void useBerlinAndFixedClock() {
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0, 0), Qt::LocalTime));
}

inline QsoTimestamp fixedNow() {
    return QsoTimestamp(2025, 6, 1, 10, 0, 0);
}

inline QsoRecord record(const QString& callsign, const QString& qsoDate, const QString& timeOn,
                        const QsoTimestamp& timestamp = QsoTimestamp(2024, 1, 15, 12, 0, 5),
                        const QString& satellite = QStringLiteral("ISS")) {
    return QsoRecord(callsign, satellite, qsoDate, timeOn, "FM", "JN46", "2M", "145.990", "70CM",
                     "437.800", "QX7ZRV", "JN45", timestamp);
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Plain bytes, as another program (or a damaged disk) would leave them.
inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

class TestQsoStorage : public QsoStorageManager {
public:
    using QsoStorageManager::QsoStorageManager;
    QString failWritesWith; // non-empty: every write fails with this text
    bool failRenames = false;
    int writes = 0;

protected:
    QString writeFile(const QString& path, const QByteArray& bytes) override {
        ++writes;
        if (!failWritesWith.isEmpty())
            return failWritesWith;
        return QsoStorageManager::writeFile(path, bytes);
    }
    QString setAsideFile(const QString& path) override {
        return failRenames ? QString() : QsoStorageManager::setAsideFile(path);
    }
};

} // namespace QsoFixtures
