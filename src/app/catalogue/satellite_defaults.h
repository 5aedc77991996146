#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The 50 followed satellites, in the order every list of the application shows them.
extern const QStringList supportedSatellites;

class SatelliteData {
public:
    // NORAD number of that exact catalogue name (case matters); nothing otherwise.
    static std::optional<int> getNoradId(const QString& name);
    // [inclination in degrees, period in minutes]; the ISS's own values for unknown names.
    static QList<double> getOrbitalParams(const QString& name);
};

class SstvSatelliteData {
public:
    static bool hasSstv(const QString& name);
    static bool hasSsdv(const QString& name);
    static const QStringList& sstvSatellites();
    static const QStringList& ssdvSatellites();
};

// One radio preset. All six fields are texts shown and exported as they stand.
struct SatelliteDefaults {
    QString mode;
    QString tone;
    QString txBand;
    QString txFreq;
    QString rxBand;
    QString rxFreq;

    bool operator==(const SatelliteDefaults&) const = default;
};

class SatelliteDefaultsData {
public:
    // The 111 presets by key, built at first use.
    static const QMap<QString, SatelliteDefaults>& defaults();
    // The preset whose key equals `name` without regard to case; nothing when none does.
    static std::optional<SatelliteDefaults> getDefaults(const QString& name);
};
