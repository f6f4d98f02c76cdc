// Table state streams over arbitrary bytes, read into a fixture table (a
// small playfield with a floor, two animation players on one node, a lamp
// under a controller, a toy) standing in its own mid-play state: a stream
// either loads, or it is refused and the table's state is byte for byte
// what it was. With the environment
// variable TABLE_STATE_SEED set, the fixture's own state is written to that
// file (the seed corpus is made so).
#include "Table/Light.h"
#include "Table/PlayTable.h"
#include "Table/Rozir.h"

#include "lib/ModelWriter.h"
#include "lib/RvaWriter.h"
#include "support/MaterialDoubles.h"

#include "rv/ArrayOutputStream.h"
#include "rv/ErrorHandler.h"
#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"
#include "rv/TypeInfo.h"
#include "rv/UploadRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* kModel = R"(
material m raw 0x5FF0 data 07000000
node root {
  node arm {
    translate 0.5 0 0
  }
  node cam {
  }
  node toy_00 {
    mesh floor.obj
  }
  node floor {
    mesh floor.obj
    collision floor.obj material 2
  }
}
)";
const char* kFloor = "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nusemtl m\nf 1 3 2\nf 1 4 3\n";

std::vector<u8> modelBytes() {
  RvTools::ModelDescription model;
  std::string error;
  auto read = [](const std::string&, std::string& bytes) {
    bytes = kFloor;
    return true;
  };
  std::vector<u8> bytes;
  if (!RvTools::parseModelText(kModel, read, model, error) || !RvTools::writeModel(model, bytes, error)) std::abort();
  return bytes;
}

std::vector<u8> animationBytes(float offset) {
  RvTools::RvaAnimation a;
  a.length = 100.0f;
  a.rate = 20.0f;
  a.addClip("run", 10.0f, 40.0f);
  a.addNamedNode(0x200000, "arm", 12, RvTools::RvaChannel::linearFloat({{0.0f, offset}, {100.0f, 100.0f + offset}}));
  std::vector<u8> bytes;
  std::string error;
  if (!RvTools::writeRva(a, bytes, error)) std::abort();
  return bytes;
}

struct Fixture {
  Table::TableEnvironment environment;
  TableInfo info;
  Table::PlayTable table{&info, environment};
  Rv::LoadRepository loads;
  Rv::SharedPointer<Rv::EffectMaterial> material{new Rv::EffectMaterial};
  Table::Light1 lamp;
  Table::SimpleLightController controller;
  Table::Rozir toy;
  Rv::UploadRepository upload;

  Fixture() {
    rvtest::registerTestMaterial();
    Rv::TypeInfo::update();
    table.addToLoadRepository(loads, "table.rvm", "score.rvm", "gui/");
    Table::AnimationPlayer* a = table.addAnimationPlayer("a");
    Table::AnimationPlayer* b = table.addAnimationPlayer("b");
    const std::vector<u8> model = modelBytes();
    Rv::MemoryInputStream in(model.data(), s32(model.size()));
    table.playfield().loadableLoad("table.rvm", in, nullptr);
    for (auto [player, offset] : {std::pair{a, 0.0f}, std::pair{b, 1000.0f}}) {
      const std::vector<u8> bytes = animationBytes(offset);
      Rv::MemoryInputStream anim(bytes.data(), s32(bytes.size()));
      player->animation().loadableLoad("a.rva", anim, nullptr);
    }
    Rv::EffectMaterial::Parameter p;
    p.name = Rv::IString("amount");
    material->parameters.add(p);
    p.name = Rv::IString("textureSampler");
    p.type = Rv::EffectMaterial::kTexture;
    material->parameters.add(p);
    lamp.setMaterial(*material);
    controller.lights.add(&lamp);
    controller.initialize();
    table.add(lamp);
    table.add(controller);
    table.playfield().findSpaceByName("toy_00")->renderable()->surface(0)->setMaterial(*material);
    table.add(toy);
    toy.addGeometry("toy", 1, 0.0f, 10.0f, true);
    table.initialize();
    toy.initialize_(upload);
    // Mid-play: a flashing lamp, a toy and a player running.
    controller.setRunningLight_idx(0.05f, 0.1f, -1, true, 0.0f, true);
    toy.setVisibleGeometry(0);
    toy.play(0);
    b->playClip(0);
    a->playClip(0, 0.2f);
    bool stepped = false, frozen = false;
    for (int i = 0; i < 5; ++i) table.Table::process(1.0f / 60.0f, false, stepped, frozen);
  }
  std::string state() {
    Rv::ByteArrayOutputStream out;
    table.getState(out);
    return std::string(reinterpret_cast<const char*>(out.bytes().items()), size_t(out.bytes().count()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  static bool seeded = [] {
    if (const char* path = std::getenv("TABLE_STATE_SEED")) {
      const std::string bytes = fixture.state();
      if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
    }
    return true;
  }();
  (void)seeded;
  // The fixture's state once read back (a load ends the blend that was
  // running): reading it again gives it again.
  static const std::string seed = [] {
    const std::string first = fixture.state();
    Rv::MemoryInputStream in(first.data(), s32(first.size()));
    if (!fixture.table.loadState(in, 5)) std::abort();
    return fixture.state();
  }();
  if (size > 0x10000) return 0;
  for (s32 version : {5, 2}) {
    // From the fixture's own state each time: a stream that loads may leave
    // poses that its players would not show again, which a later refusal
    // could not tell from a change.
    Rv::MemoryInputStream own(seed.data(), s32(seed.size()));
    if (!fixture.table.loadState(own, 5) || fixture.state() != seed) std::abort();
    Rv::MemoryInputStream in(data, s32(size));
    if (!fixture.table.loadState(in, version) && fixture.state() != seed) std::abort();
  }
  return 0;
}
