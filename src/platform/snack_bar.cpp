/*
 * Builds and places the message bars at the foot of a window. showMessage removes every bar
 * already directly under the window and creates a new one. The constructor styles it, watches the
 * window for resizes, starts a single-shot timer that hides and deletes it, and places it. place()
 * sizes the bar to the window's width less any margin and sets it just above the highest visible
 * widget marked through keepClear, a flag read back from a dynamic property. current() counts a
 * bar as shown only while its timer runs, which is why replaced bars have their timers stopped.
 */
#include "snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
// Name of the dynamic property that keepClear sets on a widget and that place() looks for on every
// descendant of the window.
constexpr const char* kKeepClear = "skelvorSnackBarKeepClear";
} // namespace

SnackBar::SnackBar(QWidget* window, const QString& text, const SnackBarOptions& options)
    : QFrame(window), m_label(new QLabel(text, this)), m_options(options) {
    setObjectName("SnackBar");
    setAttribute(Qt::WA_TranslucentBackground);
    // Covers options whose background was set to an invalid colour, so paintEvent always fills
    // with a real colour.
    if (!m_options.background.isValid())
        m_options.background = QColor(0xFF323232);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    // Messages carry typed and logged text ("No defaults found for " + a name): never markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(p);
    QFont f = m_label->font();
    // A textSize of zero or less falls back to 14 pixels.
    f.setPixelSize(options.textSize > 0 ? options.textSize : 14);
    m_label->setFont(f);
    layout->addWidget(m_label);
    setAccessibleName(text);
    // Screen readers announce it as a status message.
    setAccessibleDescription("Message");
    // The bar watches its window so that a resize re-runs place(); eventFilter passes every other
    // object and event through untouched.
    window->installEventFilter(this);
    m_timer.setSingleShot(true);
    // When the time runs out the bar deletes itself; the timer is a member, so it goes with the
    // bar.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    m_timer.start(m_options.durationMs);
    place();
    show();
    raise();
}

SnackBar* SnackBar::showMessage(QWidget* context, const QString& text,
                                const SnackBarOptions& options) {
    if (!context)
        return nullptr;
    QWidget* window = context->window();
    // Bars are only created by showMessage, always with the window as parent, so a direct-children
    // search finds each earlier bar. Stopping its timer first keeps current() from answering a bar
    // that is only waiting for deletion.
    for (auto* old : window->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly)) {
        old->m_timer.stop();
        old->hide();
        old->deleteLater();
    }
    return new SnackBar(window, text, options);
}

SnackBar* SnackBar::showMessage(QWidget* context, const QString& text, int durationMs,
                                const QColor& background) {
    SnackBarOptions o;
    o.durationMs = durationMs;
    // An invalid colour leaves the options' default dark grey in place.
    if (background.isValid())
        o.background = background;
    return showMessage(context, text, o);
}

SnackBar* SnackBar::current(QWidget* context) {
    if (!context)
        return nullptr;
    for (auto* bar : context->window()->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly)) {
        // A running timer marks the bar on screen; one whose timer a replacement stopped is
        // skipped.
        if (bar->m_timer.isActive())
            return bar;
    }
    return nullptr;
}

void SnackBar::keepClear(QWidget* widget) {
    if (widget)
        widget->setProperty(kKeepClear, true);
}

QString SnackBar::text() const { return m_label->text(); }

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place() {
    QWidget* w = parentWidget();
    const int margin = m_options.floating ? m_options.margin : 0;
    const int width = w->width() - 2 * margin;
    // The bar is at least 48 pixels tall. The layout's height for the width lets wrapped text make
    // it taller, and when the layout gives none (-1) the size hint's height is used.
    const int height = qMax(48, heightForWidth(width) > 0 ? heightForWidth(width)
                                                         : sizeHint().height());
    // The foot is the top of the highest visible widget that must stay clear, or the window's
    // bottom edge.
    int foot = w->height();
    for (QWidget* clear : w->findChildren<QWidget*>()) {
        // The search reaches grandchildren as well as direct children, and a marked widget that is
        // hidden does not hold the bar up.
        if (clear == this || !clear->property(kKeepClear).toBool() || !clear->isVisibleTo(w))
            continue;
        const int top = clear->mapTo(w, QPoint(0, 0)).y();
        // A marked widget at the very top (y 0 or above it) is ignored, so it never pushes the bar
        // to the top edge.
        if (top > 0 && top < foot)
            foot = top;
    }
    // Example for an 800 by 600 window, full width, bar 48 tall: a marked widget at y 560 gives a
    // foot of 560 and a gap of 8, so the bar sits at y 504; with nothing marked it sits flush at
    // 552. Floating with margin 16 and nothing marked, it is 768 wide at x 16, y 536.
    const int gap = m_options.floating ? margin : (foot < w->height() ? 8 : 0);
    // qMax keeps the bar inside the window when the foot is higher than the bar is tall.
    setGeometry(margin, qMax(0, foot - height - gap), width, height);
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Full-width bars are painted square; only floating ones get rounded corners, and the
    // translucent background lets the corners show through.
    const qreal r = m_options.floating ? m_options.radius : 0;
    QPainterPath path;
    path.addRoundedRect(rect(), r, r);
    p.fillPath(path, m_options.background);
}
