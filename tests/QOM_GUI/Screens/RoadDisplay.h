#pragma once
// What the road suites (a table or the main menu through the real game
// flow) share: one display for the table and the GUI, the display's
// context as the game has it, and frames of the game flow until a change
// has ended.
//
//   if (!rvtest::RoadDisplay::open(*s_rig, 180, 320)) return;   // in SetUpTestSuite
//   ... rvtest::RoadDisplay::close();                          // in TearDownTestSuite
//   ASSERT_TRUE(rvtest::settleFlow([&] { frame(); }));
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"

#include "platform/HeadlessGlContext.h"
#include "rv/UploadRepository.h"

#include "support/GuiRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace rvtest {

struct RoadDisplay {
  // The surface and the display of that size; the rig's holder draws and
  // uploads on the display's context. False (a failure added) when it did
  // not open.
  static bool open(GuiRig& rig, s32 width, s32 height) {
    surface = new Rv::Platform::HeadlessGlContext();
    Rv::Platform::HeadlessGlConfig config;
    config.width = width;
    config.height = height;
    if (!surface->open(config)) {
      ADD_FAILURE() << surface->error();
      return false;
    }
    Rv::gWindow = surface;
    if (!displayManager.initialize(width, height)) {
      ADD_FAILURE() << "the display did not open";
      return false;
    }
    uploads = new Rv::UploadRepository();
    uploads->addGraphicsContext(*displayManager.context());
    rig.holder().context = displayManager.context();
    rig.holder().graphics = displayManager.graphics();
    rig.holder().uploadRepository = uploads;
    return true;
  }
  static void close() {
    delete uploads;
    uploads = nullptr;
    displayManager.deactivate();
    Rv::gWindow = nullptr;
    delete surface;
    surface = nullptr;
  }

  static inline Rv::Platform::HeadlessGlContext* surface = nullptr;
  static inline Rv::UploadRepository* uploads = nullptr;
};

// Frames until the flow's change has ended (at most 30 s); whether it did.
// The frame that ends it runs the new object's first frame.
template <class Frame>
bool settleFlow(Frame frame) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (gameFlow.isChanging() && std::chrono::steady_clock::now() < deadline) {
    frame();
    std::this_thread::yield();
  }
  return !gameFlow.isChanging();
}

// Frames until an object of that class is current and the flow idle (at
// most 30 s); null when it did not come.
template <class Object, class Frame>
Object* untilFlowCurrent(Frame frame) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(dynamic_cast<Object*>(gameFlow.current()) && !gameFlow.isChanging()) &&
         std::chrono::steady_clock::now() < deadline) {
    frame();
    std::this_thread::yield();
  }
  return gameFlow.isChanging() ? nullptr : dynamic_cast<Object*>(gameFlow.current());
}

}  // namespace rvtest
