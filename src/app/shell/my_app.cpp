#include "app/shell/my_app.h"
#include "app/log_categories.h"

#include "app/shell/first_time_dialog.h"
#include "app/shell/login_controller.h"
#include "app/shell/master_page.h"
#include "app/theme/background.h"
#include "app/theme/global_flags.h"
#include "app/theme/theme_notifier.h"
#include "grid_locator/grid_locator_page.h"

#include "platform/dependency_container.h"
#include "platform/navigator.h"
#include "platform/preferences.h"
#include "platform/rebuild_notifier.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

HomeWrapper::HomeWrapper(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
    setObjectName("HomeWrapper");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void HomeWrapper::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_checkScheduled)
        return;
    m_checkScheduled = true;
    // After the first frame: the zero timer runs once the window's first paint is queued out.
    QTimer::singleShot(0, this, &HomeWrapper::checkFirstTime);
}

void HomeWrapper::checkFirstTime() {
    bool first = false;
    try {
        first = FirstTimeDialog::isFirstTime();
    } catch (const PreferencesError& e) {
        // An unreadable flag ends the check without a dialog.
        qCWarning(lcShell) << "The first-start flag could not be read:" << e.what();
        emit firstTimeCheckDone();
        return;
    }
    if (!first) {
        emit firstTimeCheckDone();
        return;
    }
    // The timer belongs to the wrapper: once it is gone, the dialog is never shown.
    QTimer::singleShot(kDialogDelayMs, this, [this] {
        m_dialog = FirstTimeDialog::show(this);
        connect(m_dialog, &QDialog::finished, this, &HomeWrapper::firstTimeCheckDone);
    });
}

MyApp::MyApp(QWidget* parent) : QWidget(parent) {
    setObjectName("MyApp");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_host = new QStackedWidget(this);
    layout->addWidget(m_host);

    m_master = new MasterPage;
    m_home = new HomeWrapper(new Background(m_master));
    m_navigator = new Navigator(m_host, m_home, this);
    m_navigator->addObserver(GridLocatorPage::routeObserver());

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &MyApp::onApplicationStateChanged);
    connect(ThemeNotifier::_instance(), &ThemeNotifier::changed, this, &MyApp::_onThemeChanged);
    connect(RebuildNotifier::instance(), &RebuildNotifier::rootRebuild, this, &MyApp::rebuild);
    fitToScreen(screen());
    rebuild();
}

void MyApp::fitToScreen(QScreen* target) {
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target) {
        resize(kPreferredSize);
        return;
    }
    const QRect area = target->availableGeometry();
    // The window manager's frame is known only once the window is mapped; until then leave room
    // for a usual title bar and border.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = QMargins(4, 32, 4, 4);
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const QSize minimum = kMinimumSize.boundedTo(room);
    setMinimumSize(minimum);
    const QSize size = kPreferredSize.boundedTo(room).expandedTo(minimum);
    resize(size);
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(area.center());
    move(outer.topLeft());
}

void MyApp::bringToFront() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

MyApp::~MyApp() { m_navigator->removeObserver(GridLocatorPage::routeObserver()); }

QString MyApp::applicationTitle() {
    return isEnglish ? QStringLiteral("سكلفور") : QStringLiteral("Skelvor");
}

void MyApp::rebuild() {
    DependencyContainer::instance().put(std::make_shared<LoginController>());
    setWindowTitle(applicationTitle());
}

void MyApp::_onThemeChanged() {
    // The scheme may have changed (a settings save or reset): every page and open dialog takes
    // the colours of isDarkMode again, not only the root.
    RebuildNotifier::instance()->forceRebuildWindow();
}

void MyApp::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive)
        _handleAppResumed();
}

void MyApp::_handleAppResumed() {}
