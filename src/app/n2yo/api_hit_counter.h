#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// A value that tells its listeners when it changes (only on a real change, like the toolkit's
// value notifiers).
class PercentageNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    double value() const { return m_value; }
    void setValue(double value);

signals:
    void changed(double value);

private:
    double m_value = 0.0;
};

// The daily N2YO request counter. It only counts and warns; it never blocks a request. The count
// and the keys of the period live in the preferences store (only digests of keys, never a key
// itself); the two warning flags and the notifier live in memory.
//
// It catches nothing: a failing store reaches the caller. Synchronous operations raise
// PreferencesError; checkAndResetIfNeeded, which waits for the credential store, hands the
// error text of either store to its callback.
class ApiHitCounter {
public:
    static constexpr int kDailyLimit = 1000;
    static constexpr int kWarningAt = 800;

    // `error` is empty when the check ran (whether or not the period restarted).
    using CheckCallback = std::function<void(QString error)>;

    // Restarts the period when due: on a new UTC date, or when a key not yet used in the period
    // comes into use. `done` runs on the event loop, and not at all once `context` is gone.
    static void checkAndResetIfNeeded(QObject* context, CheckCallback done);

    // Counts one request / `count` requests and shows a warning in the window of `context` when
    // a threshold is reached. Reading and storing the count happen without a wait in between.
    static void incrementAndCheck(const QPointer<QWidget>& context);
    static void incrementByAndCheck(const QPointer<QWidget>& context, int count);

    static qint64 getCurrentCount();
    static double getHitPercentage();

    // The fill ratio shown by ApiHitCounterBar: count / 1000, clamped to 0..1.
    static PercentageNotifier& percentageNotifier();

    // The floating warning message; dropped when `context` is gone.
    static void _showWarning(const QPointer<QWidget>& context, const QString& text);

    static QString limitWarningText();
    static QString warning80Text();

    // Digest under which a key is stored: SHA-256 of its UTF-8 bytes in lower-case hex; the
    // empty key stays empty.
    static QString keyDigest(const QString& key);

    // Forgets the in-memory state, as a new process starts (for tests).
    static void resetInMemoryState();

private:
    static bool _warned80;
    static bool _warnedLimit;
};
