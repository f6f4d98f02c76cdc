#include "Table/Rozir.h"

#include "Ball/ToyRenderer.h"

#include "TableFixtures.h"

#include "support/TableHostDoubles.h"
#include "support/TestStreams.h"

#include "rv/MemoryInputStream.h"
#include "rv/UploadRepository.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Table::Rozir;

const char* kToyModel = R"(
material m raw 0x5FF0 data 07000000
node root {
  node toy_00 {
    mesh a.obj
  }
  node toy_01 {
    mesh b.obj
  }
  node alt_00 {
    mesh c.obj
  }
}
)";

// A table whose toy nodes show an effect material with one or two
// samplers, and named textures in the registry for the frames.
struct ToyFixture {
  std::vector<Rv::SharedPointer<Rv::PlaneTexture>> textures;
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::Table table{&info, env};
  Rv::SharedPointer<Rv::EffectMaterial> material{new Rv::EffectMaterial};
  Rv::UploadRepository upload;
  Rozir toy;
  std::string prefix;

  explicit ToyFixture(bool twoSamplers, const char* unique) : prefix(unique) {
    EXPECT_TRUE(rvtest::loadModel(table.playfield(), rvtest::modelBytes(kToyModel, {{"a.obj", rvtest::kFloorObj}, {"b.obj", rvtest::kFloorObj}, {"c.obj", rvtest::kFloorObj}})));
    for (const char* name : {"textureSampler", "texture2Sampler"}) {
      if (!twoSamplers && std::string(name) == "texture2Sampler") break;
      Rv::EffectMaterial::Parameter p;
      p.name = Rv::IString(name);
      p.type = Rv::EffectMaterial::kTexture;
      material->parameters.add(p);
    }
    table.playfield().findSpaceByName("toy_00")->renderable()->surface(0)->setMaterial(*material);
    table.add(toy);
  }
  ~ToyFixture() {
    for (auto& t : textures) Rv::bitmapRepository.remove(*t);
  }
  // A texture named prefix + name, registered before the toy names it.
  Rv::Texture* texture(const std::string& name) {
    for (auto& t : textures) {
      if (std::string(t->m_name.data(), size_t(t->m_name.length())) == prefix + name) return t.get();
    }
    textures.push_back(Rv::SharedPointer<Rv::PlaneTexture>(new Rv::PlaneTexture()));
    textures.back()->m_name.set(Rv::PureString((prefix + name).c_str()));
    Rv::bitmapRepository.add(*textures.back(), false);
    return textures.back().get();
  }
  void foreground(s32 n) {
    for (s32 i = 0; i < n; ++i) {
      const std::string name = "f" + std::to_string(i) + ".rvt";
      texture(name);
      toy.addForeground(Rv::PureString((prefix + name).c_str()));
    }
  }
  void background(s32 n) {
    for (s32 i = 0; i < n; ++i) {
      const std::string name = "b" + std::to_string(i) + ".rvt";
      texture(name);
      toy.addBackground(Rv::PureString((prefix + name).c_str()));
    }
  }
  Rv::Texture* sampler(s32 material, s32 which) const {
    const s32 index = toy.samplerIndex(which);
    return index < 0 ? nullptr : toy.material(material)->parameters[index].texture.get();
  }
  bool visible(const char* node) { return table.playfield().findSpaceByName(Rv::PureString(node))->isVisible(); }
};

