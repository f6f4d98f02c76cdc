// Lamps rendered headless through their materials: a playfield written by
// the model writer with four lamp materials, each driven through another
// parameter ("additiveAmount", "amount", "alpha"), run by the table host and
// drawn from its camera node at four moments of a program, each frame
// compared with a golden image. Beside each frame the driven values are
// read back from the materials and the nodes' visibility is checked, so a
// golden that was regenerated over a fault still fails.
#include "LampRig.h"

#include "support/Command.h"
#include "support/HeadlessModelRender.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace lamptest;

constexpr int kWidth = 128;
constexpr int kHeight = 64;

// A lamp effect without textures: the material's "color" through the
// uniform `driven`, drawn additively (glows) or opaque (caps, which show
// dim while dark).
std::string effect(const char* driven, bool additive) {
  const std::string d = driven;
  const std::string colour = additive ? "vec4(color.rgb, color.a * " + d + ")"
                                      : "vec4(color.rgb * (0.3 + 0.5 * " + d + "), 1.0)";
  return "// RVBEGIN vs_lamp\nattribute vec3 pos;\nuniform mat4 worldViewProjection;\n"
         "void main() {\n  gl_Position = vec4(pos, 1.0) * worldViewProjection;\n}\n// RVEND\n\n"
         "// RVBEGIN fs_lamp\nprecision mediump float;\nuniform vec4 color;\nuniform float " + d + ";\n"
         "void main() {\n  gl_FragColor = " + colour + ";\n}\n// RVEND\n\n"
         "technique lamp {\n  pass glow {\n    VertexShader = compile glsl vs_lamp();\n"
         "    PixelShader = compile glsl fs_lamp();\n    RvBlend = " + std::string(additive ? "add" : "none") + ";\n"
         "    RvDepthTestEnable = true;\n    RvDepthWriteEnable = " + (additive ? "false" : "true") + ";\n"
         "    RvCullFaceEnable = false;\n  }\n}\n";
}

// glow: an orange additive glow fading in over 0.25 s and out over 0.5 s;
// cap: a green cap that stays shown while dark; flash: a blue additive
// flash through "alpha"; hide: a red cap hidden while dark. Node i covers
// x i .. i + 1, z 0 .. 1; the camera looks down on the row. (The host
// drives only the materials whose names begin with "lamp".)
const char* kMaterials =
    "material lampGlow effect glow.fx\nparam color float4 1 0.5 0.1 0.5\nparam additiveAmount float 0.5\n"
    "material lampCap effect cap.fx\nparam color float4 0.2 1 0.3 1\nparam amount float 0.5\n"
    "material lampFlash effect flash.fx\nparam color float4 0.3 0.6 1 0.5\nparam alpha float 0.5\n"
    "material lampHide effect cap.fx\nparam color float4 1 0.2 0.2 1\nparam amount float 0.5\n";
const char* kCamera =
    "  node camera {\n    camera perspective 1.0 2.0 0.1 10\n    rotate -90 0 0\n    translate 2 5.2 0.5\n  }\n";
const char* kLines =
    "g = obj(0, \"Glow\")\ng.geometry = \"glow\"\ng.onTime = 0.25\ng.offTime = 0.5\n"
    "c = obj(0, \"Cap\")\nc.geometry = \"cap\"\nc.onTime = 0\nc.offTime = 0\nc.autoHide = False\n"
    "f = obj(0, \"Flash\")\nf.geometry = \"flash\"\nf.onTime = 0\nf.offTime = 0\n"
    "h = obj(0, \"Hide\")\nh.geometry = \"hide\"\nh.onTime = 0\nh.offTime = 0\n"
    "x = obj(1, \"X\")\nx.Lamp_0 = g\nx.Lamp_1 = c\nx.Lamp_2 = f\nx.Lamp_3 = h\n"
    "lit = obj(7, \"lit\")\nlit.count = 0\nctl = obj(2, \"Ctl\")\nctl.lamplist = x\nctl.prg = lit\n";

