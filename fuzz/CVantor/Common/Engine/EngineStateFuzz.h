/*
 * Defines three engine classes, registers their properties, and gives two builders that bring an
 * engine and a settings storage to the same starting state on each call. The target builds one
 * engine, loads the input into it, saves it, then builds a second engine the same way and loads
 * those bytes back; the storage takes the same round trip. Both sides of a trip must come from the
 * same builder, so a change to a class, a name or the object order belongs here, not in one
 * caller.
 */
#pragma once
// The table of the engine-state fuzz target: classes with a saved property
// of every provider kind (dynamic objects nested in dynamic objects,
// arrays and maps of them, processables), a fixed set of objects, and a
// settings storage with two groups. Included by the target's one source
// file (and by whatever writes its seed corpus).
#include "Engine/PermanentStorage.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTBookingValuePVP.h"
#include "Engine/VTDynObjectPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTIntEnumPVP.h"
#include "Engine/VTMapPVP.h"
#include "Engine/VTMatrixPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTPtr.h"
#include "Engine/VTRegistration.h"

#include <cstdlib>

namespace fuzzstate {

inline void check(bool ok) {
  // Aborts rather than asserting, so a failed check also ends the run in builds that define
  // NDEBUG.
  if (!ok) std::abort();
}

// A dynamic, processable object that holds another.
class FuzzMsg : public VTProcessableTarget {
  VT_TARGET(FuzzMsg, VTProcessableTarget)
  VT_FIELD(VTUcs2, Text)
  VT_FIELD(f32, Age)
  VT_FIELD(VTPtr<FuzzMsg>, Next)
  void Process(f32 dt) override { m_Age += dt; }
};
VT_DYNOBJECT_PVP(FuzzMsgPVP, FuzzMsg, "FuzzMsg");

// No enumerators are needed: with a fixed underlying type every s32 is a valid value, so any
// number read from a file can be held.
enum class FuzzPhase : s32 {};

class FuzzBoard;
VT_OBJECT_PVP(FuzzBoardPVP, FuzzBoard, "FuzzBoard");
using FuzzMsgsPVP = VTArrayPVP<VTPtr<FuzzMsg>, FuzzMsgPVP>;
using FuzzLampsPVP = VTMapPVP<VTStr, s32, VTStringPVP, VTIntPVP>;
using FuzzEndsPVP = VTMapPVP<VTPtr<FuzzMsg>, bool, FuzzMsgPVP, VTBoolPVP>;
using FuzzBookingsPVP = VTArrayPVP<BookingValue, VTBookingValuePVP>;
using FuzzPhasePVP = VTIntEnumPVP<FuzzPhase>;
using FuzzQueuePVP = VTEnumPVP<VTQueueTypeList, int>;
using FuzzLamps = VTMap<VTStr, s32>;
using FuzzEnds = VTMap<VTPtr<FuzzMsg>, bool>;

// Each field here has its own line in the registration below; a new field needs one too, or it
// takes no part in the saved state.
class FuzzBoard : public VTProcessableTarget {
  VT_TARGET(FuzzBoard, VTProcessableTarget)
  VT_FIELD(s32, Count)
  VT_FIELD(s64, Score)
  VT_FIELD(f32, Speed, 1.0f)
  VT_FIELD(bool, On)
  VT_FIELD(VTStr, Label)
  VT_FIELD(VTUcs2, Caption, "caption")
  VT_FIELD(FuzzBoard*, Peer, nullptr)
  VT_FIELD(int, Queue)
  VT_FIELD(FuzzPhase, Phase)
  VT_FIELD(Rv::DynamicArray<VTTarget*>, Refs)
  VT_FIELD(Rv::DynamicArray<s32>, Ints)
  VT_FIELD(Rv::DynamicArray<BookingValue>, Bookings)
  VT_FIELD(VTPtr<FuzzMsg>, Msg)
  VT_FIELD(Rv::DynamicArray<VTPtr<FuzzMsg>>, Msgs)
  VT_FIELD(FuzzLamps, Lamps)
  VT_FIELD(FuzzEnds, Ends)
  VT_FIELD(Rv::Matrix_float, Matrix, Rv::Matrix_float::identity)
  VT_FIELD(VTStr, Node)
  VT_FIELD(BookingValue, Booking, 0.0f)
  VT_FIELDS(f32, Gain, 4)

