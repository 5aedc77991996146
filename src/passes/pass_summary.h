#pragma once

#include "app/alerts/notification_model.h"
#include "app/n2yo/n2yo_service.h"
#include "passes/pass_reading.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the result area of a pass page says about its passes: the name a pass goes by, the key
// that ties a pass to a stored alert, and the figures of the summary box.
class PassSummary {
public:
    // The figures of the summary box. Texts are empty where the box leaves the item out.
    struct Figures {
        QString title;             // "<<<  ISS Pass Summary  >>>" / "<<<  Summary  >>>"
        int totalPasses = 0;       // "Total Passes: "
        QString bestElevation;     // "62.4°"; empty when no pass has a maximum elevation
        int uniqueSatellites = 0;  // different non-empty pass names
        QString enabledSatellites; // "9/50" while fewer than 10 satellites are enabled
        QString mostActive;        // the name with the most passes; empty when no pass has one
    };

    static inline const QString totalPassesLabel = QStringLiteral("Total Passes: ");
    static inline const QString bestElevationLabel = QStringLiteral("Best Elevation: ");
    static inline const QString uniqueSatellitesLabel = QStringLiteral("Unique Satellites: ");
    static inline const QString enabledSatellitesLabel = QStringLiteral("Enabled Satellites: ");
    static inline const QString mostActiveLabel = QStringLiteral("Most Active: ");

    // Below this many enabled satellites the box shows how many of the catalogue's are enabled.
    static constexpr int kEnabledShownBelow = 10;

    // The name of a pass: on One Sat the record's own name or, when it has none, `searched` (the
    // satellite of the search, upper-cased); on Many Sats the record's own name, maybe empty.
    static QString passName(const PassRecord& record, PassReading::NameRule rule,
                            const QString& searched = QString());

    // Pass name + "_" + the AOS instant in whole milliseconds since the epoch; empty (it never
    // matches) when the record has no readable AOS.
    static QString _passAlertKey(const PassRecord& record, const QString& passName);
    // The same key from a stored alert's satellite name and AOS time (local time as stored).
    static QString _passAlertKey(const ScheduledNotification& alert);
    static QString _passAlertKey(const QString& satelliteName, const QDateTime& aos);

    // The One-Sat box for the passes of `searched`.
    static Figures oneSat(const PassRecordList& passes, const QString& searched);
    // The Many-Sats box; `enabledCount` is the number of enabled satellites.
    static Figures manySats(const PassRecordList& passes, int enabledCount);

    // The highest maximum elevation of the passes; nothing when none has one.
    static std::optional<double> bestElevation(const PassRecordList& passes);
    // Among names with the same top count the one whose first pass comes last wins.
    static QString mostActive(const PassRecordList& passes);
};
