/*
 * Tests the PassReading helpers, which pull values out of loosely typed pass records, turn them
 * into texts for times, dates, durations, elevations, compass directions, quality labels and
 * satellite names, and parse the form's date and time texts back into local date-times. Each test
 * builds a record, either from JSON text or from AOS and LOS date-times, and checks a helper's
 * result against the expected text or value. The Berlin zone is installed once for the whole run
 * and the clock is fixed at kNow before each test, so local-time and time-until results do not
 * change from run to run. Most checks are data driven: each _data function lists rows that its
 * test function fetches with QFETCH.
 */
#include "passes/pass_reading.h"

#include "platform/clock.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <memory>

using NameRule = PassReading::NameRule;

namespace {

// Not on a whole minute, so that "this minute" and "now" differ.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:30Z", Qt::ISODate);

// Parses raw JSON text, so the rows can write their records inline.
PassRecord record(const char* json) {
    return PassRecord::parse(json);
}

// A record with AOS and LOS as texts, as the client writes them.
PassRecord timed(const QDateTime& aos, const QDateTime& los) {
    // Both instants are turned to UTC before formatting, so the texts end in Z and name the same
    // instant whatever the local zone is.
    PassRecord r = PassRecord::object();
    r["start"] = aos.toUTC().toString(Qt::ISODateWithMs).toStdString();
    r["end"] = los.toUTC().toString(Qt::ISODateWithMs).toStdString();
    return r;
}

} // namespace

// Each test calls the static PassReading functions directly; its own state is only the installed
// local zone.
class tst_PassReading : public QObject {
    Q_OBJECT
private slots:
    // Berlin is at UTC+1 in March and UTC+2 in summer; the expected local times and offsets in the
    // clock and parse rows are built on that.
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    // Fixing the clock makes "now" 12:00:30Z for every test, so time-until and form texts can be
    // compared exactly.
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::reset(); }

    void aliasKeysSkipNullValues();
    void numericStartReadsAsItsText();
    void maxElevation_data();
    void maxElevation();
    void qualityClasses_data();
    void qualityClasses();
    void azimuths_data();
    void azimuths();
    void duration_data();
    void duration();
    void timeUntilPass_data();
    void timeUntilPass();
    void directions_data();
    void directions();
    void elevationTextRoundsTiesUp_data();
    void elevationTextRoundsTiesUp();
    void clockTextsInLocalTimeAndUtc();
    void clockTextsOfLocalTimeWithoutZone();
    void satelliteName_data();
    void satelliteName();
    void padZero_data();
    void padZero();
    void parseDateTime_data();
    void parseDateTime();
    void formTextsParseBackToTheMinute();

private:
    // Held for the whole run and released in cleanupTestCase.
    std::unique_ptr<LocalZone> m_zone;
};

// Null values under earlier alias keys are passed over, so the value comes from the first alias
// that holds a non-null value.
void tst_PassReading::aliasKeysSkipNullValues() {
    const PassRecord r = record(R"({"start": null, "start_time": null,
        "aos": "2025-03-01T14:05:09.000Z", "time": "2025-03-02T00:00:00.000Z"})");
    const PassRecord* value = PassReading::_getPassValue(r, PassReading::aosKeys);
    QVERIFY(value);
    // The value found is the "aos" text, not the later "time" text.
    QCOMPARE(PassReading::valueText(*value), QString("2025-03-01T14:05:09.000Z"));
    const auto start = PassReading::_getPassStartTime(r);
    QVERIFY(start);
    // 1740837909000 ms is the instant 2025-03-01T14:05:09Z that the "aos" text names.
    QCOMPARE(start->toMSecsSinceEpoch(), 1740837909000LL);
    // Nothing under any key, and a record that is no map at all.
    QVERIFY(!PassReading::_getPassValue(r, PassReading::losKeys));
    // A record that is a bare text has no keys to look up, so the lookup gives nothing instead of
    // failing.
    QVERIFY(!PassReading::_getPassValue(PassRecord("text"), PassReading::aosKeys));
    // A record that is an array gives no duration and reads as "N/A".
    QCOMPARE(PassReading::_getPassDuration(PassRecord::array()), QString("N/A"));
}

