#pragma once

#include "platform/platform_log_categories.h"

#include <QLoggingCategory>

// One logging category per area of the application. Every failure that is caught and not shown
// to the user is logged under its area, never with the API key or a URL that carries it. The
// alert area (lcAlerts) is shared with the platform layer's alert queue.
Q_DECLARE_LOGGING_CATEGORY(lcShell)    // "skelvor.shell": start-up, root, main page, first start
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // "skelvor.settings": settings page, API key store
Q_DECLARE_LOGGING_CATEGORY(lcN2yo)     // "skelvor.n2yo": pass client and usage counter
Q_DECLARE_LOGGING_CATEGORY(lcHelp)     // "skelvor.help": about, support and manual pages
