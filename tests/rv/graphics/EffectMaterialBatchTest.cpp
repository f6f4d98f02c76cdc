// What lets the scene renderer batch effect materials: prototype hashes
// and prototype equality (and the registry's prototype chains built from
// them), instance hashes over the value words each kind counts, the shared
// shader-code pool; copies, reference moves and the export into a model's
// tables.
#include "rv/graphics/EffectMaterial.h"

#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/Vector3.h"
#include "support/EffectMaterialModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using rvtest::EffectModel;
using RvTools::EffectMaterialDesc;
using RvTools::EffectParameterDesc;

// Two texts with the same GLSL sections and different declarations.
const char* const kFlat =
    "// RVBEGIN vs\n"
    "attribute vec3 pos;\n"
    "void main() { gl_Position = vec4(pos, 1.0); }\n"
    "// RVEND\n"
    "// RVBEGIN fs\n"
    "precision mediump float;\n"
    "uniform vec4 tint;\n"
    "void main() { gl_FragColor = tint; }\n"
    "// RVEND\n"
    "technique t { pass p { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); } }\n";
const char* const kFlatAdditive =
    "// RVBEGIN vs\n"
    "attribute vec3 pos;\n"
    "void main() { gl_Position = vec4(pos, 1.0); }\n"
    "// RVEND\n"
    "// RVBEGIN fs\n"
    "precision mediump float;\n"
    "uniform vec4 tint;\n"
    "void main() { gl_FragColor = tint; }\n"
    "// RVEND\n"
    "technique t { pass p { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); RvBlend = add; } }\n";

EffectMaterialDesc describe(const char* text, const char* name = "m") {
  EffectMaterialDesc d;
  std::string error;
  EXPECT_TRUE(RvTools::effectMaterialFromText(text, d, error)) << error;
  d.name = name;
  d.parameters = {EffectParameterDesc::floats("tint", {1, 0, 0, 1}),  EffectParameterDesc::floats("gain", {2}),
                  EffectParameterDesc::floats("offset", {1, 2}),     EffectParameterDesc::floats("axis", {0, 0, 1}),
                  EffectParameterDesc::texture("map", "batch.rvt"), EffectParameterDesc::nodeKind("at", 11, 0)};
  return d;
}

// The pool entry holding these bytes.
const Rv::EffectMaterial::PoolNode* poolEntry(Rv::StaticArray<const u8> bytes) {
  for (s32 i = 0; i < Rv::EffectMaterial::poolCount(); ++i) {
    const Rv::EffectMaterial::PoolNode& node = Rv::EffectMaterial::poolNode(i);
    if (node.count > 0 && node.bytes.items() == bytes.items()) return &node;
  }
  return nullptr;
}

class EffectMaterialBatch : public rvtest::EffectMaterialTest {
 protected:
  // A material of its own model, resolved (scene node 0 given).
  Rv::EffectMaterial& load(const EffectMaterialDesc& desc) {
    m_models.push_back(std::make_unique<EffectModel>());
    EffectModel& model = *m_models.back();
    model.read(desc);
    model.addNodes(1);
    model.resolve();
    return model.effect();
  }
  void TearDown() override {
    m_models.clear();
    rvtest::EffectMaterialTest::TearDown();
  }
  std::vector<std::unique_ptr<EffectModel>> m_models;
};

}  // namespace

TEST_F(EffectMaterialBatch, InstanceHashCountsTheWordsOfEachKind) {
  Rv::EffectMaterial& a = load(describe(kFlat));
  Rv::EffectMaterial& b = load(describe(kFlat));
  // One prototype; the node parameters differ (each model has its own node).
  EXPECT_EQ(a.prototypeHash, b.prototypeHash);
  EXPECT_TRUE(a.prototypeEquals(b));
  EXPECT_EQ(a.prototypeIndex, b.prototypeIndex);
  b.parameters[5].node = a.parameters[5].node;
  EXPECT_EQ(a.calculateInstanceHash(), b.calculateInstanceHash());
  EXPECT_FALSE(b.instanceHashDirty);
  EXPECT_TRUE(a.instanceEquals_hashSame(b));

  struct Case {
    s32 parameter;
    s32 word;
    bool counts;
  };
  const Case cases[] = {
      {0, 3, true},   // float4: four words
      {1, 0, true},   // float: its first word
      {1, 1, false},  // ... and only that
      {2, 1, true},   // float2: two
      {2, 2, false},
      {3, 2, true},   // float3: three
      {3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << " word " << c.word);
    float& word = b.parameters[c.parameter].value[c.word];
    const float saved = word;
    word = saved + 0.5f;
    EXPECT_EQ(b.calculateInstanceHash() != a.calculateInstanceHash(), c.counts);
    EXPECT_EQ(b.instanceEquals_hashSame(a), !c.counts);
    word = saved;
  }

  // A texture swapped at run time.
  Rv::SharedPointer<Rv::PlaneTexture> texture(new Rv::PlaneTexture);
  b.setParameterValue(4, texture.get());
  EXPECT_TRUE(b.instanceHashDirty);
  EXPECT_EQ(texture->referenceCount(), 2);
  EXPECT_NE(b.calculateInstanceHash(), a.calculateInstanceHash());
  EXPECT_FALSE(b.instanceEquals_hashSame(a));
  b.setParameterValue(4, nullptr);
  EXPECT_EQ(texture->referenceCount(), 1);
  b.setParameterValue(1, texture.get());  // not a texture parameter: ignored
  EXPECT_EQ(texture->referenceCount(), 1);
}

