#pragma once
// Rv::ModelComponentCollection_ShaderProgram (0xB200): the GLSL programs of
// a model's effect materials, each its code and its parameter records.
//
// Record (little-endian): u32 entry count; per entry: u32 code length and
// the code bytes, u32 parameter count, per parameter its name (u8 length,
// 255 none), six u32 words and two u32 that are not used; after an entry's
// parameters one u32 that is not used. The record is outside data: lists
// grow as their elements arrive, so a corrupt count runs into the end of
// the data (the stream's error handler) instead of claiming memory.
#include "rv/DynamicArray.h"
#include "rv/graphics/ModelComponent.h"
#include "rv/graphics/ShaderParameter.h"
#include "rv/StaticArray.h"

namespace Rv {

struct ModelComponent_ShaderProgram {
  DynamicArray<u8> code;
  DynamicArray<ShaderParameter> parameters;
};

class ModelComponentCollection_ShaderProgram_creator : public Fp::ModelComponent_creator {
 public:
  Fp::ModelComponent* create() override;
  Fp::ModelComponent* create(InputStream& stream, ModelMeta& meta) override;
};

class ModelComponentCollection_ShaderProgram
    : public TypeInfoableDerived<0xB200, Fp::ModelComponent, ModelComponentCollection_ShaderProgram,
                                 ModelComponentCollection_ShaderProgram_creator> {
 public:
  static constexpr char kTypeName[] = "ModelComponentCollection_ShaderProgram";

  ModelComponentCollection_ShaderProgram() = default;
  void load_(InputStream& stream, ModelMeta& meta);

  // Appends copies unless an entry has the same code bytes and an equal
  // parameter list (same count, pairwise ShaderParameter::equals). Returns
  // the entry's index.
  s32 add(StaticArray<const u8> code, StaticArray<const ShaderParameter> parameters);
  // Nothing to enter.
  void addTo(ModelMeta& meta) override;

  const DynamicArray<ModelComponent_ShaderProgram>& entries() const { return m_entries; }

 private:
  DynamicArray<ModelComponent_ShaderProgram> m_entries;
};

namespace ForceLink {
// Set by the collection's static initialiser, which registers its kind.
extern bool shaderProgramCollection;
}  // namespace ForceLink

}  // namespace Rv