void tst_PassReading::numericStartReadsAsItsText() {
    // The number wins over the readable "aos" behind it, and is no date-time.
    const PassRecord r = record(R"({"start": 1740837909, "aos": "2025-03-01T14:05:09.000Z",
        "end": "2025-03-01T14:15:09.000Z"})");
    // The first non-null alias is taken even when it is a number; it is not skipped in favour of a
    // later, readable alias.
    const PassRecord* value = PassReading::_getPassValue(r, PassReading::aosKeys);
    QVERIFY(value);
    // A number is not read as a date-time, so time-until and duration both fall back to "N/A".
    QCOMPARE(PassReading::_getTimeUntilPass(value), QString("N/A"));
    QCOMPARE(PassReading::_getPassDuration(r), QString("N/A"));
    // When a value is no date-time, the time and date formatters give the value's own text instead
    // of "N/A".
    QCOMPARE(PassReading::_formatTime(value), QString("1740837909"));
    QCOMPARE(PassReading::_formatDateUtc(value), QString("1740837909"));
    // With an AOS that is a number, no start instant can be read from the record.
    QVERIFY(!PassReading::_getPassStartTime(r));
    // A real keeps its JSON form.
    const PassRecord real = record(R"({"start": 12.5})");
    // A real number is written in its JSON form, 12.5 as "12.5".
    QCOMPARE(PassReading::_formatTime(PassReading::_getPassValue(real, PassReading::aosKeys)),
             QString("12.5"));
    // A list holding bytes that are not UTF-8 still reads as a text.
    PassRecord odd = PassRecord::object();
    // An array holding the single byte 0xFF, which is not valid UTF-8.
    odd["start"] = PassRecord::array({std::string("\xff")});
    // The array is written as JSON text, and the invalid byte comes out as the Unicode replacement
    // character.
    QCOMPARE(PassReading::_formatTime(PassReading::_getPassValue(odd, PassReading::aosKeys)),
             QString::fromUtf8("[\"\xef\xbf\xbd\"]"));
    // Nothing at all, and a text that is no date-time.
    QCOMPARE(PassReading::_formatTime(nullptr), QString("N/A"));
    // A null pointer gives "N/A" from both the time and the date formatter.
    QCOMPARE(PassReading::_formatDate(nullptr), QString("N/A"));
    const PassRecord text = record(R"({"start": "soon"})");
    // A text that is no date-time is returned as it stands.
    QCOMPARE(PassReading::_formatDate(PassReading::_getPassValue(text, PassReading::aosKeys)),
             QString("soon"));
}