TEST_F(EffectMaterialBatch, AnimationSettersMarkChangedValues) {
  Rv::EffectMaterial& m = load(describe(kFlat));
  EXPECT_EQ(m.animatableCategory(), 0x201000u);
  EXPECT_EQ(m.animatableName(), m.name);
  m.calculateInstanceHash();
  m.animatableSet(1, 2.0f);  // the value it has
  EXPECT_FALSE(m.instanceHashDirty);
  m.animatableSet(1, 3.0f);
  EXPECT_TRUE(m.instanceHashDirty);
  EXPECT_EQ(m.parameters[1].value[0], 3.0f);
  m.calculateInstanceHash();
  m.animatableSet(1, true);
  EXPECT_EQ(m.parameters[1].value[0], 1.0f);
  EXPECT_TRUE(m.instanceHashDirty);
  m.calculateInstanceHash();
  m.animatableSet(1, true);
  EXPECT_FALSE(m.instanceHashDirty);
  m.animatableSet(3, Rv::Point3_float(4, 5, 6));
  EXPECT_TRUE(m.instanceHashDirty);
  EXPECT_EQ(m.parameters[3].value[2], 6.0f);
  m.calculateInstanceHash();
  m.animatableSet(3, Rv::Point3_float(4, 5, 6));  // points always mark
  EXPECT_TRUE(m.instanceHashDirty);
  // Indices beyond the parameters change nothing.
  m.animatableSet(6, 1.0f);
  m.animatableSet(99, Rv::Point3_float(1, 1, 1));

  // A negative index drives the render priority, rounded.
  const struct {
    float value;
    u32 priority;
  } priorities[] = {{2.6f, 3}, {2.4f, 2}, {0.5f, 1}, {-3.0f, 0}};
  for (const auto& p : priorities) {
    m.animatableSet(-1, p.value);
    EXPECT_EQ(m.renderPriority, p.priority) << p.value;
    EXPECT_EQ(m.sceneRenderPriority(), p.priority << 2);
  }
}

// Materials with one prototype hash that are not prototype-equal get their
// own numbers and both stay in the chain; a third equal to the second takes
// its number and joins no chain.
TEST_F(EffectMaterialBatch, PrototypeChains) {
  Rv::EffectMaterial& a = load(describe(kFlat));
  Rv::EffectMaterial& b = load(describe(kFlatAdditive));
  Rv::EffectMaterial& c = load(describe(kFlatAdditive));
  EXPECT_NE(a.prototypeHash, b.prototypeHash);
  EXPECT_FALSE(a.prototypeEquals(b));
  EXPECT_TRUE(c.prototypeEquals(b));
  EXPECT_EQ(c.prototypeIndex, b.prototypeIndex);
  EXPECT_NE(a.prototypeIndex, b.prototypeIndex);

  // The same hash for all three, assigned again in registration order.
  Rv::MaterialRepository& repository = Rv::materialRepository;
  const u32 hash = 0x12345u << 9 | 0x1ABu;  // a bucket of their own
  for (Rv::EffectMaterial* m : {&a, &b, &c}) {
    m->prototypeHash = hash;
    m->prototypeIndex = -1;
    repository.nodes[m->repositoryIndex].nextInBucket = -1;
  }
  ASSERT_EQ(repository.buckets[0x1AB], -1);
  for (Rv::EffectMaterial* m : {&a, &b, &c}) repository.setPrototypeIndexOn(*m);
  EXPECT_NE(a.prototypeIndex, b.prototypeIndex);
  EXPECT_EQ(c.prototypeIndex, b.prototypeIndex);
  std::vector<s32> chain;
  for (s32 i = repository.buckets[0x1AB]; i >= 0; i = repository.nodes[i].nextInBucket) chain.push_back(i);
  EXPECT_EQ(chain, (std::vector<s32>{a.repositoryIndex, b.repositoryIndex}));
  // The bucket is handed back empty for the other tests.
  m_models.clear();
  repository.cleanup();
  EXPECT_EQ(repository.buckets[0x1AB], -1);
}

