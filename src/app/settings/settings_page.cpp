#include "app/settings/settings_page.h"

#include "app/settings/api_key_store.h"
#include "app/theme/globaldata.h"
#include "app/settings/grid_hunters_notifier.h"
#include "app/settings/location_settings_notifier.h"
#include "app/alerts/notification_settings_manager.h"
#include "app/shell/placeholder_page.h"
#include "app/settings/preference_keys.h"
#include "app/catalogue/satellite_defaults.h"
#include "app/settings/satellite_settings_notifier.h"
#include "app/theme/theme_notifier.h"

#include "platform/see_through.h"
#include "platform/alert_scheduler.h"
#include "platform/credential_store.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/rebuild_notifier.h"
#include "platform/snack_bar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

int g_credentialTimeoutMs = SettingsPage::kDefaultCredentialTimeoutMs;

constexpr int kContentMaxWidth = 780;
constexpr double kMinAngle = 0.0;
constexpr double kMaxAngle = 90.0;
constexpr double kMinMinutes = 1.0;
constexpr double kMaxMinutes = 240.0;

const char* kResetCancelFailed = "The scheduled alerts could not be cancelled";

QColor textColor() {
    return isDarkMode ? QColor(0xFFF0F8FF) : QColor(Qt::black);
}
QColor mutedTextColor() {
    return isDarkMode ? QColor(0xFFB0C4DE) : QColor(0xFF424242);
}
QColor headerTextColor() {
    return isDarkMode ? QColor(Qt::white) : QColor(0xFF0D47A1);
}
QColor errorTextColor() {
    return isDarkMode ? QColor(0xFFFF8A80) : QColor(0xFFC62828);
}
QColor accentColor() {
    return isDarkMode ? QColor(0xFF64B4FF) : QColor(MaterialColors::blue);
}
QColor sstvBlue() {
    return isDarkMode ? QColor(0xFF64B4FF) : QColor(0xFF003296);
}
QColor ssdvGreen() {
    return isDarkMode ? QColor(0xFF64DC64) : QColor(0xFF007800);
}
QColor plainSatelliteText() {
    return isDarkMode ? QColor(0xFFC8DCF0) : QColor(Qt::black);
}

QString rgba(const QColor& c) {
    return QString("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

void setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, c);
    w->setPalette(p);
}

TextStyle textStyle(int pixelSize, QFont::Weight weight, const QColor& colour) {
    return FontConstants::rez_GlobalFontStyle().withSize(pixelSize).withWeight(weight).withColor(
        colour);
}

QLabel* makeText(const QString& text, bool wrap = true) {
    auto* l = new QLabel(text);
    l->setWordWrap(wrap);
    return l;
}

// A panel that paints its colours when it paints, so a scheme change needs only an update().
class SectionPanel : public QWidget {
public:
    explicit SectionPanel(QWidget* parent = nullptr) : QWidget(parent) {}
    void setHeaderHeight(int h) { m_headerHeight = h; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath whole;
        whole.addRoundedRect(box, 12, 12);
        p.fillPath(whole, ThemeColors::panelBackgroundColor());
        QPainterPath header;
        header.addRect(QRectF(box.left(), box.top(), box.width(), m_headerHeight));
        p.fillPath(whole.intersected(header), ThemeColors::panelHeaderColor());
        QColor border = ThemeColors::dialogBorderColor();
        border.setAlphaF(isDarkMode ? 0.6 : 0.8);
        p.setPen(QPen(border, 1));
        p.drawPath(whole);
    }

private:
    int m_headerHeight = 44;
};

// The frame of a text field: rounded, on the input colour, with an accent border while the
// field has the focus.
class FieldFrame : public QWidget {
public:
    FieldFrame(QLineEdit* field, QWidget* parent = nullptr) : QWidget(parent), m_field(field) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->addWidget(field);
        field->setFrame(false);
        field->installEventFilter(this);
        setMinimumHeight(40);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_field &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = m_field->hasFocus();
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setBrush(ThemeColors::inputBackgroundColor());
        p.setPen(QPen(focused ? accentColor() : ThemeColors::dialogBorderColor(), focused ? 2 : 1));
        p.drawRoundedRect(box, 8, 8);
    }

private:
    QLineEdit* m_field;
};

// The indeterminate progress ring of the loading view; it turns only while it is shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(44, 44);
        setAccessibleName("Loading");
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 12) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(accentColor(), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// A small coloured dot of the legend and of the satellite labels.
QPixmap dotPixmap(const QColor& colour, int diameter) {
    const qreal dpr = 2.0;
    QPixmap pm(QSize(diameter, diameter) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, diameter, diameter));
    return pm;
}

void drawInfoIcon(QPainter& p, InfoDialog::Icon icon, const QRectF& box, const QColor& colour) {
    using Icon = InfoDialog::Icon;
    const QPointF c = box.center();
    const qreal r = box.width() / 2 - 1;
    QPen pen(colour, qMax(1.5, r * 0.16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::Info: {
        p.drawEllipse(c, r, r);
        p.drawLine(QPointF(c.x(), c.y() - r * 0.05), QPointF(c.x(), c.y() + r * 0.5));
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.x(), c.y() - r * 0.45), r * 0.12, r * 0.12);
        break;
    }
    case Icon::Check: {
        p.drawEllipse(c, r, r);
        QPolygonF tick;
        tick << QPointF(c.x() - r * 0.45, c.y()) << QPointF(c.x() - r * 0.1, c.y() + r * 0.35)
             << QPointF(c.x() + r * 0.5, c.y() - r * 0.35);
        p.drawPolyline(tick);
        break;
    }
    case Icon::Grid: {
        const QRectF sq(c.x() - r * 0.85, c.y() - r * 0.85, r * 1.7, r * 1.7);
        p.drawRect(sq);
        for (int i = 1; i < 3; ++i) {
            const qreal t = sq.width() * i / 3;
            p.drawLine(QPointF(sq.left() + t, sq.top()), QPointF(sq.left() + t, sq.bottom()));
            p.drawLine(QPointF(sq.left(), sq.top() + t), QPointF(sq.right(), sq.top() + t));
        }
        break;
    }
    case Icon::Location: {
        QPainterPath pin;
        pin.moveTo(c.x(), c.y() + r);
        pin.cubicTo(c.x() - r * 1.1, c.y() - r * 0.1, c.x() - r * 0.6, c.y() - r, c.x(), c.y() - r);
        pin.cubicTo(c.x() + r * 0.6, c.y() - r, c.x() + r * 1.1, c.y() - r * 0.1, c.x(), c.y() + r);
        p.drawPath(pin);
        p.drawEllipse(QPointF(c.x(), c.y() - r * 0.35), r * 0.22, r * 0.22);
        break;
    }
    case Icon::Key: {
        p.drawEllipse(QPointF(c.x() - r * 0.45, c.y()), r * 0.4, r * 0.4);
        p.drawLine(QPointF(c.x() - r * 0.05, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x() + r * 0.55, c.y()), QPointF(c.x() + r * 0.55, c.y() + r * 0.4));
        p.drawLine(QPointF(c.x() + r * 0.9, c.y()), QPointF(c.x() + r * 0.9, c.y() + r * 0.3));
        break;
    }
    case Icon::Link: {
        p.drawEllipse(c, r, r);
        p.drawEllipse(c, r * 0.45, r);
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        break;
    }
    case Icon::Speed: {
        const QRectF arc(c.x() - r, c.y() - r * 0.7, 2 * r, 2 * r);
        p.drawArc(arc, 0, 180 * 16);
        p.drawLine(QPointF(c.x(), c.y() + r * 0.3), QPointF(c.x() + r * 0.55, c.y() - r * 0.35));
        break;
    }
    case Icon::Bar: {
        const qreal w = r * 0.4;
        for (int i = 0; i < 3; ++i) {
            const qreal h = r * (0.7 + 0.5 * i);
            const QRectF bar(c.x() - r * 0.9 + i * (w + r * 0.25), c.y() + r - h, w, h);
            p.drawRect(bar);
        }
        break;
    }
    case Icon::Clock: {
        p.drawEllipse(c, r, r);
        p.drawLine(c, QPointF(c.x(), c.y() - r * 0.6));
        p.drawLine(c, QPointF(c.x() + r * 0.45, c.y() + r * 0.2));
        break;
    }
    case Icon::Angle: {
        const QPointF o(c.x() - r * 0.85, c.y() + r * 0.7);
        p.drawLine(o, QPointF(c.x() + r, o.y()));
        p.drawLine(o, QPointF(c.x() + r * 0.55, c.y() - r * 0.85));
        p.drawArc(QRectF(o.x() - r * 0.9, o.y() - r * 0.9, r * 1.8, r * 1.8), 0, 45 * 16);
        break;
    }
    case Icon::Tools: {
        p.drawLine(QPointF(c.x() - r * 0.8, c.y() + r * 0.8),
                   QPointF(c.x() + r * 0.2, c.y() - r * 0.2));
        p.drawEllipse(QPointF(c.x() + r * 0.4, c.y() - r * 0.4), r * 0.45, r * 0.45);
        break;
    }
    }
}

