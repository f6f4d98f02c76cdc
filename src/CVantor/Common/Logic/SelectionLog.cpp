/*
 * Defines the log channel shared by the selection objects, at notice level.
 */
#include "Logic/SelectionLog.h"

Rv::Log log_selection(Rv::log, "selection", Rv::logNotice);
