// The playfield toys' displays drawn headless: a toy object ("Rozir") of
// the toy manager drives the table host's renderer on a playfield node whose
// effect material shows the background on "textureSampler" and the
// foreground over it on "texture2Sampler"; the frames are texpack's
// output. The background loops through its frames at its rate, a played
// part runs over it, and a table saved mid-part and loaded into a fresh
// one shows the same frames as one that ran on.
#include "Ball/ToyRenderer.h"
#include "Elements/RozirManager.h"
#include "Elements/ToyHostServices.h"
#include "Table/Rozir.h"
#include "Table/Table.h"

#include "TableFixtures.h"

#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/HeadlessModelRender.h"
#include "support/TableHostDoubles.h"
#include "support/TableServiceDefaults.h"
#include "support/TestStreams.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"

#include "platform/HeadlessGlContext.h"
#include "rv/FileSystem.h"
#include "rv/MemoryInputStream.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/TypeInfo.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "support/TestPaths.h"

namespace {

constexpr int kSize = 32;

// The flip book: the foreground over the background.
const char* kToyEffect = R"(// A playfield toy's flip book.
varying mediump vec2 v_uv;

// RVBEGIN vs_toy
attribute vec3 pos;
attribute vec2 tex0;
uniform mat4 worldViewProjection;
void main() {
  v_uv = tex0;
  gl_Position = vec4(pos, 1.0) * worldViewProjection;
}
// RVEND

// RVBEGIN fs_toy
precision mediump float;
uniform sampler2D textureSampler;
uniform sampler2D texture2Sampler;
void main() {
  vec4 back = texture2D(textureSampler, v_uv);
  vec4 front = texture2D(texture2Sampler, v_uv);
  gl_FragColor = vec4(mix(back.rgb, front.rgb, front.a), 1.0);
}
// RVEND

technique toy {
  pass main {
    VertexShader = compile glsl vs_toy();
    PixelShader = compile glsl fs_toy();
    RvBlend = none;
    RvDepthTestEnable = true;
    RvDepthWriteEnable = true;
    RvCullFaceEnable = false;
  }
}
)";

const char* kModel = R"(material screen effect toy.fx
param textureSampler texture blank.rvt
param texture2Sampler texture blank.rvt
node root {
  node toy_00 {
    mesh quad.obj material screen
  }
  node camera {
    camera perspective 1.0 1.0 0.05 5
    rotate -90 0 0
    translate 0 1 0
  }
}
)";

// A square of 1 m in the y = 0 plane, its texture's rows running along z.
const char* kQuadObj =
    "v -0.45 0 -0.45\nv 0.45 0 -0.45\nv 0.45 0 0.45\nv -0.45 0 0.45\n"
    "vt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";

// The toy: 4 background frames at 4 per second, a part of 3 foreground
// frames at 10 per second, not looped.
const char* kToy =
    "m = obj(0, \"m\")\nm.geometry_base = \"toy\"\n"
    "a = obj(1, \"a\")\na.rozirManager = m\na.Foreground_NumOfParts = 1\n"
    "a.Background_base = \"bg\"\na.Background_frames = 4\na.Background_FPS = 4\n"
    "a.Foreground_base = \"fg\"\na.Foreground_frames = 3\na.Foreground_FPS = 10\na.Foreground_looped = false\n";

// An engine whose toy renderers are the host table's.
class ToyEngine : public VTEngine, public ToyHostServices {
  rvtest::OfferedServices m_offered{*this};

 public:
  explicit ToyEngine(Table::Table& table) : VTEngine(64), m_table(table) { SetSaveVersion(16); }
  ~ToyEngine() override { DestroyGeometry(); }
  std::unique_ptr<ToyRenderer> NewToyRenderer() override { return m_table.newToyRenderer(); }

 private:
  Table::Table& m_table;
};

// One loaded table with the toy, bound and uploaded.
struct ToyTable {
  rvtest::RecordingTableEnvironment env;
  TableInfo info;
  Table::Table table{&info, env};
  ToyEngine engine{table};