// Each row gives a record, whether a maximum elevation is known, and the value expected when it
// is.
void tst_PassReading::maxElevation_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("expected");
    // The samples decide whenever there is a list, even when it is empty or all at 0°.
    QTest::newRow("peak sample") << R"({"max_elevation": 10.0, "pass": {"az_el_time":
        [[120.5, 0.0], [180.0, 62.4], [240.0, 0.0]]}})"
                                 << true << 62.4;
    // The "peak sample" row takes 62.4, the largest elevation in the samples, over the 10.0 alias.
    // Here every sample sits at 0, and a peak at or below 0 gives no value at all; the 0.0 alias
    // is not used in its place.
    QTest::newRow("samples all at 0 hide max_elevation 0.0") << R"({"max_elevation": 0.0,
        "pass": {"az_el_time": [[120.5, 0.0], [180.0, 0.0], [240.0, 0.0]]}})"
                                                             << false << 0.0;
    // A peak of -3.0 from the samples gives no value, while a negative alias is kept as it is (see
    // the -2.5 row).
    QTest::newRow("negative peak") << R"({"pass": {"az_el_time": [[1, -3.0]]}})" << false << 0.0;
    // An empty sample list still decides the result, so the 40.0 alias is never read.
    QTest::newRow("empty list, alias not asked")
        << R"({"max_elevation": 40.0, "pass": {"az_el_time": []}})" << false << 0.0;
    // Samples with fewer than two entries, samples that are no list and text elevations are
    // skipped; [3, 12.5, 9] has extra entries but still counts, so the peak is 12.5.
    QTest::newRow("odd samples skipped") << R"({"pass": {"az_el_time":
        [[1], "x", [2, "45"], [3, 12.5, 9], {"a": 1}]}})"
                                         << true << 12.5;
    // An integer elevation is read as the double 33.0.
    QTest::newRow("integer sample") << R"({"pass": {"az_el_time": [[1, 33]]}})" << true << 33.0;
    // Without samples, an alias value of 0.0 is a known elevation; only a peak taken from samples
    // is dropped at 0.
    QTest::newRow("no pass, max_elevation 0.0") << R"({"max_elevation": 0.0})" << true << 0.0;
    QTest::newRow("no pass, negative alias") << R"({"elevation": -2.5})" << true << -2.5;
    // A "pass" that is not a map is ignored, and the elevation comes from the "max_el" alias.
    QTest::newRow("pass not a map") << R"({"pass": [1, 2], "max_el": 21})" << true << 21.0;
    // An "az_el_time" that is not a list is likewise ignored in favour of the aliases.
    QTest::newRow("samples not a list")
        << R"({"pass": {"az_el_time": 5}, "max_el": 22})" << true << 22.0;
    // The first non-null alias holds the text "45", which gives no value, and the search stops
    // there without reading "elevation".
    QTest::newRow("text 45, later aliases not asked")
        << R"({"max_elevation": "45", "elevation": 30.0})" << false << 0.0;
    // A null alias is skipped just as null AOS keys are, so "peak_elevation" supplies 17.0.
    QTest::newRow("null alias skipped")
        << R"({"max_elevation": null, "peak_elevation": 17.0})" << true << 17.0;
    QTest::newRow("nothing") << R"({"start": "x"})" << false << 0.0;
}

void tst_PassReading::maxElevation() {
    QFETCH(QString, json);
    QFETCH(bool, known);
    QFETCH(double, expected);
    // The row's JSON is parsed here, and the value is only compared when the row says one is
    // known.
    const auto e = PassReading::_getMaxElevation(PassRecord::parse(json.toStdString()));
    QCOMPARE(e.has_value(), known);
    if (known)
        QCOMPARE(*e, expected);
}

// Each row gives the label and the two colours expected for an elevation. The bounds are 50 for
// Excellent, 30 for Good and 15 for Fair, and each bound is tried both on it and just under it
// (49.99, 29.99, 14.99).
void tst_PassReading::qualityClasses_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QRgb>("background");
    QTest::addColumn<QRgb>("text");
    QTest::newRow("50.0") << R"({"max_elevation": 50.0})"
                          << "Excellent" << 0xFFC8E6C9u << 0xFF388E3Cu;
    QTest::newRow("49.99") << R"({"max_elevation": 49.99})"
                           << "Good" << 0xFFBBDEFBu << 0xFF1976D2u;
    QTest::newRow("30") << R"({"max_elevation": 30})"
                        << "Good" << 0xFFBBDEFBu << 0xFF1976D2u;
    QTest::newRow("29.99") << R"({"max_elevation": 29.99})"
                           << "Fair" << 0xFFFFE0B2u << 0xFFF57C00u;
    QTest::newRow("15") << R"({"max_elevation": 15.0})"
                        << "Fair" << 0xFFFFE0B2u << 0xFFF57C00u;
    QTest::newRow("14.99") << R"({"max_elevation": 14.99})"
                           << "Poor" << 0xFFFFCDD2u << 0xFFD32F2Fu;
    // A known 0.0 is Poor, while the next row, whose samples give no value at all, is Unknown.
    QTest::newRow("0.0 without samples") << R"({"max_elevation": 0.0})"
                                         << "Poor" << 0xFFFFCDD2u << 0xFFD32F2Fu;
    QTest::newRow("samples at 0") << R"({"max_elevation": 0.0, "pass": {"az_el_time":
        [[120.5, 0.0], [180.0, 0.0], [240.0, 0.0]]}})"
                                  << "Unknown" << 0xFFF5F5F5u << 0xFF616161u;
}

