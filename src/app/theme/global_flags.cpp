/*
 * Defines the two process-wide flags with their values at start.
 */
#include "app/theme/global_flags.h"

bool isDarkMode = false;
bool isEnglish = true;
