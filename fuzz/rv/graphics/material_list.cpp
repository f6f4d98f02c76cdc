// A model's material list and one material library over arbitrary bytes:
// either both read, or the read unwinds with Rv::LoadError. Every library
// entry is one of the list's materials, and once the tables let go,
// cleanup leaves no material alive. One kind is registered besides the
// abstract root: the base record followed by one u32 (type id 0x5FF0).
#include "rv/ErrorHandler.h"
#include "rv/graphics/MaterialLib.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/ModelMeta.h"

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
  FuzzMaterial(Rv::InputStream& stream, Rv::ModelMeta& meta) : TypeInfoableDerived(stream, meta) {
    value = stream.fread_le_u32();
    ++live;
  }
  ~FuzzMaterial() override { --live; }
  void upload(Rv::GraphicsContext&, bool) override {}
  void removeFrom(Rv::GraphicsContext&) override {}
  Rv::Material* clone() const override { return nullptr; }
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

bool registered = (FuzzMaterial::staticTypeInfo(), Rv::TypeInfo::update(), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF || !registered) return 0;
  Rv::MemoryInputStream stream(data, s32(size));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  {
    Rv::ModelMeta meta{Rv::PureString("models/")};
    Rv::MaterialLib lib;
    try {
      meta.load_(stream);
      lib.load(stream, meta);
    } catch (const Rv::LoadError&) {
    }
    for (const auto& material : lib.materials) {
      if (material && meta.index(*material) < 0) std::abort();
    }
  }
  Rv::materialRepository.cleanup();
  if (live != 0 || Rv::materialRepository.nNodes() > 0x100000) std::abort();
  return 0;
}
