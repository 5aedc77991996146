/*
 * Keeps one API key in the credential store and hands it back through callbacks. A key still found
 * only in the preferences is copied into the credential store on the first read, then removed from
 * the preferences.
 */
#include "api_key_store.h"

#include "preference_keys.h"

#include "platform/credential_store.h"
#include "platform/preferences.h"

#include <QPointer>

void ApiKeyStore::read(QObject* context, ReadCallback done) {
    QPointer<QObject> guard(context);
    CredentialStore::instance()->readText(
        PrefKeys::n2yoApiKey, context,
        [guard, context, done](std::optional<QString> value, QString error) {
            // A credential store error is passed on at once, and the preferences are not read in
            // that case.
            if (!error.isEmpty()) {
                done(std::nullopt, error);
                return;
            }
            // A non-empty stored key wins, so the preferences are read only while the store holds
            // nothing usable.
            if (value && !value->isEmpty()) {
                done(value, QString());
                return;
            }
            std::optional<QString> legacy;
            // A preferences failure counts the same as no key there.
            try {
                legacy = Preferences::instance()->getString(PrefKeys::n2yoApiKey);
            } catch (const PreferencesError&) {
                legacy = std::nullopt;
            }
            if (!legacy || legacy->isEmpty()) {
                // Passes on the store's own answer, which may be absent or an empty text.
                done(value, QString());
                return;
            }
            const QString key = *legacy;
            // The preferences entry is removed only after the store reports a successful write, so
            // a failed move loses nothing.
            CredentialStore::instance()->writeText(
                PrefKeys::n2yoApiKey, key, context, [guard, done, key](QString writeError) {
                    if (writeError.isEmpty()) {
                        try {
                            Preferences::instance()->remove(PrefKeys::n2yoApiKey);
                        } catch (const PreferencesError&) {
                            // The key is safe in the credential store; a later read retries.
                        }
                    }
                    // The key is usable either way; it stays in the preferences until moved.
                    done(key, QString());
                });
        });
}

// Nothing goes to the preferences, and the store's error text reaches done unchanged.
void ApiKeyStore::write(const QString& key, QObject* context, WriteCallback done) {
    CredentialStore::instance()->writeText(PrefKeys::n2yoApiKey, key, context,
                                           [done](QString error) { done(error); });
}
