// The table host's GUI and score nodes when the table initialises: the
// nodes a read model must hold (each missing one refuses the table naming
// it), the icons and multi-table overlays hidden, the player planes given
// materials of their own, the playfield's corners on the materials, and
// the resume countdown's plane showing the number textures.
#include "Table/PlayTable.h"

#include "TableFixtures.h"

#include "support/EffectMaterialModel.h"
#include "support/HeadlessModelRender.h"
#include "support/TableHostDoubles.h"

#include "rv/MemoryInputStream.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Space.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using rvtest::RecordingTableEnvironment;

// A GUI material with the countdown's parameters, a playfield or ball
// material with the corner parameters.
const char* kEffect = R"(// RVBEGIN vs
attribute vec3 pos;
uniform mat4 worldViewProjection;
void main() {
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs
precision mediump float;
uniform sampler2D textureSampler;
uniform float alpha;
uniform vec4 topLeft;
uniform vec4 bottomRight;
void main() {
  gl_FragColor = texture2D(textureSampler, vec2(0.5)) * alpha + 0.0 * (topLeft + bottomRight);
}
// RVEND

technique main {
  pass main {
    VertexShader = compile glsl vs();
    PixelShader = compile glsl fs();
    RvBlend = none;
    RvDepthTestEnable = false;
    RvDepthWriteEnable = false;
    RvCullFaceEnable = false;
  }
}
)";

// A printf format whose single %s takes the material name. The four parameter names match the
// uniforms kEffect declares in its fragment shader, and both corners start at zero, so a non-zero
// corner read later was written by the table.
const char* kMaterial = R"(material %s effect host.fx
param textureSampler texture main.rvt
param alpha float 1
param topLeft float4 0 0 0 0
param bottomRight float4 0 0 0 0
)";

// The filled-in text is under 200 characters for the short names used here. snprintf would cut a
// result of 512 or more without an error, so a much longer name needs a bigger buffer.
std::string material(const char* name) {
  char text[512];
  std::snprintf(text, sizeof text, kMaterial, name);
  return text;
}

// Every node the host looks up in the GUI model, each a mesh so that the
// planes have materials.
const std::vector<std::string> kGuiNodes = {
    "dotMatrix",      "dmx_back",         "PiP",          "PiP_DRC",           "multi_bg_line",
    "plane_multi_text", "multi_arrow_red", "multi_arrow_green", "multi_arrow_blue", "multi_arrow_yellow",
    "split_line",     "icon_cam",         "icon_pause",   "icon_cam_select",   "icon_pause_select",
    "icon_left",      "icon_right",       "icon_ok",      "icon_cancel",       "rectangle_counter",
    "videochat0",     "videochat1",       "videochat2",   "videochat3",        "p1_tl",
    "p1_br",          "p1_plane",         "p2_plane",     "p3_plane",          "p4_plane",
    "dummy_icon_launch"};

// Leaves out the one node whose name equals the argument. No name in kGuiNodes is empty, so an
// empty argument gives the complete model.
std::string guiText(const std::string& without) {
  std::string text = material("gui") + "node tablegui {\n";
  for (const std::string& name : kGuiNodes) {
    if (name != without) text += "  node " + name + " {\n    mesh quad.obj material gui\n  }\n";
  }
  return text + "}\n";
}

// The twelve glyph nodes run from Text00 to Text11. The number is padded to two digits, so i = 7
// gives Text07, and the six characters with their terminator fit the buffer of 8.
std::string scoreText(const std::string& without) {
  std::string text = "node score {\n";
  for (int i = 0; i < 12; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "Text%02d", i);
    if (without != name) text += std::string("  node ") + name + " {\n  }\n";
  }
  return text + "}\n";
}

// Names a material "floor" without defining it, so material("floor") has to be put in front. The
// corner nodes sit directly under an untransformed root, so their translations are also their
// world positions, the values the corner test expects.
const char* kPlayfield = R"(node root {
  node floor {
    mesh quad.obj material floor
  }
  node playfieldTopLeft {
    translate -0.25 0 -0.5
  }
  node playfieldBottomRight {
    translate 0.25 0.01 0.5
  }
}
)";

// A single triangle is enough: a node only needs a mesh with a surface 0 for materialOf to find a
// material. There is no usemtl line, as the node's mesh statement names the material.
const char* kQuad = "v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 3\n";

