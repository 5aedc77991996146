/*
 * Turns a pass page's search into everything its exports need: `of` takes a Context snapshot, and
 * the other functions build the CSV text and its summary, the file names, the share texts, the
 * sheet header strings and the failure messages from it. csvParameters and imageParameters fill
 * ExportRunner::Parameters with lambdas that capture the Context by value, so later edits on the
 * page do not reach an export already started. shareAs sets the share fields the two exports have
 * in common. The CSV is built as UTF-8 when the runner asks for the file's text. The image is
 * painted by a PassSheetPainter through a BandedPngCapture, which reports back through `done`.
 */
#include "passes/pass_exports.h"

#include "app/catalogue/satellite_defaults.h"
#include "passes/pass_search.h"
#include "passes/pass_sheet_painter.h"
#include "passes/pass_summary.h"
#include "platform/banded_png_capture.h"
#include "platform/clock.h"
#include "platform/safe_file_name.h"

#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QTimeZone>

namespace {

// Every missing value in the CSV is shown as this text, and so is a sheet start or end time whose
// form date and time do not parse.
const QString kNotAvailable = QStringLiteral("N/A");
// The leading space gives "3 passes" in the summary lines, and the word stays plural whatever the
// count.
const QString kPassCounted = QStringLiteral(" passes");

// A present value goes through PassReading::oneDecimal, and a missing one becomes N/A.
QString oneDecimalOrNa(std::optional<double> value) {
    return value ? PassReading::oneDecimal(*value) : kNotAvailable;
}

// The time is turned into local time before it is formatted, so a `now` given in UTC still prints
// the local wall-clock time.
QString exportDate(const QDateTime& now) {
    return now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "MMM dd, yyyy HH:mm" with English month names whatever the desktop's language.
QString sheetDate(const QDateTime& dateTime) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(dateTime, QStringLiteral("MMM dd, yyyy HH:mm"));
}

} // namespace

// Snapshot of the One-Sat search. The satellite is trimmed and upper-cased, so " iss " becomes
// "ISS", and that form names the file, fills the Sat column and appears in the share texts.
PassExports::Context PassExports::of(const OneSatSearch& search) {
    Context context;
    context.page = Page::OneSat;
    context.satellite = search.searchedSatellite().trimmed().toUpper();
    context.grid = search.gridText();
    context.date = search.dateText();
    context.time = search.timeText();
    context.durationHours = search.durationHours();
    context.passes = search.passes();
    return context;
}

// The satellite is left empty here because on Many Sats each record supplies its own name.
PassExports::Context PassExports::of(const ManySatsSearch& search) {
    Context context;
    context.page = Page::ManySats;
    context.grid = search.gridText();
    context.date = search.dateText();
    context.time = search.timeText();
    context.durationHours = search.durationHours();
    context.passes = search.passes();
    return context;
}

// On One Sat the context's satellite is passed to PassSummary::passName as well, while Many Sats
// relies on the record alone.
QString PassExports::passName(const Context& context, const PassRecord& record) {
    return context.page == Page::OneSat
               ? PassSummary::passName(record, PassReading::NameRule::OneSat, context.satellite)
               : PassSummary::passName(record, PassReading::NameRule::ManySats);
}

