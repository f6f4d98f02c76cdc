/*
 * Makes the base class creatable by name; on its own it ignores the flags it is given.
 */
#include "Ball/ArcadeFX.h"

VT_REGISTER(ArcadeFX, "ArcadeFX") {}

void ArcadeFX::SetArcadeFXs(u32) {}
