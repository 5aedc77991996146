/*
 * Checks the application's satellite catalogue and its table of radio presets against tables
 * written out here. The catalogue is supportedSatellites with NORAD ids, inclination and period,
 * and the SSTV and SSDV flags. Row-driven tests compare every catalogue and preset row, and the
 * counts and key sets catch rows that were added or lost. The lookup tests pin down how names
 * match. Catalogue, NORAD and image-mode lookups match exact text. Preset lookup ignores case but
 * nothing else, and getOrbitalParams falls back to the ISS orbit for a name it does not know.
 */
#include "support/test_main.h"

#include "app/catalogue/satellite_defaults.h"

#include <QSet>

namespace {

// The catalogue and the presets as the operators' reference tables give them, written out here
// independently of the application's own tables so that a lost, renamed or altered row shows.
struct CatalogueRow {
    // The name must match exactly, and it also serves as the QTest row tag.
    const char* name;
    int norad;
    double inclination;
    double period;
    // These flags are compared with hasSstv and hasSsdv. Across the table, 15 rows set sstv and 15
    // set ssdv, with Lobachevsky in both; these match the set sizes counts() expects.
    bool sstv;
    bool ssdv;
};

// The 50 rows are in the same order as supportedSatellites, which catalogueNamesInOrder compares
// item by item.
const CatalogueRow kCatalogue[] = {
    {"ISS", 25544, 51.6, 92.68, true, false},
    {"AO-7", 7530, 101.7, 115.0, false, false},
    {"AO-27", 22825, 98.7, 98.9, false, false},
    {"FO-29", 24278, 98.5, 100.5, false, false},
    {"RS-44", 44909, 82.5, 104.9, false, false},
    {"NO-44", 26931, 67.1, 100.4, false, false},
    {"SO-50", 27607, 64.6, 100.4, false, false},
    {"AO-73", 39444, 97.8, 100.4, false, false},
    {"IO-86", 40931, 6.0, 101.7, true, false},
    {"AO-91", 43017, 97.0, 94.6, false, false},
    {"JO-97", 43803, 97.5, 97.6, false, false},
    {"PO-101", 43678, 97.4, 95.5, false, false},
    {"AO-123", 61781, 97.4, 94.8, false, true},
    {"SONATE-2", 59112, 97.5, 95.0, true, false},
    {"QMR-KWT-2", 67291, 97.4, 94.5, true, false},
    {"TEVEL2-1", 63217, 97.4, 94.5, false, false},
    {"TEVEL2-2", 63219, 97.4, 94.5, false, false},
    {"TEVEL2-3", 63218, 97.4, 94.5, false, false},
    {"TEVEL2-4", 63213, 97.4, 94.5, false, false},
    {"TEVEL2-5", 63214, 97.4, 94.5, false, false},
    {"TEVEL2-6", 63215, 97.4, 94.5, false, false},
    {"TEVEL2-7", 63238, 97.4, 94.5, false, false},
    {"TEVEL2-8", 63239, 97.4, 94.5, false, false},
    {"TEVEL2-9", 63237, 97.4, 94.5, false, false},
    {"LILACSAT-2 (CAS-3H)", 40908, 97.5, 95.0, false, false},
    {"HADES-ICM (SO-125)", 63492, 97.5, 95.0, false, false},
    {"UmKA-1 (RS40S)", 57172, 97.4, 94.5, true, false},
    {"ARCTICSAT-1 (RS74S)", 61762, 97.5, 95.0, true, false},
    {"VIZARD-METEO (RS38S)", 57189, 97.4, 94.5, true, false},
    {"GALAPAGOS-UTE-SWSU (HC1PX)", 67279, 97.4, 94.5, true, false},
    {"MONITOR-3 (RS58S)", 57180, 97.4, 94.5, true, false},
    {"MONITOR-4 (RS57S)", 57182, 97.4, 94.5, true, false},
    {"NANOZOND-1 (RS49S)", 57190, 97.4, 94.5, true, false},
    {"UTMN-2 (RS27S)", 57203, 97.4, 94.5, true, false},
    {"Sakhacube (RS18S)", 67290, 97.5, 95.0, true, false},
    {"Lobachevsky (RS83S)", 67282, 97.5, 95.0, true, true},
    {"Tiangong (CSS)", 48274, 41.5, 91.3, true, false},
    {"SilverSat", 66909, 97.5, 95.0, false, true},
    {"CroCube", 62394, 97.5, 95.0, false, true},
    {"LASARsat", 62391, 97.5, 95.0, false, true},
    {"GEOSCAN-1 (RS92S1)", 64880, 97.5, 95.0, false, true},
    {"GEOSCAN-2 (RS92S2)", 64890, 97.5, 95.0, false, true},
    {"GEOSCAN-3 (RS92S3)", 64893, 97.5, 95.0, false, true},
    {"GEOSCAN-4 (RS92S4)", 64892, 97.5, 95.0, false, true},
    {"GEOSCAN-5 (RS92S5)", 64891, 97.5, 95.0, false, true},
    {"GEOSCAN-6 (RS92S6)", 64879, 97.5, 95.0, false, true},
    {"Vizard Ion (RS68S)", 61749, 97.5, 95.0, false, true},
    {"TUSUR GO (RS78S)", 61782, 97.5, 95.0, false, true},
    {"INNOSAT16 (RS92S7)", 64878, 97.5, 95.0, false, true},
    {"INNOSAT3 (RS92S0)", 64894, 97.5, 95.0, false, true},
};

// Every field is text exactly as the preset holds it, including "N/A" for an absent tone or band.
struct PresetRow {
    const char* key;
    const char* mode;
    const char* tone;
    const char* txBand;
    const char* txFreq;
    const char* rxBand;
    const char* rxFreq;
};

// 111 rows, the size counts() expects of defaults(). AO-7 and AO-07 are separate keys with
// different bands. PO-101's txBand is in lower case, and presetRow compares it as written.
const PresetRow kPresets[] = {
    {"ISS", "FM", "67.0", "2M", "145.990", "70CM", "437.800"},
    {"SO-50", "FM", "67.0", "2M", "145.850", "70CM", "436.795"},
    {"IO-86", "FM", "88.5", "2M", "145.880", "70CM", "435.880"},
    {"AO-91", "FM", "67.0", "70CM", "435.250", "2M", "145.960"},
    {"AO-123", "FM", "67.0", "2M", "145.850", "70CM", "435.400"},
    {"HADES-ICM (SO-125)", "FM", "N/A", "2M", "145.875", "70CM", "436.666"},
    {"LILACSAT-2 (CAS-3H)", "FM", "67.0", "2M", "144.350", "70CM", "437.200"},
    {"HADES-R (SO-124)", "FM", "N/A", "2M", "145.925", "70CM", "436.888"},
    {"PO-101", "FM", "141.3", "70cm", "437.500", "2M", "145.900"},
    {"RS-44", "SSB", "N/A", "2M", "145.965", "70CM", "435.640"},
    {"AO-07", "SSB", "N/A", "2M", "145.850", "10M", "29.400"},
    {"AO-27", "FM", "67.0", "2M", "145.850", "70CM", "436.795"},
    {"FO-29", "SSB", "N/A", "2M", "145.900", "70CM", "435.800"},
    {"NOAA-15", "APT", "N/A", "N/A", "N/A", "137MHZ", "137.620"},
    {"GO-32", "FM", "67.0", "2M", "145.890", "70CM", "435.225"},
    {"NO-44", "FM", "N/A", "2M", "145.825", "2M", "145.825"},
    {"CO-55", "FM", "67.0", "2M", "145.880", "70CM", "436.845"},
    {"CO-57", "FM", "67.0", "2M", "145.880", "70CM", "436.847"},
    {"RS-22", "SSB", "N/A", "2M", "145.910", "10M", "29.410"},
    {"NOAA-18", "APT", "N/A", "N/A", "N/A", "137MHZ", "137.9125"},
    {"CO-58", "FM", "67.0", "2M", "145.880", "70CM", "436.848"},
    {"CO-65", "FM", "67.0", "2M", "145.880", "70CM", "436.855"},
    {"CO-66", "FM", "67.0", "2M", "145.880", "70CM", "436.856"},
    {"RS-30", "SSB", "N/A", "2M", "145.960", "10M", "29.460"},
    {"NOAA-19", "APT", "N/A", "N/A", "N/A", "137MHZ", "137.100"},
    {"ZACUBE-1", "FM", "67.0", "2M", "145.860", "70CM", "437.350"},
    {"Delfi-N3xt", "FM", "67.0", "2M", "145.870", "70CM", "437.490"},
    {"GOMX-1", "FM", "67.0", "2M", "145.930", "70CM", "437.250"},
    {"AO-73", "SSB", "N/A", "70CM", "435.140", "2M", "145.960"},
    {"AO-7", "SSB", "N/A", "70CM", "432.150", "2M", "145.950"},
    {"DTUSAT-2", "FM", "67.0", "2M", "145.825", "70CM", "437.450"},
    {"EO-80", "FM", "67.0", "2M", "145.890", "70CM", "435.180"},
    {"Lapan A3", "FM", "67.0", "2M", "145.880", "70CM", "437.125"},
    {"CAS-2T", "FM", "67.0", "2M", "145.910", "70CM", "435.666"},
    {"CAS-4B", "FM", "67.0", "70CM", "435.280", "2M", "145.925"},
    {"CAS-4A", "FM", "67.0", "70CM", "435.220", "2M", "145.870"},
    {"TechnoSat", "FM", "67.0", "2M", "145.960", "70CM", "435.525"},
    {"QO-100", "SSB", "N/A", "13CM", "2400.100", "3CM", "10489.550"},
    {"AO-95", "FM", "67.0", "2M", "145.880", "70CM", "435.250"},
    {"ESEO", "FM", "67.0", "2M", "145.900", "23CM", "1263.000"},
    {"JO-97", "SSB", "N/A", "70CM", "435.110", "2M", "145.865"},
    {"UmKA-1 (RS40S)", "FM", "67.0", "2M", "145.820", "70CM", "435.130"},
    {"HYPERVIEW-1G (RS66S)", "FM", "67.0", "2M", "145.865", "70CM", "435.575"},
    {"TEVEL2-1", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"TEVEL2-2", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"TEVEL2-3", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"TEVEL2-4", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"TEVEL2-5", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"TEVEL2-6", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"TEVEL2-7", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"TEVEL2-8", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"TEVEL2-9", "FM", "67.0", "2M", "145.970", "70CM", "436.400"},
    {"QMR-KWT-2", "FM", "67.0", "2M", "145.920", "70CM", "436.950"},
    {"PARUS-T2", "FM", "67.0", "2M", "145.980", "70CM", "435.250"},
    {"CSS (TIANHE-1)", "FM", "N/A", "2M", "145.875", "70CM", "436.510"},
    {"SRMSAT", "FM", "67.0", "2M", "145.900", "70CM", "437.500"},
    {"LO-74", "FM", "67.0", "2M", "145.900", "70CM", "437.525"},
    {"Horyu-4", "FM", "67.0", "2M", "145.900", "70CM", "437.375"},
    {"S-Net D", "FM", "67.0", "2M", "145.900", "70CM", "435.950"},
    {"S-Net B", "FM", "67.0", "2M", "145.900", "70CM", "435.930"},
    {"S-Net A", "FM", "67.0", "2M", "145.900", "70CM", "435.920"},
    {"S-Net C", "FM", "67.0", "2M", "145.900", "70CM", "435.940"},
    {"Ten-Koh", "FM", "67.0", "2M", "145.900", "70CM", "437.485"},
    {"MinXSS-2", "FM", "67.0", "2M", "145.900", "70CM", "437.290"},
    {"RANGE-A", "FM", "67.0", "2M", "145.900", "70CM", "437.365"},
    {"MOVE-II", "FM", "67.0", "2M", "145.900", "70CM", "437.050"},
    {"SNUSat 2", "FM", "67.0", "2M", "145.900", "70CM", "437.305"},
    {"SnugLite", "FM", "67.0", "2M", "145.900", "70CM", "437.305"},
    {"ITASat 1", "FM", "67.0", "2M", "145.900", "70CM", "437.325"},
    {"EAGLET 1", "FM", "67.0", "2M", "145.900", "70CM", "437.100"},
    {"CSIM", "FM", "67.0", "2M", "145.900", "70CM", "437.502"},
    {"Suomi 100", "FM", "67.0", "2M", "145.900", "70CM", "437.775"},
    {"ISAT", "FM", "67.0", "2M", "145.900", "70CM", "437.800"},
    {"UWE-4", "FM", "67.0", "2M", "145.900", "70CM", "435.325"},
    {"Sparrow", "FM", "67.0", "2M", "145.900", "70CM", "436.390"},
    {"Prox-1", "FM", "67.0", "2M", "145.900", "70CM", "437.800"},
    {"SONATE", "FM", "67.0", "2M", "145.900", "70CM", "435.950"},
    {"Taurus 1", "FM", "67.0", "2M", "145.900", "70CM", "437.305"},
    {"Duchifat 3", "FM", "67.0", "2M", "145.900", "70CM", "437.740"},
    {"TO-108", "FM", "67.0", "2M", "145.900", "70CM", "437.200"},
    {"FloripaSat 1", "FM", "67.0", "2M", "145.900", "70CM", "437.200"},
    {"UPMSat 2", "FM", "67.0", "2M", "145.900", "70CM", "437.365"},
    {"SALSAT", "FM", "67.0", "2M", "145.900", "70CM", "437.600"},
    {"CubeSX-Sirius-HSE", "FM", "67.0", "2M", "145.900", "70CM", "436.670"},
    {"CubeSX-HSE", "FM", "67.0", "2M", "145.900", "70CM", "436.675"},
    {"GRBAlpha", "FM", "67.0", "2M", "145.900", "70CM", "437.025"},
    {"TUBIN", "FM", "67.0", "2M", "145.900", "70CM", "435.525"},
    {"LEDSAT", "FM", "67.0", "2M", "145.900", "70CM", "437.120"},
    {"CUTE", "FM", "67.0", "2M", "145.900", "70CM", "437.505"},
    {"TeikyoSat 4", "FM", "67.0", "2M", "145.900", "70CM", "437.525"},
    {"Z-Sat", "FM", "67.0", "2M", "145.900", "70CM", "437.300"},
    {"KOSEN 1", "FM", "67.0", "2M", "145.900", "70CM", "437.300"},
    {"HO-113", "FM", "67.0", "2M", "145.900", "70CM", "435.525"},
    {"IRIS-A", "FM", "67.0", "2M", "145.900", "70CM", "437.240"},
    {"Foresail-1", "FM", "67.0", "2M", "145.900", "70CM", "437.150"},
    {"SNUGLITE 2", "FM", "67.0", "2M", "145.900", "70CM", "437.305"},
    {"CubeBel-2 (EU11S)", "FM", "67.0", "2M", "145.900", "70CM", "435.570"},
    {"VERONIKA", "FM", "67.0", "2M", "145.900", "70CM", "437.200"},
    {"ENSO", "FM", "67.0", "2M", "145.900", "70CM", "437.485"},
    {"EIRSAT-1", "FM", "67.0", "2M", "145.900", "70CM", "437.100"},
    {"SONATE-2", "FM", "67.0", "2M", "145.900", "70CM", "435.950"},
    {"MO-122", "FM", "67.0", "2M", "145.900", "70CM", "437.350"},
    {"GRBBeta", "FM", "67.0", "2M", "145.900", "70CM", "437.027"},
    {"Curium One", "FM", "67.0", "2M", "145.900", "70CM", "437.450"},
    {"ROBUSTA-3A", "FM", "67.0", "2M", "145.900", "70CM", "437.325"},
    {"CatSat", "FM", "67.0", "2M", "145.900", "70CM", "437.350"},
    {"ZIMSAT 2", "FM", "67.0", "2M", "145.900", "70CM", "437.300"},
    {"HYDRA-T", "FM", "67.0", "2M", "145.900", "70CM", "437.350"},
    {"JINJUSat 1", "FM", "67.0", "2M", "145.900", "70CM", "437.405"},
    {"NUSHSAT 1", "FM", "67.0", "2M", "145.900", "70CM", "437.405"},
    {"HYDRA-W", "FM", "67.0", "2M", "145.900", "70CM", "437.355"},
};

} // namespace

