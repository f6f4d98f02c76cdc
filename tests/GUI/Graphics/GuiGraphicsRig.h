#pragma once
// The GUI graphics tests' rig. Once per suite it makes the fixtures with
// the project's tools and opens one headless context:
//   gfx/button.rvm  (modelpack) the root "button" with the mesh nodes
//                   "plane" (material "plane": "textureSampler" icon.rvt,
//                   "skinColor1") and "flat" (material "flat": "alpha"
//                   only), and the text material "TextMat";
//   gfx/icon.rvt, gfx/other.rvt  (texpack from PNG files ImageMagick wrote:
//                   icon.png, other.png);
//   gfx/anim.rva    (rvapack) clips "in" and "out";
//   fonts/f.fnt     (fontpack, DejaVu Sans 12, ASCII);
//   gfx.rvp         (rvpack) the gfx folder as a package.
// Each test gets its own graphics context (with a GL call recorder),
// parameter holder, text creator and graphics library, published in
// GUI::gGraphicsEnvironment as the GUI root would; the GUI log is kept.
#include "GUI/GUIGraphicsEnvironment.h"
#include "GUI/GUILog.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GraphicsLib.h"

#include "platform/HeadlessGlContext.h"
#include "rv/Config.h"
#include "rv/FileSystem_General.h"
#include "rv/LoadRepository.h"
#include "rv/Rvp.h"
#include "rv/TextFileMessages.h"
#include "rv/TypeInfo.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialRepository.h"
#include "support/Command.h"
#include "support/GlCallRecorder.h"
#include "support/GuiParamHolderDouble.h"
#include "support/LogCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace rvtest {

