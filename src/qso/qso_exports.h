#pragma once

#include "app/export/export_runner.h"
#include "app/export/stale_file_sweep.h"
#include "qso/qso_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// What the QSO list exports of the contacts it shows, headless: the CSV and JSON texts, the
// per-satellite summary, the share texts and subjects, the file names, the sweep, and the
// export runner's values for the four exports. The page only hands them to the runner.
class QsoExports {
public:
    static inline const QString csvHeader =
        QStringLiteral("Callsign,Grid,Date,Time,Satellite,Mode,TX_Band,TX_Freq,RX_Band,RX_Freq,"
                       "My_Callsign,My_Grid");
    static inline const QString jsonFileName = QStringLiteral("qso_log.json");
    static inline const QString emptyMessage = QStringLiteral("No QSOs to export");
    static inline const QString dismissedMessage = QStringLiteral("Share cancelled");
    static inline const QString unavailablePrefix =
        QStringLiteral("Sharing unavailable. File saved to: ");
    static constexpr int kImageSettleDelayMs = 500;
    static constexpr qreal kImagePixelRatio = 2.0;
    // Half the capture's usual band: a band of cards takes twice as long to paint as one of a
    // pass sheet, and each band is one turn of the event loop.
    static constexpr qint64 kImageBandBytes = 1024 * 1024;

    // One CSV value: as it is, or quoted (inner quotes doubled) when it holds a comma, a double
    // quote, a CR or an LF, so an imported text can neither shift nor split the columns.
    static QString csvValue(const QString& value);
    // The header and one line per record, every line ending in a line feed.
    static QString _generateCsvContent(const QList<QsoRecord>& records);
    // The records in the log file's own layout (the import reads it back).
    static QByteArray jsonText(const QList<QsoRecord>& records);
    // "QSOs by Satellite:" and one line per satellite in the order first met.
    static QString _generateSummary(const QList<QsoRecord>& records);

    static QString timestamp(const QDateTime& now);
    static QString csvFileName(const QDateTime& now);
    static QString imageFileName(const QDateTime& now);

    // `now` is the local present time of the export.
    static QString baseShareText(int count, const QDateTime& now);
    static QString emailShareText(const QList<QsoRecord>& records);
    static QString imageSubject(int count);
    static QString csvSubject(int count);
    static QString jsonSubject(int count);
    // "1 QSO", "2 QSOs": the export sheet's count.
    static QString countText(int count);
    // The sheet's export date, "MMM dd, yyyy HH:mm" in English.
    static QString sheetExportDate(const QDateTime& now);
    // The creation timestamp's date as "dd-MM-yyyy" (local), as the cards show it.
    static QString addedDate(const QsoRecord& record);

    static QString imageFailureMessage(const QString& error);

    // The runner's values of the exports of `records` (the list as the export starts).
    static ExportRunner::Parameters csvParameters(const QList<QsoRecord>& records);
    static ExportRunner::Parameters jsonParameters(const QList<QsoRecord>& records);
    static ExportRunner::Parameters emailParameters(const QList<QsoRecord>& records);
    // The image: the export sheet painted from the records in the current scheme, written band
    // by band at ratio 2 after the settle delay. `captured` is told (while `page` is there) once
    // the image is written or its capture failed; `progress` hears the fraction done.
    static ExportRunner::Parameters imageParameters(const QList<QsoRecord>& records, QWidget* page,
                                                    std::function<void()> captured,
                                                    std::function<void(double)> progress);

    static StaleFileSweep::Pattern sweepPattern();
};
