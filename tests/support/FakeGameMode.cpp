/*
 * Drives a real resource owner by hand: starting and stopping go through its named slots, pausing
 * and resuming through direct calls.
 */
#include "support/FakeGameMode.h"

#include "Engine/VTVoid.h"

namespace rvtest {

namespace {

void callSlot(VTTarget* target, const char* slot) {
  const s32 i = target->FindSlot(slot);
  // A name the target has no slot for is passed over silently, so a misspelt one shows only as a
  // mode that never switches.
  if (i < 0) return;
  const VTVoid none;
  target->GetSlot(static_cast<u32>(i)).setter._Call(&none);
}

}  // namespace

FakeGameMode::FakeGameMode(VTEngine& engine, const char* name, s64 priority, SignalRecorder* recorder) {
  const VTStr id = engine.Allocate(Rv::PureString(name));
  m_owner = static_cast<VTResourceOwner*>(engine.AddObject("ResourceOwner", id, id, false));
  m_owner->Setpriority(priority);
  m_recorder = recorder ? recorder : SignalRecorder::Add(engine);
  m_recorder->Watch(m_owner);
}

void FakeGameMode::start() { callSlot(m_owner, "activate"); }

void FakeGameMode::stop() { callSlot(m_owner, "deactivate"); }

void FakeGameMode::pause() { m_owner->Pause(true); }

void FakeGameMode::resume() { m_owner->Continue(); }

}  // namespace rvtest
