/*
 * Checks PassSheetPainter's layout and pixels, and the image export built on it. The painter lays
 * out a header, one card per pass and a footer on a 600-px logical sheet. capture() renders that
 * sheet band by band through BandedPngCapture at a 3× ratio into memory and waits for the finished
 * signal. A Berlin zone is held for the whole case and the clock is fixed for each test, so times,
 * file names and pixels repeat from run to run. The export tests drive PassExports::_shareAsImage
 * against a fake share service and wait for its runner to delete itself.
 */
#include "passes/pass_sheet_painter.h"

#include "app/export/export_runner.h"
#include "app/theme/global_flags.h"
#include "app/theme/theme_colors.h"
#include "passes/sky_plot_geometry.h"
#include "platform/app_paths.h"
#include "platform/banded_png_capture.h"
#include "platform/clock.h"

#include "support/fake_share_service.h"
#include "support/local_zone.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace {

// This is the fixed clock for every test. Berlin runs at UTC+1 in March, so this is 13:00 local
// time, which is why export file names end in _130000.
const QDateTime kNow = QDateTime::fromString("2025-03-01T12:00:00Z", Qt::ISODate);

// Builds one pass over a fixed track of [azimuth, elevation] pairs: AOS at 120°, 45° up at 180°,
// LOS at 240°. AOS is 14:05:09Z plus minutesAfter minutes, and LOS is 545 s later.
PassRecord pass(const QString& name, int minutesAfter = 0) {
    PassRecord r = PassRecord::parse(R"({"pass": {"az_el_time": [[120,0],[180,45],[240,0]]}})");
    r["satellite_name"] = name.toStdString();
    const QDateTime aos = QDateTime::fromString("2025-03-01T14:05:09Z", Qt::ISODate)
                              .addSecs(qint64(minutesAfter) * 60);
    // The start keeps milliseconds and the end does not, so both ISO forms reach the painter.
    r["start"] = aos.toString(Qt::ISODateWithMs).toStdString();
    r["end"] = aos.addSecs(545).toString(Qt::ISODate).toStdString();
    return r;
}

// Builds n passes that cycle through three names, 97 minutes apart. With n = 3 this gives ISS at
// +0, AO-91 at +97 and NoPresetSat at +194 minutes. Only the OneSat page names a satellite.
PassExports::Context context(PassExports::Page page, int n) {
    PassExports::Context c;
    c.page = page;
    c.satellite = page == PassExports::Page::OneSat ? "ISS" : QString();
    c.grid = "JO62";
    c.date = "01-03-2025";
    c.time = "15:05";
    c.durationHours = 6;
    const QStringList names{"ISS", "AO-91", "NoPresetSat"};
    for (int i = 0; i < n; ++i)
        c.passes << pass(names.at(i % names.size()), i * 97);
    return c;
}

// Renders the sheet through its paint(painter, band) callback into a QBuffer and returns the PNG
// bytes. A bandBytes of 0 keeps the capture's own band size. A failure, or a wait over 60 s, gives
// an empty array, which QImage::fromData turns into a null image.
QByteArray capture(const PassSheetPainter& sheet, qint64 bandBytes) {
    BandedPngCapture c(
        sheet.size(), PassSheetPainter::kPixelRatio,
        [&sheet](QPainter& p, const QRectF& band) { sheet.paint(p, band); }, false);
    if (bandBytes > 0)
        c.setBandBytes(bandBytes);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSignalSpy done(&c, &BandedPngCapture::finished);
    c.start(&buffer);
    // The finished signal carries an error text as its first argument; only an empty text counts
    // as success.
    if (!done.wait(60000) || !done.first().first().toString().isEmpty())
        return QByteArray();
    return buffer.data();
}

// The size in a PNG's header, without decoding its rows.
QSize pngSize(const QByteArray& head) {
    // The check needs 24 bytes: the 8-byte PNG signature, then the IHDR chunk's length and its
    // type at offset 12, then its big-endian width at 16 and height at 20.
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return QSize();
    return QSize(qFromBigEndian<quint32>(head.constData() + 16),
                 qFromBigEndian<quint32>(head.constData() + 20));
}

