// Effect-material and tool-exported material records over arbitrary bytes:
// a material list, a components section (shader programs and raw data) and
// a count of plain scene nodes, read as a model loads them. Either the read
// and the resolution succeed, or they unwind with Rv::LoadError. Resolved
// materials are hashed, copied, exported into fresh tables and bound to
// textures; once the tables let go, cleanup leaves no material alive and
// no texture name pending.
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/EffectMaterialCompiler.h"
#include "rv/ErrorHandler.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/graphics/ModelComponentCollection_ShaderProgram.h"
#include "rv/graphics/ModelComponentRawCollection.h"
#include "rv/scene/ModelMeta.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/ToolExportedEffectMaterial.h"
#include "rv/scene/Transformable.h"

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
    Rv::ModelMeta meta{Rv::PureString("models/")};
    std::vector<std::unique_ptr<Rv::Fp::Transformable>> nodes;
    try {
      meta.load_(stream);
      const u32 components = stream.fread_le_u32();
      for (u32 i = 0; i < components; ++i) meta.components.add(Rv::Fp::ModelComponent::tiCreate(stream, meta));
      const u8 nodeCount = stream.fread_u8();
      for (u8 i = 0; i < nodeCount; ++i) {
        nodes.push_back(std::make_unique<Rv::Fp::Transformable>());
        meta.addSpace(*nodes.back());
      }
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
