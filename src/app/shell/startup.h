#pragma once

class QApplication;

namespace Startup {
// The application's identity, theme and fonts.
void prepareApplication(QApplication& app);
// The guarded start-up step: reads "dark_mode_enabled" into isDarkMode and initialises the alert
// service. Whatever fails inside it is ignored.
void _initializeServices();
// The whole start: one instance per user, the start-up step, then the root window.
int main(int argc, char** argv);
} // namespace Startup
