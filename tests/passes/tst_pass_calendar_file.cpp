/*
 * Checks the iCalendar bytes that PassCalendarFile builds from a pass record, and the file that
 * _downloadIcsFile saves. Every test runs with the local zone set to Europe/Berlin and the clock
 * fixed at kNow, so DTSTAMP, the local-time cases and the default end time always come out the
 * same. The helpers unfolded and icsProperty read a built file back as logical lines, so property
 * checks do not depend on where folding fell. build returns bytes and an error text.
 * _downloadIcsFile returns the message shown to the user, and its optional folder argument lets
 * the failure cases write into a temporary directory.
 */
#include "passes/pass_calendar_file.h"

#include "platform/app_paths.h"
#include "platform/clock.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Used as the fixed clock in every test. It becomes DTSTAMP 20250301T120000Z, and in Berlin (UTC+1
// in March) it is 13:00 local time.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);

// A pass with AOS 14:05:09Z and LOS 14:14:14Z. Its az_el_time points give the azimuths 120 and 240
// and the peak elevation 45 that appear in the description.
PassRecord issPass() {
    return PassRecord::parse(R"({"satellite_name": "ISS", "start": "2025-03-01T14:05:09.000Z",
        "end": "2025-03-01T14:14:14Z", "pass": {"az_el_time": [[120,0],[180,45],[240,0]]}})");
}

// The content lines of a file: folds undone, the CRLF ends taken off.
QStringList unfolded(const QByteArray& bytes) {
    // A fold is CRLF followed by one space. Deleting that three-octet sequence rejoins a folded
    // line before the split on the remaining CRLFs.
    QByteArray joined = bytes;
    joined.replace("\r\n ", "");
    QStringList lines = QString::fromUtf8(joined).split("\r\n");
    // The file ends in CRLF, so the split leaves one empty trailing element. It is dropped so that
    // callers can count and index only real lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Returns the value after the first line that starts with the name and a colon, or an empty string
// when no line matches. The colon stops a name from matching a longer property that begins with
// it.
QString icsProperty(const QByteArray& bytes, const QString& name) {
    for (const QString& line : unfolded(bytes))
        if (line.startsWith(name + ":"))
            return line.mid(name.size() + 1);
    return QString();
}

// A file that cannot be opened reads as empty bytes, so a missing file shows up as an empty
// property rather than as an error.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_PassCalendarFile : public QObject {
    Q_OBJECT
private slots:
    // The Berlin zone is held for the whole test case, so every local-time expectation below is a
    // Berlin time.
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    // Each test starts at kNow, and cleanup puts the real clock back.
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::reset(); }

    void eventOfAPass();
    void everyLineEndsInCrlfWithinSeventyFiveOctets();
    void foldingNeverSplitsACharacter();
    void textValuesAreEscaped();
    void withoutLosOrPresetOrAzimuths();
    void failures_data();
    void failures();
    void formatIcsDateTime_data();
    void formatIcsDateTime();
    void fileInDownloadsIsReplaced();
    void noDownloadsFolder();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_PassCalendarFile::eventOfAPass() {
    const auto built = PassCalendarFile::build(issPass(), "ISS", " 40.7128,-74.0060 ", kNow);
    QVERIFY(built.error.isEmpty());
    const QByteArray& b = built.bytes;
    QCOMPARE(unfolded(b).first(), "BEGIN:VCALENDAR");
    QCOMPARE(unfolded(b).mid(1, 3),
             QStringList({"VERSION:2.0", "PRODID:-//Skelvor//Satellite Pass//EN", "BEGIN:VEVENT"}));
    // The UID is the name, a dash, a number and a fixed domain. The same number appears with
    // another name in textValuesAreEscaped, so it comes from the pass, not the name.
    QCOMPARE(icsProperty(b, "UID"), "ISS-1740837909000@Skelvor.app");
    QCOMPARE(icsProperty(b, "DTSTAMP"), "20250301T120000Z");
    QCOMPARE(icsProperty(b, "DTSTART"), "20250301T140509Z");
    QCOMPARE(icsProperty(b, "DTEND"), "20250301T141414Z");
    QCOMPARE(icsProperty(b, "SUMMARY"), "Satellite Pass - ISS");
    // The literal backslash-n pairs are the iCalendar escape for line breaks. Azimuth 120 gives SE
    // and 240 gives SW. The Frequencies block comes from the ISS preset and is absent for a name
    // with no preset.
    QCOMPARE(icsProperty(b, "DESCRIPTION"),
             "Satellite Pass Details:\\n\\nMax Elevation: 45.0°\\nQuality: Good\\n"
             "AOS Azimuth: 120.0° SE\\nLOS Azimuth: 240.0° SW\\n\\nFrequencies:\\nMode: FM\\n"
             "TX: 145.990 MHz (2M)\\nRX: 437.800 MHz (70CM)\\n");
    // The grid is passed with blanks around it; the value comes out trimmed, with its comma
    // escaped.
    QCOMPARE(icsProperty(b, "LOCATION"), "40.7128\\,-74.0060");
    QVERIFY(b.endsWith("END:VEVENT\r\nEND:VCALENDAR\r\n"));
    // Thirteen lines: BEGIN:VCALENDAR, VERSION, PRODID and BEGIN:VEVENT, then the seven properties
    // checked above, then the two END lines, so no other property is present.
    QCOMPARE(unfolded(b).size(), 13);
}

