/*
 * Gives its users a handle to one node of a movie and carries out on it what the node's class
 * allows: typed views, visibility, hit tests, world matrices, render priorities and fade borders.
 * Set stores the node together with its movie, and the typed operations then choose by the node's
 * class. An empty handle does nothing and logs nothing. m_Reported is shared by WrongKind and the
 * message about missing fade parameters, so a handle logs one of them once until Set or Invalidate
 * clears the flag.
 */
#include "GUI/GUIRVMovieNodeOwner.h"

#include "GUI/GUILog.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Model.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <cmath>

namespace {

template <class T>
T* NodeAs(cGUIRVMovieNode* node) {
  return dynamic_cast<T*>(node);
}

// The material of a text node's text object, or null.
Rv::EffectMaterial* TextMaterial(cGUIRVTextNode& text) {
  cRenderableTextObject* object = text.GetTextObject();
  return object ? object->Material() : nullptr;
}

}  // namespace

f32 GUISegmentOf(const Rv::Fp::Space* space, const Rv::Point3_float& origin, const Rv::Vector3_float& direction) {
  const Rv::Fp::Renderable* renderable = space ? space->renderable() : nullptr;
  // 2.0 is the answer when there is nothing to hit; IntersectSegmentMin below uses the same value.
  if (!renderable) return 2.0f;
  const Rv::Fp::RenderableSurface* hit = nullptr;
  return renderable->intersectSegmentMin(*space, origin, direction, hit);
}

cGUIRVMovieNodeOwner::~cGUIRVMovieNodeOwner() = default;

void cGUIRVMovieNodeOwner::Set(const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path) {
  Set(movie, movie ? movie->GetNode(path) : nullptr);
}

// The node is a plain pointer into the movie's tree, so the movie is held along with it. A movie
// that is initialised again deletes its old tree, and handles into that tree must then be set
// anew.
void cGUIRVMovieNodeOwner::Set(const Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node) {
  m_Movie = movie;
  m_Node = node;
  m_Reported = false;
}

void cGUIRVMovieNodeOwner::Invalidate() {
  m_Node = nullptr;
  m_Movie = Rv::SharedPointer<cGUIRVMovie>();
  m_Reported = false;
}

cGUIRVMovieNode* cGUIRVMovieNodeOwner::GetNodeByName(const Rv::PureString& path) const {
  if (!m_Node) return nullptr;
  // The search starts at the children, so the path begins with a child's name: on the node
  // "Buttons", "Menu01" finds its child, while "Buttons.Menu01" looks for another "Buttons" below
  // it.
  for (s32 i = 0; i < m_Node->GetNodeCount(); ++i) {
    if (cGUIRVMovieNode* found = m_Node->GetNodeAt(i)->GetNode(path)) return found;
  }
  return nullptr;
}

void cGUIRVMovieNodeOwner::WrongKind(const char* operation) const {
  if (m_Reported || !m_Node) return;
  m_Reported = true;
  GUI::log_gui.write(Rv::logError, "movie '%n', node '%n': %n is not defined for a node of kind %n; nothing done",
                     m_Movie ? m_Movie->GetPath() : Rv::PureString("(none)"), m_Node->GetName(),
                     Rv::PureString(operation), s32(m_Node->GetKind()));
}

// --- Typed views.

Rv::Fp::Model* cGUIRVMovieNodeOwner::AsModel() const {
  // Null from GetModel is passed on without a message; only a node of the wrong class is reported.
  if (auto* model = NodeAs<cGUIRVModelNode>(m_Node)) return model->GetModel();
  WrongKind("AsModel");
  return nullptr;
}

cGameGUIRVAnim* cGUIRVMovieNodeOwner::AsAnim() const {
  if (auto* anim = NodeAs<cGUIRVAnimNode>(m_Node)) return &anim->GetAnim();
  WrongKind("AsAnim");
  return nullptr;
}

cGUIRVPlaneNode* cGUIRVMovieNodeOwner::AsPlane() const {
  if (auto* plane = NodeAs<cGUIRVPlaneNode>(m_Node)) return plane;
  WrongKind("AsPlane");
  return nullptr;
}

Rv::Fp::Space* cGUIRVMovieNodeOwner::AsSpace() const {
  if (auto* owner = NodeAs<cGUIRVSpaceOwnerNode>(m_Node)) return owner->GetSpace();
  if (auto* plane = NodeAs<cGUIRVPlaneNode>(m_Node)) return plane->GetSpace();
  if (auto* area = NodeAs<cGUIRVRectangleAreaNode>(m_Node)) {
    return const_cast<Rv::Fp::Transformable_MaxRectangle*>(area->GetRectangle());
  }
  WrongKind("AsSpace");
  return nullptr;
}

