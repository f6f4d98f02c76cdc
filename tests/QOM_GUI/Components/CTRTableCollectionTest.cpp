// The handheld table collection in the GUI rig (one headless context for
// the suite) over a catalogue of fixture tables: the dealing of the tables
// to three rows (groups kept in one row, full rows), the view that starts
// on the active table, the icons' places, the keys inside the view and at
// its edges, the press that names the focused table, and the drawn matrix.
//
// The icon movie "table_icon.cfg" is the table collection's fixture icon
// on a model three times its size; the matrix's "Area" is 2.8 x 2.1 (four
// columns of 0.7, rows 0.7 apart). The tables' icons are small textures
// made by texpack.
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "QOM_GUI/Components/CTRTableCollection.h"
#include "QOM_GUI/Components/TableCollection.h"

#include "support/EventRecordingGroup.h"
#include "support/GuiMovieFrame.h"
#include "support/LogCapture.h"
#include "support/TableIconMovie.h"
#include "support/TableMenuFixture.h"
#include "support/TableMenuServicesDouble.h"
#include "support/TextureFileBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rv::PureString;
using Table = rvtest::FixtureTable;
constexpr f32 kFrame = 1.0f / 60.0f;

const char* const kMatrixModel = "node ctr {\n  node ctrarea {\n    rectangle 2.8 2.1\n  }\n}\n";
const char* const kMatrixMovie =
    "Root = { Class = cGUIRVModelNode File = ctr.rvm\n"
    "  Matrix = { Class = cGUIRVGroupNode\n"
    "    Area = { Class = cGUIRVRectangleAreaNode Rectangle = ctrarea } } }\n";

// The fixture icon three times its size.
std::string bigIconModel() {
  std::string text = rvtest::tableIconModelText();
  const std::string root = "node icon_root {\n";
  text.replace(text.find(root), root.size(), root + "  scale 3 3 1\n");
  return text;
}


class CTRTableCollectionTest : public rvtest::GuiMovieSuite {
 protected:
  static constexpr s32 kColours = 7;

  static void SetUpTestSuite() {
    if (!OpenRig("ctr_collection")) return;
    s_rig->addFile("gui/gfx/icon.rva", rvaFile("icon", rvtest::kTableIconClips));
    s_rig->addFile("gui/gfx/icon.rvm", rvtest::writeGuiModel(bigIconModel()));
    s_rig->addFile("gui/gfx/ctr.rvm", rvtest::writeGuiModel(kMatrixModel));
    s_rig->addFile("gui/gfx/white.rvt", rvtest::pixelTexture(255, 255, 255));
    s_rig->addFile("gui/gfx/gui_table_icon.rvt", rvtest::pixelTexture(60, 60, 60));
    s_rig->addFile("gui/gfx/icon_status_play.rvt", rvtest::pixelTexture(0, 255, 0));
    s_rig->addFile("gui/table_icon.cfg", rvtest::tableIconMovieText());
    const u8 colours[kColours][3] = {{255, 200, 0}, {220, 0, 0},   {0, 160, 0},  {0, 0, 230},
                                     {200, 0, 200}, {0, 200, 200}, {240, 120, 0}};
    for (int i = 0; i < kColours; ++i) {
      const std::string name = "table" + std::to_string(i);
      s_rig->addFile("gui/gfx/" + name + ".rvt", rvtest::texpackColour(s_dir, name, colours[i][0], colours[i][1], colours[i][2]));
    }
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
  }
  void TearDown() override {
    if (m_matrix) {
      m_group.Deactivate();
      m_group.Deactivated();
    }
    m_group.DeleteComponents();
    if (m_movie) m_movie->Hide();
    GuiMovieSuite::TearDown();
  }

  void catalogue(const std::vector<Table>& tables) { m_catalogue.set(tables, m_icons); }
  static std::vector<Table> simple(int n) { return rvtest::FixtureCatalogue::simple(n); }

