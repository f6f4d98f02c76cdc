/*
 * Registers an object with one signal and no slot; Fire raises it.
 */
#include "Routing/StartSignal.h"

VT_REGISTER(StartSignal, "StartSignal") { VT_SIG(Start); }
