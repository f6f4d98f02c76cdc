// A display interface in saved state over arbitrary bytes: its queue of
// runtime messages (saved inline, with back-references), its animations,
// end maps and cascade list. The load either refuses the buffer or gives a
// state that saves and loads back; loaded or refused, the interface goes
// on: it advances, draws, takes and forwards its event, and a clear empties
// it.
#include "support/DisplayStateRig.h"
#include "support/EngineStateFuzz.h"

#include <cstddef>
#include <cstdint>

namespace {

void run(VTEngine&, rvtest::DisplayStateRig& rig) {
  DMInterface& dmi = *rig.dmi;
  (void)dmi.ToString();
  dmi.ProcessDMI();
  (void)dmi.Display(nullptr);
  (void)dmi.GetState();
  dmi.ProcessEvent(rig.event, VTUcs2());
  (void)dmi.ForwardEvent(rig.event, VTUcs2());
  dmi.Clear();
  rvtest::fuzzCheck(dmi.IsEmpty() && dmi.GetClearDepth() == 0, "fuzz_dotmatrix_state");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtest::fuzzEngineState(data, size, "fuzz_dotmatrix_state", rvtest::buildDisplayState, run);
  return 0;
}
