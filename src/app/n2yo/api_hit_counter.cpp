/*
 * Keeps the daily request count of the N2YO service in the preferences store and warns at 800 and
 * 1000 requests. checkAndResetIfNeeded reads the key from ApiKeyStore and, through checkWithKey,
 * restarts the period when the UTC date or an unseen key calls for it. The increment methods add
 * to the stored count, publish the new ratio through the shared notifier and show each warning
 * once per period. The warning flags are process-wide statics, cleared by a restart or by
 * resetInMemoryState.
 */
#include "app/n2yo/api_hit_counter.h"

#include "app/settings/api_key_store.h"
#include "app/settings/preference_keys.h"

#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/snack_bar.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

// Set once a warning has been shown; only a period restart or resetInMemoryState clears them, so
// each warning shows at most once per period in a process.
bool ApiHitCounter::_warned80 = false;
bool ApiHitCounter::_warnedLimit = false;

void PercentageNotifier::setValue(double value) {
    if (value == m_value)
        return;
    m_value = value;
    emit changed(value);
}

namespace {

constexpr QRgb kWarningOrange = 0xFFF57C00; // material orange 700
constexpr QRgb kWarningRed = 0xFFD32F2F;    // material red 700

double ratioOf(qint64 count) {
    // Example: a count of 850 gives 0.85; 1200 gives 1.0 and a negative count 0.0.
    return std::clamp(double(count) / ApiHitCounter::kDailyLimit, 0.0, 1.0);
}

// The UTC date as the store keeps it: year in plain digits, month and day in two.
QString todayText() {
    const QDate d = Clock::nowUtc().date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

bool isDigest(const QString& text) {
    // Matches exactly what keyDigest produces, 64 lower-case hex digits; any other entry is taken
    // for a whole key.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

// An entry stored by an earlier release may be the whole key; it stands for that key.
QString normalisedKey(const QString& entry) {
    if (entry.isEmpty() || isDigest(entry))
        return entry;
    return ApiHitCounter::keyDigest(entry);
}

void checkWithKey(const QString& key, bool& warned80, bool& warnedLimit) {
    Preferences* prefs = Preferences::instance();
    const QString today = todayText();
    const std::optional<QString> lastDate = prefs->getString(PrefKeys::lastResetDate);
    const QString current = ApiHitCounter::keyDigest(key);
    const QString lastKeyStored = prefs->getString(PrefKeys::lastApiKey).value_or(QString());
    const QStringList usedStored =
        prefs->getStringList(PrefKeys::usedApiKeysToday).value_or(QStringList());

    const QString lastKey = normalisedKey(lastKeyStored);
    QStringList used;
    // The stored list may hold one key twice, once whole and once as a digest; after normalising,
    // the duplicate is dropped.
    for (const QString& entry : usedStored) {
        const QString digest = normalisedKey(entry);
        if (!used.contains(digest))
            used << digest;
    }

    const bool sameDate = lastDate && *lastDate == today;
    // Example on the same date with used [A]: key B restarts the count at 0 and used becomes [A,
    // B]; switching back to A then restarts nothing. An empty key never restarts a period on its
    // own date.
    const bool restart =
        !sameDate || (!current.isEmpty() && current != lastKey && !used.contains(current));
    if (!restart) {
        // Replace whole keys left by an earlier release, so none stays on disk.
        if (lastKey != lastKeyStored)
            prefs->setString(PrefKeys::lastApiKey, lastKey);
        if (used != usedStored)
            prefs->setStringList(PrefKeys::usedApiKeysToday, used);
        return;
    }

    // The period restarts with count 0, today's date and the current digest; on the same date the
    // key joins the used list, on a new date the list holds only this key.
    prefs->setInt(PrefKeys::apiHitCounter, 0);
    prefs->setString(PrefKeys::lastResetDate, today);
    prefs->setString(PrefKeys::lastApiKey, current);
    if (sameDate) {
        if (!used.contains(current))
            used << current;
        prefs->setStringList(PrefKeys::usedApiKeysToday, used);
    } else {
        prefs->setStringList(PrefKeys::usedApiKeysToday, {current});
    }
    warned80 = false;
    warnedLimit = false;
    ApiHitCounter::percentageNotifier().setValue(0.0);
}

} // namespace

QString ApiHitCounter::keyDigest(const QString& key) {
    if (key.isEmpty())
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void ApiHitCounter::checkAndResetIfNeeded(QObject* context, CheckCallback done) {
    ApiKeyStore::read(context, [done](std::optional<QString> key, QString error) {
        if (!error.isEmpty()) {
            done(error);
            return;
        }
        try {
            // No key counts as the empty key, which keeps the current period when the date is
            // unchanged.
            checkWithKey(key.value_or(QString()), _warned80, _warnedLimit);
        } catch (const PreferencesError& e) {
            done(e.message());
            return;
        }
        done(QString());
    });
}

void ApiHitCounter::incrementAndCheck(const QPointer<QWidget>& context) {
    incrementByAndCheck(context, 1);
}

void ApiHitCounter::incrementByAndCheck(const QPointer<QWidget>& context, int count) {
    if (count <= 0)
        return;
    Preferences* prefs = Preferences::instance();
    const qint64 sum = prefs->getInt(PrefKeys::apiHitCounter).value_or(0) + count;
    prefs->setInt(PrefKeys::apiHitCounter, sum);
    percentageNotifier().setValue(ratioOf(sum));

    // Example: 790 plus 215 jumps straight to 1005, so only the limit warning shows and both flags
    // are set; 799 plus 2 shows only the 80 % warning.
    if (sum >= kDailyLimit && !_warnedLimit) {
        _showWarning(context, limitWarningText());
        _warnedLimit = true;
        // Past the limit the 80 % warning has nothing left to say in this period.
        _warned80 = true;
    } else if (sum >= kWarningAt && !_warned80) {
        _showWarning(context, warning80Text());
        _warned80 = true;
    }
}

qint64 ApiHitCounter::getCurrentCount() {
    return Preferences::instance()->getInt(PrefKeys::apiHitCounter).value_or(0);
}

double ApiHitCounter::getHitPercentage() {
    return ratioOf(getCurrentCount());
}

PercentageNotifier& ApiHitCounter::percentageNotifier() {
    static PercentageNotifier notifier;
    return notifier;
}

void ApiHitCounter::_showWarning(const QPointer<QWidget>& context, const QString& text) {
    if (!context)
        return;
    SnackBarOptions options;
    options.durationMs = SnackBarOptions::kDefaultDurationMs;
    options.floating = true;
    options.margin = 16;
    options.radius = 8;
    // Orange only for a text containing "80%", which warning80Text has and limitWarningText lacks.
    options.background =
        QColor::fromRgba(text.contains(QStringLiteral("80%")) ? kWarningOrange : kWarningRed);
    SnackBar::showMessage(context, text, options);
}

QString ApiHitCounter::limitWarningText() {
    return QStringLiteral("🚫 You've reached your daily N2YO API limit");
}

QString ApiHitCounter::warning80Text() {
    return QStringLiteral("⚠️ You've reached 80% of your N2YO API limit");
}

void ApiHitCounter::resetInMemoryState() {
    _warned80 = false;
    _warnedLimit = false;
    percentageNotifier().setValue(0.0);
}
