#include "Engine/VTNumberText.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"

namespace {

// The longest "%f" of a float: 39 integer digits, a sign, a point and six
// decimals.
using NumberUnits = Rv::EmbeddedUcs2<64>;

}  // namespace

void VTNumberText(s64 value, VTUcs2& text) {
  NumberUnits units;
  units.format("%n", value);
  text.Set(units.view());
}

void VTNumberText(f32 value, VTUcs2& text) {
  NumberUnits units;
  units.format("%n", Rv::ffloat(value));
  text.Set(units.view());
}