class tst_SatelliteDefaults : public QObject {
    Q_OBJECT
private slots:
    void counts();
    void catalogueNamesInOrder();
    void catalogueRow_data();
    void catalogueRow();
    void presetRow_data();
    void presetRow();
    void presetKeysAreExactlyTheTable();
    void lookups_data();
    void lookups();
    void presetLookupIgnoresCaseOnly_data();
    void presetLookupIgnoresCaseOnly();
    void namesWithoutAPreset();
    void unknownNames();
};

void tst_SatelliteDefaults::counts() {
    // The QSet comparison confirms that all 50 catalogue names are distinct.
    QCOMPARE(supportedSatellites.size(), 50);
    QCOMPARE(SatelliteDefaultsData::defaults().size(), 111);
    QCOMPARE(SstvSatelliteData::sstvSatellites().size(), 15);
    QCOMPARE(SstvSatelliteData::ssdvSatellites().size(), 15);
    QCOMPARE(QSet<QString>(supportedSatellites.begin(), supportedSatellites.end()).size(), 50);
}

void tst_SatelliteDefaults::catalogueNamesInOrder() {
    QStringList expected;
    for (const auto& row : kCatalogue)
        expected << QString::fromUtf8(row.name);
    // Compares the whole list, so an inserted, dropped or moved name fails here, and not only in
    // the per-row tests.
    QCOMPARE(supportedSatellites, expected);
}

