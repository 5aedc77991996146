/*
 * Builds everything the QSO exports need except running them. That covers the CSV text, the JSON
 * bytes from the storage encoder, the per-satellite summary, time-stamped file names, share texts
 * and subjects, and `ExportRunner::Parameters` for the CSV, JSON, email and image exports. The
 * three text exports share the setup in `textShare` and differ only in files, subject and
 * messages. Their files capture the record list and produce text only when the runner asks for it.
 * The image export instead supplies a writer that streams a `QsoSheetPainter` through a
 * `BandedPngCapture` into the runner's device and reports back through `done`.
 */
#include "qso/qso_exports.h"

#include "platform/banded_png_capture.h"
#include "platform/clock.h"
#include "qso/qso_sheet_painter.h"
#include "qso/qso_storage_manager.h"

#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace {

QString localText(const QDateTime& now, const QString& pattern) {
    // A fixed English (US) locale keeps month names and digits the same whatever the user's
    // locale. The time is converted to local time first.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(now.toLocalTime(), pattern);
}

QString countOfQsos(int count) {
    // This is always plural, so 1 gives "1 QSOs". That differs from `countText`.
    return QString::number(count) + QStringLiteral(" QSOs");
}

void appendCsvValue(QString& out, const QString& value) {
    // The first pass only decides whether quoting is needed. An unquoted value is appended as it
    // is.
    bool quote = false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += value;
        return;
    }
    out += u'"';
    for (const QChar c : value) {
        // Each double quote is doubled inside the enclosing quotes: a"b becomes "a""b".
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

// What the three text exports share: the page as anchor, their messages, and the files kept
// after a failure.
void textShare(ExportRunner::Parameters& p, const QList<QsoRecord>& records, const QString& kind) {
    // All three text exports share these settings: no verify, the page as anchor, and files kept
    // on failure.
    p.empty = records.isEmpty();
    p.emptyMessage = QsoExports::emptyMessage;
    p.verify = false;
    p.anchor = true;
    p.dismissedMessage = QsoExports::dismissedMessage;
    p.deleteOnFailure = false;
    // For the email export, kind is "via email", giving "Failed to share via email: " plus the
    // error.
    const QString prefix = QStringLiteral("Failed to share ") + kind + QStringLiteral(": ");
    p.failureMessage = [prefix](const QString& error) { return prefix + error; };
}

ExportRunner::File csvFile(const QList<QsoRecord>& records) {
    ExportRunner::File file;
    // The lambda holds its own copy of the list. The CSV is generated, as UTF-8, only when the
    // runner calls it.
    file.text = [records] { return QsoExports::_generateCsvContent(records).toUtf8(); };
    file.name = [](const QDateTime& now) { return QsoExports::csvFileName(now); };
    return file;
}

ExportRunner::File jsonFile(const QList<QsoRecord>& records) {
    ExportRunner::File file;
    file.text = [records] { return QsoExports::jsonText(records); };
    // The JSON name ignores the time, unlike the CSV and PNG names.
    file.name = [](const QDateTime&) { return QsoExports::jsonFileName; };
    return file;
}

} // namespace

QString QsoExports::csvValue(const QString& value) {
    QString out;
    appendCsvValue(out, value);
    return out;
}

QString QsoExports::_generateCsvContent(const QList<QsoRecord>& records) {
    QString out;
    // About 110 characters per record is only a capacity estimate and does not limit line length.
    out.reserve(csvHeader.size() + 1 + records.size() * 110);
    out += csvHeader;
    out += u'\n';
    for (const QsoRecord& r : records) {
        const QString date = r.getFormattedDate();
        const QString time = r.getFormattedTime();
        // Pointers avoid copying the strings. `date` and `time` are locals of this iteration, so
        // their pointers stay valid until the line is written. The order matches the 12 columns of
        // `csvHeader`.
        const QString* values[] = {&r.callsign(),  &r.grid(),   &date,           &time,
                                   &r.satellite(), &r.mode(),   &r.txBand(),     &r.txFreq(),
                                   &r.rxBand(),    &r.rxFreq(), &r.myCallsign(), &r.myGrid()};
        for (int i = 0; i < 12; ++i) {
            // The comma goes before every value except the first, so lines have no trailing comma.
            if (i > 0)
                out += u',';
            appendCsvValue(out, *values[i]);
        }
        out += u'\n';
    }
    return out;
}

