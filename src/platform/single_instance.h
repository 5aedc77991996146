#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One running instance per user: the first start holds a lock file in the runtime folder, and a
// second start finds it held and stops, so two processes never rewrite the same files. The
// holder also listens on a private socket beside the lock, through which a second start asks it
// to bring its window forward before that second start exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& lockPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds the lock (a stale lock of a dead process is taken over);
    // it then listens for activation requests.
    bool acquire();
    // From a second start: asks the holder of the lock to show its window. False when no
    // running instance could be reached within `timeoutMs`.
    bool requestActivation(int timeoutMs = 2000);

    QString socketPath() const { return m_socketPath; }
    static QString defaultLockPath();

signals:
    // A second start asked for the window.
    void activationRequested();

private:
    void listen();
    void onNewConnection();

    std::unique_ptr<QLockFile> m_lock;
    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
