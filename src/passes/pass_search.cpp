/*
 * Runs pass searches against the N2YO service for the two pass pages and keeps the state their
 * views read: form texts, duration, minimum angle, enabled satellites, the passes, a loading flag,
 * an error message and the keys of scheduled alerts, with each change announced by stateChanged. A
 * request goes through beginLoading, then countOneRequest, which checks the API hit counter before
 * sending, and ends in finishLoading or failLoading. OneSatSearch sends one request for a
 * satellite of the enabled list and keeps the passes that start inside the window; ManySatsSearch
 * asks for each enabled satellite in turn through a shared Run, tags and filters the passes, sorts
 * them by AOS and reports satellites that failed. Every asynchronous callback returns early once
 * the page or the service is gone.
 */
#include "passes/pass_search.h"

#include "app/alerts/notification_service.h"
#include "app/catalogue/satellite_defaults.h"
#include "app/locator/grid_converter.h"
#include "app/n2yo/api_hit_counter.h"
#include "app/settings/preference_keys.h"
#include "app/settings/satellite_settings_notifier.h"
#include "app/settings/settings_manager.h"
#include "passes/pass_summary.h"
#include "passes/passes_logging.h"

#include "platform/clock.h"
#include "platform/preferences.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace {

// Milliseconds in a day, for whole-day counts from the difference of two instants.
constexpr qint64 kMsPerDay = 86400000LL;

const QString kInvalidLocationMessage =
    QStringLiteral("Invalid location format. Please use a grid square (e.g., LL93eo33) or "
                   "coordinates (e.g., 40.7128,-74.0060)");
const QString kInvalidDateMessage =
    QStringLiteral("Please enter valid date (DD-MM-YYYY) and time (HH:MM) formats");

// With a positive minimum angle the hint suggests lowering it; otherwise the caller's own text is
// used.
QString _angleHint(double angle, const QString& withoutAngle) {
    if (angle > 0)
        return QStringLiteral(
            "\n\nTry lowering the elevation filter in Settings or choosing a longer duration.");
    return withoutAngle;
}

QString _farFutureMessage(qint64 daysFromNow, const QString& hint) {
    return QStringLiteral(
               "No passes found for the requested period.\n\nNote: Your search starts ") +
           QString::number(daysFromNow) +
           QStringLiteral(" days from now. Satellite orbital predictions may be less accurate for "
                          "dates far in the future.") +
           hint;
}

} // namespace

// ---- PassSearch ------------------------------------------------------------------------------

PassSearch::PassSearch(N2YOService* service, QWidget* page, NotificationService* notifications,
                       QObject* parent)
    : QObject(parent), m_service(service), m_page(page), m_hasPage(page != nullptr),
      _notificationService(notifications ? notifications : &NotificationService::_instance()) {
    // The form starts at the current local time; a null notification service falls back to the
    // shared instance.
    const QDateTime now = Clock::now();
    m_dateText = PassReading::_formatDateForInput(now);
    m_timeText = PassReading::_formatTimeForInput(now);
    // A 1 s tick for the views' countdowns; it fires only while the owner lives and passes exist,
    // and it is started by finishLoading and stopped only by the destructor.
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, [this] {
        if (!ownerGone() && !_passes.isEmpty())
            emit countdownTick();
    });
}

PassSearch::~PassSearch() {
    m_countdown.stop();
}

// m_hasPage tells a search made without a page apart from one whose page has been destroyed; only
// the latter counts as gone, and so does a destroyed service.
bool PassSearch::ownerGone() const {
    return (m_hasPage && m_page.isNull()) || m_service.isNull();
}

// The counter is checked and reset if needed first; a non-empty error, or an exception from
// incrementAndCheck, goes to fail with its text, and send runs only when both pass. Nothing runs
// at all when the owner is gone by the time the check answers.
void PassSearch::countOneRequest(std::function<void(const QString&)> fail,
                                 std::function<void()> send) {
    ApiHitCounter::checkAndResetIfNeeded(this, [this, fail, send](QString error) {
        if (ownerGone())
            return;
        if (!error.isEmpty()) {
            fail(error);
            return;
        }
        try {
            ApiHitCounter::incrementAndCheck(page());
        } catch (const std::exception& e) {
            fail(QString::fromStdString(e.what()));
            return;
        }
        send();
    });
}

// Out of range, the hours stay as they are and the call answers false.
bool PassSearch::setDurationHours(int hours) {
    if (hours < kMinDurationHours || hours > kMaxDurationHours)
        return false;
    _durationHours = hours;
    return true;
}

