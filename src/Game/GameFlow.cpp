/*
 * Runs the game as one current flow object at a time, with changes between objects carried out by
 * the flow manager. Each process call first moves a pending change on, handles its outcome, then
 * gives the frame to whichever object is current. Drawing and notifications go to that same object
 * and do nothing for it when there is none. The manager has to hold the display's present context,
 * so a resize registers it again.
 */
#include "Game/GameFlow.h"

#include "Game/DisplayManager.h"
#include "Game/GameLog.h"

#include "rv/FileSystem.h"
#include "rv/GraphicsServices.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include <chrono>
#include <thread>

GameFlow gameFlow;

GameFlow::GameFlow() { m_manager.setUploadBudget(Rv::SmallTime(kUploadBudget)); }

GameFlow::~GameFlow() {
  // At program end the graphics context may be gone already: only the
  // object itself is freed.
  delete m_manager.current();
}

void GameFlow::initialize() {
  reinitialize();
  m_quit = false;
  // A resize registers the display's new context and tells the current
  // object.
  displayManager.setResizeListener([] {
    // The new context is registered before the object hears of the resize, so its handler can
    // already rely on it.
    gameFlow.reinitialize();
    gameFlow.onResolutionChanged();
  });
}

void GameFlow::reinitialize() {
  // Forgetting the old contexts first keeps the manager from holding one the display has replaced.
  // Without a display context none is registered.
  m_manager.removeAllGraphicsContexts();
  if (Rv::GraphicsContext* context = displayManager.context()) m_manager.addGraphicsContext(*context);
}

void GameFlow::changeTo(GameFlowObject* next) {
  if (!next) return;
  m_manager.change(*next);
}

// Nothing here stops the frames: process and render ignore the flag, so the current object keeps
// running until the caller acts on quitting().
void GameFlow::quit() {
  m_quit = true;
  m_manager.stopChange();
}

void GameFlow::process(float dt) {
  // The manager runs before current() is read, so an object that becomes current in this call also
  // gets its first process in the same frame.
  const s32 result = m_manager.process();
  m_lastResult = result;
  switch (result) {
    case Rv::FlowManager::kChanged:
      Rv::fileSystem->closeCached();
      Rv::graphicsServices->cleanupMaterials();
      Rv::graphicsServices->cleanupBitmaps();
      if (Rv::GraphicsContext* context = displayManager.context()) context->glslManager().cleanup();
      break;
    case Rv::FlowManager::kEnterFailed:
      ++m_failedChanges;
      Game::log_game.write(Rv::logError, "the next game state refused to start; the current one stays");
      break;
    case Rv::FlowManager::kLoadFailed: {
      ++m_failedChanges;
      const Rv::LoadFailure& failure = m_manager.loadFailure();
      Game::log_game.write(Rv::logError, "the next game state could not be loaded (%n: %n); the current one stays",
                           failure.name, failure.reason);
      break;
    }
    default:
      break;
  }
  if (GameFlowObject* object = current()) object->process(dt);
}

void GameFlow::prerender() {
  if (GameFlowObject* object = current()) object->prerender();
}

void GameFlow::render() {
  if (GameFlowObject* object = current()) {
    object->render();
    return;
  }
  displayManager.clearMainFrameBuffer();
}

void GameFlow::onPauseRequest() {
  if (GameFlowObject* object = current()) object->onPauseRequest();
}

void GameFlow::onResolutionChanged() {
  if (GameFlowObject* object = current()) object->onResolutionChanged();
}

void GameFlow::shutdown() {
  if (m_manager.isChanging()) {
    m_manager.stopChange();
    // A change past its loading goes on to its end; a wait bounded in time
    // (a count of frames ends too soon on a busy machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The change only advances through process, so it must be called here in place of the normal
    // frames; yielding gives the loader thread time to run.
    while (m_manager.isChanging() && std::chrono::steady_clock::now() < deadline) {
      m_manager.process();
      std::this_thread::yield();
    }
  }
  // If the change is still unfinished after 30 seconds, the current object is left alone here and
  // freed by the destructor.
  if (!m_manager.isChanging()) m_manager.removeCurrent();
}