QPixmap iconPixmap(InfoDialog::Icon icon, int size, const QColor& colour) {
    const qreal dpr = 2.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawInfoIcon(p, icon, QRectF(0, 0, size, size), colour);
    return pm;
}

// The sign of a round "-" or "+" button, drawn rather than typed: a font's hyphen is short and
// sits below the middle of the circle.
QIcon stepGlyph(const QString& sign, const QColor& colour) {
    const qreal dpr = 2.0;
    QPixmap pm(QSize(14, 14) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 7), QPointF(12, 7));
    if (sign == QLatin1String("+"))
        p.drawLine(QPointF(7, 2), QPointF(7, 12));
    return QIcon(pm);
}

QString buttonSheet(const QColor& fill, const QColor& text, int radius = 8) {
    QColor hover = fill.lighter(112);
    QColor disabledFill = isDarkMode ? QColor(0xFF2A3B4D) : QColor(0xFFBDBDBD);
    QColor disabledText = isDarkMode ? QColor(0xFF7F8FA0) : QColor(0xFF757575);
    return QString("QPushButton, QToolButton { background: %1; color: %2; border: none;"
                   " border-radius: %3px; padding: 8px 14px; font-weight: bold; }"
                   " QPushButton:hover, QToolButton:hover { background: %4; }"
                   " QPushButton:focus, QToolButton:focus { border: 2px solid %5; }"
                   " QPushButton:disabled, QToolButton:disabled { background: %6; color: %7; }")
        .arg(rgba(fill), rgba(text))
        .arg(radius)
        .arg(rgba(hover), rgba(isDarkMode ? QColor(Qt::white) : QColor(0xFF0D47A1)),
             rgba(disabledFill), rgba(disabledText));
}

QString sliderSheet() {
    const QColor groove = isDarkMode ? QColor(0xFF3C5A78) : QColor(0xFF90A4AE);
    const QColor active = accentColor();
    return QString("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                   " QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                   " QSlider::handle:horizontal { background: %2; width: 18px; height: 18px;"
                   " margin: -7px 0; border-radius: 9px; }"
                   " QSlider::handle:horizontal:focus { border: 2px solid %3; }")
        .arg(rgba(groove), rgba(active), rgba(isDarkMode ? QColor(Qt::white) : QColor(0xFF0D47A1)));
}

// A slider of the form that leaves the wheel to the page: a user scrolling through the settings
// would otherwise change the value under the pointer without noticing. Keys and the mouse still
// move it.
class FormSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// The scheduled-alert list stands in as a placeholder until that page exists; it still gets
// a back button, since it is pushed over the main page.
class NotificationListPlaceholder : public QWidget {
public:
    NotificationListPlaceholder() {
        setObjectName("NotificationListPageRoute");
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_bar = new PageTopBar(this);
        m_bar->setTitle("Scheduled Notifications");
        column->addWidget(m_bar);
        auto* body = new Background(
            new PlaceholderPage("NotificationListPage", "Scheduled Notifications"), this);
        column->addWidget(body, 1);
        connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
                [this] { rebuild(); });
        rebuild();
    }

private:
    void rebuild() {
        m_bar->setBackground(isDarkMode ? QColor(0xFF0F1E32) : QColor(MaterialColors::blue));
        m_bar->setForeground(Qt::white);
        update();
    }
    PageTopBar* m_bar;
};

} // namespace

// ----- ThemedCheckBox -----

ThemedCheckBox::ThemedCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_textColor(textColor()) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

void ThemedCheckBox::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

QSize ThemedCheckBox::sizeHint() const {
    const QFontMetrics fm(font());
    return QSize(kIndicator + kGap + fm.horizontalAdvance(text()) + 6,
                 qMax(kIndicator + 8, fm.height() + 8));
}

QSize ThemedCheckBox::minimumSizeHint() const {
    return sizeHint();
}

