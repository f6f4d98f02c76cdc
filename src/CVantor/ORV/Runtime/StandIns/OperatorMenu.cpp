/*
 * Registers the menu by name; its forced-factory flag is not a property.
 */
#include "Runtime/StandIns/OperatorMenu.h"

VT_REGISTER(OperatorMenu, "OperatorMenu") {}
