// Lamps drive their node's lamp material: the value written into the first
// of "additiveAmount", "amount" and "alpha" the material has, the fade, the
// intensity, and the node hidden while an autoHide lamp is dark. The model
// is written by the model writer with effect materials, as modelpack does.
#include "LampRig.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>
#include "support/TestPaths.h"

namespace {

using namespace lamptest;

// Three lamp materials, each with one of the driven parameters (and the
// effect's own "alpha" after it where it is not the driven one).
const char* kMaterials =
    "material lampAdd effect lamp.fx\nparam additiveAmount float 0.5\nparam alpha float 1\n"
    "material lampAmount effect lamp.fx\nparam amount float 0.5\nparam alpha float 1\n"
    "material lampAlpha effect lamp.fx\nparam alpha float 0.5\n";

// The driven parameter's value of the node's lamp material.
float materialValue(LampTable& t, const char* node) {
  Rv::Fp::Space* space = t.host.playfield().findSpaceByName(Rv::PureString(node));
  EXPECT_NE(space, nullptr);
  if (!space || !space->renderable()) return -1.0f;
  auto* m = dynamic_cast<Rv::EffectMaterial*>(space->renderable()->surface(0)->material());
  EXPECT_NE(m, nullptr);
  if (!m) return -1.0f;
  const s32 p = ::Table::Light1::drivenParameter(*m);
  EXPECT_GE(p, 0);
  return p < 0 ? -1.0f : m->parameters[p].value[0];
}

bool visible(LampTable& t, const char* node) {
  return t.host.playfield().findSpaceByName(Rv::PureString(node))->isVisible();
}

TEST(LampMaterials, TheLampsLevelTimesItsIntensityIsWrittenIntoItsMaterial) {
  LampTable t;
  ASSERT_TRUE(t.buildModel({{"add", {0, 0, 0}, "lampAdd"}, {"amount", {1, 0, 0}, "lampAmount"},
                            {"alpha", {2, 0, 0}, "lampAlpha"}},
                           kMaterials, {{"lamp.fx", std::string(RV_SOURCE_DIR) + "/data/effects/lamp_additive.fx"}}));
  ASSERT_TRUE(t.parse(classes(),
                      "a = obj(0, \"A\")\na.geometry = \"add\"\na.onTime = 0.25\na.offTime = 0.5\n"
                      "b = obj(0, \"B\")\nb.geometry = \"amount\"\nb.onTime = 0\nb.autoHide = False\n"
                      "c = obj(0, \"C\")\nc.geometry = \"alpha\"\nc.onTime = 0\nc.offTime = 0\n"
                      "x = obj(1, \"X\")\nx.Lamp_0 = a\nx.Lamp_1 = b\nx2 = obj(10, \"X2\")\nx2.Lamp_0 = x\nx2.Lamp_2 = c\n"
                      "lit = obj(7, \"lit\")\nlit.count = 0\nctl = obj(2, \"Ctl\")\nctl.lamplist = x2\nctl.prg = lit\n"));
  t.initialize();
  EXPECT_FALSE(t.host.loadFailed()) << std::string(t.host.loadFailure().data(), size_t(t.host.loadFailure().length()));
  for (VTLight* l : {t.object<VTLight>("A"), t.object<VTLight>("B"), t.object<VTLight>("C")}) {
    EXPECT_TRUE(l->IsBound());
  }
  // Frame 1: every lamp dark; the autoHide nodes hidden.
  t.frame(0.0625f);
  EXPECT_EQ(materialValue(t, "add"), 0.0f);
  EXPECT_EQ(materialValue(t, "amount"), 0.0f);
  EXPECT_EQ(materialValue(t, "alpha"), 0.0f);
  EXPECT_FALSE(visible(t, "add"));
  EXPECT_TRUE(visible(t, "amount"));
  EXPECT_FALSE(visible(t, "alpha"));
  // Lit: instant lamps at their intensity 1.4, the faded one on its way.
  activate(t, "Ctl");
  t.frame(0.0625f);
  EXPECT_FLOAT_EQ(materialValue(t, "amount"), 1.4f);
  EXPECT_FLOAT_EQ(materialValue(t, "alpha"), 1.4f);
  EXPECT_FLOAT_EQ(materialValue(t, "add"), 0.25f * 1.4f);
  t.frame(0.0625f);
  EXPECT_FLOAT_EQ(materialValue(t, "add"), 0.5f * 1.4f);  // half faded
  EXPECT_TRUE(visible(t, "add"));
  EXPECT_TRUE(visible(t, "alpha"));
  // A new intensity shows at the next frame without a fade.
  const f32 two = 2.0f;
  EXPECT_TRUE(LampTable::call(t.object<VTLight>("B"), "setIntensity", &two));
  t.frame(0.0625f);
  EXPECT_FLOAT_EQ(materialValue(t, "amount"), 2.0f);
  // Off: the fade down at 1 / offTime.
  off(t, "Ctl");
  t.frame(0.0625f);
  EXPECT_FLOAT_EQ(materialValue(t, "add"), (0.75f - 0.125f) * 1.4f);
  EXPECT_FLOAT_EQ(materialValue(t, "alpha"), 0.0f);
  EXPECT_FALSE(visible(t, "alpha"));
}

}  // namespace
