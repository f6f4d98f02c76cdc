#pragma once
// Table::Rozir: a playfield toy, an animated picture drawn on a few model
// nodes like a flip book. It holds several geometries (alternative
// pictures, each a set of nodes "<name>_00", "<name>_01", ...); one or none
// is visible. Node i of every geometry shows material i: material 0 is the
// material of the first geometry's first node, the others its clones.
//
// Each node of the visible geometry runs its own foreground flip book,
// started on demand (play), over an optional background flip book that
// runs all the time on the material's second sampler:
//   - background frames and a "texture2Sampler": "textureSampler" shows the
//     background frame, "texture2Sampler" the node's frame;
//   - background frames without one: "textureSampler" the node's frame;
//   - no background: both samplers (those present) the node's frame.
// A looped flip book of more than one frame cycles 1 ... last (frame 0
// shows only when a node starts); otherwise a node stops on its last frame
// and play does not restart it until its geometry is reset.
//
// State record (big-endian): visible geometry (int32); per geometry, per
// node: frame (int32), time (float), playing (1 byte); then background
// frame time, foreground frame time (floats), looped (1 byte), background
// frame (int32), background time (float). Loading shows the stored
// geometry again (its textures reapplied).
//
// It is the renderer the table's toy objects drive (ToyRenderer); the
// table binds it at its initialization (initialize_), resets it with the
// table and forgets it when it is destroyed.
#include "Table/Table.h"

#include "rv/DynamicArray.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Texture.h"

namespace Rv {

class UploadRepository;
namespace Fp {
class RenderableSurface;
class Space;
}
}  // namespace Rv

namespace Table {

class Rozir : public Toy, public ToyRenderer {
 public:
  struct Node {
    Rv::Fp::Space* node = nullptr;
    Rv::Fp::RenderableSurface* surface = nullptr;
    s32 frame = 0;
    float time = 0.0f;
    u8 playing = 0;
  };
  // A frame: its texture registry index until initialize_, then its
  // texture.
  struct Frame {
    s32 index = -1;
    Rv::SharedPointer<Rv::Texture> texture;
  };
  struct GeometryNode {
    Rv::String name;
    Rv::DynamicArray<Node> nodes;
    Rv::DynamicArray<Frame> background;
    Rv::DynamicArray<Frame> foreground;
    float backgroundFrameTime = 0.0f;
    float foregroundFrameTime = 0.0f;
    u8 looped = 0;
    s32 backgroundFrame = 0;
    float backgroundTime = 0.0f;
  };

  Rozir() = default;
  ~Rozir() override;
  Rozir(const Rozir&) = delete;
  Rozir& operator=(const Rozir&) = delete;

  // --- Description (before the table loads).
  s32 addGeometry(const Rv::PureString& name, s32 nodeCount, float backgroundRate, float foregroundRate,
                  bool looped) override;
  // A frame of the last geometry: the texture "<table path><file>",
  // registered to load with the table's textures.
  void addBackground(const Rv::PureString& file) override;
  void addForeground(const Rv::PureString& file) override;

  // --- Toy.
  void setOwner(Table& table) override { m_owner = &table; }
  void forgetOwner() override { m_owner = nullptr; }
  void process(float dt) override;
  void loadState(Rv::InputStream& in) override;
  void saveState(Rv::OutputStream& out) const override;

  // Binds nodes, materials and frame textures once the model and textures
  // are loaded. False (nothing bound) when a node is missing or node 0 has
  // no effect material (failure() names the node); true, binding nothing,
  // for a toy without nodes.
  bool initialize_(Rv::UploadRepository& upload) override;
  const Rv::String& failure() const override { return m_failure; }
  void reset() override;
  void reset(s32 geometry) override;
  void setVisibleGeometry(s32 geometry) override;
  void play(s32 node) override;
  // Set by loadState, cleared by reset().
  bool holdsLoadedState() const override { return m_loaded; }

  s32 visibleGeometry() const { return m_visible; }
  const GeometryNode& geometry(s32 i) const { return m_geometries[i]; }
  s32 geometryCount() const { return m_geometries.count(); }
  Rv::EffectMaterial* material(s32 i) const { return m_materials[i].get(); }
  s32 materialCount() const { return m_materials.count(); }
  s32 samplerIndex(s32 which) const { return m_sampler[which & 1]; }

 private:
  void addFrame(Rv::DynamicArray<Frame>& frames, const Rv::PureString& file);
  void applyTextures(const GeometryNode& g, s32 node);

  Table* m_owner = nullptr;
  Rv::DynamicArray<GeometryNode> m_geometries;
  Rv::DynamicArray<Rv::SharedPointer<Rv::EffectMaterial>> m_materials;
  s32 m_sampler[2] = {-1, -1};                          // "textureSampler", "texture2Sampler"
  Rv::SharedPointer<Rv::Texture> m_initialTexture[2];
  s32 m_visible = -1;
  bool m_bound = false;
  bool m_loaded = false;
  Rv::String m_failure;
};

}  // namespace Table