// Sets the global isDarkMode for one scope and restores the old value on destruction, so a
// QCOMPARE that returns early still leaves the flag as it was for later tests.
struct Scheme {
    explicit Scheme(bool dark) : m_old(isDarkMode) { isDarkMode = dark; }
    ~Scheme() { isDarkMode = m_old; }
    bool m_old;
};

} // namespace

class tst_PassSheetPainter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_zone = std::make_unique<LocalZone>("Europe/Berlin"); }
    void cleanupTestCase() { m_zone.reset(); }
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::reset(); }

    void layoutOfCards();
    void bothSchemesAt1800Pixels_data();
    void bothSchemesAt1800Pixels();
    void smallBandsEqualOneBand();
    void pathBoxShowsTheMiniCompass();
    void imageExportOfThreeHundredPasses();
    void imageExportMessages();

private:
    std::unique_ptr<LocalZone> m_zone;
};

// Cards sit 12 px below the header and 12 px below each other, the footer sits 12 px below the
// last card, and the sheet ends 24 px under the footer.
void tst_PassSheetPainter::layoutOfCards() {
    const PassSheetPainter sheet(context(PassExports::Page::ManySats, 3), Clock::now());
    QCOMPARE(sheet.size().width(), 600);
    QCOMPARE(sheet.cardRects().size(), 3);
    QCOMPARE(sheet.cardRects()[0].top(), sheet.headerRect().bottom() + 12);
    QCOMPARE(sheet.cardRects()[1].top(), sheet.cardRects()[0].bottom() + 12);
    QCOMPARE(sheet.footerRect().top(), sheet.cardRects()[2].bottom() + 12);
    QCOMPARE(qreal(sheet.size().height()), sheet.footerRect().bottom() + 24);
    // A preset adds a row: ISS and AO-91 have one, the third satellite none.
    QCOMPARE(sheet.cardRects()[0].height(), sheet.cardRects()[1].height());
    QVERIFY(sheet.cardRects()[2].height() < sheet.cardRects()[0].height());
    // 24 + 552 + 24 = 600, so the cards keep a 24-px margin on both sides of the sheet.
    QCOMPARE(sheet.cardRects()[0].left(), 24.0);
    QCOMPARE(sheet.cardRects()[0].width(), 552.0);
}

void tst_PassSheetPainter::bothSchemesAt1800Pixels_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("page");
    QTest::newRow("one sat light") << false << int(PassExports::Page::OneSat);
    QTest::newRow("one sat dark") << true << int(PassExports::Page::OneSat);
    QTest::newRow("many sats light") << false << int(PassExports::Page::ManySats);
    QTest::newRow("many sats dark") << true << int(PassExports::Page::ManySats);
}

void tst_PassSheetPainter::bothSchemesAt1800Pixels() {
    QFETCH(bool, dark);
    QFETCH(int, page);
    // The flag is set before the painter is built, and the painter must report it through
    // darkScheme().
    Scheme scheme(dark);
    const PassSheetPainter sheet(context(PassExports::Page(page), 2), Clock::now());
    QCOMPARE(sheet.darkScheme(), dark);
    const QImage image = QImage::fromData(capture(sheet, 0), "PNG");
    // Every logical pixel becomes 3 device pixels, so a width of 600 gives 1800.
    QCOMPARE(image.size(), QSize(1800, sheet.size().height() * 3));
    const QRgb corner = image.pixel(2, 2);
    if (dark) {
        QCOMPARE(corner, qRgb(0x1E, 0x2D, 0x3C));
    } else {
        // The gradient starts at the toolkit's blue.
        QVERIFY(qAbs(qRed(corner) - 0x21) < 4 && qAbs(qBlue(corner) - 0xF3) < 4);
        // The opposite corner is checked against the gradient's other end, with a looser tolerance
        // of 8.
        const QRgb end = image.pixel(1797, image.height() - 3);
        QVERIFY(qAbs(qRed(end) - 0xC4) < 8 && qAbs(qGreen(end) - 0xF1) < 8);
    }
    const QRectF card = sheet.cardRects().first();
    if (dark) {
        // The 2 px border of a dark card.
        QCOMPARE(image.pixel(int(card.left() * 3) + 1, int(card.center().y() * 3)),
                 qRgb(0x3C, 0x5A, 0x78));
    } else {
        // Inside a card, away from its texts: the card colour.
        QCOMPARE(image.pixel(int((card.left() + 6) * 3), int(card.center().y() * 3)),
                 qRgb(0xE3, 0xF2, 0xFD));
    }
}

