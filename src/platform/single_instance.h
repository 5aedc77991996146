#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One running instance per user: the first start holds a lock file in the runtime folder, and a
// second start finds it held and stops, so two processes never rewrite the same files.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath);
    // True when this process now holds the lock (a stale lock of a dead process is taken over).
    bool acquire();
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
