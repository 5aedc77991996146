/*
 * Tests GridConverter::parseLocation on grid locators of two to ten characters and on "latitude,
 * longitude" text, expecting the centre of the locator's cell or the coordinates as typed, and
 * nothing for anything else. gridToLatLon is checked to accept only the locator form.
 */
#include "app/locator/grid_converter.h"

#include "support/test_main.h"

#include <cmath>

class tst_GridConverter : public QObject {
    Q_OBJECT
private slots:
    void parseLocation_data();
    void parseLocation();
    void gridToLatLonTakesLocatorsOnly();
};

void tst_GridConverter::parseLocation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    // When false, each coordinate must be within 1e-9 of the expected value rather than equal to
    // it.
    QTest::addColumn<bool>("exact"); // false: within 1e-9

    // Locators: the centre of the square of each length.
    QTest::newRow("field AA") << "AA" << true << -85.0 << -170.0 << true;
    QTest::newRow("field RR") << "RR" << true << 85.0 << 170.0 << true;
    // JJ starts at 0, 0; a square is 1° by 2°, so JJ00 has its centre at 0.5, 1.0.
    QTest::newRow("square JJ00") << "JJ00" << true << 0.5 << 1.0 << true;
    // A subsquare is 1/24° by 1/12°, so the centre of JJ00aa is at half of each.
    QTest::newRow("subsquare JJ00aa") << "JJ00aa" << true << 1.0 / 48 << 1.0 / 24 << false;
    // Letters count the same in either case and blanks around the text are ignored.
    QTest::newRow("extended square")
        << "LL93eo33" << true << 23.5979166666666667 << 58.3625 << false;
    QTest::newRow("lower case") << "ll93eo33" << true << 23.5979166666666667 << 58.3625 << false;
    QTest::newRow("mixed case") << "lL93Eo33" << true << 23.5979166666666667 << 58.3625 << false;
    QTest::newRow("blanks around") << "  JJ00\t" << true << 0.5 << 1.0 << true;
    // Each further pair divides the cell: 1/240° by 1/120°, then 1/5760° by 1/2880°, so the centre
    // sits half of that from the corner.
    QTest::newRow("extended subsquare JJ00AA00AA")
        << "JJ00AA00AA" << true << 1.0 / 11520 << 1.0 / 5760 << false;
    // The last cell of all: its centre lies half a cell below 90 and 180.
    QTest::newRow("last square of all")
        << "RR99XX99XX" << true << 90.0 - 1.0 / 11520 << 180.0 - 1.0 / 5760 << false;
    // Coordinates, read as typed.
    QTest::newRow("coordinates") << "23.5880, 58.3829" << true << 23.588 << 58.3829 << true;
    QTest::newRow("blanks around both")
        << " 23.5880 ,  58.3829 " << true << 23.588 << 58.3829 << true;
    QTest::newRow("lower corner") << "-90,-180" << true << -90.0 << -180.0 << true;
    QTest::newRow("upper corner") << "90,180" << true << 90.0 << 180.0 << true;
    // Signs and exponents are read as numbers: +1.5e1 is 15.
    QTest::newRow("signs and exponent") << "+1.5e1,-2" << true << 15.0 << -2.0 << true;
    // Not a location.
    for (const char* text :
         {"",     "   ",    "91,0",  "0,181",  "-90.0001,0", "1,2,3",    "abc,1",        "1,",
          ",1",   "1 2,3",  "nan,0", "0,inf",  "JJ0",        "J",        "JJ00AA00AA00", "SS",
          "JJ0A", "JJ00YY", "0J00",  "JJ00A0", "JJ00AAAA",   "JJ00AA0X", "JJ 00",        "ÄA"})
        QTest::newRow(qPrintable(QString("rejects \"%1\"").arg(text)))
            << QString::fromUtf8(text) << false << 0.0 << 0.0 << true;
}

void tst_GridConverter::parseLocation() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(bool, exact);
    const auto result = GridConverter::parseLocation(text);
    QCOMPARE(result.has_value(), valid);
    // The zero coordinates of rejected rows are never read.
    if (!valid)
        return;
    if (exact) {
        QCOMPARE(result->latitude, latitude);
        QCOMPARE(result->longitude, longitude);
    } else {
        QVERIFY2(std::abs(result->latitude - latitude) < 1e-9,
                 qPrintable(QString::number(result->latitude, 'g', 17)));
        QVERIFY2(std::abs(result->longitude - longitude) < 1e-9,
                 qPrintable(QString::number(result->longitude, 'g', 17)));
    }
}

void tst_GridConverter::gridToLatLonTakesLocatorsOnly() {
    // gridToLatLon takes lower case and gives the same result as parseLocation, but refuses
    // coordinate text and blank input.
    QCOMPARE(GridConverter::gridToLatLon("jj00"), GridConverter::parseLocation("JJ00"));
    QVERIFY(!GridConverter::gridToLatLon("10,20"));
    QVERIFY(!GridConverter::gridToLatLon(""));
    QVERIFY(!GridConverter::gridToLatLon("  "));
}

SKELVOR_TEST_MAIN(tst_GridConverter)
#include "tst_grid_converter.moc"
