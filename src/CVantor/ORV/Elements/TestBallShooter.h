#pragma once
// TestBallShooter ("TestBallShooter"): a debugging object that tables may
// hold. Its properties describe repeated test shots of a ball at a flipper
// (a start position with random spread, a ball number, delays and frame
// windows, a speed limit, a repeat count, controller key sequences that
// start the tests, a font for its read-out). This build gives it no
// behaviour: skeletons create it, set its properties, connect to it, save
// and load it like any object, and every operation does nothing. It never
// processes (its Initialize and EnableProcess do not enter it in its
// queue, whatever "processEnabled" says), never raises a signal and never
// touches a ball, a flipper or the display.
#include "Elements/Arm.h"

#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTVoid.h"

#include "rv/Types.h"

// References to the display's fonts ("Font"). The font class belongs to the
// display, a library above this one: a reference resolves to an object
// whose class is, or derives from, the class registered as "Font";
// anything else (a name no object has, an object of another class) reads
// as none.
class VTObjectPVPVTFont : public VTServicesObjectPVP<VTObjectPVPVTFont> {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(Font,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("Font"); }
  // The object when its class is a font's (by the registered name).
  static VTTarget* Of(VTTarget* object);
};

class TestBallShooter : public VTProcessableTarget {
  VT_TARGET(TestBallShooter, VTProcessableTarget)
  VT_FIELD(bool, ENABLED, false)
  VT_FIELD(f32, Pos_X, 0.0f)
  VT_FIELD(f32, Pos_Y, 0.0f)
  VT_FIELD(f32, Pos_Z, 0.0f)
  VT_FIELD(f32, Pos_X_RND, 0.0f)
  VT_FIELD(f32, Pos_Y_RND, 0.0f)
  VT_FIELD(f32, Pos_Z_RND, 0.0f)
  VT_FIELD(VTArm*, arm)
  VT_FIELD(s64, ball_idx, 0)
  VT_FIELD(s64, mindelay, 30)
  VT_FIELD(s64, min_frame, 9)
  VT_FIELD(s64, max_frame, 41)
  VT_FIELD(VTStr, dec_xbox36_key_sequence_ABXYUDLR, VTStr::Ref("1"))
  VT_FIELD(VTStr, inc_xbox36_key_sequence_ABXYUDLR, VTStr::Ref("2"))
  VT_FIELD(VTStr, test_xbox36_key_sequence_ABXYUDLR, VTStr::Ref("3"))
  VT_FIELD(VTStr, fullTest_xbox36_key_sequence_ABXYUDLR, VTStr::Ref("4"))
  VT_FIELD(bool, overideOtherDebugKeys, false)
  VT_FIELD(bool, disableRND, false)
  VT_FIELD(f32, speedLimit, 0.5f)
  VT_FIELD(s64, testRepeat, 3)
  VT_FIELD(VTTarget*, font)  // a display font ("Font")
  VT_FIELD(bool, disablePhysics, true)
  VT_SIGNAL(VTVoid, testComplette)
  VT_SIGNAL(s64, Launch)

  // --- Slots.
  void OnfullTest() {}
  void Ontest() {}
  void Oninc() {}
  void Ondec() {}

  // --- Operations: all empty (DisableProcess is the base's).
  void PreInitialize() override {}
  void Initialize() override {}
  void PostInitialize() override {}
  void Reset() override {}
  void EnableProcess() override {}
  void Process(f32) override {}
};
