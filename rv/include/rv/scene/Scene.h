#pragma once
// Rv::Fp::Scene: what one render pass draws. It lists the nodes that carry
// a renderable, the cameras and lights of the pass, and graphics resources
// refreshed once per frame; it owns none of them (models add and remove
// their nodes). The table, its reflection, its overlay and the GUI screens
// each render through a scene.
//
// Rendering (render_) culls each listed node's renderable against the
// current camera's frustum, keeps three matrices per node (world, world x
// view, world x view x projection, in Rv::Matrix_float storage), turns
// every surface of a visible renderable into a render node with a 64-bit
// sort key, sorts the nodes by key (as signed numbers) and draws them in
// runs that share one material set-up:
//
//   n = material.begin(context, passBase)
//   for j in 0 .. n-1:
//     pass = material.beginPass(context, passBase + j)
//     every surface of the run: surface.render(graphics, pass, matrices,
//                                  (passBase + j) | nodeFlags << 16)
//     material.endPass(context, passBase + j)
//   material.end(context, passBase + n)
//
// A run goes on while the next surface has the same material, or one of
// the same effect (prototypeIndex) with an equal instance hash (brought up
// to date first when stale) and equal values (instanceEquals_hashSame).
//
// Node flags (one byte per listed node, kept from the last frame): the cull
// class (0 outside, 1 inside, 3 crossing) OR 4 when the world matrix
// mirrors, the whole XOR 4 when the view matrix mirrors; bit 2 so tells a
// surface to draw mirrored.
//
// Sort keys: the priority p = material.sceneRenderPriority() (as a signed
// 32-bit value) goes into the top 16 bits as (p + 0x8000) mod 65536, so
// priorities 0 to 32767 come before -32768 to -1. Below it, with
// depthSortAll 0: for blended materials (p & 3 not 0) the far-to-near
// depth code of the node's view z, then the node's position (16 bits); for
// the others the material's sort hint, then its effect index (sign
// extended). With depthSortAll not 0: the top 16 bits of the depth code
// (far to near for blended, near to far for the others), then the full
// node position.
//
// Positions of listed nodes are stable: a removed node leaves a hole that
// the next addition fills, so its matrix block and flag byte stay put.
// The arrays are reused from frame to frame; once they have grown,
// rendering allocates nothing.
//
// Main thread only (rendering issues graphics calls).
#include "rv/DynamicArray.h"
#include "rv/Matrix.h"
#include "rv/Types.h"

namespace Rv {

class Graphics;
class GraphicsContext;
class UpdateableGraphicsResource;
class UploadRepository;

// The render call's argument. mode: 0 draws everything, 1 only nodes whose
// pass mask has bit 0 set, above 1 draws wireframe; passBase: the first
// render mode handed to the materials.
struct RenderFlags {
  u32 mode = 0;
  u32 passBase = 0;
};

namespace Fp {

class Camera;
class Light;
class Model;
class RenderableSurface;
class Space;

class Scene {
 public:
  static constexpr s32 kMatrixFloats = 48;
  // Node flag bits.
  static constexpr u8 kCullMask = 3;
  static constexpr u8 kMirrored = 4;

  struct CameraNode {
    Camera* camera = nullptr;
    u8 flag = 0;
  };

  struct RenderNode {
    s64 key = 0;
    s32 renderable = 0;  // position in the listed nodes
    const RenderableSurface* surface = nullptr;
  };

  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- Models. add reserves room for the model's nodes with a renderable,
  // then lets every node of the model enter itself (renderables, lights,
  // cameras); the restricted form takes only nodes whose user flags share
  // a bit with the mask. remove takes every node of the model out again.
  void add(Model& model);
  void add_userFlagContains(Model& model, unsigned mask);
  void remove(Model& model);

  // --- Listed nodes. addRenderable fills the first hole or appends, and
  // returns the position; removeRenderable leaves a hole (nothing when the
  // node is not listed). reserveRenderables makes room for n more nodes
  // beyond the holes there are.
  s32 addRenderable(Space& node);
  void removeRenderable(Space& node);
  void reserveRenderables(s32 n);

