/*
 * Checks SettingsValues against a temporary preferences store in four cases: an empty store, one
 * row holding a value of the wrong type, the wording of the message that lists unreadable rows,
 * and storeAll when the key's own writer fails. Each test makes its own TempStore, so the only
 * rows it sees are the ones it sets. load reports through a failure text and an optional list of
 * Unreadable entries. storeAll takes a key writer and a completion callback, and its preference
 * writes are checked through the store's record of written keys.
 */
#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/settings/settings_values.h"

class tst_SettingsValues : public QObject {
    Q_OBJECT
private slots:
    void emptyStoreLoadsTheDefaults();
    void loadDefaultsOnlyTheValueOfAnotherType_data();
    void loadDefaultsOnlyTheValueOfAnotherType();
    void unreadableMessageNamesEveryRow();
    void failingKeyWriteStillWritesTheOtherRows();
};

void tst_SettingsValues::emptyStoreLoadsTheDefaults() {
    TempStore store;
    SettingsValues v;
    // These are set to non-default values first, so the checks below prove that load overwrote
    // them and did not just leave them alone.
    v.darkMode = true;
    v.minutesBefore = 99;
    QString failure;
    QCOMPARE(v.load(&failure), SettingsValues::Loaded::All);
    QVERIFY(failure.isEmpty());
    QCOMPARE(v.darkMode, false);
    // 5.0 and 0.0 are what load gives when the store has no row for these keys.
    QCOMPARE(v.minutesBefore, 5.0);
    QCOMPARE(v.minPassAngle, 0.0);
    QCOMPARE(v.soundEnabled, true);
    // There is one entry per supported satellite, and each is enabled when nothing is stored for
    // it.
    QCOMPARE(v.satelliteEnabled.size(), supportedSatellites.size());
    for (const auto& [name, enabled] : v.satelliteEnabled)
        QVERIFY2(enabled, qPrintable(name));
}

// Each row gives a key whose stored value is replaced by a string list, the name load reports for
// it, and its Row. Together the rows cover a flag, a text, the angle, the lead time and one
// satellite.
void tst_SettingsValues::loadDefaultsOnlyTheValueOfAnotherType_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    using Row = SettingsValues::Row;
    QTest::newRow("a flag") << "place_grid_lines"
                            << "Place Grid Lines on the Map" << int(Row::PlaceGridLines);
    QTest::newRow("a text") << "default_callsign"
                            << "Callsign" << int(Row::Callsign);
    QTest::newRow("the angle") << "min_pass_angle"
                               << "Minimum Pass Angle" << int(Row::MinPassAngle);
    QTest::newRow("the lead time") << "notif_minutes_before"
                                   << "Alert Minutes Before Pass" << int(Row::MinutesBefore);
    QTest::newRow("a satellite") << "sat_AO-7"
                                 << "AO-7" << int(Row::Satellites);
}

void tst_SettingsValues::loadDefaultsOnlyTheValueOfAnotherType() {
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(int, row);
    TempStore store;
    // Readable values for other rows, kept to show they survive next to the spoilt one. When key
    // is min_pass_angle, the list written next replaces the 12.0.
    store.prefs()->setBool("grid_hunting_enabled", true);
    store.prefs()->setString("default_email", "a@example.com");
    store.prefs()->setDouble("min_pass_angle", 12.0);
    store.prefs()->setBool("sat_ISS", false);
    // No row expects a string list, and that is what makes this one row unreadable.
    store.prefs()->setStringList(key, {"not", "this", "type"});
    SettingsValues v;
    // Set to a non-empty text so the callsign check shows it was reset. Empty is the default
    // whether or not the callsign is the spoilt row.
    v.callsign = "OLD";
    QString failure;
    QList<SettingsValues::Unreadable> unreadable;
    // One bad row still gives Loaded::All and no failure text. The bad row is reported only
    // through the list.
    QCOMPARE(v.load(&failure, &unreadable), SettingsValues::Loaded::All);
    QVERIFY(failure.isEmpty());
    QCOMPARE(unreadable.size(), 1);
    QCOMPARE(int(unreadable.first().row), row);
    QCOMPARE(unreadable.first().name, name);
    // Every other row is read; the spoilt one has its default.
    QCOMPARE(v.gridHuntingEnabled, true);
    QCOMPARE(v.email, QString("a@example.com"));
    QCOMPARE(v.callsign, QString());
    // Only in the angle case does the stored 12.0 fall back to its default of 0.0.
    QCOMPARE(v.minPassAngle, key == "min_pass_angle" ? 0.0 : 12.0);
    QCOMPARE(v.minutesBefore, 5.0);
    QCOMPARE(v.placeGridLines, false);
    // ISS stays false as stored. A spoilt sat_AO-7 falls back to true, like every satellite
    // without a readable row.
    for (const auto& [satellite, enabled] : v.satelliteEnabled)
        QCOMPARE(enabled, satellite != "ISS");
    QCOMPARE(
        SettingsValues::unreadableMessage(unreadable),
        QString("The stored setting \u201C%1\u201D could not be read and was reset").arg(name));
}

void tst_SettingsValues::unreadableMessageNamesEveryRow() {
    using Row = SettingsValues::Row;
    // No unreadable rows gives an empty message. Two rows switch the wording to the plural and
    // join the names with a comma, in the order given.
    QCOMPARE(SettingsValues::unreadableMessage({}), QString());
    QCOMPARE(SettingsValues::unreadableMessage(
                 {{Row::Callsign, "Callsign"}, {Row::DarkMode, "Skelvor Dark Mode"}}),
             QString("The stored settings \u201CCallsign\u201D, \u201CSkelvor Dark Mode\u201D "
                     "could not be read and were reset"));
}

void tst_SettingsValues::failingKeyWriteStillWritesTheOtherRows() {
    TempStore store;
    SettingsValues v;
    v.email = "a@example.com";
    v.apiKey = "KEY-1234567";
    QString written;
    QString storeError = "not called", keyError = "not called";
    // The key writer records the key and calls next with a non-empty text. storeAll passes that
    // text to the callback as the key error, while the empty store error shows the preference
    // writes succeeded.
    v.storeAll(
        [&written](const QString& key, std::function<void(QString)> next) {
            written = key;
            next("locked");
        },
        [&](const QString& store, const QString& key) {
            storeError = store;
            keyError = key;
        });
    QCOMPARE(written, QString("KEY-1234567"));
    QCOMPARE(storeError, QString());
    QCOMPARE(keyError, QString("locked"));
    // The key's own store failing costs nothing else: every preferences row is written.
    QStringList expected = {"default_email", "default_grid_location", "default_callsign",
                            "min_pass_angle"};
    // The satellite rows follow supportedSatellites order and sit between the angle row and the
    // notification rows.
    for (const QString& name : supportedSatellites)
        expected << "sat_" + name;
    expected << "notif_enabled"
             << "notif_sound_enabled"
             << "notif_vibration_enabled"
             << "notif_minutes_before"
             << "grid_hunting_enabled"
             << "place_worked_grids"
             << "place_coverage_circles"
             << "place_grid_lines"
             << "dark_mode_enabled";
    // writtenKeys keeps write order, so this also fixes the sequence in which storeAll writes.
    QCOMPARE(store.prefs()->writtenKeys, expected);
}

SKELVOR_TEST_MAIN(tst_SettingsValues)
#include "tst_settings_values.moc"