// An unreadable or out-of-range text keeps the current hours: " 12 " reads as 12, because
// wholeNumber ignores surrounding blanks, while "abc" changes nothing.
void PassSearch::setDurationText(const QString& text) {
    const auto hours = PassReading::wholeNumber(text);
    if (hours && *hours >= kMinDurationHours && *hours <= kMaxDurationHours)
        _durationHours = int(*hours);
}

// Each change of the keys emits stateChanged so that the views reset their bells.
void PassSearch::addScheduledPassKey(const QString& key) {
    _scheduledPassKeys.insert(key);
    emit stateChanged();
}

void PassSearch::removeScheduledPassKey(const QString& key) {
    _scheduledPassKeys.remove(key);
    emit stateChanged();
}

// Replaces the whole key set with the keys of the alerts now scheduled; the keys come from the
// same PassSummary function the views use, so bells and alerts match.
void PassSearch::_loadScheduledNotifications() {
    const QList<ScheduledNotification> alerts = _notificationService->getScheduledNotifications();
    if (ownerGone())
        return;
    QSet<QString> keys;
    for (const ScheduledNotification& alert : alerts)
        keys.insert(PassSummary::_passAlertKey(alert));
    _scheduledPassKeys = keys;
    emit stateChanged();
}

void PassSearch::_startCountdownTimer() {
    m_countdown.start();
}

// Empty for an angle of 0 or less; 10.25 gives "(≥10.3°)".
QString PassSearch::minAngleSuffix() const {
    if (_minPassAngle <= 0)
        return QString();
    return QStringLiteral("(≥") + PassReading::oneDecimal(_minPassAngle) + QStringLiteral("°)");
}

// The first substring that matches chooses the text, in this order: "connection refused" gives the
// timeout message, and an unmatched text gives the general one.
QString PassSearch::failureMessage(const QString& text) {
    if (text.contains(QLatin1String("N2YO API key")))
        return QStringLiteral(
            "API key not configured or invalid. Please add your N2YO API key in Settings");
    if (text.contains(QLatin1String("rate limit")))
        return QStringLiteral("API rate limit exceeded. Please wait a few minutes and try again");
    if (text.contains(QLatin1String("timeout")) || text.contains(QLatin1String("connection")))
        return QStringLiteral(
            "Connection timeout. Please check your internet connection and try again");
    return QStringLiteral("Unable to fetch satellite passes. Please try again later");
}

// Never below 0: with daysFromNow 5 the maximum is kMaxDays - 6.
QString PassSearch::tooFarMessage(int daysFromNow) {
    // The most whole days after the start that every window still accepted can have: a window
    // of 30 - daysFromNow days from such a start already ends 30 days or more ahead.
    const int maximum = std::max(0, kMaxDays - 1 - daysFromNow);
    return QStringLiteral("Search period too far in the future. Maximum ") +
           QString::number(maximum) +
           QStringLiteral(" days from your start date.\n\nTry:\n• Choosing an earlier start "
                          "date\n• Reducing the duration");
}

// Whole days are cut towards zero. With the start 2.5 days ahead and 24 hours of duration, the end
// is 3.5 days ahead: daysFromNow is 2 and days is 3 + 1 = 4. A start in the past gives daysFromNow
// 0, and days is at least 1 even for an end in the past.
PassSearch::Window PassSearch::requestWindow(const QDateTime& now, const QDateTime& start,
                                             const QDateTime& end) {
    const qint64 nowMs = now.toMSecsSinceEpoch();
    Window window;
    // Whole days from the truncated difference of the instants, not from calendar dates.
    const qint64 toStart = (start.toMSecsSinceEpoch() - nowMs) / kMsPerDay;
    window.daysFromNow = int(std::clamp<qint64>(toStart, 0, std::numeric_limits<int>::max()));
    window.days = std::max<qint64>(1, (end.toMSecsSinceEpoch() - nowMs) / kMsPerDay + 1);
    return window;
}

// Both bounds are strict, so a pass whose AOS equals the start or the end is dropped, as is one
// without a readable AOS.
bool PassSearch::startsInside(const PassRecord& record, const QDateTime& start,
                              const QDateTime& end) {
    const auto aos = PassReading::_getPassStartTime(record);
    if (!aos)
        return false;
    const qint64 ms = aos->toMSecsSinceEpoch();
    return ms > start.toMSecsSinceEpoch() && ms < end.toMSecsSinceEpoch();
}