void tst_PassCalendarFile::everyLineEndsInCrlfWithinSeventyFiveOctets() {
    const QByteArray b = PassCalendarFile::build(issPass(), "ISS", "JO62", kNow).bytes;
    QVERIFY(b.endsWith("\r\n"));
    QVERIFY(!b.contains("\n\n"));
    // Splitting on LF leaves each CR in place, so every element but the empty last one must end in
    // CR. Size minus one is the length without the CR, and the limit of 75 counts octets, not
    // characters.
    const QList<QByteArray> lines = b.split('\n');
    QCOMPARE(lines.last(), QByteArray()); // after the last CRLF
    bool folded = false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
        QVERIFY2(lines[i].size() - 1 <= 75, lines[i].constData());
        // A CR may appear only as part of a line's CRLF, never inside the line.
        QVERIFY(!lines[i].chopped(1).contains('\r'));
        // Continuation lines start with a space, and at least one is required.
        folded = folded || lines[i].startsWith(' ');
    }
    QVERIFY(folded); // the description is longer than one line
}

void tst_PassCalendarFile::foldingNeverSplitsACharacter() {
    // "°" is two octets; with every offset of it against the fold, each physical line stays
    // valid UTF-8 on its own.
    for (int lead = 0; lead < 4; ++lead) {
        // lead shifts the two-octet degree signs by 0 to 3 octets against the fold points, so a
        // multi-octet character is tried in every position across a boundary.
        const QString line = "DESCRIPTION:" + QString(lead, 'x') + QString(120, QChar(0xb0)) +
                             QString::fromUtf8("\xF0\x9F\x9B\xB0") + QString(70, 'y');
        const QByteArray folded = PassCalendarFile::foldLine(line);
        for (const QByteArray& physical : folded.split('\n')) {
            if (physical.isEmpty())
                continue;
            QVERIFY(physical.size() - 1 <= 75);
            // Decoding and re-encoding gives back the same octets only if the line holds whole
            // UTF-8 sequences.
            QCOMPARE(QString::fromUtf8(physical).toUtf8(), physical);
            QVERIFY(!QString::fromUtf8(physical).contains(QChar::ReplacementCharacter));
        }
        // Undoing the folds must return the original line plus one CRLF, so folding only inserts
        // CRLF-space and drops nothing.
        QByteArray joined = folded;
        joined.replace("\r\n ", "");
        QCOMPARE(joined, line.toUtf8() + "\r\n");
    }
    // At the boundary, 75 octets still fit on one line. A 76th octet moves to a continuation line
    // made of a space and one 'a'.
    QCOMPARE(PassCalendarFile::foldLine(QString(75, 'a')), QByteArray(75, 'a') + "\r\n");
    QCOMPARE(PassCalendarFile::foldLine(QString(76, 'a')), QByteArray(75, 'a') + "\r\n a\r\n");
}