class GuiGraphicsRig : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_error.clear();
    Rv::TypeInfo::update();
    if (Rv::rvpManager.size() == 0) Rv::rvpManager.setSize(16);
    s_window = new Rv::Platform::HeadlessGlContext();
    if (!s_window->open()) s_error = std::string("no headless context: ") + s_window->error();
    if (s_error.empty()) s_error = makeFixtures();
    // The fixtures lie under an absolute folder the test itself names.
    Rv::LoadRepository::addTrustedRoot(view(dir() + "/"));
  }
  static void TearDownTestSuite() {
    Rv::LoadRepository::removeTrustedRoot(view(dir() + "/"));
    std::error_code ec;
    std::filesystem::remove_all(dir(), ec);
    delete s_window;
    s_window = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(s_error.empty()) << s_error;
    m_savedFileSystem = Rv::fileSystem;
    Rv::fileSystem = &Rv::fileSystem_default;
    if (Rv::fileSystem_default.openFileStreams() == 0) Rv::fileSystem_default.setNMaxOpenedFiles(4);
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, *s_window, m_recorder.functions());
    m_graphics = std::make_unique<Rv::Graphics>(*m_context);
    m_holder.context = m_context.get();
    m_holder.graphics = m_graphics.get();
    m_holder.gfxPath = dir() + "/gfx/";
    m_holder.fontPath = dir() + "/fonts/";
    m_creator = std::make_unique<GUI::cGUITextCreator>(m_holder);
    m_lib = std::make_unique<cGraphicsLib>(m_holder, *m_creator);
    GUI::gGraphicsEnvironment.m_Holder = &m_holder;
    GUI::gGraphicsEnvironment.m_GraphicsLib = m_lib.get();
    GUI::gGraphicsEnvironment.m_Initialised = true;
  }
  void TearDown() override {
    m_lib.reset();
    m_creator.reset();
    GUI::gGraphicsEnvironment.Clear();
    Rv::bitmapRepository.cleanup();
    Rv::materialRepository.cleanup();
    m_graphics.reset();
    m_context.reset();
    Rv::fileSystem = m_savedFileSystem;
  }

  // The process's own folder: suites of this rig run side by side.
  static const std::string& dir() {
    static const std::string folder =
        std::string(RV_BINARY_DIR) + "/test-tmp/GuiGraphicsRig-" + std::to_string(long(getpid()));
    return folder;
  }
  static Rv::PureString view(const std::string& s) { return Rv::PureString(s.data(), s32(s.size())); }
  // A parsed configuration (the test fails when it does not parse).
  static Rv::Config config(const std::string& text) {
    Rv::Config parsed;
    Rv::TextFileMessages messages;
    EXPECT_TRUE(parsed.load(view(text), messages)) << text;
    return parsed;
  }
  // PreInit over the gfx folder (or another graphics path) with the text.
  void preInit(const std::string& text, const std::string& graphicsPath = "") {
    Rv::Config parsed = config(text);
    m_lib->PreInit(view(graphicsPath.empty() ? dir() + "/gfx/" : graphicsPath), parsed);
  }
  // The messages of the GUI log that contain the text.
  std::vector<std::string> logged(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& m : m_log.messages) {
      if (m.find(text) != std::string::npos) found.push_back(m);
    }
    return found;
  }
  std::string allLogged() const {
    std::string all;
    for (const std::string& m : m_log.messages) all += m + "\n";
    return all;
  }

  static std::string makeFixtures() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(dir(), ec);
    fs::create_directories(dir() + "/gfx");
    fs::create_directories(dir() + "/fonts");
    fs::create_directories(dir() + "/src");
    const std::string src = dir() + "/src/", gfx = dir() + "/gfx/";
    const std::string effects = std::string(RV_SOURCE_DIR) + "/data/effects/";
    writeFile(src + "quad.obj",
              "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n");
    writeFile(src + "button.txt",
              "material plane effect " + effects + "gui_textured.fx\n"
              "param textureSampler texture icon.rvt\n"
              "param skinColor1 float3 1 1 1\n"
              "material flat effect " + effects + "gui_faded.fx\n"
              "param alpha float 1\n"
              "material TextMat effect " + effects + "gui_faded.fx priority 5\n"
              "param alpha float 1\nparam color float3 1 1 1\nparam fadeHorizontal float4 0 0 0 0\n"
              "param fadeVertical float4 0 0 0 0\nparam textureSampler texture icon.rvt\n"
              "node button {\n  node camera {\n    camera perspective 1.0 1 0.1 100\n    translate 0 0 5\n  }\n  node plane {\n    mesh quad.obj material plane\n  }\n"
              "  node flat {\n    mesh quad.obj material flat\n  }\n  node text {\n    mesh quad.obj material TextMat\n"
              "  }\n}\n");
    writeFile(src + "anim.txt", "length 10\nrate 10\nclip in 0 5\nclip out 5 10\nnode 0 0 none\n");
    const std::string tools = std::string(RV_TOOLS_DIR) + "/";
    const std::vector<std::string> commands = {
        "convert -size 4x2 xc:'#204080' -fill '#ff0000' -draw 'point 0,0' -fill '#00ff0080' -draw 'point 3,1' "
        "PNG32:" + shellQuote(src + "icon.png"),
        "convert -size 2x2 xc:'#10e010' PNG32:" + shellQuote(src + "other.png"),
        tools + "texpack " + shellQuote(src + "icon.png") + " " + shellQuote(gfx + "icon.rvt"),
        tools + "texpack " + shellQuote(src + "other.png") + " " + shellQuote(gfx + "other.rvt"),
        tools + "modelpack " + shellQuote(src + "button.txt") + " " + shellQuote(gfx + "button.rvm"),
        tools + "rvapack " + shellQuote(src + "anim.txt") + " " + shellQuote(gfx + "anim.rva"),
        tools + "fontpack /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12 " + shellQuote(dir() + "/fonts/f.fnt") +
            " --ranges 32-126",
        tools + "rvpack " + shellQuote(dir() + "/gfx.rvp") + " " + shellQuote(gfx),
    };
    for (const std::string& command : commands) {
      std::string output;
      if (runCommand(command + " 2>&1", output) != 0) return command + " failed: " + output;
    }
    return "";
  }

  static inline Rv::Platform::HeadlessGlContext* s_window = nullptr;
  static inline std::string s_error;

  Rv::FileSystem* m_savedFileSystem = nullptr;
  GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  GuiParamHolderDouble m_holder;
  LogCapture m_log{GUI::log_gui};
  std::unique_ptr<GUI::cGUITextCreator> m_creator;
  std::unique_ptr<cGraphicsLib> m_lib;
};

}  // namespace rvtest