  void load(const std::vector<u8>& model, Rv::GraphicsContext& context) {
    ASSERT_TRUE(rvtest::loadModel(table.playfield(), model));
    const std::string skeleton =
        std::string("setupTypeTable([\n    \"RozirManager\",\n    \"Rozir\",\n])\nbd = Test\n") + kToy;
    Rv::MemoryInputStream in(skeleton.data(), s32(skeleton.size()));
    ASSERT_TRUE(engine.ParseTxt(in, true));
    engine.AddToLoadRepository("", "");
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    table.initialize();
    ASSERT_FALSE(table.loadFailed()) << table.loadFailure().data();
    engine.PreInitialize();
    engine.InitializeGeometry();
    engine.Initialize();
    engine.Reset();
    table.playfield().upload(context, false);
    table.uploads().addGraphicsContext(context);
    ASSERT_TRUE(table.uploads().upload(Rv::SmallTime::unlimited(), false));
  }
  void unload(Rv::GraphicsContext& context) {
    table.playfield().removeFrom(context);
    table.uploads().removeFrom(Rv::SmallTime::unlimited());
  }
  VTTarget* toy() { return engine.FindObjectByID(Rv::PureString("a")); }
  void call(const char* slot, const void* value = nullptr) {
    const s32 i = toy()->FindSlot(Rv::PureString(slot));
    ASSERT_GE(i, 0) << slot;
    toy()->GetDesc()->slots[i].setter._Call(toy(), value);
  }
  void play(s64 part) { call("play", &part); }
  // A frame after a stepped physics frame: the toys advance.
  void frame(float dt) { table.postProcess(true, dt); }
  Table::Rozir& renderer() { return *static_cast<Table::Rozir*>(table.toys()[0]); }

  std::string saveEngine() {
    std::vector<u8> bytes(1 << 14);
    DataBufferIOHandler out(bytes.data(), s32(bytes.size()));
    EXPECT_TRUE(engine.Save(out, true));
    return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(out.GetPosition()));
  }
  void loadEngine(const std::string& state) {
    std::vector<u8> bytes(state.begin(), state.end());
    DataBufferIOHandler in(bytes.data(), s32(bytes.size()));
    EXPECT_TRUE(engine.Load(in, true, true));
  }
};

// size x size RGBA pixels through texpack; colour(x, y, p) fills pixel
// (x, y) at p.
template <class Colour>
std::string texpack(const std::string& dir, const std::string& name, int size, Colour colour) {
  std::string raw = "RGBA";
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 4; ++i) raw += char(u32(size) >> (8 * i));
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      u8 p[4];
      colour(x, y, p);
      raw.append(reinterpret_cast<const char*>(p), 4);
    }
  }
  rvtest::writeFile(dir + "/" + name + ".raw", raw);
  std::string output;
  const int status = rvtest::runCommand(std::string(RV_TOOLS_DIR) + "/texpack " +
                                            rvtest::shellQuote(dir + "/" + name + ".raw") + " " +
                                            rvtest::shellQuote(dir + "/" + name) + " 2>&1",
                                        output);
  EXPECT_EQ(status, 0) << output;
  return rvtest::readFile(dir + "/" + name);
}

class ToyDisplayGolden : public rvtest::HeadlessModelTest {
 protected:
  ToyDisplayGolden() : HeadlessModelTest(kSize, kSize) {}

  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    openHeadless();
    if (HasFatalFailure()) return;

