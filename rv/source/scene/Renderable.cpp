/*
 * Finds a renderable's surface by material name, passes a surface's upload on to its material, and
 * lists or unlists nodes in a Scene. The scene draws with the matrix getModelMatrix writes and
 * combines the returned mirror flag with that of the view.
 */
#include "rv/scene/Renderable.h"

#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Space.h"

namespace Rv {

RenderableSurfaceBase::~RenderableSurfaceBase() = default;

void RenderableSurfaceBase::upload(GraphicsContext& context, bool freeMainMemory) {
  context.updateManagers();
  if (Material* m = material()) m->upload(context, freeMainMemory);
}

void RenderableSurfaceBase::removeFrom(GraphicsContext& context) {
  if (Material* m = material()) m->removeFrom(context);
}

namespace Fp {

// Reads only the upper-left 3x3 part, so translation has no effect. The result is negative when
// the axes are mirrored, e.g. -1 for scale (-1, 1, 1).
float determinant3x3(const Matrix_float& m) {
  const float* e = m.m;
  return e[0] * (e[5] * e[10] - e[9] * e[6]) - e[4] * (e[1] * e[10] - e[9] * e[2]) +
         e[8] * (e[1] * e[6] - e[5] * e[2]);
}

Renderable::~Renderable() = default;

namespace {

bool sameName(const Material* material, const PureString& name) {
  if (!material) return false;
  // Two null names match, so asking for a null name finds the first surface whose material has
  // none.
  if (material->name.isNull() && name.isNull()) return true;
  return material->name.view() == name;
}

}  // namespace

const RenderableSurface* Renderable::getSurfaceByMaterialName(const PureString& name) const {
  const s32 n = nSurfaces();
  for (s32 i = 0; i < n; ++i) {
    const RenderableSurface* s = surface(i);
    if (s && sameName(s->material(), name)) return s;
  }
  return nullptr;
}

RenderableSurface* Renderable::getSurfaceByMaterialName(const PureString& name) {
  return const_cast<RenderableSurface*>(static_cast<const Renderable&>(*this).getSurfaceByMaterialName(name));
}

void Renderable::addTo(Space& node, Scene& scene) { scene.addRenderable(node); }

void Renderable::removeFrom(Space& node, Scene& scene) { scene.removeRenderable(node); }

int Renderable::getModelMatrix(const Space& node, Matrix_float& out) const {
  out = node.getWorldMatrix();
  return determinant3x3(out) < 0.0f ? kMirrored : 0;
}

}  // namespace Fp
}  // namespace Rv
