#pragma once
// A GUI layer that is active, takes part in input and does nothing else
// (nor allocates anything), registered as "cGuiQuietLayer" (the
// registration is in GuiRig.cpp, library gui_testsupport). It is the load
// of frames that measure the root itself, and the base of test layers that
// only need to exist.
#include "GUI/GUILayer.h"

namespace rvtest {

// The layer calls that do nothing in a quiet layer, over any layer base:
// the loading steps, a frame, and the orientation protocol (ready at once).
// A test layer adds what it does (IsActive, HandleInput and the rest).
template <class Layer>
class QuietLayerCalls : public Layer {
 public:
  void Destroy() override {}
  void Initialize(Rv::LoadRepository&, cGraphicsLib*) override {}
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override {}
  void Process(f32) override {}
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32) override {}
};

class GuiQuietLayer : public QuietLayerCalls<GUI::cGUILayer> {
  GUI_CLASS(GuiQuietLayer, GUI::cGUILayer)

 public:
  bool IsActive() const override { return true; }
  bool HandleInput() const override { return true; }
  void OnResolutionChanged() override {}
};

}  // namespace rvtest
