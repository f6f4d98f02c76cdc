#pragma once
// The game in a real SDL window (the offscreen video driver) with the
// services the program installs (GameSystemEnvironment.cpp), run from the
// build folder (where the demo table and the GUI data kit lie) at 180x320
// from a fresh player folder, with sound into OpenAL Soft's null back end.
// Every tick of the frame clock is one frame of the headless runs' frame
// time; the table's seed is the headless runs'. Keys and clicks are pushed
// as the window's own events.
#include "Game/Application.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/Options.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "TableFlow/GameFlowObject_Table.h"
#include "TableFlow/HeadlessTable.h"
#include "TableFlow/TableFlowServices.h"

#include "support/TestPaths.h"

#include "WindowGame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace gamewindow {

// The headless runs' table seed (src/main.cpp).
constexpr u32 kTableSeed = 0x5EED1234u;
constexpr s32 kWidth = 180, kHeight = 320;

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = rvtest::testTempDir();
    m_savedFolder = windowtest::enterFreshPlayer(m_folder);
    m_savedInterface = VTInterface::m_Instance;
    VTInterface::m_Instance = &m_interface;
    Game::setHeadlessTable(&m_table);
    TableFlow::setFixedTableSeed(true, kTableSeed);
    // The catalogue as a program's start finds it (an earlier case's start
    // in this process has left its tables listed).
    gTableInfoHolder.Clear();
    clearTableInfo();
    gActiveTableID = -1;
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
    m_app.setClock(&windowtest::frameClock);
  }
  static void pushKey(SDL_Scancode scancode, bool down) { windowtest::pushKey(scancode, down); }
  // The left mouse button (the window's touch) at (x, y).
  static void pushClick(s32 x, s32 y, bool down) { windowtest::pushClick(x, y, down); }
  void frames(s32 n) {
    for (s32 i = 0; i < n; ++i) ASSERT_TRUE(m_app.windowFrame());
  }
  // Window frames until the condition holds (at most `limit`); whether it
  // held.
  template <class F>
  bool until(F condition, s32 limit = 3000) {
    for (s32 i = 0; i < limit && !condition(); ++i) {
      if (!m_app.windowFrame()) return false;
    }
    return condition();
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
