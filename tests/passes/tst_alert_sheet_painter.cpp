/*
 * Checks AlertSheetPainter, which lays out the alert list as a header, one card per alert and a
 * footer, and paints that layout for BandedPngCapture. The layout tests read the computed chips,
 * text lines, conflict levels and rectangles. The rendering tests capture the sheet to a PNG at
 * three device pixels per sheet unit, 1800 pixels wide, in the light and dark schemes and sample
 * pixels. Local time is Berlin and now is fixed at 21:30 on 4 March, so the countdowns and UTC
 * dates are fixed.
 */
#include "passes/alert_sheet_painter.h"

#include "app/theme/global_flags.h"
#include "platform/banded_png_capture.h"

#include "support/local_zone.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <memory>

namespace {

// 21:30 in Berlin.
const QDateTime kNow(QDate(2025, 3, 4), QTime(21, 30), Qt::LocalTime);

// The defaults give a pass 9m 5s long, so LOS is AOS + 545 s, with a 5-minute lead.
ScheduledNotification alertAt(const QDateTime& aos, const QString& name = "ISS",
                              const QString& duration = "9m 5s") {
    ScheduledNotification a;
    a.id = "1";
    a.satelliteName = name;
    a.aosTime = aos;
    a.maxElevation = 49.96;
    a.aosAzimuth = 120;
    a.losAzimuth = 240;
    a.duration = duration;
    a.minutesBefore = 5;
    return a;
}

// The second alert, XY-1 at 00:15, starts inside the first pass, which runs 00:10 to 00:19:05, so
// it is the red one. The third, at 01:10, is clear of the second.
QList<ScheduledNotification> threeAlerts() {
    const QDateTime midnight(QDate(2025, 3, 5), QTime(0, 10), Qt::LocalTime);
    return {alertAt(midnight), alertAt(midnight.addSecs(300), "XY-1"),
            alertAt(midnight.addSecs(3600), "AO-91")};
}

// Renders the sheet band by band into an in-memory PNG and decodes it. bandBytes caps the size of
// each band, so a smaller value means more bands. The finished signal's first argument is an error
// text, empty on success. A timeout or an error gives a null QImage.
QImage capture(const AlertSheetPainter& sheet, qint64 bandBytes) {
    BandedPngCapture c(
        sheet.size(), AlertSheetPainter::kPixelRatio,
        [&sheet](QPainter& p, const QRectF& band) { sheet.paint(p, band); }, false);
    c.setBandBytes(bandBytes);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSignalSpy done(&c, &BandedPngCapture::finished);
    c.start(&buffer);
    if (!done.wait(30000) || !done.first().first().toString().isEmpty())
        return QImage();
    return QImage::fromData(buffer.data(), "PNG");
}

// Sets the global isDarkMode for the object's lifetime and restores the earlier value when
// destroyed, so a scheme cannot leak into later tests.
struct Scheme {
    explicit Scheme(bool dark) : m_old(isDarkMode) { isDarkMode = dark; }
    ~Scheme() { isDarkMode = m_old; }
    bool m_old;
};

} // namespace

class tst_AlertSheetPainter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }

    void cardsInUtcWithTheirLevels();
    void headerCountsAlerts();
    void bothSchemesAt1800Pixels_data();
    void bothSchemesAt1800Pixels();
    void smallBandsEqualOneBand();

private:
    std::unique_ptr<LocalZone> m_zone;
};