// Sets the message alone, leaving the passes and the loading flag untouched; it serves both the
// form checks and the "no passes" texts after finishLoading.
void PassSearch::showMessage(const QString& message) {
    _errorMessage = message;
    emit stateChanged();
}

// The old passes and message go before the request, so the views show an empty list while it runs.
void PassSearch::beginLoading() {
    _isLoading = true;
    _errorMessage.clear();
    _passes = PassRecordList();
    emit stateChanged();
}

// The passes are stored and the flag cleared before stateChanged; the countdown starts and the
// alert keys are reloaded after, which emits stateChanged once more.
void PassSearch::finishLoading(PassRecordList passes) {
    _passes = std::move(passes);
    _isLoading = false;
    emit stateChanged();
    _startCountdownTimer();
    _loadScheduledNotifications();
}

// The passes stay empty as beginLoading left them; only the message is set.
void PassSearch::failLoading(const QString& message) {
    _isLoading = false;
    _errorMessage = message;
    emit stateChanged();
}

// Any std::exception from the stores gives nothing, and callers then reset the angle and the
// enabled list; a missing minimum angle reads as 0.
std::optional<PassSearch::StoredSettings> PassSearch::readStoredSettings() {
    try {
        StoredSettings settings;
        settings.grid = SettingsManager::_instance().getDefaultGridLocation();
        settings.minPassAngle =
            Preferences::instance()->getDouble(PrefKeys::minPassAngle).value_or(0.0);
        settings.enabled = SettingsManager::_instance().getEnabledSatellites();
        return settings;
    } catch (const std::exception& e) {
        qCWarning(lcPasses) << "Could not read the pass search settings:" << e.what();
        return std::nullopt;
    }
}

// The angle cut towards zero: 12.9 gives 12 and -3.7 gives -3; an infinite or NaN angle gives 0.
int PassSearch::minElevation() const {
    const double truncated = std::trunc(_minPassAngle);
    if (!std::isfinite(truncated))
        return 0;
    // Only the int range is guarded: whatever the store holds, the conversion stays defined.
    return int(std::clamp(truncated, -1e9, 1e9));
}

// ---- OneSatSearch ----------------------------------------------------------------------------

OneSatSearch::OneSatSearch(N2YOService* service, QWidget* page, NotificationService* notifications,
                           QObject* parent)
    : PassSearch(service, page, notifications, parent) {
    connect(SatelliteSettingsNotifier::_instance(), &SatelliteSettingsNotifier::changed, this,
            &OneSatSearch::onSettingsChanged);
    // The form and the bells are filled as soon as the search exists.
    _loadSavedSettings();
    _loadScheduledNotifications();
}

void OneSatSearch::onSettingsChanged() {
    _loadSavedSettings();
}

QString OneSatSearch::passName(const PassRecord& record) const {
    return PassSummary::passName(record, PassReading::NameRule::OneSat, m_searchedSatellite);
}

QString OneSatSearch::loadingText() const {
    return QStringLiteral("Loading passes for ") + m_searchedSatellite +
           QStringLiteral(", Please Hang On...");
}

// On success the satellite text is cleared and the grid text replaced by the stored one, and
// formTextsChanged tells the form; on failure the form texts stay and only the angle and enabled
// list are reset.
void OneSatSearch::_loadSavedSettings() {
    const auto settings = readStoredSettings();
    if (settings) {
        m_satelliteText.clear();
        m_gridText = settings->grid;
        _minPassAngle = settings->minPassAngle;
        _enabledSatellites = settings->enabled;
        emit formTextsChanged();
    } else {
        _minPassAngle = 0.0;
        _enabledSatellites.clear();
    }
    emit stateChanged();
}