class HostNodes : public rvtest::EffectMaterialTest {
 protected:
  // The keys are the names the model texts use: kMaterial asks for host.fx and the mesh statements
  // for quad.obj.
  std::map<std::string, std::string> files() const {
    return {{"host.fx", kEffect}, {"quad.obj", kQuad}};
  }

  // A table with its playfield, GUI and score models read (the GUI without
  // one node, the score model without one glyph), initialised.
  std::unique_ptr<Table::PlayTable> table(const std::string& withoutGui = "", const std::string& withoutGlyph = "") {
    // The models are read before initialize(), which looks up their nodes and records the failure
    // the tests read. The checks are EXPECT, since gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns one.
    auto t = std::make_unique<Table::PlayTable>(&m_info, m_env);
    EXPECT_TRUE(rvtest::loadModel(t->playfield(), rvtest::modelBytes(material("floor") + kPlayfield, files())));
    EXPECT_TRUE(rvtest::loadModel(t->guiModel(), rvtest::modelBytes(guiText(withoutGui), files())));
    // Needs no files, because the score nodes have neither mesh nor material.
    EXPECT_TRUE(rvtest::loadModel(t->scoreModel(), rvtest::modelBytes(scoreText(withoutGlyph))));
    t->initialize();
    return t;
  }

  // Looks at surface 0 only. The result is null for a null node, a node with nothing to render, or
  // a material of another class, so callers assert it before use.
  static Rv::EffectMaterial* materialOf(Rv::Fp::Space* node) {
    return node && node->renderable() ? dynamic_cast<Rv::EffectMaterial*>(node->renderable()->surface(0)->material())
                                      : nullptr;
  }

  // The values of the named parameter as they are now, or null when the material has none of that
  // name. A float4 is read at indices 0 to 3.
  static const float* parameter(const Rv::EffectMaterial& m, const char* name) {
    for (const Rv::EffectMaterial::Parameter& p : m.parameters) {
      if (p.name.view() == Rv::PureString(name)) return p.value;
    }
    return nullptr;
  }

  // Tables are built on these two objects, so they are fixture members: a table local to a test
  // body is destroyed before them.
  RecordingTableEnvironment m_env;
  TableInfo m_info;
};

// Built from pointer and length, so it does not rely on a terminator.
std::string failure(const Table::Table& t) { return std::string(t.loadFailure().data(), size_t(t.loadFailure().length())); }

