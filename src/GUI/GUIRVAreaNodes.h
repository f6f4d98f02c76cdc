#pragma once
// Area nodes: invisible rectangles of a GUI model (rectangle scene nodes,
// "Rectangle" by name) that a model node parents.
//
// cGUIRVRectangleAreaNode: hit tests of segments against the rectangle and
// the conversion of a hit into the rectangle's local frame (a touch's
// position on it). The rectangle is found through the parent's models
// (FindSpaceByName) at Show.
//
// cGUIRVClipAreaNode: four corners, normalised on the rectangle (x 0 at
// the left edge to 1 at the right, y 0 at the top to 1 at the bottom) -
// top-left from, top-left to, bottom-right from, bottom-right to - turned
// into local and world points that fades at the rectangle's borders use.
// The defaults fade from 5 % outside each edge to the edge. The points
// follow the parent model in each validation pass; a component that moves
// the rectangle itself calls OnWorldMatrixChanged.
//
// A name that matches no rectangle leaves the node unbound, with a message
// naming the movie and the node: hit tests then miss (2.0), the sizes are
// 0 and the points stay at the origin.
#include "GUI/GUIRVMovieNode.h"

#include "rv/Vector3.h"

namespace Rv::Fp {
class Space;
class Transformable_MaxRectangle;
}  // namespace Rv::Fp

class cGUIRVModelNode;

// A rectangle looked up by name for a node below parent: the parent as a
// model node (null when it is none), the scene node of that name (through
// the parent's FindSpaceByName with throughAncestors, else in its own
// model only) and that node as a rectangle (null when it is none).
struct sGUIRectangleLookup {
  cGUIRVModelNode* m_Owner = nullptr;
  Rv::Fp::Space* m_Space = nullptr;
  Rv::Fp::Transformable_MaxRectangle* m_Rectangle = nullptr;
};
sGUIRectangleLookup GUIFindRectangle(const cGUIRVMovieNode* parent, const Rv::PureString& name,
                                     bool throughAncestors);

// The shared part: the rectangle's name and the binding.
class cGUIRVRectangleBindingNode : public cGUIRVLeafNode {
 public:
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;

  const Rv::Fp::Transformable_MaxRectangle* GetRectangle() const { return m_Bound; }
  Rv::PureString GetRectangleName() const { return m_Rectangle.view(); }

 protected:
  using cGUIRVLeafNode::cGUIRVLeafNode;
  cGUIRVRectangleBindingNode(const cGUIRVRectangleBindingNode& other);
  // Binds the rectangle of that name (throughAncestors: the parent's
  // FindSpaceByName, else its own model only); logged when missing.
  void BindRectangle(bool throughAncestors);
  cGUIRVModelNode* OwnerModel() const;

  GUI_MEMBER(Name, Rectangle)
  Rv::Fp::Transformable_MaxRectangle* m_Bound = nullptr;
};

class cGUIRVRectangleAreaNode : public cGUIRVRectangleBindingNode {
  GUI_CLASS(cGUIRVRectangleAreaNode, cGUIRVMovieNode)

 public:
  cGUIRVRectangleAreaNode() : cGUIRVRectangleBindingNode(KIND_RECTANGLE_AREA, FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool) override {}

  f32 GetWidth() const;
  f32 GetHeight() const;
  // The segment parameter of the hit (below 1.5 counts as one), 2.0 for a
  // miss.
  f32 IntersectSegmentMin(const Rv::Point3_float& origin, const Rv::Vector3_float& direction) const;
  // origin + t direction in the rectangle's local frame.
  Rv::Point3_float GetDistance(const Rv::Point3_float& origin, const Rv::Vector3_float& direction, f32 t) const;
};

class cGUIRVClipAreaNode : public cGUIRVRectangleBindingNode {
  GUI_CLASS(cGUIRVClipAreaNode, cGUIRVMovieNode)

 public:
  enum eCorner { TOP_LEFT_FROM = 0, TOP_LEFT_TO = 1, BOTTOM_RIGHT_FROM = 2, BOTTOM_RIGHT_TO = 3 };

  cGUIRVClipAreaNode() : cGUIRVRectangleBindingNode(KIND_CLIP_AREA, FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void ValidateWorldMatrix() override;
  void SetVisibility(bool) override {}

  // The corner points again from the rectangle's world matrix.
  void OnWorldMatrixChanged();
  const Rv::Point3_float& GetLocalPoint(s32 corner) const { return m_Local[corner]; }
  const Rv::Point3_float& GetWorldPoint(s32 corner) const { return m_World[corner]; }

  GUI_MEMBER(f32, TopLeftFromX, -0.05f)
  GUI_MEMBER(f32, TopLeftFromY, -0.05f)
  GUI_MEMBER(f32, TopLeftToX, 0.0f)
  GUI_MEMBER(f32, TopLeftToY, 0.0f)
  GUI_MEMBER(f32, BottomRightFromX, 1.0f)
  GUI_MEMBER(f32, BottomRightFromY, 1.0f)
  GUI_MEMBER(f32, BottomRightToX, 1.05f)
  GUI_MEMBER(f32, BottomRightToY, 1.05f)

 private:
  Rv::Point3_float m_Local[4] = {};
  Rv::Point3_float m_World[4] = {};
};
