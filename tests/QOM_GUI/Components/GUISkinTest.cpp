// GUI skins without a graphics context: the skin handler's load steps and
// its waiting while the game flow changes, the texture changer's blend
// materials and fades, the colour changer's colours, lamps and quiet
// frames, the model changer's holder, the tablet texture changer, the
// game's skin glue, and which skin folders load and which are refused.
//
// Fixtures are made in the test: effect materials with the parameters the
// changers look for, registered in the material repository; a catalogue
// of installed tables (context ids 7, 8 and 9) whose skin folders are in a
// memory file system, one of them inside a package archive; tables at
// absolute paths in the game's data folder and in the player's library
// folder (XDG_DATA_HOME pointed at the test's own folder); 1 x 1 textures
// written as texture files.
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "Game/PlatformFunctions.h"
#include "Game/Services.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "QOM_GUI/Components/GUISkinChangers.h"
#include "QOM_GUI/Components/GUISkinHandler.h"
#include "QOM_GUI/Components/QOMGuiServices.h"
#include "QOM_GUI/Components/TabletDJSkinLayer.h"

#include "QomGuiTestSupport.h"
#include "rv/Rvp.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Light.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/SkinHolderDouble.h"
#include "support/SkinMaterials.h"
#include "support/TextureFileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rv::PureString;

PureString view(const std::string& s) { return PureString(s.data(), s32(s.size())); }

// Notes the handler's calls of a changer, in order.
std::vector<std::string>& changerJournal() {
  static std::vector<std::string> calls;
  return calls;
}

class cTestSkinJournalChanger : public cGUISkinChangerInterface {
  GUI_CLASS(cTestSkinJournalChanger, cGUISkinChangerInterface)

 public:
  void Initialize() override { changerJournal().push_back("init"); }
  void UpdateMaterials(bool reset) override { changerJournal().push_back(reset ? "materials reset" : "materials"); }
  void Process(f32) override { ++processed; }
  void OnStartLoad(s32 skin, Rv::LoadRepository&, Rv::FileSystem*) override {
    changerJournal().push_back("start " + std::to_string(skin));
  }
  void OnLoad(Rv::LoadRepository&, Rv::FileSystem*) override { changerJournal().push_back("load"); }
  void OnLoadFinished(s32 skin) override { changerJournal().push_back("finished " + std::to_string(skin)); }
  void OnRefreshSkin(s32 skin) override { changerJournal().push_back("refresh " + std::to_string(skin)); }

  static inline int processed = 0;
};

GUI_REGISTER(cTestSkinJournalChanger, "cTestSkinJournalChanger") {}

bool s_flowChanging = false;
bool flowChanging() { return s_flowChanging; }

std::string texture(u8 r, u8 g, u8 b) { return rvtest::pixelTexture(r, g, b); }

// Parameter kinds.
constexpr u32 kFloat = Rv::EffectMaterial::kFloat;
constexpr u32 kFloat3 = Rv::EffectMaterial::kFloat3;
constexpr u32 kTexture = Rv::EffectMaterial::kTexture;

class GuiSkin : public ::testing::Test {
 protected:
  static constexpr f32 kHalfStep = 1.0f / 120.0f;

