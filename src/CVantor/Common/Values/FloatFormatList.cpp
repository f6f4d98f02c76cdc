/*
 * Supplies the float format texts by index, as labels that refer to the literals and as UCS-2
 * values.
 */
#include "Values/FloatFormatList.h"

#include "Engine/VTBlockAllocator.h"

#include "rv/PureString.h"

namespace {

constexpr const char* kFormats[FloatFormatList::N] = {"%0.2f", "%0.1f", "%0.0f"};

}  // namespace

VTStr FloatFormatList::GetLabel(unsigned int i) { return i < N ? VTStr::Ref(kFormats[i]) : VTStr(); }

VTUcs2 FloatFormatList::GetValue(unsigned int i) {
  struct Values {
    VTUcs2 texts[N];
    Values() {
      for (u32 k = 0; k < N; ++k) {
        texts[k] = VTBlockAllocator::GetGlobalAllocator().AllocateUcs2(kFormats[k], static_cast<u32>(Rv::PureString(kFormats[k]).length()));
      }
    }
  };
  // Built by the first call, even one whose index is out of range, then shared by later calls.
  static const Values values;
  return i < N ? values.texts[i] : VTUcs2();
}
