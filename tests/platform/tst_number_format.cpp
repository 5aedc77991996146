/*
 * Checks that NumberFormat::fixed rounds to a fixed count of decimals with ties going away from
 * zero, for both signs.
 */
#include "platform/number_format.h"

#include "support/test_main.h"

class tst_NumberFormat : public QObject {
    Q_OBJECT
private slots:
    void fixedDecimalsRoundTiesAwayFromZero_data();
    void fixedDecimalsRoundTiesAwayFromZero();
};

void tst_NumberFormat::fixedDecimalsRoundTiesAwayFromZero_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("2.25") << 2.25 << 1 << "2.3";
    QTest::newRow("2.5") << 2.5 << 0 << "3";
    QTest::newRow("-2.5") << -2.5 << 0 << "-3";
    QTest::newRow("0.125") << 0.125 << 2 << "0.13";
    // The double nearest 1.005 is slightly below it, so it rounds down.
    QTest::newRow("1.005 lies below the tie") << 1.005 << 2 << "1.00";
    // Rounding 9.96 up carries into a new digit, giving 10.0.
    QTest::newRow("carry") << 9.96 << 1 << "10.0";
    // A negative value that rounds to zero prints with no minus sign.
    QTest::newRow("minus zero") << -0.04 << 1 << "0.0";
    QTest::newRow("408.4") << 408.4 << 0 << "408";
    QTest::newRow("7.66") << 7.66 << 1 << "7.7";
}

void tst_NumberFormat::fixedDecimalsRoundTiesAwayFromZero() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::fixed(value, decimals), text);
}

SKELVOR_TEST_MAIN(tst_NumberFormat)
#include "tst_number_format.moc"