void tst_SatelliteDefaults::catalogueRow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("norad");
    QTest::addColumn<double>("inclination");
    QTest::addColumn<double>("period");
    QTest::addColumn<bool>("sstv");
    QTest::addColumn<bool>("ssdv");
    // One data row per catalogue entry. A lost name shows in its own row.
    for (const auto& r : kCatalogue) {
        QTest::newRow(r.name) << QString::fromUtf8(r.name) << r.norad << r.inclination << r.period
                              << r.sstv << r.ssdv;
    }
}

void tst_SatelliteDefaults::catalogueRow() {
    QFETCH(QString, name);
    QFETCH(int, norad);
    QFETCH(double, inclination);
    QFETCH(double, period);
    QFETCH(bool, sstv);
    QFETCH(bool, ssdv);
    QCOMPARE(SatelliteData::getNoradId(name), std::optional<int>(norad));
    // The orbital parameters come back as a two-element list: inclination, then period.
    QCOMPARE(SatelliteData::getOrbitalParams(name), (QList<double>{inclination, period}));
    QCOMPARE(SstvSatelliteData::hasSstv(name), sstv);
    QCOMPARE(SstvSatelliteData::hasSsdv(name), ssdv);
}

void tst_SatelliteDefaults::presetRow_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("txBand");
    QTest::addColumn<QString>("txFreq");
    QTest::addColumn<QString>("rxBand");
    QTest::addColumn<QString>("rxFreq");
    for (const auto& p : kPresets) {
        QTest::newRow(p.key) << QString::fromUtf8(p.key) << QString::fromUtf8(p.mode)
                             << QString::fromUtf8(p.tone) << QString::fromUtf8(p.txBand)
                             << QString::fromUtf8(p.txFreq) << QString::fromUtf8(p.rxBand)
                             << QString::fromUtf8(p.rxFreq);
    }
}