QByteArray QsoExports::jsonText(const QList<QsoRecord>& records) {
    return QsoStorageManager::encode(records);
}

QString QsoExports::_generateSummary(const QList<QsoRecord>& records) {
    if (records.isEmpty())
        return QStringLiteral("No QSOs found");
    // A QHash iterates in no fixed order, so `order` remembers first appearance. Satellites A, B,
    // A give "- A: 2 QSOs" then "- B: 1 QSOs", each line ending in a newline.
    QList<QString> order;
    QHash<QString, int> counts;
    for (const QsoRecord& r : records) {
        auto it = counts.find(r.satellite());
        if (it == counts.end()) {
            counts.insert(r.satellite(), 1);
            order << r.satellite();
        } else {
            ++it.value();
        }
    }
    QString out = QStringLiteral("QSOs by Satellite:\n");
    for (const QString& satellite : std::as_const(order))
        out += QStringLiteral("- ") + satellite + QStringLiteral(": ") +
               countOfQsos(counts.value(satellite)) + u'\n';
    return out;
}

QString QsoExports::timestamp(const QDateTime& now) {
    // The stamp is digits and one underscore, so the file names sort by export time.
    return localText(now, QStringLiteral("yyyyMMdd_HHmmss"));
}

QString QsoExports::csvFileName(const QDateTime& now) {
    return QStringLiteral("qso_log_") + timestamp(now) + QStringLiteral(".csv");
}

QString QsoExports::imageFileName(const QDateTime& now) {
    return QStringLiteral("qso_log_") + timestamp(now) + QStringLiteral(".png");
}

