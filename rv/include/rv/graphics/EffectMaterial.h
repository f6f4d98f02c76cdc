#pragma once
// Rv::EffectMaterial: the drawable material kind of models (type id 0x5048,
// "EffectMaterial"). It holds named parameters (colours, factors, matrices,
// textures, values that follow scene nodes and lights) and techniques made
// of passes; each pass draws with a GLSL vertex and fragment shader cut out
// of the effect text by the section filter, plus the render states of the
// pass.
//
// Life of a material: read from its model-file record (loader thread),
// resolved with its model (shader code from the model's shader-program
// collection, state blocks and the effect text from its raw data
// collection, which the effect compiler turns into GLSL code, samplers and
// pass states), bound to its textures after the texture registry's load
// pass, uploaded per graphics context (one Rv::PassParameters record per
// pass, holding the GLSL objects, attribute and uniform locations and the
// render states), drawn through the pass protocol of Rv::Material, removed
// per context, destroyed with its last reference.
//
// Render modes: bits 0 to 3 select the pass, bits 4 to 7 an entry k of the
// technique table of `defaultTechnique`, whose value is the technique used.
//
// Record (after the base record of Rv::Material; LE little-endian, BE
// big-endian, as stored):
//   4 bytes and four u32 LE, not used;
//   u32 BE sampler count; per sampler its name (u8 length and bytes), u32 BE
//     state count and that many (u32 BE id, u32 BE value);
//   u32 BE technique count; per technique its name (u8 length, 255 none).
//     An unnamed technique ends there (no passes, its table all its own
//     index, flags 0). A named one: 15 bytes (table entries 1 to 15; entry 0
//     is its own index), one byte not used, u32 BE flags, u32 BE pass count,
//     per pass its name (u8 length and bytes), u32 BE vertex program and u32
//     BE fragment program (entries of the model's shader-program
//     collection), u32 BE state block (an entry of its raw data collection);
//   u32 LE defaultTechnique;
//   u32 LE parameter count; per parameter its name (u8 length and bytes), a
//     u32 LE whose low 31 bits are the kind and whose top bit says that the
//     value follows, then the value (see Kind);
//   u32 BE source index (the effect text's entry of the raw data
//     collection; 0xFFFFFFFF none).
//
// A record is outside data and refused (the stream's error handler) when it
// ends early or when it names what cannot be: more than 128 parameters,
// more than 8 texture parameters (texture units), more than 256 techniques,
// a default technique or table entry outside the techniques, a kind 12
// parameter naming a parameter outside the list. Indices into the model's
// tables (programs, state blocks, the source, scene nodes) are checked when
// the material is resolved; one outside its table fails the load with
// Rv::LoadError.
//
// Threads: materials are read, resolved and copied on the loader thread and
// drawn and destroyed on the main thread; the shader-code pool they share is
// guarded by its own recursive mutex. Upload and drawing need the context
// current.
#include "rv/graphics/Animatable.h"
#include "rv/DynamicArray.h"
#include "rv/graphics/EffectRecords.h"
#include "rv/IString.h"
#include "rv/graphics/Material.h"
#include "rv/PureString.h"
#include "rv/graphics/ShaderParameter.h"
#include "rv/SharedPointer.h"
#include "rv/StaticArray.h"
#include "rv/String.h"
#include "rv/graphics/Texture.h"
#include "rv/Types.h"

#include <bit>

namespace Rv {

class Mutex;

namespace Fp {
class RenderNode;
}

// The objects of one pass of an effect material on one graphics context,
// and the render states it applies. Mesh renderers bind their vertex
// streams to the attribute locations and skinning matrices to
// uniforms[kJointMatrices].
struct PassParameters {
  static constexpr s32 kMaxParameters = 128;

  // Attribute locations, -1 when the program has none.
  enum Attribute : s32 {
    kPos,
    kNormal,
    kColor,  // "color", or "vcolor" when the program has no "color"
    kTex0,
    kTex1,
    kTex2,
    kTex3,
    kTex4,
    kTex5,
    kTex6,
    kTex7,
    kJointWeights,
    kJointIndices,
    kAttributeCount
  };
  // Uniform locations, -1 when the program has none.
  enum Uniform : s32 {
    kWorld,
    kWorldInverseTranspose,
    kWorldView,
    kWorldViewInverse,
    kWorldViewProjection,
    kWorldCameraPosition,
    kViewInverse,
    kViewProjection,
    kWorldViewThirdRow,
    kJointMatrices,
    kUniformCount
  };

  PassParameters();