// Compares one render in a single band with renders cut into small bands, in both schemes. 1 << 30
// bytes is far more than the whole image needs, and 1800 px × 4 bytes is one row, so the banded
// captures give band heights in rows.
void tst_PassSheetPainter::smallBandsEqualOneBand() {
    for (bool dark : {false, true}) {
        Scheme scheme(dark);
        const PassSheetPainter sheet(context(PassExports::Page::ManySats, 3), Clock::now());
        const QImage whole = QImage::fromData(capture(sheet, qint64(1) << 30), "PNG");
        // 11 rows a band: edges fall through chips, texts and rounded corners.
        const QImage banded = QImage::fromData(capture(sheet, 1800 * 4 * 11), "PNG");
        QVERIFY(!whole.isNull());
        QCOMPARE(banded.size(), whole.size());
        // Both images are converted to RGB888 so that only the colour values are compared.
        QCOMPARE(banded.convertToFormat(QImage::Format_RGB888),
                 whole.convertToFormat(QImage::Format_RGB888));
        // A band that starts just below a card still gets the part of its border drawn
        // beyond the card's edge.
        const int bottom = int(std::ceil(sheet.cardRects().first().bottom() * 3));
        for (int rows : {bottom + 1, bottom + 2}) {
            const QImage edge = QImage::fromData(capture(sheet, 1800 * 4 * rows), "PNG");
            QCOMPARE(edge.convertToFormat(QImage::Format_RGB888),
                     whole.convertToFormat(QImage::Format_RGB888));
        }
    }
}

// The second pass loses its whole pass object, so its box shows only the dial. near() scales a
// logical point by kPixelRatio and allows a difference of 12 per channel.
void tst_PassSheetPainter::pathBoxShowsTheMiniCompass() {
    PassExports::Context c = context(PassExports::Page::OneSat, 2);
    c.passes[1].erase("pass"); // no azimuths: a dial without dots
    const PassSheetPainter sheet(c, Clock::now());
    const QImage image = QImage::fromData(capture(sheet, 0), "PNG");
    auto near = [&image](const QPointF& logical, QRgb rgb) {
        const QRgb p = image.pixel((logical * PassSheetPainter::kPixelRatio).toPoint());
        return qAbs(qRed(p) - qRed(rgb)) < 12 && qAbs(qGreen(p) - qGreen(rgb)) < 12 &&
               qAbs(qBlue(p) - qBlue(rgb)) < 12;
    };
    const QRectF box = sheet.pathBoxRect(0);
    QCOMPARE(box.size(), QSizeF(40, 40));
    // The dots sit 16 px from the centre (the dial's radius 18, less 2) at AOS 120 and LOS 240.
    QVERIFY(near(SkyPlotGeometry::pointAt(box.center(), 120, 16), 0xFF4CAF50));
    QVERIFY(near(SkyPlotGeometry::pointAt(box.center(), 240, 16), 0xFFF44336));
    const QRectF bare = sheet.pathBoxRect(1);
    QVERIFY(!near(SkyPlotGeometry::pointAt(bare.center(), 120, 16), 0xFF4CAF50));
    QVERIFY(!near(SkyPlotGeometry::pointAt(bare.center(), 240, 16), 0xFFF44336));
    // Its centre dot.
    QVERIFY(near(bare.center(), 0xFF720F0F));
}

