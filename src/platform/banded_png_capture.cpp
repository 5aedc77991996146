#include "platform/banded_png_capture.h"

#include <QIODevice>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <vector>

Q_LOGGING_CATEGORY(lcPngCapture, "skelvor.capture")

namespace {

// zlib level: the rows of painted sheets compress well already at a low level; higher levels
// and libpng's adaptive filtering mostly add time.
constexpr int kZlibLevel = 2;

void writeToDevice(png_structp png, png_bytep data, png_size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (!device ||
        device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void flushDevice(png_structp) {}

void onPngError(png_structp png, png_const_charp message) {
    qCWarning(lcPngCapture) << "png encoder:" << message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp message) {
    qCDebug(lcPngCapture) << "png encoder:" << message;
}

// The libpng calls, each behind its own setjmp; the frames hold no C++ objects that a longjmp
// would skip.
bool writeHeader(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
                 bool alpha) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Up to the format's own limit: libpng's default of a million rows would refuse the image
    // of a long list (a sheet of 10,000 cards at ratio 2 has over three million).
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, kZlibLevel);
    png_write_info(png, info);
    return true;
}

bool writeRows(png_structp png, png_bytepp rows, png_uint_32 count) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_rows(png, rows, count);
    return true;
}

bool writeEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

} // namespace

struct BandedPngCapture::Encoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Encoder() {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

BandedPngCapture::BandedPngCapture(const QSize& logicalSize, qreal pixelRatio, PaintBand paint,
                                   bool alpha, QObject* parent)
    : QObject(parent), m_logicalSize(logicalSize), m_ratio(pixelRatio), m_paint(std::move(paint)),
      m_alpha(alpha) {}

BandedPngCapture::~BandedPngCapture() = default;

QSize BandedPngCapture::pixelSize() const {
    if (m_logicalSize.isEmpty() || !(m_ratio > 0))
        return QSize();
    return QSize(int(std::ceil(m_logicalSize.width() * m_ratio)),
                 int(std::ceil(m_logicalSize.height() * m_ratio)));
}

int BandedPngCapture::bandRows() const {
    const QSize size = pixelSize();
    if (size.isEmpty())
        return 0;
    const qint64 rowBytes = qint64(size.width()) * 4;
    return int(std::clamp<qint64>(m_bandBytes / rowBytes, 1, size.height()));
}

void BandedPngCapture::start(QIODevice* device) {
    if (m_running)
        return;
    m_running = true;
    m_device = device;
    m_nextRow = 0;
    QTimer::singleShot(0, this, [this] {
        const QSize size = pixelSize();
        if (size.isEmpty() || !m_paint)
            return end(renderContextError);
        if (!m_device || !m_device->isWritable())
            return end(imageConversionError);
        m_encoder = std::make_unique<Encoder>();
        m_encoder->png =
            png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
        if (m_encoder->png)
            m_encoder->info = png_create_info_struct(m_encoder->png);
        if (!m_encoder->png || !m_encoder->info)
            return end(imageConversionError);
        png_set_write_fn(m_encoder->png, m_device.data(), writeToDevice, flushDevice);
        if (!writeHeader(m_encoder->png, m_encoder->info, png_uint_32(size.width()),
                         png_uint_32(size.height()), m_alpha))
            return end(imageConversionError);
        emit progress(0.0);
        nextBand();
    });
}

void BandedPngCapture::cancel() {
    m_cancelled = true;
}

void BandedPngCapture::nextBand() {
    if (m_cancelled)
        return end(cancelledError);
    if (!m_device)
        return end(imageConversionError);
    const QSize size = pixelSize();
    const int rows = std::min(bandRows(), size.height() - m_nextRow);

    QImage band(size.width(), rows,
                m_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (band.isNull())
        return end(imageConversionError);
    band.fill(m_alpha ? Qt::transparent : Qt::white);
    {
        QPainter painter(&band);
        // The band's offset is applied in whole device pixels after the scale: a logical
        // offset (rows / ratio) is inexact in floating point and would move anti-aliased edges
        // between a band painted alone and the same rows of a taller band.
        painter.setTransform(QTransform(m_ratio, 0, 0, m_ratio, 0, -qreal(m_nextRow)));
        const qreal top = m_nextRow / m_ratio;
        m_paint(painter, QRectF(0, top, m_logicalSize.width(), rows / m_ratio));
    }
    // libpng takes straight (not premultiplied) RGBA or packed RGB rows.
    const QImage out =
        band.convertToFormat(m_alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::vector<png_bytep> pointers(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        pointers[size_t(i)] = const_cast<png_bytep>(out.constScanLine(i));
    if (!writeRows(m_encoder->png, pointers.data(), png_uint_32(rows)))
        return end(imageConversionError);
    m_nextRow += rows;
    emit progress(double(m_nextRow) / size.height());
    if (m_nextRow >= size.height()) {
        if (!writeEnd(m_encoder->png, m_encoder->info))
            return end(imageConversionError);
        return end(QString());
    }
    QTimer::singleShot(0, this, &BandedPngCapture::nextBand);
}

void BandedPngCapture::end(const QString& error) {
    m_encoder.reset();
    m_running = false;
    emit finished(error);
}
