/*
 * Looks up a named rectangle in the GUI models when a node is shown and answers geometry questions
 * about it until the node is hidden. Both Show methods run the base first and then bind; the clip
 * area also computes its corner points at once and refreshes them in validation passes that find
 * the parent model marked as moved. The bound pointer is what the queries share, and while it is
 * null hit tests miss and sizes are 0.
 */
#include "GUI/GUIRVAreaNodes.h"

#include "GUI/GUIRVModelNode.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/scene/Model.h"
#include "rv/scene/Transformable_MaxRectangle.h"

GUI_REGISTER(cGUIRVRectangleAreaNode, "cGUIRVRectangleAreaNode") {
  r.Prop<Name>("Rectangle", &Self::m_Rectangle);
}
GUI_REGISTER(cGUIRVClipAreaNode, "cGUIRVClipAreaNode") {
  r.Prop<Name>("Rectangle", &Self::m_Rectangle);
  GUI_PROP(TopLeftFromX);
  GUI_PROP(TopLeftFromY);
  GUI_PROP(TopLeftToX);
  GUI_PROP(TopLeftToY);
  GUI_PROP(BottomRightFromX);
  GUI_PROP(BottomRightFromY);
  GUI_PROP(BottomRightToX);
  GUI_PROP(BottomRightToY);
}

// --- Binding.

cGUIRVRectangleBindingNode::cGUIRVRectangleBindingNode(const cGUIRVRectangleBindingNode& other)
    : cGUIRVLeafNode(other), m_Rectangle(other.m_Rectangle) {}

cGUIRVModelNode* cGUIRVRectangleBindingNode::OwnerModel() const {
  return cGUIRVModelNode::AsModelNode(m_Parent);
}

// The result is filled in as far as the search gets, so a caller can tell apart a parent that is
// no model node, a name not found and a scene node of another type.
sGUIRectangleLookup GUIFindRectangle(const cGUIRVMovieNode* parent, const Rv::PureString& name,
                                     bool throughAncestors) {
  sGUIRectangleLookup found;
  found.m_Owner = cGUIRVModelNode::AsModelNode(parent);
  if (found.m_Owner) {
    if (throughAncestors) {
      found.m_Space = found.m_Owner->FindSpaceByName(name);
    } else if (Rv::Fp::Model* model = found.m_Owner->GetModel()) {
      found.m_Space = model->findSpaceByName(name);
    }
  }
  found.m_Rectangle = dynamic_cast<Rv::Fp::Transformable_MaxRectangle*>(found.m_Space);
  return found;
}

void cGUIRVRectangleBindingNode::BindRectangle(bool throughAncestors) {
  m_Bound = nullptr;
  const sGUIRectangleLookup found = GUIFindRectangle(m_Parent, m_Rectangle.view(), throughAncestors);
  m_Bound = found.m_Rectangle;
  if (m_Bound) return;
  cGUIRVMovieScope::LogNode(*this,
                            !found.m_Owner ? "the area has no model node above it for the Rectangle"
                            : found.m_Space ? "the scene node is no rectangle:"
                                            : "the model has no Rectangle",
                            m_Rectangle.view());
}

// The parent model node gives its model back to the library before it hides its children, so the
// rectangle is only forgotten here, not touched.
void cGUIRVRectangleBindingNode::Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  m_Bound = nullptr;
  cGUIRVLeafNode::Hide(lib, scene);
}

// --- Rectangle area.

void cGUIRVRectangleAreaNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  cGUIRVLeafNode::Show(lib, scene);
  BindRectangle(true);
}

f32 cGUIRVRectangleAreaNode::GetWidth() const { return m_Bound ? m_Bound->width : 0.0f; }

f32 cGUIRVRectangleAreaNode::GetHeight() const { return m_Bound ? m_Bound->length : 0.0f; }

f32 cGUIRVRectangleAreaNode::IntersectSegmentMin(const Rv::Point3_float& origin,
                                                  const Rv::Vector3_float& direction) const {
  return m_Bound ? m_Bound->intersectSegmentMin(origin, direction) : 2.0f;
}

// The result is a position, not a length: origin z 10, direction z -20 and t 0.5 give world z 0,
// which the inverse world matrix then takes into the local frame.
Rv::Point3_float cGUIRVRectangleAreaNode::GetDistance(const Rv::Point3_float& origin,
                                                      const Rv::Vector3_float& direction, f32 t) const {
  if (!m_Bound) return Rv::Point3_float{0, 0, 0};
  const Rv::Point3_float at{origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z};
  return m_Bound->getInverseWorldMatrix().transformPoint(at);
}

// --- Clip area.

void cGUIRVClipAreaNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  cGUIRVLeafNode::Show(lib, scene);
  BindRectangle(false);
  OnWorldMatrixChanged();
}

void cGUIRVClipAreaNode::ValidateWorldMatrix() {
  const cGUIRVModelNode* owner = OwnerModel();
  // The parent sets its flag back to valid only after its children were validated, so it still
  // reads false here in a pass that moved the model.
  if (owner && !owner->IsWorldMatrixValid()) OnWorldMatrixChanged();
}

void cGUIRVClipAreaNode::OnWorldMatrixChanged() {
  if (!m_Bound) return;
  const Rv::Matrix_float& world = m_Bound->getWorldMatrix();
  const f32 w = m_Bound->width, h = m_Bound->length;
  const f32 corners[4][2] = {{m_TopLeftFromX, m_TopLeftFromY},
                             {m_TopLeftToX, m_TopLeftToY},
                             {m_BottomRightFromX, m_BottomRightFromY},
                             {m_BottomRightToX, m_BottomRightToY}};
  for (s32 i = 0; i < 4; ++i) {
    // The local origin is the rectangle's centre and local y points up, while the normalised y
    // points down. With width 200 and length 100, the corner (-0.05, -0.05) becomes (-110, 55).
    m_Local[i] = Rv::Point3_float{w * (corners[i][0] - 0.5f), h * (0.5f - corners[i][1]), 0.0f};
    m_World[i] = world.transformPoint(m_Local[i]);
  }
}
