/*
 * Registers the shooter's properties, slots and signals so that saved tables naming them can be
 * loaded and connected, and decides which objects count as a font.
 */
#include "Elements/TestBallShooter.h"

#include "Engine/VTBasicPVP.h"

VT_REGISTER(TestBallShooter, "TestBallShooter") {
  VT_PROCESSABLE(kVTProcessInterpolators);
  VT_PROP(ENABLED, kVTSaved);
  VT_PROP(Pos_X, kVTSaved);
  VT_PROP(Pos_Y, kVTSaved);
  VT_PROP(Pos_Z, kVTSaved);
  VT_PROP(Pos_X_RND, kVTSaved);
  VT_PROP(Pos_Y_RND, kVTSaved);
  VT_PROP(Pos_Z_RND, kVTSaved);
  VT_PROP(arm, kVTSaved);
  VT_PROP(ball_idx, kVTSaved);
  VT_PROP(mindelay, kVTSaved);
  VT_PROP(min_frame, kVTSaved);
  VT_PROP(max_frame, kVTSaved);
  VT_PROP(dec_xbox36_key_sequence_ABXYUDLR, kVTSaved);
  VT_PROP(inc_xbox36_key_sequence_ABXYUDLR, kVTSaved);
  VT_PROP(test_xbox36_key_sequence_ABXYUDLR, kVTSaved);
  VT_PROP(fullTest_xbox36_key_sequence_ABXYUDLR, kVTSaved);
  VT_PROP(overideOtherDebugKeys, kVTSaved);
  VT_PROP(disableRND, kVTSaved);
  VT_PROP(speedLimit, kVTSaved);
  VT_PROP(testRepeat, kVTSaved);
  VT_PROP_AS(font, VTObjectPVPVTFont, kVTSaved);
  VT_PROP(disablePhysics, kVTSaved);
  r.Slot("fullTest", &Self::OnfullTest);
  r.Slot("test", &Self::Ontest);
  r.Slot("inc", &Self::Oninc);
  r.Slot("dec", &Self::Ondec);
  VT_SIG(testComplette);
  VT_SIG(Launch);
}

// Walks the class's ancestry and returns the object itself at the first entry named "Font", so a
// derived class matches too. A null object, one without a description and a class with no such
// entry give null.
VTTarget* VTObjectPVPVTFont::Of(VTTarget* object) {
  const VTTargetDesc* desc = object ? object->GetDesc() : nullptr;
  if (!desc) return nullptr;
  for (s32 i = 0; i < desc->ancestry.count(); ++i) {
    if (desc->ancestry[i] && desc->ancestry[i]->name == Rv::PureString("Font")) return object;
  }
  return nullptr;
}
