// GUI skins on movies, in the GUI rig (one headless context for the
// suite): the animated plane component's out and in clips and its textures,
// the tablet skin layer's animation out and in around a skin change, and a
// menu plane drawn under two skins and mid-fade against golden frames.
//
// The fixture model is written in the test with the model writer: a plane
// of the GUI's textured effect ("plane_a", its own texture icon.rvt, default
// texture default.rvt), and a quad of the skin blend effect ("menu",
// its own texture menu.rvt) under an orthographic camera. The clips are
// written with the animation writer: "out" 0 to 0.5 s and "in" 0.5 to 1 s;
// the skinned model's clips 0 ("hide") and 1 ("show") last 0.5 s each.
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "Game/DisplayManager.h"
#include "Game/Services.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "QOM_GUI/Components/AnimatedPlaneComponent.h"
#include "QOM_GUI/Components/GUISkinChangers.h"
#include "QOM_GUI/Components/GUISkinHandler.h"
#include "QOM_GUI/Components/QOMGuiServices.h"
#include "QOM_GUI/Components/TabletDJSkinLayer.h"

#include "lib/RvaWriter.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiRig.h"
#include "support/LogCapture.h"
#include "support/ModelFiles.h"
#include "support/SkinHolderDouble.h"
#include "support/TestPaths.h"
#include "support/TextureFileBytes.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Rv::PureString;

std::string skinModel() {
  const std::string text =
      "material quad effect gui_textured.fx priority 3\nparam textureSampler texture icon.rvt\n"
      "material menu effect gui_skin_blend.fx priority 4\nparam alpha float 1\nparam tint float 1\n"
      "param tex2 texture menu.rvt\nparam tex3 texture menu.rvt\nparam tex1 texture menu.rvt\n"
      "param tw1 float 1\nparam tw2 float 0\nparam tw3 float 0\nparam skinColor1 float4 1 1 1 1\n"
      "node nodes {\n"
      "  node plane_a {\n    mesh quad.obj material quad\n    scale 0.05 0.05 1\n    translate 0.25 0.25 0\n  }\n"
      "  node menu_plane {\n    mesh quad.obj material menu\n    scale 0.3 0.3 1\n  }\n"
      "}\n";
  return rvtest::writeGuiModel(text);
}

std::string clips(const std::vector<std::tuple<const char*, float, float>>& list, float length) {
  RvTools::RvaAnimation animation;
  animation.length = length;
  animation.rate = 10;
  for (const auto& [name, start, end] : list) animation.addClip(name, start, end);
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(RvTools::writeRva(animation, bytes, error)) << error;
  return std::string(bytes.begin(), bytes.end());
}

bool neverChanging() { return false; }

class GuiSkinMovies : public rvtest::GuiMovieSuite {
 protected:
  static void SetUpTestSuite() {
    if (!OpenRig()) return;
    s_rig->addFile("gui/gfx/skin.rvm", skinModel());
    s_rig->addFile("gui/gfx/plane.rva", clips({{"out", 0, 5}, {"in", 5, 10}}, 10));
    s_rig->addFile("gui/gfx/dj.rva", clips({{"hide", 0, 5}, {"show", 5, 10}}, 10));
    s_rig->addFile("gui/gfx/icon.rvt", rvtest::pixelTexture(255, 0, 0));
    s_rig->addFile("gui/gfx/default.rvt", rvtest::pixelTexture(0, 255, 0));
    s_rig->addFile("gui/gfx/other.rvt", rvtest::pixelTexture(0, 0, 255));
    s_rig->addFile("gui/gfx/menu.rvt", rvtest::pixelTexture(128, 128, 128));
    s_rig->addFile("tables/a/skin/menu.rvt", rvtest::pixelTexture(255, 255, 0));
    s_rig->addFile("tables/b/skin/menu.rvt", rvtest::pixelTexture(0, 255, 255));
    s_rig->addFile("tables/a/skin/body.rvt", rvtest::pixelTexture(255, 0, 255));
    s_rig->addFile("gui/preinit.cfg", "MaterialLib = [ { File = skin.rvm } ]\n");
    s_rig->holder().initCfgName = "gui/preinit.cfg";
    s_rig->initialize();
  }
  void SetUp() override {
    GuiMovieSuite::SetUp();
    if (HasFatalFailure()) return;
    m_savedTables = tableInfo;
    gGUISkinHandler.Shutdown();
    gGUISkinHandler.SetFlowChangingQuery(&neverChanging);
  }
  void TearDown() override {
    gGUISkinHandler.Shutdown();
    gTableInfoHolder.Clear();
    tableInfo = m_savedTables;
    GuiMovieSuite::TearDown();
  }

