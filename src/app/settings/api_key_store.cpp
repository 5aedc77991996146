#include "app/settings/api_key_store.h"
#include "app/log_categories.h"

#include "app/settings/preference_keys.h"

#include "platform/credential_store.h"
#include "platform/preferences.h"

#include <QPointer>

namespace {

std::optional<QString> legacyKey() {
    try {
        return Preferences::instance()->getString(PrefKeys::n2yoApiKey);
    } catch (const PreferencesError& e) {
        // Not a text: nothing that an earlier release could have stored.
        qCWarning(lcSettings) << "An old key entry could not be read:" << e.what();
        return std::nullopt;
    }
}

// Called only once the credential store holds the key: from then on a copy in the preferences
// file is a secret in clear and must go.
void dropLegacyKey() {
    try {
        Preferences::instance()->remove(PrefKeys::n2yoApiKey);
    } catch (const PreferencesError& e) {
        // The file could not be rewritten; the next read or write tries again.
        qCWarning(lcSettings) << "The old key entry could not be removed:" << e.what();
    }
}

} // namespace

void ApiKeyStore::read(QObject* context, ReadCallback done, int timeoutMs) {
    QPointer<QObject> guard(context);
    CredentialStore::instance()->readTextWithin(
        PrefKeys::n2yoApiKey, timeoutMs, context,
        [guard, context, done, timeoutMs](std::optional<QString> value, QString error) {
            if (!error.isEmpty()) {
                done(std::nullopt, error);
                return;
            }
            const std::optional<QString> legacy = legacyKey();
            if (value && !value->isEmpty()) {
                // A copy left behind by a migration whose clean-up failed.
                if (legacy)
                    dropLegacyKey();
                done(value, QString());
                return;
            }
            if (!legacy || legacy->isEmpty()) {
                done(value, QString());
                return;
            }
            const QString key = *legacy;
            CredentialStore::instance()->writeTextWithin(PrefKeys::n2yoApiKey, key, timeoutMs,
                                                         context,
                                                         [guard, done, key](QString writeError) {
                                                             if (writeError.isEmpty())
                                                                 dropLegacyKey();
                                                             // The key is usable either way; it
                                                             // stays in the preferences until
                                                             // moved.
                                                             done(key, QString());
                                                         });
        });
}

void ApiKeyStore::write(const QString& key, QObject* context, WriteCallback done, int timeoutMs) {
    CredentialStore::instance()->writeTextWithin(PrefKeys::n2yoApiKey, key, timeoutMs, context,
                                                 [done](QString error) {
                                                     // A key that an earlier release left in the
                                                     // preferences would otherwise come back on the
                                                     // next read in place of an empty key.
                                                     if (error.isEmpty() && legacyKey())
                                                         dropLegacyKey();
                                                     done(error);
                                                 });
}
