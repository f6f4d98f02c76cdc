#pragma once
// A layout object of the tests: a box that needs Width x Height units,
// shrinks to what an "at most" or "exactly" measure gives it, and records
// where it is placed.
#include "GUI/Layout/GUILayoutContainer.h"

namespace guitest {

class LayoutBox : public GUI::cGUILayoutObjectInterface {
  GUI_CLASS(LayoutBox, GUI::cGUILayoutObjectInterface)

 public:
  LayoutBox() = default;
  LayoutBox(s32 width, s32 height, f32 weight = 1.0f) : m_Width(width), m_Height(height) {
    m_Params = new GUI::cGUILayoutParam();
    m_Params->m_Weight = weight;
  }
  ~LayoutBox() override { delete m_Params; }
  void OnMeasure(const GUI::sGUILayoutMeasureParam& param) override {
    const s32 need[2] = {m_Width, m_Height};
    for (s32 axis = 0; axis < 2; ++axis) {
      const auto& p = param.axis[axis];
      s32 size = need[axis];
      if (p.mode == GUI::LAYOUT_EXACTLY) size = p.size;
      if (p.mode == GUI::LAYOUT_AT_MOST && p.size < size) size = p.size;
      m_Measured[axis] = size;
    }
  }
  void OnLayout(const GUI::sGUILayoutRefPosition& position, const GUI::sGUILayoutSize& size) override {
    m_At = position;
    m_Size = size;
    ++m_Layouts;
  }
  GUI::cGUILayoutParam* GetParams() const override { return m_Params; }

  GUI_MEMBER(s32, Width, 0)
  GUI_MEMBER(s32, Height, 0)
  GUI_MEMBER(GUI::cGUILayoutParam*, Params, nullptr)
  GUI::sGUILayoutRefPosition m_At;
  GUI::sGUILayoutSize m_Size;
  s32 m_Layouts = 0;
};

}  // namespace guitest
