// The table collection: the grid the layout creator chooses (lists and the
// search, groups kept in one row), its configuration, and in the GUI rig
// (one headless context for the suite) the icons over a catalogue of
// fixture tables: their cells, selection by touch and keys, the tooltip,
// the catalogue's change, the badges and the oversized catalogue.
//
// The icon movie "table_icon.cfg" is written by the test: a model with an
// "area" rectangle 0.2 x 0.2, the icon plane, a selection frame, the
// badges (update, tournament, first place, five trophies, status) and the
// clips of rvapack ("select" 0-0.2 s, "default" 0.2-0.4 s). The tables'
// icons are small textures made by texpack.
#include "GUI/GUIInputEvents.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "Game/DisplayManager.h"
#include "Game/PreviewTableInfo.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Profile/UserProfile.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/GraphicsContext.h"
#include "QOM_GUI/Components/CollectionLayoutCreator.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/TableCollection.h"

#include "support/AllocationCounter.h"
#include "support/GuiFinger.h"
#include "support/EventRecordingGroup.h"
#include "support/GuiMovieFrame.h"
#include "support/GuiSceneTouchLayer.h"
#include "support/GuiWindowSuite.h"
#include "support/LogCapture.h"
#include "support/TableIconMovie.h"
#include "support/TableMenuFixture.h"
#include "support/TableMenuServicesDouble.h"
#include "support/TextureFileBytes.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Rv::PureString;
constexpr f32 kFrame = 1.0f / 60.0f;

// --- The grid.

std::vector<sTableInfo> tablesOf(const std::vector<s8>& groups) {
  std::vector<sTableInfo> tables;
  for (size_t i = 0; i < groups.size(); ++i) tables.push_back(sTableInfo{s32(i), groups[i], nullptr});
  return tables;
}

std::string gridOf(const cCollectionLayoutCreator& c) {
  std::string out;
  for (s32 r = 0; r < c.GetY(); ++r) {
    if (r) out += "|";
    for (s32 i = 0; i < c.GetRowCount(r); ++i) out += (i ? " " : "") + std::to_string(c.GetRow(r)[i]);
  }
  return out;
}

