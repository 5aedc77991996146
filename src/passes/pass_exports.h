#pragma once

#include "app/export/export_runner.h"
#include "app/export/stale_file_sweep.h"
#include "app/n2yo/n2yo_service.h"
#include "passes/pass_reading.h"

#include <QDateTime>
#include <QString>

#include <optional>

class OneSatSearch;
class ManySatsSearch;

// What the two pass pages export of their pass list, headless: the CSV text and its share text,
// the share texts of the image, the file names and the sweep of old export files. The pages only
// hand the result to the export runner.
class PassExports {
public:
    enum class Page { OneSat, ManySats };

    // The page's state at the moment of the export. `satellite` is SAT: on One Sat the satellite
    // of the last search (upper-cased; a later change of the selector does not count), empty on
    // Many Sats. The form texts are read as they stand now.
    struct Context {
        Page page = Page::OneSat;
        QString satellite;
        QString grid;
        QString date;
        QString time;
        int durationHours = 6;
        PassRecordList passes;
    };
    static Context of(const OneSatSearch& search);
    static Context of(const ManySatsSearch& search);

    static inline const QString csvHeader = QStringLiteral(
        "Pass_No,Sat,Date_local,AOS_local,LOS_local,Date_utc,AOS_utc,LOS_utc,Dur,Time_Until,Max_El,"
        "Qual,AOS_Az,AOS_Dir,LOS_Az,LOS_Dir,Mode,Tone,TX,RX");

    static inline const QString emptyCsvMessage = QStringLiteral("No pass predictions to export");
    static inline const QString emptyImageMessage = QStringLiteral("No pass predictions to share");
    static inline const QString sharedMessage =
        QStringLiteral("Pass predictions shared successfully");
    static inline const QString csvDismissedMessage = QStringLiteral("Export cancelled");
    static inline const QString imageDismissedMessage = QStringLiteral("Share cancelled");
    static inline const QString unavailablePrefix =
        QStringLiteral("Sharing unavailable. File saved to: ");

    // The name a pass goes by on the page: the record's own, on One Sat else SAT.
    static QString passName(const Context& context, const PassRecord& record);

    // One line per pass after the header, every line ending in a line feed; values are never
    // quoted. "Time_Until" is taken against the clock.
    static QString _generatePassPredictionsCsv(const Context& context);
    // One Sat: the quality breakdown; Many Sats: the passes by satellite.
    static QString _generatePassSummaryText(const Context& context);

    // The file names, with the local time `now` as their timestamp.
    static QString csvFileName(const Context& context, const QDateTime& now);
    static QString imageFileName(const Context& context, const QDateTime& now);
    static QString timestamp(const QDateTime& now);

    // Share texts and subjects; `now` is the local present time of the export.
    static QString csvShareText(const Context& context, const QDateTime& now);
    static QString imageShareText(const Context& context, const QDateTime& now);
    static QString subject(const Context& context);

    // The export sheet's header texts: "1 Pass" / "n Passes", the window's start and end in UTC
    // ("N/A" when the form's date and time do not parse), and the export date (local).
    static QString passCountText(int count);
    static QString sheetTitle(const Context& context);
    static QString sheetStartUtc(const Context& context);
    static QString sheetEndUtc(const Context& context);
    static QString sheetExportDate(const QDateTime& now);

    // The failure message of a pass CSV export for an error's text.
    static QString csvFailureMessage(const QString& errorText);
    static QString imageFailureMessage(const QString& errorText);

    // The pass CSV export of the page's current list through the export runner; messages go to
    // `showMessage` (the page's snack bar) while the page is there. The context is read now.
    static ExportRunner::Parameters csvParameters(const Context& context);
    static ExportRunner* _exportPassPredictions(QWidget* page, const Context& context,
                                                ExportRunner::ShowMessage showMessage);

    // The image export (the "Screenshot" button): the export sheet of the list as of the moment
    // the file is opened, painted in the current scheme and written at ×3 band by band.
    // `progress` (may be empty) hears the fraction done while the page is there.
    static ExportRunner::Parameters imageParameters(const Context& context, QWidget* page,
                                                    std::function<void(double)> progress);
    static ExportRunner* _shareAsImage(QWidget* page, const Context& context,
                                       ExportRunner::ShowMessage showMessage,
                                       std::function<void(double)> progress = {});
    static constexpr int kImageSettleDelayMs = 500;

    // The pages' sweeps; the One-Sat prefix also matches the Many-Sats files.
    static StaleFileSweep::Pattern sweepPattern(Page page);
};