  void Process(f32) override { ++m_frames; }
  // Not registered as a property, unlike the fields above.
  s32 m_frames = 0;
};

// Has no Process and joins no queue, so it covers objects that are saved but never run.
class FuzzPlain : public VTTarget {
  VT_TARGET(FuzzPlain, VTTarget)
  VT_FIELD(s32, Value)
};

VT_REGISTER(FuzzMsg, "FuzzMsg") {
  VT_PROP(processEnabled, kVTSaved);
  VT_PROP(originalProcessEnabled, kVTSavedState);
  VT_PROP(Text, kVTSaved);
  VT_PROP(Age, kVTSavedState);
  // The provider that serves the board's messages is used again here, so a message can carry a
  // message, and this class sets no limit on the chain.
  VT_PROP_AS(Next, FuzzMsgPVP, kVTSaved);
  r.Queue(kVTProcessTimers);
}

VT_REGISTER(FuzzBoard, "FuzzBoard") {
  VT_PROP_DEFAULT(processEnabled, kVTSaved, true);
  VT_PROP_DEFAULT(originalProcessEnabled, kVTSavedState, true);
  VT_PROP(Count, kVTSaved);
  VT_PROP(Score, kVTSavedState);
  VT_PROP(Speed, kVTSaved);
  VT_PROP(On, kVTSaved);
  VT_PROP(Label, kVTSaved);
  VT_PROP(Caption, kVTSaved);
  VT_PROP(Peer, kVTSaved);
  VT_PROP_AS(Queue, FuzzQueuePVP, kVTSaved);
  VT_PROP_AS(Phase, FuzzPhasePVP, kVTSaved);
  VT_PROP(Refs, kVTSaved);
  VT_PROP_AS(Ints, VTIntArrayPVP, kVTSaved);
  VT_PROP_AS(Bookings, FuzzBookingsPVP, kVTSaved);
  VT_PROP_AS(Msg, FuzzMsgPVP, kVTSaved);
  VT_PROP_AS(Msgs, FuzzMsgsPVP, kVTSaved);
  VT_PROP_AS(Lamps, FuzzLampsPVP, kVTSaved);
  VT_PROP_AS(Ends, FuzzEndsPVP, kVTSaved);
  VT_PROP_AS(Matrix, VTMatrixPVP, kVTSaved);
  VT_PROP_AS(Node, VTGeometryPVPTable, kVTSaved);
  VT_PROP_AS(Booking, VTBookingValuePVP, kVTSaved);
  VT_PROPS(Gain, kVTSaved);
  // Gain is declared with 4 elements, so the larger size must not exceed that.
  r.SetMultiSizes(2, 4);
  // Messages join the timer queue and boards the sensor queue; the target runs both in each frame.
  r.Queue(kVTProcessSensors);
}

VT_REGISTER(FuzzPlain, "FuzzPlain") { VT_PROP(Value, kVTSaved); }

// The engine of every run: boards of both variant sizes and plain objects.
inline void buildEngine(VTEngine& engine) {
  engine.SetSaveVersion(16);
  const char* types[] = {"FuzzBoard", "FuzzPlain", "FuzzBoardX4", "FuzzBoard", "FuzzPlain"};
  const char* names[] = {"b0", "p0", "b1", "b2", "p1"};
  // Types and names pair by index, so i = 2 adds a FuzzBoardX4 called b1. The bound 5 must follow
  // the length of both arrays.
  for (int i = 0; i < 5; ++i) {
    check(engine.AddObject(types[i], VTStr::Ref(names[i]), VTStr::Ref(names[i]), false) != nullptr);
  }
  // The passes start only once all five objects exist.
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  engine.PostInitialize();
  engine.Reset();
}

inline void buildStorage(PermanentStorage& storage) {
  PermanentStorageGroup* settings = storage.GetSettings("settings");
  VTHash schema;
  schema.Add(Rv::PureString("Balls,Tilt,Name,Replay"));
  settings->SetSchema(schema);
  // One entry for each of the four names in the schema text; change the two together.
  settings->Grow(4);
  // This group gets no schema, so the storage covers groups with and without one.
  storage.GetSettings("camera")->Grow(1);
}

}  // namespace fuzzstate
