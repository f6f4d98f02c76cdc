/*
 * Registers the display by name; its links and counters are not properties.
 */
#include "Runtime/StandIns/DotMatrix.h"

VT_REGISTER(DotMatrix, "DotMatrix") {}
