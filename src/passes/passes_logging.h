#pragma once

#include <QLoggingCategory>

// The pass searches and their views: caught failures that are not shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcPasses)
