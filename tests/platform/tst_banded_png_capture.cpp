/*
 * Checks BandedPngCapture, which paints a logical size at a pixel ratio in horizontal bands and
 * streams them as one PNG to a QIODevice, emitting progress fractions and a finished signal whose
 * string is empty on success or an error code otherwise. The capture helper runs one capture on a
 * QBuffer until finished and gathers the error, bytes and progress; FailingDevice breaks the
 * stream after a set number of bytes. The tests compare many small bands with one band and with a
 * direct paint, and check band order across event-loop turns, the error codes for empty sizes,
 * device failure and cancellation, and a height past libpng's default row limit.
 */
#include "platform/banded_png_capture.h"

#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>

namespace {

// A short sheet with what export sheets hold: a gradient, rounded and anti-aliased shapes, text
// and thin lines, some of them across band edges.
void paintSheet(QPainter& p, const QRectF&) {
    // The band rectangle is ignored and the whole sheet is drawn each time, so the banded and
    // single-band results can only match if the capture places each band's painting itself.
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 200, 150);
    g.setColorAt(0, QColor(0x21, 0x96, 0xf3));
    g.setColorAt(1, QColor(0xc4, 0xf1, 0xed));
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(0, 0, 200, 150), 12, 12);
    p.fillPath(sheet, g);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawRoundedRect(QRectF(12.5, 20.3, 175, 60), 8, 8);
    p.setFont(QFont("DejaVu Sans", 11));
    p.drawText(QRectF(20, 28, 160, 20), Qt::AlignLeft, "ISS Pass Summary °");
    p.drawText(QRectF(20, 52, 160, 20), Qt::AlignRight, "Mar 01, 2025 14:05");
    // Slanted strokes with round caps (a compass's needle): the raster engine clips a slanted
    // square-capped thin line to the image before drawing it, which moves its anti-aliasing
    // with the band's edge; sheets draw slanted strokes as round-capped paths.
    p.setPen(QPen(Qt::red, 0.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 90.2), QPointF(195, 140.9));
    p.setPen(QPen(Qt::darkGray, 1.0));
    p.drawLine(QPointF(10, 85.5), QPointF(190, 85.5));
    p.drawLine(QPointF(100.5, 82), QPointF(100.5, 148));
    p.drawEllipse(QPointF(100, 110), 30.3, 17.1);
}

struct Result {
    QString error;
    QByteArray bytes;
    QList<double> progress;
};

// A bandBytes of zero or less keeps the capture's default band size. The signal spy and the buffer
// live on this stack frame, so the capture has to finish before the function returns.
Result capture(const QSize& size, qreal ratio, qint64 bandBytes, bool alpha = false,
               BandedPngCapture::PaintBand paint = paintSheet) {
    BandedPngCapture c(size, ratio, paint, alpha);
    if (bandBytes > 0)
        c.setBandBytes(bandBytes);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Result r;
    // Every progress fraction is appended in the order it arrives; the tests compare how many
    // arrive and check that they run from 0 to 1.
    QObject::connect(&c, &BandedPngCapture::progress, [&](double f) { r.progress << f; });
    QSignalSpy done(&c, &BandedPngCapture::finished);
    c.start(&buffer);
    // A capture that has not finished within 10 seconds is reported as the error "timeout", with
    // no bytes and no progress.
    if (!done.wait(10000))
        return {"timeout", {}, {}};
    // The first argument of the first finished emission is the error string, which is empty on
    // success.
    r.error = done.first().first().toString();
    r.bytes = buffer.data();
    return r;
}

// Fails every write after the first `okBytes`.
class FailingDevice : public QIODevice {
public:
    // The device opens itself write-only, so QIODevice passes writes on to writeData.
    explicit FailingDevice(qint64 okBytes) : m_ok(okBytes) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Each write is all or nothing: once the total would pass okBytes, the write returns -1 and
    // the counter stays put. With okBytes 100, writes of 60 and then 50 bytes accept the first and
    // refuse the second.
    qint64 writeData(const char*, qint64 len) override {
        if (m_written + len > m_ok)
            return -1;
        m_written += len;
        return len;
    }

private:
    qint64 m_ok;
    qint64 m_written = 0;
};

} // namespace

