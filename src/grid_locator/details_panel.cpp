/*
 * Shows the map's details as a column of bold labels over a translucent rounded box: the current
 * grid and zoom, the device, home and clicked points with locators, the worked grid count, the pin
 * distance, one satellite row and an alert banner. The caller pushes a whole State through
 * setState. Each label's text is set only when it changed, rows with no value are hidden, colours
 * are applied only when the scheme changes, and the banner's blink is animated between opacities.
 * rowTexts, bannerText and bannerShown read back what setState produced. paintEvent keeps the
 * background in an image per size, scheme and pixel ratio.
 */
#include "grid_locator/details_panel.h"

#include "app/theme/font_constants.h"
#include "grid_locator/grid_locator_geometry.h"
#include "grid_locator/panel_label.h"

#include "platform/number_format.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Digits with `decimals`, or "---" for a value that is not finite.
QString digits(double value, int decimals) {
    return std::isfinite(value) ? NumberFormat::fixed(value, decimals) : QStringLiteral("---");
}

QString locator(const LatLng& point) {
    return GridLocatorGeometry::_latLngToMaidenhead(point, 8);
}

const QString kDegree = QString::fromUtf8("°");

} // namespace

DetailsPanel::DetailsPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("details_panel");
    // Qt fills no background, so only the rounded box from paintBackground covers the map, and
    // only partly.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 8);
    column->setSpacing(2);

    m_title = makeLabel(12, this);
    m_title->setObjectName("details_title");
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);

    // The current grid takes the spare width (stretch 1), which pushes the right-aligned zoom to
    // the far end of the same line.
    m_zoomRow = new QWidget(this);
    auto* zoomRow = new QHBoxLayout(m_zoomRow);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    m_current = makeLabel(12, m_zoomRow);
    m_zoom = makeLabel(12, m_zoomRow);
    m_zoom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zoomRow->addWidget(m_current, 1);
    zoomRow->addWidget(m_zoom);
    column->addWidget(m_zoomRow);

    m_device = makeLabel(12, this);
    m_home = makeLabel(12, this);
    m_worked = makeLabel(12, this);
    m_pin = makeLabel(12, this);
    m_distance = makeLabel(12, this);
    // The column keeps this order, and rowTexts walks the labels in the same order.
    for (QLabel* l : {m_device, m_home, m_worked, m_pin, m_distance})
        column->addWidget(l);

    // With zero spacing the four pieces sit flush, so the ", " separators are part of their texts.
    m_satelliteRow = new QWidget(this);
    auto* satRow = new QHBoxLayout(m_satelliteRow);
    satRow->setContentsMargins(0, 0, 0, 0);
    satRow->setSpacing(0);
    m_satName = makeLabel(12, m_satelliteRow);
    m_satDistance = makeLabel(10, m_satelliteRow);
    m_satElevation = makeLabel(12, m_satelliteRow);
    m_satElevation->setObjectName("details_elevation");
    m_satBearing = makeLabel(10, m_satelliteRow);
    for (QLabel* l : {m_satName, m_satDistance, m_satElevation, m_satBearing})
        satRow->addWidget(l);
    // The stretch keeps the pieces packed to the left instead of spread over the width.
    satRow->addStretch(1);
    column->addWidget(m_satelliteRow);

    m_banner = makeLabel(11, this);
    m_banner->setObjectName("details_banner");
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setWordWrap(true);
    // The banner's colours are fixed and do not follow the dark or light scheme.
    m_banner->setStyleSheet(
        QStringLiteral("QLabel#details_banner { color: white; background: rgba(20, 120, 20, 0.95);"
                       " border: 2px solid #0B4D0B; border-radius: 8px; padding: 4px; }"));
    // The blink's opacity lives in an opacity effect that is animated but not installed: the
    // banner draws its kept picture at that opacity itself. Installed, the effect would render
    // the whole banner offscreen at every paint of the map while it is below 1.0, and an effect
    // is misplaced in a render into an image (a screenshot, a saved picture).
    m_bannerEffect = new QGraphicsOpacityEffect(m_banner);
    m_bannerEffect->setOpacity(1.0);
    connect(m_bannerEffect, &QGraphicsOpacityEffect::opacityChanged, m_banner,
            &PanelLabel::setOpacity);
    // The animation drives the effect's "opacity" property; each step reaches the banner through
    // the opacityChanged connection above.
    m_bannerFade = new QPropertyAnimation(m_bannerEffect, "opacity", this);
    m_bannerFade->setDuration(kBannerFadeMs);
    column->addSpacing(2);
    column->addWidget(m_banner);

    m_state.zoom = -1; // so that the first state sets every text
    // setState compares against m_state, and zoom -1 makes schemeChanged true on this first call,
    // so the colours are applied even though the default State's scheme matches m_state's.
    State first;
    setState(first);
}

