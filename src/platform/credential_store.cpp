#include "credential_store.h"

#include "app_paths.h"
#include "call_once_with_deadline.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
CredentialStore* g_override = nullptr;
} // namespace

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

KeychainCredentialStore::KeychainCredentialStore(QObject* parent, int timeoutMs)
    : CredentialStore(parent), m_timeoutMs(timeoutMs) {}

QString KeychainCredentialStore::unavailableText(const QString& reason) {
    return QString("The desktop's secret store is unavailable or locked (%1)").arg(reason);
}

QString KeychainCredentialStore::timeoutText() {
    return QString("The desktop's secret store is unavailable or locked (it did not answer)");
}

void KeychainCredentialStore::readText(const QString& name, QObject* context, ReadCallback done) {
    if (!context)
        context = this;
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(AppPaths::kAppId));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    // The deadline lives independently of the job: a job stuck on a prompt still ends for us.
    const ReadCallback answer = callOnceWithDeadline<std::optional<QString>, QString>(
        context, m_timeoutMs, done, [done] { done(std::nullopt, timeoutText()); });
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

void KeychainCredentialStore::writeText(const QString& name, const QString& value, QObject* context,
                                        WriteCallback done) {
    if (!context)
        context = this;
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(AppPaths::kAppId));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    job->setTextData(value);
    const WriteCallback answer =
        callOnceWithDeadline<QString>(context, m_timeoutMs, done, [done] { done(timeoutText()); });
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
    ++reads;
    if (neverAnswer)
        return;
    QPointer<QObject> guard(context);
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
    const QString error = failWritesWith;
    if (error.isEmpty())
        values.insert(name, value);
    QTimer::singleShot(0, context, [guard, done, error] {
        if (guard)
            done(error);
    });
}