void tst_AlertSheetPainter::cardsInUtcWithTheirLevels() {
    const AlertSheetPainter sheet(threeAlerts(), kNow);
    const auto& cards = sheet.cards();
    QCOMPARE(cards.size(), 3);
    // 00:10 local is 23:10 UTC of the day before.
    const AlertSheetPainter::Card& first = cards.first();
    QCOMPARE(first.leftChips, (QStringList{"#1", "ISS", "Max: 50.0°", "Good"}));
    // The right chips show the UTC date, the countdown from 21:30 to 00:10 (2h 40m) and a note
    // that the times are UTC. The LOS lines add 9m 5s to 23:10:00.
    QCOMPARE(first.rightChips, (QStringList{"04-03-2025", "2h 40m", "UTC Time"}));
    QCOMPARE(first.aosLines, (QStringList{"23:10:00", "120.0° SE", "TX: 145.990"}));
    QCOMPARE(first.losLines, (QStringList{"23:19:05", "240.0° SW", "RX: 437.800"}));
    QCOMPARE(first.durationLines, (QStringList{"9m 5s", "Mode: FM", "Tone: 67.0"}));
    QCOMPARE(first.level, "green");
    // Inside the first pass: red; no preset: no TX, RX, Mode or Tone lines.
    QCOMPARE(cards.at(1).level, "red");
    QCOMPARE(cards.at(1).aosLines, (QStringList{"23:15:00", "120.0° SE"}));
    QCOMPARE(cards.at(1).durationLines, QStringList{"9m 5s"});
    QCOMPARE(cards.at(2).leftChips.first(), "#3");
    QCOMPARE(cards.at(2).level, "green");

    // The gaps, in sheet units: 16 between the header and the first card, 12 between cards, 12
    // plus 8 before the footer and 24 below it. The total height is rounded up. Each card is 552
    // wide.
    const auto& rects = sheet.cardRects();
    QCOMPARE(rects.first().top(), sheet.headerRect().bottom() + 16);
    QCOMPARE(rects.at(1).top(), rects.at(0).bottom() + 12);
    QCOMPARE(sheet.footerRect().top(), rects.at(2).bottom() + 12 + 8);
    QCOMPARE(qreal(sheet.size().height()), std::ceil(sheet.footerRect().bottom() + 24));
    QVERIFY(!cards.at(0).twoChipRows && !cards.at(1).twoChipRows);
    QVERIFY(rects.at(1).height() < rects.at(0).height());
    QCOMPARE(rects.first().width(), 552.0);
    // Chips that do not fit beside each other take a second row.
    const AlertSheetPainter wide({alertAt(kNow.addSecs(3600), "A VERY LONG SATELLITE NAME-1")},
                                 kNow);
    QVERIFY(wide.cards().first().twoChipRows);
    // The expected height is card 1's plus 26 for the second chip row and 6 for its gap.
    QCOMPARE(wide.cardRects().first().height(), rects.at(1).height() + 26 + 6);
}

// The count caption is singular for one alert. The export date is the given now, with the month
// abbreviated and a 24-hour time.
void tst_AlertSheetPainter::headerCountsAlerts() {
    QCOMPARE(AlertSheetPainter(threeAlerts().mid(0, 1), kNow).countText(), "1 Active Alert");
    QCOMPARE(AlertSheetPainter(threeAlerts(), kNow).countText(), "3 Active Alerts");
    QCOMPARE(AlertSheetPainter(threeAlerts(), kNow).exportDateText(), "Mar 04, 2025 21:30");
}

void tst_AlertSheetPainter::bothSchemesAt1800Pixels_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Pixel positions are sheet coordinates times three. The corner pixel at (2, 2) is the background:
// an exact colour in dark mode, within 4 in red and blue in light mode. Each card's bar is sampled
// 2.5 units inside its left edge, at its vertical centre.
void tst_AlertSheetPainter::bothSchemesAt1800Pixels() {
    QFETCH(bool, dark);
    Scheme scheme(dark);
    const AlertSheetPainter sheet(threeAlerts(), kNow);
    QCOMPARE(sheet.darkScheme(), dark);
    const QImage image = capture(sheet, BandedPngCapture::kDefaultBandBytes);
    QCOMPARE(image.size(), QSize(1800, sheet.size().height() * 3));
    const QRgb corner = image.pixel(2, 2);
    if (dark)
        QCOMPARE(corner, qRgb(0x1E, 0x2D, 0x3C));
    else
        QVERIFY(qAbs(qRed(corner) - 0x19) < 4 && qAbs(qBlue(corner) - 0xD2) < 4);
    // The conflict bar of the second card: red at 60 % over the card.
    const QRectF card = sheet.cardRects().at(1);
    const QRgb bar = image.pixel(int((card.left() + 2.5) * 3), int(card.center().y() * 3));
    QVERIFY2(qRed(bar) > qGreen(bar) + 40 && qRed(bar) > qBlue(bar) + 25,
             qPrintable(QColor(bar).name()));
    const QRectF green = sheet.cardRects().at(0);
    const QRgb greenBar = image.pixel(int((green.left() + 2.5) * 3), int(green.center().y() * 3));
    QVERIFY2(qGreen(greenBar) > qRed(greenBar) + 30, qPrintable(QColor(greenBar).name()));
}

// For each scheme the sheet is rendered once as a single band, under a 1 GiB cap, and once in
// small bands, 1800 pixels × 4 bytes × 11 rows each. Converting both to RGB888 compares the colour
// channels only, leaving out alpha.
void tst_AlertSheetPainter::smallBandsEqualOneBand() {
    for (bool dark : {false, true}) {
        Scheme scheme(dark);
        const AlertSheetPainter sheet(threeAlerts(), kNow);
        const QImage whole = capture(sheet, qint64(1) << 30);
        // 11 rows a band: edges fall through chips, texts, compasses and rounded corners.
        const QImage banded = capture(sheet, 1800 * 4 * 11);
        QVERIFY(!whole.isNull());
        QCOMPARE(banded.size(), whole.size());
        QCOMPARE(banded.convertToFormat(QImage::Format_RGB888),
                 whole.convertToFormat(QImage::Format_RGB888));
    }
}

SKELVOR_TEST_MAIN(tst_AlertSheetPainter)
#include "tst_alert_sheet_painter.moc"
