#pragma once
// What a scene node can show, and the drawable parts it is made of.
//
// Rv::Fp::Renderable: a mesh, a particle emitter, a sprite, a dynamic
// renderable... shared by reference count between the nodes that show it
// (a model's copies share their meshes). It has surfaces, tells a scene
// whether a node showing it can be seen (culling), where it lies, and which
// surface a segment hits first.
//
// Rv::RenderableSurfaceBase / Rv::Fp::RenderableSurface: one drawable part
// of a renderable, drawn with one material. The scene draws a surface inside
// a pass of its material (see Rv::Fp::Scene): `render` gets the pass record
// that beginPass returned, the node's three matrices (world, world x view,
// world x view x projection; 16 floats each in Rv::Matrix_float storage)
// and the pass word (the material's render mode in the low 16 bits, the
// node's flags from bit 16 on: bit 16 and 17 the cull class, bit 18 set
// when the surface must be drawn mirrored).
#include "rv/BoundingSphere.h"
#include "rv/GraphicsResource.h"
#include "rv/graphics/Material.h"
#include "rv/Matrix.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Rv {

class Graphics;
class GraphicsContext;

class RenderableSurfaceBase : public GraphicsResource {
 public:
  RenderableSurfaceBase() = default;
  ~RenderableSurfaceBase() override;

  // Brings the context's per-context tables up to date, then uploads the
  // surface's material (when it has one). Kinds with buffers of their own
  // upload them as well and call this.
  void upload(GraphicsContext& context, bool freeMainMemory) override;
  // Removes the material from the context (when there is one).
  void removeFrom(GraphicsContext& context) override;
  // The surface itself keeps nothing in main memory; kinds with geometry
  // say how much they hold.
  s32 sizeInMainMemory() const override { return 0; }

  virtual Material* material() const = 0;
  virtual void setMaterial(Material& material) = 0;

  // Kept for the surface kinds; 0 at construction.
  u32 m_surfaceWord = 0;
};

namespace Fp {

class Camera;
class Frustum;
class Scene;
class Space;

class RenderableSurface : public RenderableSurfaceBase {
 public:
  // Draws the surface inside a material pass (see the file comment).
  virtual void render(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned passWord) const = 0;
};

class Renderable : public ReferenceCounted {
 public:
  // getModelMatrix's answer for a mirroring world matrix.
  static constexpr int kMirrored = 4;

  Renderable() = default;
  Renderable(const Renderable&) = delete;
  Renderable& operator=(const Renderable&) = delete;
  ~Renderable() override;

  virtual s32 nSurfaces() const = 0;
  virtual const RenderableSurface* surface(s32 i) const = 0;
  virtual RenderableSurface* surface(s32 i) = 0;
  virtual void removeSurface(s32 i) = 0;
  // The first surface whose material has that name (two absent names
  // match; so does an absent name and an empty one, as texts). Null when
  // none has it: names come from data and may name nothing.
  virtual const RenderableSurface* getSurfaceByMaterialName(const PureString& name) const;
  virtual RenderableSurface* getSurfaceByMaterialName(const PureString& name);
  // The sphere around the renderable as the node places it, in world
  // space.
  virtual void getBoundingSphere(const Space& node, BoundingSphere_float& out) const = 0;
  // Cull classes: 0 outside, 1 inside, 3 crossing. The first form places
  // the renderable with the node and tests it against the camera; the
  // second tests it under a model-view matrix against a view-space frustum.
  virtual int bound(const Space& node, const Camera& camera) = 0;
  virtual int bound(const Frustum& frustum, const Matrix_float& modelView) const = 0;
  // The smallest t in [0, 1] at which start + t delta hits a surface as the
  // node places it, with the surface hit; 2.0 (and hit untouched) when
  // nothing is hit.
  virtual float intersectSegmentMin(const Space& node, const Point3_float& start, const Vector3_float& delta,
                                    const RenderableSurface*& hit) const = 0;
  // Enters the node into the scene's renderables, and takes it out again.
  virtual void addTo(Space& node, Scene& scene);
  virtual void removeFrom(Space& node, Scene& scene);
  // The node's world matrix, brought up to date; answers kMirrored when its
  // 3x3 part turns the orientation (negative determinant), else 0.
  virtual int getModelMatrix(const Space& node, Matrix_float& out) const;
};

// The determinant of the 3x3 part of a matrix.
float determinant3x3(const Matrix_float& m);

}  // namespace Fp
}  // namespace Rv