void ThemedCheckBox::paintIndicator(QPainter& p, const QRect& box) {
    const QRectF r = QRectF(box).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    const QColor side = isEnabled() ? ThemeColors::checkboxSideColor() : QColor(0xFF9E9E9E);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? accentColor() : side);
        p.drawRoundedRect(r, 3, 3);
        QPen tick(isDarkMode ? QColor(0xFF0A192F) : QColor(Qt::white), 2.2, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        QPolygonF path;
        path << QPointF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52)
             << QPointF(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72)
             << QPointF(r.left() + r.width() * 0.78, r.top() + r.height() * 0.3);
        p.drawPolyline(path);
    } else {
        p.setPen(QPen(side, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void ThemedCheckBox::paintLabel(QPainter& p, const QRect& box) {
    p.setPen(m_textColor);
    p.setFont(font());
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

void ThemedCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect ind(2, (height() - kIndicator) / 2, kIndicator, kIndicator);
    paintIndicator(p, ind);
    const QRect label(ind.right() + kGap, 0, width() - ind.right() - kGap, height());
    paintLabel(p, label);
    if (hasFocus()) {
        p.setPen(QPen(accentColor(), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

// ----- SatelliteCheckBox -----

SatelliteCheckBox::SatelliteCheckBox(const QString& name, QWidget* parent)
    : ThemedCheckBox(name, parent), m_ssdvDot(SstvSatelliteData::hasSsdv(name)) {
    setObjectName("sat_" + name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
}

void SatelliteCheckBox::restyle() {
    const QString name = text();
    const bool images = SstvSatelliteData::hasSstv(name) || SstvSatelliteData::hasSsdv(name);
    QFont f = FontConstants::rez_GlobalFontStyle().font;
    f.setPixelSize(name.size() <= 25 ? 10 : 8);
    f.setWeight(images ? QFont::DemiBold : QFont::Normal);
    setFont(f);
    setTextColor(SettingsPage::_getSatelliteLabelColor(name));
    setToolTip(name);
}

QSize SatelliteCheckBox::sizeHint() const {
    QSize s = ThemedCheckBox::sizeHint();
    return QSize(s.width() + (m_ssdvDot ? 10 : 0), qMax(s.height(), 26));
}

QSize SatelliteCheckBox::minimumSizeHint() const {
    // Narrow columns elide the name rather than push the page wider.
    return QSize(kIndicator + kGap + 40, sizeHint().height());
}

void SatelliteCheckBox::paintLabel(QPainter& p, const QRect& box) {
    const int dotRoom = m_ssdvDot ? 10 : 0;
    const QFontMetrics fm(font());
    const QString shown = fm.elidedText(text(), Qt::ElideRight, qMax(0, box.width() - dotRoom));
    p.setPen(m_textColor);
    p.setFont(font());
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    if (m_ssdvDot) {
        const qreal x = box.left() + fm.horizontalAdvance(shown) + 4;
        p.setPen(Qt::NoPen);
        p.setBrush(ssdvGreen());
        p.drawEllipse(QPointF(x + 3, box.center().y() + 0.5), 3, 3);
    }
}

// ----- SettingsDialog -----

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) {
    // A popup closes when the user clicks anywhere outside it, with no answer.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(22, 20, 22, 14);
    m_body->setSpacing(10);
    setMaximumWidth(480);
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &SettingsDialog::rebuild);
}

void SettingsDialog::rebuild() {
    for (const auto& l : std::as_const(m_texts))
        if (l)
            setTextColour(l, textColor());
    update();
}

void SettingsDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QColor> g = ThemeColors::dialogGradient();
    QLinearGradient grad(rect().topLeft(), rect().bottomRight());
    grad.setColorAt(0, g.value(0));
    grad.setColorAt(1, g.value(1));
    // The whole window is filled: a desktop without compositing shows transparent corners black.
    p.fillRect(rect(), grad);
    p.setPen(QPen(ThemeColors::dialogBorderColor(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over the application window, as a dialog over the page.
    // Wrapped texts need their height for the dialog's fixed width, which sizeHint() misses.
    if (layout() && layout()->hasHeightForWidth())
        resize(width(), layout()->totalHeightForWidth(width()));
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QPoint centre = host->mapToGlobal(host->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
}

// ----- InfoDialog -----

InfoDialog::InfoDialog(QWidget* parent, Icon titleIcon, const QString& title,
                       const QList<Row>& rows)
    : SettingsDialog(parent), m_title(title) {
    setObjectName("InfoDialog");
    setAccessibleName(title);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto* icon = new QLabel;
    icon->setFixedSize(26, 26);
    m_icons << std::make_pair(titleIcon, QPointer<QLabel>(icon));
    auto* titleLabel = makeText(title);
    textStyle(18, QFont::Bold, textColor()).applyTo(titleLabel);
    addText(titleLabel);
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    titleRow->addWidget(titleLabel, 1, Qt::AlignVCenter);
    body()->addLayout(titleRow);
    body()->addSpacing(4);

    for (const Row& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* rowIcon = new QLabel;
        rowIcon->setFixedSize(20, 20);
        m_icons << std::make_pair(row.icon, QPointer<QLabel>(rowIcon));
        auto* text = makeText(row.text);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        textStyle(14, QFont::Normal, textColor()).applyTo(text);
        addText(text);
        m_rows << text;
        line->addWidget(rowIcon, 0, Qt::AlignTop);
        line->addWidget(text, 1, Qt::AlignTop);
        body()->addLayout(line);
    }

    m_gotIt = new QPushButton("Got it");
    m_gotIt->setAccessibleName("Got it");
    m_gotIt->setCursor(Qt::PointingHandCursor);
    m_gotIt->setDefault(true);
    connect(m_gotIt, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_gotIt);
    body()->addSpacing(6);
    body()->addLayout(buttons);
    setFixedWidth(440);
    rebuild();
}

QStringList InfoDialog::rowTexts() const {
    QStringList texts;
    for (const auto& l : m_rows)
        if (l)
            texts << l->text();
    return texts;
}

void InfoDialog::rebuild() {
    SettingsDialog::rebuild();
    for (auto& [kind, label] : m_icons)
        if (label)
            label->setPixmap(iconPixmap(kind, label->width(), ThemeColors::infoIconColor()));
    m_gotIt->setStyleSheet(buttonSheet(isDarkMode ? QColor(0xFF2C4A6B) : QColor(Qt::white),
                                       accentColor().darker(isDarkMode ? 90 : 120)));
}

// ----- SettingsPage -----

void SettingsPage::setCredentialTimeoutMs(int ms) {
    g_credentialTimeoutMs = ms > 0 ? ms : kDefaultCredentialTimeoutMs;
}

std::optional<QString> SettingsPage::_validateEmail(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}")));
    if (!pattern.match(value).hasMatch())
        return QStringLiteral("Please enter a valid email address");
    return std::nullopt;
}

std::optional<QString> SettingsPage::_validateApiKey(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (value.size() < 10)
        return QStringLiteral("API key seems too short");
    if (text.size() >= kApiKeyFieldLimit)
        return QStringLiteral("API key is too long: it may have been cut off");
    if (!value.contains('-'))
        return QStringLiteral("API key format should contain dashes (-)");
    return std::nullopt;
}

QColor SettingsPage::_getSatelliteLabelColor(const QString& name) {
    if (SstvSatelliteData::hasSstv(name))
        return sstvBlue();
    if (SstvSatelliteData::hasSsdv(name))
        return ssdvGreen();
    return plainSatelliteText();
}

SettingsPage::SettingsPage(QWidget* parent)
    : QWidget(parent), _callsignController(new QLineEdit), _gridController(new QLineEdit),
      _emailController(new QLineEdit), _apiKeyController(new QLineEdit),
      _notificationSettings(NotificationSettingsManager::_instance()) {
    setObjectName("SettingsPage");
    for (const QString& name : supportedSatellites)
        _satelliteEnabled.append({name, true});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* ground = new Background(nullptr, this);
    m_stack = new QStackedWidget;
    ground->setChild(m_stack);
    outer->addWidget(ground);

    // Loading view.
    m_loadingView = new QWidget;
    {
        auto* col = new QVBoxLayout(m_loadingView);
        col->addStretch(1);
        auto* spinner = new Spinner;
        col->addWidget(spinner, 0, Qt::AlignHCenter);
        col->addSpacing(14);
        m_loadingText = makeText("Loading settings...");
        m_loadingText->setAlignment(Qt::AlignCenter);
        m_texts << m_loadingText;
        col->addWidget(m_loadingText);
        col->addStretch(1);
    }
    m_stack->addWidget(m_loadingView);

    // The form.
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(16, 16, 16, 24);
    auto* formWidget = new QWidget;
    formWidget->setMaximumWidth(kContentMaxWidth);
    centring->addStretch(0);
    centring->addWidget(formWidget, 1);
    centring->addStretch(0);
    auto* form = new QVBoxLayout(formWidget);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(18);

    // Panel 1: default values.
    {
        m_gridInfo =
            makeInfoButton("Grid Location Format", &SettingsPage::_showGridLocationInfoDialog);
        m_apiInfo = makeInfoButton("API Key Information", &SettingsPage::_showApiInfoDialog);
        _apiKeyController->setEchoMode(QLineEdit::Password);
        _apiKeyController->setMaxLength(kApiKeyFieldLimit);
        const QList<QWidget*> rows = {
            _buildTextFormField(_callsignController, "Callsign", "e.g. QX7ZRV",
                                Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText, nullptr),
            _buildTextFormField(_gridController, "Default Grid Location",
                                "e.g. LL93eo33 or 40.7128,-74.0060", Qt::ImhNoPredictiveText,
                                nullptr, m_gridInfo),
            _buildTextFormField(_emailController, "Email Address", "e.g. qx7zrv@example.com",
                                Qt::ImhEmailCharactersOnly, &m_emailError),
            _buildTextFormField(_apiKeyController, "N2YO API Key is Required (Even for the ISS)",
                                "e.g. ABCDEF-123456-GHIJKL-7890",
                                Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText,
                                &m_apiKeyError, m_apiInfo)};
        form->addWidget(_buildSection("Default Values", rows));
    }
    _callsignController->setAccessibleName("Callsign");
    _gridController->setAccessibleName("Default Grid Location");
    _emailController->setAccessibleName("Email Address");
    _apiKeyController->setAccessibleName("N2YO API Key");

    // Panel 2: satellite selection.
    form->addWidget(
        _buildSection("Satellite Selection", {buildLegend(), _buildQuickActions(),
                                              _buildSatelliteCheckboxes(), buildMinAngleRow()}));

    // Panel 3: advanced settings.
    {
        m_darkModeBox = makeCheckBox("Skelvor Dark Mode", &SettingsPage::_darkMode);
        connect(m_darkModeBox, &QCheckBox::clicked, this, &SettingsPage::onDarkModeToggled);
        form->addWidget(
            _buildSection("Advanced Settings", {m_darkModeBox, _buildNotificationSettings(),
                                                _buildGridHuntersSettings()}));
    }

    form->addWidget(buildButtonRow());
    form->addStretch(1);
    m_scroll->setWidget(content);
    // The page's gradient shows through the form.
    makeSeeThrough(m_scroll);
    m_stack->addWidget(m_scroll);

    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &SettingsPage::rebuild);

    rebuild();
    m_constructing = true;
    _loadSettings();
    m_constructing = false;
}

SettingsPage::~SettingsPage() {
    if (m_dialog)
        m_dialog->deleteLater();
}

QWidget* SettingsPage::currentView() const {
    return m_stack->currentWidget();
}

bool SettingsPage::satelliteEnabled(const QString& name) const {
    for (const auto& [n, on] : _satelliteEnabled)
        if (n == name)
            return on;
    return false;
}

SatelliteCheckBox* SettingsPage::satelliteCheckBox(const QString& name) const {
    for (auto* box : m_satelliteBoxes)
        if (box->satelliteName() == name)
            return box;
    return nullptr;
}

QList<SatelliteCheckBox*> SettingsPage::satelliteColumn(int column) const {
    QList<SatelliteCheckBox*> boxes;
    if (column < 0 || column > 1 || !m_columns[column])
        return boxes;
    QVBoxLayout* layout = m_columns[column];
    for (int i = 0; i < layout->count(); ++i)
        if (auto* box = qobject_cast<SatelliteCheckBox*>(layout->itemAt(i)->widget()))
            boxes << box;
    return boxes;
}

// ----- builders -----

QWidget* SettingsPage::_buildSection(const QString& title, const QList<QWidget*>& children) {
    auto* panel = new SectionPanel;
    m_panels << panel;
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 16);
    col->setSpacing(12);
    auto* header = makeText(title, false);
    header->setContentsMargins(16, 0, 16, 0);
    header->setFixedHeight(44);
    header->setAccessibleName(title);
    m_headers << header;
    col->addWidget(header);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(16, 4, 16, 0);
    inner->setSpacing(12);
    for (QWidget* child : children)
        inner->addWidget(child);
    col->addLayout(inner);
    return panel;
}

QWidget* SettingsPage::_buildTextFormField(QLineEdit* field, const QString& label,
                                           const QString& hint, Qt::InputMethodHints keyboard,
                                           QLabel** errorLabel, QWidget* trailing) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* caption = makeText(label);
    caption->setBuddy(field);
    m_fieldLabels << caption;
    col->addWidget(caption);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(keyboard);
    field->setClearButtonEnabled(false);
    m_fields << field;
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new FieldFrame(field), 1);
    if (trailing)
        line->addWidget(trailing);
    col->addLayout(line);
    if (errorLabel) {
        auto* error = makeText(QString());
        error->setVisible(false);
        error->setAccessibleName(label + " error");
        col->addWidget(error);
        *errorLabel = error;
    }
    return box;
}

QToolButton* SettingsPage::makeInfoButton(const QString& tooltip, void (SettingsPage::*open)()) {
    auto* b = new QToolButton;
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet("QToolButton { border: none; background: transparent; border-radius: 18px; }"
                     " QToolButton:hover { background: rgba(127,127,127,0.18); }"
                     " QToolButton:focus { border: 1px dotted gray; }");
    connect(b, &QToolButton::clicked, this, open);
    m_infoButtons << b;
    return b;
}

QToolButton* SettingsPage::makeRoundButton(const QString& text, const QString& accessibleName) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setAccessibleName(accessibleName);
    b->setToolTip(accessibleName);
    b->setFixedSize(30, 30);
    b->setIconSize(QSize(14, 14));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly); // the text stays for finding it, not shown
    b->setCursor(Qt::PointingHandCursor);
    m_roundButtons << b;
    return b;
}

ThemedCheckBox* SettingsPage::makeCheckBox(const QString& text, bool SettingsPage::*member) {
    auto* box = new ThemedCheckBox(text);
    m_boxes.append({box, member});
    connect(box, &QCheckBox::clicked, this, [this, member](bool checked) {
        this->*member = checked;
        applyState();
    });
    return box;
}

QWidget* SettingsPage::buildLegend() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    const QStringList texts = {"FM Only", "With SSTV", "With SSDV"};
    for (int i = 0; i < texts.size(); ++i) {
        auto* dot = new QLabel;
        dot->setFixedSize(10, 10);
        dot->setAccessibleName(texts[i] + " colour");
        m_legendDots << dot;
        auto* label = makeText(texts[i], false);
        m_texts << label;
        l->addWidget(dot);
        l->addWidget(label);
        if (i + 1 < texts.size())
            l->addSpacing(16);
    }
    l->addStretch(1);
    return row;
}

QWidget* SettingsPage::_buildQuickActions() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    m_selectAll = new QPushButton("Select All");
    m_selectNone = new QPushButton("Select None");
    for (auto* b : {m_selectAll, m_selectNone}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        m_actionButtons << b;
        l->addWidget(b, 1);
    }
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        for (auto& entry : _satelliteEnabled)
            entry.second = true;
        applyState();
    });
    connect(m_selectNone, &QPushButton::clicked, this, [this] {
        for (auto& entry : _satelliteEnabled)
            entry.second = false;
        applyState();
    });
    return row;
}

