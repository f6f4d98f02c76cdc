#pragma once
// Rv::Fp::Renderable: what a node can render (meshes, particle emitters,
// sprites, dynamic renderables), shared by reference count between the
// nodes that show it; and Rv::RenderableSurfaceBase / Rv::Fp::
// RenderableSurface, one drawable part of a renderable with one material.
//
// Only what models and nodes use of them is declared here: the surfaces a
// model uploads and the scene hooks a node forwards to. Culling, bounds and
// drawing arrive with the scenes.
#include "rv/GraphicsResource.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

namespace Rv {

class Material;

class RenderableSurfaceBase : public GraphicsResource {
 public:
  // upload and removeFrom (GraphicsResource) put the surface's material
  // and buffers on a context and take them off again.
  virtual Material* material() const = 0;
  virtual void setMaterial(Material& material) = 0;
};

namespace Fp {

class Scene;
class Space;

class RenderableSurface : public RenderableSurfaceBase {};

class Renderable : public ReferenceCounted {
 public:
  ~Renderable() override = default;

  virtual s32 nSurfaces() const = 0;
  virtual const RenderableSurface* surface(s32 i) const = 0;
  virtual RenderableSurface* surface(s32 i) = 0;
  // Enter the node that shows this renderable into a scene, and take it
  // out again.
  virtual void addTo(Space& node, Scene& scene) = 0;
  virtual void removeFrom(Space& node, Scene& scene) = 0;
};

}  // namespace Fp
}  // namespace Rv
