#pragma once
// The game in a real SDL window (the offscreen video driver) with the
// services the program installs, run from the build folder (where the demo
// table and the GUI data kit lie) at 180x320 from a fresh player folder,
// with sound into OpenAL Soft's null back end. Every tick of the frame
// clock is one frame of the headless runs' frame time; the table's seed is
// the headless runs'. Keys and clicks are pushed as the window's own
// events.
#include "Game/Application.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/GameServices.h"
#include "Game/Options.h"
#include "Process/OnlineLayerServices.h"
#include "QOM_GUI/Components/QOMGuiServices.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/HeadlessTable.h"
#include "TableFlow/TableFlowServices.h"

#include "rv/System.h"
#include "support/Command.h"
#include "support/TestPaths.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace gamewindow {

// One display frame each time it is read.
inline double frameClock() {
  static long frames = 0;
  return double(++frames) / 60.0;
}

// The headless runs' table seed (src/main.cpp).
constexpr u32 kTableSeed = 0x5EED1234u;
constexpr s32 kWidth = 180, kHeight = 320;

// The system is started once in a process (it does not start again after
// its shut-down), by the first suite that needs it, and shut down after the
// last test.
class GameSystem : public ::testing::Environment {
 public:
  static void start() {
    static bool started = false;
    if (started) return;
    started = true;
    // The system as the program starts it, from the build folder where the
    // game lies.
    static const std::string program = std::string(RV_BINARY_DIR) + "/pinball";
    const char* const arguments[] = {program.c_str()};
    Rv::initializeSystem(1, arguments);
    Game::installGameServices();
    installOnlineLayerServices();
    TableFlow::installTableFlow();
    QOMGui::installGuiServices();
    ::testing::AddGlobalTestEnvironment(new GameSystem());
  }
  void TearDown() override { Rv::shutdownSystem(); }
};

class GameWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GameSystem::start(); }

  void SetUp() override {
    m_folder = rvtest::testTempDir();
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
  }
  void TearDown() override {
    if (m_launched) m_app.terminate();
    TableFlow::setFixedTableSeed(false);
    Game::setHeadlessTable(nullptr);
    VTInterface::m_Instance = m_savedInterface;
    std::filesystem::current_path(m_savedFolder);
  }

  // Opens the window on the table of that context id (-1: the menus).
  void launch(s32 table) {
    Game::Options options;
    options.table = table;
    options.width = kWidth;
    options.height = kHeight;
    ASSERT_TRUE(m_app.launchWindowed(options, "offscreen", false)) << m_app.error();
    m_launched = true;
    m_app.setClock(&frameClock);
  }
  void pushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  }
  // The left mouse button (the window's touch) at (x, y).
  void pushClick(s32 x, s32 y, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    event.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&event);
  }
  // Window frames until the table has loaded and runs.
  void waitForTable() {
    for (s32 i = 0; i < 3000 && !m_table.ready(); ++i) ASSERT_TRUE(m_app.windowFrame());
    ASSERT_TRUE(m_table.ready()) << "the demo table did not load";
  }
  Game::TableReport report() {
    Game::TableReport r;
    m_table.report(r);
    return r;
  }

  std::string m_folder;
  std::filesystem::path m_savedFolder;
  VTInterface* m_savedInterface = nullptr;
  TableFlow::HeadlessGameInterface m_interface;
  TableFlow::HeadlessTableAccess m_table{&m_interface};
  Game::Application m_app;
  bool m_launched = false;
};

}  // namespace gamewindow