cRenderableTextObject* cGUIRVMovieNodeOwner::AsText() const {
  if (auto* text = NodeAs<cGUIRVTextNode>(m_Node)) return text->GetTextObject();
  WrongKind("AsText");
  return nullptr;
}

cGUIRVRectangleAreaNode* cGUIRVMovieNodeOwner::AsArea() const {
  if (auto* area = NodeAs<cGUIRVRectangleAreaNode>(m_Node)) return area;
  WrongKind("AsArea");
  return nullptr;
}

Rv::Config* cGUIRVMovieNodeOwner::AsData() const {
  if (auto* data = NodeAs<cGUIRVDataNode>(m_Node)) return data->GetData();
  WrongKind("AsData");
  return nullptr;
}

Rv::EffectMaterial* cGUIRVMovieNodeOwner::AsMaterial(s32 index) const {
  // The index counts for space owners and planes; a material or text node offers one material and
  // ignores it.
  if (auto* owner = NodeAs<cGUIRVSpaceOwnerNode>(m_Node)) return owner->GetMaterial(index);
  if (auto* material = NodeAs<cGUIRVMaterialNode>(m_Node)) return material->GetMaterial();
  if (auto* plane = NodeAs<cGUIRVPlaneNode>(m_Node)) return plane->GetMaterial(index);
  if (auto* text = NodeAs<cGUIRVTextNode>(m_Node)) return TextMaterial(*text);
  WrongKind("AsMaterial");
  return nullptr;
}

// --- Show state.

void cGUIRVMovieNodeOwner::Show() {
  if (m_Node) m_Node->SetVisibility(true);
}

void cGUIRVMovieNodeOwner::Hide() {
  if (m_Node) m_Node->SetVisibility(false);
}

bool cGUIRVMovieNodeOwner::IsVisible() const {
  // Asks whether movie and node are in the scene. FLAG_VISIBLE, which SetVisibility changes on a
  // plain leaf, is not looked at.
  return m_Node && m_Movie && m_Movie->IsShown() && m_Node->IsShown();
}

// --- Hit test and world matrices.

f32 cGUIRVMovieNodeOwner::IntersectSegmentMin(const Rv::Point3_float& origin,
                                              const Rv::Vector3_float& direction) const {
  if (auto* owner = NodeAs<cGUIRVSpaceOwnerNode>(m_Node)) return GUISegmentOf(owner->GetSpace(), origin, direction);
  if (auto* plane = NodeAs<cGUIRVPlaneNode>(m_Node)) return GUISegmentOf(plane->GetSpace(), origin, direction);
  if (auto* clip = NodeAs<cGUIRVClipAreaNode>(m_Node)) {
    const Rv::Fp::Transformable_MaxRectangle* rectangle = clip->GetRectangle();
    return rectangle ? rectangle->intersectSegmentMin(origin, direction) : 2.0f;
  }
  if (auto* text = NodeAs<cGUIRVTextNode>(m_Node)) {
    const Rv::Fp::Transformable_MaxRectangle* rectangle = text->GetRectangle();
    return rectangle ? rectangle->intersectSegmentMin(origin, direction) : 2.0f;
  }
  if (auto* area = NodeAs<cGUIRVRectangleAreaNode>(m_Node)) return area->IntersectSegmentMin(origin, direction);
  WrongKind("IntersectSegmentMin");
  return 2.0f;
}

namespace {

void SetWorldMatrixOf(cGUIRVMovieNode* node, const Rv::Matrix_float& matrix, bool& wrong) {
  if (auto* model = NodeAs<cGUIRVModelNode>(node)) {
    Rv::Fp::Model* shown = model->GetModel();
    if (auto* root = shown ? dynamic_cast<Rv::Fp::Transformable*>(shown->root()) : nullptr) {
      root->setWorldMatrix(matrix);
    }
    // Done after the root has its matrix, and even without a model, so that nodes placed on this
    // one are recomputed in the next validation pass.
    model->InvalidateWorldMatrix();
  } else if (auto* plane = NodeAs<cGUIRVPlaneNode>(node)) {
    if (auto* space = dynamic_cast<Rv::Fp::Transformable*>(plane->GetSpace())) space->setWorldMatrix(matrix);
  } else if (auto* area = NodeAs<cGUIRVRectangleAreaNode>(node)) {
    if (auto* rectangle = const_cast<Rv::Fp::Transformable_MaxRectangle*>(area->GetRectangle())) {
      rectangle->setWorldMatrix(matrix);
    }
  } else if (node && node->GetKind() == cGUIRVMovieNode::KIND_GROUP) {
    // Each child gets the same matrix, nested groups included. A child of an unsupported class
    // sets wrong, yet the rest are still moved.
    for (s32 i = 0; i < node->GetNodeCount(); ++i) SetWorldMatrixOf(node->GetNodeAt(i), matrix, wrong);
  } else {
    wrong = true;
  }
}

// Only model nodes are invalidated; a group passes the request to its children, and other nodes
// are left alone without a message.
void InvalidateWorldMatrixOf(cGUIRVMovieNode* node) {
  if (auto* model = NodeAs<cGUIRVModelNode>(node)) {
    model->InvalidateWorldMatrix();
  } else if (node && node->GetKind() == cGUIRVMovieNode::KIND_GROUP) {
    for (s32 i = 0; i < node->GetNodeCount(); ++i) InvalidateWorldMatrixOf(node->GetNodeAt(i));
  }
}

}  // namespace

