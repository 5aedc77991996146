/*
 * Defines the categories the header declares, each under its dotted logging name.
 */
#include "app/log_categories.h"

Q_LOGGING_CATEGORY(lcShell, "skelvor.shell")
Q_LOGGING_CATEGORY(lcSettings, "skelvor.settings")
Q_LOGGING_CATEGORY(lcN2yo, "skelvor.n2yo")
Q_LOGGING_CATEGORY(lcHelp, "skelvor.help")
