#pragma once
// cGUIAreaLayoutComponent: lays a container's objects out inside a
// rectangle area node of a screen's movie when it activates. The area's
// width and height become the container's "at most" sizes in units (x100),
// and positions run from the area's top-left corner (minus half its size
// on each axis) in the area node's space.
//
//   Buttons = { Class = cGUIAreaLayoutComponent
//     Layout = { Class = cGUILayoutLinear Orientation = 0 HAlign = 2 } }
#include "GUI/GUIBasicComponent.h"
#include "GUI/Layout/GUILayoutContainer.h"

class cGUIAreaLayoutComponent : public cBasicGUIComponent {
  GUI_CLASS(cGUIAreaLayoutComponent, cBasicGUIComponent)

 public:
  cGUIAreaLayoutComponent() = default;
  // Takes the container (owned).
  cGUIAreaLayoutComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                          const Rv::PureString& path, s32 id, GUI::cGUILayoutContainer* layout);
  ~cGUIAreaLayoutComponent() override;

  void Activate() override { UpdateLayout(); }
  void Deactivate() override {}
  void Deactivated() override {}
  void SetupNodes() override {}

  void UpdateLayout();
  // Rebinds the area node.
  void SetArea(const cGUIRVMovieNodeOwner& area);
  GUI::cGUILayoutContainer* GetLayout() const { return m_Layout; }

  GUI_MEMBER(GUI::cGUILayoutContainer*, Layout, nullptr)
};