void tst_PassCalendarFile::textValuesAreEscaped() {
    // A location typed with a semicolon, a backslash, a comma, and a CRLF followed by what would
    // otherwise be a new property.
    const QString grid = "JO62;\\ evil,\r\nATTENDEE:mailto:x@example.org";
    const auto b = PassCalendarFile::build(issPass(), "Sat, A;B", grid, kNow).bytes;
    // The semicolon, backslash and comma each get a backslash. The CR and LF are removed, so
    // ATTENDEE stays inside the LOCATION value.
    QCOMPARE(icsProperty(b, "LOCATION"), "JO62\\;\\\\ evil\\,ATTENDEE:mailto:x@example.org");
    QCOMPARE(icsProperty(b, "SUMMARY"), "Satellite Pass - Sat\\, A\\;B");
    // The UID carries the escaped name as well.
    QCOMPARE(icsProperty(b, "UID"), "Sat\\, A\\;B-1740837909000@Skelvor.app");
    // A pasted line break adds no property.
    for (const QString& line : unfolded(b))
        QVERIFY(!line.startsWith("ATTENDEE"));
    // A stored name with a line break stays inside its value.
    const auto broken = PassCalendarFile::build(issPass(), "A\nDTSTART:1", "JO62", kNow).bytes;
    // Here the line break in a name is written as the escape backslash-n, and the real DTSTART
    // keeps the pass time.
    QCOMPARE(icsProperty(broken, "DTSTART"), "20250301T140509Z");
    QCOMPARE(icsProperty(broken, "SUMMARY"), "Satellite Pass - A\\nDTSTART:1");
    // A backslash is doubled, and a semicolon or comma gets a leading backslash.
    QCOMPARE(PassCalendarFile::escapeText("a\\b;c,d"), "a\\\\b\\;c\\,d");
}

void tst_PassCalendarFile::withoutLosOrPresetOrAzimuths() {
    // A record with only an aos key and a maximum elevation: it has no end, no az_el_time, and a
    // name with no preset.
    PassRecord r = PassRecord::parse(R"({"aos": "2025-03-01T14:05:09Z", "max_elevation": 12.25})");
    const auto b = PassCalendarFile::build(r, "NoSuchSat", "JO62", kNow).bytes;
    // Without an end time, DTEND is ten minutes after AOS: 14:05:09Z gives 14:15:09Z.
    QCOMPARE(icsProperty(b, "DTEND"), "20250301T141509Z");
    // 12.25 is shown as 12.3 and rated Poor. Missing azimuths print N/A for both the number and
    // the direction, and no Frequencies block follows.
    QCOMPARE(icsProperty(b, "DESCRIPTION"),
             "Satellite Pass Details:\\n\\nMax Elevation: 12.3°\\nQuality: Poor\\n"
             "AOS Azimuth: N/A° N/A\\nLOS Azimuth: N/A° N/A\\n");
    // A nameless Many-Sats record.
    QVERIFY(icsProperty(PassCalendarFile::build(r, "", "JO62", kNow).bytes, "UID").startsWith("-"));
    // An empty name leaves only the suffix.
    QCOMPARE(PassCalendarFile::fileName(""), "_pass.ics");
}

void tst_PassCalendarFile::failures_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("message");
    // A record with no start time, or with both start and aos null, gets the start-time message.
    // Time text that cannot be parsed gets the generic failure message instead.
    QTest::newRow("no AOS") << R"({"end": "2025-03-01T14:14:14Z"})"
                            << "Unable to get pass start time";
    QTest::newRow("null AOS") << R"({"start": null, "aos": null})"
                              << "Unable to get pass start time";
    QTest::newRow("unparsable AOS") << R"({"start": "soon"})"
                                    << "Failed to create calendar file. Please try again";
    QTest::newRow("unparsable LOS") << R"({"start": "2025-03-01T14:05:09Z", "end": "later"})"
                                    << "Failed to create calendar file. Please try again";
}

