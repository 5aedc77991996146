/*
 * Builds a value row from a "-" button, a label over a slider, a "+" button and an optional
 * trailing widget. m_value holds the value. step() and the slider's handler change it and emit
 * edited, while setValue changes it silently. All three go through refresh(), which rewrites the
 * label, tooltip and slider position with the slider's signals blocked, so a programmatic update
 * never looks like a user edit. applyTheme restyles the buttons and redraws their glyphs in the
 * current scheme's colour.
 */
#include "app/widgets/stepper_row.h"

#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A slider that leaves the wheel to the page: a user scrolling through a form would otherwise
// change the value under the pointer without noticing. Keys and the mouse still move it.
class FormSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// The 14-pixel icon size matches the logical size of the glyph drawn by stepGlyph.
QToolButton* roundButton(const QString& text, const QString& accessibleName) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setAccessibleName(accessibleName);
    b->setToolTip(accessibleName);
    b->setFixedSize(30, 30);
    b->setIconSize(QSize(14, 14));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly); // the text stays for finding it, not shown
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The sign of a round "-" or "+" button, drawn rather than typed: a font's hyphen is short and
// sits below the middle of the circle.
QIcon stepGlyph(const QString& sign, const QColor& colour) {
    // The glyph is drawn at twice its size, 28 by 28 device pixels, and keeps a logical size of 14
    // by 14. The lines are placed in those logical units, and y = 7 is the vertical middle.
    const qreal dpr = 2.0;
    QPixmap pm(QSize(14, 14) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 7), QPointF(12, 7));
    // The sign is matched against the button's text, so the "+" button gets the extra vertical
    // stroke and every other text gets only the bar.
    if (sign == QLatin1String("+"))
        p.drawLine(QPointF(7, 2), QPointF(7, 12));
    return QIcon(pm);
}

} // namespace

StepperRow::StepperRow(const Spec& spec, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_spec(spec), m_value(spec.minimum) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    m_minus = roundButton("-", spec.minusName);
    m_plus = roundButton("+", spec.plusName);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    m_label = new QLabel;
    m_label->setWordWrap(false);
    m_slider = new FormSlider(Qt::Horizontal);
    // The slider works in whole numbers, so fractional ends are truncated here.
    m_slider->setRange(int(spec.minimum), int(spec.maximum));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(spec.pageStep);
    m_slider->setAccessibleName(spec.sliderName);
    middle->addWidget(m_label);
    middle->addWidget(m_slider);
    l->addWidget(m_minus);
    l->addLayout(middle, 1);
    l->addWidget(m_plus);
    if (trailing)
        l->addWidget(trailing);

    connect(m_minus, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { step(+1); });
    // Reached only by user moves of the slider: refresh() blocks the slider's signals when it sets
    // the position.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        m_value = v;
        refresh();
        emit edited(m_value);
        // While the handle is being dragged, the tooltip is shown again at the pointer so the new
        // value can be read.
        if (m_slider->isSliderDown())
            QToolTip::showText(QCursor::pos(), m_slider->toolTip(), m_slider);
    });
    refresh();
}

// At an end, the click is ignored and nothing is emitted. Otherwise the move is clamped: with
// 0..90, a value of 89.6 plus one becomes 90.
void StepperRow::step(double by) {
    if (by < 0 ? m_value <= m_spec.minimum : m_value >= m_spec.maximum)
        return;
    m_value = std::clamp(m_value + by, m_spec.minimum, m_spec.maximum);
    refresh();
    emit edited(m_value);
}

// The value is not clamped here, and edited is not emitted.
void StepperRow::setValue(double value) {
    m_value = value;
    refresh();
}

void StepperRow::refresh() {
    // With prefix "Minimum Pass Angle: ", value 10 and suffix "°", the label reads "Minimum Pass
    // Angle: 10°" and the tooltip reads "10°".
    const QString shown = QString::number(m_value, 'f', 0) + m_spec.suffix;
    m_label->setText(m_spec.prefix + shown);
    {
        // Without the blocker, setting the position would run the valueChanged handler and emit
        // edited for a change the user did not make.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(std::lround(m_value)));
    }
    m_slider->setToolTip(shown);
    m_slider->setAccessibleDescription(shown);
}

void StepperRow::applyTheme() {
    FontConstants::rez_GlobalFontStyle()
        .withSize(14)
        .withWeight(QFont::Normal)
        .withColor(ThemeColors::textColor())
        .applyTo(m_label);
    const QString round = StyleSheets::roundButton();
    const QColor sign = StyleSheets::roundButtonSignColor();
    // The glyphs are pixmaps coloured when they are drawn, so each scheme change has to draw them
    // again with the current sign colour.
    for (QToolButton* b : {m_minus, m_plus}) {
        b->setStyleSheet(round);
        b->setIcon(stepGlyph(b->text(), sign));
    }
    m_slider->setStyleSheet(StyleSheets::slider());
}