  // The matrix made, loaded and activated with that active table.
  cCTRTableCollectionComponent& matrix(s32 active = -1) {
    gActiveTableID = active;
    m_movie = movie("ctr.cfg", kMatrixMovie);
    m_movie->Show();
    m_matrix = new cCTRTableCollectionComponent(&m_group, m_movie, PureString("Root.Matrix"), 4);
    m_group.Initialize();
    loadAndUpload();
    m_group.PostInitialize();
    m_group.Activate();
    frame();
    return *m_matrix;
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      m_movie->Process(kFrame);
      m_group.Update(kFrame);
    }
  }
  void settle() {
    for (int i = 0; i < 300 && m_matrix->GetState() != cDialSwitchBaseComponent::STATE_IDLE; ++i) frame();
    frame(30);
  }
  // The rows as "0 3 6|1 4|2 5" (blank slots left out).
  std::string rows() const {
    std::string out;
    for (s32 r = 0; r < cCTRTableCollectionComponent::kRows; ++r) {
      if (r) out += "|";
      for (s32 c = 1; c < m_matrix->GetRowCount(r); ++c) out += (c > 1 ? " " : "") + std::to_string(m_matrix->GetSlot(r, c));
    }
    return out;
  }
  s32 focusedIcon() const {
    for (s32 i = 0; i < m_matrix->GetIconCount(); ++i) {
      if (m_matrix->GetIcon(i)->IsFocused()) return i;
    }
    return -1;
  }
  bool press(s32 button, u16 kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData e;
    e.m_Button = button;
    e.m_Kind = kind;
    return m_matrix->OnButtonEvent(e);
  }
  // The icon's place relative to the matrix's Area.
  Rv::Point2_float place(s32 icon) const {
    const Rv::Matrix_float m = m_matrix->GetIcon(icon)->GetAutoNavMatrix();
    return {m[12], m[13]};
  }

  cGUIRVTexture m_icons[kColours];
  rvtest::FixtureCatalogue m_catalogue;
  rvtest::EventRecordingGroup m_group;
  Rv::SharedPointer<cGUIRVMovie> m_movie;
  cCTRTableCollectionComponent* m_matrix = nullptr;
  rvtest::TableMenuServicesDouble m_services;
};

TEST_F(CTRTableCollectionTest, RegisteredAsALinearSwitch) {
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  cClassRTIBase* rti = registry.GetClass(PureString("cCTRTableCollectionComponent"));
  ASSERT_NE(rti, nullptr);
  EXPECT_TRUE(rti->IsInstanceOf(registry.GetClass(PureString("cLinearSwitchBaseComponent"))));
  cObjectPtr object = rti->CreateObject();
  EXPECT_NE(object.GetInterface<GUI::cGUINavigationNode>(), nullptr);
  rti->DestroyObject(object);
}

