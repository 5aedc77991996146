/*
 * Defines the logging categories the header declares, each under its own name.
 */
#include "platform_log_categories.h"

Q_LOGGING_CATEGORY(lcAlerts, "skelvor.alerts")
Q_LOGGING_CATEGORY(lcPreferences, "skelvor.preferences")
Q_LOGGING_CATEGORY(lcInstance, "skelvor.instance")