QWidget* SettingsPage::_buildSatelliteCheckboxes() {
    auto* grid = new QWidget;
    auto* row = new QHBoxLayout(grid);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const int n = int(_satelliteEnabled.size());
    const int leftCount = (n + 1) / 2;
    for (int c = 0; c < 2; ++c) {
        auto* column = new QWidget;
        column->setObjectName(c == 0 ? "satelliteColumnLeft" : "satelliteColumnRight");
        m_columns[c] = new QVBoxLayout(column);
        m_columns[c]->setContentsMargins(0, 0, 0, 0);
        m_columns[c]->setSpacing(0);
        row->addWidget(column, 1);
    }
    for (int i = 0; i < n; ++i) {
        const QString name = _satelliteEnabled[i].first;
        auto* box = new SatelliteCheckBox(name);
        m_satelliteBoxes << box;
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
            _satelliteEnabled[i].second = checked;
            applyState();
        });
        m_columns[i < leftCount ? 0 : 1]->addWidget(box);
    }
    for (auto* column : m_columns)
        column->addStretch(1);
    return grid;
}

QWidget* SettingsPage::buildMinAngleRow() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(8);
    m_angleMinus = makeRoundButton("-", "Lower the minimum pass angle");
    m_anglePlus = makeRoundButton("+", "Raise the minimum pass angle");
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    m_angleLabel = makeText(QString(), false);
    m_texts << m_angleLabel;
    m_angleSlider = new FormSlider(Qt::Horizontal);
    m_angleSlider->setRange(int(kMinAngle), int(kMaxAngle));
    m_angleSlider->setSingleStep(1);
    m_angleSlider->setPageStep(10);
    m_angleSlider->setAccessibleName("Minimum Pass Angle");
    middle->addWidget(m_angleLabel);
    middle->addWidget(m_angleSlider);
    m_minAngleInfo =
        makeInfoButton("Pass Angle Information", &SettingsPage::_showMinAngleInfoDialog);
    l->addWidget(m_angleMinus);
    l->addLayout(middle, 1);
    l->addWidget(m_anglePlus);
    l->addWidget(m_minAngleInfo);

    connect(m_angleMinus, &QToolButton::clicked, this, [this] {
        if (_minPassAngle > kMinAngle) {
            _minPassAngle = std::max(kMinAngle, _minPassAngle - 1);
            applyState();
        }
    });
    connect(m_anglePlus, &QToolButton::clicked, this, [this] {
        if (_minPassAngle < kMaxAngle) {
            _minPassAngle = std::min(kMaxAngle, _minPassAngle + 1);
            applyState();
        }
    });
    connect(m_angleSlider, &QSlider::valueChanged, this, [this](int v) {
        _minPassAngle = v;
        applyState();
        if (m_angleSlider->isSliderDown())
            QToolTip::showText(QCursor::pos(), m_angleSlider->toolTip(), m_angleSlider);
    });
    return row;
}

