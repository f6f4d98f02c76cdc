#include "Routing/StartSignal.h"

VT_REGISTER_LISTED(StartSignal, "StartSignal") { VT_SIG(Start); }
