#pragma once
// SignalRecorder: an engine object that logs the signals connected to it,
// for tests of engine objects. Watch(source) connects every signal of the
// source to one of the recorder's slots (replacing the signal's earlier
// connection); each delivery appends "<label>.<signal>" to the log, with
// the value in brackets for signals that carry one:
//
//   A.started   sw.running(12)   sw.Signal2(2.500)   sw.Else("text")
//
// The log is the recorder's own unless the test points it at another one
// (to interleave signals with what the objects log themselves). onEvent,
// when set, runs after each entry is logged, so that a test can react to a
// signal from inside its delivery.
#include "Engine/VTEngine.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include <functional>
#include <string>
#include <vector>

namespace rvtest {

class SignalRecorder : public VTTarget {
  VT_TARGET(SignalRecorder, VTTarget)
  static constexpr s32 kSlots = 256;

  // A recorder added to the engine (initialized).
  static SignalRecorder* Add(VTEngine& engine);

  // Connects every signal of source; the label defaults to its name.
  // Returns false when the recorder's slots run out.
  bool Watch(VTTarget* source, const std::string& label = std::string());
  // Only the named signals (for objects with more signals than the
  // recorder has slots); false also for a name the source does not have.
  bool Watch(VTTarget* source, const std::vector<std::string>& signals, const std::string& label = std::string());

  // The log; Take returns it and empties it.
  std::vector<std::string>& Log() { return *m_log; }
  std::vector<std::string> Take();
  void SetLog(std::vector<std::string>* log) { m_log = log ? log : &m_ownLog; }

  std::function<void(const std::string& entry)> onEvent;

  // Value texts of value types that other subsystems add (the operator
  // menu's "Focus"): the printer gives the text inside the brackets.
  using ValuePrinter = std::string (*)(const void* value);
  static void AddValuePrinter(const std::string& type, ValuePrinter printer);

  // Slot "in<slot>": the delivered value as it came (the slots take no
  // value type of their own, so every signal may connect to them).
  void OnSignal(u16 slot, const VTVoid* value);

 private:
  struct Source {
    std::string label;
    std::string valueType;
  };
  std::vector<Source> m_sources;
  std::vector<std::string> m_ownLog;
  std::vector<std::string>* m_log = &m_ownLog;
};

}  // namespace rvtest
