#pragma once
// The display's eight colour presets: yellow, magenta, cyan, green, blue,
// orange, lime and red. Each holds three palette entries (level 0 the
// unlit dot, levels 1 and 2 the two lit intensities) of the four colours of
// a DotMatrixPalette entry, as bytes R, G, B, A.
#include "rv/Types.h"

class DotMatrixPalette;

inline constexpr s32 kDotMatrixPresets = 8;
inline constexpr s32 kDotMatrixPresetLevels = 3;

extern const u8 dotMatrixColors[kDotMatrixPresets][kDotMatrixPresetLevels][4][4];

// Copies preset p (clamped to 0..7) into the first three entries of the
// palette (as many as it has).
void applyDotMatrixPreset(DotMatrixPalette& palette, s32 preset);