  s16 attributes[kAttributeCount];
  s16 uniforms[kUniformCount];
  // GLSL objects; 0 for a restore pass and when compiling failed.
  u32 vertexShader = 0;
  u32 fragmentShader = 0;
  u32 program = 0;
  bool cullEnable = true;
  u8 blend = 255;             // 0 off, 1 on, 255 leave as it is
  s8 depthTest = -1;          // 0 off, positive on, negative leave
  s8 depthWrite = -1;         // 0 off, positive on, negative leave
  u32 blendFunc = 0xFFFFFFFF; // source << 16 | destination; all ones: leave
  // The uniform location of each material parameter, in parameter order.
  s16 parameterLocations[kMaxParameters];
};

// Applies a pass record's render states through the context's cache.
void setPassState(GraphicsContext& context, const PassParameters& pass);

class EffectMaterial_creator : public Material_creator {
 public:
  Material* create(InputStream& stream, ModelMeta& meta) override;
};

class EffectMaterial : public TypeInfoableDerived<0x5048, Material, EffectMaterial, EffectMaterial_creator>,
                       public Animatable {
  using Base = TypeInfoableDerived<0x5048, Material, EffectMaterial, EffectMaterial_creator>;

 public:
  static constexpr const char kTypeName[] = "EffectMaterial";
  static constexpr u32 kTypeId = 0x5048;
  static constexpr s32 kMaxParameters = PassParameters::kMaxParameters;
  static constexpr s32 kMaxTechniques = 256;
  // Texture parameters take texture units 0 upwards, in parameter order.
  static constexpr s32 kMaxTextureUnits = 8;
  // Technique flags.
  static constexpr u32 kRestorePass = 0x1;   // the last pass only resets states
  static constexpr u32 kTransparent = 0x2;   // bit 1 of sceneRenderPriority
  // Below this absolute "alpha" value the material draws nothing.
  static constexpr float kAlphaThreshold = 0.001f;
  static constexpr u32 kNoSource = 0xFFFFFFFF;

  // Parameter kinds, and what their value is.
  enum Kind : u32 {
    kFloat = 0,          // 0 and 1: one float
    kFloat1 = 1,
    kFloat4 = 2,         // four floats
    kMatrix3x4 = 3,      // 3 and 4: twelve floats
    kMatrix3x4b = 4,
    kMatrix4x4 = 5,      // 5 and 6: sixteen floats
    kMatrix4x4b = 6,
    kFlag = 7,           // 1.0 when its value is present in the record
    kTexture = 8,        // a texture file name
    kNodeZAxis = 9,      // a scene node: its world Z axis
    kLightColor = 10,    // a light: its colour times its intensity
    kNodePosition = 11,  // a scene node: its world position
    kLightColorScaled = 12,  // a light and another parameter scaling it
    kFloat2 = 13,        // two floats
    kFloat3 = 14,        // three floats
  };

  using State = EffectState;
  using Sampler = EffectSampler;

  // Bytes shared through the shader-code pool: a copy takes one more count
  // of the same pooled bytes, destruction gives one back.
  class PooledCode {
   public:
    PooledCode() = default;
    explicit PooledCode(StaticArray<const u8> bytes) : m_bytes(addToPool(bytes)) {}
    PooledCode(const PooledCode& other) : m_bytes(addToPool(other.m_bytes)) {}
    PooledCode(PooledCode&& other) noexcept : m_bytes(other.m_bytes) { other.m_bytes = {}; }
    PooledCode& operator=(const PooledCode& other);
    PooledCode& operator=(PooledCode&& other) noexcept;
    ~PooledCode() { removeFromPool(m_bytes); }

    StaticArray<const u8> bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.count() == 0; }
    bool sameBytes(const PooledCode& other) const;

   private:
    StaticArray<const u8> m_bytes;
  };

  struct Pass {
    IString name;
    PooledCode vertexCode;
    DynamicArray<ShaderParameter> vertexParameters;
    PooledCode pixelCode;
    DynamicArray<ShaderParameter> pixelParameters;
    DynamicArray<State> fileStates;
    IString vertexFunction;
    IString vertexProfile;
    IString pixelFunction;
    IString pixelProfile;
    // The states applied when drawing (from the compiled effect).
    DynamicArray<State> states;
    // The record's entries of the model's collections, used when the
    // material is resolved.
    u32 vertexProgram = 0;
    u32 fragmentProgram = 0;
    u32 stateBlock = 0;
  };

  struct Technique {
    IString name;  // a null name: a placeholder without passes
    u32 flags = 0;
    u8 table[16] = {};
    DynamicArray<Pass> passes;
  };

  struct Parameter {
    IString name;
    u32 type = 0;
    // Numeric kinds; the word count by kind is valueWordCount().
    float value[16] = {};
    // Kind 8: the registry index (-1 none) until resolved, then the texture.
    s32 textureIndex = -1;
    SharedPointer<Texture> texture;
    bool resolved = false;
    // Kinds 9 to 12: the node index (-1 none) until resolved, then the node.
    s32 nodeIndex = -1;
    const Fp::RenderNode* node = nullptr;
    // Kind 12: the parameter whose first three values scale the light.
    s32 otherParameter = -1;

