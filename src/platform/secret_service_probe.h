#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

// Asks the desktop's Secret Service, before a credential job, whether there is one and whether
// its default collection is locked. A job on a locked or not yet created keyring waits on the
// desktop's own unlock or new-keyring prompt, which takes a person; a job with no service at all
// can only fail. Knowing which beforehand lets the caller say so at once, or wait long enough.
class SecretServiceProbe : public QObject {
    Q_OBJECT
public:
    enum class State {
        Missing,             // no session bus, or nothing provides the Secret Service
        Unlocked,            // the default collection is there and open
        Locked,              // the default collection is locked: a job shows the unlock prompt
        NoDefaultCollection, // the service answers but has no default collection yet
        NoAnswer,            // the service took the question and did not answer in time
        Unknown,             // any other answer: the job is tried as it comes
    };
    struct Result {
        State state = State::Unknown;
        QString detail; // the bus's error text, for the log; empty on a plain answer
    };
    using Callback = std::function<void(Result)>;

    using QObject::QObject;

    // Answers once, on the event loop, after at most `timeoutMs`; not at all once `context` is
    // gone.
    virtual void check(QObject* context, int timeoutMs, Callback done) = 0;

    // The application's probe (the session bus).
    static SecretServiceProbe* instance();
    // Test seam: replaces the application's probe (the caller keeps ownership).
    static void setInstance(SecretServiceProbe* probe);

    static constexpr const char* kService = "org.freedesktop.secrets";
    static constexpr const char* kDefaultCollection = "/org/freedesktop/secrets/aliases/default";
};

// The probe over D-Bus: one Get of the default collection's "Locked" property through its alias.
class DbusSecretServiceProbe : public SecretServiceProbe {
    Q_OBJECT
public:
    explicit DbusSecretServiceProbe(QObject* parent = nullptr);
    DbusSecretServiceProbe(const QDBusConnection& bus, QObject* parent = nullptr);

    void check(QObject* context, int timeoutMs, Callback done) override;

    // How an error reply of the bus reads (exposed for tests).
    static State stateOfError(const QString& errorName);

private:
    QDBusConnection m_bus;
};

// A probe with a fixed answer, for tests and for stores that are not the Secret Service.
class FixedSecretServiceProbe : public SecretServiceProbe {
    Q_OBJECT
public:
    explicit FixedSecretServiceProbe(State state = State::Unlocked, QObject* parent = nullptr)
        : SecretServiceProbe(parent), state(state) {}

    void check(QObject* context, int timeoutMs, Callback done) override;

    State state;
    int checks = 0;
};
