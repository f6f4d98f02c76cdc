#pragma once
// Small helpers of engine code and table logic: score text, bit counting,
// digit tests, rounding and the documents directory (getDocumentPath, kept
// by the base library, rv/ApplicationState.h).
#include "Engine/VTUcs2.h"

#include "rv/ApplicationState.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Types.h"

class VTEngine;

// Score text: "0" for 0; with useMillion and a whole number of millions,
// the millions with ',' between groups of three digits, a blank and the
// host's text for "Million" (exactly one million) or "Million_s", asked
// localized when the engine's localize flag is set and the host enables
// localization; otherwise the points with ',' between groups of three.
VTUcs2 Point2Str(VTEngine* engine, u64 points, bool useMillion);

// Length of a zero-terminated text.
s32 StrLen(const char* text);
// Index of the lowest set bit, -1 for 0.
s32 GetFirstBit(int x);
// Number of set bits among the 32.
s32 GetBitNum(int x);
bool IsNumeric(char c);
// False for the empty text; otherwise true when every character is a digit
// after one optional leading '-' (so "-" alone is numeric).
bool IsNumeric(const Rv::PureString& text);
// Halves away from zero (2.5 gives 3, -2.5 gives -3); values beyond the int
// range saturate, NaN gives 0.
int Round(float x);
inline long long Round(long long x) { return x; }

// The documents directory followed by '/'.
inline Rv::String GetRootDir() {
  Rv::String dir = getDocumentPath();
  dir += Rv::PureString("/");
  return dir;
}