TEST(CollectionLayout, GridChoice) {
  struct Row {
    const char* name;
    std::vector<s8> groups;  // one per table
    std::vector<std::pair<s8, s8>> landscape;
    bool dynamic;
    f32 aspect;
    s32 x, y;
    const char* grid;  // null: not checked
  };
  const std::vector<s8> none7(7, -1), none8(8, -1), none10(10, -1), none64(64, -1);
  const Row rows[] = {
      {"7 tables: 3x2 too small, 4x2 holds them", none7, {{3, 2}, {4, 2}, {4, 3}}, false, 1, 4, 2, nullptr},
      {"8 tables: 4x2 exactly full is skipped", none8, {{4, 2}, {4, 3}}, false, 1, 4, 3, nullptr},
      {"list runs out: the last entry stays", none8, {{2, 2}, {3, 2}}, false, 1, 3, 2, nullptr},
      {"no tables: the first entry", {}, {{3, 2}, {4, 2}}, false, 1, 3, 2, "|"},
      {"dynamic, square: 3x4 beats 4x3 on the aspect", none10, {}, true, 1.0f, 3, 4, nullptr},
      {"dynamic, wide: 4x3", none10, {}, true, 1.5f, 4, 3, nullptr},
      {"dynamic, 64 tables: never beyond 64 cells", none64, {}, true, 1.0f, 8, 8, nullptr},
      // Tables 0, then the group 1-3 does not fit the 2 free slots of row 0
      // and goes to row 1; the single 4 fills row 0.
      {"a group goes to the next row, a single fills the gap", {-1, -1, 5, 5, 5, -1}, {{4, 2}}, false, 1, 4, 2,
       "0 1 5|2 3 4"},
      {"a group wider than a row is placed in pieces", {7, 7, 7, 7, 7, 7}, {{4, 2}}, false, 1, 4, 2,
       "0 1 2 3|4 5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cCollectionLayoutCreator creator;
    for (auto [x, y] : row.landscape) creator.GetLandscape().add({x, y});
    creator.m_UseDynamicMatrix = row.dynamic;
    const std::vector<sTableInfo> tables = tablesOf(row.groups);
    creator.Create(tables.data(), s32(tables.size()), 0, row.aspect);
    EXPECT_EQ(creator.GetX(), row.x);
    EXPECT_EQ(creator.GetY(), row.y);
    if (row.grid) EXPECT_EQ(gridOf(creator), row.grid);
    s32 placed = 0;
    for (s32 r = 0; r < creator.GetY(); ++r) placed += creator.GetRowCount(r);
    if (creator.GetX() * creator.GetY() >= s32(tables.size())) EXPECT_EQ(placed, s32(tables.size()));
  }
}

TEST(CollectionLayout, KeepGroupsInLineOffPlacesOneByOne) {
  cCollectionLayoutCreator creator;
  creator.m_KeepGroupsInLine = false;
  creator.GetLandscape().add({4, 2});
  const std::vector<sTableInfo> tables = tablesOf({-1, -1, 5, 5, 5, -1});
  creator.Create(tables.data(), 6, 0, 1);
  EXPECT_EQ(gridOf(creator), "0 1 2 3|4 5");
}

TEST(CollectionLayout, PortraitListForPortraitOrientations) {
  cCollectionLayoutCreator creator;
  creator.GetLandscape().add({4, 2});
  creator.GetPortrait().add({2, 4});
  const std::vector<sTableInfo> tables = tablesOf(std::vector<s8>(5, -1));
  for (s32 orientation : {0, 1, 2, 3}) {
    creator.Create(tables.data(), 5, orientation, 1);
    EXPECT_EQ(creator.GetX(), orientation % 2 ? 2 : 4) << orientation;
  }
}

TEST(CollectionLayout, ConfigurationEntriesAndBadOnes) {
  rvtest::LogCapture log{GUI::log_gui};
  Rv::Config config;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(config.load(PureString("Landscape = [ { X = 3 Y = 2 } { X = 0 Y = 2 } { X = -1 Y = 2 } { X = abc Y = 2 }\n"
                                     "  { X = 4 } word { X = 11 Y = 1 } { X = 9 Y = 9 } { X = 4 Y = 3 } ]\n"
                                     "Portrait = [ { X = 2 Y = 5 } ]\n"),
                          messages));
  cCollectionLayoutCreator creator;
  creator.m_UseDynamicMatrix = true;
  creator.m_KeepGroupsInLine = false;
  creator.m_MaxSize = 20;
  creator.Load(config);
  EXPECT_FALSE(creator.m_UseDynamicMatrix);
  EXPECT_TRUE(creator.m_KeepGroupsInLine);
  EXPECT_EQ(creator.m_MaxSize, 20);
  ASSERT_EQ(creator.GetLandscape().count(), 2);
  EXPECT_EQ(creator.GetLandscape()[1].m_X, 4);
  EXPECT_EQ(creator.GetLandscape()[1].m_Y, 3);
  ASSERT_EQ(creator.GetPortrait().count(), 1);
  // Non-positive, non-numeric, missing: 4 lines; 11 columns and 81 cells:
  // 2 more (the word is no object and is passed over).
  size_t skipped = 0;
  for (const std::string& m : log.messages) skipped += m.find("skipped") != std::string::npos;
  EXPECT_EQ(skipped, 6u);
  EXPECT_EQ(creator.GetMaxSize(), 12);
  creator.m_UseDynamicMatrix = true;
  EXPECT_EQ(creator.GetMaxSize(), 20);
}

TEST(CollectionLayout, InlineInAGuiConfiguration) {
  cClassRTIRegistry::GetInstance().Initialize();
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(PureString("cCollectionLayoutCreator"));
  ASSERT_NE(rti, nullptr);
  cObjectPtr object = rti->CreateObject();
  ASSERT_FALSE(object.IsNull());
  Rv::Config config;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(config.load(PureString("c = { UseDynamicMatrix = true KeepGroupsInLine = false MaxSize = 30\n"
                                     "  Landscape = [ { X = 5 Y = 2 } ] Portrait = [ { X = 2 Y = 5 } { X = 3 Y = 5 } ] }\n"),
                          messages));
  object.SerializeFrom(config[0], true, nullptr);
  auto* creator = static_cast<cCollectionLayoutCreator*>(object.m_Object);
  EXPECT_TRUE(creator->m_UseDynamicMatrix);
  EXPECT_FALSE(creator->m_KeepGroupsInLine);
  EXPECT_EQ(creator->GetMaxSize(), 30);
  EXPECT_EQ(creator->GetLandscape().count(), 1);
  EXPECT_EQ(creator->GetPortrait().count(), 2);
  rti->DestroyObject(object);
}

// --- The icons in the rig.

using Table = rvtest::FixtureTable;

class TableCollectionTest : public rvtest::GuiMovieSuite {
 protected:
  static constexpr s32 kColours = 6;

  static void SetUpTestSuite() { OpenSuite(false); }
  // The rig (with window, one of the offscreen driver with its view, so
  // that the window's mouse and keys reach the GUI as the player's do) and
  // the suite's files.
  static void OpenSuite(bool window) {
    if (!OpenRig("table_collection", window)) return;
    if (window && !s_rig->attachView()) ADD_FAILURE() << "no view on the rig's window";
    s_rig->addFile("gui/gfx/icon.rva",
                   rvtest::toolOutput(s_dir, "rvapack", rvtest::kTableIconClips,
                                      "icon.txt",
                                      rvtest::shellQuote(s_dir + "/icon.txt") + " " +
                                          rvtest::shellQuote(s_dir + "/icon.rva"),
                                      "icon.rva"));
    s_rig->addFile("gui/gfx/icon.rvm", rvtest::writeGuiModel(rvtest::tableIconModelText()));
    s_rig->addFile("gui/gfx/coll.rvm", rvtest::writeGuiModel(rvtest::kCollectionModelText));
    s_rig->addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
    s_rig->addFile("gui/gfx/gui_table_icon.rvt", rvtest::pixelTexture(60, 60, 60));
    s_rig->addFile("gui/gfx/icon_status_play.rvt", rvtest::pixelTexture(0, 255, 0));
    const u8 colours[kColours][3] = {{255, 200, 0}, {220, 0, 0}, {0, 160, 0}, {0, 0, 230}, {200, 0, 200}, {0, 200, 200}};
    for (int i = 0; i < kColours; ++i) {
      const std::string name = "table" + std::to_string(i);
      s_rig->addFile("gui/gfx/" + name + ".rvt", rvtest::texpackColour(s_dir, name, colours[i][0], colours[i][1], colours[i][2]));
    }
    s_rig->holder().texts["TOOLTIP_SELECTED_TABLE"] = u"Play %n now";
    s_rig->holder().texts["PACK_KEY"] = u"Get the pack";
    // Every icon is a copy of the icon model with materials of its own.
    s_rig->addFile("gui/preinit.cfg", "Models = [ { File = icon.rvm CopyFlags = 3 CopyMaterial = 1 NoReload = 0 } ]\n");
    s_rig->holder().initCfgName = "gui/preinit.cfg";
    s_rig->initialize();
  }

  void SetUp() override {
    GuiMovieSuite::SetUp();
    for (int i = 0; i < kColours; ++i) {
      m_icons[i].Create(PureString(("table" + std::to_string(i) + ".rvt").c_str()), true);
      m_icons[i].Upload();
    }
    m_empty.Create(PureString("gui_table_icon.rvt"), true);
    m_empty.Upload();
  }
  void TearDown() override {
    if (m_collection) {
      m_group.Deactivate();
      m_group.Deactivated();
    }
    m_group.DeleteComponents();
    if (m_movie) m_movie->Hide();
    GuiMovieSuite::TearDown();
  }

  void catalogue(const std::vector<Table>& tables) { m_catalogue.set(tables, m_icons); }
  static std::vector<Table> simple(int n) { return rvtest::FixtureCatalogue::simple(n); }

  // The collection on the movie with count icons, activated and focused.
  cTableCollectionComponent& collection(s32 count = 8, bool focus = true) {
    m_movie = movie("collection.cfg", rvtest::kCollectionMovieText);
    s_rig->addFile("gui/table_icon.cfg", rvtest::tableIconMovieText());
    m_movie->Show();
    m_collection = new cTableCollectionComponent(&m_group, m_movie, PureString("Root.Matrix"), &m_creator, 9);
    m_collection->SetEmptyTexture(&m_empty);
    EXPECT_TRUE(m_collection->CreateIconComponents(s_rig->holder().GetLoadRepository(), &lib(), &m_scene, count));
    loadAndUpload();
    m_group.PostInitialize();
    if (focus) m_collection->OnFocused();
    m_group.Activate();
    frame();
    return *m_collection;
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      m_movie->Process(kFrame);
      m_group.Update(kFrame);
    }
  }
  void settle() { frame(40); }
  // The centre of cell i in the GUI plane.
  Rv::Point2_float cell(s32 i) const {
    const Rv::Matrix_float& m = m_collection->GetCellMatrix(i);
    return {m[12], m[13]};
  }
  void tap(s32 i, s32 touchId) {
    rvtest::Finger<cBasicNavComponent> finger{*m_collection->GetIcon(i), touchId};
    const Rv::Point2_float p = cell(i);
    finger.touch(GUI::sTouchEventData::kBegan, p.x, p.y);
    finger.gesture(GUI::sGestureData::kStart, p.x, p.y);
    finger.gesture(GUI::sGestureData::kTap, p.x, p.y);
    finger.touch(GUI::sTouchEventData::kEnded, p.x, p.y);
  }
  static bool press(cBasicNavComponent& to, s32 button) {
    GUI::sButtonEventData e;
    e.m_Button = button;
    e.m_Kind = GUI::sButtonEventData::kPressed;
    return to.OnButtonEvent(e);
  }
  static std::u16string text16(const Rv::PureUcs2& text) {
    std::u16string out;
    for (s32 i = 0; i < text.length(); ++i) out += char16_t(text[i]);
    return out;
  }
  s32 focusedIcon() const {
    for (s32 i = 0; i < m_collection->GetIconCount(); ++i) {
      if (m_collection->GetIcon(i)->IsFocused()) return i;
    }
    return -1;
  }

  cGUIRVTexture m_icons[kColours];
  cGUIRVTexture m_empty;
  cCollectionLayoutCreator m_creator;
  rvtest::FixtureCatalogue m_catalogue;
  rvtest::EventRecordingGroup m_group;
  Rv::SharedPointer<cGUIRVMovie> m_movie;
  cTableCollectionComponent* m_collection = nullptr;
  rvtest::TableMenuServicesDouble m_services;
};

