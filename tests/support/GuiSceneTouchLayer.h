#pragma once
// What a screen does with the GUI's touches over one movie's scene, as a
// test layer: touches and gestures, turned into the camera space of the
// scene, go to the layer's touch handler (the widgets add themselves to
// it); the suite's layer adds what it does with buttons.
//
//   struct MyLayer : rvtest::GuiSceneTouchLayer { bool OnButtonEvent(...) override; };
//   layer->scene = &scene;
//   button->AddTo(&layer->touches);
#include "GUI/GUIInput.h"
#include "GUI/GUITouchHandler.h"
#include "support/GuiQuietLayer.h"

#include "rv/scene/Scene.h"

namespace rvtest {

class GuiSceneTouchLayer : public GuiQuietLayer {
 public:
  bool OnTouchEvent(GUI::sTouchEventData& event) override {
    GUI::cGUIInput::ConvertTouchToScene(event, scene);
    return touches.OnTouch(event);
  }
  void OnGestureEvent(GUI::sGestureData& event) override {
    GUI::cGUIInput::ConvertTouchToScene(event, scene);
    touches.OnGesture(event);
  }

  Rv::Fp::Scene* scene = nullptr;
  GUI::cGUITouchHandler touches;
};

}  // namespace rvtest