void tst_PassCalendarFile::failures() {
    QFETCH(QString, record);
    QFETCH(QString, message);
    // Each failure writes into a fresh temporary folder, which must still be empty afterwards, so
    // no partial file is left behind.
    QTemporaryDir dir;
    QCOMPARE(PassCalendarFile::_downloadIcsFile(PassRecord::parse(record.toStdString()), "ISS",
                                                "JO62", dir.path()),
             message);
    QVERIFY(QDir(dir.path()).isEmpty());
}

void tst_PassCalendarFile::formatIcsDateTime_data() {
    QTest::addColumn<QDateTime>("instant");
    QTest::addColumn<QString>("text");
    // Every instant is written in UTC with a Z. An offset of +02:00 moves 00:30 back to 22:30 on
    // the previous day. Berlin summer time (UTC+2) turns 09:00:05 into 07:00:05. A three-digit
    // year is not zero-padded.
    QTest::newRow("utc") << QDateTime::fromString("2025-03-01T14:05:09Z", Qt::ISODate)
                         << "20250301T140509Z";
    QTest::newRow("offset") << QDateTime::fromString("2025-03-01T00:30:00+02:00", Qt::ISODate)
                            << "20250228T223000Z";
    QTest::newRow("local summer time")
        << QDateTime(QDate(2025, 7, 1), QTime(9, 0, 5), Qt::LocalTime) << "20250701T070005Z";
    QTest::newRow("year as plain number")
        << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5), Qt::UTC) << "9990102T030405Z";
}

void tst_PassCalendarFile::formatIcsDateTime() {
    QFETCH(QDateTime, instant);
    QFETCH(QString, text);
    QCOMPARE(PassCalendarFile::_formatIcsDateTime(instant), text);
}

void tst_PassCalendarFile::fileInDownloadsIsReplaced() {
    // This test uses the real Downloads folder, since no folder argument is passed below.
    const QString downloads = AppPaths::downloadsFolder();
    QVERIFY(!downloads.isEmpty());
    QCOMPARE(PassCalendarFile::_downloadIcsFile(issPass(), "ISS", "JO62"),
             "Calendar file saved to Downloads: ISS_pass.ics");
    const QString path = downloads + "/ISS_pass.ics";
    QCOMPARE(icsProperty(readAll(path), "LOCATION"), "JO62");
    // A second save under the same name replaces the file: the location read back is the new one,
    // and the folder holds a single file.
    QCOMPARE(PassCalendarFile::_downloadIcsFile(issPass(), "ISS", "FN31"),
             "Calendar file saved to Downloads: ISS_pass.ics");
    QCOMPARE(icsProperty(readAll(path), "LOCATION"), "FN31");
    QCOMPARE(QDir(downloads).entryList(QDir::Files), QStringList{"ISS_pass.ics"});
    // A name with a separator stays in the folder.
    QCOMPARE(PassCalendarFile::_downloadIcsFile(issPass(), "../ISS", "JO62"),
             "Calendar file saved to Downloads: _._ISS_pass.ics");
    QVERIFY(QFile::exists(downloads + "/_._ISS_pass.ics"));
}

void tst_PassCalendarFile::noDownloadsFolder() {
    // An empty folder path is reported as a missing Downloads folder.
    QCOMPARE(PassCalendarFile::_downloadIcsFile(issPass(), "ISS", "JO62", QString()),
             "Unable to access Downloads folder");
    // A folder that cannot be written is a failed write.
    QCOMPARE(PassCalendarFile::_downloadIcsFile(issPass(), "ISS", "JO62", "/proc/no/such"),
             "Failed to create calendar file. Please try again");
}

SKELVOR_TEST_MAIN(tst_PassCalendarFile)
#include "tst_pass_calendar_file.moc"
