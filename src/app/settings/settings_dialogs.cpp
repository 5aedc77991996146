/*
 * Builds the settings page's frameless dialogs. SettingsDialog paints the gradient and border,
 * recolours its registered labels on every pagesRebuild, centres itself over the parent's window
 * when shown, and closes with reject() on a press outside it through an application-wide event
 * filter. InfoDialog stacks a title row and icon rows; drawInfoIcon paints their line icons into
 * pixmaps, which rebuild() redraws. ResetConfirmDialog adds a question and the Cancel/Confirm pair
 * from addQuestionButtons. Subclass constructors fill body() and register labels with addText()
 * before rebuild() first runs.
 */
#include "app/settings/settings_dialogs.h"

#include "app/theme/font_constants.h"
#include "app/theme/style_sheets.h"
#include "app/theme/theme_colors.h"

#include "platform/rebuild_notifier.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Sets the three roles that labels, text fields and buttons draw their text with, so one call fits
// any of them; the other palette roles keep their colours.
void setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, c);
    w->setPalette(p);
}

// The global font style resized, reweighted and recoloured; each caller applies the result to one
// label.
TextStyle textStyle(int pixelSize, QFont::Weight weight, const QColor& colour) {
    return FontConstants::rez_GlobalFontStyle().withSize(pixelSize).withWeight(weight).withColor(
        colour);
}

// Word wrap lets long row texts break inside the dialog's fixed width, which is why showEvent
// resizes by height-for-width.
QLabel* makeText(const QString& text) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

// Draws one line icon inside box with a round-capped pen. r is half the box less one pixel, so the
// stroke stays inside: a 26-pixel box gives r = 12 and a pen of max(1.5, 1.92) = 1.92; a 20-pixel
// box gives r = 9 and the 1.5 floor. Every shape is placed as a fraction of r from the centre c,
// so the icons scale with the box.
void drawInfoIcon(QPainter& p, InfoDialog::Icon icon, const QRectF& box, const QColor& colour) {
    using Icon = InfoDialog::Icon;
    const QPointF c = box.center();
    const qreal r = box.width() / 2 - 1;
    QPen pen(colour, qMax(1.5, r * 0.16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    // A circle, a stem from just above the centre down to half the radius, and a filled dot above
    // it; the pen is dropped for the dot so it has no outline.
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
        // Three points make the tick: left of centre, down to the low corner, then up to the upper
        // right.
        tick << QPointF(c.x() - r * 0.45, c.y()) << QPointF(c.x() - r * 0.1, c.y() + r * 0.35)
             << QPointF(c.x() + r * 0.5, c.y() - r * 0.35);
        p.drawPolyline(tick);
        break;
    }
    case Icon::Grid: {
        // A square of side 1.7r centred on c, cut by two vertical and two horizontal lines at
        // thirds: for r = 9 the side is 15.3 and the lines fall every 5.1 pixels.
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
        // A teardrop outline: from the tip at the bottom, one cubic curve swings out left and up
        // to the top centre, a mirrored one comes back down to the tip, and a small ring forms the
        // head.
        QPainterPath pin;
        pin.moveTo(c.x(), c.y() + r);
        pin.cubicTo(c.x() - r * 1.1, c.y() - r * 0.1, c.x() - r * 0.6, c.y() - r, c.x(), c.y() - r);
        pin.cubicTo(c.x() + r * 0.6, c.y() - r, c.x() + r * 1.1, c.y() - r * 0.1, c.x(), c.y() + r);
        p.drawPath(pin);
        p.drawEllipse(QPointF(c.x(), c.y() - r * 0.35), r * 0.22, r * 0.22);
        break;
    }
    case Icon::Key: {
        // A ring on the left, a shaft from its right edge out to r, and two teeth hanging from the
        // shaft, the outer one shorter.
        p.drawEllipse(QPointF(c.x() - r * 0.45, c.y()), r * 0.4, r * 0.4);
        p.drawLine(QPointF(c.x() - r * 0.05, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x() + r * 0.55, c.y()), QPointF(c.x() + r * 0.55, c.y() + r * 0.4));
        p.drawLine(QPointF(c.x() + r * 0.9, c.y()), QPointF(c.x() + r * 0.9, c.y() + r * 0.3));
        break;
    }
    case Icon::Link: {
        // A circle, a narrower ellipse of the same height inside it and an equator line, drawn as
        // a globe.
        p.drawEllipse(c, r, r);
        p.drawEllipse(c, r * 0.45, r);
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        break;
    }
    case Icon::Speed: {
        // drawArc takes sixteenths of a degree: start 0 (three o'clock) with a span of 180 * 16
        // sweeps counter-clockwise over the upper half. The arc's square has its top at c.y() -
        // 0.7r, so its centre, where the needle starts, is at c.y() + 0.3r.
        const QRectF arc(c.x() - r, c.y() - r * 0.7, 2 * r, 2 * r);
        p.drawArc(arc, 0, 180 * 16);
        p.drawLine(QPointF(c.x(), c.y() + r * 0.3), QPointF(c.x() + r * 0.55, c.y() - r * 0.35));
        break;
    }
    case Icon::Bar: {
        // Three bars of width 0.4r and heights 0.7r, 1.2r and 1.7r, all standing on c.y() + r and
        // stepped 0.65r apart: for r = 9 the heights are 6.3, 10.8 and 15.3.
        const qreal w = r * 0.4;
        for (int i = 0; i < 3; ++i) {
            const qreal h = r * (0.7 + 0.5 * i);
            const QRectF bar(c.x() - r * 0.9 + i * (w + r * 0.25), c.y() + r - h, w, h);
            p.drawRect(bar);
        }
        break;
    }
    case Icon::Clock: {
        // Two hands from the centre: a long one straight up and a shorter one down to the right.
        p.drawEllipse(c, r, r);
        p.drawLine(c, QPointF(c.x(), c.y() - r * 0.6));
        p.drawLine(c, QPointF(c.x() + r * 0.45, c.y() + r * 0.2));
        break;
    }
    case Icon::Angle: {
        // Two rays from a corner low on the left, one along the base and one rising; the 45-degree
        // arc of radius 0.9r around the corner marks the angle between them.
        const QPointF o(c.x() - r * 0.85, c.y() + r * 0.7);
        p.drawLine(o, QPointF(c.x() + r, o.y()));
        p.drawLine(o, QPointF(c.x() + r * 0.55, c.y() - r * 0.85));
        p.drawArc(QRectF(o.x() - r * 0.9, o.y() - r * 0.9, r * 1.8, r * 1.8), 0, 45 * 16);
        break;
    }
    case Icon::Tools: {
        // A handle from the lower left towards the centre, ending in a ring up to the right.
        p.drawLine(QPointF(c.x() - r * 0.8, c.y() + r * 0.8),
                   QPointF(c.x() + r * 0.2, c.y() - r * 0.2));
        p.drawEllipse(QPointF(c.x() + r * 0.4, c.y() - r * 0.4), r * 0.45, r * 0.45);
        break;
    }
    }
}

} // namespace

