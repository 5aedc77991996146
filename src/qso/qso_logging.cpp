/*
 * Defines the logbook's logging category under the name skelvor.qso.
 */
#include "qso/qso_logging.h"

Q_LOGGING_CATEGORY(lcQso, "skelvor.qso")