// The checks run in order and the first failing one shows its message without starting a load; a
// call while a search is loading is ignored.
void OneSatSearch::_submitRequest() {
    if (_isLoading)
        return;
    const QString satellite = m_satelliteText.trimmed();
    const QString location = m_gridText.trimmed();
    if (satellite.isEmpty() || location.isEmpty()) {
        showMessage(QStringLiteral("Please enter both satellite name and grid location"));
        return;
    }
    QString name;
    // A case-insensitive match against the enabled list: "iss" finds "ISS", and the name sent
    // keeps the enabled list's spelling.
    for (const QString& enabled : _enabledSatellites) {
        if (enabled.toUpper() == satellite.toUpper()) {
            name = enabled;
            break;
        }
    }
    if (name.isEmpty()) {
        showMessage(QStringLiteral("Satellite \"") + satellite +
                    QStringLiteral("\" is not enabled in Settings or not supported"));
        return;
    }
    const auto place = GridConverter::parseLocation(location);
    if (!place) {
        showMessage(kInvalidLocationMessage);
        return;
    }
    const auto start = PassReading::_parseDateTime(m_dateText, m_timeText);
    if (!start) {
        showMessage(kInvalidDateMessage);
        return;
    }
    // The end is the start plus the duration in hours, multiplied in 64 bits.
    const QDateTime end = start->addSecs(qint64(_durationHours) * 3600);
    const QDateTime now = Clock::now();

    // Set before beginLoading, so the loading text that stateChanged shows names this satellite.
    m_searchedSatellite = name.toUpper();
    beginLoading();
    // The window is checked after beginLoading so that failLoading clears the flag and shows its
    // message.
    const Window window = requestWindow(now, *start, end);
    if (window.days > kMaxDays) {
        failLoading(tooFarMessage(window.daysFromNow));
        return;
    }
    // The angle of the search is the one it started with, also when the settings change while
    // it waits: the message then describes what was asked.
    const double angle = _minPassAngle;
    // The service filters by this whole-degree elevation; the passes it returns are filtered here
    // only by their AOS.
    const int minElevationSent = minElevation();
    const auto fail = [this](const QString& text) {
        qCInfo(lcPasses) << "One-satellite search failed:" << text;
        failLoading(failureMessage(text));
    };

    // Everything the callbacks need (start, end, window, place, name and angle) is copied in, so a
    // form edit during the request does not change this search.
    countOneRequest(fail, [=, this] {
        service()->fetchRadioPasses(
            int(window.days), place->latitude, place->longitude, minElevationSent, name, this,
            [=, this](PassRecordList received, std::optional<N2YOError> failure) {
                if (ownerGone())
                    return;
                if (failure) {
                    fail(failure->message());
                    return;
                }
                PassRecordList kept;
                for (PassRecord& record : received) {
                    if (startsInside(record, *start, end))
                        kept.append(std::move(record));
                }
                // The "no passes" message follows finishLoading, so it replaces the empty message
                // the list was given.
                finishLoading(std::move(kept));
                if (!_passes.isEmpty())
                    return;
                const QString hint =
                    _angleHint(angle, QStringLiteral("\n\nTry choosing a longer duration"));
                // A start more than 10 days ahead gets the far-future note whatever the angle;
                // otherwise the text names the angle only when it is positive.
                if (window.daysFromNow > 10)
                    showMessage(_farFutureMessage(window.daysFromNow, hint));
                else if (angle > 0)
                    showMessage(QStringLiteral("No passes found for ") + name +
                                QStringLiteral(" above ") + PassReading::oneDecimal(angle) +
                                QStringLiteral("° elevation in the specified time period.") + hint);
                else
                    showMessage(QStringLiteral("No passes found for ") + name +
                                QStringLiteral(" in the specified time period.") + hint);
            });
    });
}

// ---- ManySatsSearch --------------------------------------------------------------------------

// One running search over the satellites it started with.
struct ManySatsSearch::Run {
    // Satellites to query, in the order of the enabled list at the start; index is the next one to
    // ask.
    QStringList names;
    qsizetype index = 0;
    // Satellites whose request or counter check failed.
    QStringList failed;
    PassRecordList results;
    QDateTime start;
    QDateTime end;
    GridConverter::LatLon place;
    Window window;
    double angle = 0.0;
    int minElevation = 0;
};

// This constructor loads nothing; the settings are read when the notifier reports a change.
ManySatsSearch::ManySatsSearch(N2YOService* service, QWidget* page,
                               NotificationService* notifications, QObject* parent)
    : PassSearch(service, page, notifications, parent) {
    connect(SatelliteSettingsNotifier::_instance(), &SatelliteSettingsNotifier::changed, this,
            &ManySatsSearch::onSettingsChanged);
}

void ManySatsSearch::onSettingsChanged() {
    _loadSettings();
}

QString ManySatsSearch::passName(const PassRecord& record) const {
    return PassSummary::passName(record, PassReading::NameRule::ManySats);
}

// An empty enabled list gets the general scanning text, any other the count of satellites.
QString ManySatsSearch::loadingText() const {
    if (_enabledSatellites.isEmpty())
        return QStringLiteral("Scanning all enabled satellites , Please Hang On...");
    return QStringLiteral("Scanning ") + QString::number(_enabledSatellites.size()) +
           QStringLiteral(" enabled satellites passes, Please Hang On...");
}