void tst_PassReading::qualityClasses() {
    QFETCH(QString, json);
    QFETCH(QString, quality);
    QFETCH(QRgb, background);
    QFETCH(QRgb, text);
    // PassQuality::of turns the optional elevation into a label, and both colours are looked up by
    // that label.
    const QString q =
        PassQuality::of(PassReading::_getMaxElevation(PassRecord::parse(json.toStdString())));
    QCOMPARE(q, quality);
    QCOMPARE(PassReading::_getQualityColor(q).rgba(), background);
    QCOMPARE(PassReading::_getQualityTextColor(q).rgba(), text);
    // Any other text is grey.
    QCOMPARE(PassReading::_getQualityColor("excellent").rgba(), 0xFFF5F5F5u);
    // An empty label also gets the fallback text colour.
    QCOMPARE(PassReading::_getQualityTextColor(QString()).rgba(), 0xFF616161u);
}

// The AOS azimuth is the first entry of the first sample and the LOS azimuth the first entry of
// the last sample. An invalid QVariant in a row means that side has no value.
void tst_PassReading::azimuths_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariant>("aos");
    QTest::addColumn<QVariant>("los");
    const QVariant none;
    QTest::newRow("three samples") << R"({"pass": {"az_el_time":
        [[120.5, 0.0], [180.0, 62.4], [240.0, 0.0]]}})"
                                   << QVariant(120.5) << QVariant(240.0);
    // With a single sample, both sides come from it.
    QTest::newRow("one sample") << R"({"pass": {"az_el_time": [[33, 5]]}})" << QVariant(33.0)
                                << QVariant(33.0);
    // A text azimuth leaves only the AOS side empty; the LOS side still reads 10.0 from the last
    // sample.
    QTest::newRow("text azimuth") << R"({"pass": {"az_el_time": [["N", 0], [10.0, 0]]}})" << none
                                  << QVariant(10.0);
    QTest::newRow("empty list") << R"({"pass": {"az_el_time": []}})" << none << none;
    // The last sample, 5, is not a list, and both sides come back empty even though the first
    // sample is well formed.
    QTest::newRow("sample not a list")
        << R"({"pass": {"az_el_time": [[1, 0], 5]}})" << none << none;
    QTest::newRow("no pass") << R"({"max_elevation": 5.0})" << none << none;
}

void tst_PassReading::azimuths() {
    QFETCH(QString, json);
    QFETCH(QVariant, aos);
    QFETCH(QVariant, los);
    // The pair holds two optionals, and each is compared only when the row expects a value.
    const auto pair = PassReading::_getAosLosAzimuth(PassRecord::parse(json.toStdString()));
    QCOMPARE(pair.aos.has_value(), aos.isValid());
    QCOMPARE(pair.los.has_value(), los.isValid());
    if (aos.isValid())
        QCOMPARE(*pair.aos, aos.toDouble());
    if (los.isValid())
        QCOMPARE(*pair.los, los.toDouble());
}

// Each row gives LOS minus AOS in milliseconds. The length is cut to whole seconds and written as
// minutes and seconds; 545000 ms is 545 s, which is "9m 5s".
void tst_PassReading::duration_data() {
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("9m 5s") << 545000LL << "9m 5s";
    QTest::newRow("12m 40s") << 760000LL << "12m 40s";
    QTest::newRow("seconds only") << 59000LL << "0m 59s";
    // 60999 ms is cut to 60 s, which gives "1m 0s"; the 999 ms are not rounded up.
    QTest::newRow("part of a second is cut") << 60999LL << "1m 0s";
    QTest::newRow("LOS = AOS") << 0LL << "N/A";
    // 999 ms cuts to 0 s, and a length of 0 or less reads as "N/A", as for LOS equal to or before
    // AOS.
    QTest::newRow("under a second") << 999LL << "N/A";
    QTest::newRow("LOS before AOS") << -60000LL << "N/A";
}

void tst_PassReading::duration() {
    QFETCH(qint64, lengthMs);
    QFETCH(QString, text);
    // The AOS is fixed at 10:00Z and the LOS is placed lengthMs after it through timed.
    const QDateTime aos = QDateTime::fromString("2025-03-01T10:00:00.000Z", Qt::ISODateWithMs);
    QCOMPARE(PassReading::_getPassDuration(timed(aos, aos.addMSecs(lengthMs))), text);
}

