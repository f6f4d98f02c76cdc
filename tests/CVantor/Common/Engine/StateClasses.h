#pragma once
// Engine classes of the saved-state, queue and storage tests.
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTBookingValuePVP.h"
#include "Engine/VTDynObjectPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTIntEnumPVP.h"
#include "Engine/VTMapPVP.h"
#include "Engine/VTMatrixPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTPtr.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"
#include "Engine/VTUcs2.h"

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
  VT_FIELD(s32, A, 5)
  VT_FIELD(f32, B, 1.5f)
  VT_FIELD(bool, C)
  VT_FIELD(s32, Note, 7)
  VT_FIELD(s64, D)
  VT_FIELD(VTStr, E, "e")
  VT_FIELD(VTUcs2, F, "f")
  VT_FIELDS(s32, G, 3)
};

// "PostLoader": its PostLoad asks for PostPostLoad when wantsPostPostLoad
// is set; PreLoad, PostPostLoad, PreSave and PostSave are logged. The post-
// load priority comes from nextPriority at construction.
class PostLoader : public VTTarget {
  VT_TARGET(PostLoader, VTTarget)
  VT_FIELD(s32, Value)

  static inline u8 nextPriority = 0;
  PostLoader() { m_postLoadPriority = nextPriority; }
  void PreSave() override { Log().push_back(NameOf(this) + ".presave"); }
  void PostSave() override { Log().push_back(NameOf(this) + ".postsave"); }
  void PreLoad() override { Log().push_back(NameOf(this) + ".preload"); }
  bool PostLoad() override { return wantsPostPostLoad; }
  void PostPostLoad() override { Log().push_back(NameOf(this) + ".postpostload"); }

  bool wantsPostPostLoad = true;
};

// "Growing": a saved property Base and, while extra is set at
// registration, a second saved property Extra.
class Growing : public VTTarget {
  VT_TARGET(Growing, VTTarget)
  VT_FIELD(s32, Base)
  VT_FIELD(s32, Extra)
  static inline bool extra = false;
};

// "QueueProbe": a timer-queue processable that logs its name when processed,
// adds the frame time to Elapsed and runs its action.
class QueueProbe : public VTProcessableTarget {
  VT_TARGET(QueueProbe, VTProcessableTarget)
  VT_FIELD(f32, Elapsed)

  void Process(f32 dt) override {
    Log().push_back(NameOf(this));
    m_Elapsed += dt;
    if (action) action();
  }

  std::function<void()> action;
};

// "SensorProbe": a sensor-queue processable.
class SensorProbe : public VTProcessableTarget {
  VT_TARGET(SensorProbe, VTProcessableTarget)
  void Process(f32) override { Log().push_back(NameOf(this)); }
};

// "Note": the class of dynamic objects. Text and Count are saved, and Inner
// holds another note. Destruction is logged.
class Note : public VTTarget {
  VT_TARGET(Note, VTTarget)
  VT_FIELD(VTStr, Text)
  VT_FIELD(s32, Count)
  VT_FIELD(VTPtr<Note>, Inner)

  ~Note() override { Log().push_back(NameOf(this) + ".destroyed"); }
  void PreLoad() override { Log().push_back(NameOf(this) + ".preload"); }
  bool PostLoad() override { return true; }
  void PostPostLoad() override { Log().push_back(NameOf(this) + ".postpostload"); }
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
using LampState = VTMap<VTStr, s32>;
using NoteEnds = VTMap<VTPtr<Note>, bool>;

// "Board": a saved property of each further provider kind.
class Board : public VTTarget {
  VT_TARGET(Board, VTTarget)
  VT_FIELD(VTPtr<Note>, First)
  VT_FIELD(VTPtr<Note>, Second)
  VT_FIELD(Rv::DynamicArray<VTPtr<Note>>, Notes)
  VT_FIELD(LaunchState, State, LaunchState::Idle)
  VT_FIELD(LampState, Lamps)
  VT_FIELD(NoteEnds, Ends)
  VT_FIELD(Rv::Matrix_float, Matrix, Rv::Matrix_float::identity)
  VT_FIELD(VTStr, Node)
  VT_FIELD(Rv::DynamicArray<s32>, Ints)
  VT_FIELD(Rv::DynamicArray<f32>, Floats)
  VT_FIELD(BookingValue, Booking, 0.0f)
};

// A new note of the engine, named and counted (a dynamic object).
Note* MakeNote(VTEngine* engine, const char* name, s32 count);

// The classes of the determinism test's table.
//
// "Ticker" (timer queue): counts Remaining down by the frame time; when it
// runs out it is reloaded from Period, Fired grows by one and the signal
// alarm (s64) carries Fired. Slots Enable, Disable and Toggle (void).
class Ticker : public VTProcessableTarget {
  VT_TARGET(Ticker, VTProcessableTarget)
  VT_FIELD(f32, Period, 1.0f)
  VT_FIELD(f32, Remaining)
  VT_FIELD(s64, Fired)
  VT_SIGNAL(s64, alarm)

  void Process(f32 dt) override;
  void OnEnable() { EnableProcess(); }
  void OnDisable() { DisableProcess(); }
  void OnToggle() {
    if (IsEnabled()) {
      DisableProcess();
    } else {
      EnableProcess();
    }
  }
};

// "Counter": sums what arrives at its slot Add (s64) in Total and counts
// the deliveries in Count; every third delivery raises three (void). Each
// delivery also makes a note (First; every second one is kept in Second
// and in the list Notes), marks it in Ends, moves Matrix and steps the
// other values of its Board part.
class Counter : public Board {
  VT_TARGET(Counter, Board)
  VT_FIELD(s64, Total)
  VT_FIELD(s32, Count)
  VT_SIGNAL(VTVoid, three)

  void OnAdd(const s64& v);
};

}  // namespace statetest
