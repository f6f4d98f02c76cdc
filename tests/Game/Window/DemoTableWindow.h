#pragma once
// A window case on the build's demo table started as --table starts it, at
// the headless golden runs' size and table seed (the system and the
// program's services: GameSystemEnvironment.cpp): the scripted single
// game's keys pushed as the window's own events on the frames a headless
// run applies them, every tick one frame of the headless runs' frame time,
// so that the window's frames can be held against the headless runs'.
//
//   class MyWindow : public windowtest::DemoTableWindow {};
//   TEST_F(MyWindow, Case) {
//     waitForTable();
//     play(400);   // the script's events before frame 400 pushed
//     EXPECT_EQ(report().ballsLeft, 2);
//   }
#include "Game/Application.h"
#include "Game/Controls.h"
#include "Game/InputScript.h"
#include "Game/Options.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "TableFlow/HeadlessTable.h"
#include "TableFlow/TableFlowServices.h"

#include "support/Command.h"
#include "support/TestPaths.h"

#include "WindowGame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

namespace windowtest {

class DemoTableWindow : public ::testing::Test {
 public:
  // The headless runs' table seed (src/main.cpp) and frame size.
  static constexpr u32 kTableSeed = 0x5EED1234u;
  static constexpr s32 kWidth = 180, kHeight = 320;

 protected:
  void SetUp() override {
    // A fresh profile: the game is a new best.
    m_folder = rvtest::testTempDir();
    m_savedFolder = windowtest::enterFreshPlayer(m_folder);
    m_savedInterface = VTInterface::m_Instance;
    VTInterface::m_Instance = &m_interface;
    Game::setHeadlessTable(&m_table);
    TableFlow::setFixedTableSeed(true, kTableSeed);
    // The catalogue as a program's start finds it: empty, so that the
    // start-up's scan reads the tables again, their rule sheets into this
    // start's texts (an earlier case's start in this process has left its
    // tables listed, and a listed table is not read again).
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
    m_app.setClock(&windowtest::frameClock);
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
        if (e.frame == m_frame && e.frame < scriptEnd && !e.touch) windowtest::pushKey(keyOf(e.control), e.down);
      }
      ASSERT_TRUE(m_app.windowFrame());
    }
  }
  Game::TableReport report() {
    Game::TableReport r;
    m_table.report(r);
    return r;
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
  static SDL_Scancode keyOf(Game::Control control) {
    switch (control) {
      case Game::Control::LeftFlipper: return SDL_SCANCODE_LSHIFT;
      case Game::Control::RightFlipper: return SDL_SCANCODE_RSHIFT;
      case Game::Control::Launch: return SDL_SCANCODE_RETURN;
      default: return SDL_SCANCODE_UNKNOWN;
    }
  }
};

}  // namespace windowtest
