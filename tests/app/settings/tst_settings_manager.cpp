/*
 * Checks how SettingsManager turns stored preferences into the enabled satellite list, the
 * per-satellite flag and the station defaults. Each test first creates a TempStore and writes into
 * store.prefs(), then asks SettingsManager::_instance(), so the manager reads whichever
 * Preferences instance is current rather than holding its own copy. The catalogue order of
 * supportedSatellites, not the order of the stored keys, decides the order of the answer. A value
 * stored with the wrong type is not masked: every getter tested here lets PreferencesError out to
 * the caller.
 */
#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/catalogue/satellite_defaults.h"
#include "app/settings/preference_keys.h"
#include "app/settings/settings_manager.h"

class tst_SettingsManager : public QObject {
    Q_OBJECT
private slots:
    void emptyStoreEnablesEverySatellite();
    void disabledSatelliteLeavesExactlyThatOne_data();
    void disabledSatelliteLeavesExactlyThatOne();
    void enabledListKeepsCatalogueOrder();
    void keysAreExactNames();
    void stationDefaults();
    void wrongTypeReachesTheCaller_data();
    void wrongTypeReachesTheCaller();
};

void tst_SettingsManager::emptyStoreEnablesEverySatellite() {
    TempStore store;
    auto& settings = SettingsManager::_instance();
    // With no "sat_" key stored, every catalogue name counts as enabled, so the whole catalogue
    // comes back unchanged and in catalogue order.
    QCOMPARE(settings.getEnabledSatellites(), supportedSatellites);
    QVERIFY(settings.getSatelliteEnabled("ISS"));
    // A name outside the catalogue has no key either, so it reads as enabled too.
    QVERIFY(settings.getSatelliteEnabled("NOAA-19"));
    QCOMPARE(settings.getDefaultGridLocation(), QString());
    QCOMPARE(settings.getDefaultCallsign(), QString());
    // Reading writes nothing.
    QVERIFY(store.prefs()->getKeys().isEmpty());
}

void tst_SettingsManager::disabledSatelliteLeavesExactlyThatOne_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << "ISS";
    QTest::newRow("second") << "AO-7";
    QTest::newRow("with parentheses") << "Lobachevsky (RS83S)";
    QTest::newRow("mixed case") << "Sakhacube (RS18S)";
    QTest::newRow("last") << "INNOSAT3 (RS92S0)";
}

void tst_SettingsManager::disabledSatelliteLeavesExactlyThatOne() {
    QFETCH(QString, name);
    TempStore store;
    // Writes an explicit flag for every name, true except for the row's name, so exactly one entry
    // is false.
    for (const QString& s : supportedSatellites)
        store.prefs()->setBool("sat_" + s, s != name);

    QStringList expected = supportedSatellites;
    expected.removeOne(name);
    const QStringList enabled = SettingsManager::_instance().getEnabledSatellites();
    // The catalogue holds 50 names and one of them is off, so 49 remain; the next comparison also
    // fixes their order.
    QCOMPARE(enabled.size(), 49);
    QCOMPARE(enabled, expected);
    QVERIFY(!SettingsManager::_instance().getSatelliteEnabled(name));
}

