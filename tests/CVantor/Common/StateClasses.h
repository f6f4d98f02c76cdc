#pragma once
// Engine classes of the saved-state, queue and storage tests.
#include "VTArrayPVP.h"
#include "VTBasicPVP.h"
#include "VTBookingValuePVP.h"
#include "VTDynObjectPVP.h"
#include "VTGeometryPVP.h"
#include "VTIntEnumPVP.h"
#include "VTMapPVP.h"
#include "VTMatrixPVP.h"
#include "VTProcessableTarget.h"
#include "VTPtr.h"
#include "VTRegistration.h"
#include "VTStr.h"
#include "VTTarget.h"
#include "VTUcs2.h"

#include <functional>
#include <string>
#include <vector>

namespace statetest {

// What the classes below log, in order ("<name>.<step>").
std::vector<std::string>& Log();
std::string NameOf(const VTTarget* t);

// "Nine": nine saved properties of the basic kinds (A, B, C, D, E, F, G0,
// G1, G2; variant size 3) and one that is not saved (Note, between C and
// D).
class Nine : public VTTarget {
  VT_TARGET(Nine, VTTarget)
  s32* GetA() { return &m_a; }
  void SetA(const s32& v) { m_a = v; }
  f32* GetB() { return &m_b; }
  void SetB(const f32& v) { m_b = v; }
  bool* GetC() { return &m_c; }
  void SetC(const bool& v) { m_c = v; }
  s32* GetNote() { return &m_note; }
  void SetNote(const s32& v) { m_note = v; }
  s64* GetD() { return &m_d; }
  void SetD(const s64& v) { m_d = v; }
  VTStr* GetE() { return &m_e; }
  void SetE(const VTStr& v) { m_e = v; }
  VTUcs2* GetF() { return &m_f; }
  void SetF(const VTUcs2& v) { m_f = v; }
  s32* GetG(int i) { return &m_g[i]; }
  void SetG(int i, const s32& v) { m_g[i] = v; }

  s32 m_a = 0;
  f32 m_b = 0;
  bool m_c = false;
  s32 m_note = 0;
  s64 m_d = 0;
  VTStr m_e;
  VTUcs2 m_f;
  s32 m_g[3] = {};
};

// "PostLoader": its PostLoad asks for PostPostLoad when wantsPostPostLoad
// is set; PreLoad, PostPostLoad, PreSave and PostSave are logged. The post-
// load priority comes from nextPriority at construction.
class PostLoader : public VTTarget {
  VT_TARGET(PostLoader, VTTarget)
  static inline u8 nextPriority = 0;
  PostLoader() { m_postLoadPriority = nextPriority; }
  s32* GetValue() { return &m_value; }
  void SetValue(const s32& v) { m_value = v; }
  void PreSave() override { Log().push_back(NameOf(this) + ".presave"); }
  void PostSave() override { Log().push_back(NameOf(this) + ".postsave"); }
  void PreLoad() override { Log().push_back(NameOf(this) + ".preload"); }
  bool PostLoad() override { return wantsPostPostLoad; }
  void PostPostLoad() override { Log().push_back(NameOf(this) + ".postpostload"); }

  bool wantsPostPostLoad = true;
  s32 m_value = 0;
};

// "Growing": a saved property Base and, while extra is set at
// registration, a second saved property Extra.
class Growing : public VTTarget {
  VT_TARGET(Growing, VTTarget)
  static inline bool extra = false;
  s32* GetBase() { return &m_base; }
  void SetBase(const s32& v) { m_base = v; }
  s32* GetExtra() { return &m_extra; }
  void SetExtra(const s32& v) { m_extra = v; }
  s32 m_base = 0;
  s32 m_extra = 0;
};

// "Probe": a timer-queue processable that logs its name when processed,
// adds the frame time to Elapsed and runs its action.
class Probe : public VTProcessableTarget<kVTProcessTimers> {
  VT_TARGET(Probe, VTProcessableTarget<kVTProcessTimers>)
  void Initialize() override { RegisterProcessable(); }
  void Process(f32 dt) override {
    Log().push_back(NameOf(this));
    m_elapsed += dt;
    if (action) action();
  }
  f32* GetElapsed() { return &m_elapsed; }
  void SetElapsed(const f32& v) { m_elapsed = v; }

  std::function<void()> action;
  f32 m_elapsed = 0;
};

// "SensorProbe": a sensor-queue processable, which registers itself.
class SensorProbe : public VTProcessableTarget<kVTProcessSensors> {
  VT_TARGET(SensorProbe, VTProcessableTarget<kVTProcessSensors>)
  void Process(f32) override { Log().push_back(NameOf(this)); }
};

// "Note": the class of dynamic objects. Text and Count are saved, and Inner
// holds another note. Destruction is logged.
class Note : public VTTarget {
  VT_TARGET(Note, VTTarget)
  ~Note() override { Log().push_back(NameOf(this) + ".destroyed"); }
  VTStr* GetText() { return &m_text; }
  void SetText(const VTStr& v) { m_text = v; }
  s32* GetCount() { return &m_count; }
  void SetCount(const s32& v) { m_count = v; }
  VTPtr<Note>* GetInner() { return &m_inner; }
  void SetInner(const VTPtr<Note>& v) { m_inner = v; }
  void PreLoad() override { Log().push_back(NameOf(this) + ".preload"); }
  bool PostLoad() override { return true; }
  void PostPostLoad() override { Log().push_back(NameOf(this) + ".postpostload"); }

