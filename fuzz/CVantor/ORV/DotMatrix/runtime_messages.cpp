// Runtime messages and their timers in saved state over arbitrary bytes:
// an interface's queue of Msg and ScrolledMsg records with their timers
// nested inline. The load either refuses the buffer or gives a state that
// saves and loads back; loaded or refused, every queued message ends,
// aligns, draws and takes a new text at any time, the interface advances
// and draws, and a clear empties it.
#include "support/EngineStateFuzz.h"
#include "support/MessageRig.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr const char* kTarget = "fuzz_runtime_messages";

std::unique_ptr<rvtest::MessageRig> build(VTEngine& engine) {
  auto rig = std::make_unique<rvtest::MessageRig>(engine);
  rvtest::fuzzCheck(rig->ok, kTarget);
  return rig;
}

void run(VTEngine& engine, std::unique_ptr<rvtest::MessageRig>& rig) {
  DMInterface& dmi = *rig->dmi;
  DMIMessageList queue = *dmi.GetMessages();
  static const VTUcs2 text = rvtest::MessageRig::ucs2("ABBA");
  for (f32 t : {0.0f, 1.5f, -2.0f, 1.0e7f}) {
    engine.SetTime(t);
    for (s32 i = 0; i < queue.count(); ++i) {
      MsgBase& message = *queue[i];
      (void)message.End();
      message.Display(rig->display);
      if (TimerBase* timer = message.GetTimer()->Get()) {
        (void)timer->Before();
        (void)timer->Length();
      }
    }
    dmi.ProcessDMI();
    (void)dmi.Display(rig->display);
  }
  for (s32 i = 0; i < queue.count(); ++i) {
    queue[i]->SetText(text);
    queue[i]->Display(rig->display);
  }
  dmi.Clear();
  rvtest::fuzzCheck(dmi.GetMessages()->isEmpty() && dmi.GetClearDepth() == 0, kTarget);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtest::fuzzEngineState(data, size, kTarget, build, run);
  return 0;
}
