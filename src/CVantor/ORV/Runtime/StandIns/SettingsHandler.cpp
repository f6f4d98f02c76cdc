/*
 * Registers the settings object without properties, since its answers are constants.
 */
#include "Runtime/StandIns/SettingsHandler.h"

VT_REGISTER(SettingsHandler, "SettingsHandler") {}
