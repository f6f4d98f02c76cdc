#pragma once
// The logic-object tests' table: an engine read from a text skeleton that
// runs the table runtime's order (time advanced once, then the queues 5, 7,
// 6, 4, 0, 2, 3), answers the user flag "HotseatSaveMode" from a switch,
// and saves and loads its state as bytes. Also the test classes:
// - "AlarmListener" (offers VTAlarmable): logs "<name>.Alarmed(<timer>)"
//   into a shared log and then runs its action, for re-entrant deliveries;
// - "TimerOwnerProbe": takes a private timer "%n._Timer" in Initialize.
#include "Logic/Timer.h"
#include "Logic/VTAlarmable.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

#include "rv/MemoryInputStream.h"
#include "rv/PureString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace logictest {

inline std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// A text skeleton: the type table, the engine id "Test", then the lines.
inline std::string skeleton(const std::vector<std::string>& classes, const std::string& lines) {
  std::string out = "setupTypeTable([\n";
  for (const std::string& c : classes) out += "    \"" + c + "\",\n";
  return out + "])\nbd = Test\n" + lines;
}

class LogicTable : public VTEngine {
 public:
  static constexpr f32 kFrame = 1.0f / 60.0f;

  LogicTable() : VTEngine(64) { SetSaveVersion(16); }

  // Reads the skeleton, then the table's initialization and (with reset)
  // its first reset.
  bool build(const std::string& text, bool reset = true) {
    Rv::MemoryInputStream in(text.data(), static_cast<s32>(text.size()));
    if (!ParseTxt(in, true)) return false;
    AddToLoadRepository("", "");
    PreInitialize();
    InitializeGeometry();
    Initialize();
    PostInitialize();
    if (reset) Reset();
    return true;
  }

  // One frame: the time, then the queues in the table's order.
  void frame(f32 dt = kFrame) {
    SetTime(GetTime() + dt);
    for (s32 queue : {5, 7, 6, 4, 0, 2, 3}) ProcessQueue(queue, dt);
  }
  // A pass of the timers' queue at exactly that engine time.
  void passAt(f32 time) {
    SetTime(time);
    ProcessQueue(kVTProcessTimers, 0.0f);
  }

  bool CheckUserFlag(const VTStr& flag) override {
    return flag == Rv::PureString("HotseatSaveMode") ? hotseat : false;
  }

  // The state with its hash; loads check the hash.
  std::string save() {
    std::vector<u8> bytes(1 << 16);
    DataBufferIOHandler out(bytes.data(), static_cast<s32>(bytes.size()));
    EXPECT_TRUE(Save(out, true));
    return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(out.GetPosition()));
  }
  bool load(const std::string& state, bool restoreTime = true) {
    std::vector<u8> bytes(state.begin(), state.end());
    DataBufferIOHandler in(bytes.data(), static_cast<s32>(bytes.size()));
    return Load(in, true, restoreTime);
  }
  // One player's state stored and restored as the ball manager does at a
  // player change: the hot-seat flag set, the engine time kept.
  std::string storePlayer() {
    hotseat = true;
    std::string state = save();
    hotseat = false;
    return state;
  }
  bool restorePlayer(const std::string& state) {
    hotseat = true;
    const bool ok = load(state, false);
    hotseat = false;
    return ok;
  }

  template <class T = VTTarget>
  T* get(const char* shortId) {
    return static_cast<T*>(FindObjectByShortID(Rv::PureString(shortId)));
  }

  // Calls the object's slot of that name with the value.
  static void call(VTTarget* object, const char* slot, const void* value = nullptr) {
    ASSERT_NE(object, nullptr);
    const s32 i = object->FindSlot(Rv::PureString(slot));
    ASSERT_GE(i, 0) << "no slot " << slot;
    static const s32 none = 0;
    object->GetDesc()->slots[i].setter._Call(object, value ? value : &none);
  }
  template <class T>
  static void call(VTTarget* object, const char* slot, const T& value) {
    call(object, slot, static_cast<const void*>(&value));
  }

  bool hotseat = false;
};

class AlarmListener : public VTTarget, public VTAlarmable {
  VT_TARGET(AlarmListener, VTTarget)

  void Alarmed(Timer* timer) override {
    if (log) log->push_back(text(GetName()) + ".Alarmed(" + (timer ? text(timer->GetName()) : "null") + ")");
    if (action) action(timer);
  }

  std::vector<std::string>* log = nullptr;
  std::function<void(Timer*)> action;
};

class TimerOwnerProbe : public VTTarget {
  VT_TARGET(TimerOwnerProbe, VTTarget)

  void Initialize() override { timer = AddPrivateTimer(m_engine, Rv::PureString("%n._Timer"), GetName()); }

  Timer* timer = nullptr;
};

}  // namespace logictest
