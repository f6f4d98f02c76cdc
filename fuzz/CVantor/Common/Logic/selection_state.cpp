// Shuffle-bag switches and bit fields in saved state over arbitrary bytes:
// the load either refuses the buffer or gives a state that saves and loads
// back; loaded or refused, every input of a switch with connected outputs
// fires exactly one of them (none for the switch without connections),
// whatever bag and window the state held, and the fields and their view
// go on reading and writing within their sizes.
#include "SelectionStateFuzz.h"

#include "support/EngineStateFuzz.h"

#include <cstddef>
#include <cstdint>

using namespace fuzzselection;

VT_REGISTER(FuzzSelectionSink, "FuzzSelectionSink") { r.Slots("hit#", kSlots, &Self::OnHit, 1); }

namespace {

void run(VTEngine& engine, Table& t) {
  for (int i = 0; i < Table::kSwitches; ++i) {
    FuzzSelectionSink& sink = *t.sinks[i];
    for (int n = 0; n < 12; ++n) {
      const int before = sink.total;
      const s64 value = n;
      VTTarget* object = t.switches[i];
      object->GetDesc()->slots[object->FindSlot("input")].setter._Call(object, &value);
      check(sink.total == before + (t.connected[i] != 0 ? 1 : 0));
    }
    for (int n = 0; n < FuzzSelectionSink::kSlots; ++n) check(sink.hits[n] == 0 || ((t.connected[i] >> n) & 1u));
    t.switches[i]->Onreset();
  }
  for (BooleanField* f : t.fields) {
    f->OnshiftUp();
    f->Oninvert(3);
    f->OnsetOn(static_cast<s64>(f->GetLength()) - 1);
    f->OnshiftDown();
    f->OnsetIntValue(*f->GetField());
    f->OngetIntValue();
    f->Onget(40);
    check(f->GetLength() <= BooleanField::kFlags);
    (void)f->GetAt(31);
  }
  for (s64 v = -1; v < 20; ++v) t.view->Onget(v);
  engine.Reset();
  for (BooleanField* f : t.fields) check(*f->GetField() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rvtest::fuzzEngineState(data, size, kTarget, buildTable, run);
  return 0;
}
