#pragma once
// The shell's globals over a headless OpenGL ES context: the display
// manager on it, the game flow registered with its graphics context, and
// the recording services installed. Everything is put back afterwards.
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "support/GameDoubles.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace gametest {

class GameFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override {
    Rv::Platform::HeadlessGlConfig config;
    config.width = kWidth;
    config.height = kHeight;
    ASSERT_TRUE(m_gl.open(config)) << m_gl.error();
    Rv::graphicsServices = &Rv::graphicsServices_rendering;
    Rv::gWindow = &m_gl;
    ASSERT_TRUE(displayManager.initialize(kWidth, kHeight, functions()));
    gameFlow.initialize();
  }
  void TearDown() override {
    gameFlow.shutdown();
    displayManager.deactivate();
    Rv::gWindow = nullptr;
  }
  // The OpenGL table the display manager is given.
  virtual const Rv::GlFunctions& functions() { return Rv::glFunctions(); }

  // Changes the flow to the object and runs frames until it is current.
  void makeCurrent(GameFlowObject* object) {
    gameFlow.changeTo(object);
    finishChange();
  }
  void finishChange() {
    rvtest::runUntil([] { return !gameFlow.isChanging(); }, [] { gameFlow.process(0.01f); });
  }

  Rv::Platform::HeadlessGlContext m_gl;
  rvtest::ScopedGameServices m_services;
  rvtest::GameJournal& m_journal = m_services.journal;
};

}  // namespace gametest
