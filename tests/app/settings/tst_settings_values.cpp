#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/settings/settings_values.h"

class tst_SettingsValues : public QObject {
    Q_OBJECT
private slots:
    void emptyStoreLoadsTheDefaults();
    void loadStopsAtAValueOfAnotherType_data();
    void loadStopsAtAValueOfAnotherType();
    void failingKeyWriteStopsBeforeTheSatellites();
};

void tst_SettingsValues::emptyStoreLoadsTheDefaults() {
    TempStore store;
    SettingsValues v;
    v.darkMode = true;
    v.minutesBefore = 99;
    QString failure;
    QCOMPARE(v.load(&failure), SettingsValues::Loaded::All);
    QVERIFY(failure.isEmpty());
    QCOMPARE(v.darkMode, false);
    QCOMPARE(v.minutesBefore, 5.0);
    QCOMPARE(v.minPassAngle, 0.0);
    QCOMPARE(v.soundEnabled, true);
    QCOMPARE(v.satelliteEnabled.size(), supportedSatellites.size());
    for (const auto& [name, enabled] : v.satelliteEnabled)
        QVERIFY2(enabled, qPrintable(name));
}

void tst_SettingsValues::loadStopsAtAValueOfAnotherType_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("reached");
    QTest::newRow("a flag") << "place_grid_lines" << int(SettingsValues::Loaded::Nothing);
    QTest::newRow("a text") << "default_callsign" << int(SettingsValues::Loaded::Flags);
    QTest::newRow("the angle") << "min_pass_angle" << int(SettingsValues::Loaded::Texts);
}

void tst_SettingsValues::loadStopsAtAValueOfAnotherType() {
    QFETCH(QString, key);
    QFETCH(int, reached);
    TempStore store;
    store.prefs()->setBool("grid_hunting_enabled", true);
    store.prefs()->setString("default_email", "a@example.com");
    store.prefs()->setStringList(key, {"not", "this", "type"});
    SettingsValues v;
    QString failure;
    QCOMPARE(int(v.load(&failure)), reached);
    QVERIFY(!failure.isEmpty());
    // What was read before the failure keeps its new value.
    QCOMPARE(v.gridHuntingEnabled, true);
    QCOMPARE(v.email,
             reached >= int(SettingsValues::Loaded::Flags) ? QString("a@example.com") : QString());
}

void tst_SettingsValues::failingKeyWriteStopsBeforeTheSatellites() {
    TempStore store;
    SettingsValues v;
    v.email = "a@example.com";
    v.apiKey = "KEY-1234567";
    QString written;
    QString result = "not called";
    v.storeAll(
        [&written](const QString& key, std::function<void(QString)> next) {
            written = key;
            next("locked");
        },
        [&result](const QString& error) { result = error; });
    QCOMPARE(written, QString("KEY-1234567"));
    QCOMPARE(result, QString("locked"));
    const QStringList expected = {"default_email", "default_grid_location", "default_callsign",
                                  "min_pass_angle"};
    QCOMPARE(store.prefs()->writtenKeys, expected);
}

SKELVOR_TEST_MAIN(tst_SettingsValues)
#include "tst_settings_values.moc"