  void SetUp() override {
    cClassRTIRegistry::GetInstance().Initialize();
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    m_savedFileSystem = Rv::fileSystem;
    Rv::fileSystem = &m_files;
    m_savedTables = tableInfo;
    gGUISkinHandler.Shutdown();
    gGUISkinHandler.SetFlowChangingQuery(&flowChanging);
    s_flowChanging = false;
    changerJournal().clear();
    rvtest::SkinHolderDouble::reset();
    // Skin A (table 7): a.rvt and b.rvt; skin B (table 8): a.rvt; table 9
    // has none of its own.
    addFile("tables/t7/meta/skin/a.rvt", texture(255, 0, 0));
    addFile("tables/t7/meta/skin/b.rvt", texture(0, 0, 255));
    addFile("tables/t7/meta/skin/notes.txt", "not a texture");
    addFile("tables/t8/meta/skin/a.rvt", texture(0, 255, 0));
    catalogue({{7, "tables/t7/meta/skin/"}, {8, "tables/t8/meta/skin/"}, {9, ""}});
  }
  void TearDown() override {
    gGUISkinHandler.Shutdown();
    m_materials.clear();
    m_textures.clear();
    Rv::materialRepository.cleanup();
    Rv::bitmapRepository.cleanup();
    gTableInfoHolder.Clear();
    tableInfo = m_savedTables;
    Rv::rvpManager.closeCached(1 << 20);
    m_files.closeCached();
    Rv::fileSystem = m_savedFileSystem;
    gApplet.setGameDataPath(view(m_savedDataPath));
    if (m_libraryChanged) {
      m_savedDataHome ? ::setenv("XDG_DATA_HOME", m_savedDataHome->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    }
  }

  // The player's library folder (getLibraryPath, without a closing '/'),
  // under the test's own folder until the case ends.
  std::string libraryFolder() {
    if (!m_libraryChanged) {
      if (const char* home = std::getenv("XDG_DATA_HOME")) m_savedDataHome = std::make_unique<std::string>(home);
      ::setenv("XDG_DATA_HOME", rvtest::testTempDir().c_str(), 1);
      m_libraryChanged = true;
    }
    const Rv::String path = getLibraryPath();
    return std::string(path.data(), size_t(path.length()));
  }

  void addFile(const std::string& name, const std::string& bytes) {
    m_bytes.push_back(std::make_unique<std::string>(bytes));
    m_files.addFile(view(name), m_bytes.back()->data(), s32(m_bytes.back()->size()));
  }
  void addPackage(const std::string& name, const std::map<std::string, std::string>& members) {
    m_packages.push_back(std::make_unique<std::vector<u8>>(qomtest::guiPackage(members)));
    m_files.addFile(view(name), m_packages.back()->data(), s32(m_packages.back()->size()));
  }

  struct Table {
    s32 contextId;
    std::string skinPath;
    f32 color1[3] = {1, 1, 1};
    f32 color2[3] = {1, 1, 1};
  };
  void catalogue(const std::vector<Table>& tables) {
    tableInfo.removeAll();
    for (const Table& t : tables) {
      TableInfo info;
      info.contextId = t.contextId;
      info.skinPath = Rv::String(view(t.skinPath));
      for (int i = 0; i < 3; ++i) info.skinColor1[i] = t.color1[i], info.skinColor2[i] = t.color2[i];
      tableInfo.add(info);
    }
    gTableInfoHolder.Clear();
    gTableInfoHolder.Init();
  }

  // The handler made from a configuration text.
  void handler(const std::string& text) {
    addFile("gui/skin_handlers.cfg", text);
    gGUISkinHandler.Initialize(PureString("gui/skin_handlers.cfg"));
  }
  void frames(int n, f32 dt = kHalfStep) {
    for (int i = 0; i < n; ++i) gGUISkinHandler.Process(dt);
  }

  // A material of these parameters, registered (support/SkinMaterials.h)
  // and held by the case.
  Rv::EffectMaterial& material(const char* name, std::initializer_list<std::pair<const char*, u32>> params) {
    Rv::EffectMaterial* m = rvtest::addSkinMaterial(name, params);
    m_materials.emplace_back(m);
    return *m;
  }
  // A texture that stands for a file of the GUI graphics.
  Rv::PlaneTexture* ownTexture(const char* name) {
    auto* t = new Rv::PlaneTexture();
    t->m_name = Rv::String(PureString(name));
    m_textures.emplace_back(t);
    return t;
  }
  // A blend material: tex2, tex3, tex1 (its own) at 2, 3, 4, weights at 5 to 7.
  Rv::EffectMaterial& blend(const char* name, const char* own, const char* lastWeight = "tw3") {
    Rv::EffectMaterial& m = material(name, {{"alpha", kFloat},
                                            {"tint", kFloat},
                                            {"tex2", kTexture},
                                            {"tex3", kTexture},
                                            {"tex1", kTexture},
                                            {"tw1", kFloat},
                                            {"tw2", kFloat},
                                            {lastWeight, kFloat}});
    m.parameters[4].texture = ownTexture(own);
    return m;
  }
  // The changer's node of a material (the repository's order is its own).
  template <class Changer>
  static const auto& nodeOf(const Changer& changer, const Rv::EffectMaterial& m) {
    for (s32 i = 0; i < changer.GetNodeCount(); ++i) {
      if (changer.GetNode(i).material.get() == &m) return changer.GetNode(i);
    }
    ADD_FAILURE() << "no node of the material";
    return changer.GetNode(0);
  }
  static std::vector<f32> weights(const Rv::EffectMaterial& m) {
    return {m.parameters[5].value[0], m.parameters[6].value[0], m.parameters[7].value[0]};
  }
  static std::vector<f32> rgb(const f32* v) { return {v[0], v[1], v[2]}; }
  static void expectRgb(const f32* v, std::vector<f32> want) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], want[size_t(i)], 1e-4f) << "channel " << i;
  }
  static std::string nameOf(Rv::Texture* t) {
    return t ? std::string(t->m_name.data(), size_t(t->m_name.length())) : std::string("(none)");
  }

  Rv::SimpleMemoryFileSystem m_files;
  std::vector<std::unique_ptr<std::string>> m_bytes;
  std::vector<std::unique_ptr<std::vector<u8>>> m_packages;
  std::vector<Rv::SharedPointer<Rv::EffectMaterial>> m_materials;
  std::vector<Rv::SharedPointer<Rv::Texture>> m_textures;
  Rv::FileSystem* m_savedFileSystem = nullptr;
  Rv::DynamicArray<TableInfo> m_savedTables;
  const std::string m_savedDataPath{gApplet.gameDataPath().data(), size_t(gApplet.gameDataPath().length())};
  std::unique_ptr<std::string> m_savedDataHome;
  bool m_libraryChanged = false;
  rvtest::LogCapture m_log{GUI::log_gui};
};