QWidget* SettingsPage::buildMinutesRow() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    m_minutesMinus = makeRoundButton("-", "Fewer alert minutes before the pass");
    m_minutesPlus = makeRoundButton("+", "More alert minutes before the pass");
    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    m_minutesLabel = makeText(QString(), false);
    m_texts << m_minutesLabel;
    m_minutesSlider = new FormSlider(Qt::Horizontal);
    m_minutesSlider->setRange(int(kMinMinutes), int(kMaxMinutes));
    m_minutesSlider->setSingleStep(1);
    m_minutesSlider->setPageStep(15);
    m_minutesSlider->setAccessibleName("Alert Minutes Before Pass");
    middle->addWidget(m_minutesLabel);
    middle->addWidget(m_minutesSlider);
    m_minutesInfo =
        makeInfoButton("Alert Timing Information", &SettingsPage::_showMinutesBeforeInfoDialog);
    l->addWidget(m_minutesMinus);
    l->addLayout(middle, 1);
    l->addWidget(m_minutesPlus);
    l->addWidget(m_minutesInfo);

    connect(m_minutesMinus, &QToolButton::clicked, this, [this] {
        if (_minutesBefore > kMinMinutes) {
            _minutesBefore = std::max(kMinMinutes, _minutesBefore - 1);
            applyState();
        }
    });
    connect(m_minutesPlus, &QToolButton::clicked, this, [this] {
        if (_minutesBefore < kMaxMinutes) {
            _minutesBefore = std::min(kMaxMinutes, _minutesBefore + 1);
            applyState();
        }
    });
    connect(m_minutesSlider, &QSlider::valueChanged, this, [this](int v) {
        _minutesBefore = v;
        applyState();
        if (m_minutesSlider->isSliderDown())
            QToolTip::showText(QCursor::pos(), m_minutesSlider->toolTip(), m_minutesSlider);
    });
    return row;
}

QWidget* SettingsPage::_buildNotificationSettings() {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    m_notificationsBox =
        makeCheckBox("Enable Pass Notifications", &SettingsPage::_notificationsEnabled);
    col->addWidget(m_notificationsBox);
    m_notificationDetails = new QWidget;
    auto* details = new QVBoxLayout(m_notificationDetails);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    details->addWidget(buildMinutesRow());
    m_soundBox = makeCheckBox("Sound Notification", &SettingsPage::_soundEnabled);
    m_vibrationBox = makeCheckBox("Vibration Notification", &SettingsPage::_vibrationEnabled);
    details->addWidget(m_soundBox);
    details->addWidget(m_vibrationBox);
    m_viewNotifications = new QPushButton("View Scheduled Notifications");
    m_viewNotifications->setAccessibleName("View Scheduled Notifications");
    m_viewNotifications->setCursor(Qt::PointingHandCursor);
    connect(m_viewNotifications, &QPushButton::clicked, this, &SettingsPage::pushNotificationList);
    details->addWidget(m_viewNotifications);
    col->addWidget(m_notificationDetails);
    return box;
}

QWidget* SettingsPage::_buildGridHuntersSettings() {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    m_gridHuntingBox = makeCheckBox("Enable Grid Hunting", &SettingsPage::_gridHuntingEnabled);
    connect(m_gridHuntingBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked) {
            _placeWorkedGrids = false;
            _placeCoverageCircles = false;
            _placeGridLines = false;
            applyState();
        }
    });
    col->addWidget(m_gridHuntingBox);
    m_gridHunterOptions = new QWidget;
    auto* options = new QVBoxLayout(m_gridHunterOptions);
    options->setContentsMargins(28, 0, 0, 0);
    options->setSpacing(6);
    m_workedGridsBox =
        makeCheckBox("Place Worked Grids on the Map", &SettingsPage::_placeWorkedGrids);
    m_coverageCirclesBox = makeCheckBox("Place Coverage Circles (6000km & 7000km)",
                                        &SettingsPage::_placeCoverageCircles);
    m_gridLinesBox = makeCheckBox("Place Grid Lines on the Map", &SettingsPage::_placeGridLines);
    for (auto* b : {m_workedGridsBox, m_coverageCirclesBox, m_gridLinesBox})
        options->addWidget(b);
    col->addWidget(m_gridHunterOptions);
    return box;
}

QWidget* SettingsPage::buildButtonRow() {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    m_save = new QPushButton("Save Settings");
    m_reset = new QPushButton("Reset to Defaults?");
    for (auto* b : {m_save, m_reset}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        l->addWidget(b, 1);
    }
    connect(m_save, &QPushButton::clicked, this, &SettingsPage::_saveSettings);
    connect(m_reset, &QPushButton::clicked, this, &SettingsPage::_resetToDefaults);
    return row;
}

// ----- rebuild -----

void SettingsPage::rebuild() {
    applyTheme();
    applyState();
}

