/*
 * Returns the one ThemeNotifier, created on the first call.
 */
#include "app/theme/theme_notifier.h"

ThemeNotifier* ThemeNotifier::_instance() {
    static auto* instance = new ThemeNotifier();
    return instance;
}
