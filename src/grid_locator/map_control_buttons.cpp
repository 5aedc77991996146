/*
 * Builds the column of round tool buttons that sits over the map and turns their presses into
 * actionRequested(id) signals, with each id taken from the kSpecs table. The page pushes a State
 * through setState. apply then shows or hides each button, sets its checked state without emitting
 * signals, and restyles it through setLook. setLook caches a key per button, so the icon and style
 * sheet are rebuilt only when the glyph, colour or dark flag changes. The glyphs are painted with
 * QPainter into pixmaps at the screen's pixel ratio. setMaximumColumnHeight sets how many buttons
 * fit in a column, and sizeHint and placeButtons wrap the shown buttons into bottom-aligned
 * columns that grow leftward from the right edge.
 */
#include "grid_locator/map_control_buttons.h"

#include "app/theme/theme_colors.h"

#include "platform/busy_indicator.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// The enumerators are passed around as ints: into drawGlyph and into setLook's cache key.
enum Glyph {
    SatelliteFilled,
    SatelliteOutlined,
    TimelineFilled,
    TimelineOutlined,
    GridOn,
    GridOff,
    EditLocation,
    ZoomIn,
    ZoomOut,
    Navigation,
    Close,
    Undo,
    Home,
    MyLocation,
};

// The toolkit's shades the buttons wear.
constexpr QRgb kDeepPurple = 0xFF673AB7;
constexpr QRgb kGrey = 0xFF9E9E9E;
constexpr QRgb kCyan = 0xFF00BCD4;
constexpr QRgb kPurple = 0xFF9C27B0;
constexpr QRgb kAmber = 0xFFFFC107;
constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kTeal = 0xFF009688;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kLightBlue = 0xFF03A9F4;

// These two texts are shared by kSpecs and apply, which switches the centre button between them.
const char* const kRemovePin = "Remove pin";
const char* const kReturn = "Return to previous view";