  void catalogue() {
    tableInfo.removeAll();
    const std::pair<s32, const char*> tables[] = {{1, "tables/a/skin/"}, {2, "tables/b/skin/"}};
    for (const auto& [id, path] : tables) {
      TableInfo info;
      info.contextId = id;
      info.skinPath = Rv::String(PureString(path));
      // Skin A: a yellow texture under (1, 0.5, 1), orange; skin B: a cyan
      // texture under (1, 1, 0.5), a green with half its blue.
      if (id == 1) info.skinColor1[1] = 0.5f;
      if (id == 2) info.skinColor1[2] = 0.5f;
      tableInfo.add(info);
    }
    gTableInfoHolder.Clear();
    gTableInfoHolder.Init();
  }
  void handler(const std::string& text) {
    s_rig->addFile("gui/skin_handlers.cfg", text);
    gGUISkinHandler.Initialize(PureString("gui/skin_handlers.cfg"));
    gGUISkinHandler.UpdateMaterials(true);
  }
  static Rv::Texture* sampled(cGUIRVPlaneNode& plane) {
    Rv::EffectMaterial* material = plane.GetMaterial(0);
    if (!material) return nullptr;
    const s32 i = GUISkin::FindParameter(*material, PureString("textureSampler"));
    return i < 0 ? nullptr : material->parameters[i].texture.get();
  }
  // Frames of the movie and the component.
  static void step(cGUIRVMovie& m, cAnimatedPlaneComponent& c, int n, f32 dt = 0.1f) {
    for (int i = 0; i < n; ++i) {
      m.Process(dt);
      c.Update(dt);
    }
  }

  std::vector<u8> draw() {
    std::vector<u8> pixels = rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics, nullptr);
    s_rig->holder().graphics->unlock();
    return pixels;
  }

  Rv::DynamicArray<TableInfo> m_savedTables;
};

const char kPlaneMovie[] =
    "Root = { Class = cGUIRVModelNode File = skin.rvm\n"
    "  Anim = { Class = cGUIRVAnimNode File = plane.rva }\n"
    "  Plane = { Class = cGUIRVPlaneNode Plane = plane_a DefaultTextureName = default.rvt }\n"
    "}\n";

TEST_F(GuiSkinMovies, AnimatedPlaneChangesOutAndInTakingTheLatestTexture) {
  auto m = movie("plane.cfg", kPlaneMovie);
  m->Show();
  cAnimatedPlaneComponent c(nullptr, m, PureString("Root"), 1);
  c.PostInitialize();
  auto* plane = dynamic_cast<cGUIRVPlaneNode*>(m->GetNode(PureString("Root.Plane")));
  ASSERT_NE(plane, nullptr);
  Rv::Texture* fallback = plane->GetDefaultTexture()->GetTexture();
  ASSERT_NE(fallback, nullptr);

  // A change while inactive does not animate; Activate shows it at once.
  cGUIRVTexture icon, other;
  icon.Create(PureString("icon.rvt"), true);
  other.Create(PureString("other.rvt"), true);
  auto* iconTexture = dynamic_cast<Rv::PlaneTexture*>(icon.GetTexture());
  auto* otherTexture = dynamic_cast<Rv::PlaneTexture*>(other.GetTexture());
  ASSERT_TRUE(iconTexture && otherTexture);
  c.ChangeTexture(iconTexture);
  EXPECT_EQ(c.GetState(), cAnimatedPlaneComponent::kIdle);
  c.Activate();
  EXPECT_EQ(c.GetState(), cAnimatedPlaneComponent::kIdle);
  EXPECT_EQ(sampled(*plane), iconTexture);

  // A second change during "out" takes the latest texture.
  c.ChangeTexture(otherTexture);
  EXPECT_EQ(c.GetState(), cAnimatedPlaneComponent::kOut);
  step(*m, c, 2);
  EXPECT_EQ(c.GetState(), cAnimatedPlaneComponent::kOut);
  EXPECT_EQ(sampled(*plane), iconTexture);  // still shown while it plays out
  c.ChangeTexture(nullptr);                 // the default texture, the latest
  step(*m, c, 6);                           // "out" ends: the default shows, then "in"
  EXPECT_EQ(c.GetState(), cAnimatedPlaneComponent::kIn);
  EXPECT_EQ(sampled(*plane), fallback);
  step(*m, c, 6);
  EXPECT_EQ(c.GetState(), cAnimatedPlaneComponent::kIdle);
  EXPECT_EQ(sampled(*plane), fallback);

  // Out and in again with a real texture.
  c.ChangeTexture(otherTexture);
  step(*m, c, 6);
  EXPECT_EQ(c.GetState(), cAnimatedPlaneComponent::kIn);
  EXPECT_EQ(sampled(*plane), otherTexture);
  step(*m, c, 6);
  EXPECT_EQ(c.GetState(), cAnimatedPlaneComponent::kIdle);

  // Deactivated lets go of both textures; the plane shows its default.
  c.Deactivated();
  EXPECT_FALSE(c.IsActive());
  EXPECT_EQ(sampled(*plane), fallback);
  EXPECT_FALSE(c.GetShownTexture().GetTexture());
  EXPECT_FALSE(c.GetNextTexture().GetTexture());
  m->Hide();
}

