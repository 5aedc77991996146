/*
 * Picks the application's secret store and implements its two stores. KeychainCredentialStore
 * starts one self-deleting QtKeychain job per read or write and sends both the job's answer and a
 * deadline timer through one gate from callOnceWithDeadline, so each callback runs once.
 * MemoryCredentialStore answers from a hash on a later event-loop turn, or queues closures that
 * releaseHeld runs; it counts calls and can be set to fail or stay silent. The base class's
 * deadline-taking calls forward to the plain ones.
 */
#include "credential_store.h"

#include "app_paths.h"
#include "call_once_with_deadline.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace {
CredentialStore* g_override = nullptr;
} // namespace

// An installed override wins. Otherwise one keychain store is created on first use and kept in a
// QPointer, so a fresh one is made if the old one was deleted.
CredentialStore* CredentialStore::instance() {
    if (g_override)
        return g_override;
    static QPointer<CredentialStore> store;
    if (!store)
        store = new KeychainCredentialStore();
    return store;
}

void CredentialStore::setInstance(CredentialStore* store) {
    g_override = store;
}

void CredentialStore::readTextWithin(const QString& name, int, QObject* context,
                                     ReadCallback done) {
    readText(name, context, std::move(done));
}

void CredentialStore::writeTextWithin(const QString& name, const QString& value, int,
                                      QObject* context, WriteCallback done) {
    writeText(name, value, context, std::move(done));
}

KeychainCredentialStore::KeychainCredentialStore(QObject* parent, int timeoutMs)
    : CredentialStore(parent), m_timeoutMs(timeoutMs) {}

QString KeychainCredentialStore::unavailableText(const QString& reason) {
    return QString("The desktop's secret store is unavailable or locked (%1)").arg(reason);
}

QString KeychainCredentialStore::timeoutText() {
    return QString("The desktop's secret store is unavailable or locked (it did not answer)");
}

void KeychainCredentialStore::readText(const QString& name, QObject* context, ReadCallback done) {
    readTextWithin(name, m_timeoutMs, context, std::move(done));
}

void KeychainCredentialStore::writeText(const QString& name, const QString& value, QObject* context,
                                        WriteCallback done) {
    writeTextWithin(name, value, m_timeoutMs, context, std::move(done));
}

void KeychainCredentialStore::readTextWithin(const QString& name, int timeoutMs, QObject* context,
                                             ReadCallback done) {
    // A zero or negative deadline falls back to the store's own, which is 15000 ms unless the
    // constructor was given another.
    if (timeoutMs <= 0)
        timeoutMs = m_timeoutMs;
    // Without a context the store itself guards the callbacks, so answers are dropped only if the
    // store is deleted.
    if (!context)
        context = this;
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(AppPaths::kAppId));
    job->setAutoDelete(true);
    // Storing in plain text is refused, so a missing or locked keyring ends in an error rather
    // than a file on disk.
    job->setInsecureFallback(false);
    job->setKey(name);
    // The deadline lives independently of the job: a job stuck on a prompt still ends for us.
    const ReadCallback answer = callOnceWithDeadline<std::optional<QString>, QString>(
        context, timeoutMs, done, [done] { done(std::nullopt, timeoutText()); });
    // The handler's receiver is context, so it is disconnected when context goes. EntryNotFound is
    // not treated as a failure: it answers nothing with an empty error, as for a name never
    // written.
    QObject::connect(job, &QKeychain::Job::finished, context, [answer, job] {
        if (job->error() == QKeychain::NoError)
            answer(job->textData(), QString());
        else if (job->error() == QKeychain::EntryNotFound)
            answer(std::nullopt, QString());
        else
            answer(std::nullopt, unavailableText(job->errorString()));
    });
    job->start();
}

void KeychainCredentialStore::writeTextWithin(const QString& name, const QString& value,
                                              int timeoutMs, QObject* context, WriteCallback done) {
    if (timeoutMs <= 0)
        timeoutMs = m_timeoutMs;
    if (!context)
        context = this;
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(AppPaths::kAppId));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    job->setTextData(value);
    // This uses the same gate as the read: whichever of the job's answer and the deadline comes
    // first reaches done, and the other is dropped.
    const WriteCallback answer =
        callOnceWithDeadline<QString>(context, timeoutMs, done, [done] { done(timeoutText()); });
    QObject::connect(job, &QKeychain::Job::finished, context, [answer, job] {
        if (job->error() == QKeychain::NoError)
            answer(QString());
        else
            answer(unavailableText(job->errorString()));
    });
    job->start();
}

void MemoryCredentialStore::readText(const QString& name, QObject* context, ReadCallback done) {
    if (!context)
        context = this;
    // The count is taken before the neverAnswer return, so tests also see calls that will never be
    // answered.
    ++reads;
    if (neverAnswer)
        return;
    QPointer<QObject> guard(context);
    if (holdAnswers) {
        // Read when released, so a held read sees what was written meanwhile.
        m_held << [this, guard, name, done] {
            if (!guard)
                return;
            if (!failReadsWith.isEmpty())
                done(std::nullopt, failReadsWith);
            else if (values.contains(name))
                done(values.value(name), QString());
            else
                done(std::nullopt, QString());
        };
        return;
    }
    // An unheld read takes its snapshot now: a value or failure set before the next event-loop
    // turn does not change this answer.
    std::optional<QString> value;
    if (values.contains(name))
        value = values.value(name);
    const QString error = failReadsWith;
    QTimer::singleShot(0, context, [guard, done, value, error] {
        if (!guard)
            return;
        if (!error.isEmpty())
            done(std::nullopt, error);
        else
            done(value, QString());
    });
}

void MemoryCredentialStore::writeText(const QString& name, const QString& value, QObject* context,
                                      WriteCallback done) {
    if (!context)
        context = this;
    ++writes;
    if (neverAnswer)
        return;
    QPointer<QObject> guard(context);
    if (holdAnswers) {
        // A held write stores its value at release even if context is gone by then; only the
        // callback is skipped.
        m_held << [this, guard, name, value, done] {
            const QString error = failWritesWith;
            if (error.isEmpty())
                values.insert(name, value);
            if (guard)
                done(error);
        };
        return;
    }
    const QString error = failWritesWith;
    // An unheld write stores at once, so a read started right after sees the value even though
    // done runs later.
    if (error.isEmpty())
        values.insert(name, value);
    QTimer::singleShot(0, context, [guard, done, error] {
        if (guard)
            done(error);
    });
}

void MemoryCredentialStore::readTextWithin(const QString& name, int timeoutMs, QObject* context,
                                           ReadCallback done) {
    // Records the caller's deadline for tests to check; the memory store has no timer and
    // otherwise answers as readText does.
    lastTimeoutMs = timeoutMs;
    readText(name, context, std::move(done));
}

void MemoryCredentialStore::writeTextWithin(const QString& name, const QString& value,
                                            int timeoutMs, QObject* context, WriteCallback done) {
    lastTimeoutMs = timeoutMs;
    writeText(name, value, context, std::move(done));
}

void MemoryCredentialStore::releaseHeld() {
    // The list is swapped out before running, so a callback that queues new held operations adds
    // them for a later release instead of to this loop.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto& answer : held)
        answer();
}
