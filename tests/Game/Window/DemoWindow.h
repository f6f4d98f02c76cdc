#pragma once
// The game in a real SDL window (the offscreen video driver) with the
// services the program installs, on the build's demo table started as
// --table starts it, at the headless golden runs' size and table seed:
// the scripted single game's keys pushed as the window's own events on the
// frames a headless run applies them, every tick one frame of the headless
// runs' frame time, so that a window frame can be held against a headless
// run's golden.
//
//   class MyWindow : public rvtest::DemoWindow {};
//   TEST_F(MyWindow, Case) {
//     waitForTable();
//     play(400);                          // the script's events before 400
//     key(SDL_SCANCODE_ESCAPE, true);     // taken in the next frame
//     ...
//     EXPECT_LE(pixelsApart(screenshot("x"), rvtest::goldenPath("demo_guide")), ...);
//   }
#include "Game/Application.h"
#include "Game/Controls.h"
#include "Game/DisplayManager.h"
#include "Game/GameServices.h"
#include "Game/InputScript.h"
#include "Game/Options.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Process/OnlineLayerServices.h"
#include "QOM_GUI/Components/QOMGuiServices.h"
#include "TableFlow/HeadlessTable.h"
#include "TableFlow/TableFlowServices.h"

#include "platform/Png.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/System.h"
#include "support/Command.h"
#include "support/TestPaths.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace rvtest {

class DemoWindow : public ::testing::Test {
 public:
  // The headless runs' table seed (src/main.cpp) and frame size.
  static constexpr u32 kTableSeed = 0x5EED1234u;
  static constexpr s32 kWidth = 180, kHeight = 320;

 protected:
  static void SetUpTestSuite() {
    // The system as the program starts it, from the build folder where the
    // game lies.
    static const std::string program = std::string(RV_BINARY_DIR) + "/pinball";
    const char* const arguments[] = {program.c_str()};
    Rv::initializeSystem(1, arguments);
    Game::installGameServices();
    installOnlineLayerServices();
    TableFlow::installTableFlow();
    QOMGui::installGuiServices();
  }
  static void TearDownTestSuite() { Rv::shutdownSystem(); }

