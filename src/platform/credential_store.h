#pragma once

#include <QHash>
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

    static QString unavailableText(const QString& reason);
    static QString timeoutText();

private:
    int m_timeoutMs;
};

// An in-memory store for tests: it can be told to fail, or never to answer.
class MemoryCredentialStore : public CredentialStore {
    Q_OBJECT
public:
    using CredentialStore::CredentialStore;

    void readText(const QString& name, QObject* context, ReadCallback done) override;
    void writeText(const QString& name, const QString& value, QObject* context,
                   WriteCallback done) override;

    QHash<QString, QString> values;
    QString failReadsWith;  // non-empty: every read fails with this text
    QString failWritesWith; // non-empty: every write fails with this text
    bool neverAnswer = false;
    int reads = 0;
    int writes = 0;
};