void tst_SatelliteDefaults::presetRow() {
    QFETCH(QString, key);
    QFETCH(QString, mode);
    QFETCH(QString, tone);
    QFETCH(QString, txBand);
    QFETCH(QString, txFreq);
    QFETCH(QString, rxBand);
    QFETCH(QString, rxFreq);
    // The SatelliteDefaults fields are built in the order mode, tone, txBand, txFreq, rxBand,
    // rxFreq, which matches PresetRow after its key.
    const SatelliteDefaults expected{mode, tone, txBand, txFreq, rxBand, rxFreq};
    // The key is held as written, and found by the same text.
    QVERIFY(SatelliteDefaultsData::defaults().contains(key));
    QCOMPARE(SatelliteDefaultsData::defaults().value(key), expected);
    const auto found = SatelliteDefaultsData::getDefaults(key);
    QVERIFY(found.has_value());
    QCOMPARE(*found, expected);
}

void tst_SatelliteDefaults::presetKeysAreExactlyTheTable() {
    QStringList expected;
    for (const auto& p : kPresets)
        expected << QString::fromUtf8(p.key);
    QStringList actual = SatelliteDefaultsData::defaults().keys();
    // Sorting makes the comparison independent of the map's key order. Together with the count, it
    // catches a renamed key.
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);
}

