#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// The desktop's secret storage, where one text is read and written by name. Every operation is
// asynchronous; its callback runs on the event loop, and not at all once `context` is gone.
class CredentialStore : public QObject {
    Q_OBJECT
public:
    // `error` is empty on success; `value` is nothing when no text is stored under the name.
    using ReadCallback = std::function<void(std::optional<QString> value, QString error)>;
    using WriteCallback = std::function<void(QString error)>;

    using QObject::QObject;

    virtual void readText(const QString& name, QObject* context, ReadCallback done) = 0;
    virtual void writeText(const QString& name, const QString& value, QObject* context,
                           WriteCallback done) = 0;

    // The same, with a deadline of the caller's in place of the store's own: a job that waits
    // on the desktop's unlock prompt needs minutes, not seconds. A store without a deadline of
    // its own ignores it.
    virtual void readTextWithin(const QString& name, int timeoutMs, QObject* context,
                                ReadCallback done);
    virtual void writeTextWithin(const QString& name, const QString& value, int timeoutMs,
                                 QObject* context, WriteCallback done);

    // The application's store (the desktop's Secret Service through QtKeychain).
    static CredentialStore* instance();
    // Test seam: replaces the application's store (the caller keeps ownership).
    static void setInstance(CredentialStore* store);
};

// The real store, over QtKeychain under the application id. A locked keyring can leave a job
// waiting on a password prompt that never comes, so each operation ends with an error after
// `timeoutMs`.
class KeychainCredentialStore : public CredentialStore {
    Q_OBJECT
public:
    explicit KeychainCredentialStore(QObject* parent = nullptr, int timeoutMs = 15000);

    void readText(const QString& name, QObject* context, ReadCallback done) override;
    void writeText(const QString& name, const QString& value, QObject* context,
                   WriteCallback done) override;
    void readTextWithin(const QString& name, int timeoutMs, QObject* context,
                        ReadCallback done) override;
    void writeTextWithin(const QString& name, const QString& value, int timeoutMs, QObject* context,
                         WriteCallback done) override;

    static QString unavailableText(const QString& reason);
    static QString timeoutText();

private:
    int m_timeoutMs;
};

// An in-memory store for tests: it can be told to fail, never to answer, or to hold its answers
// until released (a keyring waiting on its unlock prompt).
class MemoryCredentialStore : public CredentialStore {
    Q_OBJECT
public:
    using CredentialStore::CredentialStore;

    void readText(const QString& name, QObject* context, ReadCallback done) override;
    void writeText(const QString& name, const QString& value, QObject* context,
                   WriteCallback done) override;
    void readTextWithin(const QString& name, int timeoutMs, QObject* context,
                        ReadCallback done) override;
    void writeTextWithin(const QString& name, const QString& value, int timeoutMs, QObject* context,
                         WriteCallback done) override;

    // Answers the held operations, in the order they came, as the store stands now (a held
    // write lands then, unless writes fail by then).
    void releaseHeld();
    int heldCount() const { return int(m_held.size()); }

    bool holdAnswers = false;
    int lastTimeoutMs = 0; // the caller's deadline of the last operation, 0 for the store's own

    QHash<QString, QString> values;
    QString failReadsWith;  // non-empty: every read fails with this text
    QString failWritesWith; // non-empty: every write fails with this text
    bool neverAnswer = false;
    int reads = 0;
    int writes = 0;

private:
    QList<std::function<void()>> m_held;
};