QPixmap InfoDialog::iconPixmap(Icon icon, int size, const QColor& colour, qreal dpr) {
    // The pixel size is the logical size times dpr: 24 at ratio 2 gives 48x48. setDevicePixelRatio
    // makes painters and labels treat it as 24x24, so the icon is drawn in logical units at full
    // screen resolution. The transparent fill leaves only the strokes over the dialog gradient.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawInfoIcon(p, icon, QRectF(0, 0, size, size), colour);
    return pm;
}

// ----- SettingsDialog -----

SettingsDialog::SettingsDialog(QWidget* parent, const QString& title) : QDialog(parent) {
    // A dialog window, not a popup: popups are left out of the accessibility tree and take no
    // keyboard focus. The frame is drawn here, so the window manager's is left off.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The title also names the dialog for screen readers, since the frameless window shows no
    // title bar.
    setWindowTitle(title);
    setAccessibleName(title);
    m_body = new QVBoxLayout(this);
    // The margins and spacing of the column every subclass fills through body(); the subclasses
    // fix their own width below the 480 cap set next.
    m_body->setContentsMargins(22, 20, 22, 14);
    m_body->setSpacing(10);
    setMaximumWidth(480);
    // Each pagesRebuild re-runs rebuild(), which is virtual, so InfoDialog also redraws its icons
    // in the new colours while the dialog is open.
    connect(RebuildNotifier::instance(), &RebuildNotifier::pagesRebuild, this,
            &SettingsDialog::rebuild);
}