TEST_F(TableCollectionTest, RegisteredNames) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  for (const char* name : {"cTableCollectionComponent", "cCollectionIconComponent"}) {
    cClassRTIBase* rti = registry.GetClass(PureString(name));
    ASSERT_NE(rti, nullptr) << name;
    EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString("cBasicNavComponent")))) << name;
    cObjectPtr object = rti->CreateObject();
    EXPECT_NE(object.GetInterface<cQOMAutoNavInterfaceBase>(), nullptr) << name;
    rti->DestroyObject(object);
  }
}

TEST_F(TableCollectionTest, CellsFillTheIconAreaRowByRow) {
  catalogue(simple(7));
  m_creator.GetLandscape().add({4, 2});
  cTableCollectionComponent& c = collection();
  ASSERT_EQ(c.GetColumns(), 4);
  ASSERT_EQ(c.GetRows(), 2);
  EXPECT_EQ(c.GetUsedIcons(), 7);
  // W 0.6, H 0.4: s = min((0.6 - 0.3) / 4, (0.4 - 0.1) / 2) = 0.07, p = 0.17;
  // x0 = 0.035 - (0.28 + 0.3) / 2 = -0.255, y0 = (0.14 + 0.1) / 2 - 0.035 = 0.085.
  EXPECT_NEAR(cell(0).x, -0.25f, 1e-4f);  // -0.255 cut to -0.25
  EXPECT_NEAR(cell(0).y, 0.08f, 1e-4f);
  EXPECT_NEAR(cell(5).x, -0.25f + 0.17f, 1e-4f);
  EXPECT_NEAR(cell(5).y, 0.08f - 0.17f, 1e-4f);
  EXPECT_NEAR(c.GetCellMatrix(0)[0], 0.07f / 0.2f, 1e-4f);
  // Seven tables, the eighth cell empty; every cell's icon active.
  for (s32 i = 0; i < 8; ++i) EXPECT_TRUE(c.GetIcon(i)->IsActive()) << i;
  EXPECT_EQ(c.GetIcon(6)->GetTableID(), 6);
  EXPECT_EQ(c.GetIcon(7)->GetTableID(), -1);
  // The icon's area sits on its cell.
  const Rv::Matrix_float area = c.GetIcon(5)->GetAutoNavMatrix();
  EXPECT_NEAR(area[12], cell(5).x, 1e-4f);
  EXPECT_NEAR(area[13], cell(5).y, 1e-4f);
  // The clip area's outer corners.
  EXPECT_NEAR(c.GetClipArea().m_Local[0].x, -0.25f - 0.085f, 1e-4f);
  EXPECT_NEAR(c.GetClipArea().m_Local[3].y, 0.08f - 0.17f - 0.085f - 0.01f, 1e-4f);
}