// As in the one-satellite search, a successful read replaces the grid text and tells the form; a
// failed read only resets the angle and the enabled list.
void ManySatsSearch::_loadSettings() {
    const auto settings = readStoredSettings();
    if (settings) {
        m_gridText = settings->grid;
        _minPassAngle = settings->minPassAngle;
        _enabledSatellites = settings->enabled;
        emit formTextsChanged();
    } else {
        _minPassAngle = 0.0;
        _enabledSatellites.clear();
    }
    emit stateChanged();
}

bool ManySatsSearch::_passesElevationFilter(const PassRecord& record) const {
    return passesElevation(record, _minPassAngle);
}

// Only a readable elevation below minAngle fails: with minAngle 20, an elevation of 15 fails, 25
// passes, and a record without one passes.
bool ManySatsSearch::passesElevation(const PassRecord& record, double minAngle) {
    const auto e = PassReading::_getMaxElevation(record);
    return !(e && *e < minAngle);
}

// Up to three names are listed in full; five names A to E give "A, B, C and 2 more".
QString ManySatsSearch::partialFailureText(const QStringList& failed) {
    QString list;
    if (failed.size() <= 3)
        list = failed.join(QStringLiteral(", "));
    else
        list = failed.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               QString::number(failed.size() - 3) + QStringLiteral(" more");
    return QStringLiteral("Warning: Could not fetch data for ") + list +
           QStringLiteral(". Showing results from other satellites.");
}

// A stable sort on the read AOS: passes with the same AOS keep the order they were collected in
// (satellite by satellite), and records without an AOS end up last, still in that order.
void ManySatsSearch::sortByAos(PassRecordList& passes) {
    // Each AOS is read once; records without one go last.
    struct Keyed {
        qint64 aos;
        bool hasAos;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(passes.size()));
    for (qsizetype i = 0; i < passes.size(); ++i) {
        const auto aos = PassReading::_getPassStartTime(passes[i]);
        keyed.push_back({aos ? aos->toMSecsSinceEpoch() : 0, aos.has_value(), i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.hasAos != b.hasAos)
            return a.hasAos;
        return a.hasAos && a.aos < b.aos;
    });
    PassRecordList sorted;
    sorted.reserve(passes.size());
    // Each index occurs once in keyed, so every record is moved out exactly once.
    for (const Keyed& k : keyed)
        sorted.append(std::move(passes[k.index]));
    passes = std::move(sorted);
}

// Non-object records and passes starting outside the window are skipped, and with a positive
// minAngle so are known elevations below it; each kept pass is a copy whose satellite_name is set
// to the queried name, replacing any value it had.
void ManySatsSearch::keepPasses(const PassRecordList& received, const QString& name,
                                const QDateTime& start, const QDateTime& end, double minAngle,
                                PassRecordList& results) {
    const std::string satellite = name.toStdString();
    for (const PassRecord& record : received) {
        if (!record.is_object() || !startsInside(record, start, end))
            continue;
        if (minAngle > 0 && !passesElevation(record, minAngle))
            continue;
        PassRecord kept = record;
        kept["satellite_name"] = satellite;
        results.append(std::move(kept));
    }
}

// Reads the window from the form texts as they are now, not from the search that produced the
// passes, and gives either a message or a location and window, never both.
ManySatsSearch::TimelineLaunch ManySatsSearch::_openTimeline() const {
    TimelineLaunch launch;
    if (_passes.isEmpty()) {
        launch.message = QStringLiteral("No pass predictions to visualize");
        return launch;
    }
    const auto start = PassReading::_parseDateTime(m_dateText, m_timeText);
    if (!start) {
        launch.message = QStringLiteral("Invalid date/time format");
        return launch;
    }
    launch.location = m_gridText.trimmed();
    launch.startTime = *start;
    launch.endTime = start->addSecs(qint64(_durationHours) * 3600);
    return launch;
}

