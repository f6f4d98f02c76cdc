#include "Process/OnlineLog.h"

Rv::Log log_online(Rv::log, "online", Rv::logNotice);
