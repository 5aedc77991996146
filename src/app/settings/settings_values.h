#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <utility>

// What an empty store reads and a reset writes, for every setting the settings page edits. The
// alert manager and the settings manager read their absent values from here too.
namespace SettingsDefaults {
inline constexpr double minPassAngle = 0.0;
inline constexpr bool satelliteEnabled = true;
inline constexpr bool notificationsEnabled = false;
inline constexpr bool soundEnabled = true;
inline constexpr bool vibrationEnabled = true;
inline constexpr int minutesBefore = 5;
inline constexpr bool gridHuntingEnabled = false;
inline constexpr bool placeWorkedGrids = false;
inline constexpr bool placeCoverageCircles = false;
inline constexpr bool placeGridLines = false;
inline constexpr bool darkMode = false;
} // namespace SettingsDefaults

// The settings page's values as the store holds them, in one place: their defaults, how they are
// read and how they are written. Save and reset walk the same rows in the same order; they differ
// only in the values they start from.
struct SettingsValues {
    // The rows of the settings table, in the order in which save and reset write them.
    enum class Row {
        Email = 1,
        GridLocation,
        Callsign,
        MinPassAngle,
        ApiKey, // in the credential store, which answers later: the page writes it itself
        Satellites,
        NotificationsEnabled,
        SoundEnabled,
        VibrationEnabled,
        MinutesBefore,
        GridHuntingEnabled,
        PlaceWorkedGrids,
        PlaceCoverageCircles,
        PlaceGridLines,
        DarkMode,
    };

    QString email;
    QString gridLocation;
    QString callsign;
    QString apiKey;
    double minPassAngle = SettingsDefaults::minPassAngle;
    QList<std::pair<QString, bool>> satelliteEnabled; // the catalogue's names, in its order
    bool notificationsEnabled = SettingsDefaults::notificationsEnabled;
    bool soundEnabled = SettingsDefaults::soundEnabled;
    bool vibrationEnabled = SettingsDefaults::vibrationEnabled;
    double minutesBefore = SettingsDefaults::minutesBefore;
    bool gridHuntingEnabled = SettingsDefaults::gridHuntingEnabled;
    bool placeWorkedGrids = SettingsDefaults::placeWorkedGrids;
    bool placeCoverageCircles = SettingsDefaults::placeCoverageCircles;
    bool placeGridLines = SettingsDefaults::placeGridLines;
    bool darkMode = SettingsDefaults::darkMode;

    // The ranges of the angle and lead-time rows: a stored value outside them reads as the
    // nearest end.
    static constexpr double kMinAngle = 0.0;
    static constexpr double kMaxAngle = 90.0;
    static constexpr double kMinMinutes = 1.0;
    static constexpr double kMaxMinutes = 240.0;
    // The most the API key field holds (a text field's own limit). A pasted text longer than
    // this is cut by the field, so a key that reaches it is refused rather than stored cut.
    static constexpr int kApiKeyFieldLimit = 32767;

    // What may be stored in the e-mail and key rows: a message, or nothing when the text is
    // acceptable. Blank texts are acceptable, and the rules look at the trimmed text.
    static std::optional<QString> validateEmail(const QString& text);
    static std::optional<QString> validateApiKey(const QString& text);

    // The defaults, every catalogue satellite followed.
    SettingsValues();

    // Writes rows `first` to `last` in the table's order, each on the store before the next;
    // the credential-store row is skipped. Raises what the store raises; rows written before a
    // failure keep their new values.
    void store(Row first, Row last) const;

    // Every row in the table's order. The credential-store row answers later: `writeKey` writes
    // it and calls on with its error (empty on success); without a `writeKey` the row is left
    // alone. A failure of the preferences store stops the writes there; a failure of the key row
    // does not: the rows after it are written all the same. `done` gets the preferences store's
    // first failure and the key row's, each empty when there was none.
    using KeyWriter = std::function<void(const QString& key, std::function<void(QString)> next)>;
    using StoreDone = std::function<void(const QString& storeError, const QString& keyError)>;
    void storeAll(const KeyWriter& writeKey, StoreDone done) const;

    // How far a load got: the flags of rows 7 to 15, then the texts of rows 1 to 3, then the
    // angle, the lead time and the satellites.
    enum class Loaded { Nothing, Flags, Texts, All };
    // A stored value of another type than its row's, by the name the page shows for it.
    struct Unreadable {
        Row row;
        QString name;
    };
    // Reads the stored values, in that order, into this; what was read before a failure keeps its
    // new value, the rest what it held. `failure` gets the store's error. A value of another type
    // does not stop the load: its row takes its default and is listed in `unreadable`.
    Loaded load(QString* failure, QList<Unreadable>* unreadable = nullptr);
    // What the user is told of `unreadable`; empty when it is.
    static QString unreadableMessage(const QList<Unreadable>& unreadable);
};