// --- The handler.

TEST_F(GuiSkin, HandlerLoadsAWantedSkinOnceAndRefreshReloadsIt) {
  std::vector<int> loaded;
  struct Listener {
    std::vector<int>* out;
    void OnLoaded(int skin) { out->push_back(skin); }
  } listener{&loaded};
  gGUISkinHandler.SkinLoadedEvent().RegisterEventHandler<Listener, &Listener::OnLoaded>(&listener);
  handler("Journal = { Class = cTestSkinJournalChanger }\n");
  ASSERT_EQ(gGUISkinHandler.GetChangers().count(), 1);
  EXPECT_EQ(changerJournal(), std::vector<std::string>{"init"});
  changerJournal().clear();
  cTestSkinJournalChanger::processed = 0;

  // The current skin does nothing.
  gGUISkinHandler.SetGuiSkin(0);
  frames(3);
  EXPECT_TRUE(changerJournal().empty());
  EXPECT_EQ(cTestSkinJournalChanger::processed, 3);

  // A new skin loads within the step that starts it, once.
  gGUISkinHandler.SetGuiSkin(7);
  EXPECT_FALSE(gGUISkinHandler.IsGuiSkinChangePrepared());
  frames(1);
  EXPECT_EQ(changerJournal(), (std::vector<std::string>{"start 7", "load", "finished 7"}));
  EXPECT_TRUE(gGUISkinHandler.IsGuiSkinChangePrepared());
  EXPECT_EQ(gGUISkinHandler.GetCurrentSkin(), 7);
  frames(5);
  EXPECT_EQ(changerJournal().size(), 3u);

  // Refreshing the current skin loads it again.
  changerJournal().clear();
  gGUISkinHandler.RefreshGUISkin(7);
  EXPECT_EQ(changerJournal(), (std::vector<std::string>{"refresh 7", "start 7", "load", "finished 7"}));
  EXPECT_EQ(loaded, (std::vector<int>{7, 7}));

  // While the game flow changes a new wanted skin waits; it loads in the
  // first step after.
  changerJournal().clear();
  s_flowChanging = true;
  gGUISkinHandler.SetGuiSkin(-1);
  frames(4);
  EXPECT_TRUE(changerJournal().empty());
  EXPECT_FALSE(gGUISkinHandler.IsGuiSkinChangePrepared());
  s_flowChanging = false;
  frames(1);
  EXPECT_EQ(changerJournal(), (std::vector<std::string>{"start -1", "load", "finished -1"}));
  EXPECT_EQ(loaded, (std::vector<int>{7, 7, -1}));
  gGUISkinHandler.SkinLoadedEvent().UnregisterEventHandler(&listener);

  // GetHandler finds changers by class or ancestor.
  EXPECT_NE(gGUISkinHandler.GetHandler<cTestSkinJournalChanger>(), nullptr);
  EXPECT_NE(gGUISkinHandler.GetHandler<cGUISkinChangerInterface>(), nullptr);
  EXPECT_EQ(gGUISkinHandler.GetHandler<cGUISkinColorChanger>(), nullptr);
}

TEST_F(GuiSkin, MissingOrStrangeConfigurationsLeaveTheHandlerEmpty) {
  gGUISkinHandler.Initialize(PureString("gui/missing.cfg"));
  EXPECT_EQ(gGUISkinHandler.GetChangers().count(), 0);
  EXPECT_EQ(m_log.messages.size(), 1u);
  // Without changers a change completes at once.
  gGUISkinHandler.SetGuiSkin(7);
  frames(1);
  EXPECT_EQ(gGUISkinHandler.GetCurrentSkin(), 7);
  EXPECT_TRUE(gGUISkinHandler.IsGuiSkinChangePrepared());

  // An object that is no changer is dropped with a message; a holder class
  // that does not exist leaves the model changer without one.
  m_log.messages.clear();
  gGUISkinHandler.Shutdown();
  gGUISkinHandler.SetFlowChangingQuery(&flowChanging);
  handler("Layer = { Class = cTestQomLayer }\n"
          "Models = { Class = cGUISkinModelChanger Holder = cNoSuchHolder }\n");
  ASSERT_EQ(gGUISkinHandler.GetChangers().count(), 1);
  auto* models = gGUISkinHandler.GetHandler<cGUISkinModelChanger>();
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(models->GetHolderClass(), nullptr);
  EXPECT_EQ(m_log.messages.size(), 2u);
  gGUISkinHandler.SetGuiSkin(7);
  frames(1);
  EXPECT_EQ(models->GetHolder(), nullptr);
  EXPECT_TRUE(rvtest::SkinHolderDouble::journal().empty());
}

// --- The model changer.