class tst_BandedPngCapture : public QObject {
    Q_OBJECT
private slots:
    void smallBandsEqualOneBandPixelForPixel_data();
    void smallBandsEqualOneBandPixelForPixel();
    void rgbaKeepsTransparentCorners();
    void bandsComeOneTurnAtATime();
    void emptySizeIsRenderContext();
    void deviceFailureIsImageConversion();
    void cancelledWritesNoMore();
    void overAMillionRowsIsWritten();
};

void tst_BandedPngCapture::smallBandsEqualOneBandPixelForPixel_data() {
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("rgb x3") << false << 3.0;
    QTest::newRow("rgba x3") << true << 3.0;
    QTest::newRow("rgb x1.5") << false << 1.5;
}

void tst_BandedPngCapture::smallBandsEqualOneBandPixelForPixel() {
    QFETCH(bool, alpha);
    QFETCH(qreal, ratio);
    const QSize size(200, 150);
    const Result one = capture(size, ratio, qint64(1) << 30, alpha);
    QCOMPARE(one.error, QString());
    const QImage whole = QImage::fromData(one.bytes, "PNG");
    // The pixel size is rounded up: at ratio 1.5 the 200 by 150 sheet becomes 300 by 225, and at
    // ratio 3 it becomes 600 by 450.
    QCOMPARE(whole.size(), QSize(int(std::ceil(200 * ratio)), int(std::ceil(150 * ratio))));

    // 7 rows a band: edges fall inside text, lines and curves.
    const qint64 rowBytes = qint64(whole.width()) * 4;
    // At ratio 3 a row is 2,400 bytes, so the band size is 16,800 bytes and the 450 rows come in
    // 65 bands, the last one holding 2 rows.
    const Result banded = capture(size, ratio, rowBytes * 7, alpha);
    QCOMPARE(banded.error, QString());
    const QImage pieces = QImage::fromData(banded.bytes, "PNG");
    QCOMPARE(pieces.size(), whole.size());
    const auto format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    QCOMPARE(pieces.convertToFormat(format), whole.convertToFormat(format));
    // Each band adds progress steps, so many bands must report more fractions than a single band
    // does.
    QVERIFY(banded.progress.size() > one.progress.size());

    // And both equal the view painted at once into one image.
    QImage direct(whole.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // The background matches the capture's own: transparent when alpha is kept, white otherwise.
    direct.fill(alpha ? Qt::transparent : Qt::white);
    {
        QPainter p(&direct);
        p.scale(ratio, ratio);
        paintSheet(p, QRectF(0, 0, 200, 150));
    }
    QCOMPARE(whole.convertToFormat(format), direct.convertToFormat(format));
}

void tst_BandedPngCapture::rgbaKeepsTransparentCorners() {
    const Result r = capture(QSize(200, 150), 3.0, 0, true);
    QCOMPARE(r.error, QString());
    const QImage image = QImage::fromData(r.bytes, "PNG");
    QVERIFY(image.hasAlphaChannel());
    // At ratio 3 the sheet's 12-pixel corner radius covers 36 pixels, so the top-left pixel lies
    // outside the rounded sheet, while pixel (300, 225) is the centre of the 600 by 450 image.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(300, 225)), 255);
    // Opaque RGB has no alpha channel and white where nothing was painted.
    const QImage rgb = QImage::fromData(capture(QSize(200, 150), 3.0, 0).bytes, "PNG");
    QVERIFY(!rgb.hasAlphaChannel());
    QCOMPARE(rgb.pixel(0, 0), qRgb(255, 255, 255));
}

void tst_BandedPngCapture::bandsComeOneTurnAtATime() {
    // 600 logical pixels at x3 are 1,800 pixels wide: 2 MB hold 291 rows.
    int painted = 0;
    QList<QRectF> bands;
    BandedPngCapture c(
        QSize(600, 400), 3.0,
        [&](QPainter& p, const QRectF& band) {
            ++painted;
            bands << band;
            p.fillRect(band, Qt::darkCyan);
        },
        false);
    QCOMPARE(c.pixelSize(), QSize(1800, 1200));
    // bandRows is the band size divided by the bytes in one row, rounded down; 1,800 pixels at 4
    // bytes make 7,200 bytes a row.
    QCOMPARE(c.bandRows(), int(BandedPngCapture::kDefaultBandBytes / (1800 * 4)));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSignalSpy done(&c, &BandedPngCapture::finished);
    QList<double> progress;
    connect(&c, &BandedPngCapture::progress, [&](double f) { progress << f; });
    c.start(&buffer);
    // start only schedules the work, so nothing is painted until control returns to the event
    // loop.
    QCOMPARE(painted, 0); // nothing before the event loop turns
    QCoreApplication::processEvents();
    // One turn of the event loop paints at most one band.
    QVERIFY(painted <= 1);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().toString(), QString());
    // The band count is the height divided by the rows per band, rounded up: 1,200 rows at 291
    // rows a band make 5 bands.
    const int expected = (1200 + c.bandRows() - 1) / c.bandRows();
    QCOMPARE(painted, expected);
    // Band rectangles are in logical coordinates: together they span 0 to 400, not the 1,200 pixel
    // rows.
    QCOMPARE(bands.first().top(), 0.0);
    QCOMPARE(bands.last().bottom(), 400.0);
    QCOMPARE(progress.first(), 0.0);
    QCOMPARE(progress.last(), 1.0);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QCOMPARE(QImage::fromData(buffer.data(), "PNG").size(), QSize(1800, 1200));
}