// The body and panels are drawn in a frame turned -45 degrees about the centre. save and restore
// put the plain frame back for the arc. The brush fills the shapes only in the filled variant.
void drawSatellite(QPainter& p, const QRectF& b, bool filled) {
    const double s = b.width();
    p.save();
    p.translate(b.center());
    p.rotate(-45);
    p.setBrush(filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    p.drawLine(QPointF(-s * 0.3, 0), QPointF(s * 0.3, 0));
    p.drawRect(QRectF(-s * 0.14, -s * 0.14, s * 0.28, s * 0.28));
    p.drawRect(QRectF(-s * 0.48, -s * 0.2, s * 0.2, s * 0.4));
    p.drawRect(QRectF(s * 0.28, -s * 0.2, s * 0.2, s * 0.4));
    p.restore();
    // The signal waves under it.
    p.drawArc(QRectF(b.left() + s * 0.02, b.bottom() - s * 0.5, s * 0.48, s * 0.48), 180 * 16,
              90 * 16);
}

// The pin is a teardrop made of two cubic curves that meet 2.3 r above the tip, with a hole 1.45 r
// above it; for r 6 the top is 13.8 px up.
void drawPin(QPainter& p, const QPointF& tip, double r) {
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(tip.x() - r * 1.2, tip.y() - r * 1.1, tip.x() - r, tip.y() - r * 2.3, tip.x(),
                tip.y() - r * 2.3);
    pin.cubicTo(tip.x() + r, tip.y() - r * 2.3, tip.x() + r * 1.2, tip.y() - r * 1.1, tip.x(),
                tip.y());
    p.drawPath(pin);
    p.drawEllipse(QPointF(tip.x(), tip.y() - r * 1.45), r * 0.35, r * 0.35);
}

// A white line glyph of the buttons, drawn into `b`.
void drawGlyph(QPainter& p, int glyph, const QRectF& b) {
    const double s = b.width();
    const QPointF c = b.center();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is 9% of the size, but never thinner than 1.5 px; for example, 22 px gives 1.98.
    p.setPen(QPen(Qt::white, std::max(1.5, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case SatelliteFilled:
    case SatelliteOutlined:
        drawSatellite(p, b.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05),
                      glyph == SatelliteFilled);
        break;
    case TimelineFilled:
    case TimelineOutlined: {
        const QPointF pts[] = {{b.left() + s * 0.1, b.top() + s * 0.72},
                               {b.left() + s * 0.38, b.top() + s * 0.4},
                               {b.left() + s * 0.62, b.top() + s * 0.62},
                               {b.left() + s * 0.9, b.top() + s * 0.28}};
        p.drawPolyline(pts, 4);
        // The brush is set after the polyline, so only the four dots are filled.
        p.setBrush(glyph == TimelineFilled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        for (const QPointF& pt : pts)
            p.drawEllipse(pt, s * 0.09, s * 0.09);
        break;
    }
    case GridOn:
    case GridOff: {
        const QRectF sq = b.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12);
        p.drawRect(sq);
        // Two inner lines each way split the square into a 3 by 3 grid.
        for (int i = 1; i < 3; ++i) {
            const double t = sq.width() * i / 3;
            p.drawLine(QPointF(sq.left() + t, sq.top()), QPointF(sq.left() + t, sq.bottom()));
            p.drawLine(QPointF(sq.left(), sq.top() + t), QPointF(sq.right(), sq.top() + t));
        }
        // The off variant adds a diagonal slash.
        if (glyph == GridOff)
            p.drawLine(b.topLeft() + QPointF(s * 0.05, s * 0.05),
                       b.bottomRight() - QPointF(s * 0.05, s * 0.05));
        break;
    }
    case EditLocation: {
        drawPin(p, QPointF(c.x() - s * 0.1, b.bottom() - s * 0.08), s * 0.3);
        // A pencil at the upper right.
        p.drawLine(QPointF(b.right() - s * 0.05, b.top() + s * 0.25),
                   QPointF(b.right() - s * 0.3, b.top() + s * 0.5));
        break;
    }
    case ZoomIn:
    case ZoomOut: {
        // The lens sits up and left of centre so the handle runs to the lower right. Both variants
        // draw the minus; zoom in adds the vertical bar.
        const QPointF lens(c.x() - s * 0.08, c.y() - s * 0.08);
        const double r = s * 0.3;
        p.drawEllipse(lens, r, r);
        p.drawLine(lens + QPointF(r * 0.72, r * 0.72),
                   QPointF(b.right() - s * 0.06, b.bottom() - s * 0.06));
        p.drawLine(lens - QPointF(r * 0.5, 0), lens + QPointF(r * 0.5, 0));
        if (glyph == ZoomIn)
            p.drawLine(lens - QPointF(0, r * 0.5), lens + QPointF(0, r * 0.5));
        break;
    }
    case Navigation: {
        QPolygonF arrow;
        arrow << QPointF(c.x(), b.top() + s * 0.08)
              << QPointF(b.right() - s * 0.15, b.bottom() - s * 0.1)
              << QPointF(c.x(), b.bottom() - s * 0.3)
              << QPointF(b.left() + s * 0.15, b.bottom() - s * 0.1);
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
        break;
    }
    case Close:
        p.drawLine(b.topLeft() + QPointF(s * 0.22, s * 0.22),
                   b.bottomRight() - QPointF(s * 0.22, s * 0.22));
        p.drawLine(b.topRight() + QPointF(-s * 0.22, s * 0.22),
                   b.bottomLeft() + QPointF(s * 0.22, -s * 0.22));
        break;
    case Undo: {
        QPainterPath path;
        path.moveTo(b.left() + s * 0.2, c.y() - s * 0.05);
        path.lineTo(b.left() + s * 0.6, c.y() - s * 0.05);
        // The arc sweeps 180 degrees clockwise from the top, turning the line back to the left.
        // The two lines below form the arrowhead at the start.
        path.arcTo(QRectF(b.left() + s * 0.4, c.y() - s * 0.05, s * 0.45, s * 0.4), 90, -180);
        path.lineTo(b.left() + s * 0.35, c.y() + s * 0.35);
        p.drawPath(path);
        p.drawLine(QPointF(b.left() + s * 0.2, c.y() - s * 0.05),
                   QPointF(b.left() + s * 0.38, c.y() - s * 0.23));
        p.drawLine(QPointF(b.left() + s * 0.2, c.y() - s * 0.05),
                   QPointF(b.left() + s * 0.38, c.y() + s * 0.13));
        break;
    }
    case Home: {
        QPolygonF roof;
        roof << QPointF(b.left() + s * 0.08, c.y()) << QPointF(c.x(), b.top() + s * 0.12)
             << QPointF(b.right() - s * 0.08, c.y());
        p.drawPolyline(roof);
        p.drawRect(QRectF(b.left() + s * 0.22, c.y() - s * 0.05, s * 0.56, s * 0.42));
        p.drawLine(QPointF(c.x(), b.bottom() - s * 0.13), QPointF(c.x(), c.y() + s * 0.15));
        break;
    }
    case MyLocation: {
        const double r = s * 0.3;
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::white);
        p.drawEllipse(c, r * 0.4, r * 0.4);
        p.drawLine(QPointF(c.x(), b.top() + s * 0.04), QPointF(c.x(), c.y() - r));
        p.drawLine(QPointF(c.x(), b.bottom() - s * 0.04), QPointF(c.x(), c.y() + r));
        p.drawLine(QPointF(b.left() + s * 0.04, c.y()), QPointF(c.x() - r, c.y()));
        p.drawLine(QPointF(b.right() - s * 0.04, c.y()), QPointF(c.x() + r, c.y()));
        break;
    }
    }
}

QIcon glyphIcon(int glyph, qreal dpr) {
    const int size = MapControlButtons::kIconSize;
    // The pixmap is kIconSize times the pixel ratio in device pixels but kIconSize in logical
    // size. The 1 px inset keeps strokes from being clipped at the edge.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawGlyph(p, glyph, QRectF(1, 1, size - 2, size - 2));
    p.end();
    return QIcon(pixmap);
}

// The order of kSpecs is the order of the buttons: identifiers(), shownIdentifiers and therefore
// placeButtons all follow it.
struct Spec {
    const char* identifier;
    const char* accessibleName;
    bool checkable;
};
const Spec kSpecs[] = {
    {"toggle_iss", "Satellite tracking", true},
    {"toggle_ground_track", "Ground track", true},
    {"toggle_grid", "Grid overlay", true},
    {"enter_grid", "Enter grid location", false},
    {"zoom_in", "Zoom in", false},
    {"zoom_out", "Zoom out", false},
    {"point_north", "Turn the map north up", false},
    {"center_north", kRemovePin, false},
    {"go_to_qth", "Go to saved QTH", false},
    {"go_to_current", "Go to current location", false},
};

} // namespace