void cGUIRVMovieNodeOwner::SetWorldMatrix(const Rv::Matrix_float& matrix) {
  bool wrong = false;
  SetWorldMatrixOf(m_Node, matrix, wrong);
  // The message names the handle's own node: for a group that is the group, not the child that
  // could not be moved. An empty handle also sets wrong, but WrongKind ignores it.
  if (wrong) WrongKind("SetWorldMatrix");
}

void cGUIRVMovieNodeOwner::InvalidateWorldMatrix() { InvalidateWorldMatrixOf(m_Node); }

// --- Render priorities.

void cGUIRVMovieNodeOwner::SetRenderPriority(s32 offset) { SetRenderPriority(m_Node, offset); }

void cGUIRVMovieNodeOwner::SetRenderPriority(cGUIRVMovieNode* node, s32 offset) {
  if (!node) return;
  const auto set = [offset](Rv::EffectMaterial* material, s32 configured) {
    // The offset is added to the configured value, not the current one, so calls do not add up:
    // with 10 configured, offset 5 gives 15 however often it is set, and offset 0 brings back 10.
    // Keep the sum from falling below zero: as u32, -1 becomes 4294967295.
    if (material) material->renderPriority = u32(configured + offset);
  };
  if (auto* owner = NodeAs<cGUIRVSpaceOwnerNode>(node)) {
    set(owner->GetMaterial(0), owner->m_RenderPriority);
  } else if (auto* material = NodeAs<cGUIRVMaterialNode>(node)) {
    set(material->GetMaterial(), material->m_RenderPriority);
    // The walk ends at a material node; nodes of other kinds pass the offset on to their children.
    return;
  } else if (auto* plane = NodeAs<cGUIRVPlaneNode>(node)) {
    set(plane->GetMaterial(0), plane->m_RenderPriority);
  } else if (auto* text = NodeAs<cGUIRVTextNode>(node)) {
    set(TextMaterial(*text), text->m_RenderPriority);
  }
  for (s32 i = 0; i < node->GetNodeCount(); ++i) SetRenderPriority(node->GetNodeAt(i), offset);
}

// --- Fade borders.

namespace {

// Not EffectMaterial::getParameterIndexByName: that one logs every miss,
// and borders are set in every scroll step; a missing fade parameter is
// reported once per handle instead.
s32 ParameterIndex(const Rv::EffectMaterial& material, const char* name) {
  for (s32 i = 0; i < material.parameters.count(); ++i) {
    if (material.parameters[i].name.view() == Rv::PureString(name)) return i;
  }
  return -1;
}

}  // namespace

bool cGUIRVMovieNodeOwner::SetMaterialBorder(Rv::EffectMaterial& material, const Rv::Point2_float& p0,
                                             const Rv::Point2_float& p1, const Rv::Point2_float& p2,
                                             const Rv::Point2_float& p3) {
  // A zero-width ramp is a hard edge, a slope of 10000 in the direction
  // the area extends.
  const auto ramp = [](f32 from0, f32 to0, f32 from1, f32 to1, float* out) {
    // The first ramp runs from from0 to to0, the second from from1 to to1. The results make out[0]
    // - x * out[1] equal 1 at from0 and 0 at to0, and out[3] - x * out[2] equal 0 at from1 and 1
    // at to1. For 0, 10, 90, 100 that is d = 0.1, f = -0.1 and out = 1, 0.1, -0.1, -9.
    const f32 span = to1 - from0;
    // A hard edge takes the sign a real ramp would have: for 0, 0, 100, 100 the span is 100, d is
    // 10000 and f is -10000. When the area runs towards smaller values, both signs turn. The test
    // also avoids a division by zero.
    const f32 d = std::fabs(to0 - from0) < 1e-16f ? (span < 0.0f ? -10000.0f : 10000.0f) : 1.0f / (to0 - from0);
    const f32 f = std::fabs(from1 - to1) < 1e-16f ? (span > -0.0f ? -10000.0f : 10000.0f) : 1.0f / (from1 - to1);
    out[0] = from0 * d + 1.0f;
    out[1] = d;
    out[2] = f;
    out[3] = to1 * f + 1.0f;
  };
  const s32 horizontal = ParameterIndex(material, "fadeHorizontal");
  const s32 vertical = ParameterIndex(material, "fadeVertical");
  if (horizontal >= 0) ramp(p0.x, p1.x, p2.x, p3.x, material.parameters[horizontal].value);
  if (vertical >= 0) ramp(p0.y, p1.y, p2.y, p3.y, material.parameters[vertical].value);
  if (horizontal >= 0 || vertical >= 0) material.instanceHashDirty = true;
  // One missing parameter gives false although the other axis has been set.
  return horizontal >= 0 && vertical >= 0;
}