TEST_F(GuiSkin, ModelHolderFollowsOneSkinChangeInOrder) {
  handler("Models = { Class = cGUISkinModelChanger Holder = cTestSkinModelHolder }\n");
  auto* models = gGUISkinHandler.GetHandler<cGUISkinModelChanger>();
  ASSERT_NE(models, nullptr);
  ASSERT_NE(models->GetHolderClass(), nullptr);
  gGUISkinHandler.SetGuiSkin(7);
  frames(1);
  gGUISkinHandler.RefreshGUISkin(7);
  const auto& calls = rvtest::SkinHolderDouble::journal();
  std::vector<std::string> first;
  for (const std::string& c : calls) {
    if (c.rfind("1:", 0) == 0) first.push_back(c);
  }
  EXPECT_EQ(first, (std::vector<std::string>{"1:start 7", "1:load", "1:finished 7", "1:refresh 7"}));
  // The refresh made a new holder for the reloaded skin.
  EXPECT_EQ(calls.back(), "2:finished 7");
  // A table without a skin folder, and no table, drop the holder.
  for (s32 skin : {9, -1}) {
    gGUISkinHandler.SetGuiSkin(skin);
    frames(1);
    EXPECT_EQ(models->GetHolder(), nullptr) << skin;
  }
  EXPECT_EQ(calls.size(), 7u);
}

// --- The texture changer.

TEST_F(GuiSkin, OnlyBlendMaterialsAreFaded) {
  Rv::EffectMaterial& faded = blend("faded", "gui/gfx/a.rvt");
  blend("wrongName", "gui/gfx/a.rvt", "tw4");
  Rv::EffectMaterial& seven = material("seven", {{"alpha", kFloat},
                                                 {"tint", kFloat},
                                                 {"tex2", kTexture},
                                                 {"tex3", kTexture},
                                                 {"tex1", kTexture},
                                                 {"tw1", kFloat},
                                                 {"tw3", kFloat}});
  seven.parameters[4].texture = ownTexture("gui/gfx/a.rvt");
  Rv::EffectMaterial& bare = blend("noTexture", "gui/gfx/a.rvt");
  bare.parameters[4].texture = nullptr;
  handler("Textures = { Class = cGUISkinTextureChanger }\n");
  gGUISkinHandler.UpdateMaterials(true);
  auto* textures = gGUISkinHandler.GetHandler<cGUISkinTextureChanger>();
  ASSERT_NE(textures, nullptr);
  ASSERT_EQ(textures->GetNodeCount(), 1);
  EXPECT_EQ(textures->GetNode(0).material.get(), &faded);
  // Its slots all show its own texture, at weights 1, 0, 0.
  EXPECT_EQ(faded.parameters[2].texture.get(), faded.parameters[4].texture.get());
  EXPECT_EQ(faded.parameters[3].texture.get(), faded.parameters[4].texture.get());
  EXPECT_EQ(weights(faded), (std::vector<f32>{1, 0, 0}));
}

TEST_F(GuiSkin, AFadeTakes34CallsWhateverTheFrameTime) {
  Rv::EffectMaterial& m = blend("menu", "gui/gfx/a.rvt");
  Rv::EffectMaterial& other = blend("other", "gui/gfx/c.rvt");  // no skin texture of its name
  Rv::Texture* own = m.parameters[4].texture.get();
  handler("Textures = { Class = cGUISkinTextureChanger }\n");
  gGUISkinHandler.UpdateMaterials(true);
  auto* textures = gGUISkinHandler.GetHandler<cGUISkinTextureChanger>();
  gGUISkinHandler.SetGuiSkin(7);
  frames(1, 1.0f);  // loads the skin and fades one step
  EXPECT_EQ(textures->GetSkinTextureCount(), 2);  // a.rvt and b.rvt, not notes.txt
  Rv::Texture* skin = m.parameters[2].texture.get();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(nameOf(skin), "tables/t7/meta/skin/a.rvt");
  EXPECT_EQ(nodeOf(*textures, m).targetSlot, 1);
  EXPECT_NEAR(weights(m)[0], 0.97f, 1e-5f);
  EXPECT_NEAR(weights(m)[1], 0.03f, 1e-5f);
  frames(32, 1.0f);
  EXPECT_TRUE(textures->IsFading());
  EXPECT_NE(nodeOf(*textures, m).doneMask, 7);
  frames(1, 1.0f);  // the 34th call
  EXPECT_EQ(nodeOf(*textures, m).doneMask, 7);
  EXPECT_FALSE(textures->IsFading());
  EXPECT_EQ(weights(m), (std::vector<f32>{0, 1, 0}));
  EXPECT_EQ(m.parameters[2].texture.get(), skin);
  EXPECT_EQ(m.parameters[3].texture.get(), own);
  // A material without a texture of its name stays on its own texture.
  EXPECT_EQ(weights(other), (std::vector<f32>{1, 0, 0}));

  // Back to the default look: the fade returns to the own texture.
  gGUISkinHandler.SetGuiSkin(-1);
  frames(34);
  EXPECT_EQ(weights(m), (std::vector<f32>{1, 0, 0}));
  EXPECT_EQ(m.parameters[2].texture.get(), own);
  EXPECT_EQ(textures->GetSkinTextureCount(), 0);
}

