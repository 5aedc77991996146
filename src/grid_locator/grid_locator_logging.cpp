/*
 * Defines the logging category that the header declares, under its own name.
 */
#include "grid_locator/grid_locator_logging.h"

Q_LOGGING_CATEGORY(lcGridLocator, "skelvor.map")