void cGUIRVMovieNodeOwner::SetWorldBorder(const cGUIRVMovieNodeOwner& area, s32 materialIndex) {
  auto* clip = NodeAs<cGUIRVClipAreaNode>(area.m_Node);
  if (!clip) {
    area.WrongKind("SetWorldBorder (as the area)");
    return;
  }
  // These are the area's corners at this moment; when the area or the node moves, the border has
  // to be set again.
  SetWorldBorder(m_Node, clip->GetWorldPoint(0), clip->GetWorldPoint(1), clip->GetWorldPoint(2),
                 clip->GetWorldPoint(3), materialIndex);
}

void cGUIRVMovieNodeOwner::SetWorldBorder(cGUIRVMovieNode* node, const Rv::Point3_float& p0,
                                          const Rv::Point3_float& p1, const Rv::Point3_float& p2,
                                          const Rv::Point3_float& p3, s32 materialIndex) {
  const Rv::Point3_float world[4] = {p0, p1, p2, p3};
  BorderOf(node, world, nullptr, materialIndex);
}

void cGUIRVMovieNodeOwner::SetBorder(cGUIRVMovieNode* node, const Rv::Point2_float& p0, const Rv::Point2_float& p1,
                                     const Rv::Point2_float& p2, const Rv::Point2_float& p3, s32 materialIndex) {
  const Rv::Point2_float local[4] = {p0, p1, p2, p3};
  BorderOf(node, nullptr, local, materialIndex);
}

// Exactly one of world and local is given. World points are taken into the node's own space
// through the inverse of its world matrix; local ones are used as they are.
void cGUIRVMovieNodeOwner::BorderOf(cGUIRVMovieNode* node, const Rv::Point3_float* world,
                                    const Rv::Point2_float* local, s32 materialIndex) {
  if (!node) return;
  Rv::EffectMaterial* material = nullptr;
  Rv::Matrix_float inverse;
  if (auto* owner = NodeAs<cGUIRVSpaceOwnerNode>(node)) {
    material = owner->GetMaterial(0);
    if (owner->GetSpace()) owner->GetSpace()->getWorldMatrix().getInverse(inverse);
  } else if (NodeAs<cGUIRVMaterialNode>(node)) {
    // Passed over without a message, so a group may contain material nodes.
    return;
  } else if (auto* plane = NodeAs<cGUIRVPlaneNode>(node)) {
    material = plane->GetMaterial(materialIndex);
    if (plane->GetSpace()) plane->GetSpace()->getWorldMatrix().getInverse(inverse);
  } else if (auto* text = NodeAs<cGUIRVTextNode>(node)) {
    material = TextMaterial(*text);
    if (cRenderableTextObject* object = text->GetTextObject()) {
      object->Renderable().getWorldMatrix().getInverse(inverse);
    }
  } else if (node->GetKind() == cGUIRVMovieNode::KIND_GROUP) {
    // A group hands on the unconverted points, since each child has its own matrix. The index is
    // replaced by 0.
    for (s32 i = 0; i < node->GetNodeCount(); ++i) BorderOf(node->GetNodeAt(i), world, local, 0);
    return;
  } else {
    WrongKind("SetWorldBorder");
    return;
  }
  if (!material) return;
  Rv::Point2_float points[4];
  for (s32 i = 0; i < 4; ++i) {
    if (local) {
      points[i] = local[i];
    } else {
      // Only x and y are kept, as the border is set in the node's local plane. For a node moved by
      // (100, 50, 0) and neither turned nor scaled, world (120, 80, 0) becomes (20, 30).
      const Rv::Point3_float p = inverse.transformPoint(world[i]);
      points[i] = Rv::Point2_float{p.x, p.y};
    }
  }
  // SetMaterialBorder has to stay the left operand: behind !m_Reported it would no longer run
  // after the first message, and later borders would not be set.
  if (!SetMaterialBorder(*material, points[0], points[1], points[2], points[3]) && !m_Reported) {
    m_Reported = true;
    GUI::log_gui.write(Rv::logError,
                       "movie '%n', node '%n': material '%n' lacks \"fadeHorizontal\" or \"fadeVertical\"; "
                       "that border is not set",
                       m_Movie ? m_Movie->GetPath() : Rv::PureString("(none)"), node->GetName(), material->name.view());
  }
}
