/*
 * Fits a layout container to a rectangle area node by turning the node's size into whole layout
 * units, then running the container's measure pass and its layout pass in one call.
 */
#include "GUI/Layout/GUIAreaLayoutComponent.h"

#include "GUI/GUIRVAreaNodes.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/scene/Transformable_MaxRectangle.h"

GUI_REGISTER(cGUIAreaLayoutComponent, "cGUIAreaLayoutComponent") { GUI_PROP(Layout); }

cGUIAreaLayoutComponent::cGUIAreaLayoutComponent(GUI::cGUIComponentGroup* group,
                                                 const Rv::SharedPointer<cGUIRVMovie>& movie,
                                                 const Rv::PureString& path, s32 id, GUI::cGUILayoutContainer* layout)
    : cBasicGUIComponent(group, movie, path, id) {
  m_Layout = layout;
}

cGUIAreaLayoutComponent::~cGUIAreaLayoutComponent() { delete m_Layout; }

void cGUIAreaLayoutComponent::SetArea(const cGUIRVMovieNodeOwner& area) { m_Node.Set(area.GetMovie(), area.GetNode()); }

void cGUIAreaLayoutComponent::UpdateLayout() {
  const cGUIRVRectangleAreaNode* area = m_Node.AsArea();
  if (!m_Layout || !area) return;
  // An area 4 wide and 2 high gives a size of 400 by 200 and an origin of -200, -100; the factor
  // -50 is minus half of the hundredfold scale.
  const f32 w = area->GetWidth();
  const f32 h = area->GetHeight();
  const GUI::sGUILayoutSize size{s32(w * 100), s32(h * 100)};
  // Measuring comes first because cGUILayoutLinear places its objects by the sizes this pass
  // stores in them.
  m_Layout->OnMeasure({GUI::LAYOUT_AT_MOST, size.width, GUI::LAYOUT_AT_MOST, size.height});
  GUI::sGUILayoutRefPosition origin;
  origin.x = s32(w * -50);
  origin.y = s32(h * -50);
  origin.space = const_cast<Rv::Fp::Transformable_MaxRectangle*>(area->GetRectangle());
  m_Layout->OnLayout(origin, size);
}