  void SetUp() override {
    m_folder = rvtest::testTempDir();
    // A fresh profile (the game is a new best) and sound into OpenAL
    // Soft's null back end.
    ::setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (m_folder + "/cache").c_str(), 1);
    ::unsetenv("PINBALL_GAME_SERVICE");
    rvtest::writeFile(m_folder + "/alsoft.conf", "drivers = null\n");
    ::setenv("ALSOFT_CONF", (m_folder + "/alsoft.conf").c_str(), 1);
    m_savedFolder = std::filesystem::current_path();
    std::filesystem::current_path(RV_BINARY_DIR);
    m_savedInterface = VTInterface::m_Instance;
    VTInterface::m_Instance = &m_interface;
    Game::setHeadlessTable(&m_table);
    TableFlow::setFixedTableSeed(true, kTableSeed);
    // The catalogue as a program's start finds it: none yet, so that the
    // start-up's scan reads every table again (with its rule sheet into
    // this start's texts) and no earlier case's table is the active one.
    gTableInfoHolder.Clear();
    clearTableInfo();
    gActiveTableID = -1;
    ASSERT_TRUE(m_script.load((std::string(RV_SOURCE_DIR) + "/tests/fixtures/game/demo_game.txt").c_str()))
        << m_script.error().data();
    Game::Options options;
    options.table = Game::kDemoTableContextId;
    options.width = kWidth;
    options.height = kHeight;
    ASSERT_TRUE(m_app.launchWindowed(options, "offscreen", false)) << m_app.error();
    m_app.setClock(&frameClock);
  }
  void TearDown() override {
    m_app.terminate();
    TableFlow::setFixedTableSeed(false);
    Game::setHeadlessTable(nullptr);
    VTInterface::m_Instance = m_savedInterface;
    std::filesystem::current_path(m_savedFolder);
  }

  // Window frames until the table has loaded and runs: the script's frame
  // 0 is its first frame, as in a headless run.
  void waitForTable() {
    for (s32 i = 0; i < 3000 && !m_table.ready(); ++i) ASSERT_TRUE(m_app.windowFrame());
    ASSERT_TRUE(m_table.ready()) << "the demo table did not load";
  }
  // The table's frames up to `to`, the script's events before scriptEnd
  // pushed as the window's before their frame.
  void play(s64 to) {
    for (; m_frame < to; ++m_frame) {
      for (const Game::InputEvent& e : m_script.events()) {
        if (e.frame != m_frame || e.frame >= scriptEnd || e.touch) continue;
        key(keyOf(e.control), e.down);
      }
      ASSERT_TRUE(m_app.windowFrame());
    }
  }
  // A key of the window (an SDL scan code) down or up, taken in the next
  // frame.
  static void key(s32 scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = SDL_Scancode(scancode);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  }
  // The key down on the frame `at` and up two frames later, as a headless
  // script's "at control down" and "at+2 control up" press it; played to
  // the frame after the release.
  void press(s32 scancode, s64 at) {
    play(at);
    key(scancode, true);
    play(at + 2);
    key(scancode, false);
    play(at + 3);
  }
  // A click of the mouse (the window's touch) at (x, y), four frames long.
  void click(s32 x, s32 y) {
    for (const bool down : {true, false}) {
      SDL_Event event{};
      event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      event.button.x = x;
      event.button.y = y;
      event.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
      SDL_PushEvent(&event);
      play(m_frame + 4);
    }
  }
  Game::TableReport report() {
    Game::TableReport r;
    m_table.report(r);
    return r;
  }
  // The frame shown last, as the program's screenshot writes it, in a PNG
  // file of the case's folder; its path (empty, the case failed, when it
  // could not be written).
  std::string screenshot(const std::string& name) const {
    const std::string shot = m_folder + "/" + name + ".png";
    EAGLView* view = displayManager.context() ? displayManager.context()->view() : nullptr;
    if (!view || !view->saveScreenshot(shot.c_str())) {
      ADD_FAILURE() << "no screenshot " << shot;
      return {};
    }
    return shot;
  }

  // Pixels of the PNG files more than 8 apart in a channel; -1 when a file
  // cannot be read or the sizes differ.
  static long pixelsApart(const std::string& a, const std::string& b) {
    Rv::Platform::Image x, y;
    if (!Rv::Platform::readPng(a.c_str(), x) || !Rv::Platform::readPng(b.c_str(), y)) return -1;
    if (x.width != y.width || x.height != y.height) return -1;
    long apart = 0;
    for (s32 p = 0; p < x.width * x.height; ++p) {
      bool near = true;
      for (s32 c = 0; c < 4; ++c) near = near && std::abs(int(x.rgba[p * 4 + c]) - int(y.rgba[p * 4 + c])) <= 8;
      apart += near ? 0 : 1;
    }
    return apart;
  }

  // The script's events from this frame on are not pushed (a case's own
  // keys take over).
  s64 scriptEnd = std::numeric_limits<s64>::max();
  std::string m_folder;
  std::filesystem::path m_savedFolder;
  VTInterface* m_savedInterface = nullptr;
  TableFlow::HeadlessGameInterface m_interface;
  TableFlow::HeadlessTableAccess m_table{&m_interface};
  Game::InputScript m_script;
  Game::Application m_app;
  s64 m_frame = 0;

 private:
  // One display frame each time it is read: every tick is one frame of the
  // headless runs' frame time.
  static double frameClock() {
    static long frames = 0;
    return double(++frames) / 60.0;
  }
  static SDL_Scancode keyOf(Game::Control control) {
    switch (control) {
      case Game::Control::LeftFlipper: return SDL_SCANCODE_LSHIFT;
      case Game::Control::RightFlipper: return SDL_SCANCODE_RSHIFT;
      case Game::Control::Launch: return SDL_SCANCODE_RETURN;
      default: return SDL_SCANCODE_UNKNOWN;
    }
  }
};

}  // namespace rvtest
