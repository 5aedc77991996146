/*
 * Sets up and runs the application: names, icon and theme first, then a single-instance check,
 * then the colour-scheme preference, and finally the root window and the event loop.
 */
#include "main.h"

#include "app_theme.h"
#include "globaldata.h"
#include "myapp.h"
#include "preference_keys.h"

#include "platform/preferences.h"
#include "platform/single_instance.h"

#include "build_config.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

void Startup::prepareApplication(QApplication& app) {
    QApplication::setApplicationName(SKELVOR_APP_ID);
    QApplication::setApplicationDisplayName("Skelvor");
    QApplication::setDesktopFileName(SKELVOR_APP_ID);
    QApplication::setWindowIcon(QIcon(":/assets/appicon_2.png"));
    AppTheme::apply(app);
}

void Startup::_initializeServices() {
    try {
        // An unset preference means light mode; a store that throws also falls back to light.
        isDarkMode = Preferences::instance()->getBool(PrefKeys::darkModeEnabled).value_or(false);
    } catch (...) {
        isDarkMode = false;
        return; // the alert service then initialises itself before its first scheduling
    }
}

int Startup::main(int argc, char** argv) {
    QApplication app(argc, argv);
    prepareApplication(app);

    // Kept in scope until main returns, so it lasts through the whole event loop.
    SingleInstance instance(SingleInstance::defaultLockPath());
    if (!instance.acquire()) {
        const char* text = "Skelvor is already running.";
        std::fprintf(stderr, "%s\n", text);
        QMessageBox box(QMessageBox::Information, "Skelvor", text, QMessageBox::Ok);
        // The notice closes itself after five seconds if nobody dismisses it; the process then
        // exits with status 1.
        QTimer::singleShot(5000, &box, &QMessageBox::accept);
        box.exec();
        return 1;
    }

    _initializeServices();

    MyApp root;
    root.show();
    return app.exec();
}
