/*
 * Keeps the lists of what is drawn, and draws them. render picks a camera and hands over to
 * render_, which fills matrices and flags for the visible nodes, adds one entry per surface, sorts
 * the entries and lets drawRuns draw neighbours with equal material values under one set-up. A
 * node's position in m_renderables is also its index into m_renderableFlags and m_matrices, so the
 * three grow together and positions stay fixed while nodes come and go.
 */
#include "rv/scene/Scene.h"

#include "rv/scene/Camera.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Light.h"
#include "rv/graphics/Material.h"
#include "rv/scene/Model.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"
#include "rv/scene/UpdateableGraphicsResource.h"
#include "rv/UploadRepository.h"

#include <bit>
#include <cstring>

namespace Rv::Fp {

namespace {

template <class T, class A>
s32 indexIn(const A& array, T* value) {
  for (s32 i = 0; i < array.count(); ++i) {
    if (array[i] == value) return i;
  }
  return -1;
}

// The instance hash, recomputed first when it is marked stale.
u32 freshInstanceHash(Material& material) {
  if (material.instanceHashDirty) material.calculateInstanceHash();
  return material.instanceHash;
}

// Whether a surface with material `next` can be drawn in the run set up by
// `lead`: the same material, or one of the same (assigned) prototype with
// an equal instance hash and equal values.
bool sharesSetUp(Material& lead, Material& next) {
  if (&lead == &next) return true;
  if (lead.prototypeIndex < 0 || next.prototypeIndex != lead.prototypeIndex) return false;
  // Unequal hashes settle the matter cheaply. Equal ones can still come from different values, so
  // the values are compared too.
  if (freshInstanceHash(lead) != freshInstanceHash(next)) return false;
  return lead.instanceEquals_hashSame(next);
}

}  // namespace

Scene::Scene() = default;
Scene::~Scene() = default;

// --- Models.

void Scene::add(Model& model) { addModelNodes(model, false, 0); }

void Scene::add_userFlagContains(Model& model, unsigned mask) { addModelNodes(model, true, mask); }

// The first pass counts nodes with a renderable so that the lists grow once; the second adds nodes
// by the same filter. With restricted set, a node needs at least one bit in common with mask, so
// mask 0 adds nothing.
void Scene::addModelNodes(Model& model, bool restricted, unsigned mask) {
  const DynamicArray<Space*>& spaces = model.spaces();
  s32 withRenderable = 0;
  for (Space* node : spaces) {
    if (node && node->renderable() && (!restricted || (node->userFlags() & mask))) ++withRenderable;
  }
  reserveRenderables(withRenderable);
  for (Space* node : spaces) {
    if (node && (!restricted || (node->userFlags() & mask))) node->addTo(*this);
  }
}

void Scene::remove(Model& model) {
  for (Space* node : model.spaces()) {
    if (node) node->removeFrom(*this);
  }
}

// --- Listed nodes.

s32 Scene::addRenderable(Space& node) {
  // A slot emptied by removeRenderable is used before the list grows; its flags and matrix block
  // are already there.
  for (s32 i = 0; i < m_renderables.count(); ++i) {
    if (!m_renderables[i]) {
      m_renderables[i] = &node;
      return i;
    }
  }
  const s32 position = m_renderables.addI(&node);
  m_renderableFlags.add(0);
  m_matrices.expand(kMatrixFloats * m_renderables.count());
  return position;
}

void Scene::removeRenderable(Space& node) {
  const s32 i = indexIn(m_renderables, &node);
  // The slot is emptied, not removed: closing the gap would shift later nodes away from their
  // flags and matrices.
  if (i >= 0) m_renderables[i] = nullptr;
}

void Scene::reserveRenderables(s32 n) {
  // Empty slots are filled first, so they lower the number of new ones: with 10 slots, 3 of them
  // empty, and n = 5, room is made for 12.
  for (Space* node : m_renderables) {
    if (!node) --n;
  }
  if (n <= 0) return;
  const s32 total = m_renderables.count() + n;
  m_renderables.reserve(total);
  m_renderableFlags.reserve(total);
  m_matrices.reserve(kMatrixFloats * total);
}

// --- Cameras and lights.

s32 Scene::add(Camera& camera) {
  for (s32 i = 0; i < m_cameras.count(); ++i) {
    if (m_cameras[i].camera == &camera) return i;
  }
  return m_cameras.addI(CameraNode{&camera, 0});
}

void Scene::remove(Camera& camera) {
  for (s32 i = 0; i < m_cameras.count(); ++i) {
    if (m_cameras[i].camera == &camera) {
      m_cameras.removeAt(i);
      return;
    }
  }
}

void Scene::add(Light& light) { m_lights.add(&light); }

void Scene::remove(Light& light) {
  const s32 i = indexIn(m_lights, &light);
  if (i >= 0) m_lights.removeAt(i);
}

// --- Per-frame resources and uploads.

void Scene::addUpdateable(UpdateableGraphicsResource& resource) { m_updateables.asSet_add_nf(&resource); }

void Scene::removeUpdateable(UpdateableGraphicsResource& resource) {
  const s32 i = indexIn(m_updateables, &resource);
  if (i >= 0) m_updateables.removeAt(i);
}

void Scene::updateOn(GraphicsContext& context) {
  for (UpdateableGraphicsResource* resource : m_updateables) resource->updateOn(context);
}

namespace {

// Every surface of every listed renderable, then every per-frame resource.
template <class Visit>
void forEachResource(const DynamicArray<Space*>& nodes, const DynamicArray<UpdateableGraphicsResource*>& updateables,
                     Visit visit) {
  // A surface reached through two nodes is visited twice. Use counts raised by upload are
  // therefore evened out by removeFrom only if the lists are the same for both calls.
  for (Space* node : nodes) {
    Renderable* renderable = node ? node->renderable() : nullptr;
    if (!renderable) continue;
    const s32 n = renderable->nSurfaces();
    for (s32 i = 0; i < n; ++i) {
      if (RenderableSurface* surface = renderable->surface(i)) visit(*surface);
    }
  }
  for (UpdateableGraphicsResource* resource : updateables) visit(*resource);
}

}  // namespace

void Scene::upload(GraphicsContext& context, bool freeMainMemory) {
  forEachResource(m_renderables, m_updateables,
                  [&](GraphicsResource& resource) { resource.upload(context, freeMainMemory); });
}

void Scene::removeFrom(GraphicsContext& context) {
  forEachResource(m_renderables, m_updateables, [&](GraphicsResource& resource) { resource.removeFrom(context); });
}

void Scene::addTo(UploadRepository& repository) {
  forEachResource(m_renderables, m_updateables, [&](GraphicsResource& resource) { repository.add(resource); });
}

// --- Sort keys.

u32 Scene::depthCode(float viewZ) {
  // Turns the float's bits into an unsigned code that rises with viewZ: -2.0 gives 0x40000000,
  // -1.0 gives 0x40800000 and 1.0 gives 0xBF800000. Both zeros give 0x80000000. Ascending order
  // thus starts with the most negative z.
  const u32 u = std::bit_cast<u32>(viewZ);
  return (u & 0x80000000u) ? 0u - u : u ^ 0x80000000u;
}

u32 Scene::reverseDepthCode(float viewZ) {
  // Equals the depth code of -viewZ, which turns the order round: -1.0 gives 0xBF800000 and -2.0
  // gives 0xC0000000.
  const u32 u = std::bit_cast<u32>(viewZ);
  const u32 v = u ^ 0x80000000u;
  return (v & 0x80000000u) ? 0u - v : u;
}

s64 Scene::sortKey(s32 priority, u32 depthSortAll, float viewZ, u32 sortHint, s32 effectIndex, s32 position) {
  // Bits 48 to 63 hold the priority. The offset puts priority 0 at the most negative key, so that
  // the signed compare in render_ takes 0 to 0xFFFF in rising order; without it 0x8000 and above
  // would come first.
  const u64 top = u64((u32(priority) + 0x8000u) & 0xFFFFu) << 48;
  const bool blended = (priority & 3) != 0;
  u64 key;
  if (depthSortAll != 0) {
    const u32 code = blended ? depthCode(viewZ) : reverseDepthCode(viewZ);
    // Only the upper 16 bits of the depth code fit, as the position takes the low 32. Surfaces
    // whose codes agree in those bits are drawn in list order.
    key = top | (u64(code >> 16) << 32) | u64(u32(position));
  } else if (blended) {
    // The full depth code lies in bits 16 to 47, and the low 16 bits of the position break ties.
    key = top | (u64(depthCode(viewZ)) << 16) | u64(u32(position) & 0xFFFFu);
  } else {
    // Depth plays no part here; surfaces with equal hint and effect become neighbours, which lets
    // drawRuns join them.
    key = top | (u64(sortHint) << 16) | u64(s64(effectIndex));
  }
  return s64(key);
}

// --- Rendering.

void Scene::render(Graphics& graphics, const RenderFlags& flags) {
  // A camera set directly wins over the index. With neither, graphics keeps the camera it has.
  if (m_activeCamera) {
    graphics.setCamera(*m_activeCamera);
  } else if (m_activeCameraIndex >= 0 && m_activeCameraIndex < m_cameras.count()) {
    graphics.setCamera(*m_cameras[m_activeCameraIndex].camera);
  }
  render_(graphics, flags);
}

void Scene::preRender(Graphics& graphics, const RenderFlags& flags) {
  GraphicsContext& context = *graphics.m_context;
  context.syncCachedStates();
  if (!context.depthTestEnabled()) context.setDepthTestEnabled(true);
  if (!context.depthWriteEnabled()) context.setDepthWriteEnabled(true);
  // Culling is asked for again, so that a material that switched it
  // through the context behind the helper's back is overruled.
  graphics.m_faceCulling = FaceCulling::None;
  graphics.setFaceCulling(FaceCulling::Back);
  context.setSceneStateFlag(false);
  graphics.setFillMode(flags.mode > 1 ? FillMode::Wireframe : FillMode::Solid);
}

void Scene::render_(Graphics& graphics, const RenderFlags& flags) {
  preRender(graphics, flags);
  m_renderNodes.resize(0);
  GraphicsContext& context = *graphics.m_context;
  const u8 viewMirror = determinant3x3(graphics.m_view) < 0.0f ? kMirrored : 0;
  // Without a camera's frustum nothing can be culled.
  const Frustum* frustum = m_cullingEnabled ? graphics.m_frustum : nullptr;

  for (s32 i = 0; i < m_renderables.count(); ++i) {
    Space* node = m_renderables[i];
    if (!node) continue;
    if (!node->isVisibleInTree() || !node->isRenderEnabled()) continue;
    if (flags.mode == 1 && !(node->passMask() & 1)) continue;
    Renderable* renderable = node->renderable();
    if (!renderable) continue;

    // The block holds the world, world-view and world-view-projection matrices at float offsets 0,
    // 16 and 32. For a culled node the third is not written.
    float* block = m_matrices.items() + kMatrixFloats * i;
    Matrix_float world;
    const int mirror = renderable->getModelMatrix(*node, world);
    Matrix_float worldView;
    multiply(worldView, graphics.m_view, world);
    std::memcpy(block, world.m, sizeof world.m);
    std::memcpy(block + 16, worldView.m, sizeof worldView.m);

    const int cull = frustum ? renderable->bound(*frustum, worldView) : 1;
    // A mirrored model under a mirrored view has the bit cleared again, as two reflections cancel
    // out.
    m_renderableFlags[i] = u8((cull | mirror) ^ viewMirror);
    if (cull == 0) continue;

    Matrix_float worldViewProjection;
    multiply(worldViewProjection, graphics.m_projection, worldView);
    std::memcpy(block + 32, worldViewProjection.m, sizeof worldViewProjection.m);

    // All surfaces of a node sort by the depth of the node's origin, not by their own geometry.
    const float viewZ = worldView.m[14];
    const s32 n = renderable->nSurfaces();
    for (s32 s = 0; s < n; ++s) {
      const RenderableSurface* surface = static_cast<const Renderable*>(renderable)->surface(s);
      Material* material = surface ? surface->material() : nullptr;
      if (!material) continue;  // nothing to draw it with
      const s32 priority = s32(material->sceneRenderPriority());
      // The hint is asked for only in the case where sortKey uses it.
      const u32 hint =
          (m_depthSortAll == 0 && (priority & 3) == 0) ? material->sortHint(context, flags.passBase) : 0;
      m_renderNodes.add(RenderNode{sortKey(priority, m_depthSortAll, viewZ, hint, material->prototypeIndex, i), i,
                                   surface});
    }
  }

  if (m_renderNodes.count() > 1)
    m_renderNodes.quickSort(0, m_renderNodes.count() - 1,
                            [](const RenderNode& a, const RenderNode& b) { return a.key < b.key; });
  drawRuns(graphics, flags);

  const GlFunctions& gl = context.gl();
  gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
}

void Scene::drawRuns(Graphics& graphics, const RenderFlags& flags) {
  GraphicsContext& context = *graphics.m_context;
  const s32 count = m_renderNodes.count();
  const s32 base = s32(flags.passBase);
  s32 first = 0;
  while (first < count) {
    Material& lead = *m_renderNodes[first].surface->material();
    s32 end = first + 1;
    while (end < count && sharesSetUp(lead, *m_renderNodes[end].surface->material())) ++end;

    s32 passes = lead.begin(context, base);
    if (passes < 0) passes = 0;
    for (s32 j = 0; j < passes; ++j) {
      PassParameters_* pass = lead.beginPass(context, base + j);
      // The low 16 bits carry the pass number and the bits above carry the node's flags: pass 3
      // with flags 1 gives 0x00010003.
      const unsigned passWord = unsigned(base + j);
      for (s32 k = first; k < end; ++k) {
        const RenderNode& node = m_renderNodes[k];
        node.surface->render(graphics, pass, m_matrices.items() + kMatrixFloats * node.renderable,
                             passWord | (unsigned(m_renderableFlags[node.renderable]) << 16));
      }
      lead.endPass(context, base + j);
    }
    lead.end(context, base + passes);
    first = end;
  }
}

}  // namespace Rv::Fp
