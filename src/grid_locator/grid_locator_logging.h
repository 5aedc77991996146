#pragma once

#include <QLoggingCategory>

// The live map's failures that the user is not shown (position and ground-track requests, the
// key read). Never the API key, never a request URL.
Q_DECLARE_LOGGING_CATEGORY(lcGridLocator)
