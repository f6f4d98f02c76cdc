// Lamps light only themselves: each lamp drives private copies of its
// surfaces' materials, on a mesh of its own when other nodes show the same
// one, so a lamp that lights up leaves the model's material, and every
// other node showing it, as they were.
#include "Table/Light.h"
#include "Table/PlayTable.h"

#include "TableFixtures.h"

#include "support/TableHostDoubles.h"

#include "rv/SharedPointer.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

const char* kLamps = R"(
material glass raw 0x5FF0 data 03000000
material lampA raw 0x5FF0 data 01000000
node root {
  node playfield {
    node insertA {
      mesh one.obj
    }
    node insertB {
      mesh other.obj
    }
    node insertC {
      mesh one.obj
    }
    node pair {
      mesh bulb.obj
    }
  }
  node bulbA {
    mesh bulb.obj
  }
  node bulbB {
    mesh bulb.obj
  }
}
)";

const char* kOneObj = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl glass\nf 1 2 3\n";
const char* kOtherObj = "v 0 0 0\nv 2 0 0\nv 0 0 2\nusemtl glass\nf 1 2 3\n";
const char* kBulbObj = "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl glass\nf 1 2 3\nusemtl lampA\nf 1 3 2\n";

// The model with every surface showing one of two shared effect
// materials (each driving "amount"), named as the model's.
struct LampTable {
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::PlayTable table{&info, env};
  Rv::SharedPointer<Rv::EffectMaterial> glass{material("glass")};
  Rv::SharedPointer<Rv::EffectMaterial> lamp{material("lampA")};

  static Rv::EffectMaterial* material(const char* name) {
    auto* m = new Rv::EffectMaterial;
    m->name.set(Rv::PureString(name));
    Rv::EffectMaterial::Parameter p;
    p.name = Rv::IString("amount");
    m->parameters.add(p);
    return m;
  }

  LampTable() {
    EXPECT_TRUE(rvtest::loadModel(
        table.playfield(),
        rvtest::modelBytes(kLamps, {{"one.obj", kOneObj}, {"other.obj", kOtherObj}, {"bulb.obj", kBulbObj}})));
    for (Rv::Fp::Space* node : table.playfield().spaces()) {
      Rv::Fp::Renderable* r = node->renderable();
      for (s32 i = 0; r && i < r->nSurfaces(); ++i) {
        const bool isLamp = r->surface(i)->material()->name.view().startsWith("lamp");
        r->surface(i)->setMaterial(isLamp ? static_cast<Rv::Material&>(*lamp) : *glass);
      }
    }
  }
  Rv::Fp::Space& node(const char* name) { return *table.playfield().findSpaceByName(Rv::PureString(name)); }
  Rv::Material* shown(const char* name, s32 surface = 0) { return node(name).renderable()->surface(surface)->material(); }
  static float amount(Rv::Material* m) { return static_cast<Rv::EffectMaterial*>(m)->parameters[0].value[0]; }
};

// Lights the lamp fully (a steady pattern of a controller of its own).
void light(Table::Light1& lamp, Table::SimpleLightController& controller) {
  controller.lights.add(&lamp);
  controller.initialize();
  controller.setFlashing(0, 1.0f, 1.0f, 0, true, 0.0f, true);
  lamp.process(1.0f / 60.0f);
}

TEST(LampCopies, ALitLampLightsNothingElse) {
  struct Case {
    const char* what;
    const char* lit;
    const char* other;
    bool sharedMesh;  // the two nodes show one mesh
  } cases[] = {
      {"playfield inserts of two meshes sharing a material", "insertA", "insertB", false},
      {"playfield inserts showing one mesh", "insertA", "insertC", true},
      {"bulbs showing one mesh, their lamp surfaces sharing a material", "bulbA", "bulbB", true},
  };
  for (const Case& c : cases) {
    LampTable t;
    if (c.sharedMesh) t.node(c.other).setRenderable(t.node(c.lit).renderable());
    Table::Light1 lit, other;
    ASSERT_TRUE(t.table.add(Rv::PureString(c.lit), lit)) << c.what;
    ASSERT_TRUE(t.table.add(Rv::PureString(c.other), other)) << c.what;
    ASSERT_FALSE(t.table.loadFailed()) << c.what;
    EXPECT_NE(t.node(c.lit).renderable(), t.node(c.other).renderable()) << c.what;

    Table::SimpleLightController controller;
    light(lit, controller);
    const s32 surface = std::string(c.lit).rfind("bulb", 0) == 0 ? 1 : 0;
    Rv::Material* mine = t.shown(c.lit, surface);
    Rv::Material* theirs = t.shown(c.other, surface);
    EXPECT_NE(mine, theirs) << c.what;
    EXPECT_FLOAT_EQ(LampTable::amount(mine), 1.0f) << c.what;
    EXPECT_FLOAT_EQ(LampTable::amount(theirs), 0.0f) << c.what;
    EXPECT_FLOAT_EQ(LampTable::amount(t.glass.get()), 0.0f) << c.what;
    EXPECT_FLOAT_EQ(LampTable::amount(t.lamp.get()), 0.0f) << c.what;
    // The copy keeps the material's name.
    EXPECT_EQ(mine->name.view(), theirs->name.view()) << c.what;
  }
}

using rvtest::RecordingLamp;

TEST(LampCopies, SurfacesOfOneMaterialShareTheLampsCopy) {
  LampTable t;
  // Both surfaces of a playfield lamp show glass: one copy, on both, and
  // the lamp drives it once.
  t.node("pair").renderable()->surface(1)->setMaterial(*t.glass);
  RecordingLamp pair;
  ASSERT_TRUE(t.table.add(Rv::PureString("pair"), pair));
  EXPECT_NE(pair.first, t.glass.get());
  EXPECT_EQ(pair.second, nullptr);
  EXPECT_EQ(t.shown("pair", 0), pair.first);
  EXPECT_EQ(t.shown("pair", 1), pair.first);

  // Off the playfield: the surfaces named "lamp..." only; the glass
  // surface keeps the shared material.
  LampTable u;
  RecordingLamp bulb;
  ASSERT_TRUE(u.table.add(Rv::PureString("bulbA"), bulb));
  EXPECT_EQ(u.shown("bulbA", 0), u.glass.get());
  EXPECT_EQ(u.shown("bulbA", 1), bulb.first);
  EXPECT_NE(bulb.first, u.lamp.get());
  EXPECT_EQ(bulb.second, nullptr);
}

}  // namespace