TEST_F(TableCollectionTest, TapFocusesThenPressesAndKeysMoveAcrossTheGrid) {
  catalogue(simple(7));
  m_creator.GetLandscape().add({4, 2});
  // Not focused by its screen: no icon is chosen for it.
  cTableCollectionComponent& c = collection(8, false);
  settle();
  m_group.Take();
  s_rig->holder().sounds.clear();
  EXPECT_EQ(c.GetSelected(), -1);
  EXPECT_EQ(c.GetTooltip().length(), 0);

  tap(2, 7);
  EXPECT_EQ(focusedIcon(), 2);
  EXPECT_EQ(c.GetSelected(), 2);
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{1, 3}));  // selected, icon focused; no press
  ASSERT_EQ(s_rig->holder().sounds.size(), 1u);
  EXPECT_EQ(s_rig->holder().sounds[0], gGUISFX.GetSfx(cGUISFX::kButtonNavigate2));
  EXPECT_EQ(text16(c.GetTooltip()), u"Play Table 2 now");
  settle();
  EXPECT_EQ(c.GetIcon(2)->GetState(), cCollectionIconComponent::kIdle);

  tap(2, 8);
  ASSERT_EQ(m_group.Take(), std::vector<s32>{1001});
  EXPECT_EQ(m_group.ids[0], 2);  // the icon's id

  // The direction codes (4 down, 5 right, 6 left, 7 up) move the focus
  // from cell to cell, the empty eighth cell included; the confirm button
  // presses.
  const s32 width = displayManager.width(), height = displayManager.height();
  displayManager.onDisplayResized(64, 64);
  struct Step {
    s32 button;
    s32 focused;
  };
  for (const Step& s : {Step{5, 3}, Step{4, 7}, Step{6, 6}, Step{7, 2}}) {
    EXPECT_TRUE(press(c, s.button)) << s.button;
    EXPECT_EQ(focusedIcon(), s.focused) << s.button;
    frame(10);
  }
  m_group.Take();
  EXPECT_TRUE(press(c, 0));
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1001});
  displayManager.onDisplayResized(width, height);
}

