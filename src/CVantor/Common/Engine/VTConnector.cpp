#include "Engine/VTConnector.h"

#include "Engine/VTTarget.h"
#include "Engine/VTTargetDesc.h"

#include "rv/Log.h"

namespace {

// Deliveries in progress on this thread, and whether the current outermost
// one hit the nesting limit.
thread_local s32 t_nesting = 0;
thread_local bool t_overflowed = false;

struct Nested {
  Nested() { ++t_nesting; }
  ~Nested() {
    if (--t_nesting == 0) t_overflowed = false;
  }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;
};

// The log line for a delivery dropped at the nesting limit, kept out of
// _Call: its inlined names would otherwise cost every delivery two more
// saved registers.
[[gnu::cold, gnu::noinline]] void reportTooDeep(const VTTarget* source, const VTTarget* receiver,
                                                const VTTargetDesc* desc, u32 slot) {
  log_connections.write(Rv::logError, "Signals nest deeper than %n (a loop in the connections?): %n to %n.%n dropped",
                        VTConnector::kMaxNesting, source ? source->GetName() : VTStr::Ref("?"), receiver->GetName(),
                        desc->slots[slot].name);
}

}  // namespace

void VTConnector::_Call(VTTarget* source, const void* value) const {
  VTTarget* const receiver = target;
  if (!receiver) return;
  const VTTargetDesc* desc = receiver->GetDesc();
  if (!desc || slot >= static_cast<u32>(desc->slots.count())) return;
  if (t_overflowed) return;
  if (t_nesting >= kMaxNesting) {
    t_overflowed = true;
    reportTooDeep(source, receiver, desc, slot);
    return;
  }
  // The handler may make connections, which can move this connector; it is
  // not read again.
  const VTSetter setter = desc->slots[slot].setter;
  const Nested nested;
  setter._Call(receiver, value);
}

const VTConnector& VTConnector::GetNullConnector() {
  static const VTConnector null;
  return null;
}
