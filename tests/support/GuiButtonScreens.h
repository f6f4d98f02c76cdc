#pragma once
// Screens full of touch buttons, for frame measurements: a model of
// `count` rectangles "r0" ... in a grid of six columns (0.4 x 0.4 each,
// 0.6 apart, centred on the origin), a movie whose root holds that model
// and one group "B<i>" per rectangle with its "Area" child bound to it, and
// a handler that puts a cGUITouchButton on every group once the movie is
// loaded (even ids click on release, odd ones on touch-down with repeat).
// Seen through an orthographic camera 6 units wide at z 10.
//
// Header only: its user links the model writer (rvtools).
#include "GUI/GUIScreen.h"
#include "GUI/GUITouchButton.h"

#include "rv/scene/Camera.h"
#include "support/GuiCamera.h"
#include "support/ModelFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

// The scene point of button i's centre.
inline void buttonGridCentre(s32 i, f32& x, f32& y) {
  x = -1.5f + 0.6f * f32(i % 6);
  y = 1.2f - 0.6f * f32(i / 6);
}

inline std::string buttonGridModel(s32 count, std::string& error) {
  std::string text = "node movie {\n";
  for (s32 i = 0; i < count; ++i) {
    f32 x, y;
    buttonGridCentre(i, x, y);
    text += "  node r" + std::to_string(i) + " {\n    rectangle 0.4 0.4\n    translate " + std::to_string(x) + " " +
            std::to_string(y) + " 0\n  }\n";
  }
  text += "}\n";
  return writeQuadModel(text, [](const std::string&, std::string&) { return false; }, error);
}

inline std::string buttonGridMovie(const std::string& model, s32 count) {
  std::string text = "Root = { Class = cGUIRVModelNode File = \"" + model + "\"\n";
  for (s32 i = 0; i < count; ++i) {
    text += "  B" + std::to_string(i) + " = { Class = cGUIRVGroupNode Area = { Class = cGUIRVRectangleAreaNode Rectangle = r" +
            std::to_string(i) + " } }\n";
  }
  return text + "}\n";
}

// The orthographic camera 6 units wide at z 10, looking down -z.
inline void lookAtButtonGrid(Rv::Fp::OrthoCamera& camera) { lookDownZ(camera, 3); }

class ButtonGridHandler : public GUI::cGUIScreenHandler {
 public:
  explicit ButtonGridHandler(s32 count) : m_Count(count) {}
  void OnPostInitialize() override {
    Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
    for (s32 i = 0; i < m_Count; ++i) {
      cGUIRVMovieNode* node = movie->GetNode(Rv::PureString(("Root.B" + std::to_string(i)).c_str()));
      auto& button = buttons.emplace_back(std::make_unique<cGUITouchButton>(movie, node, i, i % 2 == 0));
      button->SetTarget(&target);
      button->AddTo(m_TouchHandler);
    }
  }
  void StartActivation() override {
    for (auto& button : buttons) button->Activate();
  }
  void Deactivated() override {
    for (auto& button : buttons) button->Deactivate();
  }

  struct Target final : cGUIBasicTouchButton::cGUITouchButtonTarget {
    void OnClick(s32) override { ++clicks; }
    bool IsEnabled() const override { return true; }
    void OnTouchOver(s32, s32) override { ++overs; }
    s64 clicks = 0, overs = 0;
  } target;
  std::vector<std::unique_ptr<cGUITouchButton>> buttons;

 private:
  s32 m_Count;
};

}  // namespace rvtest
