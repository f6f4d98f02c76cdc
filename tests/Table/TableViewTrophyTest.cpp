// The achievement trophy drawn headless: a gold box of the table's trophy
// model, hidden until the table plays its achievement animation, drawn by
// the main pass over the table with the table camera, and gone again when
// the animation has run (one second).
#include "Table/PlayTable.h"
#include "Table/TableView.h"

#include "TableFixtures.h"

#include "support/FlatEffect.h"
#include "support/GoldenImage.h"
#include "support/HeadlessModelRender.h"
#include "support/TableHostDoubles.h"

#include "rv/scene/UpdateableGraphicsResource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

const char* kPlayfield = R"(material floor effect flat.fx
param tint float4 0.1 0.3 0.2 1
node root {
  node floor {
    mesh floor.obj material floor
  }
  node main {
    camera perspective 0.9 1.3333333 0.05 10
    rotate -25 0 0
    translate 0 1.1 2.4
  }
}
)";

// Two trophies; the second is the one shown.
const char* kTrophies = R"(material gold effect flat.fx
param tint float4 0.9 0.75 0.1 1
material silver effect flat.fx
param tint float4 0.7 0.7 0.75 1
node trophies {
  node trophy_01 {
    mesh box.obj material silver
    translate 0.5 0.25 0
  }
  node trophy_02 {
    mesh box.obj material gold
    translate 0 0.25 0
  }
}
)";

const char* kFloorObj = "v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\nf 1 2 3\nf 1 3 4\n";
const char* kBoxObj =
    "v -0.2 -0.2 -0.2\nv 0.2 -0.2 -0.2\nv 0.2 0.2 -0.2\nv -0.2 0.2 -0.2\n"
    "v -0.2 -0.2 0.2\nv 0.2 -0.2 0.2\nv 0.2 0.2 0.2\nv -0.2 0.2 0.2\n"
    "f 1 2 3\nf 1 3 4\nf 5 7 6\nf 5 8 7\nf 1 5 6\nf 1 6 2\n"
    "f 4 3 7\nf 4 7 8\nf 1 4 8\nf 1 8 5\nf 2 6 7\nf 2 7 3\n";

// Pixels of the gold and of the silver tint.
struct Counts {
  int gold = 0;
  int silver = 0;
};
Counts count(const std::vector<u8>& rgba) {
  Counts c;
  const auto near = [](int a, int b) { return a - b < 6 && b - a < 6; };
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    if (near(rgba[i], 230) && near(rgba[i + 1], 191) && near(rgba[i + 2], 26)) ++c.gold;
    if (near(rgba[i], 179) && near(rgba[i + 1], 179) && near(rgba[i + 2], 191)) ++c.silver;
  }
  return c;
}

class TableViewTrophy : public rvtest::HeadlessModelTest {
 protected:
  TableViewTrophy() : HeadlessModelTest(kWidth, kHeight) {}

  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    openHeadless();
    if (HasFatalFailure()) return;
    const std::map<std::string, std::string> files = {
        {"flat.fx", rvtest::flatColourEffect()}, {"floor.obj", kFloorObj}, {"box.obj", kBoxObj}};
    ASSERT_TRUE(rvtest::loadModel(m_table.playfield(), rvtest::modelBytes(kPlayfield, files)));
    ASSERT_TRUE(rvtest::loadModel(m_table.trophyModel(), rvtest::modelBytes(kTrophies, files), "trophy.rvm"));
    ASSERT_TRUE(rvtest::loadTrophyAnimation(m_table.trophyAnimation()));
    m_table.initialize();
    ASSERT_EQ(m_table.trophyCount(), 2);
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    m_table.playfield().upload(*m_context, false);
    m_table.trophyModel().upload(*m_context, false);
    ASSERT_TRUE(m_table.setFixedCameraMode(Rv::PureString("main"), true));
    m_view.attach(m_table);
  }

  void TearDown() override {
    m_view.detach();
    m_table.playfield().removeFrom(*m_context);
    m_table.trophyModel().removeFrom(*m_context);
    HeadlessModelTest::TearDown();
  }

  std::vector<u8> frame() {
    m_context->setBackFrameBuffer();
    m_view.render(*m_graphics, 0, float(kWidth) / float(kHeight), false, kWidth, kHeight);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return rvtest::readPixels(kWidth, kHeight);
  }

  rvtest::RecordingTableEnvironment m_env;
  TableInfo m_info;
  Table::PlayTable m_table{&m_info, m_env};
  Table::TableView m_view;
};

TEST_F(TableViewTrophy, TheShownTrophyIsDrawnOverTheTableUntilItsAnimationEnds) {
  const std::vector<u8> table = frame();
  EXPECT_EQ(count(table).gold, 0);
  EXPECT_EQ(count(table).silver, 0);
  // The view kept the place of the trophy scene's first node.
  EXPECT_FLOAT_EQ(m_view.trophyMatrix().getTranslation().x, 0.5f);
  EXPECT_FLOAT_EQ(m_view.trophyMatrix().getTranslation().y, 0.25f);

  m_table.playAchievementAnimation(1);
  const Counts shown = count(frame());
  // The box covers some 15 x 15 pixels in the middle of the frame.
  EXPECT_GT(shown.gold, 100);
  EXPECT_EQ(shown.silver, 0);
  // The table is held while it shows; after the second it is gone and the
  // frame is the table's again.
  s32 held = 0;
  while (!m_table.process(0.1f, 1.0f) && held < 100) {
    ++held;
    if (held == 5) EXPECT_GT(count(frame()).gold, 100);
  }
  EXPECT_EQ(held, 10);
  EXPECT_EQ(m_table.trophyShown(), -1);
  EXPECT_EQ(frame(), table);
}

// A per-frame resource that notes, in a list the test shares, which scene
// brought it up to date.
class NotedResource final : public Rv::UpdateableGraphicsResource {
 public:
  NotedResource(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void upload(Rv::GraphicsContext&, bool) override {}
  void removeFrom(Rv::GraphicsContext&) override {}
  s32 sizeInMainMemory() const override { return 0; }
  void updateOn(Rv::GraphicsContext&) override { m_log.push_back(m_name); }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

TEST_F(TableViewTrophy, PrerenderUpdatesTheGuiTheTrophyAndTheTableScenes) {
  std::vector<std::string> log;
  NotedResource gui(log, "gui");
  NotedResource trophy(log, "trophy");
  NotedResource table(log, "table");
  m_view.guiScene().addUpdateable(gui);
  m_view.trophyScene().addUpdateable(trophy);
  m_view.tableScene().addUpdateable(table);
  m_view.prerender(*m_context);
  EXPECT_EQ(log, (std::vector<std::string>{"gui", "trophy", "table"}));
  m_view.guiScene().removeUpdateable(gui);
  m_view.trophyScene().removeUpdateable(trophy);
  m_view.tableScene().removeUpdateable(table);
}

}  // namespace