QString QsoExports::baseShareText(int count, const QDateTime& now) {
    return QStringLiteral("Ham Radio QSO Log\n\nTotal QSOs: ") + QString::number(count) +
           QStringLiteral("\nExport Date: ") +
           localText(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The summary already ends in a newline, so the "\n\n" after it leaves two blank lines before the
// attachment list.
QString QsoExports::emailShareText(const QList<QsoRecord>& records) {
    return QStringLiteral("Ham Radio QSO Log\n\nTotal QSOs: ") + QString::number(records.size()) +
           QStringLiteral("\n\n") + _generateSummary(records) +
           QStringLiteral("\n\nAttached files:\n- CSV format for spreadsheet applications\n"
                          "- JSON format for data processing");
}

QString QsoExports::imageSubject(int count) {
    return QStringLiteral("QSO Log - ") + countOfQsos(count);
}

QString QsoExports::csvSubject(int count) {
    return QStringLiteral("QSO Log CSV - ") + countOfQsos(count);
}

QString QsoExports::jsonSubject(int count) {
    return QStringLiteral("QSO Log JSON - ") + countOfQsos(count);
}

QString QsoExports::countText(int count) {
    // Only counts of 2 or more are plural, so 0 gives "0 QSO".
    return QString::number(count) + (count >= 2 ? QStringLiteral(" QSOs") : QStringLiteral(" QSO"));
}

QString QsoExports::sheetExportDate(const QDateTime& now) {
    return localText(now, QStringLiteral("MMM dd, yyyy HH:mm"));
}

QString QsoExports::addedDate(const QsoRecord& record) {
    // The record's timestamp is converted with `toLocal`, then written as day-month-year, with day
    // and month padded to two digits and the year to four.
    const QsoTimestamp t = record.timestamp().toLocal();
    return QStringLiteral("%1-%2-%3")
        .arg(t.day(), 2, 10, QLatin1Char('0'))
        .arg(t.month(), 2, 10, QLatin1Char('0'))
        .arg(t.year(), 4, 10, QLatin1Char('0'));
}

QString QsoExports::imageFailureMessage(const QString& error) {
    // The substrings are checked in this order, and any other error falls back to the generic
    // text.
    if (error.contains(QLatin1String("render_context")))
        return QStringLiteral("Unable to generate image. Please try again");
    if (error.contains(QLatin1String("image_conversion")))
        return QStringLiteral("Failed to create image. Please try again");
    return QStringLiteral("Failed to share image");
}

ExportRunner::Parameters QsoExports::csvParameters(const QList<QsoRecord>& records) {
    ExportRunner::Parameters p;
    textShare(p, records, QStringLiteral("CSV"));
    p.files << csvFile(records);
    p.shareText = baseShareText(int(records.size()), Clock::now());
    p.subject = csvSubject(int(records.size()));
    p.successMessage = QStringLiteral("CSV shared successfully");
    return p;
}

ExportRunner::Parameters QsoExports::jsonParameters(const QList<QsoRecord>& records) {
    ExportRunner::Parameters p;
    textShare(p, records, QStringLiteral("JSON"));
    p.files << jsonFile(records);
    p.shareText = baseShareText(int(records.size()), Clock::now());
    p.subject = jsonSubject(int(records.size()));
    p.successMessage = QStringLiteral("JSON shared successfully");
    return p;
}

ExportRunner::Parameters QsoExports::emailParameters(const QList<QsoRecord>& records) {
    ExportRunner::Parameters p;
    textShare(p, records, QStringLiteral("via email"));
    // In this order: the runner shares and deletes them as listed, the CSV file first.
    p.files << csvFile(records) << jsonFile(records);
    p.shareText = emailShareText(records);
    // The email export reuses the image subject, "QSO Log - N QSOs".
    p.subject = imageSubject(int(records.size()));
    p.successMessage = QStringLiteral("Files shared successfully");
    return p;
}

// This does not use `textShare`: verify, delete-on-failure and the failure texts differ from the
// text exports.
ExportRunner::Parameters QsoExports::imageParameters(const QList<QsoRecord>& records, QWidget* page,
                                                     std::function<void()> captured,
                                                     std::function<void(double)> progress) {
    ExportRunner::Parameters p;
    p.empty = records.isEmpty();
    p.emptyMessage = emptyMessage;
    p.settleDelayMs = kImageSettleDelayMs;
    ExportRunner::File file;
    file.name = [](const QDateTime& now) { return imageFileName(now); };
    // A QPointer turns null once `page` is destroyed. From then on, `progress` and `captured` are
    // skipped, while `done` is still called so the run can finish.
    QPointer<QWidget> guard(page);
    // The sheet is laid out when it is placed, in the scheme of that moment.
    auto sheet = std::make_shared<const QsoSheetPainter>(records, Clock::now());
    file.writer = [sheet, guard, captured, progress](QIODevice* out, QObject* run,
                                                     ExportRunner::Done done) {
        // The capture is parented to `run`, so it does not outlive the run.
        auto* capture = new BandedPngCapture(
            sheet->size(), kImagePixelRatio,
            [sheet](QPainter& painter, const QRectF& band) { sheet->paint(painter, band); }, true,
            run);
        capture->setBandBytes(kImageBandBytes);
        if (progress)
            QObject::connect(capture, &BandedPngCapture::progress, run,
                             [guard, progress](double f) {
                                 if (guard)
                                     progress(f);
                             });
        // Both connections use `run` as their context, so they end with the run. `deleteLater` is
        // used because the capture is still emitting. `captured` is called before `done`.
        QObject::connect(capture, &BandedPngCapture::finished, run,
                         [capture, done, guard, captured](const QString& error) {
                             capture->deleteLater();
                             if (guard && captured)
                                 captured();
                             done(error);
                         });
        capture->start(out);
    };
    p.files << file;
    // The image file is verified and deleted on failure, the opposite of the text exports.
    p.verify = true;
    p.shareText = baseShareText(int(records.size()), Clock::now());
    p.subject = imageSubject(int(records.size()));
    p.anchor = true;
    p.successMessage = QStringLiteral("QSO log shared successfully");
    p.dismissedMessage = dismissedMessage;
    p.unavailableMessage = [](const QString& path) { return unavailablePrefix + path; };
    p.failureMessage = &imageFailureMessage;
    p.deleteOnFailure = true;
    // `captured` also runs after a failure, but only when one was given.
    if (captured)
        p.afterFailure = captured;
    return p;
}

StaleFileSweep::Pattern QsoExports::sweepPattern() {
    // This matches the time-stamped CSV and PNG names. The fixed "qso_log.json" name does not
    // start with "qso_log_", so it is not matched.
    return {{QStringLiteral("qso_log_")}, {QStringLiteral(".png"), QStringLiteral(".csv")}};
}
