#pragma once
// Numbers written into engine texts, as the logic objects show them (array
// items, number-to-text converters): an integer in decimal, with a minus
// sign when negative and no padding; a float as printf's "%f" (six
// decimals), whatever the process locale. The text is owned by the handle.
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

void VTNumberText(s64 value, VTUcs2& text);
void VTNumberText(f32 value, VTUcs2& text);
inline void VTNumberText(s32 value, VTUcs2& text) { VTNumberText(static_cast<s64>(value), text); }
