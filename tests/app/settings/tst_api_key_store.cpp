#include "support/temp_store.h"
#include "support/test_main.h"

#include "app/settings/api_key_store.h"
#include "app/settings/preference_keys.h"

namespace {

struct ReadAnswer {
    int answers = 0;
    std::optional<QString> key;
    QString error;
};

ReadAnswer readKey() {
    ReadAnswer a;
    QObject context;
    ApiKeyStore::read(&context, [&a](std::optional<QString> key, QString error) {
        ++a.answers;
        a.key = key;
        a.error = error;
    });
    (void)QTest::qWaitFor([&a] { return a.answers > 0; }, 5000);
    return a;
}

QString writeKey(const QString& key) {
    QString error = "no answer";
    int answers = 0;
    QObject context;
    ApiKeyStore::write(key, &context, [&](QString e) {
        ++answers;
        error = e;
    });
    (void)QTest::qWaitFor([&answers] { return answers > 0; }, 5000);
    return error;
}

// Answers reads at once but holds each write until the test releases it, so the test can look
// at the preferences while the credential write is still on its way.
class HeldWriteStore : public MemoryCredentialStore {
public:
    void writeText(const QString& name, const QString& value, QObject* context,
                   WriteCallback done) override {
        ++writes;
        pending = [this, name, value, done](const QString& error) {
            if (error.isEmpty())
                values.insert(name, value);
            done(error);
        };
        Q_UNUSED(context);
    }
    std::function<void(const QString&)> pending;
};

} // namespace

class tst_ApiKeyStore : public QObject {
    Q_OBJECT
private slots:
    void keyInCredentialStoreIsRead();
    void noKeyAnywhereIsNothing();
    void legacyKeyMovesToCredentialStore();
    void legacyKeyStaysUntilTheWriteSucceeded();
    void failedMigrationKeepsTheLegacyKey();
    void legacyCopyBesideAStoredKeyIsDropped();
    void readErrorReachesTheCaller();
    void writeReplacesTheKeyAndTheLegacyCopy();
    void failedWriteReachesTheCaller();
};

void tst_ApiKeyStore::keyInCredentialStoreIsRead() {
    TempStore store;
    store.credentials()->values.insert("n2yo_api_key", "ABCD-1234");
    const ReadAnswer a = readKey();
    QCOMPARE(a.answers, 1);
    QCOMPARE(a.error, QString());
    QCOMPARE(a.key, std::optional<QString>("ABCD-1234"));
    QCOMPARE(store.credentials()->writes, 0);
}

void tst_ApiKeyStore::noKeyAnywhereIsNothing() {
    TempStore store;
    const ReadAnswer a = readKey();
    QCOMPARE(a.answers, 1);
    QCOMPARE(a.error, QString());
    QVERIFY(!a.key.has_value() || a.key->isEmpty());
    QCOMPARE(store.credentials()->writes, 0);
}

void tst_ApiKeyStore::legacyKeyMovesToCredentialStore() {
    TempStore store;
    store.prefs()->setString(PrefKeys::n2yoApiKey, "OLD-KEY-42");
    store.prefs()->setBool(PrefKeys::darkModeEnabled, true);

    const ReadAnswer a = readKey();
    QCOMPARE(a.error, QString());
    QCOMPARE(a.key, std::optional<QString>("OLD-KEY-42"));
    QCOMPARE(store.credentials()->values.value("n2yo_api_key"), QString("OLD-KEY-42"));
    QVERIFY(!store.prefs()->containsKey(PrefKeys::n2yoApiKey));
    // Gone from the file as well, and nothing else went with it.
    auto file = store.reopen();
    QVERIFY(!file->containsKey(PrefKeys::n2yoApiKey));
    QCOMPARE(file->getBool(PrefKeys::darkModeEnabled), std::optional<bool>(true));
    QFile raw(store.prefs()->filePath());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains("OLD-KEY-42"));
}

void tst_ApiKeyStore::legacyKeyStaysUntilTheWriteSucceeded() {
    TempStore store;
    HeldWriteStore held;
    CredentialStore::setInstance(&held);
    store.prefs()->setString(PrefKeys::n2yoApiKey, "OLD-KEY-42");

    int answers = 0;
    QObject context;
    ApiKeyStore::read(&context, [&](std::optional<QString>, QString) { ++answers; });
    QTRY_VERIFY(held.pending);
    // The write is on its way, not done: the only copy must still be in the preferences.
    QCOMPARE(store.prefs()->getString(PrefKeys::n2yoApiKey), std::optional<QString>("OLD-KEY-42"));
    QCOMPARE(store.reopen()->getString(PrefKeys::n2yoApiKey), std::optional<QString>("OLD-KEY-42"));
    QCOMPARE(answers, 0);

    held.pending(QString());
    QCOMPARE(answers, 1);
    QVERIFY(!store.prefs()->containsKey(PrefKeys::n2yoApiKey));
    CredentialStore::setInstance(store.credentials());
}

