/*
 * Tests the preferences store through a TempStore, whose reopen reads the same file into a new
 * store, so every check of persistence goes through the disk. Values must keep their type and
 * exact value, a read of the wrong type must throw PreferencesError naming the key, and every
 * write must replace the file whole with owner-only permissions. Failed writes, damaged files kept
 * aside and a data folder that cannot be made show that in-memory values keep working while the
 * file does not.
 */
#include "support/temp_store.h"
#include "support/test_main.h"

#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

class tst_Preferences : public QObject {
    Q_OBJECT
private slots:
    void typesSurviveAReopen();
    void wrongTypeReadRaises_data();
    void wrongTypeReadRaises();
    void clearRemovesEveryKey();
    void fileIsPrivateAndWholeAfterEachWrite();
    void looseFileIsMadePrivateOnTheNextWrite();
    void failedWriteRaisesButMemoryHoldsTheValue();
    void unreadableFileIsKeptAside();
    void withoutADataFolderValuesStayInMemory();
};

void tst_Preferences::typesSurviveAReopen() {
    TempStore store;
    auto* p = store.prefs();
    // Zero stored as a real must come back as Real, not as an integer.
    p->setDouble("real_zero", 0.0);
    p->setDouble("real", 23.5);
    p->setInt("int", 5);
    // 2^53 + 1 has no exact double, so it must be kept as an integer all the way through.
    p->setInt("big", 9007199254740993LL);
    p->setBool("flag", false);
    p->setString("text", "LL93eo33");
    // The empty string in the middle must keep its place.
    p->setStringList("list", {"a", "", "c"});

    auto again = store.reopen();
    QCOMPARE(again->typeOf("real_zero"), Preferences::Type::Real);
    QCOMPARE(again->getDouble("real_zero"), std::optional<double>(0.0));
    QCOMPARE(again->getDouble("real"), std::optional<double>(23.5));
    QCOMPARE(again->getInt("int"), std::optional<qint64>(5));
    QCOMPARE(again->getInt("big"), std::optional<qint64>(9007199254740993LL));
    QCOMPARE(again->getBool("flag"), std::optional<bool>(false));
    QCOMPARE(again->getString("text"), std::optional<QString>("LL93eo33"));
    QCOMPARE(again->getStringList("list"), std::optional<QStringList>({"a", "", "c"}));
    QVERIFY(!again->getString("absent").has_value());
}

void tst_Preferences::wrongTypeReadRaises_data() {
    QTest::addColumn<QString>("read");
    // The stored 0.0 is a whole number, yet reading it as an int must still throw.
    QTest::newRow("real read as int") << "int";
    QTest::newRow("real read as bool") << "bool";
    QTest::newRow("real read as text") << "text";
    QTest::newRow("real read as list") << "list";
}

void tst_Preferences::wrongTypeReadRaises() {
    QFETCH(QString, read);
    TempStore store;
    store.prefs()->setDouble("min_pass_angle", 0.0);
    auto again = store.reopen();
    bool raised = false;
    try {
        if (read == "int")
            again->getInt("min_pass_angle");
        else if (read == "bool")
            again->getBool("min_pass_angle");
        else if (read == "text")
            again->getString("min_pass_angle");
        else
            again->getStringList("min_pass_angle");
    } catch (const PreferencesError& e) {
        raised = true;
        // The message must name the key that was read.
        QVERIFY(e.message().contains("min_pass_angle"));
    }
    QVERIFY(raised);
}

void tst_Preferences::clearRemovesEveryKey() {
    TempStore store;
    store.prefs()->setBool("a", true);
    store.prefs()->setStringList("b", {"x"});
    store.prefs()->clear();
    QVERIFY(store.prefs()->getKeys().isEmpty());
    // Clearing must reach the file, not just memory.
    QVERIFY(store.reopen()->getKeys().isEmpty());
}