// Each row places the AOS aheadMs after the fixed now. The text uses the two largest units and
// drops the rest without rounding: 2 d 5 h 59 m gives "2d 5h".
void tst_PassReading::timeUntilPass_data() {
    QTest::addColumn<qint64>("aheadMs");
    QTest::addColumn<QString>("text");
    // Units in milliseconds, matching QDateTime::addMSecs.
    const qint64 s = 1000, m = 60 * s, h = 60 * m, d = 24 * h;
    QTest::newRow("25h 30m") << (25 * h + 30 * m) << "1d 1h";
    QTest::newRow("exactly a day") << d << "1d 0h";
    QTest::newRow("2d 5h") << (2 * d + 5 * h + 59 * m) << "2d 5h";
    QTest::newRow("3h 7m") << (3 * h + 7 * m + 59 * s) << "3h 7m";
    // Under an hour only minutes are shown, so 59 m 59 s gives "59m".
    QTest::newRow("59m 59s") << (59 * m + 59 * s) << "59m";
    QTest::newRow("30 s") << 30 * s << "<1m";
    // An AOS at exactly now is still "<1m"; only an AOS in the past reads "Started".
    QTest::newRow("now") << 0LL << "<1m";
    QTest::newRow("one second ago") << -s << "Started";
}

void tst_PassReading::timeUntilPass() {
    QFETCH(qint64, aheadMs);
    QFETCH(QString, text);
    // The LOS is put 10 minutes (600000 ms) after the AOS so that the record is complete; only the
    // AOS value is passed on.
    const PassRecord r = timed(kNow.addMSecs(aheadMs), kNow.addMSecs(aheadMs + 600000));
    QCOMPARE(PassReading::_getTimeUntilPass(PassReading::_getPassValue(r, PassReading::aosKeys)),
             text);
    // A null value gives "N/A".
    QCOMPARE(PassReading::_getTimeUntilPass(nullptr), QString("N/A"));
}

// The compass has eight sectors of 45°, each centred on its point. A value exactly on a border
// goes to the next sector clockwise: 22.5 is NE and 337.5 is N.
void tst_PassReading::directions_data() {
    QTest::addColumn<QVariant>("azimuth");
    QTest::addColumn<QString>("direction");
    QTest::newRow("nothing") << QVariant() << "N/A";
    QTest::newRow("0") << QVariant(0.0) << "N";
    QTest::newRow("22.49") << QVariant(22.49) << "N";
    QTest::newRow("22.5") << QVariant(22.5) << "NE";
    QTest::newRow("90") << QVariant(90.0) << "E";
    QTest::newRow("135") << QVariant(135.0) << "SE";
    QTest::newRow("180") << QVariant(180.0) << "S";
    QTest::newRow("202.5") << QVariant(202.5) << "SW";
    QTest::newRow("270") << QVariant(270.0) << "W";
    QTest::newRow("315") << QVariant(315.0) << "NW";
    QTest::newRow("337.5") << QVariant(337.5) << "N";
    QTest::newRow("359.9") << QVariant(359.9) << "N";
    // Azimuths are taken modulo 360: -30 is read as 330, which is NW.
    QTest::newRow("-30") << QVariant(-30.0) << "NW";
    QTest::newRow("360") << QVariant(360.0) << "N";
    // -22.5 reads as 337.5, which lies on the NW/N border and so is N.
    QTest::newRow("-22.5") << QVariant(-22.5) << "N";
    // 725 reads as 5, which is N.
    QTest::newRow("725") << QVariant(725.0) << "N";
}

void tst_PassReading::directions() {
    QFETCH(QVariant, azimuth);
    QFETCH(QString, direction);
    // An invalid QVariant stands for "no azimuth" and is passed as nullopt, which the function
    // turns into "N/A".
    const std::optional<double> az =
        azimuth.isValid() ? std::optional<double>(azimuth.toDouble()) : std::nullopt;
    QCOMPARE(PassReading::_azimuthToDirection(az), direction);
}

