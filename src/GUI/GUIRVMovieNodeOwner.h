#pragma once
// cGUIRVMovieNodeOwner: the handle through which screens and components
// reach one node of a movie. It keeps the movie alive and borrows the node
// from the movie's tree.
//
//   cGUIRVMovieNodeOwner button;
//   button.Set(movie, "Root.Buttons.Ok");
//   if (button.IsValid()) button.Show();            // visibility only
//   if (button.IsVisible()) button.AsText()->SetText(...);
//
// The typed views answer for the kinds they name; asked of a node of
// another kind they answer null (or do nothing), with one message per
// handle binding. A material without the "fadeHorizontal" or
// "fadeVertical" parameter keeps its values, logged likewise.
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"

#include "rv/Matrix.h"
#include "rv/Point2.h"
#include "rv/Vector3.h"
#include "rv/SharedPointer.h"

namespace Rv {
class Config;
class EffectMaterial;
namespace Fp {
class Model;
class Space;
}  // namespace Fp
}  // namespace Rv

// The segment parameter of the nearest hit of the space's renderable (below
// 1.5 counts as one), 2.0 without a space or a renderable.
f32 GUISegmentOf(const Rv::Fp::Space* space, const Rv::Point3_float& origin, const Rv::Vector3_float& direction);

class cGameGUIRVAnim;
class cGUIRVPlaneNode;
class cGUIRVRectangleAreaNode;
class cRenderableTextObject;

class cGUIRVMovieNodeOwner {
 public:
  cGUIRVMovieNodeOwner() = default;
  virtual ~cGUIRVMovieNodeOwner();

  void Set(const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path);
  void Set(const Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node);
  bool IsValid() const { return m_Node != nullptr; }
  void Invalidate();
  // The first node a child of the bound node finds for path (the path
  // starts with the child's name).
  cGUIRVMovieNode* GetNodeByName(const Rv::PureString& path) const;
  cGUIRVMovieNode* FindNodeByName(const Rv::PureString& path) const { return GetNodeByName(path); }
  cGUIRVMovieNode* GetNode() const { return m_Node; }
  const Rv::SharedPointer<cGUIRVMovie>& GetMovie() const { return m_Movie; }

  // Typed views.
  Rv::Fp::Model* AsModel() const;
  cGameGUIRVAnim* AsAnim() const;
  cGUIRVPlaneNode* AsPlane() const;
  Rv::Fp::Space* AsSpace() const;
  cRenderableTextObject* AsText() const;
  cGUIRVRectangleAreaNode* AsArea() const;
  Rv::Config* AsData() const;
  Rv::EffectMaterial* AsMaterial(s32 index = 0) const;

  void Show();
  void Hide();
  // The movie is shown and the node's content is in the scene.
  bool IsVisible() const;

  f32 IntersectSegmentMin(const Rv::Point3_float& origin, const Rv::Vector3_float& direction) const;
  void SetWorldMatrix(const Rv::Matrix_float& matrix);
  void InvalidateWorldMatrix();

  // The configured "RenderPriority" plus offset, on the node and its
  // descendants (a material node's children are not reached).
  void SetRenderPriority(s32 offset);
  void RestoreRenderPriority() { SetRenderPriority(0); }

  // Fades at the borders of a clip area's rectangle (area bound to a clip
  // area node).
  void SetWorldBorder(const cGUIRVMovieNodeOwner& area, s32 materialIndex);
  // p0 top-left from, p1 top-left to, p2 bottom-right from, p3 bottom-right
  // to; world points, or points in the node's frame.
  void SetWorldBorder(cGUIRVMovieNode* node, const Rv::Point3_float& p0, const Rv::Point3_float& p1,
                      const Rv::Point3_float& p2, const Rv::Point3_float& p3, s32 materialIndex);
  void SetBorder(cGUIRVMovieNode* node, const Rv::Point2_float& p0, const Rv::Point2_float& p1,
                 const Rv::Point2_float& p2, const Rv::Point2_float& p3, s32 materialIndex);
  // The border values of a material from four local points; false when it
  // lacks one of the two parameters (the other is still set).
  static bool SetMaterialBorder(Rv::EffectMaterial& material, const Rv::Point2_float& p0, const Rv::Point2_float& p1,
                                const Rv::Point2_float& p2, const Rv::Point2_float& p3);

 private:
  void WrongKind(const char* operation) const;
  void SetRenderPriority(cGUIRVMovieNode* node, s32 offset);
  void BorderOf(cGUIRVMovieNode* node, const Rv::Point3_float* world, const Rv::Point2_float* local,
                s32 materialIndex);

  Rv::SharedPointer<cGUIRVMovie> m_Movie;
  cGUIRVMovieNode* m_Node = nullptr;
  mutable bool m_Reported = false;
};