void tst_BandedPngCapture::emptySizeIsRenderContext() {
    QCOMPARE(capture(QSize(0, 100), 3.0, 0).error, "render_context");
    QCOMPARE(capture(QSize(600, 0), 3.0, 0).error, "render_context");
    QCOMPARE(capture(QSize(600, 100), 0.0, 0).error, "render_context");
}

void tst_BandedPngCapture::deviceFailureIsImageConversion() {
    // The device fails on its very first write, after 100 bytes, or after 20,000 bytes, so
    // failures come at different points of the stream, and each one must end with the same code.
    for (qint64 ok : {qint64(0), qint64(100), qint64(20000)}) {
        BandedPngCapture c(QSize(200, 150), 3.0, paintSheet, false);
        // At ratio 3 the image is 600 pixels wide, so this band size holds 10 rows.
        c.setBandBytes(600 * 4 * 10);
        FailingDevice device(ok);
        QSignalSpy done(&c, &BandedPngCapture::finished);
        c.start(&device);
        QVERIFY(done.wait(10000));
        QCOMPARE(done.first().first().toString(), "image_conversion");
    }
    BandedPngCapture c(QSize(200, 150), 3.0, paintSheet, false);
    QBuffer readOnly;
    // A buffer opened only for reading refuses every write, which is reported the same way as a
    // failing device.
    readOnly.open(QIODevice::ReadOnly);
    QSignalSpy done(&c, &BandedPngCapture::finished);
    c.start(&readOnly);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().toString(), "image_conversion");
}

void tst_BandedPngCapture::cancelledWritesNoMore() {
    int painted = 0;
    BandedPngCapture c(
        QSize(200, 150), 3.0,
        [&](QPainter& p, const QRectF& band) {
            ++painted;
            paintSheet(p, band);
        },
        false);
    c.setBandBytes(600 * 4 * 10);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSignalSpy done(&c, &BandedPngCapture::finished);
    // Giving c as the context ties the connection to the capture. The first fraction above zero
    // arrives after the first band, and cancelling there must stop any further band from being
    // painted.
    connect(&c, &BandedPngCapture::progress, &c, [&](double f) {
        if (f > 0)
            c.cancel();
    });
    c.start(&buffer);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().toString(), "cancelled");
    QCOMPARE(painted, 1);
}

void tst_BandedPngCapture::overAMillionRowsIsWritten() {
    // The image of a long list is taller than libpng's default limit of a million rows.
    const Result r = capture(QSize(2, 1100000), 1.0, 0, false,
                             [](QPainter& p, const QRectF& band) { p.fillRect(band, Qt::blue); });
    QCOMPARE(r.error, QString());
    // After the 8-byte PNG signature and the 4-byte chunk length, offset 12 holds the first
    // chunk's type; the IHDR data that follows begins with width and height as 32-bit big-endian
    // numbers, which must be 2 and 1,100,000.
    QCOMPARE(r.bytes.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(r.bytes.mid(16, 8), QByteArray::fromHex("00000002"
                                                     "0010c8e0"));
    // The stream must end with the standard closing IEND chunk, so the writer finished the file
    // instead of stopping at the row limit.
    QVERIFY(r.bytes.endsWith(QByteArray::fromHex("49454e44ae426082")));
}

SKELVOR_TEST_MAIN(tst_BandedPngCapture)
#include "tst_banded_png_capture.moc"