const QStringList& MapControlButtons::identifiers() {
    // The list is built once from kSpecs and shared by every instance.
    static const QStringList ids = [] {
        QStringList out;
        for (const Spec& s : kSpecs)
            out << QString::fromLatin1(s.identifier);
        return out;
    }();
    return ids;
}

MapControlButtons::MapControlButtons(QWidget* parent) : QWidget(parent) {
    setObjectName("map_control_buttons");
    for (const Spec& spec : kSpecs) {
        auto* b = new QToolButton(this);
        const QString id = QString::fromLatin1(spec.identifier);
        b->setObjectName(id);
        b->setFixedSize(kButtonSize, kButtonSize);
        b->setIconSize(QSize(kIconSize, kIconSize));
        b->setAccessibleName(QString::fromLatin1(spec.accessibleName));
        b->setToolTip(QString::fromLatin1(spec.accessibleName));
        b->setFocusPolicy(Qt::TabFocus);
        b->setCheckable(spec.checkable);
        // Switches answer their value's change (a screen reader toggles without a click);
        // the others are one-shot actions.
        if (spec.checkable)
            connect(b, &QToolButton::toggled, this, [this, id] { emit actionRequested(id); });
        else
            connect(b, &QToolButton::clicked, this, [this, id] { emit actionRequested(id); });
        // Later lookups use value(id) and use the result directly, so they rely on every id being
        // in this map.
        m_buttons.insert(id, b);
    }
    // The progress ring in the tracking button's upper right corner.
    m_progress = new BusyIndicator(10, m_buttons.value("toggle_iss"));
    m_progress->setColor(QColor(kGreen));
    m_progress->move(kButtonSize - 12, 1);
    m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progress->hide();
    // The first apply uses the default State and sets m_applied, so later equal states are
    // skipped.
    apply(true);
}

