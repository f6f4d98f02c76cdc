/*
 * Defines the GUI's log channel below Rv::log, with level logNotice.
 */
#include "GUI/GUILog.h"

namespace GUI {
Rv::Log log_gui(Rv::log, "gui", Rv::logNotice);
}
