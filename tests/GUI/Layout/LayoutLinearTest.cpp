// Linear layouts: the two passes (measure, place) on boxes of known needs,
// one table of rows and columns; the configuration vocabulary and its
// mistakes (missing objects, negative padding and weights, no space).
#include "GUI/GUILog.h"
#include "GUI/Layout/GUILayoutContainer.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "LayoutBox.h"

#include "rv/SimpleMemoryFileSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GUI::cGUILayoutLinear;
using guitest::LayoutBox;

struct Item {
  s32 need;  // on the main axis (10 across)
  f32 weight = 1.0f;
};

struct Case {
  const char* name;
  s8 orientation;  // 0 row, 1 column
  s8 padding;
  s8 mainAlign;
  s8 crossAlign;
  bool fill;
  s32 mode;  // of the measure on the main axis
  s32 size;  // offered on the main axis (and used to place)
  std::vector<Item> items;
  std::vector<s32> offsets;  // expected, on the main axis
  std::vector<s32> sizes;    // expected measured sizes on the main axis
  s32 measured;              // the container's size on the main axis
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"Centre", 0, 5, 1, 0, true, 2, 100, {{20}, {20}, {20}}, {15, 40, 65}, {20, 20, 20}, 100},
      {"Start", 0, 5, 0, 0, true, 2, 100, {{20}, {20}, {20}}, {0, 25, 50}, {20, 20, 20}, 100},
      {"End", 0, 5, 3, 0, true, 2, 100, {{20}, {20}, {20}}, {30, 55, 80}, {20, 20, 20}, 100},
      {"SpreadMakesTheGaps", 0, 5, 2, 0, true, 2, 100, {{20}, {20}, {20}}, {0, 40, 80}, {20, 20, 20}, 100},
      // Free space 7 over three gaps: 2, 2, then the rest.
      {"SpreadSevenOverThree", 0, 0, 2, 0, true, 2, 100, {{20}, {20}, {20}, {33}}, {0, 22, 44, 67},
       {20, 20, 20, 33}, 100},
      {"SingleSpreadItemAtTheEnd", 0, 5, 2, 0, true, 2, 100, {{20}}, {80}, {20}, 100},
      // 130 needed in 100: shares of 33; the 10 leaves, 90 is shared again.
      {"ShareAgainWhatASmallItemLeaves", 0, 0, 0, 0, true, 2, 100, {{60}, {10}, {60}}, {0, 45, 55}, {45, 10, 45},
       100},
      {"WeightsShare", 0, 0, 0, 0, true, 1, 80, {{100, 3.0f}, {100, 1.0f}}, {0, 60}, {60, 20}, 80},
      {"AtMostFiftyForEighty", 0, 0, 0, 0, true, 2, 50, {{40}, {40}}, {0, 25}, {25, 25}, 50},
      {"ExactlyFillsWhatFits", 0, 5, 0, 0, false, 1, 100, {{20}, {20}}, {0, 25}, {20, 20}, 100},
      {"UnspecifiedWithoutFillTakesTheContent", 0, 5, 0, 0, false, 0, 100, {{20}, {20}, {20}}, {0, 25, 50},
       {20, 20, 20}, 70},
      {"UnspecifiedWithFillTakesTheLarger", 0, 5, 0, 0, true, 0, 50, {{20}, {20}, {20}}, {0, 25, 50},
       {20, 20, 20}, 70},
      {"AtMostWithoutFillTakesTheContent", 0, 5, 1, 0, false, 2, 100, {{20}, {20}}, {27, 52}, {20, 20}, 45},
      {"ColumnCentre", 1, 5, 1, 3, true, 2, 100, {{20}, {20}, {20}}, {15, 40, 65}, {20, 20, 20}, 100},
      // Bad data: negative padding and weights act as 0; no space gives 0s.
      {"NegativePaddingIsZero", 0, -5, 0, 0, true, 2, 100, {{20}, {20}}, {0, 20}, {20, 20}, 100},
      {"NegativeWeightIsZero", 0, 0, 0, 0, true, 1, 80, {{100, -1.0f}, {100, 1.0f}}, {0, 0}, {0, 80}, 80},
      {"ZeroSizeContainer", 0, 5, 1, 1, true, 1, 0, {{20}, {20}, {20}}, {-5, 0, 5}, {0, 0, 0}, 0},
      {"ZeroSizeNoWeights", 0, 0, 2, 1, true, 1, 0, {{20, 0.0f}, {20, 0.0f}}, {0, 0}, {0, 0}, 0},
  };
  return table;
}