// --- Through a window: the mouse as the touch, the keys.

// What the collection screen does with the GUI's input: touches and
// gestures, turned into the camera space of the movie's scene, go to the
// collection's touch handler (every icon is in it); buttons go to the
// collection (its navigation layout).
class CollectionLayer : public rvtest::GuiSceneTouchLayer {
 public:
  bool OnButtonEvent(GUI::sButtonEventData& event) override { return collection && collection->OnButtonEvent(event); }
  cTableCollectionComponent* collection = nullptr;
};

// The collection on a 64 x 64 window whose SDL events reach the GUI as the
// player's do; its points are hundredths of the movie's units (the
// window's point (32, 32) is the origin).
class TableCollectionWindow : public TableCollectionTest {
 protected:
  static void SetUpTestSuite() { OpenSuite(true); }
  void SetUp() override {
    TableCollectionTest::SetUp();
    if (HasFatalFailure()) return;
    rvtest::lookDownZ(m_camera, 0.32f);
    m_scene.setActiveCamera(&m_camera);
    m_layer = new CollectionLayer;
    m_layer->SetLayerName(Rv::String("collection"));
    m_layer->scene = &m_scene;
    GUI::gGUI.AddGUILayer(m_layer);
  }
  void TearDown() override {
    if (m_layer) GUI::gGUI.RemoveGUILayer(PureString("collection"));
    m_layer = nullptr;
    m_scene.setActiveCamera(nullptr);
    TableCollectionTest::TearDown();
  }
  // A frame: the window's events through the GUI input to the layer, then
  // the touches, the movie and the collection.
  void step() {
    s_rig->frame(kFrame);
    m_layer->touches.Update(kFrame);
    frame();
  }
  // A click of the left mouse button on cell i.
  void click(s32 i) {
    const Rv::Point2_float p = cell(i);
    const s32 x = s32(std::lround(p.x * 100.0f)) + 32, y = 32 - s32(std::lround(p.y * 100.0f));
    s_rig->pushMouseButton(x, y, true);
    step();
    step();
    s_rig->pushMouseButton(x, y, false);
    step();
    step();
  }

  Rv::Fp::OrthoCamera m_camera;
  CollectionLayer* m_layer = nullptr;
};

TEST_F(TableCollectionWindow, MouseClicksFocusThenPressAndKeysMoveAcrossTheGrid) {
  catalogue(simple(7));
  m_creator.GetLandscape().add({4, 2});
  cTableCollectionComponent& c = collection(8, false);
  m_layer->collection = &c;
  c.AddTo(&m_layer->touches);
  settle();
  m_group.Take();
  s_rig->holder().sounds.clear();
  ASSERT_EQ(focusedIcon(), -1);

  click(2);
  EXPECT_EQ(focusedIcon(), 2);
  EXPECT_EQ(c.GetSelected(), 2);
  EXPECT_EQ(m_group.Take(), (std::vector<s32>{1, 3}));  // selected, icon focused; no press
  ASSERT_EQ(s_rig->holder().sounds.size(), 1u);
  EXPECT_EQ(s_rig->holder().sounds[0], gGUISFX.GetSfx(cGUISFX::kButtonNavigate2));
  settle();
  click(2);
  ASSERT_EQ(m_group.Take(), std::vector<s32>{1001});
  EXPECT_EQ(m_group.ids[0], 2);  // the icon's id

  // The arrow keys move the focus from cell to cell by auto-navigation,
  // the empty eighth cell included; Return presses.
  const s32 width = displayManager.width(), height = displayManager.height();
  displayManager.onDisplayResized(64, 64);
  struct Step {
    s32 scancode;
    s32 focused;
  };
  for (const Step& k : {Step{SDL_SCANCODE_RIGHT, 3}, Step{SDL_SCANCODE_DOWN, 7}, Step{SDL_SCANCODE_LEFT, 6},
                        Step{SDL_SCANCODE_UP, 2}}) {
    rvtest::tapKey(*s_rig, k.scancode, [&] { step(); });
    EXPECT_EQ(focusedIcon(), k.focused) << k.scancode;
    frame(10);
  }
  m_group.Take();
  rvtest::tapKey(*s_rig, SDL_SCANCODE_RETURN, [&] { step(); });
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1001});
  displayManager.onDisplayResized(width, height);
}

