#pragma once

#include <QLoggingCategory>

// The logbook's failures that no page shows: write errors, set-aside logs.
Q_DECLARE_LOGGING_CATEGORY(lcQso)
