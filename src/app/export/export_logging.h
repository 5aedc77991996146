#pragma once

#include <QLoggingCategory>

// Exports and their sharing: caught failures that are not shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcExport)