TEST_F(TableCollectionTest, SelectionAnimationStatesAndPriority) {
  catalogue(simple(4));
  m_creator.GetLandscape().add({3, 2});
  cTableCollectionComponent& c = collection();
  settle();
  cCollectionIconComponent& icon = *c.GetIcon(1);
  ASSERT_NE(icon.Anim(), nullptr);
  ASSERT_NE(icon.Anim()->GetAnimation(), nullptr);
  icon.GetNavigationNode().SetFocused();
  // Selected alone: waiting one update (counter 0 turns negative), then
  // "select" plays with priority (1 + counter) x 10.
  EXPECT_EQ(icon.GetState(), cCollectionIconComponent::kSelecting);
  frame();
  EXPECT_EQ(icon.GetState(), cCollectionIconComponent::kSelecting);
  EXPECT_EQ(icon.GetRenderPriorityNow(), (1 + 1) * 10);  // base 1, counter 1
  EXPECT_TRUE(icon.IsBusy());
  settle();
  EXPECT_EQ(icon.GetState(), cCollectionIconComponent::kIdle);
  EXPECT_FALSE(icon.IsBusy());
  EXPECT_TRUE(icon.Node("Selection").GetNode()->IsVisible());
  // The flash timer counts down from 5 s while idle and focused.
  EXPECT_LT(icon.GetFlashTimer(), cCollectionIconComponent::kFlashInterval);
  // Another icon: the first deselects.
  c.GetIcon(2)->GetNavigationNode().SetFocused();
  frame();
  EXPECT_EQ(icon.GetState(), cCollectionIconComponent::kDeselecting);
  EXPECT_FALSE(icon.Node("Selection").GetNode()->IsVisible());
}

TEST_F(TableCollectionTest, GroupOfListedTablesSelectsTogetherAndSixSelectFour) {
  std::vector<Table> tables = {{0}};
  for (int i = 1; i <= 6; ++i) tables.push_back({i, 4, {}, true});
  catalogue(tables);
  m_creator.GetLandscape().add({7, 2});
  rvtest::LogCapture log{GUI::log_gui};
  cTableCollectionComponent& c = collection(14);
  c.GetIcon(3)->GetNavigationNode().SetFocused();
  ASSERT_EQ(c.GetSelectionCount(), 4);
  for (s32 i = 0; i < 4; ++i) EXPECT_EQ(c.GetSelection(i), 1 + i);
  EXPECT_EQ(c.GetIcon(4)->GetGroupSize(), 4);
  bool logged = false;
  for (const std::string& m : log.messages) logged |= m.find("first 4") != std::string::npos;
  EXPECT_TRUE(logged);
  // A listed table's tooltip is its package's text.
  EXPECT_EQ(text16(c.GetTooltip()), u"Get the pack");
}

TEST_F(TableCollectionTest, CatalogueChangeRebuildsWhileActiveAndAtTheNextActivation) {
  catalogue(simple(3));
  m_creator.GetLandscape().add({2, 2});
  m_creator.GetLandscape().add({3, 2});
  cTableCollectionComponent& c = collection(6);
  EXPECT_EQ(c.GetColumns(), 2);
  m_group.Take();
  // The default active table: the first installed one, focused.
  EXPECT_EQ(gActiveTableID, 0);
  EXPECT_EQ(c.GetSelected(), 0);
  catalogue(simple(4));
  gTableInfoHolder.ChangedEvent().Trigger();
  EXPECT_EQ(c.GetColumns(), 3);
  const std::vector<s32> events = m_group.Take();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), 1002);

  m_group.Deactivate();
  m_group.Deactivated();
  catalogue(simple(2));
  gTableInfoHolder.ChangedEvent().Trigger();
  EXPECT_EQ(c.GetColumns(), 3);  // inactive: nothing yet
  m_group.Activate();
  EXPECT_EQ(c.GetColumns(), 2);
  EXPECT_EQ(c.GetTableCount(), 2);
}

