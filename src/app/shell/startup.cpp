#include "app/shell/startup.h"

#include "app/alerts/notification_service.h"
#include "app/settings/preference_keys.h"
#include "app/shell/my_app.h"
#include "app/theme/app_theme.h"
#include "app/theme/global_flags.h"

#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "platform/single_instance.h"
#include "platform/snack_bar.h"

#include "build_config.h"

#include <QApplication>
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

QString Startup::storageNotice() {
    const Preferences* prefs = Preferences::instance();
    if (!prefs->isPersistent()) {
        return QStringLiteral("Skelvor could not create its data folder %1. Settings and alerts "
                              "are kept only until Skelvor closes.")
            .arg(AppPaths::appDataFolderPath());
    }
    if (!prefs->setAsidePath().isEmpty()) {
        return QStringLiteral("The stored settings could not be read and were kept aside as %1. "
                              "Skelvor starts with default settings.")
            .arg(prefs->setAsidePath());
    }
    return {};
}

void Startup::showStorageNotice(QWidget* window) {
    const QString text = storageNotice();
    if (text.isEmpty())
        return;
    SnackBarOptions options;
    options.durationMs = 10000; // long enough to read a file name
    options.background = QColor(0xFFB71C1C);
    options.floating = true;
    SnackBar::showMessage(window, text, options);
}

int Startup::main(int argc, char** argv) {
    QApplication app(argc, argv);
    prepareApplication(app);

    SingleInstance instance(SingleInstance::defaultLockPath());
    if (!instance.acquire()) {
        // The running instance brings its window forward; this start has nothing to show.
        if (instance.requestActivation()) {
            std::fprintf(stderr, "Skelvor is already running; its window was brought forward.\n");
            return 0;
        }
        std::fprintf(stderr, "Skelvor is already running.\n");
        return 1;
    }

    _initializeServices();

    MyApp root;
    QObject::connect(&instance, &SingleInstance::activationRequested, &root, &MyApp::bringToFront);
    // Told once the first-time dialog (due after a set-aside file) no longer covers the window.
    QObject::connect(
        root.homeWrapper(), &HomeWrapper::firstTimeCheckDone, &root,
        [&root] { showStorageNotice(&root); }, Qt::SingleShotConnection);
    root.show();
    return app.exec();
}
