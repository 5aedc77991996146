#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QPainter;

// Writes a tall view as PNG without ever holding its whole image: the view is painted in
// horizontal bands of about 2 MB of pixels, one band per turn of the event loop (the window
// stays responsive), and each band's rows are streamed through libpng into the device. A sheet
// of hundreds of cards at three image pixels per logical pixel would otherwise need gigabytes.
class BandedPngCapture : public QObject {
    Q_OBJECT
public:
    // Paints the part of the view inside `band` (logical coordinates of the whole view); the
    // painter is already placed so that the view's own coordinates can be used. A band comes
    // out as the same rows of one tall image, with one exception of the raster engine: a
    // slanted thin line with flat or square caps is clipped to the band before it is drawn, so
    // slanted strokes are drawn with round caps (or as paths). The band's edges are whole device
    // rows, but in logical coordinates they are inexact: a fill meant to cover the band reaches
    // a little beyond it.
    using PaintBand = std::function<void(QPainter& painter, const QRectF& band)>;

    // The error texts: an empty size (nothing to paint) and a failure of the encoder or the
    // device.
    static inline const QString renderContextError = QStringLiteral("render_context");
    static inline const QString imageConversionError = QStringLiteral("image_conversion");
    static inline const QString cancelledError = QStringLiteral("cancelled");

    static constexpr qint64 kDefaultBandBytes = 2 * 1024 * 1024;

    // `alpha`: RGBA for views with transparent corners or shadows, else opaque RGB on white.
    BandedPngCapture(const QSize& logicalSize, qreal pixelRatio, PaintBand paint, bool alpha,
                     QObject* parent = nullptr);
    ~BandedPngCapture() override;

    // The image's size in pixels (the logical size times the ratio, rounded up).
    QSize pixelSize() const;
    // The pixels of one band at most (for tests: small bands).
    void setBandBytes(qint64 bytes) { m_bandBytes = bytes; }
    int bandRows() const;

    // Starts writing into `device` (open for writing; the caller commits or discards it).
    // The first band is painted on the next turn of the event loop.
    void start(QIODevice* device);
    // Stops after the band being painted; finished() reports "cancelled".
    void cancel();

signals:
    // From 0 to 1 as the bands are written.
    void progress(double fraction);
    // Once: empty on success, else one of the error texts above.
    void finished(const QString& error);

private:
    struct Encoder;
    void nextBand();
    void end(const QString& error);

    QSize m_logicalSize;
    qreal m_ratio;
    PaintBand m_paint;
    bool m_alpha;
    qint64 m_bandBytes = kDefaultBandBytes;
    QPointer<QIODevice> m_device;
    std::unique_ptr<Encoder> m_encoder;
    int m_nextRow = 0;
    bool m_cancelled = false;
    bool m_running = false;
};
