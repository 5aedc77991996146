#pragma once

#include <QLoggingCategory>

// The areas whose failures are caught in the platform layer. The application logs its own areas
// beside these (app/log_categories.h) and uses the alert area from here, so each area keeps one
// category.
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)      // "skelvor.alerts": pass alerts and their queue
Q_DECLARE_LOGGING_CATEGORY(lcPreferences) // "skelvor.preferences": the preferences file
Q_DECLARE_LOGGING_CATEGORY(lcInstance)    // "skelvor.instance": the single-instance lock