PanelLabel* DetailsPanel::makeLabel(int size, QWidget* parent) {
    auto* l = new PanelLabel(parent);
    FontConstants::rez_GlobalFontStyle().withSize(size).withWeight(QFont::Bold).applyTo(l);
    return l;
}

// This skips unchanged text, so a repeated State causes no relayout or repaint of the label.
void DetailsPanel::setText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

// The palette is replaced only when the text colour differs, which spares a palette change event
// per label.
void DetailsPanel::colour(QLabel* label, QRgb dark, QRgb light) {
    const QColor c = QColor::fromRgba(m_state.dark ? dark : light);
    if (label->palette().color(QPalette::WindowText) == c)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

void DetailsPanel::setState(const State& s) {
    // This must be computed before m_state is overwritten, as it compares the old scheme with the
    // new one.
    const bool schemeChanged = s.dark != m_state.dark || m_state.zoom == -1;
    m_state = s;

    // Only the title follows the language; every other row is always in English.
    setText(m_title,
            s.english ? QStringLiteral("Details Panel") : QString::fromUtf8("مساحة المعلومات"));
    setText(m_current, QStringLiteral("Current: ") + s.currentGrid);
    setText(m_zoom, QStringLiteral("Zoom: ") + NumberFormat::oneDecimal(s.zoom));

    // A hidden row keeps its old text, which is harmless because rowTexts skips hidden labels.
    m_device->setVisible(s.device.has_value());
    if (s.device)
        setText(m_device, QStringLiteral("You are here: ") + locator(*s.device));
    m_home->setVisible(s.home.has_value());
    if (s.home)
        setText(m_home, QStringLiteral("Saved QTH: ") + locator(*s.home));
    m_worked->setVisible(s.workedGrids > 0);
    if (s.workedGrids > 0)
        setText(m_worked, QStringLiteral("Worked Grids: ") + QString::number(s.workedGrids));
    m_pin->setVisible(s.pin.has_value());
    if (s.pin)
        setText(m_pin, QStringLiteral("Pinpoint clicked: ") + locator(*s.pin));
    // A pin distance of 0 or less hides the row, even when both points are known.
    const bool distance = s.pin && s.device && s.pinDistance > 0;
    m_distance->setVisible(distance);
    if (distance)
        setText(m_distance, QStringLiteral("Bearing distance: ") +
                                NumberFormat::fixed(s.pinDistance, 2) + QStringLiteral(" km"));

    m_satelliteRow->setVisible(s.satellite.has_value());
    if (s.satellite) {
        // Distance, elevation and bearing are relative to the device, so without a device position
        // the name row says real-time tracking instead.
        const bool angles = s.device.has_value();
        m_satDistance->setVisible(angles);
        m_satElevation->setVisible(angles);
        m_satBearing->setVisible(angles);
        if (angles) {
            setText(m_satName, *s.satellite + QStringLiteral(", "));
            setText(m_satDistance, QStringLiteral("Distance: ") + digits(s.slantRange, 1) +
                                       QStringLiteral("km, "));
            setText(m_satElevation,
                    QStringLiteral("Elevation: ") + digits(s.elevation, 1) + kDegree);
            setText(m_satBearing, QStringLiteral(", Bearing: ") + digits(s.azimuth, 0) + kDegree);
        } else {
            setText(m_satName, *s.satellite + QStringLiteral(" Tracking: ") +
                                   QStringLiteral("Real-time position"));
        }
    }

    // The banner needs the device position as well as the flag. Its text is set even while it is
    // hidden, so bannerText always returns the current wording.
    const bool banner = s.banner && s.device;
    m_banner->setVisible(banner);
    // An empty satellite name reads as "Satellite".
    const QString name =
        s.bannerSatellite.isEmpty() ? QStringLiteral("Satellite") : s.bannerSatellite;
    setText(m_banner, QString::fromUtf8("🛰️ ") + name +
                          QString::fromUtf8(" footprint approaching / approached your location! "
                                            "🛰️"));
    // With the banner hidden or the blink on, the target is full opacity; with the blink off it is
    // 0.3. A fade starts only when the target changes, from the effect's current opacity, so a
    // reversal mid-fade carries on from where it was. A hidden banner is reset at once, without a
    // fade.
    const double target = !banner || s.blink ? 1.0 : 0.3;
    if (target != m_bannerTarget) {
        m_bannerTarget = target;
        m_bannerFade->stop();
        if (banner) {
            m_bannerFade->setStartValue(m_bannerEffect->opacity());
            m_bannerFade->setEndValue(target);
            m_bannerFade->start();
        } else {
            m_bannerEffect->setOpacity(target);
        }
    }

    // Every label is recoloured here, hidden ones too, so a row that appears later already has the
    // scheme's colour.
    if (schemeChanged) {
        // Each row in its own colour, a light and a dark value.
        colour(m_title, 0xFFFFFFFF, 0xFF0D47A1);
        colour(m_current, 0xFFB3E5FC, 0xFF01579B);
        colour(m_zoom, 0xFFB3E5FC, 0xFF01579B);
        colour(m_device, 0xFF80CBC4, 0xFF00695C);
        colour(m_home, 0xFFEF9A9A, 0xFFB71C1C);
        colour(m_worked, 0xFFCE93D8, 0xFF6A1B9A);
        colour(m_pin, 0xFFFFCC80, 0xFFE65100);
        colour(m_distance, 0xFFFFCC80, 0xFFE65100);
        for (QLabel* l : {m_satName, m_satDistance, m_satBearing})
            colour(l, 0xFFFFF59D, 0xFF33691E);
        // Elevation gets a style sheet rather than a palette colour, because it needs a bordered
        // box; its text and border share one colour.
        const QColor box = QColor::fromRgba(s.dark ? 0xFFFFF59D : 0xFF33691E);
        m_satElevation->setStyleSheet(
            QStringLiteral("QLabel#details_elevation { color: %1; border: 1px solid %1;"
                           " border-radius: 4px; padding: 0 3px; }")
                .arg(box.name()));
        // The background depends on the scheme, and the repaint lets paintEvent notice the change
        // and rebuild its image.
        update();
    }
}

// isHidden reads each label's own flag, so the rows come out right even while the panel itself is
// not on screen, where isVisible would be false for all of them.
QStringList DetailsPanel::rowTexts() const {
    QStringList rows;
    // The current grid and the zoom form a single row, concatenated without a separator.
    rows << m_title->text() << m_current->text() + m_zoom->text();
    for (QLabel* l : {m_device, m_home, m_worked, m_pin, m_distance})
        if (!l->isHidden())
            rows << l->text();
    if (!m_satelliteRow->isHidden()) {
        QString row;
        for (QLabel* l : {m_satName, m_satDistance, m_satElevation, m_satBearing})
            if (!l->isHidden())
                row += l->text();
        rows << row;
    }
    if (!m_banner->isHidden())
        rows << m_banner->text();
    return rows;
}

QString DetailsPanel::bannerText() const {
    return m_banner->text();
}

bool DetailsPanel::bannerShown() const {
    return !m_banner->isHidden();
}

void DetailsPanel::paintBackground(QPainter* p) const {
    p->setRenderHint(QPainter::Antialiasing);
    // Translucent blue-grey: the map shows through.
    QColor fill = QColor::fromRgba(m_state.dark ? 0xFF263238 : 0xFFECEFF1);
    fill.setAlphaF(0.85);
    QColor border = QColor::fromRgba(0xFF607D8B);
    border.setAlphaF(0.6);
    p->setPen(QPen(border, 1));
    p->setBrush(fill);
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the antialiased edge stays
    // inside the widget and is not clipped.
    p->drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void DetailsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QTransform& transform = p.deviceTransform();
    // The cache works only for a plain, equal, positive x/y scale. A rotation, shear, mirror or
    // uneven scale draws the box directly each time.
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 ||
        !qFuzzyCompare(transform.m11(), transform.m22())) {
        paintBackground(&p);
        return;
    }
    // The panel is repainted with the map under it at every update: its antialiased translucent
    // shape is drawn once per size, scheme and pixel ratio and then only copied.
    const qreal ratio = transform.m11();
    // The image is rebuilt when the size, the scheme or the pixel ratio differs from the one it
    // was drawn for.
    if (m_background.isNull() || m_backgroundSize != size() || m_backgroundDark != m_state.dark ||
        m_background.devicePixelRatio() != ratio) {
        m_backgroundSize = size();
        m_backgroundDark = m_state.dark;
        // The image is sized in device pixels, rounded up: 201 by 100 at ratio 1.25 gives 252 by
        // 125.
        m_background =
            QImage(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
                   QImage::Format_ARGB32_Premultiplied);
        if (m_background.isNull()) { // too large to keep
            paintBackground(&p);
            return;
        }
        // With the ratio set, drawImage at (0, 0) draws the image at the widget's logical size,
        // not at its pixel size.
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::transparent);
        QPainter shape(&m_background);
        paintBackground(&shape);
    }
    p.drawImage(QPointF(0, 0), m_background);
}
