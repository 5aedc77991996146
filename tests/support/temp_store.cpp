/*
 * Builds a preferences store over a file in a temporary folder, plus memory credential and keyring
 * objects. It installs all three as the process-wide instances for the fixture's lifetime, logs
 * each changed key into writtenKeys, and clears the instances again in the destructor.
 */
#include "temp_store.h"

QString TestPreferences::writeFile(const QByteArray& bytes) {
    // A non-empty failure text returns before the base write, so the file on disk keeps its
    // earlier content.
    if (!failWritesWith.isEmpty())
        return failWritesWith;
    return Preferences::writeFile(bytes);
}

TempStore::TempStore()
    : m_prefs(std::make_unique<TestPreferences>(m_dir.filePath("prefs/preferences.json"))),
      m_credentials(std::make_unique<MemoryCredentialStore>()),
      m_keyring(std::make_unique<FixedSecretServiceProbe>()) {
    Preferences::setInstance(m_prefs.get());
    CredentialStore::setInstance(m_credentials.get());
    SecretServiceProbe::setInstance(m_keyring.get());
    QObject::connect(m_prefs.get(), &Preferences::changed, m_prefs.get(),
                     [p = m_prefs.get()](const QString& key) {
                         p->writtenKeys << (key.isEmpty() ? QStringLiteral("<clear>") : key);
                     });
}

TempStore::~TempStore() {
    // Reset before the members are destroyed, so no global pointer outlives its object.
    Preferences::setInstance(nullptr);
    CredentialStore::setInstance(nullptr);
    SecretServiceProbe::setInstance(nullptr);
}

std::unique_ptr<Preferences> TempStore::reopen() const {
    return std::make_unique<Preferences>(m_prefs->filePath());
}
