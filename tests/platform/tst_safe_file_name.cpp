/*
 * Tests the two guards that turn free text into file names. safeFileComponent replaces characters
 * unsafe in a file name with underscores and cuts the result to at most 100 bytes of UTF-8.
 * SafeFileName::pathInFolder joins a name to a folder, or returns an empty string when the name
 * would leave that folder. Catalogue names must come back untouched. Table rows cover separators,
 * control characters and leading dots, and the length test traces cuts through two-byte characters
 * and surrogate pairs.
 */
#include "platform/safe_file_name.h"

#include "app/catalogue/satellite_defaults.h"

#include "support/test_main.h"

class tst_SafeFileName : public QObject {
    Q_OBJECT
private slots:
    void catalogueNamesPassUnchanged();
    void unsafeCharactersBecomeUnderscores_data();
    void unsafeCharactersBecomeUnderscores();
    void lengthIsHeldWithoutSplittingCharacters();
    void pathStaysInItsFolder_data();
    void pathStaysInItsFolder();
};

void tst_SafeFileName::catalogueNamesPassUnchanged() {
    // The count pins the catalogue at 50 names, so adding or removing a satellite fails here until
    // the number is changed; each name must survive unchanged both as written and upper-cased.
    QCOMPARE(supportedSatellites.size(), 50);
    for (const QString& name : supportedSatellites) {
        QCOMPARE(safeFileComponent(name), name);
        QCOMPARE(safeFileComponent(name.toUpper()), name.toUpper());
    }
}

void tst_SafeFileName::unsafeCharactersBecomeUnderscores_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Every slash becomes an underscore and only the leading dot is replaced: "../../etc/passwd"
    // keeps its other four dots and gives "_._.._etc_passwd".
    QTest::newRow("slash") << "../../etc/passwd"
                           << "_._.._etc_passwd";
    QTest::newRow("backslash") << "A\\B"
                               << "A_B";
    QTest::newRow("nul") << QString("A") + QChar(0) + "B"
                         << "A_B";
    QTest::newRow("line feed and tab") << "A\nB\tC\r"
                                       << "A_B_C_";
    // DEL (0x7f) and the C1 control 0x85 are each replaced by one underscore, so "A" plus both
    // gives "A__".
    QTest::newRow("delete and C1") << QString("A") + QChar(0x7f) + QChar(0x85) << "A__";
    QTest::newRow("leading dot") << ".hidden"
                                 << "_hidden";
    // Replacing the first dot turns ".." into "_.", which no longer names the parent folder.
    QTest::newRow("dot dot") << ".."
                             << "_.";
    QTest::newRow("inner dots stay") << "A.B..C"
                                     << "A.B..C";
    QTest::newRow("blanks and brackets stay") << "LILACSAT-2 (CAS-3H)"
                                              << "LILACSAT-2 (CAS-3H)";
    QTest::newRow("non-ASCII stays") << "Ørsted °"
                                     << "Ørsted °";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_SafeFileName::unsafeCharactersBecomeUnderscores() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(safeFileComponent(name), expected);
}

void tst_SafeFileName::lengthIsHeldWithoutSplittingCharacters() {
    // ASCII letters are one byte each, so 150 of them are cut to exactly 100.
    QCOMPARE(safeFileComponent(QString(150, 'A')), QString(100, 'A'));
    // "é" is two bytes: 50 of them fill the 100 bytes, one ASCII letter more leaves room for 49.
    QCOMPARE(safeFileComponent(QString(80, QChar(0xe9))), QString(50, QChar(0xe9)));
    const QString shifted = safeFileComponent("A" + QString(80, QChar(0xe9)));
    QCOMPARE(shifted, "A" + QString(49, QChar(0xe9)));
    // One byte for "A" plus 49 two-byte letters is 99 bytes; a 50th would make 101, over the
    // limit.
    QVERIFY(shifted.toUtf8().size() <= 100);
    // A four-byte character (a surrogate pair in UTF-16) is kept whole or left out whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9B\xB0");
    QString many;
    for (int i = 0; i < 30; ++i)
        many += emoji;
    const QString cut = safeFileComponent("AA" + many);
    // After the two ASCII bytes, 98 bytes remain, which hold 24 whole four-byte characters (96
    // bytes) for 98 in all; a 25th would need 102.
    QCOMPARE(cut.toUtf8().size(), 2 + 24 * 4);
    // A UTF-8 round trip that gives back the same string shows that no half of a surrogate pair
    // was left at the cut.
    QVERIFY(QString::fromUtf8(cut.toUtf8()) == cut);
    // A lone surrogate has no UTF-8 form and is replaced.
    QCOMPARE(safeFileComponent(QString("A") + QChar(0xd800)), "A_");
}

void tst_SafeFileName::pathStaysInItsFolder_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "ISS_pass.ics"
                           << "/tmp/x/ISS_pass.ics";
    QTest::newRow("blanks") << "LILACSAT-2 (CAS-3H)_pass.ics"
                            << "/tmp/x/LILACSAT-2 (CAS-3H)_pass.ics";
    QTest::newRow("nameless") << "_pass.ics"
                              << "/tmp/x/_pass.ics";
    // A name that climbs out, names "." or "..", is empty or holds a separator gets an empty path,
    // which marks it as refused.
    QTest::newRow("up") << "../y"
                        << "";
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("separator") << "a/b"
                               << "";
}

void tst_SafeFileName::pathStaysInItsFolder() {
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(SafeFileName::pathInFolder("/tmp/x", fileName), expected);
    // With or without a trailing slash on the folder, the joined path has a single separator.
    QCOMPARE(SafeFileName::pathInFolder("/tmp/x/", fileName), expected);
}

SKELVOR_TEST_MAIN(tst_SafeFileName)
#include "tst_safe_file_name.moc"
