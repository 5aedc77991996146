#include "app/shell/startup.h"

#include "app/alerts/notification_service.h"
#include "app/settings/preference_keys.h"
#include "app/shell/my_app.h"
#include "app/theme/app_theme.h"
#include "app/theme/global_flags.h"

#include "platform/preferences.h"
#include "platform/single_instance.h"

#include "build_config.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

void Startup::prepareApplication(QApplication& app) {
    QApplication::setApplicationName(SKELVOR_APP_ID);
    // No display name: the window system would append it to every window title, and the
    // task-switcher title is the one name that the root window sets.
    QApplication::setDesktopFileName(SKELVOR_APP_ID);
    QApplication::setWindowIcon(QIcon(":/assets/appicon_2.png"));
    AppTheme::apply(app);
}

void Startup::_initializeServices() {
    try {
        isDarkMode = Preferences::instance()->getBool(PrefKeys::darkModeEnabled).value_or(false);
    } catch (...) {
        isDarkMode = false;
    }
    // Initialised even when the read failed: it re-arms the alerts set before this start, which
    // would otherwise stay silent until the next alert is switched on.
    NotificationService::_instance().initialize();
}

int Startup::main(int argc, char** argv) {
    QApplication app(argc, argv);
    prepareApplication(app);

    SingleInstance instance(SingleInstance::defaultLockPath());
    if (!instance.acquire()) {
        const char* text = "Skelvor is already running.";
        std::fprintf(stderr, "%s\n", text);
        QMessageBox box(QMessageBox::Information, "Skelvor", text, QMessageBox::Ok);
        QTimer::singleShot(5000, &box, &QMessageBox::accept);
        box.exec();
        return 1;
    }

    _initializeServices();

    MyApp root;
    root.show();
    return app.exec();
}
