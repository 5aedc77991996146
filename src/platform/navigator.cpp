/*
 * Keeps the window's route stack: pages shown one at a time in a QStackedWidget, with window-modal
 * dialogs layered over them, and tells each registered observer of every push and pop before
 * emitting routesChanged. Pages and dialogs are held through QPointer, so a widget deleted
 * elsewhere drops out of currentRoute and routes instead of dangling. The most recently
 * constructed navigator is the global instance that the back button of PageTopBar pops. PageTopBar
 * paints its own background and lays out a back button, a title and optional trailing widgets in
 * one row.
 */
#include "navigator.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

namespace {
// Becomes null when the navigator is destroyed, so instance() then answers nullptr.
QPointer<Navigator> g_instance;
}

Navigator::Navigator(QStackedWidget* host, QWidget* root, QObject* parent)
    : QObject(parent), m_host(host) {
    // Each new navigator replaces the previous one as the global instance.
    g_instance = this;
    m_pages << root;
    // Added only when the host does not already hold it, so a root placed in the stack beforehand
    // is not added twice.
    if (host->indexOf(root) < 0)
        host->addWidget(root);
    host->setCurrentWidget(root);
    // Back keys act on the whole window content, whichever child has the focus.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left),
          QKeySequence(Qt::Key_Back)}) {
        // Parented to the host, so the shortcuts live as long as the host does.
        auto* shortcut = new QShortcut(keys, host, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The keys do nothing while m_dialogs holds any entry, so going back never pops a page
            // out from under an open dialog.
            if (m_dialogs.isEmpty())
                pop();
        });
    }
}

Navigator::~Navigator() = default;

Navigator* Navigator::instance() { return g_instance; }

QWidget* Navigator::currentRoute() const {
    // Newest dialog first, skipping dialogs already deleted; only with none left is the top page
    // the route.
    for (int i = m_dialogs.size() - 1; i >= 0; --i)
        if (m_dialogs[i])
            return m_dialogs[i];
    return m_pages.isEmpty() ? nullptr : m_pages.last().data();
}

QList<QWidget*> Navigator::routes() const {
    // Pages bottom to top, then dialogs oldest first, with deleted widgets left out.
    QList<QWidget*> all;
    for (const auto& p : m_pages)
        if (p)
            all << p;
    for (const auto& d : m_dialogs)
        if (d)
            all << d;
    return all;
}

void Navigator::push(QWidget* page) {
    if (!m_host || !page)
        return;
    // Taken before the stack changes, so observers learn which route was covered, which may be a
    // dialog.
    QWidget* previous = currentRoute();
    m_pages << page;
    m_host->addWidget(page);
    m_host->setCurrentWidget(page);
    // Focus moves to the new page so that keys reach it.
    page->setFocus();
    notifyPush(page, previous);
    emit routesChanged();
}

bool Navigator::pop() {
    if (!m_host || m_pages.size() <= 1)
        return false;
    // The page may already have been deleted; then only its entry is dropped and observers receive
    // nullptr as the route.
    QPointer<QWidget> page = m_pages.takeLast();
    QWidget* revealed = m_pages.last();
    // The revealed page is made current before the popped one is removed, so the host's current
    // widget is chosen here rather than by the removal.
    m_host->setCurrentWidget(revealed);
    if (page) {
        m_host->removeWidget(page);
        page->hide();
        // Deferred deletion lets pop run from the page's own signal handlers, such as its top
        // bar's back button, without destroying the sender mid-call.
        page->deleteLater();
    }
    notifyPop(page, revealed);
    emit routesChanged();
    return true;
}

void Navigator::openDialog(QDialog* dialog) {
    if (!dialog)
        return;
    QWidget* previous = currentRoute();
    // Dialogs never enter the stacked widget; they are tracked only in m_dialogs.
    m_dialogs << dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The finished handler may run when the dialog is already gone; the guard then reads null.
    QPointer<QDialog> guard(dialog);
    connect(dialog, &QDialog::finished, this, [this, guard] {
        QWidget* closed = guard;
        // Entries of dialogs deleted meanwhile are dropped along with this one, so no dead dialog
        // lingers as a route.
        m_dialogs.removeAll(nullptr);
        m_dialogs.removeAll(guard);
        // currentRoute is read after the removal, so it is the route the closing dialog reveals.
        notifyPop(closed, currentRoute());
        emit routesChanged();
    });
    // Observers and routesChanged see the dialog as the current route before it is shown.
    notifyPush(dialog, previous);
    emit routesChanged();
    dialog->open();
}

void Navigator::addObserver(NavigatorObserver* observer) {
    // A repeated observer is ignored, so each gets one call per event.
    if (observer && !m_observers.contains(observer))
        m_observers << observer;
}

void Navigator::removeObserver(NavigatorObserver* observer) { m_observers.removeAll(observer); }

void Navigator::notifyPush(QWidget* route, QWidget* previous) {
    // Iterates a copy: an observer may add or remove observers during its callback, and one
    // removed that way still gets this round's call.
    const auto observers = m_observers;
    for (auto* o : observers)
        o->didPush(route, previous);
}

void Navigator::notifyPop(QWidget* route, QWidget* previous) {
    const auto observers = m_observers;
    for (auto* o : observers)
        o->didPop(route, previous);
}

PageTopBar::PageTopBar(QWidget* parent)
    : QWidget(parent), m_back(new QToolButton(this)), m_title(new QLabel(this)),
      m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(4, 4, 8, 4);
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setAccessibleName("Back");
    m_back->setToolTip("Back");
    m_back->setCursor(Qt::PointingHandCursor);
    // backRequested is emitted first, then the global navigator pops; pop does nothing when only
    // the root is left.
    connect(m_back, &QToolButton::clicked, this, [this] {
        emit backRequested();
        if (auto* nav = Navigator::instance())
            nav->pop();
    });
    // Absolute: an Arabic title would otherwise be set at the right end, and the language
    // changes texts only, never the layout.
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    QFont f = m_title->font();
    f.setPixelSize(20);
    f.setWeight(QFont::Medium);
    m_title->setFont(f);
    m_layout->addWidget(m_back);
    m_layout->addWidget(m_title, 1);
    setMinimumHeight(56);
    // The colour is painted by paintEvent, not by a palette or style sheet.
    setBackground(QColor(0xFF2196F3));
}

void PageTopBar::setTitle(const QString& title) {
    m_title->setText(title);
    m_title->setAccessibleName(title);
}

QString PageTopBar::title() const { return m_title->text(); }

void PageTopBar::setBackground(const QColor& color) {
    m_background = color;
    // Schedules a repaint so the new colour shows.
    update();
}

// Only the title's text colour changes; the back icon keeps its own.
void PageTopBar::setForeground(const QColor& color) {
    QPalette p = m_title->palette();
    p.setColor(QPalette::WindowText, color);
    m_title->setPalette(p);
}

// Each call appends one more widget after the title; reparenting moves the widget into this bar.
void PageTopBar::setTrailing(QWidget* widget, int width) {
    widget->setParent(this);
    widget->setFixedWidth(width);
    m_layout->addWidget(widget);
}

void PageTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
}
