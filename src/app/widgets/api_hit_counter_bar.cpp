/*
 * Paints an "API Hits" label over a small rounded track whose fill shows the usage fraction held
 * by ApiHitCounter::percentageNotifier(). The constructor subscribes to the notifier and schedules
 * one read of the stored count. fillColorFor and fillWidthFor turn the fraction into what
 * paintEvent draws, and sizeHint fixes the block that paintEvent centres in the widget.
 */
#include "app/widgets/api_hit_counter_bar.h"
#include "app/log_categories.h"

#include "app/n2yo/api_hit_counter.h"

#include "platform/preferences.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kLabelGap = 4;
const char* kLabel = "API Hits";
} // namespace

ApiHitCounterBar::ApiHitCounterBar(QWidget* parent) : QWidget(parent) {
    setObjectName("ApiHitCounterBar");
    setAccessibleName(kLabel);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each change of the shared fraction updates the spoken percentage and repaints; 0.456 is
    // announced as "46%".
    connect(&ApiHitCounter::percentageNotifier(), &PercentageNotifier::changed, this, [this] {
        setAccessibleDescription(
            QStringLiteral("%1%").arg(qRound(ApiHitCounter::percentageNotifier().value() * 100)));
        update();
    });
    // The stored count is read once the event loop runs, after the constructor has returned.
    QTimer::singleShot(0, this, &ApiHitCounterBar::_loadInitialPercentage);
}

void ApiHitCounterBar::_loadInitialPercentage() {
    double value = 0.0;
    try {
        value = ApiHitCounter::getHitPercentage();
    } catch (const PreferencesError& e) {
        // An unreadable count leaves the bar where the counter last put it.
        qCWarning(lcN2yo) << "The usage count could not be read:" << e.what();
        return;
    }
    ApiHitCounter::percentageNotifier().setValue(value);
}

// Three bands: 1.0 or more, 0.8 up to 1.0, and everything else, NaN included; 0.85 gives the
// middle colour.
QColor ApiHitCounterBar::fillColorFor(double value) {
    if (value >= 1.0)
        return QColor::fromRgba(0xFFF44336);
    if (value >= 0.8)
        return QColor::fromRgba(0xFFFF9800);
    return QColor::fromRgba(0xFF4CAF50);
}

// Infinite and NaN values draw no fill. Other values are clamped to 0..1 and scaled to the track,
// so 0.37 gives lround(18.5) = 19 and 1.3 gives 50.
int ApiHitCounterBar::fillWidthFor(double value) {
    if (!std::isfinite(value))
        return 0;
    return int(std::lround(std::clamp(value, 0.0, 1.0) * kBarWidth));
}

QFont ApiHitCounterBar::labelFont() const {
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    return f;
}

QSize ApiHitCounterBar::sizeHint() const {
    const QFontMetrics fm(labelFont());
    // The label may be wider than the bar, so the wider of the two sets the width. The height
    // stacks the label line, the 4-pixel gap and the 12-pixel bar.
    const int width = std::max(kBarWidth, fm.horizontalAdvance(kLabel));
    return {width, fm.height() + kLabelGap + kBarHeight};
}

void ApiHitCounterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(labelFont());
    const QSize hint = sizeHint();
    // Centred in whatever slot the top bar gives it.
    const int left = (width() - hint.width()) / 2;
    const int top = (height() - hint.height()) / 2;

    p.setFont(labelFont());
    QColor labelColor(Qt::white);
    labelColor.setAlphaF(0.7);
    p.setPen(labelColor);
    p.drawText(QRect(left, top, hint.width(), fm.height()), Qt::AlignCenter, kLabel);

    // When the label is wider, the track is shifted by half the difference so that it sits under
    // the text's centre.
    const QRectF track(left + (hint.width() - kBarWidth) / 2.0, top + fm.height() + kLabelGap,
                       kBarWidth, kBarHeight);
    // The clip keeps the square-cornered fill inside the track's 6-pixel corners at both ends.
    QPainterPath clip;
    clip.addRoundedRect(track, 6, 6);
    p.setClipPath(clip);
    QColor trackColor(Qt::white);
    trackColor.setAlphaF(0.3);
    p.fillRect(track, trackColor);
    const double value = ApiHitCounter::percentageNotifier().value();
    p.fillRect(QRectF(track.left(), track.top(), fillWidthFor(value), kBarHeight),
               fillColorFor(value));
}
