#pragma once
// A GUI layer that does nothing: every stage and question of the layer
// interface answered with nothing (active, deaf to input, always ready for
// an orientation change). Test, fuzz and benchmark layers derive from it
// and override what they record or draw; it registers no class.
//
//   class cProbeLayer : public rvtest::tQuietGuiLayer<> {
//     GUI_CLASS(cProbeLayer, GUI::cGUILayer)
//     void Process(f32) override { ++frames; }
//   };
#include "GUI/GUILayer.h"

namespace rvtest {

template <class Layer = GUI::cGUILayer>
class tQuietGuiLayer : public Layer {
 public:
  void Destroy() override {}
  void Initialize(Rv::LoadRepository&, cGraphicsLib*) override {}
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override {}
  void Process(f32) override {}
  bool IsActive() const override { return true; }
  bool HandleInput() const override { return false; }
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32) override {}
  void OnResolutionChanged() override {}
};

}  // namespace rvtest