TEST_F(GuiSkin, ATextureAlreadyInSlot1FadesUpWithoutLoadingIntoIt) {
  Rv::EffectMaterial& m = blend("menu", "gui/gfx/a.rvt");
  handler("Textures = { Class = cGUISkinTextureChanger }\n");
  gGUISkinHandler.UpdateMaterials(true);
  auto* textures = gGUISkinHandler.GetHandler<cGUISkinTextureChanger>();
  gGUISkinHandler.SetGuiSkin(7);
  frames(34);
  Rv::Texture* skinA = m.parameters[2].texture.get();
  ASSERT_EQ(weights(m), (std::vector<f32>{0, 1, 0}));
  // Skin B goes into the free slot 2 (the second weight is the larger).
  gGUISkinHandler.SetGuiSkin(8);
  frames(10);
  Rv::Texture* skinB = m.parameters[3].texture.get();
  EXPECT_EQ(nameOf(skinB), "tables/t8/meta/skin/a.rvt");
  EXPECT_EQ(nodeOf(*textures, m).targetSlot, 2);
  // Back to skin A mid-fade: its texture is still in slot 1.
  gGUISkinHandler.SetGuiSkin(7);
  frames(1);
  EXPECT_EQ(nodeOf(*textures, m).targetSlot, 1);
  EXPECT_EQ(m.parameters[2].texture.get(), skinA);
  EXPECT_EQ(m.parameters[3].texture.get(), skinB);
  frames(40);
  EXPECT_EQ(weights(m), (std::vector<f32>{0, 1, 0}));
  EXPECT_EQ(m.parameters[2].texture.get(), skinA);
}

TEST_F(GuiSkin, ASkinFolderInsideAPackageIsListedAndLoaded) {
  addPackage("tables/t10.rvp", {{"meta/table.cfg", "name=Ten\n"},
                                {"meta/skin/a.rvt", texture(9, 9, 9)},
                                {"meta/skin/deeper/b.rvt", texture(1, 2, 3)}});
  catalogue({{10, "tables/t10.rvp|meta/skin/"}});
  Rv::EffectMaterial& m = blend("menu", "gui/gfx/a.rvt");
  handler("Textures = { Class = cGUISkinTextureChanger }\n");
  gGUISkinHandler.UpdateMaterials(true);
  auto* textures = gGUISkinHandler.GetHandler<cGUISkinTextureChanger>();
  gGUISkinHandler.SetGuiSkin(10);
  frames(34);
  EXPECT_EQ(textures->GetSkinTextureCount(), 1);
  Rv::Texture* skin = m.parameters[2].texture.get();
  EXPECT_EQ(nameOf(skin), "tables/t10.rvp|meta/skin/a.rvt");
  auto* plane = dynamic_cast<Rv::PlaneTexture*>(skin);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->m_width, 1);
  EXPECT_EQ(weights(m), (std::vector<f32>{0, 1, 0}));
}

TEST_F(GuiSkin, SkinFoldersInTheDataAndLibraryFoldersLoad) {
  gApplet.setGameDataPath(PureString("/opt/pinball/data/"));
  const std::string library = libraryFolder();
  const std::string folders[] = {
      "/opt/pinball/data/tables/t40/meta/skin/",
      library + "/t41/meta/skin/",
      library + "/t42.rvp|meta/skin/",
  };
  addFile(folders[0] + "a.rvt", texture(40, 0, 0));
  addFile(folders[1] + "a.rvt", texture(41, 0, 0));
  addPackage(library + "/t42.rvp", {{"meta/table.cfg", "name=Forty-two\n"}, {"meta/skin/a.rvt", texture(42, 0, 0)}});
  Rv::EffectMaterial& m = blend("menu", "gui/gfx/a.rvt");
  handler("Textures = { Class = cGUISkinTextureChanger }\n");
  gGUISkinHandler.UpdateMaterials(true);
  auto* textures = gGUISkinHandler.GetHandler<cGUISkinTextureChanger>();
  s32 id = 40;
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    catalogue({{id, folder}});
    gGUISkinHandler.SetGuiSkin(id++);
    frames(34);
    EXPECT_TRUE(m_log.messages.empty()) << (m_log.messages.empty() ? "" : m_log.messages.front());
    EXPECT_EQ(textures->GetSkinTextureCount(), 1);
    Rv::Texture* skin = m.parameters[2].texture.get();
    EXPECT_EQ(nameOf(skin), folder + "a.rvt");
    auto* plane = dynamic_cast<Rv::PlaneTexture*>(skin);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->m_width, 1);
    EXPECT_EQ(weights(m), (std::vector<f32>{0, 1, 0}));
    EXPECT_TRUE(cGUISkinModelHolder::AcceptModelName(view(folder + "x.rvm")));
    // The folder was trusted by the loaders for the load only.
    EXPECT_FALSE(Rv::LoadRepository::isSafeName(view(folder + "a.rvt")));
    // Back to the default look before the next table.
    gGUISkinHandler.SetGuiSkin(-1);
    frames(34);
  }
}

