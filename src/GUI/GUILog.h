#pragma once
// The GUI framework's log channel ("gui", under the root).
#include "rv/Log.h"

namespace GUI {
extern Rv::Log log_gui;
}