QStringList MapControlButtons::shownIdentifiers() const {
    QStringList out;
    // The list holds the ids that apply left visible, in kSpecs order.
    for (const QString& id : identifiers())
        if (!m_buttons.value(id)->isHidden())
            out << id;
    return out;
}

void MapControlButtons::setState(const State& state) {
    // An unchanged state does no work once the first apply has happened.
    if (m_applied && state == m_state)
        return;
    m_state = state;
    apply(false);
}

void MapControlButtons::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new screen can mean a new pixel ratio, so the icons must be redrawn. Emptying the cache
    // stops setLook from skipping them.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::StyleChange) {
        m_looks.clear();
        apply(true);
    }
}

void MapControlButtons::setLook(QToolButton* b, int glyph, QRgb colour, double opacity) {
    QColor background = QColor::fromRgba(colour);
    background.setAlphaF(opacity);
    // The key combines the glyph, the background colour with its alpha, and the dark flag. An
    // identical key leaves the icon and style sheet alone.
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(glyph)
                            .arg(background.name(QColor::HexArgb))
                            .arg(m_state.dark);
    if (m_looks.value(b) == key)
        return;
    m_looks.insert(b, key);
    b->setIcon(glyphIcon(glyph, devicePixelRatioF()));
    const QColor focus = ThemeColors::focusColor();
    // A border radius of half the button size makes the button a circle. A disabled button keeps
    // its colour at 60% of the opacity, so 0.5 becomes 0.3.
    b->setStyleSheet(QStringLiteral("QToolButton { background: rgba(%1, %2, %3, %4); border: none;"
                                    " border-radius: %5px; }"
                                    "QToolButton:focus { border: 2px solid %6; }"
                                    "QToolButton:disabled { background: rgba(%1, %2, %3, %7); }")
                         .arg(background.red())
                         .arg(background.green())
                         .arg(background.blue())
                         .arg(background.alphaF())
                         .arg(kButtonSize / 2)
                         .arg(focus.name())
                         .arg(background.alphaF() * 0.6));
}

