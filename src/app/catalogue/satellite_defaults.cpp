// Generated once from the catalogue table; edit by hand with care: every text is exact.
#include "app/catalogue/satellite_defaults.h"

// These are the same 50 names in the same order as the rows of kCatalogue, so getNoradId finds a
// number for each one. Spaces, brackets and letter case must match those rows exactly, because
// lookups compare whole strings.
const QStringList supportedSatellites = {
    "ISS",
    "AO-7",
    "AO-27",
    "FO-29",
    "RS-44",
    "NO-44",
    "SO-50",
    "AO-73",
    "IO-86",
    "AO-91",
    "JO-97",
    "PO-101",
    "AO-123",
    "SONATE-2",
    "QMR-KWT-2",
    "TEVEL2-1",
    "TEVEL2-2",
    "TEVEL2-3",
    "TEVEL2-4",
    "TEVEL2-5",
    "TEVEL2-6",
    "TEVEL2-7",
    "TEVEL2-8",
    "TEVEL2-9",
    "LILACSAT-2 (CAS-3H)",
    "HADES-ICM (SO-125)",
    "UmKA-1 (RS40S)",
    "ARCTICSAT-1 (RS74S)",
    "VIZARD-METEO (RS38S)",
    "GALAPAGOS-UTE-SWSU (HC1PX)",
    "MONITOR-3 (RS58S)",
    "MONITOR-4 (RS57S)",
    "NANOZOND-1 (RS49S)",
    "UTMN-2 (RS27S)",
    "Sakhacube (RS18S)",
    "Lobachevsky (RS83S)",
    "Tiangong (CSS)",
    "SilverSat",
    "CroCube",
    "LASARsat",
    "GEOSCAN-1 (RS92S1)",
    "GEOSCAN-2 (RS92S2)",
    "GEOSCAN-3 (RS92S3)",
    "GEOSCAN-4 (RS92S4)",
    "GEOSCAN-5 (RS92S5)",
    "GEOSCAN-6 (RS92S6)",
    "Vizard Ion (RS68S)",
    "TUSUR GO (RS78S)",
    "INNOSAT16 (RS92S7)",
    "INNOSAT3 (RS92S0)",
};

namespace {
// One followed satellite. getNoradId, getOrbitalParams and the SSTV and SSDV lists all read these
// rows.
struct CatalogueRow {
    const char* name;
    // The number getNoradId returns for this row's exact name.
    int norad;
    // Together with the period, returned by getOrbitalParams as [inclination in degrees, period in
    // minutes].
    double inclination;
    double period;
    // A row may set both flags, as "Lobachevsky (RS83S)" does, and its name then appears in both
    // lists.
    bool sstv;
    bool ssdv;
};

// Searched front to back on each lookup, and the first row with an equal name answers. With 50
// rows a linear search stays cheap, and the constexpr table needs no start-up work.
constexpr CatalogueRow kCatalogue[] = {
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

// Every field is text, copied unchanged into SatelliteDefaults. "N/A" marks a value that does not
// apply, as in the tone of "RS-44" or the transmit band of "NOAA-15".
struct PresetRow {
    const char* key;
    const char* mode;
    const char* tone;
    const char* txBand;
    const char* txFreq;
    const char* rxBand;
    const char* rxFreq;
};

// The keys are not tied to the catalogue: many appear in no catalogue row, and catalogue names
// such as "GEOSCAN-1 (RS92S1)" have no row here. Row order does not matter, because defaults()
// files the rows in a QMap by key, where a repeated key would replace the earlier row.
constexpr PresetRow kPresets[] = {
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

// Compares case-sensitively against each catalogue name. For example, "ISS" gives 25544 and "iss"
// gives nothing.
std::optional<int> SatelliteData::getNoradId(const QString& name) {
    for (const auto& row : kCatalogue) {
        // QLatin1String compares against the row's bytes without building a QString for each row.
        // The names are plain ASCII, so Latin-1 reads them correctly.
        if (name == QLatin1String(row.name))
            return row.norad;
    }
    return std::nullopt;
}

// Uses the same exact-name search as getNoradId.
QList<double> SatelliteData::getOrbitalParams(const QString& name) {
    for (const auto& row : kCatalogue) {
        if (name == QLatin1String(row.name))
            return {row.inclination, row.period};
    }
    // An unknown name, or a name differing only in case, gets the ISS row's own numbers rather
    // than an empty list. Callers therefore always receive two values.
    return {51.6, 92.68};
}

// Built on the first call and kept for the program's life. The C++ function-local static makes
// that first build happen once even with concurrent callers. The list follows catalogue order, so
// "ISS" comes first.
const QStringList& SstvSatelliteData::sstvSatellites() {
    static const QStringList list = [] {
        QStringList l;
        // Only rows with the sstv flag set are taken, 15 of the 50.
        for (const auto& row : kCatalogue)
            if (row.sstv)
                l << QString::fromUtf8(row.name);
        return l;
    }();
    return list;
}

// Built once like sstvSatellites, from the ssdv flag. "AO-123" comes first, and "Lobachevsky
// (RS83S)" is in both lists.
const QStringList& SstvSatelliteData::ssdvSatellites() {
    static const QStringList list = [] {
        QStringList l;
        for (const auto& row : kCatalogue)
            if (row.ssdv)
                l << QString::fromUtf8(row.name);
        return l;
    }();
    return list;
}

// QStringList::contains is case-sensitive by default, so hasSstv("ISS") is true and hasSstv("iss")
// is false.
bool SstvSatelliteData::hasSstv(const QString& name) { return sstvSatellites().contains(name); }

bool SstvSatelliteData::hasSsdv(const QString& name) { return ssdvSatellites().contains(name); }

// Converts kPresets into a map on the first call and returns the same map afterwards. The QMap
// keeps the keys sorted, so iteration order is the sorted key order, not table order.
const QMap<QString, SatelliteDefaults>& SatelliteDefaultsData::defaults() {
    static const QMap<QString, SatelliteDefaults> map = [] {
        QMap<QString, SatelliteDefaults> m;
        for (const auto& p : kPresets) {
            // The braces fill SatelliteDefaults in its member order: mode, tone, txBand, txFreq,
            // rxBand, rxFreq. Reordering the struct's members would silently swap these texts.
            m.insert(QString::fromUtf8(p.key),
                     {QString::fromUtf8(p.mode), QString::fromUtf8(p.tone),
                      QString::fromUtf8(p.txBand), QString::fromUtf8(p.txFreq),
                      QString::fromUtf8(p.rxBand), QString::fromUtf8(p.rxFreq)});
        }
        return m;
    }();
    return map;
}

// Unlike getNoradId, letter case is ignored. For example, "po-101" finds the "PO-101" preset, and
// "iss" finds "ISS". The whole key must still match, so "AO-7" and "AO-07" each find only their
// own row.
std::optional<SatelliteDefaults> SatelliteDefaultsData::getDefaults(const QString& name) {
    const auto& map = defaults();
    // A plain map lookup would be case-sensitive, so every key is compared in turn. If two keys
    // ever differed only in case, the one sorting first in the map would answer.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    // Also the answer for catalogue names that have no preset, such as "SilverSat".
    return std::nullopt;
}