void tst_ApiKeyStore::failedMigrationKeepsTheLegacyKey() {
    TempStore store;
    store.prefs()->setString(PrefKeys::n2yoApiKey, "OLD-KEY-42");
    store.credentials()->failWritesWith = "The desktop's secret store is unavailable or locked";

    const ReadAnswer a = readKey();
    // The key still works for this session...
    QCOMPARE(a.error, QString());
    QCOMPARE(a.key, std::optional<QString>("OLD-KEY-42"));
    // ...and is not lost: it stays where it was until a write succeeds.
    QCOMPARE(store.credentials()->writes, 1);
    QCOMPARE(store.reopen()->getString(PrefKeys::n2yoApiKey), std::optional<QString>("OLD-KEY-42"));

    // Once the credential store works again, the next read finishes the move.
    store.credentials()->failWritesWith.clear();
    QCOMPARE(readKey().key, std::optional<QString>("OLD-KEY-42"));
    QCOMPARE(store.credentials()->values.value("n2yo_api_key"), QString("OLD-KEY-42"));
    QVERIFY(!store.reopen()->containsKey(PrefKeys::n2yoApiKey));
}

void tst_ApiKeyStore::legacyCopyBesideAStoredKeyIsDropped() {
    // A migration whose credential write succeeded but whose preferences write failed leaves
    // the key in both places; the next read must not keep the clear copy for ever.
    TempStore store;
    store.prefs()->setString(PrefKeys::n2yoApiKey, "OLD-KEY-42");
    store.credentials()->values.insert("n2yo_api_key", "OLD-KEY-42");

    const ReadAnswer a = readKey();
    QCOMPARE(a.key, std::optional<QString>("OLD-KEY-42"));
    QVERIFY(!store.reopen()->containsKey(PrefKeys::n2yoApiKey));
    QCOMPARE(store.credentials()->writes, 0);
}

void tst_ApiKeyStore::readErrorReachesTheCaller() {
    TempStore store;
    store.prefs()->setString(PrefKeys::n2yoApiKey, "OLD-KEY-42");
    store.credentials()->failReadsWith = "locked";

    const ReadAnswer a = readKey();
    QCOMPARE(a.answers, 1);
    QCOMPARE(a.error, QString("locked"));
    QVERIFY(!a.key.has_value());
    // Nothing is moved or removed on a store that could not even be read.
    QCOMPARE(store.credentials()->writes, 0);
    QVERIFY(store.reopen()->containsKey(PrefKeys::n2yoApiKey));
}

void tst_ApiKeyStore::writeReplacesTheKeyAndTheLegacyCopy() {
    // The reset writes the empty key; a legacy copy must not come back in its place.
    TempStore store;
    store.prefs()->setString(PrefKeys::n2yoApiKey, "OLD-KEY-42");
    store.credentials()->failWritesWith = "locked";
    QCOMPARE(readKey().key, std::optional<QString>("OLD-KEY-42")); // migration failed
    store.credentials()->failWritesWith.clear();

    QCOMPARE(writeKey(QString()), QString());
    QCOMPARE(store.credentials()->values.value("n2yo_api_key", "absent"), QString());
    QVERIFY(!store.reopen()->containsKey(PrefKeys::n2yoApiKey));
    const ReadAnswer a = readKey();
    QCOMPARE(a.error, QString());
    QVERIFY(!a.key.has_value() || a.key->isEmpty());

    QCOMPARE(writeKey("NEW-KEY"), QString());
    QCOMPARE(readKey().key, std::optional<QString>("NEW-KEY"));
}

void tst_ApiKeyStore::failedWriteReachesTheCaller() {
    TempStore store;
    store.prefs()->setString(PrefKeys::n2yoApiKey, "OLD-KEY-42");
    store.credentials()->failWritesWith = "locked";
    QCOMPARE(writeKey("NEW-KEY"), QString("locked"));
    // The old key is the only one there is; it stays.
    QCOMPARE(store.reopen()->getString(PrefKeys::n2yoApiKey), std::optional<QString>("OLD-KEY-42"));
}

SKELVOR_TEST_MAIN(tst_ApiKeyStore)
#include "tst_api_key_store.moc"