    const std::string dir = rvtest::testTempDir();
    auto add = [&](const std::string& name, const std::string& bytes) {
      m_textures.push_back(bytes);
      m_files.addFile(Rv::PureString(name.c_str()), m_textures.back().data(), s32(m_textures.back().size()));
    };
    // Background frames: red, green, blue, yellow, a darker stripe at the
    // top row; foreground frames: none, a white square on the left, then
    // on the right.
    const u8 back[4][3] = {{200, 40, 40}, {40, 180, 60}, {50, 70, 210}, {220, 200, 40}};
    for (int f = 0; f < 4; ++f) {
      add("bg000" + std::to_string(f) + ".rvt", texpack(dir, "bg" + std::to_string(f) + ".rvt", 8, [&](int, int y, u8* p) {
            for (int k = 0; k < 3; ++k) p[k] = u8(y == 0 ? back[f][k] / 2 : back[f][k]);
            p[3] = 255;
          }));
    }
    for (int f = 0; f < 3; ++f) {
      add("fg000" + std::to_string(f) + ".rvt", texpack(dir, "fg" + std::to_string(f) + ".rvt", 8, [&](int x, int y, u8* p) {
            const bool on = f > 0 && y >= 2 && y < 6 && (f == 1 ? x < 4 : x >= 4);
            for (int k = 0; k < 3; ++k) p[k] = 255;
            p[3] = on ? 255 : 0;
          }));
    }
    add("blank.rvt", texpack(dir, "blank.rvt", 2, [](int, int, u8* p) {
          for (int k = 0; k < 4; ++k) p[k] = 0;
        }));
    m_modelBytes = rvtest::modelBytes(kModel, {{"toy.fx", kToyEffect}, {"quad.obj", kQuadObj}});
  }

  void TearDown() override {
    for (auto& t : m_tables) t->unload(*m_context);
    m_tables.clear();
    HeadlessModelTest::TearDown();
  }

  ToyTable& newTable() {
    m_tables.push_back(std::make_unique<ToyTable>());
    m_tables.back()->load(m_modelBytes, *m_context);
    return *m_tables.back();
  }

  // One frame of the table's playfield from its camera.
  std::vector<u8> render(ToyTable& t) {
    renderFromCamera(t.table.playfield(), 0.0f, 0.0f, 0.0f);
    return rvtest::readPixels(kSize, kSize);
  }
  ::testing::AssertionResult matches(const std::string& name, const std::vector<u8>& pixels) {
    return rvtest::matchesGolden(name, pixels, kSize, kSize, 2);
  }

  std::vector<std::string> m_textures;
  std::vector<u8> m_modelBytes;
  std::vector<std::unique_ptr<ToyTable>> m_tables;
};

TEST_F(ToyDisplayGolden, TheBackgroundLoopsAtItsRateAndAPartPlaysOverIt) {
  ToyTable& t = newTable();
  t.call("setVisible");
  // 0.25 s a background frame: 0, 1, 2, 3, then 0 again.
  const std::vector<u8> first = render(t);
  EXPECT_TRUE(matches("toy_background0", first));
  for (int f = 1; f < 4; ++f) {
    t.frame(0.25f);
    EXPECT_TRUE(matches("toy_background" + std::to_string(f), render(t))) << f;
  }
  const std::vector<u8> last = render(t);
  t.frame(0.125f);
  EXPECT_EQ(render(t), last);  // half-way: still frame 3
  t.frame(0.125f);
  EXPECT_EQ(render(t), first);

  // The part over the background: its frames 1 and 2, then it stays on 2.
  t.play(0);
  t.frame(0.1f);
  EXPECT_TRUE(matches("toy_part1", render(t)));
  t.frame(0.1f);
  EXPECT_TRUE(matches("toy_part2", render(t)));
  t.frame(0.3f);
  EXPECT_EQ(t.renderer().geometry(0).nodes[0].frame, 2);
  EXPECT_FALSE(t.renderer().geometry(0).nodes[0].playing);
}

TEST_F(ToyDisplayGolden, ATableSavedMidPartShowsTheSameFramesAfterALoad) {
  // Uninterrupted: the part started at 0.2 s, frames of 0.05 s.
  ToyTable& run = newTable();
  run.call("setVisible");
  run.frame(0.2f);
  run.play(0);
  std::vector<std::vector<u8>> expected;
  for (int f = 0; f < 6; ++f) {
    run.frame(0.05f);
    expected.push_back(render(run));
  }
  EXPECT_TRUE(matches("toy_midpart", expected[2]));

  // Saved after the third frame of the part (mid-way through frame 1),
  // loaded into fresh tables: the host's record first and the objects
  // after it, as a stored game is read, and the other way round.
  for (bool hostFirst : {true, false}) {
    ToyTable& saved = newTable();
    saved.call("setVisible");
    saved.frame(0.2f);
    saved.play(0);
    for (int f = 0; f < 3; ++f) saved.frame(0.05f);
    rvtest::StringOutputStream host;
    saved.renderer().saveState(host);
    const std::string objects = saved.saveEngine();

    ToyTable& loaded = newTable();
    Rv::MemoryInputStream in(host.text().data(), s32(host.text().size()));
    if (hostFirst) loaded.renderer().loadState(in);
    loaded.loadEngine(objects);
    if (!hostFirst) loaded.renderer().loadState(in);
    EXPECT_EQ(render(loaded), expected[2]) << hostFirst;
    for (int f = 3; f < 6; ++f) {
      loaded.frame(0.05f);
      EXPECT_EQ(render(loaded), expected[size_t(f)]) << hostFirst << " frame " << f;
    }
  }
}

}  // namespace
