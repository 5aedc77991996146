/*
 * Tests NewQsoFormRules, the rules behind the New QSO form: time normalisation, trimming and
 * upper-casing the typed texts, the all-fields-filled check, building a new or updated QsoRecord,
 * satellite name suggestions, UTC date and time texts, and satellite preset lookup. The steps take
 * and return QsoFormTexts, ten strings in the order callsign, grid, date, time, satellite, mode,
 * tx band, tx frequency, rx band, rx frequency, so each row can state what was typed and what is
 * stored. The Berlin zone and fixed clock set in initTestCase make the local-time rows repeatable.
 */
#include "qso/new_qso_form_rules.h"

#include "qso_fixtures.h"
#include "support/test_main.h"

using namespace QsoFixtures;

namespace {

// Every field is padded with blanks and typed in lower case, so each test can see which fields are
// trimmed and which are upper-cased.
QsoFormTexts typedForm() {
    return QsoFormTexts{" ab1cd ", " jn46ab ", " 20240115 ", " 1430 ", " iss ",
                        " fm ",    " 2m ",     " 145.990 ",  " 70cm ", " 437.800 "};
}

} // namespace

class tst_NewQsoFormRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useBerlinAndFixedClock(); }
    // Clears the fixed clock so later test programs see real time.
    void cleanupTestCase() { Clock::reset(); }
    void normalizeTime_data();
    void normalizeTime();
    void storedValuesTrimAndUpperCase();
    void blanksPassTheFilledTestAndAreStoredEmpty();
    void filledNeedsEveryField();
    void newRecordTakesTheDefaultsUpperCasedUntrimmed();
    void updatedRecordKeepsTheCreationTimestamp();
    void suggestions_data();
    void suggestions();
    void currentDateTimeTexts_data();
    void currentDateTimeTexts();
    void satelliteDefaults_data();
    void satelliteDefaults();
};

void tst_NewQsoFormRules::normalizeTime_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Four or six bare digits get colons, and missing seconds become 00.
    QTest::newRow("four digits") << "1430"
                                 << "14:30:00";
    QTest::newRow("hours and minutes") << "14:30"
                                       << "14:30:00";
    QTest::newRow("six digits") << "143000"
                                << "14:30:00";
    QTest::newRow("full time kept") << "14:30:00"
                                    << "14:30:00";
    QTest::newRow("trimmed first") << "  1430 "
                                   << "14:30:00";
    // Only these forms are rewritten; a one-digit hour or a dot is stored exactly as typed.
    QTest::newRow("one-digit hour as typed") << "2:30"
                                             << "2:30";
    QTest::newRow("dot as typed") << "14.30"
                                  << "14.30";
    // Digits are regrouped without checking ranges, so 9999 becomes 99:99:00.
    QTest::newRow("ranges are not checked") << "9999"
                                            << "99:99:00";
    QTest::newRow("five digits as typed") << "14300"
                                          << "14300";
    // Arabic-Indic digits do not count as digits here and pass through unchanged.
    QTest::newRow("non-ASCII digits as typed") << QString::fromUtf8("\u0661\u0664\u0663\u0660")
                                               << QString::fromUtf8("\u0661\u0664\u0663\u0660");
    QTest::newRow("letters as typed") << "ab:cd"
                                      << "ab:cd";
    // Blanks alone trim to an empty time.
    QTest::newRow("blanks only") << "   "
                                 << "";
}

void tst_NewQsoFormRules::normalizeTime() {
    QFETCH(QString, typed);
    QTEST(NewQsoFormRules::_normalizeTimeFormat(typed), "stored");
}

void tst_NewQsoFormRules::storedValuesTrimAndUpperCase() {
    // Every field is trimmed and upper-cased except the satellite, which is trimmed and keeps its
    // case as "iss".
    const QsoFormTexts stored = NewQsoFormRules::storedValues(typedForm());
    const QsoFormTexts expected{"AB1CD", "JN46AB", "20240115", "14:30:00", "iss",
                                "FM",    "2M",     "145.990",  "70CM",     "437.800"};
    QCOMPARE(stored, expected);
}

void tst_NewQsoFormRules::blanksPassTheFilledTestAndAreStoredEmpty() {
    QsoFormTexts form = typedForm();
    form.grid = "   ";
    form.mode = " ";
    // allFieldsFilled counts blank-only fields as filled, yet the record stores them trimmed to
    // empty strings.
    QVERIFY(NewQsoFormRules::allFieldsFilled(form));
    const QsoRecord r = NewQsoFormRules::newRecord(form, "qx7zrv", "jn45", fixedNow());
    QCOMPARE(r.grid(), QString(""));
    QCOMPARE(r.mode(), QString(""));
}

void tst_NewQsoFormRules::filledNeedsEveryField() {
    QVERIFY(NewQsoFormRules::allFieldsFilled(typedForm()));
    QString QsoFormTexts::*const fields[] = {&QsoFormTexts::callsign,  &QsoFormTexts::grid,
                                             &QsoFormTexts::date,      &QsoFormTexts::time,
                                             &QsoFormTexts::satellite, &QsoFormTexts::mode,
                                             &QsoFormTexts::txBand,    &QsoFormTexts::txFreq,
                                             &QsoFormTexts::rxBand,    &QsoFormTexts::rxFreq};
    for (auto field : fields) {
        QsoFormTexts form = typedForm();
        // Emptying any one of the ten fields is enough to fail the check.
        form.*field = QString();
        QVERIFY(!NewQsoFormRules::allFieldsFilled(form));
    }
}