void tst_PassReading::elevationTextRoundsTiesUp_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("12.25") << 12.25 << "12.3°";
    QTest::newRow("45") << 45.0 << "45.0°";
    QTest::newRow("7.26") << 7.26 << "7.3°";
    QTest::newRow("62.4") << 62.4 << "62.4°";
    // 0.05 rounds up to 0.1°.
    QTest::newRow("0.05") << 0.05 << "0.1°";
    QTest::newRow("-3.25") << -3.25 << "-3.3°";
}

void tst_PassReading::elevationTextRoundsTiesUp() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(PassReading::_formatElevation(value), text);
}

// UTC texts keep the clock time of the record, while local texts are in Berlin time; in March that
// is CET, so 10:00Z is 11:00:00. Dates are written as dd-MM-yyyy.
void tst_PassReading::clockTextsInLocalTimeAndUtc() {
    const PassRecord r = record(R"({"aos_time": "2025-03-01T10:00:00.000Z"})");
    const PassRecord* aos = PassReading::_getPassValue(r, PassReading::aosKeys);
    QCOMPARE(PassReading::_formatTimeUtc(aos), QString("10:00:00"));
    QCOMPARE(PassReading::_formatTime(aos), QString("11:00:00")); // CET
    QCOMPARE(PassReading::_formatDateUtc(aos), QString("01-03-2025"));
    // Late in the UTC day the local date is already the next one.
    const PassRecord late = record(R"({"start": "2025-07-31T23:30:05.000Z"})");
    const PassRecord* lateAos = PassReading::_getPassValue(late, PassReading::aosKeys);
    QCOMPARE(PassReading::_formatDate(lateAos), QString("01-08-2025"));
    QCOMPARE(PassReading::_formatTime(lateAos), QString("01:30:05")); // CEST
    QCOMPARE(PassReading::_formatDateUtc(lateAos), QString("31-07-2025"));
    // An offset names the instant too.
    const PassRecord offset = record(R"({"start": "2025-03-01T15:00:00+05:00"})");
    // 15:00 at +05:00 is 10:00 UTC.
    QCOMPARE(PassReading::_formatTimeUtc(PassReading::_getPassValue(offset, PassReading::aosKeys)),
             QString("10:00:00"));
}

// The fallback record is expected to start at the fixed now and to last ten minutes. Its start
// text carries no zone, so 13:00:30 is read as Berlin wall time, which is 12:00:30Z.
void tst_PassReading::clockTextsOfLocalTimeWithoutZone() {
    // The fallback record writes local time without a zone: it reads as that wall time.
    const PassRecord fallback = N2YOService::fallbackRecord("ISS");
    const PassRecord* start = PassReading::_getPassValue(fallback, PassReading::aosKeys);
    QCOMPARE(PassReading::_formatTime(start), QString("13:00:30"));
    QCOMPARE(PassReading::_formatTimeUtc(start), QString("12:00:30"));
    QCOMPARE(PassReading::_getPassStartTime(fallback)->toMSecsSinceEpoch(),
             kNow.toMSecsSinceEpoch());
    QCOMPARE(PassReading::_getPassDuration(fallback), QString("10m 0s"));
    // The start is the fixed now itself, so the time until the pass is "<1m".
    QCOMPARE(PassReading::_getTimeUntilPass(start), QString("<1m"));
}

// Each row gives the name expected under each rule. OneSat reads "satellite" first: a text is used
// as it is, a map gives its "name", and a map whose "name" is null gives an empty name without
// falling back to "satellite_name". ManySats reads "satellite_name" first, also writes a number as
// its text, and falls back to the "satellite" map when "satellite_name" is null.
void tst_PassReading::satelliteName_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("oneSat");
    QTest::addColumn<QString>("manySats");
    QTest::newRow("client record") << R"({"satellite": "ISS", "satellite_name": "ISS"})"
                                   << "ISS"
                                   << "ISS";
    QTest::newRow("overwritten satellite_name")
        << R"({"satellite": "ISS", "satellite_name": "AO-91"})"
        << "ISS"
        << "AO-91";
    QTest::newRow("satellite map") << R"({"satellite": {"name": "SO-50"}, "satellite_name": "X"})"
                                   << "SO-50"
                                   << "X";
    QTest::newRow("satellite map with null name")
        << R"({"satellite": {"name": null}, "satellite_name": "X"})"
        << ""
        << "X";
    // With no "satellite" key, OneSat takes the "satellite_name" text.
    QTest::newRow("only satellite_name") << R"({"satellite_name": "AO-27"})"
                                         << "AO-27"
                                         << "AO-27";
    // OneSat does not take a number from "satellite_name", while ManySats writes it as "25544".
    QTest::newRow("numeric satellite_name") << R"({"satellite_name": 25544})"
                                            << ""
                                            << "25544";
    QTest::newRow("null satellite_name, map")
        << R"({"satellite_name": null, "satellite": {"name": "RS-44"}})"
        << "RS-44"
        << "RS-44";
    // A number under "satellite" gives an empty name under both rules.
    QTest::newRow("numeric satellite") << R"({"satellite": 7})"
                                       << ""
                                       << "";
    QTest::newRow("none") << R"({"start": "x"})"
                          << ""
                          << "";
}