void tst_SatelliteDefaults::lookups_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasNorad");
    QTest::addColumn<bool>("hasPreset");
    // The expected rxFreq is empty when no preset is expected, and it is checked only when a
    // preset is found.
    QTest::addColumn<QString>("presetRxFreq");
    // The catalogue is case-sensitive, the presets are not.
    QTest::newRow("ISS") << "ISS" << true << true << "437.800";
    QTest::newRow("iss") << "iss" << false << true << "437.800";
    QTest::newRow("Iss") << "Iss" << false << true << "437.800";
    QTest::newRow("umka lower case") << "umka-1 (rs40s)" << false << true << "435.130";
    QTest::newRow("UMKA upper case") << "UMKA-1 (RS40S)" << false << true << "435.130";
    QTest::newRow("preset outside the catalogue") << "QO-100" << false << true << "10489.550";
    QTest::newRow("catalogue name without a preset") << "Tiangong (CSS)" << true << false << "";
    // Neither lookup trims white space, so a leading blank finds nothing.
    QTest::newRow("leading space") << " ISS" << false << false << "";
    QTest::newRow("empty") << "" << false << false << "";
}

void tst_SatelliteDefaults::lookups() {
    QFETCH(QString, name);
    QFETCH(bool, hasNorad);
    QFETCH(bool, hasPreset);
    QFETCH(QString, presetRxFreq);
    QCOMPARE(SatelliteData::getNoradId(name).has_value(), hasNorad);
    const auto preset = SatelliteDefaultsData::getDefaults(name);
    QCOMPARE(preset.has_value(), hasPreset);
    if (preset)
        QCOMPARE(preset->rxFreq, presetRxFreq);
}