class LampFrames : public rvtest::HeadlessModelTest {
 protected:
  LampFrames() : HeadlessModelTest(kWidth, kHeight) {}

  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    ASSERT_TRUE(Rv::ForceLink::cameras);
    openHeadless();
    ASSERT_FALSE(HasFatalFailure());
    m_table = std::make_unique<LampTable>();
  }
  void TearDown() override {
    if (m_table && m_context) m_table->host.playfield().removeFrom(*m_context);
    m_table.reset();
    HeadlessModelTest::TearDown();
  }

  // The driven parameter's value of the node's lamp material.
  float value(const char* node) {
    Rv::Fp::Space* space = m_table->host.playfield().findSpaceByName(Rv::PureString(node));
    auto* m = space && space->renderable()
                  ? dynamic_cast<Rv::EffectMaterial*>(space->renderable()->surface(0)->material())
                  : nullptr;
    const s32 p = m ? ::Table::Light1::drivenParameter(*m) : -1;
    EXPECT_GE(p, 0) << node;
    return p < 0 ? -1.0f : m->parameters[p].value[0];
  }
  bool shown(const char* node) {
    Rv::Fp::Space* space = m_table->host.playfield().findSpaceByName(Rv::PureString(node));
    EXPECT_NE(space, nullptr) << node;
    return space && space->isVisible();
  }

  std::unique_ptr<LampTable> m_table;
};

TEST_F(LampFrames, DarkLitHalfFadedAndHiddenLampsMatchTheirGoldens) {
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/glow.fx", effect("additiveAmount", true));
  rvtest::writeFile(dir + "/cap.fx", effect("amount", false));
  rvtest::writeFile(dir + "/flash.fx", effect("alpha", true));
  LampTable& t = *m_table;
  ASSERT_TRUE(t.buildModel({{"glow", {0, 0, 0}, "lampGlow"},
                            {"cap", {1, 0, 0}, "lampCap"},
                            {"flash", {2, 0, 0}, "lampFlash"},
                            {"hide", {3, 0, 0}, "lampHide"}},
                           kMaterials,
                           {{"glow.fx", dir + "/glow.fx"},
                            {"cap.fx", dir + "/cap.fx"},
                            {"flash.fx", dir + "/flash.fx"}},
                           kCamera))
      << t.modelError;
  ASSERT_TRUE(t.parse(classes(), kLines));
  t.initialize();
  ASSERT_FALSE(t.host.loadFailed()) << std::string(t.host.loadFailure().data(), size_t(t.host.loadFailure().length()));

  enum Step { kRun, kActivate, kOff };
  struct Moment {
    const char* golden;
    Step step;  // before the frame
    float glow, cap, flash, hide;
    bool glowShown, flashShown, hideShown;  // the cap is always shown
  };
  const Moment moments[] = {
      // Frame 1: every lamp dark; only the cap shows, dim.
      {"lamps_dark", kRun, 0.0f, 0.0f, 0.0f, 0.0f, false, false, false},
      // Lit: the instant lamps at their intensity 1.4, the glow a quarter in.
      {"lamps_lit", kActivate, 0.25f * 1.4f, 1.4f, 1.4f, 1.4f, true, true, true},
      // The glow half faded in.
      {"lamps_half_faded", kRun, 0.5f * 1.4f, 1.4f, 1.4f, 1.4f, true, true, true},
      // Off: the instant autoHide lamps dark and hidden at once, the cap dim,
      // the glow fading out at 1 / offTime.
      {"lamps_hidden_dark", kOff, (0.5f - 0.125f) * 1.4f, 0.0f, 0.0f, 0.0f, true, false, false},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.golden);
    if (m.step == kActivate) activate(t, "Ctl");
    if (m.step == kOff) off(t, "Ctl");
    t.frame(0.0625f);
    EXPECT_FLOAT_EQ(value("glow"), m.glow);
    EXPECT_FLOAT_EQ(value("cap"), m.cap);
    EXPECT_FLOAT_EQ(value("flash"), m.flash);
    EXPECT_FLOAT_EQ(value("hide"), m.hide);
    EXPECT_EQ(shown("glow"), m.glowShown);
    EXPECT_TRUE(shown("cap"));
    EXPECT_EQ(shown("flash"), m.flashShown);
    EXPECT_EQ(shown("hide"), m.hideShown);
    renderFromCamera(t.host.playfield(), 0.05f, 0.05f, 0.08f);
    EXPECT_TRUE(frameMatchesGolden(m.golden));
  }
}

}  // namespace