TEST_F(TableCollectionTest, Badges) {
  catalogue({{0, -1, {301}}, {1, -1, {301, 302}}, {2}, {3, -1, {401, 402, 403}}});
  m_services.unlocked = {301, 302, 403};
  m_services.tournaments = {2};
  // Table 1 was first among friends: the profile remembers it while its
  // friends' board has no data; table 3's board says so now.
  userProfile.m_TablesSection.GetNode(1)->m_Flags |= cCollectionIconComponent::kFirstPlaceBit;
  cFriendsLBNode& board = m_services.board(103);
  board.m_HasData = true;
  board.m_EntryCount = 3;
  board.m_OwnIndex = 0;
  board.m_FirstScore = 5000;
  board.m_Stamp = 1;
  // Table 2 has an update.
  catalogue({{0, -1, {301}}, {1, -1, {301, 302}}, {2}, {3, -1, {401, 402, 403}}});
  cPreviewTableInfo* preview = m_catalogue.preview();
  preview->m_UpdatetoVersion = 5;
  gTableInfoHolder.FindTableInfoPtrByContextID(2)->m_Preview = preview;
  m_creator.GetLandscape().add({3, 2});
  cTableCollectionComponent& c = collection(6);
  frame(3);
  const auto trophies = [&](s32 i) {
    std::string lit;
    for (s32 t = 0; t < 5; ++t) lit += c.GetIcon(i)->IsTrophyShown(t) ? '1' : '0';
    return lit;
  };
  EXPECT_EQ(trophies(0), "00100");  // one achievement: the middle of five
  EXPECT_EQ(trophies(1), "01010");  // two: the second and fourth
  EXPECT_EQ(trophies(2), "00000");
  EXPECT_EQ(trophies(3), "00100");  // its third of three
  const auto shown = [&](s32 i, const char* node) { return c.GetIcon(i)->Node(node).GetNode()->IsVisible(); };
  EXPECT_TRUE(shown(2, "UpdateIcon"));
  EXPECT_FALSE(shown(0, "UpdateIcon"));
  cGameGUIRVAnim* update = c.GetIcon(2)->Node("UpdateAnim").AsAnim();
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->IsLooping());
  EXPECT_TRUE(update->IsPlaying());
  EXPECT_TRUE(shown(2, "TournamentIcon"));
  EXPECT_FALSE(shown(1, "TournamentIcon"));
  EXPECT_TRUE(shown(1, "FirstPlaceIcon"));
  EXPECT_TRUE(shown(3, "FirstPlaceIcon"));
  EXPECT_FALSE(shown(0, "FirstPlaceIcon"));
  EXPECT_EQ(m_services.lastAge, cCollectionIconComponent::kLBAge);
  EXPECT_NE(userProfile.m_TablesSection.GetNode(3)->m_Flags & cCollectionIconComponent::kFirstPlaceBit, 0u);
  // The board changes: the player is second now.
  board.m_OwnIndex = 1;
  board.m_Stamp = 2;
  frame();
  EXPECT_FALSE(shown(3, "FirstPlaceIcon"));
  EXPECT_EQ(userProfile.m_TablesSection.GetNode(3)->m_Flags & cCollectionIconComponent::kFirstPlaceBit, 0u);
  // A new unlock lights its trophy with the next update.
  m_services.unlocked.insert(401);
  ++m_services.stamp;
  frame();
  EXPECT_EQ(trophies(3), "10100");
  // Status with its texture on tables, hidden on the empty cells.
  EXPECT_TRUE(shown(0, "Status"));
  EXPECT_FALSE(shown(5, "Status"));
  userProfile.m_TablesSection.GetNode(1)->m_Flags = 0;
  userProfile.m_TablesSection.GetNode(3)->m_Flags = 0;
}