// The grid is stored before the date is checked, so a valid grid is kept even when the date text
// is wrong; a failure to store it is only logged.
void ManySatsSearch::_fetchAllSatellitePasses() {
    if (_isLoading)
        return;
    const QString location = m_gridText.trimmed();
    if (location.isEmpty()) {
        showMessage(QStringLiteral("Please enter a grid location or coordinates (e.g., LL93eo33 "
                                   "or 40.7128,-74.0060)"));
        return;
    }
    if (_enabledSatellites.isEmpty()) {
        showMessage(QStringLiteral(
            "No satellites are enabled. Please enable at least one satellite in Settings"));
        return;
    }
    const auto place = GridConverter::parseLocation(location);
    if (!place) {
        showMessage(kInvalidLocationMessage);
        return;
    }
    try {
        Preferences::instance()->setString(PrefKeys::gridLocation, location);
    } catch (const std::exception& e) {
        qCWarning(lcPasses) << "Could not store the grid location:" << e.what();
    }
    const auto start = PassReading::_parseDateTime(m_dateText, m_timeText);
    if (!start) {
        showMessage(kInvalidDateMessage);
        return;
    }
    // The run is shared by every callback of the chain and lives as long as the last of them.
    auto run = std::make_shared<Run>();
    run->start = *start;
    run->end = start->addSecs(qint64(_durationHours) * 3600);
    const QDateTime now = Clock::now();
    beginLoading();
    run->window = requestWindow(now, run->start, run->end);
    if (run->window.days > kMaxDays) {
        failLoading(tooFarMessage(run->window.daysFromNow));
        return;
    }
    // A copy of the enabled list, so a settings change during the run changes neither the
    // satellites asked nor the angle used.
    run->names = _enabledSatellites;
    run->place = *place;
    run->angle = _minPassAngle;
    run->minElevation = minElevation();
    nextSatellite(run);
}

// Asks one satellite at a time: a success or a failure each advance index and call this again, so
// one failing satellite does not stop the others, and finishRun runs after the last one. A
// callback that finds the owner gone ends the chain there.
void ManySatsSearch::nextSatellite(std::shared_ptr<Run> run) {
    if (run->index >= run->names.size()) {
        finishRun(run);
        return;
    }
    const QString name = run->names[run->index];
    auto failedOne = [this, run, name](const QString& text) {
        qCInfo(lcPasses) << "Passes of" << name << "could not be fetched:" << text;
        run->failed << name;
        ++run->index;
        nextSatellite(run);
    };
    countOneRequest(failedOne, [this, run, name, failedOne] {
        service()->fetchRadioPasses(int(run->window.days), run->place.latitude,
                                    run->place.longitude, run->minElevation, name, this,
                                    [this, run, name, failedOne](PassRecordList received,
                                                                 std::optional<N2YOError> failure) {
                                        if (ownerGone())
                                            return;
                                        if (failure) {
                                            failedOne(failure->message());
                                            return;
                                        }
                                        // The search keeps the angle it started with, whatever the
                                        // settings say now.
                                        keepPasses(received, name, run->start, run->end, run->angle,
                                                   run->results);
                                        ++run->index;
                                        nextSatellite(run);
                                    });
    });
}

// Sorts and publishes the results, then picks the message: an empty result with as many failures
// as enabled satellites means every request failed; any other empty result gets a "no passes"
// text; passes with some failures raise the warning instead.
void ManySatsSearch::finishRun(std::shared_ptr<Run> run) {
    try {
        sortByAos(run->results);
        finishLoading(std::move(run->results));
        if (_passes.isEmpty() && run->failed.size() == _enabledSatellites.size()) {
            showMessage(QStringLiteral(
                "Unable to fetch satellite data. Please check:\n• Your N2YO API key in "
                "Settings\n• Your internet connection\n• That the API service is available"));
        } else if (_passes.isEmpty()) {
            const QString hint = _angleHint(
                run->angle, QStringLiteral("\n\nTry:\n• Choosing a longer duration\n• Enabling "
                                           "more satellites in Settings"));
            // More than 10 days ahead gets the far-future note, as in the one-satellite search.
            if (run->window.daysFromNow > 10)
                showMessage(_farFutureMessage(run->window.daysFromNow, hint));
            else if (run->angle > 0)
                showMessage(QStringLiteral("No passes found above ") +
                            PassReading::oneDecimal(run->angle) +
                            QStringLiteral("° elevation for the specified time period.") + hint);
            else
                showMessage(QStringLiteral("No satellite passes found for the specified time "
                                           "period.") +
                            hint);
        } else if (!run->failed.isEmpty()) {
            // The warning goes out only when passes are shown; an empty result shows its "no
            // passes" text instead.
            emit partialFailureWarning(partialFailureText(run->failed));
        }
    } catch (const std::exception& e) {
        qCWarning(lcPasses) << "Many-satellite search failed:" << e.what();
        // An exception while sorting or publishing is turned into a user message through the same
        // substring rules as request failures.
        failLoading(failureMessage(QString::fromStdString(e.what())));
    }
}
