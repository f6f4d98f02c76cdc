/*
 * Defines the one log channel shared by far receivers, reporters and state cases.
 */
#include "Routing/RoutingLog.h"

Rv::Log log_routing(Rv::log, "routing", Rv::logNotice);