TEST_F(GuiSkinMovies, TabletSkinLayerAnimatesOutAppliesAndAnimatesIn) {
  const std::string skin =
      "Root = { Class = cGUIRVModelNode File = skin.rvm\n"
      "  SkinnedModel = { Class = cGUIRVModelNode File = skin.rvm\n"
      "    Anim = { Class = cGUIRVAnimNode File = dj.rva } } }\n";
  s_rig->addFile("gui/skin.cfg", skin);
  s_rig->addFile("gui/skin_p.cfg", skin);
  catalogue();
  handler("Tablet = { Class = cTabletDJTextureChanger Materials = [ { Material = quad Texture = body.rvt } ] }\n");
  Rv::SharedPointer<cTabletDJSkinLayer> layer(new cTabletDJSkinLayer());
  layer->SetScene(&m_scene);
  layer->Initialize(s_rig->holder().GetLoadRepository(), &lib());
  loadAndUpload();
  layer->PostInitialize();
  layer->Activate();
  ASSERT_TRUE(layer->GetCurrentMovie() && layer->GetCurrentMovie()->IsShown());
  ASSERT_TRUE(layer->GetModelAnimation().IsValid());

  gGUISkinHandler.SetGuiSkin(1);
  gGUISkinHandler.Process(0.1f);
  // The model animates out; the set waits.
  EXPECT_EQ(layer->GetChangeState(), cTabletDJSkinLayer::kOut);
  ASSERT_TRUE(layer->GetPendingSet());
  EXPECT_FALSE(layer->GetPendingSet()->m_Applied);
  for (int i = 0; i < 6; ++i) layer->Process(0.1f);
  // Applied, and the model animates in.
  EXPECT_EQ(layer->GetChangeState(), cTabletDJSkinLayer::kIn);
  ASSERT_TRUE(layer->GetShownSet());
  EXPECT_TRUE(layer->GetShownSet()->m_Applied);
  for (int i = 0; i < 6; ++i) layer->Process(0.1f);
  EXPECT_EQ(layer->GetChangeState(), cTabletDJSkinLayer::kNone);

  // Turned to portrait mid-change: the state stays, the handle follows.
  gGUISkinHandler.SetGuiSkin(2);
  gGUISkinHandler.Process(0.1f);
  EXPECT_EQ(layer->GetChangeState(), cTabletDJSkinLayer::kOut);
  layer->ChangeOrientation(1);
  EXPECT_EQ(layer->GetCurrentMovie(), layer->GetPortraitMovie());
  EXPECT_TRUE(layer->GetPortraitMovie()->IsShown());
  EXPECT_FALSE(layer->GetLandscapeMovie()->IsShown());
  EXPECT_EQ(layer->GetChangeState(), cTabletDJSkinLayer::kOut);
  EXPECT_EQ(layer->GetModelAnimation().GetMovie().get(), layer->GetPortraitMovie());
  for (int i = 0; i < 14; ++i) layer->Process(0.1f);
  EXPECT_EQ(layer->GetChangeState(), cTabletDJSkinLayer::kNone);
  // Skin B has no body.rvt: its set is empty and the materials are on their own textures.
  ASSERT_TRUE(layer->GetShownSet());
  EXPECT_TRUE(layer->GetShownSet()->m_Entries.empty());
  layer->Deactivate();
  layer->Destroy();
}