// The whole message is compared, so its wording matters as well as the node name. An empty field
// in a case leaves that model complete, and the glyphs tried are the first, one in the middle and
// the last.
TEST_F(HostNodes, EachRequiredNodeMissingRefusesTheTableNamingIt) {
  const struct {
    const char* gui;
    const char* glyph;
    const char* named;
  } cases[] = {{"dotMatrix", "", "the table GUI has no node \"dotMatrix\""},
               {"rectangle_counter", "", "the table GUI has no node \"rectangle_counter\""},
               {"", "Text00", "the score model has no node \"Text00\""},
               {"", "Text07", "the score model has no node \"Text07\""},
               {"", "Text11", "the score model has no node \"Text11\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    // Each case gets a new table, so a failure recorded by one cannot satisfy the next.
    auto t = table(c.gui, c.glyph);
    ASSERT_TRUE(t->loadFailed());
    EXPECT_EQ(failure(*t), c.named);
  }
  // Optional nodes may be missing; a model never read requires nothing.
  EXPECT_FALSE(table("PiP")->loadFailed());
  EXPECT_FALSE(table("p3_plane")->loadFailed());
  Table::PlayTable bare(&m_info, m_env);
  bare.initialize();
  EXPECT_FALSE(bare.loadFailed());
}

// Only initialize() has run here, which is why rectangle_counter is expected visible; the
// countdown test finds it hidden after postInitialize().
TEST_F(HostNodes, IconsAndOverlaysAreHiddenAndPlayerPlanesOwnTheirMaterials) {
  auto t = table();
  ASSERT_FALSE(t->loadFailed()) << failure(*t);
  const Rv::Fp::Model& gui = t->guiModel();
  const std::set<std::string> hidden = {
      "icon_cam",         "icon_pause",        "icon_cam_select", "icon_pause_select", "icon_left",
      "icon_right",       "icon_ok",           "icon_cancel",     "multi_arrow_red",   "multi_arrow_green",
      "multi_arrow_blue", "multi_arrow_yellow", "videochat0",     "videochat1",        "videochat2",
      "videochat3",       "multi_bg_line",     "plane_multi_text"};
  // Checks both directions: the 18 names in the set must be hidden and the other 13 nodes must
  // still be visible.
  for (const std::string& name : kGuiNodes) {
    Rv::Fp::Space* node = gui.findSpaceByName(Rv::PureString(name.c_str()));
    ASSERT_NE(node, nullptr) << name;
    EXPECT_EQ(node->isVisible(), hidden.count(name) == 0) << name;
  }
  // Array slots count from 0. The videochat names do too, but the player names count from 1, so
  // slot 0 is p1_tl. Slot 1 of playerBottomRight is null because the model has no p2_br.
  EXPECT_EQ(t->gui().videochat[2], gui.findSpaceByName("videochat2"));
  EXPECT_EQ(t->gui().playerTopLeft[0], gui.findSpaceByName("p1_tl"));
  EXPECT_EQ(t->gui().playerBottomRight[1], nullptr);

  // The player planes: a material each, none the model's.
  std::set<Rv::Material*> planes;
  // The set drops duplicates, so a size of 4 proves that no two planes share a material; the check
  // inside the loop rules out the model's own.
  for (s32 p = 0; p < Table::Table::kPlayers; ++p) {
    Rv::EffectMaterial* m = materialOf(t->gui().playerPlane[p]);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, gui.findMaterialByName("gui"));
    planes.insert(m);
  }
  EXPECT_EQ(planes.size(), 4u);
  // Hides the player planes and the split line but must leave the dot matrix showing.
  t->HideMultiTableGUI();
  for (s32 p = 0; p < Table::Table::kPlayers; ++p) EXPECT_FALSE(t->gui().playerPlane[p]->isVisible());
  EXPECT_TRUE(gui.findSpaceByName("split_line") && !gui.findSpaceByName("split_line")->isVisible());
  EXPECT_TRUE(gui.findSpaceByName("dotMatrix")->isVisible());
}

TEST_F(HostNodes, ThePlayfieldsCornersReachThePlayfieldAndBallMaterials) {
  RecordingTableEnvironment env;
  TableInfo info;
  info.basePath.set("t/");
  Table::PlayTable t(&info, env);
  // The ball model and the ball are registered through the host interface, the rest through the
  // table itself.
  TableHostServices& host = t;
  Rv::LoadRepository loads;
  t.addToLoadRepository(loads, "table.rvm", "score.rvm", "gui/");
  host.addModelRepository("ball.rvm");
  ASSERT_TRUE(rvtest::loadModel(t.playfield(), rvtest::modelBytes(material("floor") + kPlayfield, files())));
  // The repository was added as "ball.rvm" but is found under the base path "t/" joined to that
  // name.
  Table::ModelRepository& balls = *t.dataRepository().findModelRepository("t/ball.rvm");
  ASSERT_TRUE(rvtest::loadModel(
      balls[0], rvtest::modelBytes(material("chrome") + "node root {\n  node ball {\n    mesh quad.obj material chrome\n  }\n}\n",
                                   files())));
  Physics::Ball ball;
  host.add(Rv::PureString("ball.rvm"), ball);
  ASSERT_EQ(t.ballModels().count(), 1);
  t.initialize();
  t.postInitialize();
  ASSERT_FALSE(t.loadFailed()) << failure(t);
  Rv::EffectMaterial* floor = materialOf(t.playfield().findSpaceByName("floor"));
  Rv::EffectMaterial* chrome = materialOf(t.ballModels()[0]->findSpaceByName("ball"));
  ASSERT_NE(floor, nullptr);
  ASSERT_NE(chrome, nullptr);
  // Index 1 of topLeft is not compared: the node's y is 0, the same as the starting value, so it
  // would prove nothing. The 0.01 in bottomRight shows that height is carried over.
  for (Rv::EffectMaterial* m : {floor, chrome}) {
    const float* tl = parameter(*m, "topLeft");
    const float* br = parameter(*m, "bottomRight");
    ASSERT_TRUE(tl && br);
    EXPECT_FLOAT_EQ(tl[0], -0.25f);
    EXPECT_FLOAT_EQ(tl[2], -0.5f);
    EXPECT_FLOAT_EQ(br[0], 0.25f);
    EXPECT_FLOAT_EQ(br[1], 0.01f);
    EXPECT_FLOAT_EQ(br[2], 0.5f);
  }
  // Called while the ball and the load repository still exist; both are declared after the table
  // and so are destroyed before it.
  t.shutdown();
}

