#pragma once

#include "app/n2yo/n2yo_service.h"
#include "passes/pass_reading.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class NotificationService;

// What the two pass searches share: the form's texts, the results and their state, the settings
// they run with, the alert keys of the stored alerts, and the countdown that keeps the
// time-until texts moving. A page wires its widgets to one of the two subclasses and redraws on
// stateChanged(); the search itself never shows anything.
//
// The page widget given at construction is the owner: the usage warnings appear in its window,
// and a search whose owner is gone at one of its waits stops there without touching its state.
class PassSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxDays = 30;
    static constexpr int kMinDurationHours = 1;
    static constexpr int kMaxDurationHours = 72;

    ~PassSearch() override;

    // The form. The date and time texts start as the present moment (to the minute).
    QString gridText() const { return m_gridText; }
    void setGridText(const QString& text) { m_gridText = text; }
    QString dateText() const { return m_dateText; }
    void setDateText(const QString& text) { m_dateText = text; }
    QString timeText() const { return m_timeText; }
    void setTimeText(const QString& text) { m_timeText = text; }
    int durationHours() const { return _durationHours; }
    // Values outside 1..72 are refused and leave the duration as it was; false then.
    bool setDurationHours(int hours);
    // The duration field's text: a whole number from 1 to 72 becomes the duration, any other
    // text leaves it as it was (the field may show 100 while the search uses 10).
    void setDurationText(const QString& text);

    // The state the page shows.
    const PassRecordList& passes() const { return _passes; }
    bool isLoading() const { return _isLoading; }
    QString errorMessage() const { return _errorMessage; }
    const QSet<QString>& scheduledPassKeys() const { return _scheduledPassKeys; }
    double minPassAngle() const { return _minPassAngle; }
    const QStringList& enabledSatellites() const { return _enabledSatellites; }

    // Shows `passes` as a finished search would (records the client never makes, for tests and
    // benchmarks of the pages).
    void putPasses(PassRecordList passes) { finishLoading(std::move(passes)); }

    // The alert toggle's changes of the key set after the alert service has answered.
    void addScheduledPassKey(const QString& key);
    void removeScheduledPassKey(const QString& key);

    // Rebuilds the alert keys from the stored alerts; skipped once the owner is gone.
    void _loadScheduledNotifications();
    // (Re)starts the 1 s countdown: each tick while passes are shown emits countdownTick().
    void _startCountdownTimer();
    bool isCountdownRunning() const { return m_countdown.isActive(); }

    // "(≥15.7°)" after the search button's text while a minimum angle is set, else empty.
    QString minAngleSuffix() const;

    // The message that a failure of the usage counter or of the pass client becomes, chosen by
    // what its text contains.
    static QString failureMessage(const QString& failureText);
    // The refusal of a window that ends 30 or more whole days ahead.
    static QString tooFarMessage(int daysFromNow);

    // The days that a window from `start` to `end` asks for, seen from `now`: whole days to the
    // start (0 when past) and whole days to the end plus one (at least 1).
    struct Window {
        int daysFromNow = 0;
        qint64 days = 1;
    };
    static Window requestWindow(const QDateTime& now, const QDateTime& start, const QDateTime& end);

    // True when the AOS lies strictly inside the window.
    static bool startsInside(const PassRecord& record, const QDateTime& start,
                             const QDateTime& end);

signals:
    // After every change of the state above (the page redraws).
    void stateChanged();
    // The settings load overwrote form texts (the grid, and on One Sat the satellite).
    void formTextsChanged();
    // Once a second while passes are shown.
    void countdownTick();

