#include "single_instance.h"

#include "app_paths.h"

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath)) {
    // A crashed instance leaves its lock behind; QLockFile recognises a dead owner's lock.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire() { return m_lock->tryLock(0); }

QString SingleInstance::defaultLockPath() {
    return AppPaths::runtimeFolder() + "/" + AppPaths::kAppId + ".lock";
}
