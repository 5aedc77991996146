#pragma once

#include <QLoggingCategory>

// One logging category per area of the application. Every failure that is caught and not shown
// to the user is logged under its area, never with the API key or a URL that carries it.
Q_DECLARE_LOGGING_CATEGORY(lcShell)    // "skelvor.shell": start-up, root, main page, first start
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // "skelvor.settings": settings page, API key store
Q_DECLARE_LOGGING_CATEGORY(lcAlerts)   // "skelvor.alerts": pass alerts and their store
Q_DECLARE_LOGGING_CATEGORY(lcN2yo)     // "skelvor.n2yo": pass client and usage counter
Q_DECLARE_LOGGING_CATEGORY(lcHelp)     // "skelvor.help": about, support and manual pages
