/*
 * Defines the pass views' logging category declared in the matching header.
 */
#include "passes/passes_logging.h"

Q_LOGGING_CATEGORY(lcPasses, "skelvor.passes")
