/*
 * Creates the online log channel and, on request, connects it to standard error.
 */
#include "Process/OnlineLog.h"

#include "rv/StandardErrorLog.h"

Rv::Log log_online(Rv::logInfo);

namespace {

Rv::StandardErrorSink g_standardError("online");

}  // namespace

void logOnlineToStandardError() { Rv::logToStandardError(log_online, g_standardError, Rv::logInfo); }
