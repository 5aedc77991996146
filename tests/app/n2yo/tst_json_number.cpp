/*
 * Checks JsonNumber against a table of doubles and their expected text. A finite value prints in
 * its shortest round-trip form and always keeps a fraction part, even for whole numbers and
 * negative zero. It never uses an exponent, even at 1e-7 or 1e21. NaN and infinity come out as the
 * words NaN and Infinity.
 */
#include "app/n2yo/json_number.h"

#include "support/test_main.h"

#include <cmath>
#include <limits>

class tst_JsonNumber : public QObject {
    Q_OBJECT
private slots:
    void shortestRoundTripWithFraction_data();
    void shortestRoundTripWithFraction();
};

void tst_JsonNumber::shortestRoundTripWithFraction_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 45.0 << "45.0";
    QTest::newRow("zero") << 0.0 << "0.0";
    QTest::newRow("negative zero") << -0.0 << "-0.0";
    QTest::newRow("short fraction") << 123.25 << "123.25";
    QTest::newRow("negative") << -33.8688 << "-33.8688";
    QTest::newRow("seventeen digits") << 23.597916666666666 << "23.597916666666666";
    // 0.1 + 0.2 is not exactly 0.3 in binary, so all 17 significant digits are needed to read back
    // the same double.
    QTest::newRow("sum that does not round") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("tiny, no exponent") << 1e-7 << "0.0000001";
    QTest::newRow("huge, no exponent") << 1e21 << "1000000000000000000000.0";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
}

void tst_JsonNumber::shortestRoundTripWithFraction() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(JsonNumber::toText(value), text);
    // Only finite values are parsed back: NaN never compares equal to itself, and the infinity
    // words are not a round-trip check.
    if (std::isfinite(value))
        QCOMPARE(std::stod(JsonNumber::toStdString(value)), value);
}

SKELVOR_TEST_MAIN(tst_JsonNumber)
#include "tst_json_number.moc"