protected:
    PassSearch(N2YOService* service, QWidget* page, NotificationService* notifications,
               QObject* parent);

    bool ownerGone() const;
    // Lets the usage counter restart its day when due and counts one request, then sends it;
    // a failure of the counter goes to `fail` instead. Nothing runs once the owner is gone.
    void countOneRequest(std::function<void(const QString&)> fail, std::function<void()> send);
    QWidget* page() const { return m_page.data(); }
    N2YOService* service() const { return m_service.data(); }

    // One state change of the searches: the message alone, the start, the end.
    void showMessage(const QString& message);
    void beginLoading();
    void finishLoading(PassRecordList passes);
    void failLoading(const QString& message);

    // The settings both pages read; false (and 0.0 and no satellites) when the store fails.
    struct StoredSettings {
        QString grid;
        double minPassAngle = 0.0;
        QStringList enabled;
    };
    static std::optional<StoredSettings> readStoredSettings();

    // The minimum elevation sent: the angle truncated toward zero.
    int minElevation() const;

    QString m_gridText;
    QString m_dateText;
    QString m_timeText;
    int _durationHours = 6;

    PassRecordList _passes;
    bool _isLoading = false;
    QString _errorMessage;
    double _minPassAngle = 0.0;
    QStringList _enabledSatellites;
    QSet<QString> _scheduledPassKeys;

private:
    QPointer<N2YOService> m_service;
    QPointer<QWidget> m_page;
    bool m_hasPage = false;
    NotificationService* _notificationService;
    QTimer m_countdown;
};

// The "One Sat" search: the passes of one enabled satellite over the station in the window.
class OneSatSearch : public PassSearch {
    Q_OBJECT
public:
    // Loads the settings and the alert keys at once. `notifications` nullptr: the application's
    // alert service.
    OneSatSearch(N2YOService* service, QWidget* page, NotificationService* notifications = nullptr,
                 QObject* parent = nullptr);

    QString satelliteText() const { return m_satelliteText; }
    void setSatelliteText(const QString& text) { m_satelliteText = text; }

    // The satellite of the last search that started (catalogue name, upper-cased): the loading
    // text, the summary, a nameless record and the exports name it, whatever the selector
    // shows meanwhile.
    QString searchedSatellite() const { return m_searchedSatellite; }
    // The record's own name, else the searched satellite.
    QString passName(const PassRecord& record) const;
    QString loadingText() const;

    // Reads the default grid, the minimum angle and the enabled satellites, and empties the
    // satellite selection.
    void _loadSavedSettings();
    // Validates the form and runs the search; ignored while one runs.
    void _submitRequest();

private:
    void onSettingsChanged();

    QString m_satelliteText;
    QString m_searchedSatellite;
};

// The "Many Sats " search: the passes of every enabled satellite, one request after another,
// merged and sorted by AOS. It starts with no settings: its page runs _loadSettings() and then
// _loadScheduledNotifications() once its first frame is drawn.
class ManySatsSearch : public PassSearch {
    Q_OBJECT
public:
    ManySatsSearch(N2YOService* service, QWidget* page,
                   NotificationService* notifications = nullptr, QObject* parent = nullptr);

    QString passName(const PassRecord& record) const;
    QString loadingText() const;

    // Reads the default grid, the minimum angle and the enabled satellites.
    void _loadSettings();
    // Validates the form and runs the search over the enabled satellites; ignored while one
    // runs.
    void _fetchAllSatellitePasses();
    // Keeps a record unless its maximum elevation is known and below the minimum angle.
    bool _passesElevationFilter(const PassRecord& record) const;
    static bool passesElevation(const PassRecord& record, double minAngle);

    // What the timeline action opens: the passes shown against the window the form gives now.
    struct TimelineLaunch {
        QString message; // the snack-bar text when the timeline cannot open; empty when it can
        QString location;
        QDateTime startTime;
        QDateTime endTime;
        bool ok() const { return message.isEmpty(); }
    };
    TimelineLaunch _openTimeline() const;

    // "Warning: Could not fetch data for A, B, C and 2 more. Showing results from other
    // satellites."
    static QString partialFailureText(const QStringList& failed);
    // Sorted by AOS, earliest first; records without a readable AOS last; ties keep their order.
    static void sortByAos(PassRecordList& passes);
    // Reads one reply's passes into the list the search keeps: inside the window, named after
    // the satellite asked for, and not below `minAngle` when one is set.
    static void keepPasses(const PassRecordList& received, const QString& name,
                           const QDateTime& start, const QDateTime& end, double minAngle,
                           PassRecordList& results);

signals:
    // Some satellites failed while others found passes.
    void partialFailureWarning(const QString& text);

private:
    struct Run;
    void onSettingsChanged();
    void nextSatellite(std::shared_ptr<Run> run);
    void finishRun(std::shared_ptr<Run> run);
};
