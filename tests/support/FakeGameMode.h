#pragma once
// FakeGameMode: a game mode that a test switches by hand, for tests of
// resource interfaces and of the element interfaces built on them. It is a
// real "ResourceOwner" of the engine with the given priority, added without
// initialization (the engine's passes initialize it with the rest), whose
// signals a SignalRecorder logs as "<name>.<signal>". Name owner() as an
// interface's "Owner"; start() and stop() are the slots "activate" and
// "deactivate", pause() and resume() what a higher-priority mode does to it
// (a releasing pause, then continue).
#include "Engine/VTEngine.h"
#include "Engine/VTResourceOwner.h"
#include "support/SignalRecorder.h"

#include <string>
#include <vector>

namespace rvtest {

class FakeGameMode {
 public:
  // With a recorder, its signals go there (several modes in one log).
  FakeGameMode(VTEngine& engine, const char* name, s64 priority, SignalRecorder* recorder = nullptr);

  VTResourceOwner* owner() const { return m_owner; }
  SignalRecorder& recorder() const { return *m_recorder; }

  void start();
  void stop();
  void pause();
  void resume();
  bool running() const { return m_owner->IsRunning(); }
  // The signals logged since the last call.
  std::vector<std::string> signals() { return m_recorder->Take(); }

 private:
  VTResourceOwner* m_owner = nullptr;
  SignalRecorder* m_recorder = nullptr;
};

}  // namespace rvtest