void SettingsPage::applyTheme() {
    for (auto* l : std::as_const(m_texts))
        textStyle(14, QFont::Normal, textColor()).applyTo(l);
    textStyle(16, QFont::Normal, textColor()).applyTo(m_loadingText);
    for (auto* l : std::as_const(m_headers))
        textStyle(16, QFont::Bold, headerTextColor()).applyTo(l);
    for (auto* l : std::as_const(m_fieldLabels))
        textStyle(13, QFont::DemiBold, mutedTextColor()).applyTo(l);
    for (auto* f : std::as_const(m_fields)) {
        QPalette p = f->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, textColor());
        p.setColor(QPalette::PlaceholderText, isDarkMode ? QColor(0xFF7F97AF) : QColor(0xFF757575));
        p.setColor(QPalette::Highlight, QColor(MaterialColors::blue));
        p.setColor(QPalette::HighlightedText, Qt::white);
        f->setPalette(p);
        QFont font = FontConstants::rez_GlobalFontStyle().font;
        font.setPixelSize(15);
        font.setWeight(QFont::Normal);
        f->setFont(font);
        if (f->parentWidget())
            f->parentWidget()->update();
    }
    for (auto* l : {m_emailError, m_apiKeyError})
        textStyle(12, QFont::Normal, errorTextColor()).applyTo(l);
    for (auto* b : std::as_const(m_infoButtons)) {
        b->setIcon(QIcon(iconPixmap(InfoDialog::Icon::Info, 24, ThemeColors::infoIconColor())));
    }
    const QColor roundText = isDarkMode ? QColor(0xFF0A192F) : QColor(Qt::white);
    const QString round =
        buttonSheet(accentColor(), roundText, 15).replace("padding: 8px 14px", "padding: 0px");
    for (auto* b : std::as_const(m_roundButtons)) {
        b->setStyleSheet(round);
        b->setIcon(stepGlyph(b->text(), roundText));
    }
    const QString outlined =
        buttonSheet(isDarkMode ? QColor(0xFF1E3A5A) : QColor(255, 255, 255, 200),
                    isDarkMode ? QColor(0xFFE3F2FD) : QColor(0xFF0D47A1));
    for (auto* b : std::as_const(m_actionButtons))
        b->setStyleSheet(outlined);
    m_viewNotifications->setStyleSheet(outlined);
    m_save->setStyleSheet(buttonSheet(QColor(MaterialColors::blue), Qt::white));
    m_reset->setStyleSheet(
        buttonSheet(isDarkMode ? QColor(0xFF8B2E2E) : QColor(0xFFE53935), Qt::white));
    const QColor dots[3] = {isDarkMode ? QColor(0xFFF0F0F0) : QColor(Qt::black), sstvBlue(),
                            ssdvGreen()};
    for (int i = 0; i < m_legendDots.size() && i < 3; ++i)
        m_legendDots[i]->setPixmap(dotPixmap(dots[i], 10));
    for (auto* s : {m_angleSlider, m_minutesSlider})
        s->setStyleSheet(sliderSheet());
    QFont boxFont = FontConstants::rez_GlobalFontStyle().font;
    boxFont.setPixelSize(14);
    boxFont.setWeight(QFont::Normal);
    for (auto& [box, member] : m_boxes) {
        box->setFont(boxFont);
        box->setTextColor(textColor());
    }
    for (auto* box : std::as_const(m_satelliteBoxes))
        box->restyle();
    for (auto* p : std::as_const(m_panels))
        p->update();
    const QColor handle = isDarkMode ? QColor(150, 180, 210, 115) : QColor(13, 71, 161, 90);
    m_scroll->verticalScrollBar()->setStyleSheet(
        QString("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                " QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                " min-height: 40px; }"
                " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                " background: transparent; }")
            .arg(rgba(handle)));
    update();
}

void SettingsPage::applyState() {
    for (auto& [box, member] : m_boxes) {
        const QSignalBlocker block(box);
        box->setChecked(this->*member);
    }
    for (int i = 0; i < m_satelliteBoxes.size(); ++i) {
        const QSignalBlocker block(m_satelliteBoxes[i]);
        m_satelliteBoxes[i]->setChecked(_satelliteEnabled[i].second);
    }
    const QString angle = QString::number(_minPassAngle, 'f', 0) + QStringLiteral("°");
    m_angleLabel->setText(QStringLiteral("Minimum Pass Angle: ") + angle);
    {
        const QSignalBlocker block(m_angleSlider);
        m_angleSlider->setValue(int(std::lround(_minPassAngle)));
    }
    m_angleSlider->setToolTip(angle);
    m_angleSlider->setAccessibleDescription(angle);
    const QString minutes = QString::number(_minutesBefore, 'f', 0);
    m_minutesLabel->setText(QStringLiteral("Alert Minutes Before Pass: ") + minutes +
                            QStringLiteral(" min"));
    {
        const QSignalBlocker block(m_minutesSlider);
        m_minutesSlider->setValue(int(std::lround(_minutesBefore)));
    }
    m_minutesSlider->setToolTip(minutes + QStringLiteral(" min"));
    m_minutesSlider->setAccessibleDescription(m_minutesSlider->toolTip());
    // Both sections follow the boxes as they stand now, saved or not.
    m_notificationDetails->setVisible(_notificationsEnabled);
    m_gridHunterOptions->setVisible(_gridHuntingEnabled);
    for (auto* b : {m_selectAll, m_selectNone, m_save, m_reset})
        b->setEnabled(!_isLoading);
}

// ----- loading view, messages, dialogs -----

void SettingsPage::setLoading(bool loading) {
    _isLoading = loading;
    if (loading) {
        QWidget* focus = QApplication::focusWidget();
        m_focusBeforeLoading = (focus && m_scroll->isAncestorOf(focus)) ? focus : nullptr;
        m_stack->setCurrentWidget(m_loadingView);
    } else {
        m_stack->setCurrentWidget(m_scroll);
        if (m_focusBeforeLoading && isVisible())
            m_focusBeforeLoading->setFocus();
        m_focusBeforeLoading = nullptr;
    }
    applyState();
}

void SettingsPage::showMessage(const QString& text) {
    if (m_constructing) {
        // The page is not in its window yet: the message follows once it is.
        QTimer::singleShot(0, this, [this, text] { showMessage(text); });
        return;
    }
    SnackBar::showMessage(this, text, kMessageDurationMs);
}