void tst_NewQsoFormRules::newRecordTakesTheDefaultsUpperCasedUntrimmed() {
    // The own callsign and grid are upper-cased but keep their surrounding blanks, and the
    // timestamp is the one passed in.
    const QsoRecord r = NewQsoFormRules::newRecord(typedForm(), " qx7zrv", "jn45ab ", fixedNow());
    QCOMPARE(r.callsign(), "AB1CD");
    QCOMPARE(r.grid(), "JN46AB");
    QCOMPARE(r.qsoDate(), "20240115");
    QCOMPARE(r.timeOn(), "14:30:00");
    QCOMPARE(r.satellite(), "iss");
    QCOMPARE(r.mode(), "FM");
    QCOMPARE(r.txBand(), "2M");
    QCOMPARE(r.txFreq(), "145.990");
    QCOMPARE(r.rxBand(), "70CM");
    QCOMPARE(r.rxFreq(), "437.800");
    QCOMPARE(r.myCallsign(), " QX7ZRV");
    QCOMPARE(r.myGrid(), "JN45AB ");
    QCOMPARE(r.timestamp(), fixedNow());
}

void tst_NewQsoFormRules::updatedRecordKeepsTheCreationTimestamp() {
    const QsoTimestamp created(2024, 1, 15, 12, 0, 5, 250, true);
    const QsoRecord existing("OLD1", "AO-91", "20240101", "10:00:00", "FM", "IO91", "70CM",
                             "435.250", "2M", "145.960", "OLDCALL", "FN20", created);
    // The form opens on the record's texts as they are.
    QCOMPARE(NewQsoFormRules::textsOf(existing),
             (QsoFormTexts{"OLD1", "IO91", "20240101", "10:00:00", "AO-91", "FM", "70CM", "435.250",
                           "2M", "145.960"}));
    const QsoRecord updated =
        NewQsoFormRules::updatedRecord(existing, typedForm(), "dl1abc", "jo62");
    QCOMPARE(updated.callsign(), "AB1CD");
    QCOMPARE(updated.timeOn(), "14:30:00");
    QCOMPARE(updated.satellite(), "iss");
    QCOMPARE(updated.myCallsign(), "DL1ABC"); // the earlier own callsign is replaced
    QCOMPARE(updated.myGrid(), "JO62");
    QCOMPARE(updated.timestamp(), created);
}

void tst_NewQsoFormRules::suggestions_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    // Matching ignores case, so "ao-" and "AO-" list the same five names in the same order.
    QTest::newRow("ao-") << "ao-" << QStringList{"AO-7", "AO-27", "AO-73", "AO-91", "AO-123"};
    QTest::newRow("upper case the same")
        << "AO-" << QStringList{"AO-7", "AO-27", "AO-73", "AO-91", "AO-123"};
    QTest::newRow("empty: none") << "" << QStringList{};
    QTest::newRow("no match") << "zzz" << QStringList{};
    // The typed text is not trimmed, so a leading blank matches nothing.
    QTest::newRow("not trimmed") << " ao-" << QStringList{};
    // A match may lie inside a name, not only at its start.
    QTest::newRow("inside a name") << "ngong" << QStringList{"Tiangong (CSS)"};
}

void tst_NewQsoFormRules::suggestions() {
    QFETCH(QString, typed);
    QTEST(NewQsoFormRules::satelliteSuggestions(typed), "names");
}

void tst_NewQsoFormRules::currentDateTimeTexts_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("just before midnight UTC")
        << QDateTime(QDate(2025, 3, 1), QTime(23, 59, 58), Qt::UTC) << "20250301"
        << "23:59:58";
    // Local Berlin time is already the next day; the fields take UTC.
    QTest::newRow("local clock past midnight")
        << QDateTime(QDate(2025, 3, 2), QTime(0, 30, 5), Qt::LocalTime) << "20250301"
        << "23:30:05";
    QTest::newRow("morning, 24-hour clock with leading zeros")
        << QDateTime(QDate(2025, 1, 5), QTime(7, 4, 9), Qt::UTC) << "20250105"
        << "07:04:09";
    QTest::newRow("afternoon") << QDateTime(QDate(2025, 12, 31), QTime(15, 0, 0), Qt::UTC)
                               << "20251231"
                               << "15:00:00";
}

void tst_NewQsoFormRules::currentDateTimeTexts() {
    QFETCH(QDateTime, now);
    QTEST(NewQsoFormRules::utcDateText(now), "date");
    QTEST(NewQsoFormRules::utcTimeText(now), "time");
}

void tst_NewQsoFormRules::satelliteDefaults_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fields"); // mode, tx band, tx frequency, rx band, rx frequency
    // The lookup trims the typed name, and the message names it trimmed.
    QTest::newRow("iss") << " iss " << true << "Defaults loaded for iss"
                         << "FM 2M 145.990 70CM 437.800";
    QTest::newRow("no preset") << "Tiangong (CSS)" << false
                               << "No defaults found for Tiangong (CSS)"
                               << "";
    // A blank-only name asks for a name and gives no defaults.
    QTest::newRow("empty") << "   " << false << "Please enter a satellite name first"
                           << "";
}

void tst_NewQsoFormRules::satelliteDefaults() {
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QFETCH(QString, fields);
    const SatelliteDefaultsFill fill = NewQsoFormRules::satelliteDefaultsFor(typed);
    QTEST(fill.message, "message");
    QCOMPARE(fill.defaults.has_value(), found);
    if (found) {
        const SatelliteDefaults& d = *fill.defaults;
        // The five preset fields, joined by single spaces, must equal the row's text.
        QCOMPARE(QStringList({d.mode, d.txBand, d.txFreq, d.rxBand, d.rxFreq}).join(u' '), fields);
    }
}

SKELVOR_TEST_MAIN(tst_NewQsoFormRules)
#include "tst_new_qso_form_rules.moc"