void SettingsDialog::rebuild() {
    // m_texts holds QPointers, so a label deleted before the dialog is skipped rather than
    // touched.
    for (const auto& l : std::as_const(m_texts))
        if (l)
            setTextColour(l, ThemeColors::textColor());
    // update() repaints the background, whose gradient and border colours paintEvent reads from
    // ThemeColors at paint time.
    update();
}

void SettingsDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QColor> g = ThemeColors::dialogGradient();
    // The gradient runs diagonally, the first colour at the top left, the second at the bottom
    // right.
    QLinearGradient grad(rect().topLeft(), rect().bottomRight());
    grad.setColorAt(0, g.value(0));
    grad.setColorAt(1, g.value(1));
    // The whole window is filled: a desktop without compositing shows transparent corners black.
    p.fillRect(rect(), grad);
    p.setPen(QPen(ThemeColors::dialogBorderColor(), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by one pixel so the 2-pixel pen, centred on the path, lies wholly inside the window;
    // corner radius 4.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

void SettingsDialog::setDefaultButton(QPushButton* button) {
    // Remembered for showEvent, which gives it the focus; setDefault makes QDialog press it on
    // Enter.
    m_default = button;
    button->setDefault(true);
}

void SettingsDialog::addDivider() {
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(StyleSheets::divider());
    m_body->addWidget(divider);
}

SettingsDialog::QuestionButtons SettingsDialog::addQuestionButtons(const QString& action,
                                                                   const QString& actionName,
                                                                   const QColor& actionFill) {
    auto* buttons = new QHBoxLayout;
    // The stretch comes first and pushes both buttons to the right edge; Cancel is added before
    // the action, so it sits on the left.
    buttons->addStretch(1);
    QuestionButtons made{new QPushButton(QStringLiteral("Cancel")), new QPushButton(action)};
    made.cancel->setObjectName("cancelButton");
    made.action->setObjectName(actionName);
    for (auto* b : {made.cancel, made.action}) {
        // Accessible names repeat the button texts, so a screen reader reads what is printed.
        b->setAccessibleName(b->text());
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    // Cancel is outlined: a white or dark blue fill with blue text, chosen by the scheme when the
    // buttons are made; rebuild() does not restyle it.
    made.cancel->setStyleSheet(
        StyleSheets::button(isDarkMode ? QColor(0xFF2C4A6B) : QColor(Qt::white),
                            isDarkMode ? QColor(0xFFE3F2FD) : QColor(0xFF0D47A1)));
    made.action->setStyleSheet(StyleSheets::button(actionFill, Qt::white));
    m_body->addLayout(buttons);
    // Made the default once the row is in the body, so showEvent focuses Cancel and Enter answers
    // Cancel.
    setDefaultButton(made.cancel);
    return made;
}

void SettingsDialog::setVisible(bool visible) {
    // A click outside closes the dialog, but a window blocked by a modal one never hears of its
    // clicks. So the dialog keeps the rest of the application from acting itself while it is
    // open (see eventFilter) instead of leaving that to the window system.
    if (visible) {
        // Reset on every show: QDialog::open() sets window modality before showing, which would
        // block the very clicks outside that eventFilter watches.
        setWindowModality(Qt::NonModal);
        // A filter on the application object sees every event of every object before its target
        // does; it is removed on hide, so a closed dialog eats nothing.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
    QDialog::setVisible(visible);
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Double clicks count as presses, so a quick second click outside also closes; mouse moves are
    // not input here and pass through.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool input = press || type == QEvent::MouseButtonRelease || type == QEvent::Wheel ||
                       type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                       type == QEvent::TouchBegin;
    // Non-input events, and any event while the dialog is hidden, pass untouched.
    if (!input || !isVisible())
        return false;
    bool inside;
    if (watched->isWidgetType()) {
        // Events are judged by their top-level window, so a click on any child widget of the
        // dialog counts as inside.
        QWidget* target = static_cast<QWidget*>(watched)->window();
        inside = target == this || isAncestorOf(target);
    } else if (watched->isWindowType()) {
        // Window-system events also reach the QWindow objects; only the dialog's own handle counts
        // as inside.
        inside = watched == windowHandle();
    } else {
        // Any other object, such as the application itself, is left alone.
        return false;
    }
    if (inside)
        return false;
    // Eats the one release that follows the closing press and clears the flag; a later release
    // outside is treated as any other input.
    if (type == QEvent::MouseButtonRelease && m_swallowRelease) {
        m_swallowRelease = false;
        return true;
    }
    if (press || type == QEvent::TouchBegin) {
        // The click that closes the dialog does not also reach the page under it.
        m_swallowRelease = true;
        // Queued, so reject(), which hides the dialog and removes this filter, runs after this
        // event's delivery rather than from inside the filter.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    // Every other input outside, keys and wheel included, is swallowed: the rest of the
    // application does not act while the dialog is open.
    return true;
}

void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Gives the default button the focus each time the dialog opens.
    if (m_default)
        m_default->setFocus(Qt::ActiveWindowFocusReason);
    // Centred over the application window, as a dialog over the page.
    // Wrapped texts need their height for the dialog's fixed width, which sizeHint() misses.
    if (layout() && layout()->hasHeightForWidth())
        resize(width(), layout()->totalHeightForWidth(width()));
    // Placed over the centre of the parent's top-level window in global coordinates: a host
    // centred at (800, 500) and a 440x300 dialog give a top-left corner of (580, 350). Without a
    // parent the window system places it.
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QPoint centre = host->mapToGlobal(host->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
}

// ----- InfoDialog -----

InfoDialog::InfoDialog(QWidget* parent, Icon titleIcon, const QString& title,
                       const QList<Row>& rows)
    : SettingsDialog(parent, title), m_title(title) {
    setObjectName("InfoDialog");
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    // Left empty here; rebuild() at the end of the constructor draws its pixmap at the label's
    // 26-pixel width.
    auto* icon = new QLabel;
    icon->setFixedSize(26, 26);
    // The QPointer lets rebuild() skip an icon label that is already deleted.
    m_icons << std::make_pair(titleIcon, QPointer<QLabel>(icon));
    auto* titleLabel = makeText(title);
    textStyle(18, QFont::Bold, ThemeColors::textColor()).applyTo(titleLabel);
    // The title joins m_texts, so rebuild() recolours it along with the row texts.
    addText(titleLabel);
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    titleRow->addWidget(titleLabel, 1, Qt::AlignVCenter);
    body()->addLayout(titleRow);
    body()->addSpacing(4);

    // Each row is a 20-pixel icon, top-aligned, beside a wrapped, mouse-selectable text that takes
    // the remaining width (stretch 1).
    for (const Row& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* rowIcon = new QLabel;
        rowIcon->setFixedSize(20, 20);
        m_icons << std::make_pair(row.icon, QPointer<QLabel>(rowIcon));
        auto* text = makeText(row.text);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        textStyle(14, QFont::Normal, ThemeColors::textColor()).applyTo(text);
        addText(text);
        // m_rows keeps the row labels in order for rowTexts().
        m_rows << text;
        line->addWidget(rowIcon, 0, Qt::AlignTop);
        line->addWidget(text, 1, Qt::AlignTop);
        body()->addLayout(line);
    }

    m_gotIt = new QPushButton("Got it");
    m_gotIt->setAccessibleName("Got it");
    m_gotIt->setCursor(Qt::PointingHandCursor);
    // Got it is both the default button and the accept button, so Enter closes the dialog with
    // Accepted.
    setDefaultButton(m_gotIt);
    connect(m_gotIt, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_gotIt);
    body()->addSpacing(6);
    body()->addLayout(buttons);
    // 440 stays under the base's 480 cap; the wrapped rows take their height for this width in
    // showEvent.
    setFixedWidth(440);
    // The first colouring pass: texts, icon pixmaps and the Got it style, which the steps above
    // left unset.
    rebuild();
}

QStringList InfoDialog::rowTexts() const {
    // Texts in row order, without the title; a row whose label is gone is left out, so the count
    // can fall below the rows given.
    QStringList texts;
    for (const auto& l : m_rows)
        if (l)
            texts << l->text();
    return texts;
}

void InfoDialog::rebuild() {
    SettingsDialog::rebuild();
    // Each pixmap is drawn at its label's own width and pixel ratio: 26 for the title, 20 for the
    // rows.
    for (auto& [kind, label] : m_icons)
        if (label)
            label->setPixmap(iconPixmap(kind, label->width(), ThemeColors::infoIconColor(),
                                        label->devicePixelRatioF()));
    // darker(120) divides the accent's brightness by 1.2; in dark mode darker(90), a factor below
    // 100, lightens it by about 11 percent instead.
    m_gotIt->setStyleSheet(
        StyleSheets::button(isDarkMode ? QColor(0xFF2C4A6B) : QColor(Qt::white),
                            ThemeColors::accentColor().darker(isDarkMode ? 90 : 120)));
}

// ----- the four information dialogs -----

InfoDialog* InfoDialog::gridLocationFormat(QWidget* parent) {
    using I = InfoDialog::Icon;
    // Each factory builds a dialog parented to parent without showing it; showing it is left to
    // the caller.
    return new InfoDialog(parent, I::Grid, "Grid Location Format",
                          {{I::Grid, "Maidenhead Locator (recommended)"},
                           {I::Check, "✓ Valid: LL93eo33 or LL93EO33"},
                           {I::Check, "✓ Valid: LL93eo (6-character)"},
                           {I::Check, "✓ Valid: LL93 (4-character)"},
                           {I::Location, "Latitude/Longitude Coordinates"},
                           {I::Check, "✓ Valid: 23.5880, 58.3829"},
                           {I::Check, "✓ Valid: 40.7128, -74.0060"}});
}

InfoDialog* InfoDialog::apiKeyInformation(QWidget* parent) {
    using I = InfoDialog::Icon;
    return new InfoDialog(
        parent, I::Key, "Multi-Satellite Map Tracking",
        {{I::Key, "Satellites tracking & Predictions requires N2YO API key"},
         {I::Link, "Get your FREE N2YO API key from n2yo.com"},
         {I::Link, "Visit: https://www.n2yo.com/api/"},
         {I::Speed, "Free tier: 1000 requests/day"},
         {I::Bar, "You will have n2yo API key hits indicator as a simple bar indicator on the App "
                  "Bar"},
         {I::Clock, "API Hits indicator will reset UTC midnight as of what n2yo servers do when "
                    "resetting from their logs"}});
}

InfoDialog* InfoDialog::minPassAngle(QWidget* parent) {
    using I = InfoDialog::Icon;
    return new InfoDialog(parent, I::Angle, "Minimum Pass Angle",
                          {{I::Info, "Filters satellite passes by their maximum elevation angle"},
                           {I::Angle, "0° = Horizon (all passes visible)"},
                           {I::Check, "30° = Good quality passes (recommended)"},
                           {I::Angle, "90° = Only overhead passes"},
                           {I::Info, "Higher angles = better signal but fewer passes"}});
}

InfoDialog* InfoDialog::alertTiming(QWidget* parent) {
    using I = InfoDialog::Icon;
    return new InfoDialog(parent, I::Clock, "Alert Timing",
                          {{I::Clock, "How early to receive pass notifications"},
                           {I::Check, "5 mins = Quick setup time (recommended)"},
                           {I::Clock, "15-30 mins = More preparation time"},
                           {I::Info, "Maximum: 240 minutes (4 hours)"},
                           {I::Tools, "Gives you time to set up equipment and get ready"}});
}

// ----- ResetConfirmDialog -----

ResetConfirmDialog::ResetConfirmDialog(QWidget* parent)
    : SettingsDialog(parent, QStringLiteral("Reset Settings")) {
    setObjectName("ResetConfirmDialog");
    // The title is a plain label in the body, with no icon row as in InfoDialog; the base
    // constructor gives the window title the same text.
    auto* title = makeText("Reset Settings");
    textStyle(18, QFont::Bold, ThemeColors::textColor()).applyTo(title);
    addText(title);
    body()->addWidget(title);
    addDivider();
    auto* text = makeText("Are you sure you want to reset all settings to default values?");
    textStyle(14, QFont::Normal, ThemeColors::textColor()).applyTo(text);
    addText(text);
    body()->addWidget(text);
    body()->addSpacing(6);
    // Emptying the store is undone by nothing.
    const QuestionButtons answer =
        addQuestionButtons(QStringLiteral("Confirm"), QStringLiteral("confirmButton"),
                           isDarkMode ? QColor(0xFF8B2E2E) : QColor(0xFFE53935));
    // Kept for the page, which connects the answers; Confirm is filled red, darker in dark mode,
    // while Cancel stays the default, so Enter cannot reset.
    m_cancel = answer.cancel;
    m_confirm = answer.action;
    // Narrower than InfoDialog's fixed 440.
    setFixedWidth(420);
}