void tst_SatelliteDefaults::presetLookupIgnoresCaseOnly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("txBand");
    QTest::addColumn<QString>("rxBand");
    QTest::addColumn<QString>("rxFreq");
    // Two different presets: the one-digit name has the 70CM uplink, the padded one the 10M
    // downlink.
    QTest::newRow("AO-7") << "AO-7"
                          << "70CM"
                          << "2M"
                          << "145.950";
    QTest::newRow("AO-07") << "AO-07"
                           << "2M"
                           << "10M"
                           << "29.400";
    QTest::newRow("ao-07") << "ao-07"
                           << "2M"
                           << "10M"
                           << "29.400";
    // "SnugLite" and "SNUGLITE 2" differ by more than case.
    QTest::newRow("snuglite") << "SNUGLITE"
                              << "2M"
                              << "70CM"
                              << "437.305";
    // The lower-case name matches "SONATE" and not "SONATE-2". Lookup compares whole keys only.
    QTest::newRow("sonate") << "sonate"
                            << "2M"
                            << "70CM"
                            << "435.950";
}

void tst_SatelliteDefaults::presetLookupIgnoresCaseOnly() {
    QFETCH(QString, name);
    QFETCH(QString, txBand);
    QFETCH(QString, rxBand);
    QFETCH(QString, rxFreq);
    const auto preset = SatelliteDefaultsData::getDefaults(name);
    QVERIFY(preset.has_value());
    QCOMPARE(preset->txBand, txBand);
    QCOMPARE(preset->rxBand, rxBand);
    QCOMPARE(preset->rxFreq, rxFreq);
}

