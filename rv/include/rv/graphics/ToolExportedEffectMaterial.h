#pragma once
// Rv::MaxDxEffectMaterial (type id 0x5010, "MaxDxEffectMaterial"): the
// material kind that the modelling-tool exporter writes for materials that
// use an effect file in the tool: the effect text, its techniques with
// their tables, and the material's parameter values. Pass settings are not
// records of their own: the exporter writes them into the effect text as
// comment lines, which the material reads back:
//
//   //RVPASS: color "diffuse" colorAlpha "opacity" texture "map" blendFunction_add
//
// Each such line is one pass descriptor: "color", "colorAlpha" and
// "texture" name parameters (in double quotes), "blendFunction_blend" and
// "blendFunction_add" choose the blending; any other item switches the
// pass off and the 18 characters from it on are skipped (within its line).
//
// The kind is loaded, kept, copied, compared, animated and exported with
// its model; it has no drawing of its own here: uploading does nothing and
// drawing runs no pass.
//
// Record (after the base record of Rv::Material; little-endian): the effect
// text (u32 length and bytes); u32 technique count, per technique its name
// (u8 length and bytes), a u32 value and a 16-byte table; u32
// defaultTechnique; u32 parameter count, per parameter its name (u8 length
// and bytes), its kind (one byte) and by kind: 0 and 1 one u32; 2 four u32;
// 7 one byte (1 when not 0); 8 a texture file name (u8 length and bytes);
// 9, 10 and 11 one u32 (a scene node index, -1 none); 13 two u32; 14 three
// u32; every other kind nothing. The record is outside data: lists grow as
// their elements arrive and a short record goes to the stream's error
// handler; a scene node index outside the model fails its load
// (Rv::LoadError) when the material is resolved.
#include "rv/graphics/Animatable.h"
#include "rv/DynamicArray.h"
#include "rv/graphics/Material.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/graphics/Texture.h"
#include "rv/Types.h"

namespace Rv {

namespace Fp {
class RenderNode;
}

class MaxDxEffectMaterial_creator : public Material_creator {
 public:
  Material* create(InputStream& stream, ModelMeta& meta) override;
};

class MaxDxEffectMaterial
    : public TypeInfoableDerived<0x5010, Material, MaxDxEffectMaterial, MaxDxEffectMaterial_creator>,
      public Animatable {
 public:
  static constexpr const char kTypeName[] = "MaxDxEffectMaterial";
  static constexpr u32 kTypeId = 0x5010;
  // Parameter kinds (the numbering of the effect materials).
  static constexpr s32 kFloat1 = 1;
  static constexpr s32 kFloat4 = 2;
  static constexpr s32 kFlag = 7;
  static constexpr s32 kTexture = 8;
  static constexpr s32 kFirstNodeKind = 9;
  static constexpr s32 kLastNodeKind = 12;
  static constexpr s32 kFloat2 = 13;
  static constexpr s32 kFloat3 = 14;

  struct TechniqueNode {
    String name;
    u32 value = 0;
    u8 table[16] = {};
    DynamicArray<u8> pairs;  // byte pairs; the record never fills them
  };

  struct Parameter {
    String name;
    s32 type = 0;
    u32 value[16] = {};
    // Kind 8: the registry index (-1 none) until resolved, then the texture.
    s32 textureIndex = -1;
    SharedPointer<Texture> texture;
    bool resolved = false;
    // Kinds 9 to 12: the node index (-1 none) until resolved, then the node.
    s32 nodeIndex = -1;
    const Fp::RenderNode* node = nullptr;

    // Same name and kind, and equal value words by kind: 2 four words, 5
    // sixteen, 7 the flag, 12 and 13 two, 14 three, any other one (the
    // texture or node for kinds 8 to 12).
    bool operator==(const Parameter& other) const;
  };

  struct PassDesc {
    s32 blendFunction = 0;  // 0 none given, 1 blend, 2 add
    s32 enabled = 1;
    s32 colorParameter = -1;
    s32 colorAlphaParameter = -1;
    u8 reserved[4] = {255, 255, 255, 255};
    s32 textureParameter = -1;
  };

  MaxDxEffectMaterial() = default;
  ~MaxDxEffectMaterial() override = default;

  // Reads the kind's record, then the pass comments of the effect text.
  void load_(InputStream& stream, ModelMeta& meta);
  // Rebuilds `passes` from the "//RVPASS: " lines of the effect text.
  void readPassComments();
  // The first parameter with exactly that name, -1 when there is none.
  s32 parameterIndex(const PureString& parameterName) const;

  // Material. Nothing is drawn: upload and removal do nothing, begin runs
  // no pass, beginPass gives no record.
  void upload(GraphicsContext& context, bool freeAfterUpload) override;
  void removeFrom(GraphicsContext& context) override;
  Material* clone() const override;
  u32 sceneRenderPriority() const override;
  s32 nPasses(GraphicsContext& context) const override;
  s32 begin(GraphicsContext& context, s32 renderMode) const override;
  PassParameters_* beginPass(GraphicsContext& context, s32 renderMode) const override;
  void setPass(Graphics& graphics, PassParameters_* pass, const float* matrices, unsigned flags) const override;
  void endPass(GraphicsContext& context, s32 renderMode) const override;
  void end(GraphicsContext& context, s32 renderMode) const override;
  void addTo(ModelMeta& meta) override;
  using Animatable::addTo;
  void resolveReferences(ModelMeta& meta) override;
  void resolveBitmapReferences() override;
  bool equals_(const Material& other) const override;

  // Animatable: category 0x201000 by the material's name; a float sets the
  // parameter's first value word, a point its first three.
  u32 animatableCategory() const override;
  const IString& animatableName() const override;
  void animatableSet(int parameter, float value) override;
  void animatableSet(int parameter, const Point3_float& value) override;
  using Animatable::animatableSet;

  void copyTo_(MaxDxEffectMaterial& target) const;

  String effectText;
  DynamicArray<TechniqueNode> techniques;
  u32 defaultTechnique = 0;
  DynamicArray<Parameter> parameters;
  DynamicArray<PassDesc> passes;
};

namespace ForceLink {
extern bool toolExportedEffectMaterials;
}  // namespace ForceLink

}  // namespace Rv
