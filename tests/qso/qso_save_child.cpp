// A small program for the crash test of the QSO log: saves one fixed contact into the log in
// the folder given as its argument, as the "New QSO" page would, and exits. The test kills it
// at many moments of that save.
#include "qso/qso_storage_manager.h"

#include <QString>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    QsoStorageManager storage(QString::fromLocal8Bit(argv[1]));
    const QsoRecord record("CR4SH", "ISS", "20250101", "12:00:00", "FM", "JN46", "2M", "145.990",
                           "70CM", "437.800", "QX7ZRV", "JN45", QsoTimestamp(2025, 1, 1, 12, 0, 5));
    return storage.saveQso(record).ok ? 0 : 1;
}