  VTStr m_text;
  s32 m_count = 0;
  VTPtr<Note> m_inner;
};
VT_DYNOBJECT_PVP(NotePVP, Note, "Note");

// "NotANote": a class that a note record must not name.
class NotANote : public VTTarget {
  VT_TARGET(NotANote, VTTarget)
};

enum class LaunchState : s32 { Idle = 0, Armed = 1, Launched = 2 };
using LaunchStatePVP = VTIntEnumPVP<LaunchState>;
using NotesPVP = VTArrayPVP<VTPtr<Note>, NotePVP>;
using LampStatePVP = VTMapPVP<VTStr, s32, VTStringPVP, VTIntPVP>;
using NoteEndsPVP = VTMapPVP<VTPtr<Note>, bool, NotePVP, VTBoolPVP>;

// "Board": a saved property of each further provider kind.
class Board : public VTTarget {
  VT_TARGET(Board, VTTarget)
  VTPtr<Note>* GetFirst() { return &m_first; }
  void SetFirst(const VTPtr<Note>& v) { m_first = v; }
  VTPtr<Note>* GetSecond() { return &m_second; }
  void SetSecond(const VTPtr<Note>& v) { m_second = v; }
  Rv::DynamicArray<VTPtr<Note>>* GetNotes() { return &m_notes; }
  void SetNotes(const Rv::DynamicArray<VTPtr<Note>>& v) { m_notes = v; }
  LaunchState* GetState() { return &m_state; }
  void SetState(const LaunchState& v) { m_state = v; }
  VTMap<VTStr, s32>* GetLamps() { return &m_lamps; }
  void SetLamps(const VTMap<VTStr, s32>& v) { m_lamps = v; }
  VTMap<VTPtr<Note>, bool>* GetEnds() { return &m_ends; }
  void SetEnds(const VTMap<VTPtr<Note>, bool>& v) { m_ends = v; }
  Rv::Matrix_float* GetMatrix() { return &m_matrix; }
  void SetMatrix(const Rv::Matrix_float& v) { m_matrix = v; }
  VTStr* GetNode() { return &m_node; }
  void SetNode(const VTStr& v) { m_node = v; }
  Rv::DynamicArray<s32>* GetInts() { return &m_ints; }
  void SetInts(const Rv::DynamicArray<s32>& v) { m_ints = v; }
  Rv::DynamicArray<f32>* GetFloats() { return &m_floats; }
  void SetFloats(const Rv::DynamicArray<f32>& v) { m_floats = v; }
  BookingValue* GetBooking() { return &m_booking; }
  void SetBooking(const BookingValue& v) { m_booking = v; }

  VTPtr<Note> m_first;
  VTPtr<Note> m_second;
  Rv::DynamicArray<VTPtr<Note>> m_notes;
  LaunchState m_state = LaunchState::Idle;
  VTMap<VTStr, s32> m_lamps;
  VTMap<VTPtr<Note>, bool> m_ends;
  Rv::Matrix_float m_matrix;
  VTStr m_node;
  Rv::DynamicArray<s32> m_ints;
  Rv::DynamicArray<f32> m_floats;
  BookingValue m_booking;
};

// A new note of the engine, named and counted (a dynamic object).
Note* MakeNote(VTEngine* engine, const char* name, s32 count);

// The classes of the determinism test's table.
//
// "Ticker" (timer queue): counts Remaining down by the frame time; when it
// runs out it is reloaded from Period, Fired grows by one and the signal
// alarm (s64) carries Fired. Slots Enable, Disable and Toggle (void).
class Ticker : public VTProcessableTarget<kVTProcessTimers> {
  VT_TARGET(Ticker, VTProcessableTarget<kVTProcessTimers>)
  void Initialize() override { RegisterProcessable(); }
  void Process(f32 dt) override;
  f32* GetPeriod() { return &m_period; }
  void SetPeriod(const f32& v) { m_period = v; }
  f32* GetRemaining() { return &m_remaining; }
  void SetRemaining(const f32& v) { m_remaining = v; }
  s64* GetFired() { return &m_fired; }
  void SetFired(const s64& v) { m_fired = v; }
  void OnEnable() { EnableProcess(); }
  void OnDisable() { DisableProcess(); }
  void OnToggle() {
    if (IsEnabled()) {
      DisableProcess();
    } else {
      EnableProcess();
    }
  }

  f32 m_period = 1;
  f32 m_remaining = 0;
  s64 m_fired = 0;
};

// "Counter": sums what arrives at its slot Add (s64) in Total and counts
// the deliveries in Count; every third delivery raises three (void). Each
// delivery also makes a note (Last; every second one is kept in Kept and
// in the list Notes), marks it in Seen, moves Matrix and steps the other
// values of its Board part.
class Counter : public Board {
  VT_TARGET(Counter, Board)
  s64* GetTotal() { return &m_total; }
  void SetTotal(const s64& v) { m_total = v; }
  s32* GetCount() { return &m_count; }
  void SetCount(const s32& v) { m_count = v; }
  void OnAdd(const s64& v);

  s64 m_total = 0;
  s32 m_count = 0;
};

}  // namespace statetest