void tst_SettingsManager::enabledListKeepsCatalogueOrder() {
    // Keys written in reverse order, some false: the answer follows the catalogue, never the
    // order in which the store holds its keys.
    TempStore store;
    // Walking the catalogue backwards makes the store hold its keys in reverse order. Names
    // starting with "TEVEL2-" are stored false, the rest true.
    for (auto it = supportedSatellites.crbegin(); it != supportedSatellites.crend(); ++it)
        store.prefs()->setBool("sat_" + *it, !it->startsWith("TEVEL2-"));
    store.prefs()->setBool("sat_ISS", true);
    store.prefs()->setBool("sat_FO-29", false);

    const QStringList enabled = SettingsManager::_instance().getEnabledSatellites();
    // Slices taken after the removals: the first five and four entries from the middle show that
    // the list follows the catalogue even where entries were dropped.
    QCOMPARE(enabled.mid(0, 5), (QStringList{"ISS", "AO-7", "AO-27", "RS-44", "NO-44"}));
    QCOMPARE(enabled.mid(12, 4),
             (QStringList{"SONATE-2", "QMR-KWT-2", "LILACSAT-2 (CAS-3H)", "HADES-ICM (SO-125)"}));
    // 50 names, minus the 9 that start with "TEVEL2-", minus FO-29 gives 40. The true written for
    // ISS changes nothing, because ISS was already true.
    QCOMPARE(enabled.size(), 50 - 9 - 1);
    QCOMPARE(enabled.last(), QString("INNOSAT3 (RS92S0)"));
    // Same answer from a store that was read back from its file.
    auto again = store.reopen();
    // Points the global Preferences at the store read back from its file, then puts store.prefs()
    // back so that TempStore tears down with its own instance in place.
    Preferences::setInstance(again.get());
    QCOMPARE(SettingsManager::_instance().getEnabledSatellites(), enabled);
    Preferences::setInstance(store.prefs());
}

void tst_SettingsManager::keysAreExactNames() {
    // "sat_" + the exact catalogue name: another spelling is another key.
    TempStore store;
    // Lower case, a different spelling and a trailing blank each make a different key, so none of
    // them matches a catalogue name and all 50 stay enabled.
    store.prefs()->setBool("sat_iss", false);
    store.prefs()->setBool("sat_AO-07", false);
    store.prefs()->setBool("sat_ISS ", false);
    QCOMPARE(SettingsManager::_instance().getEnabledSatellites(), supportedSatellites);
}

void tst_SettingsManager::stationDefaults() {
    TempStore store;
    store.prefs()->setString(PrefKeys::defaultGridLocation, "52.52,13.40");
    store.prefs()->setString(PrefKeys::defaultCallsign, "DL1ABC");
    QCOMPARE(SettingsManager::_instance().getDefaultGridLocation(), QString("52.52,13.40"));
    QCOMPARE(SettingsManager::_instance().getDefaultCallsign(), QString("DL1ABC"));
}

// Every row stores an int under a key whose getter expects another type. The "call" column picks
// which getter must throw.
void tst_SettingsManager::wrongTypeReachesTheCaller_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("call");
    QTest::newRow("satellite flag stored as int") << "sat_SO-50"
                                                  << "enabled";
    // The key of a satellite in the middle of the catalogue shows that one bad flag makes
    // getEnabledSatellites throw instead of skipping that entry.
    QTest::newRow("one bad flag fails the whole list") << "sat_HADES-ICM (SO-125)"
                                                       << "list";
    QTest::newRow("grid stored as int") << PrefKeys::defaultGridLocation << "grid";
    QTest::newRow("callsign stored as int") << PrefKeys::defaultCallsign << "callsign";
}

void tst_SettingsManager::wrongTypeReachesTheCaller() {
    QFETCH(QString, key);
    QFETCH(QString, call);
    TempStore store;
    // An int of 1 is never read as true or as text; the getter picked below must throw
    // PreferencesError.
    store.prefs()->setInt(key, 1);
    auto& settings = SettingsManager::_instance();
    if (call == "enabled")
        QVERIFY_THROWS_EXCEPTION(PreferencesError, settings.getSatelliteEnabled("SO-50"));
    else if (call == "list")
        QVERIFY_THROWS_EXCEPTION(PreferencesError, settings.getEnabledSatellites());
    else if (call == "grid")
        QVERIFY_THROWS_EXCEPTION(PreferencesError, settings.getDefaultGridLocation());
    else
        QVERIFY_THROWS_EXCEPTION(PreferencesError, settings.getDefaultCallsign());
}

SKELVOR_TEST_MAIN(tst_SettingsManager)
#include "tst_settings_manager.moc"