    // The value words that the instance hash and instance equality use: 4
    // for kind 2, 12 for 3 and 4, 16 for 5 and 6, 2 for 13, 3 for 14, else 1.
    s32 valueWordCount() const;
    // Word i of the value as stored (kinds 8 to 12: their first word is
    // the texture or node they hold, folded to 32 bits).
    u32 word(s32 i) const;
    // Whether word i holds the same as other's word i (kinds 8 to 12 compare
    // the objects they hold).
    bool sameWord(const Parameter& other, s32 i) const;
  };

  struct PoolNode {
    s32 count = 0;
    DynamicArray<u8> bytes;
  };

  // An empty material: no techniques, no parameters, no source.
  EffectMaterial();
  ~EffectMaterial() override;

  // Reads the kind's record (after the base record).
  void load_(InputStream& stream, ModelMeta& meta);

  // Material.
  void upload(GraphicsContext& context, bool freeAfterUpload) override;
  void removeFrom(GraphicsContext& context) override;
  Material* clone() const override;
  u32 sceneRenderPriority() const override;
  u32 sortHint(GraphicsContext& context, unsigned renderMode) const override;
  // Not for this kind: materials of this kind compare through their
  // prototype and instance hash (programming error).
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
  void changeReferences(const ModelMeta& from, const ModelMeta& to) override;
  u32 calculateInstanceHash() override;
  // Not for this kind (programming error).
  bool equals_(const Material& other) const override;

  // Animatable: category 0x201000 by the material's name. A float for a
  // negative index sets renderPriority (rounded); otherwise a float or a
  // bool (1.0 or 0.0) sets the parameter's first value word and a point its
  // first three, marking the instance hash dirty when a value changed.
  u32 animatableCategory() const override;
  const IString& animatableName() const override;
  void animatableSet(int parameter, bool value) override;
  void animatableSet(int parameter, float value) override;
  void animatableSet(int parameter, const Point3_float& value) override;
  using Animatable::animatableSet;

  // The index of the parameter with that name; -1, with a log message, when
  // the material has none.
  s32 getParameterIndexByName(const PureString& name) const;
  // Replaces the texture of a texture parameter (which is then resolved)
  // and marks the instance hash dirty. Other indices and kinds are ignored.
  void setParameterValue(s32 index, Texture* texture);

  // Cuts one section out of an effect's GLSL code, keeping its line
  // numbers: lines end at LF (a CR before it is dropped); "#line" lines are
  // dropped; "// RVBEGIN name" opens the section `name` (blanks, tabs, CR
  // and LF trimmed) and "// RVEND" closes it, both becoming empty lines.
  // Kept: lines inside a section named `section`, and lines outside every
  // section unless exclusive (with exclusive, only when `section` is null).
  // Every other line becomes empty; every line written ends with LF.
  static void getFilteredShaderCode(ConstString code, ConstString section, bool exclusive, String& out);

  // The process-wide pool of shader code: equal bytes are stored once and
  // counted. Empty input gives an empty result and gives nothing back.
  static StaticArray<const u8> addToPool(StaticArray<const u8> bytes);
  static void removeFromPool(StaticArray<const u8> bytes);
  // The pool's entries (read under the pool's mutex).
  static s32 poolCount();
  static const PoolNode& poolNode(s32 index);
  static Mutex& poolMutex();

  void calculatePrototypeHash();
  bool prototypeEquals(const EffectMaterial& other) const;
  // For two materials of one prototype with equal instance hashes: equal
  // value words in every parameter.
  bool instanceEquals_hashSame(const EffectMaterial& other) const;
  // The same for any material: false unless it is an effect material.
  bool instanceEquals_hashSame(const Material& other) const override;

  // The technique a render mode selects, -1 when there is none.
  s32 techniqueOf(s32 renderMode) const;
  // This context's record of a pass, null when not uploaded there.
  PassParameters* passRecord(GraphicsContext& context, s32 technique, s32 pass) const;

  DynamicArray<Sampler> fileSamplers;
  DynamicArray<Technique> techniques;
  DynamicArray<Parameter> parameters;
  s32 defaultTechnique = 0;
  s32 alphaParameter = -1;
  IString sourceText;
  IString shaderCode;
  u32 sourceIndex = kNoSource;
  DynamicArray<Sampler> samplers;
  u32 prototypeHash = 0;

 protected:
  void copyTo_(EffectMaterial& target) const;

 private:
  struct ContextData;
  void uploadParameters(GraphicsContext& context, const PassParameters& pass) const;
  // Gives the GLSL objects of the records back to the context's cache (no
  // OpenGL call) and frees the records.
  static void releaseContextData(GraphicsContext& context, void*& contextData);
};

namespace ForceLink {
// Set by the kind's static initialiser, which registers it.
extern bool effectMaterials;
}  // namespace ForceLink

class Log;
// The channel of the effect materials' messages ("effectMaterial", under
// "rv").
extern Log log_effectMaterial;

}  // namespace Rv
