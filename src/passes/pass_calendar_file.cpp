/*
 * Turns one pass record into an iCalendar event and saves it as a .ics file. build() reads AOS and
 * LOS through PassReading and escapes each TEXT value. It then folds every content line to at most
 * 75 octets with CRLF endings. _downloadIcsFile() runs build() with the current UTC time as the
 * stamp, resolves the downloads folder and writes the bytes through QSaveFile. Each outcome, good
 * or bad, comes back as a message string.
 */
#include "passes/pass_calendar_file.h"

#include "app/catalogue/satellite_defaults.h"
#include "passes/pass_reading.h"
#include "passes/passes_logging.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/safe_file_name.h"

#include <QSaveFile>

namespace {

const QString kNotAvailable = QStringLiteral("N/A");
// The two characters backslash and "n" that stand for a line break inside a TEXT value.
const QString kTextBreak = QStringLiteral("\\n");
// The iCalendar line limit, counted in UTF-8 octets and not counting the CRLF.
constexpr int kMaxLineOctets = 75;
// Used as the event length when the record has no LOS, so DTEND is AOS plus 10 minutes.
constexpr qint64 kDefaultPassSeconds = 600;

QString azimuthText(std::optional<double> azimuth) {
    return (azimuth ? PassReading::oneDecimal(*azimuth) : kNotAvailable) + QStringLiteral("° ") +
           PassReading::_azimuthToDirection(azimuth);
}

// The grid field as typed, without the line breaks a paste can bring.
QString withoutLineBreaks(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

// Gives the basic UTC form: date digits, "T", time digits, "Z". Any milliseconds are dropped, and
// a local time is converted to UTC first.
QString PassCalendarFile::_formatIcsDateTime(const QDateTime& instant) {
    const QDateTime utc = instant.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QString::number(d.year()) + two(d.month()) + two(d.day()) + QLatin1Char('T') +
           two(t.hour()) + two(t.minute()) + two(t.second()) + QLatin1Char('Z');
}

// Works one character at a time, so the order of the cases does not matter; for example "a,b;c"
// becomes "a\,b\;c". CR is dropped, so a CRLF pair turns into a single "\n".
QString PassCalendarFile::escapeText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case ';':
            out += QStringLiteral("\\;");
            break;
        case ',':
            out += QStringLiteral("\\,");
            break;
        case '\n':
            out += kTextBreak;
            break;
        case '\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Example: an 80-character ASCII line gives 75 octets, then CRLF and a blank, then the last 5
// octets, so the second line holds 6 octets. The output always ends in CRLF, even when the line is
// empty.
QByteArray PassCalendarFile::foldLine(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 64 * 3 + 2);
    int lineOctets = 0;
    for (qsizetype i = 0; i < utf8.size();) {
        // The length of the UTF-8 sequence starting here, so that a fold never splits it.
        const auto lead = static_cast<unsigned char>(utf8.at(i));
        // A stray continuation byte (0x80–0xBF) has no lead, so it is taken as a sequence of one.
        qsizetype size = lead < 0x80    ? 1
                         : lead >= 0xf0 ? 4
                         : lead >= 0xe0 ? 3
                         : lead >= 0xc0 ? 2
                                        : 1;
        // A sequence cut short at the end of the data is clamped so that mid() stays in range.
        size = std::min(size, utf8.size() - i);
        if (lineOctets + size > kMaxLineOctets) {
            out += "\r\n ";
            lineOctets = 1; // the blank that starts a continuation line counts
        }
        out += utf8.mid(i, size);
        lineOctets += int(size);
        i += size;
    }
    out += "\r\n";
    return out;
}

// Builds the DESCRIPTION value. It is already escaped, and every piece, the last one included, is
// followed by a literal "\n".
QString PassCalendarFile::description(const PassRecord& record, const QString& satelliteName) {
    const auto maxElevation = PassReading::_getMaxElevation(record);
    const auto azimuths = PassReading::_getAosLosAzimuth(record);
    const auto preset = SatelliteDefaultsData::getDefaults(satelliteName);
    const QString elevation =
        maxElevation ? PassReading::_formatElevation(*maxElevation) : kNotAvailable;
    // Each piece is escaped on its own; the joins are the TEXT line breaks themselves.
    QStringList pieces{QStringLiteral("Satellite Pass Details:"),
                       QString(),
                       QStringLiteral("Max Elevation: ") + elevation,
                       QStringLiteral("Quality: ") + PassQuality::of(maxElevation),
                       QStringLiteral("AOS Azimuth: ") + azimuthText(azimuths.aos),
                       QStringLiteral("LOS Azimuth: ") + azimuthText(azimuths.los)};
    // The frequency block is added only when defaults exist for this satellite name.
    if (preset) {
        pieces << QString() << QStringLiteral("Frequencies:")
               << QStringLiteral("Mode: ") + preset->mode
               << QStringLiteral("TX: ") + preset->txFreq + QStringLiteral(" MHz (") +
                      preset->txBand + QLatin1Char(')')
               << QStringLiteral("RX: ") + preset->rxFreq + QStringLiteral(" MHz (") +
                      preset->rxBand + QLatin1Char(')');
    }
    QString text;
    for (const QString& piece : pieces)
        text += escapeText(piece) + kTextBreak;
    return text;
}

// On failure the bytes are empty and the message is set. No AOS gives noStartMessage. An AOS or
// LOS that cannot be parsed gives failedMessage. A missing LOS falls back to the default length.
PassCalendarFile::Built PassCalendarFile::build(const PassRecord& record,
                                                const QString& satelliteName,
                                                const QString& gridText, const QDateTime& stamp) {
    const PassRecord* aosValue = PassReading::_getPassValue(record, PassReading::aosKeys);
    if (!aosValue)
        return {{}, noStartMessage};
    const auto aos = PassReading::parseTimeValue(aosValue);
    if (!aos)
        return {{}, failedMessage};
    const PassRecord* losValue = PassReading::_getPassValue(record, PassReading::losKeys);
    std::optional<QDateTime> los;
    if (losValue)
        los = PassReading::parseTimeValue(losValue);
    else
        los = aos->addSecs(kDefaultPassSeconds);
    if (!los)
        return {{}, failedMessage};

    // The UID joins the escaped name with the AOS in milliseconds, so two passes of one satellite
    // get different UIDs.
    const QString name = escapeText(satelliteName);
    const QStringList lines{
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Skelvor//Satellite Pass//EN"),
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:") + name + QLatin1Char('-') +
            QString::number(aos->toMSecsSinceEpoch()) + QStringLiteral("@Skelvor.app"),
        QStringLiteral("DTSTAMP:") + _formatIcsDateTime(stamp),
        QStringLiteral("DTSTART:") + _formatIcsDateTime(*aos),
        QStringLiteral("DTEND:") + _formatIcsDateTime(*los),
        QStringLiteral("SUMMARY:") +
            escapeText(QStringLiteral("Satellite Pass - ") + satelliteName),
        QStringLiteral("DESCRIPTION:") + description(record, satelliteName),
        QStringLiteral("LOCATION:") + escapeText(withoutLineBreaks(gridText.trimmed())),
        QStringLiteral("END:VEVENT"),
        QStringLiteral("END:VCALENDAR"),
    };
    // Every line is folded on its own, and each one carries its own CRLF.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += foldLine(line);
    return {bytes, {}};
}

QString PassCalendarFile::fileName(const QString& satelliteName) {
    return safeFileComponent(satelliteName) + QStringLiteral("_pass.ics");
}

QString PassCalendarFile::_downloadIcsFile(const PassRecord& record, const QString& satelliteName,
                                           const QString& gridText,
                                           const std::optional<QString>& downloadsFolder) {
    const Built built = build(record, satelliteName, gridText, Clock::nowUtc());
    // A successful build always has bytes, because the lines are never empty, so empty bytes can
    // only mean an error.
    if (built.bytes.isEmpty())
        return built.error;
    // A folder passed in takes precedence over the platform's folder; an empty result gives
    // noDownloadsMessage.
    const QString folder = downloadsFolder ? *downloadsFolder : AppPaths::downloadsFolder();
    if (folder.isEmpty())
        return noDownloadsMessage;
    const QString name = fileName(satelliteName);
    const QString path = SafeFileName::pathInFolder(folder, name);
    if (path.isEmpty()) {
        qCWarning(lcPasses) << "calendar file: the name leaves the downloads folder";
        return failedMessage;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // or short write leaves no partial file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(built.bytes) != built.bytes.size() ||
        !file.commit()) {
        qCWarning(lcPasses) << "calendar file: writing failed:" << file.errorString();
        return failedMessage;
    }
    return savedPrefix + name;
}