void tst_PassReading::satelliteName() {
    QFETCH(QString, json);
    QFETCH(QString, oneSat);
    QFETCH(QString, manySats);
    const PassRecord r = PassRecord::parse(json.toStdString());
    QCOMPARE(PassReading::_getSatelliteName(r, NameRule::OneSat), oneSat);
    QCOMPARE(PassReading::_getSatelliteName(r, NameRule::ManySats), manySats);
}

// Values are padded to two digits, longer values are kept as they are, and -5 stays "-5" with no
// zero added.
void tst_PassReading::padZero_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0LL << "00";
    QTest::newRow("7") << 7LL << "07";
    QTest::newRow("12") << 12LL << "12";
    QTest::newRow("2025") << 2025LL << "2025";
    QTest::newRow("-5") << -5LL << "-5";
}

void tst_PassReading::padZero() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(PassReading::_padZero(value), text);
}

// The date is DD-MM-YYYY and the time HH:MM, each split into integer parts. Parts out of range
// roll over into the next or the previous unit, and the result is a local date-time.
void tst_PassReading::parseDateTime_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected"); // local wall time; empty: nothing
    QTest::addColumn<int>("offset");       // seconds east of UTC; -1: not checked
    QTest::newRow("plain") << "14-03-2025"
                           << "09:05"
                           << "2025-03-14T09:05:00" << 3600;
    // Day 32 of January is 1 February, and minute 60 adds an hour to 10, which gives 11:00.
    QTest::newRow("day 32 and minute 60") << "32-01-2025"
                                          << "10:60"
                                          << "2025-02-01T11:00:00" << 3600;
    // The hours are counted on the wall clock: 48:30 from 29 March gives 31 March 00:30, although
    // the clock in Berlin skips an hour on 30 March, so only 47.5 real hours pass.
    QTest::newRow("48 hours across the spring change") << "29-03-2025"
                                                       << "48:30"
                                                       << "2025-03-31T00:30:00" << 7200;
    // 02:30 does not exist on 30 March in Berlin, and the result moves forward an hour to 03:30
    // CEST.
    QTest::newRow("in the spring gap") << "30-03-2025"
                                       << "02:30"
                                       << "2025-03-30T03:30:00" << 7200;
    QTest::newRow("after the spring gap") << "30-03-2025"
                                          << "03:00"
                                          << "2025-03-30T03:00:00" << 7200;
    // Month 13 of 2025 is January 2026.
    QTest::newRow("month 13") << "01-13-2025"
                              << "00:00"
                              << "2026-01-01T00:00:00" << 3600;
    // Month 0 of 2025 is December 2024, and day 0 of that month is the day before its first, 30
    // November.
    QTest::newRow("month 0 and day 0") << "00-00-2025"
                                       << "12:00"
                                       << "2024-11-30T12:00:00" << 3600;
    // -1 minutes from 1 March 00:00 is 23:59 on 28 February.
    QTest::newRow("negative minutes") << "01-03-2025"
                                      << "00:-1"
                                      << "2025-02-28T23:59:00" << 3600;
    // Leading plus signs and blanks around each number are accepted; only the '-' after 03 is read
    // as a separator.
    QTest::newRow("signs and blanks") << " +14 -03- 2025 "
                                      << " 9 : 05"
                                      << "2025-03-14T09:05:00" << 3600;
    // A date in ISO order is read as day 2025 of March in year 14, which rolls forward to 15
    // September of year 19. Its offset is not checked.
    QTest::newRow("ISO date read as day 2025") << "2025-03-14"
                                               << "00:00"
                                               << "0019-09-15T00:00:00" << -1;
    // Only '-' separates the date parts and only ':' the time parts; slashes and a dot give
    // nothing.
    QTest::newRow("slashes") << "14/03/2025"
                             << "09:05"
                             << "" << -1;
    QTest::newRow("dotted time") << "14-03-2025"
                                 << "9.05"
                                 << "" << -1;
    // The time must have exactly two parts, so seconds give nothing.
    QTest::newRow("seconds") << "14-03-2025"
                             << "12:30:00"
                             << "" << -1;
    QTest::newRow("empty part") << "14--2025"
                                << "09:05"
                                << "" << -1;
    QTest::newRow("letters") << "14-03-2025"
                             << "09:0x"
                             << "" << -1;
    // A sign with no digits after it is no number.
    QTest::newRow("lone sign") << "14-03-+"
                               << "09:05"
                               << "" << -1;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << -1;
    // A number that does not fit in 64 bits gives nothing.
    QTest::newRow("beyond 64 bits") << "14-03-2025"
                                    << "99999999999999999999:00"
                                    << "" << -1;
    // The hours fit in 64 bits, but the date-time built from them cannot hold that many, so the
    // result is nothing.
    QTest::newRow("hours overflow") << "14-03-2025"
                                    << "9223372036854775807:00"
                                    << "" << -1;
    QTest::newRow("far beyond a date-time") << "14-03-999999999"
                                            << "09:05"
                                            << "" << -1;
    // A day count this large gives no date-time either.
    QTest::newRow("days beyond a date-time") << "9000000000000000000-01-2025"
                                             << "09:05"
                                             << "" << -1;
}