// The header comes first, and each pass adds one line. Rows are numbered from 1 because `++number`
// increments before it is used.
QString PassExports::_generatePassPredictionsCsv(const Context& context) {
    QString csv = csvHeader + QLatin1Char('\n');
    int number = 0;
    for (const PassRecord& record : context.passes) {
        // The One-Sat list is the passes of the search's satellite, whatever a record calls
        // itself.
        const QString sat =
            context.page == Page::OneSat
                ? context.satellite
                : PassReading::_getSatelliteName(record, PassReading::NameRule::ManySats);
        // The AOS and LOS sub-records are found by their key lists, and each date and time
        // formatter below receives them.
        const PassRecord* aos = PassReading::_getPassValue(record, PassReading::aosKeys);
        const PassRecord* los = PassReading::_getPassValue(record, PassReading::losKeys);
        const auto maxElevation = PassReading::_getMaxElevation(record);
        const auto azimuths = PassReading::_getAosLosAzimuth(record);
        // The radio preset is looked up by this row's satellite name, and when there is none, all
        // four radio columns read N/A.
        const auto preset = SatelliteDefaultsData::getDefaults(sat);
        const QStringList row{
            QString::number(++number),
            sat,
            PassReading::_formatDate(aos),
            PassReading::_formatTime(aos),
            PassReading::_formatTime(los),
            PassReading::_formatDateUtc(aos),
            PassReading::_formatTimeUtc(aos),
            PassReading::_formatTimeUtc(los),
            PassReading::_getPassDuration(record),
            PassReading::_getTimeUntilPass(aos),
            oneDecimalOrNa(maxElevation),
            PassQuality::of(maxElevation),
            oneDecimalOrNa(azimuths.aos),
            PassReading::_azimuthToDirection(azimuths.aos),
            oneDecimalOrNa(azimuths.los),
            PassReading::_azimuthToDirection(azimuths.los),
            preset ? preset->mode : kNotAvailable,
            preset ? preset->tone : kNotAvailable,
            preset ? preset->txFreq : kNotAvailable,
            preset ? preset->rxFreq : kNotAvailable,
        };
        csv += row.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

// With no passes, the result is this single sentence and there is no heading.
QString PassExports::_generatePassSummaryText(const Context& context) {
    if (context.passes.isEmpty())
        return QStringLiteral("No passes found");
    QString text;
    if (context.page == Page::OneSat) {
        // Counts are kept per quality label and then printed in the fixed order excellent, good,
        // fair, poor, unknown, leaving out labels with a count of zero. For example, two good
        // passes and one poor pass give the heading followed by exactly two lines.
        QMap<QString, int> counts;
        for (const PassRecord& record : context.passes)
            ++counts[PassQuality::of(PassReading::_getMaxElevation(record))];
        text = QStringLiteral("Quality Breakdown:\n");
        for (const QString& quality : {PassQuality::excellent, PassQuality::good, PassQuality::fair,
                                       PassQuality::poor, PassQuality::unknown}) {
            const int count = counts.value(quality);
            if (count > 0)
                text += QStringLiteral("- ") + quality + QStringLiteral(": ") +
                        QString::number(count) + kPassCounted + QLatin1Char('\n');
        }
        return text;
    }
    // A QHash has no order, so `order` records each name when it is first seen, and the lines
    // follow the order of the pass list. Passes whose name is empty are skipped.
    QStringList order;
    QHash<QString, int> counts;
    for (const PassRecord& record : context.passes) {
        const QString name = passName(context, record);
        if (name.isEmpty())
            continue;
        if (!counts.contains(name))
            order << name;
        ++counts[name];
    }
    text = QStringLiteral("Passes by Satellite:\n");
    for (const QString& name : order)
        text += QStringLiteral("- ") + name + QStringLiteral(": ") +
                QString::number(counts.value(name)) + kPassCounted + QLatin1Char('\n');
    return text;
}

// The local time is written as digits only, date and time joined by an underscore, so file names
// sort by the time they were made.
QString PassExports::timestamp(const QDateTime& now) {
    return now.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// On One Sat the file name begins with the satellite name passed through safeFileComponent, and on
// Many Sats it has a fixed prefix.
QString PassExports::csvFileName(const Context& context, const QDateTime& now) {
    if (context.page == Page::OneSat)
        return safeFileComponent(context.satellite) + QStringLiteral("_Pass_Predictions_") +
               timestamp(now) + QStringLiteral(".csv");
    return QStringLiteral("Satellite_Pass_Predictions_") + timestamp(now) + QStringLiteral(".csv");
}

QString PassExports::imageFileName(const Context& context, const QDateTime& now) {
    if (context.page == Page::OneSat)
        return safeFileComponent(context.satellite) + QStringLiteral("_Pass_Predictions_") +
               timestamp(now) + QStringLiteral(".png");
    // The Many-Sats image name starts with "Multi_", and sweepPattern lists that prefix separately
    // for the same reason.
    return QStringLiteral("Multi_Satellite_Pass_Predictions_") + timestamp(now) +
           QStringLiteral(".png");
}

// `tail` holds the count, the export date and the summary text, and both pages use it. One Sat
// puts the satellite and location before it, while Many Sats puts the location and the period as
// "date time + N hours".
QString PassExports::csvShareText(const Context& context, const QDateTime& now) {
    const QString n = QString::number(context.passes.size());
    const QString tail =
        QStringLiteral("\n- Total Passes: ") + n + QStringLiteral("\n- Export Date: ") +
        exportDate(now) + QStringLiteral("\n- File Format: CSV\n\nSummary:\n") +
        _generatePassSummaryText(context) +
        QStringLiteral("\n\nUse this data to plan your satellite tracking sessions!");
    if (context.page == Page::OneSat)
        return context.satellite +
               QStringLiteral(" Pass Predictions Export\n\nExport Details:\n- Satellite: ") +
               context.satellite + QStringLiteral("\n- Location: ") + context.grid + tail;
    return QStringLiteral("Satellite Pass Predictions Export\n\nExport Details:\n- Location: ") +
           context.grid + QStringLiteral("\n- Period: ") + context.date + QLatin1Char(' ') +
           context.time + QStringLiteral(" + ") + QString::number(context.durationHours) +
           QStringLiteral(" hours") + tail;
}

QString PassExports::imageShareText(const Context& context, const QDateTime& now) {
    const QString title = context.page == Page::OneSat
                              ? context.satellite + QStringLiteral(" Pass Predictions")
                              : QStringLiteral("Multi-Satellite Pass Predictions");
    return title + QStringLiteral("\n\nTotal Passes: ") + QString::number(context.passes.size()) +
           QStringLiteral("\nExport Date: ") + exportDate(now);
}

// For satellite "SAT" with 4 passes this gives "SAT Pass Predictions - 4 Passes", and on Many Sats
// the lead word is "Satellite".
QString PassExports::subject(const Context& context) {
    const QString lead = context.page == Page::OneSat ? context.satellite + QLatin1Char(' ')
                                                      : QStringLiteral("Satellite ");
    return lead + QStringLiteral("Pass Predictions - ") + QString::number(context.passes.size()) +
           QStringLiteral(" Passes");
}

// 1 gives "1 Pass" and 3 gives "3 Passes". Any count below 2 takes the singular.
QString PassExports::passCountText(int count) {
    return QString::number(count) +
           (count >= 2 ? QStringLiteral(" Passes") : QStringLiteral(" Pass"));
}

QString PassExports::sheetTitle(const Context& context) {
    return context.page == Page::OneSat ? context.satellite + QStringLiteral(" Pass Summary")
                                        : QStringLiteral("Summary");
}

QString PassExports::sheetStartUtc(const Context& context) {
    // The form's date and time are parsed together. If parsing fails the result is N/A, and
    // otherwise the time is shown in UTC.
    const auto start = PassReading::_parseDateTime(context.date, context.time);
    return start ? sheetDate(start->toUTC()) : kNotAvailable;
}

QString PassExports::sheetEndUtc(const Context& context) {
    const auto start = PassReading::_parseDateTime(context.date, context.time);
    if (!start)
        return kNotAvailable;
    // The duration is turned into seconds as qint64 before multiplying, so 6 hours gives 21600 s
    // added to the UTC start. An invalid result still falls back to N/A.
    const QDateTime end = start->toUTC().addSecs(qint64(context.durationHours) * 3600);
    return end.isValid() ? sheetDate(end) : kNotAvailable;
}

QString PassExports::sheetExportDate(const QDateTime& now) {
    return sheetDate(now.toLocalTime());
}

QString PassExports::csvFailureMessage(const QString& errorText) {
    // The table is built on the first call and reused after that. "space" and "storage" map to the
    // same text, and ExportRunner::failureMessage chooses among the entries, using the generic
    // text as the fallback.
    static const ExportRunner::FailureTable messages{
        {QStringLiteral("file_creation"),
         QStringLiteral("Unable to create export file. Please check storage permissions")},
        {QStringLiteral("permission"),
         QStringLiteral("Storage permission denied. Please enable storage access in Settings")},
        {QStringLiteral("space"),
         QStringLiteral("Not enough storage space. Please free up some space and try again")},
        {QStringLiteral("storage"),
         QStringLiteral("Not enough storage space. Please free up some space and try again")},
    };
    return ExportRunner::failureMessage(errorText, messages, QStringLiteral("Export failed. Please try again"));
}

QString PassExports::imageFailureMessage(const QString& errorText) {
    // The error text is searched for substrings in this order, and any text containing neither
    // marker gets the generic share failure message.
    if (errorText.contains(QLatin1String("render_context")))
        return QStringLiteral("Unable to generate image. Please try again");
    if (errorText.contains(QLatin1String("image_conversion")))
        return QStringLiteral("Failed to create image. Please try again");
    return QStringLiteral("Failed to share image");
}

// Both pages sweep .png and .csv files. Many Sats lists both its CSV prefix and its image prefix.
StaleFileSweep::Pattern PassExports::sweepPattern(Page page) {
    const QStringList extensions{QStringLiteral(".png"), QStringLiteral(".csv")};
    if (page == Page::OneSat)
        return {{QStringLiteral("Pass_Predictions_")}, extensions};
    return {{QStringLiteral("Satellite_Pass_Predictions_"),
             QStringLiteral("Multi_Satellite_Pass_Predictions_")},
            extensions};
}

namespace {

// What the CSV and the image share alike: checked files, the page as anchor, the pass pages'
// subject and messages, and the file deleted when the share fails.
template <typename FailureMessage>
void shareAs(ExportRunner::Parameters& p, const PassExports::Context& context,
             const QString& shareText, const QString& dismissedMessage,
             FailureMessage failureMessage) {
    p.verify = true;
    p.shareText = shareText;
    p.subject = PassExports::subject(context);
    p.anchor = true;
    p.successMessage = PassExports::sharedMessage;
    p.dismissedMessage = dismissedMessage;
    // When sharing cannot be done, the message names the path where the file was saved, placed
    // after the fixed prefix.
    p.unavailableMessage = [](const QString& path) {
        return PassExports::unavailablePrefix + path;
    };
    p.failureMessage = failureMessage;
    p.deleteOnFailure = true;
}

} // namespace

ExportRunner::Parameters PassExports::csvParameters(const Context& context) {
    ExportRunner::Parameters p;
    // `empty` records whether the list has no passes, and it is paired with the CSV's empty-list
    // message.
    p.empty = context.passes.isEmpty();
    p.emptyMessage = emptyCsvMessage;
    ExportRunner::File file;
    // The CSV is generated only when the runner asks for the text, so Time_Until is measured
    // against the clock at that moment and not when the parameters are built.
    file.text = [context] { return _generatePassPredictionsCsv(context).toUtf8(); };
    file.name = [context](const QDateTime& now) { return csvFileName(context, now); };
    p.files << file;
    // Unlike the file name, which takes its `now` from the runner, the share text is built here
    // with the clock's present time.
    shareAs(p, context, csvShareText(context, Clock::now()), csvDismissedMessage,
            &csvFailureMessage);
    return p;
}

ExportRunner* PassExports::_exportPassPredictions(QWidget* page, const Context& context,
                                                  ExportRunner::ShowMessage showMessage) {
    return ExportRunner::start(page, csvParameters(context), std::move(showMessage));
}

ExportRunner::Parameters PassExports::imageParameters(const Context& context, QWidget* page,
                                                      std::function<void(double)> progress) {
    ExportRunner::Parameters p;
    p.empty = context.passes.isEmpty();
    p.emptyMessage = emptyImageMessage;
    // The runner is given a settle delay of 500 ms for the image export.
    p.settleDelayMs = kImageSettleDelayMs;
    ExportRunner::File file;
    file.name = [context](const QDateTime& now) { return imageFileName(context, now); };
    // The page may be destroyed before the writer runs. The QPointer becomes null when that
    // happens, and progress is forwarded only while it is still set.
    QPointer<QWidget> guard(page);
    file.writer = [context, guard, progress](QIODevice* out, QObject* run,
                                             ExportRunner::Done done) {
        // The sheet is painted with the clock at write time. It is held by a shared_ptr, so the
        // paint lambda kept by the capture keeps it alive for as long as the capture uses it.
        auto sheet = std::make_shared<const PassSheetPainter>(context, Clock::now());
        // The capture is parented to `run`, which ties its lifetime to the run. It is given the
        // sheet's size, the painter's pixel ratio, and a callback that paints one band at a time.
        auto* capture = new BandedPngCapture(
            sheet->size(), PassSheetPainter::kPixelRatio,
            [sheet](QPainter& painter, const QRectF& band) { sheet->paint(painter, band); }, false,
            run);
        if (progress)
            QObject::connect(capture, &BandedPngCapture::progress, run,
                             [guard, progress](double f) {
                                 if (guard)
                                     progress(f);
                             });
        // The capture is released with deleteLater because this lambda runs inside its own
        // `finished` signal. `done` then passes the error text on, which may be empty.
        QObject::connect(capture, &BandedPngCapture::finished, run,
                         [capture, done](const QString& error) {
                             capture->deleteLater();
                             done(error);
                         });
        // The writer returns as soon as the capture starts, and completion arrives later through
        // `finished`.
        capture->start(out);
    };
    p.files << file;
    shareAs(p, context, imageShareText(context, Clock::now()), imageDismissedMessage,
            &imageFailureMessage);
    return p;
}

ExportRunner* PassExports::_shareAsImage(QWidget* page, const Context& context,
                                         ExportRunner::ShowMessage showMessage,
                                         std::function<void(double)> progress) {
    return ExportRunner::start(page, imageParameters(context, page, std::move(progress)),
                               std::move(showMessage));
}