TEST_F(GuiSkinMovies, AMenuPlaneTakesEachSkinsColourAndTexture) {
  catalogue();
  auto m = movie("menu.cfg", "Root = { Class = cGUIRVModelNode File = skin.rvm }\n");
  m->Show();
  handler("Textures = { Class = cGUISkinTextureChanger }\nColours = { Class = cGUISkinColorChanger }\n");
  auto* textures = gGUISkinHandler.GetHandler<cGUISkinTextureChanger>();
  ASSERT_NE(textures, nullptr);
  EXPECT_GE(textures->GetNodeCount(), 1);
  const auto settle = [&] {
    for (int i = 0; i < 130; ++i) gGUISkinHandler.Process(1.0f / 120.0f);
    m->Process(0.0f);
  };
  gGUISkinHandler.SetGuiSkin(1);
  settle();
  const std::vector<u8> a = draw();

  EXPECT_TRUE(rvtest::matchesGolden("gui_skin_a", a, 64, 64, 8));
  gGUISkinHandler.SetGuiSkin(2);
  for (int i = 0; i < 17; ++i) gGUISkinHandler.Process(1.0f / 120.0f);
  const std::vector<u8> middle = draw();
  settle();
  const std::vector<u8> b = draw();
  EXPECT_TRUE(rvtest::matchesGolden("gui_skin_b", b, 64, 64, 8));
  const size_t centre = (32 * 64 + 32) * 4;
  for (const auto* other : {&a, &b}) {
    int difference = 0;
    for (int k = 0; k < 3; ++k) difference += std::abs(int(middle[centre + k]) - int((*other)[centre + k]));
    EXPECT_GT(difference, 30) << "the mid-fade frame matches a settled one";
  }
  m->Hide();
}

TEST_F(GuiSkinMovies, TheGlueLoadsTheSelectedTablesSkinOnceAndNewModelCopiesTakeIt) {
  catalogue();
  // A menu of the skinned model, so that its materials are loaded whether
  // or not an earlier case of the suite loaded them.
  auto menu = movie("glue.cfg", "Root = { Class = cGUIRVModelNode File = skin.rvm }\n");
  ASSERT_NE(menu->GetRoot(), nullptr);
  // The shell's services and the library's hook are put back however the
  // test ends.
  struct Restore {
    Game::GuiServices* gui = Game::services.gui;
    ~Restore() {
      cGraphicsLib::SetSkinMaterialsHook(nullptr);
      Game::services.gui = gui;
    }
  } restore;
  QOMGui::installGuiServices();
  rvtest::SkinHolderDouble::reset();
  // The rig's holder gives no GUI folder: the glue reads "skin_handlers.cfg".
  s_rig->addFile("skin_handlers.cfg", "Textures = { Class = cGUISkinTextureChanger }\n"
                                      "Models = { Class = cGUISkinModelChanger Holder = cTestSkinModelHolder }\n");
  guiSkinInitialize();
  gGUISkinHandler.SetFlowChangingQuery(&neverChanging);
  const s32 id = gTableInfoHolder.GetTableInfo(0)->m_ContextID;
  const std::string folder = id == 1 ? "tables/a/skin/" : "tables/b/skin/";
  ActivateGUISkinByIndex(0);
  for (int i = 0; i < 40; ++i) guiSkinProcess(1.0f / 120.0f);
  EXPECT_EQ(rvtest::SkinHolderDouble::journal(),
            (std::vector<std::string>{"1:start " + std::to_string(id), "1:load", "1:finished " + std::to_string(id)}));
  // A model copy made now gets the skin's materials.
  const s32 model = lib().FindModelNode(PureString("skin.rvm"));
  ASSERT_GE(model, 0);
  cGraphicsLib::sModelRef copy = lib().GetModel(model);
  ASSERT_NE(copy.m_Resource, nullptr);
  for (int i = 0; i < 34; ++i) guiSkinProcess(1.0f / 120.0f);
  int menus = 0;
  for (s32 i = 0; i < Rv::materialRepository.nNodes(); ++i) {
    auto* m = dynamic_cast<Rv::EffectMaterial*>(Rv::materialRepository.material(i));
    if (!m || m->name.view() != PureString("menu")) continue;
    ++menus;
    Rv::Texture* second = m->parameters[2].texture.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second->m_name.data(), size_t(second->m_name.length())), folder + "menu.rvt");
    EXPECT_EQ(m->parameters[6].value[0], 1.0f);
  }
  EXPECT_GE(menus, 1);
  lib().ReleaseModel(copy);
  EXPECT_EQ(rvtest::SkinHolderDouble::journal().size(), 3u);
}

}  // namespace