TEST_F(GuiSkin, RefusedSkinFoldersKeepTheDefaultLook) {
  gApplet.setGameDataPath(PureString("/opt/pinball/data/"));
  const std::string library = libraryFolder();
  struct Row {
    std::string path;
    size_t messages;
  } const rows[] = {
      {"/etc/skins/", 1},
      {"tables/../../private/", 1},
      {"tables/t7/meta/../../t8/meta/skin/", 1},
      {"/opt/pinball/data/../private/", 1},
      {library + "/../private/", 1},
      {library + "/t41/meta/../../../documents/", 1},
      {library + "/t42.rvp|../../private/", 1},
      {library + "2/skin/", 1},  // beside the library folder, not in it
      {"", 0},  // a table without a skin folder: no message
  };
  Rv::EffectMaterial& m = blend("menu", "gui/gfx/a.rvt");
  handler("Textures = { Class = cGUISkinTextureChanger }\n"
          "Models = { Class = cGUISkinModelChanger Holder = cTestSkinModelHolder }\n");
  gGUISkinHandler.UpdateMaterials(true);
  auto* textures = gGUISkinHandler.GetHandler<cGUISkinTextureChanger>();
  s32 id = 20;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    addFile(row.path + "a.rvt", texture(255, 0, 0));  // there to be read if the folder were taken
    catalogue({{id, row.path}});
    m_log.messages.clear();
    gGUISkinHandler.SetGuiSkin(id++);
    frames(34);
    // Two changers asked for the folder: one message each, naming it.
    EXPECT_EQ(m_log.messages.size(), 2 * row.messages);
    for (const std::string& message : m_log.messages) {
      EXPECT_NE(message.find("skin folder '" + row.path + "' is absolute or leaves its folder"), std::string::npos)
          << message;
    }
    EXPECT_EQ(textures->GetSkinFolder().length(), 0);
    EXPECT_EQ(textures->GetSkinTextureCount(), 0);
    EXPECT_EQ(weights(m), (std::vector<f32>{1, 0, 0}));
    EXPECT_EQ(gGUISkinHandler.GetHandler<cGUISkinModelChanger>()->GetHolder(), nullptr);
    if (row.messages > 0) EXPECT_FALSE(cGUISkinModelHolder::AcceptModelName(view(row.path + "x.rvm")));
  }
  EXPECT_TRUE(rvtest::SkinHolderDouble::journal().empty());
  EXPECT_FALSE(GUISkin::SafeSkinPath(PureString("../x.rvm"), "model name"));
  EXPECT_TRUE(cGUISkinModelHolder::AcceptModelName(PureString("tables/t7/meta/skin/x.rvm")));
  EXPECT_FALSE(cGUISkinModelHolder::AcceptModelName(PureString("/tmp/x.rvm")));
}

// --- The colour changer.

