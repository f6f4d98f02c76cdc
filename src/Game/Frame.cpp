/*
 * Starts the game's managers once, then advances and draws the game frame by frame. The simulation
 * part of a frame may be split into shorter steps, while services, drawing and audio run once on
 * the full frame time. FrameTimer, separate from both, turns clock readings into a bounded tick
 * length.
 */
#include "Game/Frame.h"

#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/InitAppObject.h"
#include "Game/PlatformFunctions.h"
#include "Game/Services.h"

#include "Process/PlatformLib/ProcessManager.h"
#include "rv/graphics/Gamepad.h"
#include "rv/graphics/Graphics.h"
#include "rv/Log.h"
#include "rv/Random.h"
#include "rv/Time.h"

namespace Rv {

int initialize(int width, int height) {
  gApplet.Init();
  Rv::log.setLevel(5);
  displayManager.initialize(width, height);
  GamepadConfig config;
  for (bool& option : config.options) option = true;
  Gamepad::initialize(config);
  Gamepad::setupDefaultAll();
  Game::services.shell->createEngineInterface();
  Game::services.gui->initializeClassRegistry();
  Game::services.shell->audioInitialize(44, 6, 4);
  fastRandom.randomize();
  random.randomize();
  gameFlow.initialize();
  Game::services.online->initLocalScores();
  // The flow's initialize has just cleared the quit flag, so only a quit requested after it skips
  // the first change.
  if (!gameFlow.quitting()) gameFlow.changeTo(InitAppObject::Create());
  gApplet.ShowCursor();
  return 0;
}

void step(float dt) {
  // A dt of 0.04 gives two steps of 0.02, and 0.025 still gives one. With the timer's maximum of
  // 0.05, h never exceeds 0.025.
  const int subSteps = dt > 0.025f ? 2 : 1;
  const float h = subSteps == 2 ? dt * 0.5f : dt;
  for (int i = 0; i < subSteps; ++i) {
    Game::services.shell->controllerProcess(h);
    gameFlow.process(h);
    guiSkinProcess(h);
    PlatformLib::gProcessManager.Update();
  }
  Game::services.online->updateDataPackage(dt);
  Game::services.shell->updateTableCatalogue();
  Game::services.online->updateNet();
  Game::services.shell->audioSetMusicFade(isOtherAudioPlaying() ? 0.0f : 1.0f, 0.5f);

  if (Graphics* graphics = displayManager.graphics()) {
    graphics->lock();
    displayManager.release();
    Game::services.gui->setFrameTime(dt);
    gameFlow.prerender();
    gameFlow.render();
    graphics->unlock();
  }

  // Each call serves one of the four profile readers in turn, so four calls reach every reader
  // once a frame.
  for (int i = 0; i < 4; ++i) Game::services.online->profileReaderProcess();
  Game::services.online->processProfile(dt);
  Game::services.shell->enumerateTablesProcess();
  Game::services.shell->audioProcess(dt);
  displayManager.setUseEnhancements(false, false);
}

}  // namespace Rv

namespace Game {

double FrameTimer::uptime() {
  Rv::BigTime now;
  now.setToUptime();
  return double(now.units()) / double(Rv::BigTime::unitsPerSecond);
}

// m_last is read through m_clock, so m_clock must stay declared first in the class.
FrameTimer::FrameTimer(Clock clock) : m_clock(clock ? clock : &uptime), m_last(m_clock()) {}

float FrameTimer::measure() {
  const double now = m_clock();
  const float dt = float(now - m_last);
  // The unclamped reading is stored, so time beyond the maximum is dropped: after a 0.2 s stall
  // measure returns 0.05 and the rest is not carried over.
  m_last = now;
  return clampFrameTime(dt);
}

float clampFrameTime(float dt) {
  // The negated test also catches NaN, which fails every comparison, and a clock that stands still
  // or runs backwards.
  if (!(dt >= FrameTimer::kMinimum)) return FrameTimer::kMinimum;
  return dt > FrameTimer::kMaximum ? FrameTimer::kMaximum : dt;
}

}  // namespace Game
