/*
 * Defines the lcExport logging category, to which export code logs caught failures.
 */
#include "app/export/export_logging.h"

Q_LOGGING_CATEGORY(lcExport, "skelvor.export")