class LinearLayoutCases : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { cClassRTIRegistry::GetInstance().Initialize(); }
};

TEST_P(LinearLayoutCases, MeasuresAndPlaces) {
  const Case& c = GetParam();
  const s32 main = c.orientation == 1 ? 1 : 0;
  const s32 cross = 1 - main;
  rvtest::LogCapture log(GUI::log_gui);
  cGUILayoutLinear layout;
  layout.m_Orientation = c.orientation;
  layout.m_Padding = c.padding;
  (main == 0 ? layout.m_HAlign : layout.m_VAlign) = c.mainAlign;
  (main == 0 ? layout.m_VAlign : layout.m_HAlign) = c.crossAlign;
  layout.m_FillParent = c.fill;
  std::vector<std::unique_ptr<LayoutBox>> boxes;
  for (const Item& item : c.items) {
    boxes.push_back(main == 0 ? std::make_unique<LayoutBox>(item.need, 10, item.weight)
                              : std::make_unique<LayoutBox>(10, item.need, item.weight));
    layout.AddObject(boxes.back().get());
  }
  GUI::sGUILayoutMeasureParam param;
  param.axis[main] = {c.mode, c.size};
  param.axis[cross] = {GUI::LAYOUT_AT_MOST, 30};
  layout.OnMeasure(param);
  EXPECT_EQ(layout.m_Measured[main], c.measured);
  EXPECT_EQ(layout.m_Measured[cross], 10);
  GUI::sGUILayoutSize size;
  size[main] = c.size;
  size[cross] = 30;
  GUI::sGUILayoutRefPosition origin;
  origin[main] = 1000;
  origin[cross] = 2000;
  layout.OnLayout(origin, size);
  ASSERT_EQ(boxes.size(), c.offsets.size());
  // Across: start 0, centre (30 - 10) / 2, end 30 - 10.
  const s32 across = c.crossAlign == 1 ? 10 : c.crossAlign == 3 ? 20 : 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i]->m_At[main] - 1000, c.offsets[i]) << "item " << i;
    EXPECT_EQ(boxes[i]->m_Size[main], c.sizes[i]) << "item " << i;
    EXPECT_EQ(boxes[i]->m_At[cross] - 2000, across) << "item " << i;
    EXPECT_EQ(boxes[i]->m_Layouts, 1);
  }
  const bool bad = c.padding < 0 || std::string(c.name) == "NegativeWeightIsZero";
  EXPECT_EQ(log.messages.size(), bad ? 1u : 0u) << ::testing::PrintToString(log.messages);
  layout.m_Objects.removeAll();
}