void tst_PassReading::parseDateTime() {
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, expected);
    QFETCH(int, offset);
    // Rows whose expected text is empty must give no value; the other rows are checked as local
    // wall time.
    const auto parsed = PassReading::_parseDateTime(date, time);
    if (expected.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
    QCOMPARE(parsed->toString("yyyy-MM-dd'T'HH:mm:ss"), expected);
    if (offset != -1)
        QCOMPARE(parsed->offsetFromUtc(), offset);
}

// The form texts are the local date and time cut to the minute. The fixed now 12:00:30Z is
// 13:00:30 in Berlin and is written as 01-03-2025 and 13:00, so parsing these texts back gives 30
// s before now.
void tst_PassReading::formTextsParseBackToTheMinute() {
    const QDateTime now = Clock::now();
    const QString date = PassReading::_formatDateForInput(now);
    const QString time = PassReading::_formatTimeForInput(now);
    QCOMPARE(date, QString("01-03-2025"));
    QCOMPARE(time, QString("13:00"));
    const auto back = PassReading::_parseDateTime(date, time);
    QVERIFY(back);
    QCOMPARE(back->toMSecsSinceEpoch(), kNow.toMSecsSinceEpoch() - 30000);
    // No conversion: a UTC date-time gives its own fields.
    const QDateTime utc(QDate(2025, 7, 4), QTime(6, 7), Qt::UTC);
    // A UTC date-time is written with its own fields, 06:07, without turning it into Berlin time
    // first.
    QCOMPARE(PassReading::_formatDateForInput(utc), QString("04-07-2025"));
    QCOMPARE(PassReading::_formatTimeForInput(utc), QString("06:07"));
    // A year before year 1 goes back and forth through the calendar's year 0.
    const auto early = PassReading::_parseDateTime("31-12-0", "10:00");
    QVERIFY(early);
    // Qt's calendar has no year 0, so year 0 in the text is the year -1, and writing it back gives
    // "0" again.
    QCOMPARE(early->date(), QDate(-1, 12, 31));
    QCOMPARE(PassReading::_formatDateForInput(*early), QString("31-12-0"));
}

SKELVOR_TEST_MAIN(tst_PassReading)
#include "tst_pass_reading.moc"
