/*
 * Gives the engine objects whose registered properties span numbers, texts, enums, pointers,
 * arrays and maps, so that saved state passes through many different providers. Boards hold
 * messages directly, in an array and as map keys, and a message can lead to a next one. The
 * VT_REGISTER blocks tie property names to accessors and providers. buildEngine fills an engine
 * and takes it through initialisation to a reset; buildStorage prepares the settings groups
 * separately, and neither calls the other.
 */
#pragma once
// The table of the engine-state fuzz target: classes with a saved property
// of every provider kind (dynamic objects nested in dynamic objects,
// arrays and maps of them, processables), a fixed set of objects, and a
// settings storage with two groups. Included by the target's one source
// file (and by whatever writes its seed corpus).
#include "PermanentStorage.h"
#include "VTArrayPVP.h"
#include "VTBasicPVP.h"
#include "VTBookingValuePVP.h"
#include "VTDynObjectPVP.h"
#include "VTEngine.h"
#include "VTEnumPVP.h"
#include "VTGeometryPVP.h"
#include "VTIntEnumPVP.h"
#include "VTMapPVP.h"
#include "VTMatrixPVP.h"
#include "VTObjectPVP.h"
#include "VTProcessableTarget.h"
#include "VTPtr.h"
#include "VTRegistration.h"

#include <cstdlib>

namespace fuzzstate {

// Aborts rather than using assert, so a failed check still ends the process in builds that define
// NDEBUG.
inline void check(bool ok) {
  if (!ok) std::abort();
}

// A dynamic, processable object that holds another.
class FuzzMsg : public VTProcessableTarget<kVTProcessTimers> {
  VT_TARGET(FuzzMsg, VTProcessableTarget<kVTProcessTimers>)
  void Initialize() override { RegisterProcessable(); }
  // Age is a registered property, so processing time changes the state to be saved: steps of 0.5
  // and 0.25 from zero leave 0.75.
  void Process(f32 dt) override { m_age += dt; }
  VTUcs2* GetText() { return &m_text; }
  void SetText(const VTUcs2& v) { m_text = v; }
  f32* GetAge() { return &m_age; }
  void SetAge(const f32& v) { m_age = v; }
  VTPtr<FuzzMsg>* GetNext() { return &m_next; }
  // Stores the pointer without looking where it leads, so a message may name itself or close a
  // ring; code that walks the chain must not count on a null end.
  void SetNext(const VTPtr<FuzzMsg>& v) { m_next = v; }
  VTUcs2 m_text;
  f32 m_age = 0;
  VTPtr<FuzzMsg> m_next;
};
VT_DYNOBJECT_PVP(FuzzMsgPVP, FuzzMsg, "FuzzMsg");

// No enumerators are needed: the fixed underlying type makes every s32 value a valid FuzzPhase, so
// an arbitrary integer can be held.
enum class FuzzPhase : s32 {};

class FuzzBoard;
VT_OBJECT_PVP(FuzzBoardPVP, FuzzBoard, "FuzzBoard");
using FuzzMsgsPVP = VTArrayPVP<VTPtr<FuzzMsg>, FuzzMsgPVP>;
using FuzzLampsPVP = VTMapPVP<VTStr, s32, VTStringPVP, VTIntPVP>;
using FuzzEndsPVP = VTMapPVP<VTPtr<FuzzMsg>, bool, FuzzMsgPVP, VTBoolPVP>;
using FuzzRefsPVP = VTArrayPVP<VTTarget*, VTObjectPVPVTTarget>;
using FuzzBookingsPVP = VTArrayPVP<BookingValue, VTBookingValuePVP>;

class FuzzBoard : public VTProcessableTarget<kVTProcessSensors> {
  VT_TARGET(FuzzBoard, VTProcessableTarget<kVTProcessSensors>)
  void Process(f32) override { ++m_frames; }
// Stands in for the comma inside a template argument list, which the preprocessor would otherwise
// take as the end of a FUZZ_FIELD argument; VTMap<VTStr COMMA s32> arrives as one Type.
#define COMMA ,
// Makes a field with a getter that returns its address and a setter that copies into it. Name must
// match the one in the VT_REGISTER block below.
#define FUZZ_FIELD(Type, Name, Init)                 \
  Type* Get##Name() { return &m_##Name; }            \
  void Set##Name(const Type& v) { m_##Name = v; }    \
  Type m_##Name = Init;
  FUZZ_FIELD(s32, Count, 0)
  FUZZ_FIELD(s64, Score, 0)
  FUZZ_FIELD(f32, Speed, 0)
  FUZZ_FIELD(bool, On, false)
  FUZZ_FIELD(VTStr, Label, VTStr())
  FUZZ_FIELD(VTUcs2, Caption, VTUcs2())
  using BoardPointer = FuzzBoard*;
  // The alias makes const Type& a reference to a constant pointer; with FuzzBoard* written out,
  // const would bind to the board and the setter's assignment would not compile.
  FUZZ_FIELD(BoardPointer, Peer, nullptr)
  FUZZ_FIELD(int, Queue, 0)
  FUZZ_FIELD(FuzzPhase, Phase, FuzzPhase{})
  FUZZ_FIELD(Rv::DynamicArray<VTTarget*>, Refs, {})
  FUZZ_FIELD(Rv::DynamicArray<s32>, Ints, {})
  FUZZ_FIELD(Rv::DynamicArray<BookingValue>, Bookings, {})
  FUZZ_FIELD(VTPtr<FuzzMsg>, Msg, {})
  FUZZ_FIELD(Rv::DynamicArray<VTPtr<FuzzMsg>>, Msgs, {})
  FUZZ_FIELD(VTMap<VTStr COMMA s32>, Lamps, {})
  FUZZ_FIELD(VTMap<VTPtr<FuzzMsg> COMMA bool>, Ends, {})
  FUZZ_FIELD(Rv::Matrix_float, Matrix, {})
  FUZZ_FIELD(VTStr, Node, VTStr())
  FUZZ_FIELD(BookingValue, Booking, BookingValue())
#undef FUZZ_FIELD
#undef COMMA
  f32* GetGain(int i) { return &m_gain[i]; }
  void SetGain(int i, const f32& v) { m_gain[i] = v; }
  // Sized for the larger variant, matching the 4 in VT_PROPERTIES and SetMultiSizes. The accessors
  // do not check the index, so it must stay within 0 to 3.
  f32 m_gain[4] = {};
  // Counts Process calls but is not registered as a property of the board, unlike Count.
  s32 m_frames = 0;
};

class FuzzPlain : public VTTarget {
  VT_TARGET(FuzzPlain, VTTarget)
  s32* GetValue() { return &m_value; }
  void SetValue(const s32& v) { m_value = v; }
  s32 m_value = 0;
};

VT_REGISTER(FuzzMsg, "FuzzMsg") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3);
  VT_PROPERTY(Text, VTUcs2PVP, 2);
  VT_PROPERTY(Age, VTFloatPVP, 3);
  VT_PROPERTY(Next, FuzzMsgPVP, 2);
}

