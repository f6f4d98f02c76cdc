// Effect-material and tool-exported material records over arbitrary bytes:
// a material list, a components section (shader programs and raw data) and
// a count of fixed nodes for the node table, read as a model loads them.
// Either the read and the resolution succeed, or they unwind with
// Rv::LoadError. Resolved materials are hashed, copied, exported into fresh
// tables and bound to textures; once the tables let go, cleanup leaves no
// material alive and no texture name pending.
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/EffectMaterialCompiler.h"
#include "rv/ErrorHandler.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/graphics/ModelComponentCollection_ShaderProgram.h"
#include "rv/graphics/ModelComponentRawCollection.h"
#include "rv/graphics/ModelMeta.h"
#include "rv/graphics/RenderNode.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/ToolExportedEffectMaterial.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

bool setUp() {
  Rv::EffectMaterial::staticTypeInfo();
  Rv::MaxDxEffectMaterial::staticTypeInfo();
  Rv::ModelComponentCollection_ShaderProgram::staticTypeInfo();
  Rv::ModelComponentRawCollection::staticTypeInfo();
  Rv::TypeInfo::update();
  // Texture names load from an empty file system (as the placeholder).
  // Never destroyed: the file system's destructor needs the archive manager,
  // which static destruction may already have taken.
  static auto* noFiles = new Rv::SimpleMemoryFileSystem;
  Rv::fileSystem = noFiles;
  return true;
}

bool ready = setUp();

// A node that stays where it was made.
class FixedNode : public Rv::Fp::RenderNode {
 public:
  const Rv::Matrix_float& renderWorldMatrix() const override { return m_world; }

 private:
  Rv::Matrix_float m_world;
};

// Material tables with a node table, as the scene's tables have.
class NodeTables : public Rv::ModelMeta {
 public:
  using ModelMeta::ModelMeta;

  const Rv::Fp::RenderNode* renderNode(s32 index) const override {
    return index >= 0 && index < s32(nodes.size()) ? nodes[std::size_t(index)].get() : nullptr;
  }
  s32 indexOfRenderNode(const Rv::Fp::RenderNode& node) const override {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].get() == &node) return s32(i);
    }
    return -1;
  }

  std::vector<std::unique_ptr<FixedNode>> nodes;
};

void exercise(Rv::ModelMeta& meta) {
  for (const auto& material : meta.materials) {
    if (!material) continue;
    material->resolveReferences(meta);
  }
  Rv::ModelMeta collected;
  for (const auto& material : meta.materials) {
    if (!material) continue;
    material->calculateInstanceHash();
    std::unique_ptr<Rv::Material> copy(material->clone());
    copy->calculateInstanceHash();
    material->addTo(collected);
    if (auto* effect = dynamic_cast<Rv::EffectMaterial*>(material.get())) {
      const auto& c = static_cast<const Rv::EffectMaterial&>(*copy);
      if (!effect->prototypeEquals(c) || !effect->instanceEquals_hashSame(c)) std::abort();
      for (s32 mode = 0; mode < 0x100; mode += 0x11) {
        if (effect->techniqueOf(mode) >= effect->techniques.count()) std::abort();
      }
      effect->animatableSet(-1, 1.5f);
      effect->animatableSet(0, 0.25f);
      effect->sceneRenderPriority();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF || !ready) return 0;
  Rv::MemoryInputStream stream(data, s32(size));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  {
    NodeTables meta{Rv::PureString("models/")};
    try {
      meta.load_(stream);
      const u32 components = stream.fread_le_u32();
      for (u32 i = 0; i < components; ++i) meta.components.add(Rv::Fp::ModelComponent::tiCreate(stream, meta));
      const u8 nodeCount = stream.fread_u8();
      for (u8 i = 0; i < nodeCount; ++i) meta.nodes.push_back(std::make_unique<FixedNode>());
      exercise(meta);
    } catch (const Rv::LoadError&) {
    }
  }
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  Rv::materialRepository.cleanup();
  Rv::bitmapRepository.cleanup();
  Rv::effectMaterialCompiler.destroy();
  if (Rv::materialRepository.nNodes() > 0x100000) std::abort();
  for (s32 i = 0; i < Rv::materialRepository.nNodes(); ++i) {
    if (Rv::materialRepository.material(i)) std::abort();
  }
  return 0;
}
