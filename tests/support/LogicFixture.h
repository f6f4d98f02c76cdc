#pragma once
// LogicFixture: a small table of logic objects for the tests of the routing
// and value objects, built as a table is: from a text skeleton (type
// table, obj, property and connect lines) read by VTEngine::ParseTxt, then
// initialized. The test records signals of named objects (SignalRecorder),
// calls slots by name and saves the engine's state into a fresh fixture
// built from the same skeleton.
//
//   rvtest::LogicFixture t({"ReplicatorINT", "AssertBoxINT"},
//                          {"r = obj(0, \"R\")", "a = obj(1, \"A\")",
//                           "r.connect(\"Signal2\", a, \"input\")"});
//   t.watch("r", {"Signal1"});
//   t.call<s64>("r", "input", 5);
//   EXPECT_EQ(t.take(), (std::vector<std::string>{"r.Signal1(5)"}));
//
// Objects are named by their short ids; the recorder is the last object of
// the engine, so fixtures of one skeleton have the same objects and may
// exchange saved states. The engine's "HotseatSaveMode" flag is the
// fixture's `hotseat`.
#include "support/SignalRecorder.h"

#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

#include <string>
#include <vector>

namespace rvtest {

class LogicEngine : public VTEngine {
 public:
  LogicEngine() : VTEngine(64) {}
  bool CheckUserFlag(const VTStr& flag) override;

  bool hotseat = false;
};

// The text of a skeleton with that type table and those statement lines.
std::string logicSkeleton(const std::vector<std::string>& types, const std::vector<std::string>& lines);

class LogicFixture {
 public:
  // Reads the skeleton and runs the initialization passes; ok() tells
  // whether the skeleton was read.
  explicit LogicFixture(const std::string& skeleton);
  LogicFixture(const std::vector<std::string>& types, const std::vector<std::string>& lines)
      : LogicFixture(logicSkeleton(types, lines)) {}
  LogicFixture(const LogicFixture&) = delete;
  LogicFixture& operator=(const LogicFixture&) = delete;

  bool ok() const { return m_ok; }
  const std::string& skeleton() const { return m_skeleton; }
  LogicEngine& engine() { return m_engine; }
  SignalRecorder& recorder() { return *m_recorder; }

  // The object of that short id (null, and a test failure, when there is
  // none); as<T> casts it.
  VTTarget* obj(const std::string& id);
  template <class T>
  T* as(const std::string& id) {
    return static_cast<T*>(obj(id));
  }

  // Records every signal of the object, or the named ones, as
  // "<id>.<signal>(value)".
  void watch(const std::string& id, const std::vector<std::string>& signals = {});
  // The entries recorded since the last take.
  std::vector<std::string> take() { return m_recorder->Take(); }

  // Delivers the value to the object's slot as a connection does (a test
  // failure when the slot does not exist); without a value the slot gets
  // a 32-bit zero.
  template <class T>
  void call(const std::string& id, const std::string& slot, const T& value) {
    deliver(id, slot, &value);
  }
  void call(const std::string& id, const std::string& slot) {
    const u32 zero = 0;
    deliver(id, slot, &zero);
  }

  // The engine's saved state (with the instance hash); load reads one into
  // this fixture's engine and checks the hash.
  std::vector<u8> save();
  bool load(const std::vector<u8>& bytes);

 private:
  void deliver(const std::string& id, const std::string& slot, const void* value);

  std::string m_skeleton;
  LogicEngine m_engine;
  SignalRecorder* m_recorder = nullptr;
  bool m_ok = false;
};

}  // namespace rvtest