void MapControlButtons::apply(bool force) {
    Q_UNUSED(force);
    m_applied = true;
    const State& s = m_state;
    // The state is set with signals blocked, so state coming from the page does not emit toggled
    // and send actionRequested back.
    auto set = [this](const char* id, bool shown, bool checked) {
        QToolButton* b = m_buttons.value(QString::fromLatin1(id));
        b->setVisible(shown);
        if (b->isCheckable() && b->isChecked() != checked) {
            const QSignalBlocker block(b);
            b->setChecked(checked);
        }
        return b;
    };
    // The tracking button is always shown, and it is disabled while an update runs.
    QToolButton* iss = set("toggle_iss", true, s.tracking);
    iss->setEnabled(!s.updating);
    setLook(iss, s.tracking ? SatelliteFilled : SatelliteOutlined, s.tracking ? kDeepPurple : kGrey,
            s.tracking ? 0.8 : 0.5);
    m_progress->setVisible(s.tracking && s.updating);

    QToolButton* track =
        set("toggle_ground_track", s.tracking && s.satelliteSelected, s.groundTrack);
    setLook(track, s.groundTrack ? TimelineFilled : TimelineOutlined, s.groundTrack ? kCyan : kGrey,
            s.groundTrack ? 0.7 : 0.5);
    setLook(set("toggle_grid", true, s.grid), s.grid ? GridOn : GridOff, s.grid ? kPurple : kGrey,
            s.grid ? 0.7 : 0.5);
    setLook(set("enter_grid", true, false), EditLocation, kAmber, 0.7);
    setLook(set("zoom_in", true, false), ZoomIn, kBlue, 0.5);
    setLook(set("zoom_out", true, false), ZoomOut, kBlue, 0.5);
    setLook(set("point_north", true, false), Navigation, kTeal, 0.5);
    // This button appears only with a pin set. It shows the undo glyph when a previous view is
    // saved and the close glyph otherwise, with its tooltip to match.
    QToolButton* centre = set("center_north", s.pin, false);
    const QString tip = QString::fromLatin1(s.previousView ? kReturn : kRemovePin);
    centre->setToolTip(tip);
    centre->setAccessibleName(tip);
    setLook(centre, s.previousView ? Undo : Close, kOrange, 0.5);
    setLook(set("go_to_qth", s.home, false), Home, kGreen, 0.5);
    setLook(set("go_to_current", s.device, false), MyLocation, kLightBlue, 0.5);
    // Placement runs after visibility is settled, because it lays out only the shown buttons.
    placeButtons();
}

void MapControlButtons::setMaximumColumnHeight(int height) {
    // A column always holds at least one button's height, and an unchanged height skips the
    // re-layout.
    height = std::max(kButtonSize, height);
    if (height == m_maxHeight)
        return;
    m_maxHeight = height;
    placeButtons();
}

int MapControlButtons::rowsPerColumn() const {
    // With gaps only between buttons, n buttons need n times (button + spacing) minus one spacing.
    // If the button were 40 and the spacing 8, a height of 459 would give 467 / 48 = 9 rows.
    return std::max(1, (m_maxHeight + kSpacing) / (kButtonSize + kSpacing));
}

QSize MapControlButtons::sizeHint() const {
    const int shown = int(shownIdentifiers().size());
    const int rows = std::min(shown, rowsPerColumn());
    // The columns are the shown count divided by the rows, rounded up. With nothing shown, the
    // rows are 0 and so is the size.
    const int columns = rows ? (shown + rows - 1) / rows : 0;
    auto extent = [](int n) { return n ? n * kButtonSize + (n - 1) * kSpacing : 0; };
    return {extent(columns), extent(rows)};
}

void MapControlButtons::placeButtons() {
    // Top to bottom in the first (right-hand) column, then on in the next to its left; each
    // column stands on the foot of the area.
    const QStringList shown = shownIdentifiers();
    const QSize size = sizeHint();
    // This is clamped to at least 1 so the division and modulo below cannot divide by zero.
    const int rows = std::max(1, std::min(int(shown.size()), rowsPerColumn()));
    const int step = kButtonSize + kSpacing;
    for (int i = 0; i < shown.size(); ++i) {
        const int column = i / rows;
        // The last column may hold fewer buttons; with 10 shown in 4 rows it holds 2, and they
        // still sit at the foot.
        const int inColumn = std::min(rows, int(shown.size()) - column * rows);
        const int row = i % rows;
        // The bottom button of each column has row = inColumn - 1. Its y is height - step +
        // spacing, which is height - kButtonSize.
        m_buttons.value(shown[i])->move(size.width() - kButtonSize - column * step,
                                        size.height() - (inColumn - row) * step + kSpacing);
    }
    resize(size);
    // The widget resizes to its hint and updates its geometry so the parent can see the new size.
    updateGeometry();
}