TEST_F(GuiSkin, DefaultColoursAreTheLow24BitsAsFloats) {
  struct Row {
    const char* text;
    std::vector<f32> rgb;
  } const rows[] = {
      {"0xFF8000", {1.0f, 128 / 255.0f, 0.0f}},
      {"0x12FF8000", {1.0f, 128 / 255.0f, 0.0f}},  // bits above 23 ignored
      {"0xFFFFFFFFFF8000", {1.0f, 128 / 255.0f, 0.0f}},
      {"-1", {1, 1, 1}},
      {"0", {0, 0, 0}},
      {"0x0000FF", {0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    gGUISkinHandler.Shutdown();
    handler(std::string("Colours = { Class = cGUISkinColorChanger DefaultColor1 = ") + row.text + " }\n");
    auto* colours = gGUISkinHandler.GetHandler<cGUISkinColorChanger>();
    ASSERT_NE(colours, nullptr);
    const auto& c = colours->GetDefault1();
    EXPECT_NEAR(c.r, row.rgb[0], 1e-6f);
    EXPECT_NEAR(c.g, row.rgb[1], 1e-6f);
    EXPECT_NEAR(c.b, row.rgb[2], 1e-6f);
    EXPECT_NEAR(colours->GetCurrent1().g, row.rgb[1], 1e-6f);  // Initialize starts there
  }
  EXPECT_NEAR(cGUISkinColorChanger::FromRgb(0xFF8000).g, 0.502f, 0.001f);
}

TEST_F(GuiSkin, ColoursMoveAtOnePerSecondAndArriveTogether) {
  Table t{30, ""};
  t.color1[0] = 0, t.color1[1] = 1, t.color1[2] = 1;              // red falls by 1
  t.color2[0] = 0.5f, t.color2[1] = 0.25f, t.color2[2] = 1;        // largest: green 0.75
  catalogue({t});
  Rv::EffectMaterial& m = material("menu_back", {{"skinColor1", kFloat3}, {"alpha", kFloat}, {"skinColor2", kFloat3}});
  Rv::EffectMaterial& icon = material("gui_table_icon_back", {{"skinColor1", kFloat3}});
  handler("Colours = { Class = cGUISkinColorChanger }\n");
  gGUISkinHandler.UpdateMaterials(true);
  auto* colours = gGUISkinHandler.GetHandler<cGUISkinColorChanger>();
  EXPECT_EQ(colours->GetMaterialNodeCount(), 1);
  gGUISkinHandler.SetGuiSkin(30);
  frames(89);
  EXPECT_GT(m.parameters[2].value[1], 0.25f);
  EXPECT_GT(m.parameters[2].value[0], 0.5f);
  frames(1);  // 90 half steps: 0.75 s
  expectRgb(m.parameters[2].value, {0.5f, 0.25f, 1});
  EXPECT_GT(m.parameters[0].value[0], 0.2f);
  frames(29);  // 119 half steps
  EXPECT_GT(m.parameters[0].value[0], 0.001f);
  frames(1);  // 120 half steps: one second
  expectRgb(m.parameters[0].value, {0, 1, 1});
  // The skipped material keeps its values.
  EXPECT_EQ(rgb(icon.parameters[0].value), (std::vector<f32>{0, 0, 0}));
}

TEST_F(GuiSkin, LampLightsAreRecordedOnceAndNothingIsMarkedWhileColoursRest) {
  Table t{31, ""};
  t.color2[0] = 0.2f, t.color2[1] = 0.4f, t.color2[2] = 0.6f;
  catalogue({t});
  Rv::Fp::DirectionalLight shared, single;
  shared.colour1.alpha = single.colour1.alpha = 0.5f;
  const Rv::EffectMaterial::Kind light = Rv::EffectMaterial::kLightColorScaled;
  Rv::EffectMaterial& a = material("gui_skin_lamp_a", {{"lamp", light}, {"skinColor2", kFloat3}});
  Rv::EffectMaterial& b = material("gui_skin_lamp_b", {{"lamp", light}, {"other", light}});
  Rv::EffectMaterial& plain = material("plain", {{"lamp", light}, {"skinColor1", kFloat3}});
  a.parameters[0].node = &shared;
  b.parameters[0].node = &shared;
  b.parameters[1].node = &single;
  plain.parameters[0].node = &single;  // not a lamp material: not recorded
  handler("Colours = { Class = cGUISkinColorChanger }\n");
  gGUISkinHandler.UpdateMaterials(true);
  auto* colours = gGUISkinHandler.GetHandler<cGUISkinColorChanger>();
  EXPECT_EQ(colours->GetLightCount(), 2);
  EXPECT_EQ(colours->GetMaterialNodeCount(), 2);
  gGUISkinHandler.SetGuiSkin(31);
  frames(120);
  for (auto* l : {&shared, &single}) {
    EXPECT_NEAR(l->colour1.red, 0.2f, 1e-6f);
    EXPECT_NEAR(l->colour1.green, 0.4f, 1e-6f);
    EXPECT_NEAR(l->colour1.blue, 0.6f, 1e-6f);
    EXPECT_EQ(l->colour1.alpha, 0.5f);
  }
  // At rest, no frame marks a material changed.
  for (auto* m : {&a, &b, &plain}) m->instanceHashDirty = false;
  frames(30);
  for (auto* m : {&a, &b, &plain}) EXPECT_FALSE(m->instanceHashDirty) << std::string(m->name.data(), size_t(m->name.length()));
}

// --- The tablet texture changer.

TEST_F(GuiSkin, TabletChangerBindsFirstDefinitionsAndAppliesASetOnce) {
  Rv::EffectMaterial& body = material("dj_body", {{"alpha", kFloat}, {"textureSampler", kTexture}});
  Rv::EffectMaterial& deck = material("dj_deck", {{"textureSampler", kTexture}});
  material("dj_plain", {{"alpha", kFloat}});
  Rv::Texture* ownBody = ownTexture("gui/gfx/body.rvt");
  Rv::Texture* ownDeck = ownTexture("gui/gfx/deck.rvt");
  body.parameters[1].texture = ownBody;
  deck.parameters[0].texture = ownDeck;
  handler("Tablet = { Class = cTabletDJTextureChanger Materials = [\n"
          "  { Material = dj_body Texture = a.rvt }\n"
          "  { Material = dj_body Texture = b.rvt }\n"
          "  plain\n"
          "  { Material = dj_deck Texture = missing.rvt }\n"
          "  { Material = dj_plain Texture = b.rvt }\n"
          "] }\n");
  auto* tablet = gGUISkinHandler.GetHandler<cTabletDJTextureChanger>();
  ASSERT_NE(tablet, nullptr);
  EXPECT_EQ(tablet->GetDefinitionCount(), 4);
  gGUISkinHandler.UpdateMaterials(true);
  ASSERT_EQ(tablet->GetNodeCount(), 2);  // dj_plain has no sampler
  EXPECT_EQ(nodeOf(*tablet, body).definition, 0);
  EXPECT_EQ(nodeOf(*tablet, deck).definition, 2);

  gGUISkinHandler.SetGuiSkin(7);
  frames(1);
  Rv::SharedPointer<cTabletDJSkinTextureSet> set = tablet->GetLoadedSet();
  ASSERT_TRUE(set);
  ASSERT_EQ(set->m_Entries.size(), 3u);  // missing.rvt gives no entry
  // Loaded, not shown until applied.
  EXPECT_EQ(body.parameters[1].texture.get(), ownBody);
  set->Apply();
  EXPECT_TRUE(set->m_Applied);
  EXPECT_EQ(nameOf(body.parameters[1].texture.get()), "tables/t7/meta/skin/a.rvt");
  EXPECT_EQ(deck.parameters[0].texture.get(), ownDeck);
  // The shown set again: nothing released, nothing reloaded.
  Rv::Texture* shown = body.parameters[1].texture.get();
  set->Apply();
  EXPECT_EQ(tablet->GetReleaseCount(), 0);
  EXPECT_EQ(body.parameters[1].texture.get(), shown);
  // Back to the defaults.
  tablet->SetDefaultTextures();
  EXPECT_FALSE(set->m_Applied);
  EXPECT_EQ(tablet->GetReleaseCount(), 1);
  EXPECT_EQ(body.parameters[1].texture.get(), ownBody);
  // A skin without a folder gives no set.
  gGUISkinHandler.SetGuiSkin(9);
  frames(1);
  EXPECT_FALSE(tablet->GetLoadedSet());
}

TEST_F(GuiSkin, TabletLayerWithoutAMovieAppliesTheSkinAtOnce) {
  Rv::EffectMaterial& body = material("dj_body", {{"textureSampler", kTexture}});
  Rv::Texture* own = ownTexture("gui/gfx/body.rvt");
  body.parameters[0].texture = own;
  handler("Tablet = { Class = cTabletDJTextureChanger Materials = [ { Material = dj_body Texture = a.rvt } ] }\n");
  gGUISkinHandler.UpdateMaterials(true);
  Rv::SharedPointer<cTabletDJSkinLayer> held(new cTabletDJSkinLayer());
  cTabletDJSkinLayer* layer = held.get();
  layer->PostInitialize();  // no movies: the skin shows without animation
  gGUISkinHandler.SetGuiSkin(7);
  frames(1);
  EXPECT_EQ(layer->GetChangeState(), cTabletDJSkinLayer::kNone);
  ASSERT_TRUE(layer->GetShownSet());
  EXPECT_TRUE(layer->GetShownSet()->m_Applied);
  EXPECT_EQ(nameOf(body.parameters[0].texture.get()), "tables/t7/meta/skin/a.rvt");
  // A skin without a folder restores the default textures.
  gGUISkinHandler.SetGuiSkin(9);
  frames(1);
  EXPECT_FALSE(layer->GetShownSet());
  EXPECT_EQ(body.parameters[0].texture.get(), own);
  layer->Destroy();
  EXPECT_FALSE(gGUISkinHandler.SkinLoadedEvent().IsRegistered(layer));
}

// --- The game's glue.

TEST_F(GuiSkin, TheShellGlueReachesTheHandler) {
  catalogue({{7, "tables/t7/meta/skin/"}});
  Game::GuiServices* saved = Game::services.gui;
  QOMGui::installGuiServices();
  addFile("gui/skin_handlers.cfg", "Journal = { Class = cTestSkinJournalChanger }\n");
  Game::services.gui->skinInitialize(PureString("gui/skin_handlers.cfg"));
  changerJournal().clear();
  ActivateGUISkinByIndex(0);  // the catalogue's first table: context id 7
  for (int i = 0; i < 5; ++i) guiSkinProcess(kHalfStep);
  EXPECT_EQ(changerJournal(), (std::vector<std::string>{"start 7", "load", "finished 7"}));
  EXPECT_TRUE(isGuiSkinChangePrepared());
  guiSkinUpdateMaterials();
  EXPECT_EQ(changerJournal().back(), "materials reset");
  changerJournal().clear();
  ActivateGUISkinByIndex(-1);
  guiSkinProcess(kHalfStep);
  ActivateGUISkin(8);
  guiSkinProcess(kHalfStep);
  RefreshGUISkin(8);
  EXPECT_EQ(changerJournal(), (std::vector<std::string>{"start -1", "load", "finished -1", "start 8", "load",
                                                        "finished 8", "refresh 8", "start 8", "load", "finished 8"}));
  Game::services.gui = saved;
}

}  // namespace
