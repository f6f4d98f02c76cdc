#pragma once
// Effect materials in the load tables of a model, read as the model loader
// reads them: a material list (u32 count and material records) and a
// components section (u32 count, then type id and record each), scene
// nodes entered by hand, then every material resolved. Records come from
// the effect-material writer of tools/lib.
//
// The registries are process-wide: EffectMaterialTest (the fixture) leaves
// no material and no texture entry that only the registries hold.
#include "lib/EffectMaterialWriter.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/ErrorHandler.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/graphics/ModelComponentCollection_ShaderProgram.h"
#include "rv/graphics/ModelComponentRawCollection.h"
#include "rv/scene/ModelMeta.h"
#include "rv/graphics/ToolExportedEffectMaterial.h"
#include "rv/scene/Transformable.h"
#include "rv/TypeInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rvtest {

inline void registerEffectMaterials() {
  Rv::EffectMaterial::staticTypeInfo();
  Rv::MaxDxEffectMaterial::staticTypeInfo();
  Rv::ModelComponentCollection_ShaderProgram::staticTypeInfo();
  Rv::ModelComponentRawCollection::staticTypeInfo();
  Rv::TypeInfo::update();
}

// A material list of the given records.
inline std::vector<u8> materialList(const std::vector<std::vector<u8>>& records) {
  std::vector<u8> out;
  const u32 n = u32(records.size());
  for (int i = 0; i < 4; ++i) out.push_back(u8(n >> (8 * i)));
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

class EffectModel {
 public:
  explicit EffectModel(const char* directory = "models/") : meta(Rv::PureString(directory)) {}

  // Reads the material list as plain material tables read it and the
  // components section (the throwing handler: a refused record throws
  // Rv::LoadError).
  void read(const std::vector<u8>& materials, const std::vector<u8>& components) {
    Rv::MemoryInputStream m(materials.data(), s32(materials.size()));
    m.setErrorHandler(&Rv::throwingErrorHandler);
    meta.ModelMeta::load_(m);
    Rv::MemoryInputStream c(components.data(), s32(components.size()));
    c.setErrorHandler(&Rv::throwingErrorHandler);
    const u32 count = c.fread_le_u32();
    for (u32 i = 0; i < count; ++i) meta.components.add(Rv::Fp::ModelComponent::tiCreate(c, meta));
  }
  // One material written with its components.
  void read(const RvTools::EffectMaterialDesc& desc) {
    RvTools::EffectComponents components;
    std::vector<u8> record;
    std::string error;
    ASSERT_TRUE(RvTools::writeEffectMaterial(desc, components, record, error)) << error;
    read(materialList({record}), components.componentsSection());
  }
  // Plain nodes as the model's scene nodes 0 to n-1.
  void addNodes(int n) {
    for (int i = 0; i < n; ++i) {
      nodes.push_back(std::make_unique<Rv::Fp::Transformable>());
      meta.addSpace(*nodes.back());
    }
  }
  void addNode(std::unique_ptr<Rv::Fp::Transformable> node) {
    nodes.push_back(std::move(node));
    meta.addSpace(*nodes.back());
  }
  void resolve() {
    for (const auto& material : meta.materials) {
      if (material) material->resolveReferences(meta);
    }
  }
  Rv::EffectMaterial& effect(s32 i = 0) { return static_cast<Rv::EffectMaterial&>(*meta.materials[i]); }

  Rv::tModelMeta<Rv::Fp::Tc> meta;
  std::vector<std::unique_ptr<Rv::Fp::Transformable>> nodes;
};

class EffectMaterialTest : public ::testing::Test {
 protected:
  void SetUp() override { registerEffectMaterials(); }
  void TearDown() override {
    // Names left pending load as the placeholder; then everything that only
    // the registries hold goes.
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    Rv::materialRepository.cleanup();
    Rv::bitmapRepository.cleanup();
  }
};

}  // namespace rvtest
