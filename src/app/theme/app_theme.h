#pragma once

class QApplication;

// The toolkit's own look is always the light theme on the blue primary, whatever the desktop's
// theme; the dark scheme is drawn by the views themselves from isDarkMode.
namespace AppTheme {
void apply(QApplication& app);
}