  // --- Cameras: add answers the camera's position, appending it when it is
  // new; remove closes the gap (nothing when it is absent).
  s32 add(Camera& camera);
  void remove(Camera& camera);

  // --- Lights, in addition order: add appends (no duplicate test); remove
  // takes out the first occurrence (nothing when it is absent).
  void add(Light& light);
  void remove(Light& light);

  // --- Per-frame resources (a set).
  void addUpdateable(UpdateableGraphicsResource& resource);
  void removeUpdateable(UpdateableGraphicsResource& resource);
  // Refreshes every per-frame resource; call once per frame before render.
  void updateOn(GraphicsContext& context);

  // --- Every surface of every listed renderable, then every per-frame
  // resource: uploaded to a context, removed from it, or queued for a
  // deferred upload.
  void upload(GraphicsContext& context, bool freeMainMemory);
  void removeFrom(GraphicsContext& context);
  void addTo(UploadRepository& repository);

  // --- Rendering. render sets the active camera on the drawing helper (the
  // explicit camera, else the camera at activeCameraIndex, else the helper
  // keeps its camera), then render_. preRender brings the graphics
  // context's cached states back in line with OpenGL and sets depth test,
  // depth writes and back-face culling.
  void render(Graphics& graphics, const RenderFlags& flags);
  void render_(Graphics& graphics, const RenderFlags& flags);
  void preRender(Graphics& graphics, const RenderFlags& flags);

  // --- Settings.
  bool cullingEnabled() const { return m_cullingEnabled; }
  // Off: every renderable counts as fully inside.
  void setCullingEnabled(bool enabled) { m_cullingEnabled = enabled; }
  u32 depthSortAll() const { return m_depthSortAll; }
  void setDepthSortAll(u32 value) { m_depthSortAll = value; }
  Camera* activeCamera() const { return m_activeCamera; }
  void setActiveCamera(Camera* camera) { m_activeCamera = camera; }
  s32 activeCameraIndex() const { return m_activeCameraIndex; }
  void setActiveCameraIndex(s32 index) { m_activeCameraIndex = index; }

  // --- Contents, for the application and tests.
  const DynamicArray<Space*>& renderables() const { return m_renderables; }
  const DynamicArray<u8>& renderableFlags() const { return m_renderableFlags; }
  // The three matrices of a listed node, as last computed.
  const float* matrices(s32 position) const { return m_matrices.items() + kMatrixFloats * position; }
  const DynamicArray<RenderNode>& renderNodes() const { return m_renderNodes; }
  const DynamicArray<CameraNode>& cameras() const { return m_cameras; }
  const DynamicArray<Light*>& lights() const { return m_lights; }
  const DynamicArray<UpdateableGraphicsResource*>& updateables() const { return m_updateables; }

  // Sort-key parts. depthCode: ascending codes run from the most negative
  // view z (farthest) to the most positive; reverseDepthCode ascends from
  // the nearest point in front of the camera to the farthest.
  static u32 depthCode(float viewZ);
  static u32 reverseDepthCode(float viewZ);
  static s64 sortKey(s32 priority, u32 depthSortAll, float viewZ, u32 sortHint, s32 effectIndex, s32 position);

 private:
  void addModelNodes(Model& model, bool restricted, unsigned mask);
  void drawRuns(Graphics& graphics, const RenderFlags& flags);

  bool m_cullingEnabled = true;
  u32 m_depthSortAll = 0;
  DynamicArray<CameraNode> m_cameras;
  DynamicArray<Space*> m_renderables;
  DynamicArray<u8> m_renderableFlags;
  DynamicArray<float> m_matrices;
  DynamicArray<RenderNode> m_renderNodes;
  DynamicArray<Light*> m_lights;
  DynamicArray<UpdateableGraphicsResource*> m_updateables;
  Camera* m_activeCamera = nullptr;
  s32 m_activeCameraIndex = -1;
};

}  // namespace Fp
}  // namespace Rv
