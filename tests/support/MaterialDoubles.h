#pragma once
// A material kind for tests of the material framework, registered under the
// material family as "TestMaterial" (type id 0x5FF0, which no product kind
// uses). Its record is the base record followed by one u32 value. It counts
// live objects and calls of its hooks, and carries the two fields that
// prototype grouping asks of effect materials (a prototype hash and a key
// that decides prototype equality). Drawing through the pass protocol does
// nothing unless the test gives it a log: then begin, beginPass, endPass
// and end append "<call> <name> <mode>" lines; the number of passes, the
// priority's two low bits, the sort hint, the instance hash and the
// answer of instanceEquals_hashSame are the test's to choose; given a list,
// setPass appends the matrix block it was handed.
//
// Call rvtest::registerTestMaterial() before reading records, so that the
// registry knows the kind.
#include "rv/InputStream.h"
#include "rv/graphics/Material.h"
#include "rv/TypeInfo.h"
#include "rv/Types.h"

#include <string>
#include <vector>

namespace rvtest {

class TestMaterial_creator : public Rv::Material_creator {
 public:
  Rv::Material* create(Rv::InputStream& stream, Rv::ModelMeta& meta) override;
};

class TestMaterial : public Rv::TypeInfoableDerived<0x5FF0, Rv::Material, TestMaterial, TestMaterial_creator> {
 public:
  static constexpr const char kTypeName[] = "TestMaterial";
  static constexpr u32 kTypeId = 0x5FF0;

  TestMaterial() { ++live; }
  TestMaterial(Rv::InputStream& stream, Rv::ModelMeta& meta) : TypeInfoableDerived(stream, meta) {
    value = stream.fread_le_u32();
    ++live;
  }
  ~TestMaterial() override { --live; }

  void upload(Rv::GraphicsContext&, bool) override {}
  void removeFrom(Rv::GraphicsContext&) override {}
  Rv::Material* clone() const override {
    auto* copy = new TestMaterial;
    copyTo_(*copy);
    copy->value = value;
    return copy;
  }
  u32 sceneRenderPriority() const override { return (renderPriority << 2) | priorityBits; }
  u32 sortHint(Rv::GraphicsContext&, unsigned) const override { return hint; }
  s32 nPasses(Rv::GraphicsContext&) const override { return passCount; }
  s32 begin(Rv::GraphicsContext&, s32 mode) const override {
    note("begin", mode);
    return passCount;
  }
  Rv::PassParameters_* beginPass(Rv::GraphicsContext&, s32 mode) const override {
    note("beginPass", mode);
    return nullptr;
  }
  void setPass(Rv::Graphics&, Rv::PassParameters_*, const float* matrices, unsigned) const override {
    if (passMatrices && matrices) passMatrices->emplace_back(matrices, matrices + 48);
  }
  void endPass(Rv::GraphicsContext&, s32 mode) const override { note("endPass", mode); }
  void end(Rv::GraphicsContext&, s32 mode) const override { note("end", mode); }
  u32 calculateInstanceHash() override {
    ++hashCalculations;
    instanceHash = hashValue;
    instanceHashDirty = false;
    return instanceHash;
  }
  bool instanceEquals_hashSame(const Rv::Material& other) const override {
    const auto* test = dynamic_cast<const TestMaterial*>(&other);
    return test && test->instanceKey == instanceKey;
  }
  void resolveBitmapReferences() override { ++bitmapResolutions; }
  bool equals_(const Rv::Material& other) const override { return equals__(other); }

  bool prototypeEquals(const TestMaterial& other) const { return key == other.key; }

  void note(const char* call, s32 mode) const {
    if (!log) return;
    const std::string label = name.isNull() ? std::string() : std::string(name.data(), size_t(name.length()));
    log->push_back(std::string(call) + " " + label + " " + std::to_string(mode));
  }

  u32 value = 0;
  int bitmapResolutions = 0;
  u32 prototypeHash = 0;
  int key = 0;
  // Drawing record and choices (see the file comment).
  std::vector<std::string>* log = nullptr;
  // With a list: the 48 floats of every setPass's matrix block.
  std::vector<std::vector<float>>* passMatrices = nullptr;
  s32 passCount = 1;
  u32 priorityBits = 0;
  u32 hint = 0;
  u32 hashValue = 0;
  int hashCalculations = 0;
  int instanceKey = 0;
  static inline int live = 0;
};

inline Rv::Material* TestMaterial_creator::create(Rv::InputStream& stream, Rv::ModelMeta& meta) {
  return new TestMaterial(stream, meta);
}

inline void registerTestMaterial() {
  TestMaterial::staticTypeInfo();
  Rv::TypeInfo::update();
}

}  // namespace rvtest