TEST(Toys, FlipBooksLoopFromFrameOneOrStopOnTheLast) {
  struct Case {
    bool looped;
    s32 frames;
    std::vector<s32> shown;  // after each of 10 frame times
  } cases[] = {
      {true, 4, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1}},
      {false, 4, {1, 2, 3, 3, 3, 3, 3, 3, 3, 3}},
      {true, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  s32 run = 0;
  for (const Case& c : cases) {
    ToyFixture t(true, ("loop" + std::to_string(run++) + "/").c_str());
    t.toy.addGeometry("toy", 2, 0.0f, 10.0f, c.looped);
    t.foreground(c.frames);
    ASSERT_TRUE(t.toy.initialize_(t.upload));
    t.toy.setVisibleGeometry(0);
    t.toy.play(0);
    const Rozir::GeometryNode& g = t.toy.geometry(0);
    std::vector<s32> shown;
    for (s32 f = 0; f < 10; ++f) {
      t.toy.process(0.1f);
      shown.push_back(g.nodes[0].frame);
      EXPECT_EQ(t.sampler(0, 1), g.foreground[g.nodes[0].frame].texture.get());
    }
    EXPECT_EQ(shown, c.shown) << c.looped << " " << c.frames;
    EXPECT_EQ(g.nodes[1].frame, 0);  // never played
    if (!c.looped) {
      // play does not restart a finished node; a reset does.
      EXPECT_FALSE(g.nodes[0].playing);
      t.toy.play(0);
      t.toy.process(0.1f);
      EXPECT_EQ(g.nodes[0].frame, 3);
      t.toy.reset(0);
      t.toy.play(0);
      t.toy.process(0.1f);
      EXPECT_EQ(g.nodes[0].frame, 1);
    }
  }
}

TEST(Toys, NewGeometryHidesTheOldAndMaterialsFollowNodePositions) {
  ToyFixture t(true, "geo/");
  t.toy.addGeometry("toy", 2, 0.0f, 10.0f, true);
  t.foreground(2);
  t.toy.addGeometry("alt", 1, 0.0f, 10.0f, true);
  t.foreground(2);
  ASSERT_TRUE(t.toy.initialize_(t.upload));
  // Material 0 is the node's own; node 1 has a clone; the one-node
  // geometry uses material 0 only.
  ASSERT_EQ(t.toy.materialCount(), 2);
  EXPECT_EQ(t.toy.material(0), t.material.get());
  EXPECT_NE(t.toy.material(1), t.material.get());
  for (const char* n : {"toy_00", "toy_01", "alt_00"}) EXPECT_FALSE(t.visible(n)) << n;
  t.toy.setVisibleGeometry(0);
  EXPECT_TRUE(t.visible("toy_00"));
  EXPECT_TRUE(t.visible("toy_01"));
  t.toy.setVisibleGeometry(1);
  EXPECT_FALSE(t.visible("toy_00"));
  EXPECT_FALSE(t.visible("toy_01"));
  EXPECT_TRUE(t.visible("alt_00"));
  EXPECT_EQ(t.table.playfield().findSpaceByName("alt_00")->renderable()->surface(0)->material(), t.toy.material(0));
  EXPECT_EQ(t.table.playfield().findSpaceByName("toy_01")->renderable()->surface(0)->material(), t.toy.material(1));
  // Without a visible geometry play does nothing.
  t.toy.setVisibleGeometry(-1);
  EXPECT_FALSE(t.visible("alt_00"));
  t.toy.play(0);
  EXPECT_FALSE(t.toy.geometry(1).nodes[0].playing);
}

TEST(Toys, SamplerChoiceByBackgroundAndSamplers) {
  struct Case {
    bool twoSamplers;
    bool background;
    const char* first;   // what "textureSampler" shows
    const char* second;  // what "texture2Sampler" shows (two samplers only)
  } cases[] = {
      {true, true, "b0.rvt", "f0.rvt"},
      {false, true, "f0.rvt", nullptr},
      {true, false, "f0.rvt", "f0.rvt"},
      {false, false, "f0.rvt", nullptr},
  };
  s32 run = 0;
  for (const Case& c : cases) {
    ToyFixture t(c.twoSamplers, ("smp" + std::to_string(run++) + "/").c_str());
    Rv::Texture* initial = t.texture("initial.rvt");
    t.material->setParameterValue(0, initial);
    t.toy.addGeometry("toy", 1, c.background ? 5.0f : 0.0f, 10.0f, true);
    t.foreground(1);
    if (c.background) t.background(2);
    ASSERT_TRUE(t.toy.initialize_(t.upload));
    t.toy.setVisibleGeometry(0);
    EXPECT_EQ(t.sampler(0, 0), t.texture(c.first)) << run;
    if (c.second) EXPECT_EQ(t.sampler(0, 1), t.texture(c.second)) << run;
    if (c.background && c.twoSamplers) {
      // The background runs on at its own rate (0.2 s a frame).
      t.toy.process(0.25f);
      EXPECT_EQ(t.sampler(0, 0), t.texture("b1.rvt"));
      t.toy.process(0.2f);
      EXPECT_EQ(t.sampler(0, 0), t.texture("b0.rvt"));
    }
    // reset puts back what the samplers held at set-up.
    t.toy.reset();
    EXPECT_EQ(t.sampler(0, 0), initial) << run;
  }
}

u32 be32(const std::string& s, size_t at) {
  return u32(u8(s[at])) << 24 | u32(u8(s[at + 1])) << 16 | u32(u8(s[at + 2])) << 8 | u32(u8(s[at + 3]));
}
float beFloat(const std::string& s, size_t at) { return std::bit_cast<float>(be32(s, at)); }

TEST(Toys, StateRecordFieldByFieldAndReadBack) {
  ToyFixture t(true, "state/");
  t.toy.addGeometry("toy", 2, 4.0f, 10.0f, true);
  t.foreground(3);
  t.background(2);
  t.toy.addGeometry("alt", 1, 0.0f, 5.0f, false);
  t.foreground(1);
  ASSERT_TRUE(t.toy.initialize_(t.upload));
  t.toy.setVisibleGeometry(0);
  t.toy.play(1);
  t.toy.process(0.35f);
  rvtest::StringOutputStream out;
  t.toy.saveState(out);
  const std::string& s = out.text();
  ASSERT_EQ(s.size(), size_t(4 + (2 * 9 + 17) + (9 + 17)));
  EXPECT_EQ(be32(s, 0), 0u);                 // visible geometry
  EXPECT_EQ(be32(s, 4), 0u);                 // node 0: frame
  EXPECT_EQ(beFloat(s, 8), 0.0f);            //   time
  EXPECT_EQ(u8(s[12]), 0);                   //   playing
  EXPECT_EQ(be32(s, 13), 1u);                 // node 1: 0, 1, 2, then 1 again (looped)
  EXPECT_NEAR(beFloat(s, 17), 0.05f, 1e-5f);  //   time
  EXPECT_EQ(u8(s[21]), 1);                    //   playing
  EXPECT_EQ(beFloat(s, 22), 0.25f);           // background frame time
  EXPECT_EQ(beFloat(s, 26), 0.1f);            // foreground frame time
  EXPECT_EQ(u8(s[30]), 1);                    // looped
  EXPECT_EQ(be32(s, 31), 1u);                 // background frame
  EXPECT_NEAR(beFloat(s, 35), 0.1f, 1e-5f);   // background time
  EXPECT_EQ(be32(s, 39), 0u);                 // geometry 1, node 0: frame
  EXPECT_EQ(beFloat(s, 48), 0.0f);            // its background frame time (rate 0)
  EXPECT_EQ(beFloat(s, 52), 0.2f);            // its foreground frame time
  EXPECT_EQ(u8(s[56]), 0);                    // not looped

  // Read into a second toy showing the other geometry: the stored one is
  // shown with the loaded frames on its materials.
  ToyFixture u(true, "state/");
  u.toy.addGeometry("toy", 2, 4.0f, 10.0f, true);
  u.foreground(3);
  u.background(2);
  u.toy.addGeometry("alt", 1, 0.0f, 5.0f, false);
  u.foreground(1);
  ASSERT_TRUE(u.toy.initialize_(u.upload));
  u.toy.setVisibleGeometry(1);
  Rv::MemoryInputStream in(s.data(), s32(s.size()));
  u.toy.loadState(in);
  EXPECT_EQ(u.toy.visibleGeometry(), 0);
  EXPECT_FALSE(u.visible("alt_00"));
  EXPECT_TRUE(u.visible("toy_01"));
  EXPECT_EQ(u.sampler(1, 1), u.toy.geometry(0).foreground[u.toy.geometry(0).nodes[1].frame].texture.get());
  EXPECT_EQ(u.sampler(1, 0), u.toy.geometry(0).background[1].texture.get());
  rvtest::StringOutputStream again;
  u.toy.saveState(again);
  EXPECT_EQ(again.text(), s);
}

TEST(Toys, TheTableBindsResetsAndForgetsItsToys) {
  ToyFixture t(true, "host/");
  t.toy.addGeometry("toy", 2, 0.0f, 10.0f, true);
  t.foreground(3);
  // The table's initialization binds the toy, its frames queued for
  // upload with the table's.
  t.table.initialize();
  ASSERT_FALSE(t.table.loadFailed()) << t.table.loadFailure().data();
  ASSERT_EQ(t.table.uploads().nResources(), 3);
  EXPECT_EQ(t.table.uploads().resource(0), static_cast<Rv::GraphicsResource*>(t.texture("f0.rvt")));
  t.toy.setVisibleGeometry(0);
  t.toy.play(1);
  t.toy.process(0.15f);
  ASSERT_EQ(t.toy.geometry(0).nodes[1].frame, 1);

  // The table's reset resets the toy: nothing visible, parts at frame 0.
  t.table.reset(true);
  EXPECT_EQ(t.toy.visibleGeometry(), -1);
  EXPECT_FALSE(t.visible("toy_01"));
  EXPECT_EQ(t.toy.geometry(0).nodes[1].frame, 0);
  EXPECT_FALSE(t.toy.geometry(0).nodes[1].playing);

  // A renderer made by the table for the toy objects is the table's toy
  // until it is destroyed.
  std::unique_ptr<ToyRenderer> made = t.table.newToyRenderer();
  ASSERT_EQ(t.table.toys().count(), 2);
  EXPECT_EQ(t.table.toys()[1], dynamic_cast<Table::Toy*>(made.get()));
  made.reset();
  ASSERT_EQ(t.table.toys().count(), 1);
  EXPECT_EQ(t.table.toys()[0], &t.toy);
}

TEST(Toys, AToyTheTableCannotBindFailsItsLoad) {
  ToyFixture t(true, "bad/");
  t.toy.addGeometry("nosuch", 1, 0.0f, 10.0f, true);
  t.table.initialize();
  ASSERT_TRUE(t.table.loadFailed());
  const std::string failure(t.table.loadFailure().data(), size_t(t.table.loadFailure().length()));
  EXPECT_NE(failure.find("\"nosuch_00\""), std::string::npos) << failure;

  // A toy outliving its table is told it is gone.
  auto table = std::make_unique<Table::Table>(&t.info, t.env);
  Rozir loose;
  table->add(loose);
  table.reset();
  loose.reset();
  EXPECT_FALSE(loose.initialize_(t.upload));
}

}  // namespace