TEST_F(TableCollectionTest, EightyTablesShowTheFirstSixtyFour) {
  catalogue(simple(80));
  m_creator.m_UseDynamicMatrix = true;
  rvtest::LogCapture log{GUI::log_gui};
  cTableCollectionComponent& c = collection(64);
  EXPECT_EQ(c.GetTableCount(), 64);
  EXPECT_EQ(c.GetColumns() * c.GetRows(), 64);
  EXPECT_EQ(c.GetIcon(63)->GetTableID(), 63);
  bool logged = false;
  for (const std::string& m : log.messages) logged |= m.find("80 visible tables") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(TableCollectionTest, LongTooltipIsCutAtACharacterBoundary) {
  catalogue(simple(1));
  m_creator.GetLandscape().add({2, 1});
  // 127 letters and a surrogate pair: the pair would be cut in half.
  std::u16string name(127, u'a');
  name += u"\xD83C\xDFB1";
  name += u"zzz";
  tableInfo[0].name = Rv::Ucs2(reinterpret_cast<const u16*>(name.data()), s32(name.size()));
  gTableInfoHolder.Clear();
  gTableInfoHolder.Init();
  s_rig->holder().texts["TOOLTIP_SELECTED_TABLE"] = u"%n";
  cTableCollectionComponent& c = collection(2);
  ASSERT_EQ(c.GetSelected(), 0);
  const std::u16string tip = text16(c.GetTooltip());
  EXPECT_EQ(tip, std::u16string(127, u'a'));
  s_rig->holder().texts["TOOLTIP_SELECTED_TABLE"] = u"Play %n now";
}

TEST_F(TableCollectionTest, MadeByNameGetsTheDefaultCreator) {
  catalogue(simple(3));
  m_movie = movie("collection.cfg", rvtest::kCollectionMovieText);
  s_rig->addFile("gui/table_icon.cfg", rvtest::tableIconMovieText());
  m_movie->Show();
  cObjectPtr object = cTableCollectionComponent::s_ClassRTI.CreateObject();
  auto* made = static_cast<cTableCollectionComponent*>(object.m_Object);
  made->SetNode(m_movie, PureString("Root.Matrix"));
  m_group.AddComponent(made);
  m_collection = made;
  ASSERT_TRUE(made->CreateIconComponents(s_rig->holder().GetLoadRepository(), &lib(), &m_scene, 9));
  loadAndUpload();
  m_group.PostInitialize();
  EXPECT_EQ(made->GetLayoutCreator(), nullptr);
  m_group.Activate();
  ASSERT_NE(made->GetLayoutCreator(), nullptr);
  // The default creator's lists are empty: no grid, nothing placed, no
  // failure.
  EXPECT_EQ(made->GetUsedIcons(), 0);
}

TEST_F(TableCollectionTest, MissingIconTextureShowsTheKitIcon) {
  catalogue(simple(2));
  gTableInfoHolder.GetTableInfo(1)->m_Icon = Rv::SharedPointer<Rv::Texture>();
  m_creator.GetLandscape().add({3, 1});
  cTableCollectionComponent& c = collection(3);
  cGUIRVPlaneNode* plane = c.GetIcon(1)->Node("Icon").AsPlane();
  ASSERT_NE(plane, nullptr);
  ASSERT_NE(plane->GetCurrentTexture(), nullptr);
  EXPECT_EQ(plane->GetCurrentTexture()->GetTexture(), m_empty.GetTexture());
}

// The catalogue's icons are on no graphics context of their own (as the
// game loads them): each icon puts its table's texture there, once, and a
// rebuild of the grid keeps it there.
TEST_F(TableCollectionTest, EachIconPutsItsTablesTextureOnTheContextOnce) {
  catalogue(simple(3));
  // The catalogue (and the registry) keep the textures; the suite's handles
  // let them go.
  const Rv::Texture* textures[3];
  for (s32 table = 0; table < 3; ++table) {
    textures[table] = m_icons[table].GetTexture();
    m_icons[table].Destroy();
  }
  Rv::BitmapManager& context = s_rig->holder().context->bitmapManager();
  const auto onContext = [&](s32 table) -> const Rv::BitmapManager::Node& {
    return context.node(textures[table]->m_index);
  };
  for (s32 table = 0; table < 3; ++table) ASSERT_EQ(onContext(table).m_useCount, 0) << table;
  m_creator.GetLandscape().add({3, 1});
  cTableCollectionComponent& c = collection(3);
  for (const char* when : {"built", "rebuilt"}) {
    SCOPED_TRACE(when);
    for (s32 i = 0; i < 3; ++i) {
      const s32 table = c.GetIcon(i)->GetTableID();
      ASSERT_GE(table, 0) << i;
      cGUIRVPlaneNode* plane = c.GetIcon(i)->Node("Icon").AsPlane();
      ASSERT_NE(plane, nullptr);
      ASSERT_NE(plane->GetCurrentTexture(), nullptr);
      EXPECT_EQ(plane->GetCurrentTexture()->GetTexture(), textures[table]) << i;
      EXPECT_EQ(onContext(table).m_useCount, 1) << i;
      EXPECT_NE(onContext(table).m_glTexture, 0u) << i;
    }
    gTableInfoHolder.ChangedEvent().Trigger();
  }
}

TEST_F(TableCollectionTest, FrameAllocatesNothing) {
  catalogue(simple(8));
  m_creator.GetLandscape().add({3, 3});
  cTableCollectionComponent& c = collection(9);
  s_rig->holder().sounds.reserve(4096);
  const auto run = [&] {
    for (int i = 0; i < 120; ++i) {
      if (i % 10 == 0) press(c, 5 + (i / 10) % 2);
      frame();
    }
  };
  run();
  rvtest::AllocationCounter counter;
  run();
  EXPECT_EQ(counter.stop(), 0);
}

TEST_F(TableCollectionTest, DemoTableAndFiveFixtureTablesWithTheDemoFocused) {
  // The demo table's description as the project ships it, with the first
  // fixture icon; then five fixture tables.
  catalogue({{60}, {1}, {2}, {3}, {4}, {5}});
  const std::string cfg = rvtest::readFile(std::string(RV_SOURCE_DIR) + "/data/tables/demo/meta/table.cfg");
  ASSERT_FALSE(cfg.empty());
  Rv::MemoryInputStream stream(cfg.data(), s32(cfg.size()));
  TableInfo demo = tableInfo[0];
  parseTableCfg(stream, demo);
  ASSERT_EQ(demo.contextId, 60);
  demo.icon = tableInfo[0].icon;
  tableInfo[0] = demo;
  gTableInfoHolder.Clear();
  gTableInfoHolder.Init();
  m_creator.GetLandscape().add({3, 2});
  cTableCollectionComponent& c = collection(6, false);
  c.SetSelectedTable(60);
  c.OnFocused();
  settle();
  ASSERT_EQ(c.GetSelected(), 60);
  EXPECT_EQ(text16(c.GetTooltip()), u"Play Demo now");
  EXPECT_TRUE(rvtest::matchesGolden("collection_6",
                                    rvtest::drawGuiFrame(m_scene, *s_rig->holder().context,
                                                         *s_rig->holder().graphics, nullptr),
                                    64, 64, 8));
}

}  // namespace