TEST_F(HostNodes, TheCountdownShowsItsNumbersOnTheCounterPlaneThenItsOwnTexture) {
  auto t = std::make_unique<Table::PlayTable>(&m_info, m_env);
  // The number files as the table's load reads them; a file that is no
  // texture is refused.
  for (s32 i = 0; i < 3; ++i) {
    // Gives each number its own red level, 80, 160 and 240, which still fits a byte.
    const std::string bytes = rvtest::textureFile(4, [i](int, int, u8* p) { p[0] = u8(80 * (i + 1)), p[1] = p[2] = 0, p[3] = 255; });
    Rv::MemoryInputStream in(reinterpret_cast<const u8*>(bytes.data()), s32(bytes.size()));
    ASSERT_TRUE(t->counterFile(i).loadableLoad(Rv::PureString("gui/gui_counter.rvt"), in, nullptr));
  }
  // Eight bytes: the four letters, then four zeros filled in by the language. The refused texture
  // is a separate object, so the table's three stay as loaded.
  const u8 junk[8] = {'n', 'o', 'n', 'e'};
  Rv::MemoryInputStream bad(junk, 8);
  Table::CounterTexture refused;
  EXPECT_FALSE(refused.loadableLoad(Rv::PureString("gui/bad.rvt"), bad, nullptr));
  EXPECT_EQ(refused.texture(), nullptr);

  EXPECT_TRUE(rvtest::loadModel(t->guiModel(), rvtest::modelBytes(guiText(""), files())));
  t->initialize();
  ASSERT_FALSE(t->loadFailed()) << failure(*t);
  for (s32 i = 0; i < 3; ++i) ASSERT_NE(t->counterTexture(i), nullptr);
  // The plane's own texture file is missing: the placeholder.
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  t->postInitialize();
  Rv::Fp::Space* plane = t->gui().counter;
  ASSERT_NE(plane, nullptr);
  EXPECT_FALSE(plane->isVisible());
  Rv::EffectMaterial* m = materialOf(plane);
  ASSERT_NE(m, nullptr);
  // Searches again on every call, because the countdown swaps the texture held by the parameter.
  // The pointer is used only to compare identity.
  auto sampler = [&]() -> Rv::Texture* {
    for (const Rv::EffectMaterial::Parameter& p : m->parameters) {
      if (p.name.view() == Rv::PureString("textureSampler")) return p.texture.get();
    }
    return nullptr;
  };
  // Taken before the first countdown value is set, so this is the texture that must come back
  // afterwards.
  Rv::Texture* own = sampler();
  ASSERT_NE(own, nullptr);
  // 3, 2, 1 on the plane, faded by the countdown's fade; then its own
  // texture back and hidden.
  const struct {
    s32 value;
    float fade;
  } steps[] = {{3, 1.0f}, {3, 0.5f}, {2, 1.0f}, {1, 0.0f}};
  // Value v shows texture v - 1, so 3 uses index 2. Alpha is 0.5 * fade + 0.01: fades of 1, 0.5
  // and 0 give 0.51, 0.26 and 0.01. The plane stays visible even at fade 0, and repeating 3
  // changes only the alpha.
  for (const auto& step : steps) {
    t->setDelayedPauseValue(step.value, step.fade);
    EXPECT_TRUE(plane->isVisible()) << step.value;
    EXPECT_EQ(sampler(), t->counterTexture(step.value - 1)) << step.value;
    EXPECT_FLOAT_EQ(parameter(*m, "alpha")[0], 0.5f * step.fade + 0.01f);
  }
  t->setDelayedPauseValue(-1, 1.0f);
  EXPECT_FALSE(plane->isVisible());
  EXPECT_EQ(sampler(), own);
  // Starts the countdown again so that shutdown() meets it in progress: it must put the plane's
  // own texture back, hide the plane and drop the number textures. The plane and material can
  // still be read, as the table object lives on.
  t->setDelayedPauseValue(2, 1.0f);
  t->shutdown();
  EXPECT_EQ(sampler(), own);
  EXPECT_FALSE(plane->isVisible());
  EXPECT_EQ(t->counterTexture(0), nullptr);
}

}  // namespace