void SettingsPage::showDialog(SettingsDialog* dialog) {
    m_dialog = dialog;
    if (auto* nav = Navigator::instance()) {
        nav->openDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

void SettingsPage::openInfoDialog(InfoDialog::Icon icon, const QString& title,
                                  const QList<InfoDialog::Row>& rows) {
    showDialog(new InfoDialog(window(), icon, title, rows));
}

void SettingsPage::_showGridLocationInfoDialog() {
    using I = InfoDialog::Icon;
    openInfoDialog(I::Grid, "Grid Location Format",
                   {{I::Grid, "Maidenhead Locator (recommended)"},
                    {I::Check, "✓ Valid: LL93eo33 or LL93EO33"},
                    {I::Check, "✓ Valid: LL93eo (6-character)"},
                    {I::Check, "✓ Valid: LL93 (4-character)"},
                    {I::Location, "Latitude/Longitude Coordinates"},
                    {I::Check, "✓ Valid: 23.5880, 58.3829"},
                    {I::Check, "✓ Valid: 40.7128, -74.0060"}});
}

void SettingsPage::_showApiInfoDialog() {
    using I = InfoDialog::Icon;
    openInfoDialog(
        I::Key, "Multi-Satellite Map Tracking",
        {{I::Key, "Satellites tracking & Predictions requires N2YO API key"},
         {I::Link, "Get your FREE N2YO API key from n2yo.com"},
         {I::Link, "Visit: https://www.n2yo.com/api/"},
         {I::Speed, "Free tier: 1000 requests/day"},
         {I::Bar, "You will have n2yo API key hits indicator as a simple bar indicator on the App "
                  "Bar"},
         {I::Clock, "API Hits indicator will reset UTC midnight as of what n2yo servers do when "
                    "resetting from their logs"}});
}

void SettingsPage::_showMinAngleInfoDialog() {
    using I = InfoDialog::Icon;
    openInfoDialog(I::Angle, "Minimum Pass Angle",
                   {{I::Info, "Filters satellite passes by their maximum elevation angle"},
                    {I::Angle, "0° = Horizon (all passes visible)"},
                    {I::Check, "30° = Good quality passes (recommended)"},
                    {I::Angle, "90° = Only overhead passes"},
                    {I::Info, "Higher angles = better signal but fewer passes"}});
}

void SettingsPage::_showMinutesBeforeInfoDialog() {
    using I = InfoDialog::Icon;
    openInfoDialog(I::Clock, "Alert Timing",
                   {{I::Clock, "How early to receive pass notifications"},
                    {I::Check, "5 mins = Quick setup time (recommended)"},
                    {I::Clock, "15-30 mins = More preparation time"},
                    {I::Info, "Maximum: 240 minutes (4 hours)"},
                    {I::Tools, "Gives you time to set up equipment and get ready"}});
}

void SettingsPage::_showConfirmDialog(ConfirmCallback done) {
    auto* dialog = new SettingsDialog(window());
    dialog->setObjectName("ResetConfirmDialog");
    dialog->setAccessibleName("Reset Settings");
    auto* title = makeText("Reset Settings");
    textStyle(18, QFont::Bold, textColor()).applyTo(title);
    dialog->addText(title);
    dialog->body()->addWidget(title);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QString("background: %1; border: none;").arg(rgba(ThemeColors::dialogBorderColor())));
    dialog->body()->addWidget(divider);
    auto* text = makeText("Are you sure you want to reset all settings to default values?");
    textStyle(14, QFont::Normal, textColor()).applyTo(text);
    dialog->addText(text);
    dialog->body()->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton("Cancel");
    auto* confirm = new QPushButton("Confirm");
    cancel->setObjectName("cancelButton");
    confirm->setObjectName("confirmButton");
    for (auto* b : {cancel, confirm}) {
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    cancel->setStyleSheet(buttonSheet(isDarkMode ? QColor(0xFF2C4A6B) : QColor(Qt::white),
                                      isDarkMode ? QColor(0xFFE3F2FD) : QColor(0xFF0D47A1)));
    confirm->setStyleSheet(
        buttonSheet(isDarkMode ? QColor(0xFF8B2E2E) : QColor(0xFFE53935), Qt::white));
    dialog->body()->addSpacing(6);
    dialog->body()->addLayout(buttons);
    dialog->setFixedWidth(420);

    constexpr int kYes = QDialog::Accepted; // Rejected (Esc, click outside) is no answer
    constexpr int kNo = 2;
    auto error = std::make_shared<QString>();
    connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(kNo); });
    connect(confirm, &QPushButton::clicked, dialog, [dialog, error] {
        // Alerts already handed to the scheduler would fire with no stored record left to show
        // or cancel them, so they go before the store is emptied.
        if (!AlertScheduler::instance()->cancelAll()) {
            *error = QString::fromLatin1(kResetCancelFailed);
        } else {
            try {
                Preferences::instance()->clear();
            } catch (const PreferencesError& e) {
                *error = e.message();
            }
        }
        dialog->done(kYes);
    });
    connect(dialog, &QDialog::finished, this, [done, error](int result) {
        if (result == kYes)
            done(true, *error);
        else if (result == kNo)
            done(false, QString());
        else
            done(std::nullopt, QString());
    });
    showDialog(dialog);
}

void SettingsPage::pushNotificationList() {
    if (auto* nav = Navigator::instance())
        nav->push(new NotificationListPlaceholder);
}

void SettingsPage::onDarkModeToggled(bool checked) {
    _darkMode = checked;
    isDarkMode = checked;
    // Not stored: only "Save Settings" keeps the choice. The system status-bar style that a
    // phone would follow here has no counterpart on a desktop window.
    RebuildNotifier::instance()->forceRebuildWindow();
}

bool SettingsPage::validateForm() {
    const auto emailMessage = _validateEmail(_emailController->text());
    const auto keyMessage = _validateApiKey(_apiKeyController->text());
    m_emailError->setText(emailMessage.value_or(QString()));
    m_emailError->setVisible(emailMessage.has_value());
    m_apiKeyError->setText(keyMessage.value_or(QString()));
    m_apiKeyError->setVisible(keyMessage.has_value());
    return !emailMessage && !keyMessage;
}

// ----- credential store with a deadline -----

void SettingsPage::readApiKey(std::function<void(std::optional<QString>, QString)> done) {
    auto once = std::make_shared<bool>(false);
    QTimer::singleShot(g_credentialTimeoutMs, this, [once, done] {
        if (std::exchange(*once, true))
            return;
        done(std::nullopt, KeychainCredentialStore::timeoutText());
    });
    ApiKeyStore::read(this, [once, done](std::optional<QString> key, QString error) {
        if (std::exchange(*once, true))
            return;
        done(std::move(key), std::move(error));
    });
}

void SettingsPage::writeApiKey(const QString& key, std::function<void(QString)> done) {
    auto once = std::make_shared<bool>(false);
    QTimer::singleShot(g_credentialTimeoutMs, this, [once, done] {
        if (std::exchange(*once, true))
            return;
        done(KeychainCredentialStore::timeoutText());
    });
    ApiKeyStore::write(key, this, [once, done](QString error) {
        if (std::exchange(*once, true))
            return;
        done(std::move(error));
    });
}

// ----- load -----

void SettingsPage::_loadSettings() {
    setLoading(true);
    m_apiKeyKnown = false;
    // The key is read after the three texts: a failure up to them ends the load here, one after
    // them still lets the stored key show.
    bool textsRead = false;
    QString failure;
    try {
        Preferences* prefs = Preferences::instance();
        _notificationsEnabled = _notificationSettings.isNotificationEnabled();
        _soundEnabled = _notificationSettings.isSoundEnabled();
        _vibrationEnabled = _notificationSettings.isVibrationEnabled();
        const int minutes = _notificationSettings.getMinutesBefore();
        _gridHuntingEnabled = prefs->getBool(PrefKeys::gridHuntingEnabled).value_or(false);
        _placeWorkedGrids = prefs->getBool(PrefKeys::placeWorkedGrids).value_or(false);
        _placeCoverageCircles = prefs->getBool(PrefKeys::placeCoverageCircles).value_or(false);
        _placeGridLines = prefs->getBool(PrefKeys::placeGridLines).value_or(false);
        _darkMode = prefs->getBool(PrefKeys::darkModeEnabled).value_or(false);
        isDarkMode = _darkMode;

        _emailController->setText(prefs->getString(PrefKeys::defaultEmail).value_or(QString()));
        _gridController->setText(
            prefs->getString(PrefKeys::defaultGridLocation).value_or(QString()));
        _callsignController->setText(
            prefs->getString(PrefKeys::defaultCallsign).value_or(QString()));
        textsRead = true;
        // A value stored out of the sliders' ranges is shown at the nearest end.
        _minPassAngle = std::clamp(prefs->getDouble(PrefKeys::minPassAngle).value_or(0.0),
                                   kMinAngle, kMaxAngle);
        _minutesBefore = std::clamp(double(minutes), kMinMinutes, kMaxMinutes);
        for (auto& [name, enabled] : _satelliteEnabled)
            enabled = prefs->getBool(PrefKeys::satPrefix + name).value_or(true);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (!textsRead) {
            setLoading(false);
            rebuild();
            showMessage(QStringLiteral("Error loading settings: ") + failure);
            return;
        }
    }
    // The key comes from the credential store, which answers later. The preferences are all
    // read before it, so a locked keyring does not make the next save overwrite them with the
    // page's first values.
    readApiKey([this, failure](std::optional<QString> key, QString error) {
        finishLoad(key, error.isEmpty() ? failure : error, error.isEmpty());
    });
}