TEST_F(CTRTableCollectionTest, DealingKeepsRowsEvenAndGroupsTogether) {
  struct Case {
    const char* name;
    std::vector<Table> tables;
    const char* rows;
  };
  const std::vector<Case> cases = {
      {"seven single tables in turn", simple(7), "0 3 6|1 4|2 5"},
      // After 0..3 rows 1 and 2 are the shortest: the group takes row 1
      // whole, the next single the then shortest row 2.
      {"a group of three in the shortest row",
       {{0}, {1}, {2}, {3}, {4, 4}, {5, 4}, {6, 4}, {7}},
       "0 3|1 4 5 6|2 7"},
      {"a listed-only table deals like an installed one", {{0}, {1, -1, {}, true}, {2}}, "0|1|2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    catalogue(c.tables);
    matrix();
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(m_matrix->GetSlot(0, 0), -1);  // column 0 is blank
    TearDown();
    m_matrix = nullptr;
    m_movie = nullptr;
  }
  // Seven tables: row 0 holds 0, 3 and 6 in columns 1, 2 and 3.
  catalogue(simple(7));
  cCTRTableCollectionComponent& c = matrix();
  EXPECT_EQ(c.GetSlot(0, 3), 6);
  EXPECT_EQ(c.GetSlot(2, 2), 5);
  EXPECT_EQ(c.GetLargestRow(), 4);
  EXPECT_EQ(c.GetLastScrollColumn(), 1);
  EXPECT_EQ(c.GetRowCount(1), 3);
}

TEST_F(CTRTableCollectionTest, SixtyTablesFillEveryIconAndTheRestIsLogged) {
  catalogue(simple(60));
  rvtest::LogCapture log{GUI::log_gui};
  // Table 59 would be row 2's twentieth: dropped; 56 is the last of row 2.
  cCTRTableCollectionComponent& c = matrix(56);
  for (s32 r = 0; r < 3; ++r) EXPECT_EQ(c.GetRowCount(r), 20) << r;
  EXPECT_EQ(c.GetSlot(0, 19), 54);
  EXPECT_EQ(c.GetSlot(2, 19), 56);
  bool logged = false;
  for (const std::string& m : log.messages) logged |= m.find("3 visible tables find no slot") != std::string::npos;
  EXPECT_TRUE(logged);
  // The last scroll column 16 shows columns 16 to 19; the strip's last
  // columns beyond the matrix show nothing.
  EXPECT_EQ(c.GetLastScrollColumn(), 16);
  EXPECT_EQ(c.GetScrollColumn(), 16);
  EXPECT_EQ(c.GetFocusedViewColumn(), 3);
  EXPECT_EQ(c.GetFocusedRow(), 2);
  EXPECT_EQ(focusedIcon(), 2 * 20 + 19);
  EXPECT_EQ(c.GetIcon(2 * 20 + 19)->GetTableID(), 56);
  EXPECT_TRUE(press(5));  // beyond the last scroll column: the dial stays
  settle();
  EXPECT_EQ(c.GetScrollColumn(), 16);
  EXPECT_EQ(focusedIcon(), 2 * 20 + 19);
}

TEST_F(CTRTableCollectionTest, ViewStartsOnTheActiveTable) {
  // 27 tables: three rows of 10 (the blank column included), last scroll
  // column 6. Row 0 holds 0, 3, ... 24 (column 9), row 1 1, 4, 7, 10
  // (column 4).
  struct Case {
    s32 active;
    s32 row, scroll, view;
  };
  for (const Case& k : {Case{24, 0, 6, 3}, Case{10, 1, 4, 0}, Case{999, 0, 1, 0}, Case{-1, 0, 1, 0}}) {
    SCOPED_TRACE(k.active);
    catalogue(simple(27));
    cCTRTableCollectionComponent& c = matrix(k.active);
    EXPECT_EQ(c.GetLargestRow(), 10);
    EXPECT_EQ(c.GetLastScrollColumn(), 6);
    EXPECT_EQ(c.GetFocusedRow(), k.row);
    EXPECT_EQ(c.GetScrollColumn(), k.scroll);
    EXPECT_EQ(c.GetFocusedViewColumn(), k.view);
    EXPECT_EQ(focusedIcon(), k.row * 20 + k.scroll + k.view);
    EXPECT_TRUE(c.GetIcon(focusedIcon())->IsActive());
    // The dial rests on the scroll column's left edge (option index =
    // column + 1), the view's columns 0.7 apart from x = -0.875, the rows
    // 0.7 apart.
    EXPECT_NEAR(c.GetDialPosition(), 0.7f * f32(k.scroll + 1), 1e-4f);
    for (s32 v = 0; v < 4; ++v) {
      const Rv::Point2_float p = place(20 + k.scroll + v);
      EXPECT_NEAR(p.x, -0.875f + 0.7f * f32(v), 1e-3f) << v;
      EXPECT_NEAR(p.y, 0.0f, 1e-3f) << v;
    }
    EXPECT_NEAR(place(k.scroll).y, 0.7f, 1e-3f);
    EXPECT_NEAR(place(40 + k.scroll).y, -0.7f, 1e-3f);
    TearDown();
    m_matrix = nullptr;
    m_movie = nullptr;
  }
}

TEST_F(CTRTableCollectionTest, KeysMoveInsideTheViewAndScrollAtItsEdges) {
  catalogue(simple(27));
  cCTRTableCollectionComponent& c = matrix(10);  // row 1, column 4
  ASSERT_EQ(c.GetScrollColumn(), 4);
  // Up from row 0 wraps to row 2 in the same column; down from row 2 to 0.
  EXPECT_TRUE(press(GUI::kButtonUp));
  EXPECT_EQ(focusedIcon(), 0 * 20 + 4);
  EXPECT_TRUE(press(GUI::kButtonUp));
  EXPECT_EQ(focusedIcon(), 2 * 20 + 4);
  EXPECT_TRUE(press(GUI::kButtonDown));
  EXPECT_EQ(focusedIcon(), 0 * 20 + 4);
  for (s32 v = 1; v <= 3; ++v) {
    EXPECT_TRUE(press(GUI::kButtonRight));
    EXPECT_EQ(c.GetFocusedViewColumn(), v);
  }
  EXPECT_EQ(focusedIcon(), 4 + 3);
  // Right in view column 3 scrolls forward; the focus stays in column 3.
  EXPECT_TRUE(press(GUI::kButtonRight));
  EXPECT_NE(c.GetState(), cDialSwitchBaseComponent::STATE_IDLE);
  EXPECT_EQ(focusedIcon(), -1);
  EXPECT_FALSE(press(GUI::kButtonDown));  // moving: no key is taken
  settle();
  const s32 scrolled = c.GetScrollColumn();
  EXPECT_GT(scrolled, 4);
  EXPECT_LE(scrolled, 6);
  EXPECT_EQ(c.GetFocusedViewColumn(), 3);
  EXPECT_EQ(focusedIcon(), scrolled + 3);
  EXPECT_NEAR(c.GetDialPosition(), 0.7f * f32(scrolled + 1), 1e-3f);
  // Left from view column 0 scrolls back.
  for (s32 i = 0; i < 3; ++i) press(GUI::kButtonLeft);
  EXPECT_EQ(c.GetFocusedViewColumn(), 0);
  EXPECT_TRUE(press(GUI::kButtonLeft));
  settle();
  EXPECT_LT(c.GetScrollColumn(), scrolled);
  EXPECT_EQ(c.GetFocusedViewColumn(), 0);
  EXPECT_EQ(focusedIcon(), c.GetScrollColumn());
  // A held key goes to the navigation layout, which takes nothing here.
  EXPECT_FALSE(press(GUI::kButtonRight, GUI::sButtonEventData::kHeld));
  EXPECT_EQ(focusedIcon(), c.GetScrollColumn());
}

TEST_F(CTRTableCollectionTest, ConfirmOnATableReportsTheFocusedTable) {
  catalogue(simple(7));
  cCTRTableCollectionComponent& c = matrix(4);  // row 1, column 2
  ASSERT_EQ(focusedIcon(), 20 + 2);
  m_group.Take();
  EXPECT_TRUE(press(GUI::kButtonConfirm));
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1001});
  EXPECT_EQ(m_group.ids[0], 4);
  EXPECT_EQ(c.GetFocusedTable(), 4);
  // Another icon takes the focus: event 3, then its table.
  EXPECT_TRUE(press(GUI::kButtonDown));
  EXPECT_EQ(m_group.Take(), std::vector<s32>{3});
  EXPECT_EQ(c.GetFocusedTable(), 5);
  EXPECT_TRUE(press(GUI::kButtonConfirm));
  EXPECT_EQ(m_group.Take(), std::vector<s32>{1001});
  EXPECT_EQ(c.GetFocusedTable(), 5);
  // An empty slot (row 2 holds 2 and 5 only) raises no press.
  EXPECT_TRUE(press(GUI::kButtonRight));
  EXPECT_EQ(c.GetIcon(focusedIcon())->GetTableID(), -1);
  m_group.Take();
  EXPECT_TRUE(press(GUI::kButtonConfirm));
  EXPECT_EQ(m_group.Count(1001), 0);
  EXPECT_EQ(c.GetFocusedTable(), -1);
}

TEST_F(CTRTableCollectionTest, SevenFixtureTablesAreSeen) {
  catalogue(simple(7));
  cCTRTableCollectionComponent& c = matrix(0);
  frame(40);
  ASSERT_EQ(c.GetFocusedTable(), 0);
  EXPECT_TRUE(rvtest::matchesGolden("collection_handheld",
                                    rvtest::drawGuiFrame(m_scene, *s_rig->holder().context, *s_rig->holder().graphics,
                                                         nullptr, 1.6f),
                                    64, 64, 8));
}

}  // namespace
