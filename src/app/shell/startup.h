#pragma once

#include <QString>

class QApplication;
class QWidget;

namespace Startup {
// The application's identity, theme and fonts.
void prepareApplication(QApplication& app);
// The guarded start-up step: reads "dark_mode_enabled" into isDarkMode and initialises the alert
// service. Whatever fails inside it is ignored.
void _initializeServices();
// What the user must hear about the stored files at this start: a preferences file that could
// not be decoded and was set aside (named), or an application-data folder that could not be
// made, so that settings and alerts last only until the application closes. Empty otherwise.
QString storageNotice();
// Shows storageNotice() once in `window`, when there is one.
void showStorageNotice(QWidget* window);
// The whole start: one instance per user, the start-up step, then the root window.
int main(int argc, char** argv);
} // namespace Startup