// Exports 300 passes with sharing unavailable. The image stays in the temp folder, a single
// message names it, and the runner gets up to 150 s to finish and delete itself, which the
// QPointer shows as null.
void tst_PassSheetPainter::imageExportOfThreeHundredPasses() {
    FakeShareService share;
    share.outcome = ShareService::Outcome::Unavailable;
    QWidget page;
    QStringList messages;
    QList<double> progress;
    const auto c = context(PassExports::Page::ManySats, 300);
    // This sheet is built only to learn the height the exported image must have; the export builds
    // its own from c.
    const PassSheetPainter sheet(c, Clock::now());
    auto* run = PassExports::_shareAsImage(
        &page, c, [&](const QString& m) { messages << m; }, [&](double f) { progress << f; });
    QPointer<ExportRunner> guard(run);
    QVERIFY(QTest::qWaitFor([&] { return guard.isNull(); }, 150000));
    const QString path =
        AppPaths::tempFolder() + "/Multi_Satellite_Pass_Predictions_20250301_130000.png";
    QCOMPARE(messages, QStringList{"Sharing unavailable. File saved to: " + path});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the first 24 bytes are read, so the tall image is never decoded.
    QCOMPARE(pngSize(file.read(24)), QSize(1800, sheet.size().height() * 3));
    QVERIFY(file.size() > 1000);
    // A PNG ends with the IEND chunk's type and its 4-byte CRC, so the 4 bytes at size − 8 must
    // read IEND.
    QVERIFY(file.seek(file.size() - 8));
    QCOMPARE(file.read(4), QByteArray("IEND")); // written whole
    QVERIFY(progress.size() > 10);
    QCOMPARE(progress.last(), 1.0);
    // The service is still called even though it turns out unavailable, and the subject counts the
    // passes.
    QCOMPARE(share.calls.first().request.subject, "Satellite Pass Predictions - 300 Passes");
}

// An empty context ends the run at once with a message and no share call. A dismissed share of one
// ISS pass names the file after the satellite and after kNow's local time.
void tst_PassSheetPainter::imageExportMessages() {
    FakeShareService share;
    QWidget page;
    QStringList messages;
    auto waitRun = [](ExportRunner* run) {
        QPointer<ExportRunner> guard(run);
        return QTest::qWaitFor([&] { return guard.isNull(); }, 20000);
    };
    QVERIFY(waitRun(PassExports::_shareAsImage(&page, context(PassExports::Page::OneSat, 0),
                                               [&](const QString& m) { messages << m; })));
    QCOMPARE(messages, QStringList{"No pass predictions to share"});
    QVERIFY(share.calls.isEmpty());

    share.outcome = ShareService::Outcome::Dismissed;
    QVERIFY(waitRun(PassExports::_shareAsImage(&page, context(PassExports::Page::OneSat, 1),
                                               [&](const QString& m) { messages << m; })));
    QCOMPARE(messages.last(), "Share cancelled");
    QCOMPARE(share.calls.first().request.files.first(),
             AppPaths::tempFolder() + "/ISS_Pass_Predictions_20250301_130000.png");
    QCOMPARE(share.calls.first().request.text,
             "ISS Pass Predictions\n\nTotal Passes: 1\nExport Date: 2025-03-01 13:00:00");
    // The fake keeps the file's contents, so the image can be checked after the file is gone.
    const QImage shared = QImage::fromData(share.calls.first().contents.first(), "PNG");
    QCOMPARE(shared.width(), 1800);
    // After a dismissed share the temp file is removed.
    QVERIFY(!QFile::exists(share.calls.first().request.files.first()));
}

SKELVOR_TEST_MAIN(tst_PassSheetPainter)
#include "tst_pass_sheet_painter.moc"