void tst_Preferences::fileIsPrivateAndWholeAfterEachWrite() {
    TempStore store;
    // Twenty writes give twenty chances to catch a partly written file.
    for (int i = 0; i < 20; ++i) {
        store.prefs()->setInt("count", i);
        // The file is replaced whole: it always decodes, never half written.
        QCOMPARE(store.reopen()->getInt("count"), std::optional<qint64>(i));
    }
    const QFileInfo info(store.prefs()->filePath());
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                   QFile::WriteOther),
             QFile::Permissions());
    // No temporary file is left beside it.
    QCOMPARE(info.dir().entryList(QDir::Files), QStringList{"preferences.json"});
}

void tst_Preferences::looseFileIsMadePrivateOnTheNextWrite() {
    // A file left readable by others (copied in, or written by another program) is not kept so.
    TempStore store;
    store.prefs()->setString("default_callsign", "DL1ABC");
    QFile file(store.prefs()->filePath());
    // Loosened by hand so that group and others can read it.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                QFile::ReadOther));
    auto again = store.reopen();
    QCOMPARE(again->getString("default_callsign"), std::optional<QString>("DL1ABC"));
    // Any write restores owner-only permissions.
    again->setBool("dark_mode_enabled", true);
    QCOMPARE(QFileInfo(file).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

void tst_Preferences::failedWriteRaisesButMemoryHoldsTheValue() {
    TempStore store;
    store.prefs()->setString("kept", "old");
    // A non-empty text here makes the next write fail with it.
    store.prefs()->failWritesWith = "disk full";
    QVERIFY_THROWS_EXCEPTION(PreferencesError, store.prefs()->setString("kept", "new"));
    // Memory holds the new value although the write threw, while the file keeps the old one.
    QCOMPARE(store.prefs()->getString("kept"), std::optional<QString>("new"));
    QCOMPARE(store.reopen()->getString("kept"), std::optional<QString>("old"));
}

void tst_Preferences::unreadableFileIsKeptAside() {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.json");
    // The QFile closes when the lambda returns, so the bytes are on disk before Preferences opens
    // the path.
    auto plant = [&](const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    plant("{ not json");
    {
        Preferences p(path);
        QVERIFY(p.getKeys().isEmpty());
        // Text that is not JSON is moved to .corrupt and the store starts empty.
        QCOMPARE(p.setAsidePath(), path + ".corrupt");
    }
    // A second damaged file must not replace the copy kept from the first.
    plant("[\"an array, not an object\"]");
    // The first store's block has ended, so this one opens the newly planted file.
    Preferences p(path);
    // Valid JSON that is not an object is also set aside, under the next free name.
    QCOMPARE(p.setAsidePath(), path + ".corrupt.1");
    QFile first(path + ".corrupt");
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("{ not json"));
    QVERIFY(QFile::exists(path + ".corrupt.1"));
    QVERIFY(!QFile::exists(path));
}

void tst_Preferences::withoutADataFolderValuesStayInMemory() {
    // A file where the application-data folder should be: the folder cannot be made.
    const QString folder = AppPaths::appDataFolderPath();
    // The parent is made so the blocking file can be created where the folder should go.
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // The warning must be registered before the call that emits it; an expected message that never
    // comes fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be created"));
    Preferences* store = Preferences::instance();
    QVERIFY(!store->isPersistent());
    QVERIFY(store->filePath().isEmpty()); // never "/preferences.json"
    store->setString("default_callsign", "QX7ZRV");
    store->setDouble("min_pass_angle", 12.5);
    QCOMPARE(store->getString("default_callsign"), std::optional<QString>("QX7ZRV"));
    QCOMPARE(store->getDouble("min_pass_angle"), std::optional<double>(12.5));
    store->clear();
    QVERIFY(store->getKeys().isEmpty());
    QCOMPARE(QFileInfo(folder).isFile(), true); // nothing written in its place
    QVERIFY(!QFile::exists("/preferences.json"));
    // The blocking file is removed so later runs can create the folder.
    QFile::remove(folder);
}

SKELVOR_TEST_MAIN(tst_Preferences)
#include "tst_preferences.moc"