void SettingsPage::finishLoad(std::optional<QString> key, const QString& error, bool keyRead) {
    if (keyRead) {
        _apiKeyController->setText(key.value_or(QString()));
        m_apiKeyKnown = true;
    }
    setLoading(false);
    rebuild();
    if (!error.isEmpty())
        showMessage(QStringLiteral("Error loading settings: ") + error);
}

// ----- save -----

void SettingsPage::_saveSettings() {
    if (_isLoading)
        return;
    if (!validateForm())
        return;
    setLoading(true);
    try {
        Preferences* prefs = Preferences::instance();
        prefs->setString(PrefKeys::defaultEmail, _emailController->text().trimmed());
        prefs->setString(PrefKeys::defaultGridLocation, _gridController->text().trimmed());
        prefs->setString(PrefKeys::defaultCallsign,
                         _callsignController->text().trimmed().toUpper());
        prefs->setDouble(PrefKeys::minPassAngle, _minPassAngle);
    } catch (const std::exception& e) {
        failSave(QString::fromUtf8(e.what()));
        return;
    }
    if (!m_apiKeyKnown && _apiKeyController->text().trimmed().isEmpty()) {
        // The stored key could not be read, so the empty field does not stand for it, even
        // when something was typed into it and taken out again.
        writeRowsAfterKey();
        return;
    }
    writeApiKey(_apiKeyController->text().trimmed(), [this](QString error) {
        if (!error.isEmpty()) {
            failSave(error);
            return;
        }
        m_apiKeyKnown = true;
        _apiKeyController->setModified(false);
        writeRowsAfterKey();
    });
}

void SettingsPage::writeRowsAfterKey() {
    try {
        Preferences* prefs = Preferences::instance();
        for (const auto& [name, enabled] : std::as_const(_satelliteEnabled))
            prefs->setBool(PrefKeys::satPrefix + name, enabled);
        _notificationSettings.setNotificationEnabled(_notificationsEnabled);
        _notificationSettings.setSoundEnabled(_soundEnabled);
        _notificationSettings.setVibrationEnabled(_vibrationEnabled);
        _notificationSettings.setMinutesBefore(int(_minutesBefore));
        prefs->setBool(PrefKeys::gridHuntingEnabled, _gridHuntingEnabled);
        prefs->setBool(PrefKeys::placeWorkedGrids, _placeWorkedGrids);
        prefs->setBool(PrefKeys::placeCoverageCircles, _placeCoverageCircles);
        prefs->setBool(PrefKeys::placeGridLines, _placeGridLines);
        prefs->setBool(PrefKeys::darkModeEnabled, _darkMode);
    } catch (const std::exception& e) {
        failSave(QString::fromUtf8(e.what()));
        return;
    }
    isDarkMode = _darkMode;
    fireNotifiers();
    // The status-bar style a phone would be asked for here has no counterpart on a desktop.
    showMessage(QStringLiteral("Settings saved successfully!"));
    setLoading(false);
    rebuild();
}

void SettingsPage::failSave(const QString& error) {
    setLoading(false);
    rebuild();
    showMessage(QStringLiteral("Error saving settings: ") + error);
}

void SettingsPage::fireNotifiers() {
    SatelliteSettingsNotifier::_instance()->notifyListeners();
    GridHuntersNotifier::_instance()->notifyListeners();
    LocationSettingsNotifier::_instance()->notifyListeners();
    ThemeNotifier::_instance()->notifyListeners();
}

// ----- reset -----

void SettingsPage::_resetToDefaults() {
    if (_isLoading)
        return;
    _showConfirmDialog([this](std::optional<bool> answer, QString error) {
        if (answer != true)
            return;
        if (!error.isEmpty()) {
            failReset(error);
            return;
        }
        setLoading(true);
        try {
            _emailController->clear();
            _gridController->clear();
            _callsignController->clear();
            _apiKeyController->clear();
            // Empty fields are valid: a message about the texts they held goes with them.
            for (QLabel* error : {m_emailError, m_apiKeyError}) {
                error->clear();
                error->hide();
            }
            _minPassAngle = 0.0;
            _minutesBefore = 5.0;
            _notificationsEnabled = false;
            _soundEnabled = true;
            _vibrationEnabled = true;
            _gridHuntingEnabled = false;
            _placeWorkedGrids = false;
            _placeCoverageCircles = false;
            _placeGridLines = false;
            _darkMode = false;
            for (auto& entry : _satelliteEnabled)
                entry.second = true;
            Preferences* prefs = Preferences::instance();
            prefs->setString(PrefKeys::defaultEmail, QString());
            prefs->setString(PrefKeys::defaultGridLocation, QString());
            prefs->setString(PrefKeys::defaultCallsign, QString());
            prefs->setDouble(PrefKeys::minPassAngle, 0.0);
        } catch (const std::exception& e) {
            failReset(QString::fromUtf8(e.what()));
            return;
        }
        writeApiKey(QString(), [this](QString keyError) {
            if (!keyError.isEmpty()) {
                failReset(keyError);
                return;
            }
            m_apiKeyKnown = true;
            writeDefaultsAfterKey();
        });
    });
}

void SettingsPage::writeDefaultsAfterKey() {
    try {
        Preferences* prefs = Preferences::instance();
        for (const auto& entry : std::as_const(_satelliteEnabled))
            prefs->setBool(PrefKeys::satPrefix + entry.first, true);
        _notificationSettings.setNotificationEnabled(false);
        _notificationSettings.setSoundEnabled(true);
        _notificationSettings.setVibrationEnabled(true);
        _notificationSettings.setMinutesBefore(5);
        prefs->setBool(PrefKeys::gridHuntingEnabled, false);
        prefs->setBool(PrefKeys::placeWorkedGrids, false);
        prefs->setBool(PrefKeys::placeCoverageCircles, false);
        prefs->setBool(PrefKeys::placeGridLines, false);
        prefs->setBool(PrefKeys::darkModeEnabled, false);
    } catch (const std::exception& e) {
        failReset(QString::fromUtf8(e.what()));
        return;
    }
    isDarkMode = false;
    fireNotifiers();
    setLoading(false);
    showMessage(QStringLiteral("Settings reset to defaults and saved successfully!"));
    rebuild();
}

void SettingsPage::failReset(const QString& error) {
    setLoading(false);
    rebuild();
    showMessage(QStringLiteral("Error resetting settings: ") + error);
}
