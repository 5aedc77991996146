#pragma once

#include "platform/credential_store.h"
#include "platform/preferences.h"
#include "platform/secret_service_probe.h"

#include <QTemporaryDir>

#include <memory>

// A preferences store in a temporary folder that can be told to fail its writes, installed as
// the application's store for the lifetime of the fixture, with a memory credential store and a
// Secret Service probe of fixed answer beside it.
class TestPreferences : public Preferences {
    Q_OBJECT
public:
    using Preferences::Preferences;
    QString failWritesWith;  // non-empty: every write fails with this text
    QStringList writtenKeys; // every key written, in order (clear() records "<clear>")

protected:
    QString writeFile(const QByteArray& bytes) override;
};

class TempStore {
public:
    TempStore();
    ~TempStore();
    TestPreferences* prefs() const { return m_prefs.get(); }
    MemoryCredentialStore* credentials() const { return m_credentials.get(); }
    // Stands for the Secret Service beside the memory store: there and unlocked unless told.
    FixedSecretServiceProbe* keyring() const { return m_keyring.get(); }
    // A second store over the same file, as the next start of the application would read it.
    std::unique_ptr<Preferences> reopen() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestPreferences> m_prefs;
    std::unique_ptr<MemoryCredentialStore> m_credentials;
    std::unique_ptr<FixedSecretServiceProbe> m_keyring;
};