INSTANTIATE_TEST_SUITE_P(Rows, LinearLayoutCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The configuration's names and defaults; a missing object is skipped with
// a line; nested containers lay out inside their parent.
TEST(LinearLayoutConfig, PropertiesDefaultsAndMissingObjects) {
  cClassRTIRegistry::GetInstance().Initialize();
  const std::string text =
      "A = { Class = cTestLayoutBox Width = 20 Height = 10 }\n"
      "B = { Class = cTestLayoutBox Width = 30 Height = 16 Params = { Weight = 2.5 } }\n"
      "Plain = { Class = cGUILayoutParam }\n"
      "Defaults = { Class = cGUILayoutLinear }\n"
      "Row = { Class = cGUILayoutLinear Orientation = 0 Padding = 4 HAlign = 0 VAlign = 3 FillParent = false\n"
      "  Params = { Weight = 0.5 }\n"
      "  Objects = [ A Nowhere Plain B ] }\n";
  Rv::SimpleMemoryFileSystem fs;
  fs.addFile(Rv::PureString("l.cfg"), text.data(), s32(text.size()));
  rvtest::LogCapture log(GUI::log_gui);
  cConfigSerializer serializer;
  serializer.SetFileSystem(&fs);
  serializer.Create(Rv::PureString("l.cfg"));
  auto* a = serializer.GetObject(Rv::PureString("A")).GetInterface<GUI::cGUILayoutObjectInterface>();
  auto* b = static_cast<LayoutBox*>(serializer.GetObject(Rv::PureString("B")).m_Object);
  auto* defaults = static_cast<cGUILayoutLinear*>(serializer.GetObject(Rv::PureString("Defaults")).m_Object);
  cObjectPtr rowObject = serializer.GetObject(Rv::PureString("Row"));
  auto* row = static_cast<cGUILayoutLinear*>(rowObject.m_Object);
  ASSERT_TRUE(a && b && defaults && row);
  // The container is reached through its layout interface too.
  EXPECT_EQ(rowObject.GetInterface<GUI::cGUILayoutObjectInterface>(), static_cast<GUI::cGUILayoutObjectInterface*>(row));
  EXPECT_EQ(defaults->m_Orientation, 1);
  EXPECT_EQ(defaults->m_Padding, 0);
  EXPECT_EQ(defaults->m_VAlign, 1);
  EXPECT_EQ(defaults->m_HAlign, 1);
  EXPECT_TRUE(defaults->m_FillParent);
  EXPECT_EQ(defaults->GetParams(), nullptr);
  EXPECT_FLOAT_EQ(b->GetParams()->m_Weight, 2.5f);
  EXPECT_FLOAT_EQ(row->GetParams()->m_Weight, 0.5f);
  EXPECT_FLOAT_EQ(GUI::cGUILayoutParam().m_Weight, 1.0f);
  // "Nowhere" names nothing and the parameter object has no layout
  // interface: both leave holes, which the first measure drops with a line.
  ASSERT_EQ(row->GetObjectCount(), 4);
  log.messages.clear();
  row->OnMeasure({GUI::LAYOUT_AT_MOST, 200, GUI::LAYOUT_AT_MOST, 40});
  ASSERT_EQ(row->GetObjectCount(), 2);
  EXPECT_EQ(row->GetObject(0), a);
  EXPECT_EQ(row->GetObject(1), static_cast<GUI::cGUILayoutObjectInterface*>(b));
  ASSERT_EQ(log.messages.size(), 2u) << ::testing::PrintToString(log.messages);
  EXPECT_NE(log.messages[0].find("entry 1 of \"Objects\" is missing or has no layout interface; it is skipped"),
            std::string::npos);
  EXPECT_EQ(row->m_Measured.width, 54);
  EXPECT_EQ(row->m_Measured.height, 16);
  // Nested in a column: the row is one object of 54 x 16.
  cGUILayoutLinear column;
  column.AddObject(row);
  column.OnMeasure({GUI::LAYOUT_AT_MOST, 100, GUI::LAYOUT_AT_MOST, 100});
  column.OnLayout({}, {100, 100});
  // Column centre: (100 - 16) / 2 = 42 down, across centre (100 - 54) / 2.
  EXPECT_EQ(b->m_At.x, 23 + 24);
  EXPECT_EQ(b->m_At.y, 42);
  EXPECT_EQ(static_cast<LayoutBox*>(serializer.GetObject(Rv::PureString("A")).m_Object)->m_At.y, 42 + 6);
  column.m_Objects.removeAll();
  for (s32 i = serializer.GetCreatedCount() - 1; i >= 0; --i) {
    cObjectPtr object = serializer.GetCreatedObject(i);
    object.Delete();
  }
}

}  // namespace