TEST_F(EffectMaterialBatch, EqualSectionsShareOnePooledCopy) {
  Rv::EffectMaterial& a = load(describe(kFlat));
  Rv::EffectMaterial& b = load(describe(kFlatAdditive));
  const Rv::StaticArray<const u8> vertex = a.techniques[0].passes[0].vertexCode.bytes();
  ASSERT_GT(vertex.count(), 0);
  EXPECT_EQ(b.techniques[0].passes[0].vertexCode.bytes().items(), vertex.items());
  const Rv::EffectMaterial::PoolNode* entry = poolEntry(vertex);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->count, 2);

  // A copy counts once more; each destruction gives one back, and the last
  // frees the bytes (the entry stays for reuse).
  std::unique_ptr<Rv::Material> copy(a.clone());
  const s32 index = s32(entry - &Rv::EffectMaterial::poolNode(0));
  EXPECT_EQ(Rv::EffectMaterial::poolNode(index).count, 3);
  copy.reset();
  m_models.clear();
  Rv::materialRepository.cleanup();
  EXPECT_EQ(Rv::EffectMaterial::poolNode(index).count, 0);
  EXPECT_TRUE(Rv::EffectMaterial::poolNode(index).bytes.isEmpty());

  // The pool's own rules.
  const u8 bytes[] = {1, 2, 3};
  const u8 same[] = {1, 2, 3};
  EXPECT_EQ(Rv::EffectMaterial::addToPool({}).count(), 0);
  const Rv::StaticArray<const u8> first = Rv::EffectMaterial::addToPool(Rv::StaticArray<const u8>(bytes, 3));
  const Rv::StaticArray<const u8> second = Rv::EffectMaterial::addToPool(Rv::StaticArray<const u8>(same, 3));
  EXPECT_EQ(first.items(), second.items());
  EXPECT_NE(first.items(), bytes);
  Rv::EffectMaterial::removeFromPool(Rv::StaticArray<const u8>(same, 3));
  Rv::EffectMaterial::removeFromPool(first);
  EXPECT_EQ(poolEntry(first), nullptr);
}

TEST_F(EffectMaterialBatch, CopiesAndReferenceMoves) {
  Rv::EffectMaterial& m = load(describe(kFlat));
  Rv::SharedPointer<Rv::PlaneTexture> texture(new Rv::PlaneTexture);
  m.setParameterValue(4, texture.get());
  std::unique_ptr<Rv::Material> copy(m.clone());
  auto& c = static_cast<Rv::EffectMaterial&>(*copy);
  EXPECT_EQ(c.repositoryIndex, -1);
  EXPECT_TRUE(c.instanceHashDirty);
  EXPECT_EQ(c.sourceIndex, Rv::EffectMaterial::kNoSource);
  EXPECT_EQ(c.prototypeIndex, m.prototypeIndex);
  EXPECT_TRUE(c.prototypeEquals(m));
  EXPECT_EQ(c.shaderCode, m.shaderCode);
  EXPECT_EQ(texture->referenceCount(), 3);
  EXPECT_EQ(c.calculateInstanceHash(), m.calculateInstanceHash());
  EXPECT_TRUE(c.instanceEquals_hashSame(m));

  // Nodes follow their index into another model's tables.
  EffectModel& from = *m_models[0];
  EffectModel to;
  to.addNodes(1);
  c.changeReferences(from.meta, to.meta);
  EXPECT_EQ(c.parameters[5].node, to.nodes[0].get());
  EXPECT_EQ(m.parameters[5].node, from.nodes[0].get());
  copy.reset();
  EXPECT_EQ(texture->referenceCount(), 2);
  m.setParameterValue(4, nullptr);
}

// A collection pass over a loaded material enters what it refers to: its
// programs, state blocks and text, its texture, itself as an animatable.
TEST_F(EffectMaterialBatch, ExportIntoModelTables) {
  Rv::EffectMaterial& m = load(describe(kFlatAdditive));
  Rv::ModelMeta meta;
  m.addTo(meta);
  ASSERT_EQ(meta.materials.count(), 1);
  EXPECT_EQ(meta.materials[0].get(), &m);
  ASSERT_EQ(meta.animatables.count(), 1);
  EXPECT_EQ(meta.animatables[0], static_cast<Rv::Animatable*>(&m));
  ASSERT_EQ(meta.textures.count(), 1);
  EXPECT_EQ(meta.textures[0], m.parameters[4].textureIndex);
  const auto* programs = static_cast<Rv::ModelComponentCollection_ShaderProgram*>(meta.findModelComponentByTypeId(0xB200));
  const auto* raw = static_cast<Rv::ModelComponentRawCollection*>(meta.findModelComponentByTypeId(0xB0FF));
  ASSERT_NE(programs, nullptr);
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(programs->entries().count(), 2);
  const Rv::EffectMaterial::Pass& pass = m.techniques[0].passes[0];
  EXPECT_EQ(programs->entries()[0].code.count(), pass.vertexCode.bytes().count());
  EXPECT_EQ(programs->entries()[1].code.count(), pass.pixelCode.bytes().count());
  // The pass's state block (RvBlend = add: two states) and the text.
  ASSERT_EQ(raw->count(), 2);
  EXPECT_EQ(raw->entry(0).count(), 16);
  EXPECT_EQ(raw->entry(1).count(), m.sourceText.length());
  // Entering it again adds nothing.
  m.addTo(meta);
  EXPECT_EQ(programs->entries().count(), 2);
  EXPECT_EQ(raw->count(), 2);
}