void tst_SatelliteDefaults::namesWithoutAPreset() {
    // Some catalogue satellites have no preset; a similar key belongs to another satellite.
    QVERIFY(!SatelliteDefaultsData::getDefaults("Tiangong (CSS)"));
    QVERIFY(SatelliteDefaultsData::getDefaults("CSS (TIANHE-1)"));
    QVERIFY(!SatelliteDefaultsData::getDefaults("SilverSat"));
    QStringList withoutPreset;
    // Collects every catalogue name for which getDefaults finds no preset.
    for (const QString& name : supportedSatellites) {
        if (!SatelliteDefaultsData::getDefaults(name))
            withoutPreset << name;
    }
    // %1 appears twice, so both places get i; for example, i = 3 gives "GEOSCAN-3 (RS92S3)".
    for (int i = 1; i <= 6; ++i)
        QVERIFY(withoutPreset.contains(QString("GEOSCAN-%1 (RS92S%1)").arg(i)));
    // AO-7 has a preset under its exact catalogue spelling, even though "AO-07" is a different
    // key.
    QVERIFY(!withoutPreset.contains("AO-7"));
}

void tst_SatelliteDefaults::unknownNames() {
    // Outside the catalogue: the ISS's own orbit, no NORAD number, in neither image set.
    const QList<double> iss{51.6, 92.68};
    // Unknown, differently cased and empty names all get the ISS orbit, not an empty list.
    QCOMPARE(SatelliteData::getOrbitalParams("NOAA-19"), iss);
    QCOMPARE(SatelliteData::getOrbitalParams("ao-7"), iss);
    QCOMPARE(SatelliteData::getOrbitalParams(""), iss);
    QCOMPARE(SatelliteData::getOrbitalParams("AO-7"), (QList<double>{101.7, 115.0}));
    QVERIFY(!SatelliteData::getNoradId("NOAA-19"));
    // "AO-07" has a preset but no catalogue entry, so it has no NORAD number.
    QVERIFY(!SatelliteData::getNoradId("AO-07"));
    QVERIFY(!SstvSatelliteData::hasSstv("iss"));
    // The image-mode sets are case-sensitive, unlike preset lookup.
    QVERIFY(!SstvSatelliteData::hasSsdv("lobachevsky (rs83s)"));
    QVERIFY(SstvSatelliteData::hasSstv("Lobachevsky (RS83S)"));
    QVERIFY(SstvSatelliteData::hasSsdv("Lobachevsky (RS83S)"));
}

SKELVOR_TEST_MAIN(tst_SatelliteDefaults)
#include "tst_satellite_defaults.moc"