using FuzzPhasePVP = VTIntEnumPVP<FuzzPhase>;
using FuzzQueuePVP = VTEnumPVP<VTQueueTypeList, int>;

VT_REGISTER(FuzzBoard, "FuzzBoard") {
  VT_PROPERTY(processEnabled, VTBoolPVP, 2, true);
  VT_PROPERTY(originalProcessEnabled, VTBoolPVP, 3, true);
  VT_PROPERTY(Count, VTIntPVP, 2);
  VT_PROPERTY(Score, VTInt64PVP, 3);
  VT_PROPERTY(Speed, VTFloatPVP, 2, 1.0f);
  VT_PROPERTY(On, VTBoolPVP, 2);
  VT_PROPERTY(Label, VTStringPVP, 2);
  VT_PROPERTY(Caption, VTUcs2PVP, 2, "caption");
  VT_PROPERTY(Peer, FuzzBoardPVP, 2);
  VT_PROPERTY(Queue, FuzzQueuePVP, 2);
  VT_PROPERTY(Phase, FuzzPhasePVP, 2);
  VT_PROPERTY(Refs, FuzzRefsPVP, 2);
  VT_PROPERTY(Ints, VTIntArrayPVP, 2);
  VT_PROPERTY(Bookings, FuzzBookingsPVP, 2);
  VT_PROPERTY(Msg, FuzzMsgPVP, 2);
  VT_PROPERTY(Msgs, FuzzMsgsPVP, 2);
  VT_PROPERTY(Lamps, FuzzLampsPVP, 2);
  VT_PROPERTY(Ends, FuzzEndsPVP, 2);
  VT_PROPERTY(Matrix, VTMatrixPVP, 2, Rv::Matrix_float::identity);
  VT_PROPERTY(Node, VTGeometryPVPTable, 2);
  VT_PROPERTY(Booking, VTBookingValuePVP, 2);
  VT_PROPERTIES(Gain, 4, VTFloatPVP, 2);
  r.SetMultiSizes(2, 4);
}

VT_REGISTER(FuzzPlain, "FuzzPlain") { VT_PROPERTY(Value, VTIntPVP, 2); }

// The engine of every run: boards of both variant sizes and plain objects.
inline void buildEngine(VTEngine& engine) {
  engine.SetSaveVersion(16);
  const char* types[] = {"FuzzBoard", "FuzzPlain", "FuzzBoardX4", "FuzzBoard", "FuzzPlain"};
  const char* names[] = {"b0", "p0", "b1", "b2", "p1"};
  for (int i = 0; i < 5; ++i) {
    // A null result stops the run here, before the initialisation steps could work on an
    // incomplete table.
    check(engine.AddObject(types[i], VTStr::Ref(names[i]), VTStr::Ref(names[i]), false) != nullptr);
  }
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
  // Four entries, as many as the names in the schema text; keep the two in step when adding a
  // setting.
  settings->Grow(4);
  storage.GetSettings("camera")->Grow(1);
}

}  // namespace fuzzstate
