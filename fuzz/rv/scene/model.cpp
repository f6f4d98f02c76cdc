// Model files over arbitrary bytes: a file either loads, or the read
// unwinds with Rv::LoadError and leaves the model empty. A loaded model's
// nodes give world matrices and visibility, every named node is found by
// name through the name index, and a copy with cloned materials has the
// same nodes; once everything lets go no material stays alive. The
// application loader reads half of each state block. Skinned models are
// posed through their joints and picked. Besides the library's
// node kinds one material kind is registered: the base record followed by
// one u32 (type id 0x5FF0).
#include "rv/ErrorHandler.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Processable.h"
#include "rv/MemoryInputStream.h"
#include "rv/Quaternion.h"
#include "rv/scene/GeneralMesh.h"
#include "rv/scene/Joint.h"
#include "rv/scene/Model.h"
#include "rv/scene/MultiStreamSkeletalMesh.h"
#include "rv/scene/Transformable_Mesh.h"
#include "rv/scene/Space.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class FuzzMaterial_creator : public Rv::Material_creator {
 public:
  Rv::Material* create(Rv::InputStream& stream, Rv::ModelMeta& meta) override;
};

int live = 0;

class FuzzMaterial : public Rv::TypeInfoableDerived<0x5FF0, Rv::Material, FuzzMaterial, FuzzMaterial_creator> {
 public:
  static constexpr const char kTypeName[] = "FuzzMaterial";
  FuzzMaterial() { ++live; }
  FuzzMaterial(Rv::InputStream& stream, Rv::ModelMeta& meta) : TypeInfoableDerived(stream, meta) {
    value = stream.fread_le_u32();
    ++live;
  }
  ~FuzzMaterial() override { --live; }
  void upload(Rv::GraphicsContext&, bool) override {}
  void removeFrom(Rv::GraphicsContext&) override {}
  Rv::Material* clone() const override {
    auto* copy = new FuzzMaterial();
    copyTo_(*copy);
    copy->value = value;
    return copy;
  }
  u32 sceneRenderPriority() const override { return 0; }
  s32 nPasses(Rv::GraphicsContext&) const override { return 0; }
  s32 begin(Rv::GraphicsContext&, s32) const override { return 0; }
  Rv::PassParameters_* beginPass(Rv::GraphicsContext&, s32) const override { return nullptr; }
  void setPass(Rv::Graphics&, Rv::PassParameters_*, const float*, unsigned) const override {}
  void endPass(Rv::GraphicsContext&, s32) const override {}
  void end(Rv::GraphicsContext&, s32) const override {}
  bool equals_(const Rv::Material& other) const override { return equals__(other); }
  u32 value = 0;
};

Rv::Material* FuzzMaterial_creator::create(Rv::InputStream& stream, Rv::ModelMeta& meta) {
  return new FuzzMaterial(stream, meta);
}

class HalfReader : public Rv::Fp::ModelAppLoader {
 public:
  void load(Rv::Fp::Space&, int size, Rv::InputStream& stream) override {
    u8 scratch[256];
    for (int left = size / 2; left > 0;) {
      const int n = left < 256 ? left : 256;
      stream.fread(scratch, n);
      left -= n;
    }
  }
};

bool registered = (FuzzMaterial::staticTypeInfo(), Rv::TypeInfo::update(), true);

void check(const Rv::Fp::Model& model) {
  for (Rv::Fp::Space* node : model.spaces()) {
    node->getWorldMatrix();
    node->isVisibleInTree();
  }
}

// General meshes: every surface's modifiers deform a working copy, and
// a segment is picked against the mesh.
void exerciseGeneralMeshes(const Rv::Fp::Model& model) {
  for (Rv::Fp::Space* node : model.spaces()) {
    auto* meshNode = dynamic_cast<Rv::Fp::Transformable_Mesh*>(node);
    auto* mesh = meshNode ? dynamic_cast<Rv::Fp::GeneralMesh*>(meshNode->mesh()) : nullptr;
    if (!mesh) continue;
    for (s32 i = 0; i < mesh->nSurfaces(); ++i) {
      Rv::Fp::GeneralMeshSurface working;
      mesh->generalSurface(i).applyModifiers(working);
    }
    const Rv::Fp::RenderableSurface* hit = nullptr;
    mesh->intersectSegmentMin(*node, {-1, -1, -1}, {3, 3, 3}, hit);
  }
}

// Skinned models: every joint is turned and moved through its skeleton's
// animation setters, then every skinned mesh gives its bounds and is picked
// along a segment through its bounding sphere (CPU skinning).
void skin(const Rv::Fp::Model& model) {
  for (Rv::Fp::Space* node : model.spaces()) {
    if (!node->isKindOf<Rv::Fp::Joint>()) continue;
    auto* joint = static_cast<Rv::Fp::Joint*>(node);
    Rv::Fp::Skeleton* skeleton = joint->skeleton();
    if (!skeleton) continue;
    const int parameter = joint->jointIndex() * 4;
    skeleton->animatableSet(parameter, Rv::Quaternion_float{0.0f, 0.6f, 0.0f, 0.8f});
    skeleton->animatableSet(parameter + 1, 0.25f);
    skeleton->update();
    node->getWorldMatrix();
  }
  for (Rv::Fp::Space* node : model.spaces()) {
    auto* mesh = dynamic_cast<Rv::MultiStreamSkeletalMesh*>(node->renderable());
    if (!mesh) continue;
    Rv::BoundingSphere_float sphere;
    mesh->getBoundingSphere(*node, sphere);
    const Rv::Fp::RenderableSurface* hit = nullptr;
    mesh->intersectSegmentMin(*node, sphere.centre + Rv::Vector3_float(0, 0, 10), Rv::Vector3_float(0, 0, -20), hit);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x10000 || !registered) return 0;
  {
    Rv::MemoryInputStream stream(data, s32(size));
    stream.setErrorHandler(&Rv::throwingErrorHandler);
    Rv::Fp::Model model;
    HalfReader loader;
    bool loaded = true;
    try {
      model.loadWithHeader("fuzz/model.rvm", stream, &loader, nullptr);
    } catch (const Rv::LoadError&) {
      loaded = false;
    }
    if (!loaded) {
      if (!model.spaces().isEmpty() || model.root()) std::abort();
    } else {
      check(model);
      exerciseGeneralMeshes(model);
      skin(model);
      model.buildNameIndex();
      for (Rv::Fp::Space* node : model.spaces()) {
        if (node->name().isNull()) continue;
        const Rv::Fp::Space* found = model.findSpaceByName(node->name());
        if (!found || !(found->name() == node->name())) std::abort();
      }
      // The processables (particle effects) step and restart.
      for (Rv::Fp::Processable* p : model.processables()) {
        p->process(1.0f / 60.0f);
        p->process(0.5f);
        p->reset();
      }
      Rv::Fp::Model copy;
      model.copyTo(copy, 1, true);
      if (copy.spaces().count() != model.spaces().count()) std::abort();
      check(copy);
      skin(copy);
      Rv::Fp::Model own;
      model.copyTo(own, 4, true);
      for (Rv::Fp::Processable* p : own.processables()) p->process(0.25f);
    }
  }
  Rv::materialRepository.cleanup();
  if (live != 0) std::abort();
  return 0;
}
