/*
 * Drives the start-up as a state machine: process runs the method that m_step selects, and each
 * method sets the next number, so an override that leaves m_step alone repeats its own step. The
 * work goes through Game::services, and the readers run inside guarded, which pairs with the
 * throwing error handler installed in step 3. The last step sets no successor and keeps running
 * until the flow moves to another object.
 */
#include "Game/InitAppObject.h"

#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "Game/GameLog.h"
#include "Game/PlatformFunctions.h"
#include "Game/Services.h"
#include "GUI/GUITextCreator.h"

#include "rv/FileSystem.h"
#include "rv/String.h"

#include <cstdio>

// Counting, logging and the owner's hook come before the throw because nothing after it runs. The
// exception unwinds to the nearest guarded call; a read made outside one would let it leave
// process.
void InitAppObject::ErrorHandler::onError(const Rv::SysError& error, const Rv::PureString& what) {
  ++m_owner->m_readErrors;
  Game::log_game.write(Rv::logWarning, "start-up: a file could not be read (%n); going on without it", what);
  m_owner->onError();
  throw Rv::LoadError(error, what);
}

InitAppObject* InitAppObject::Create() { return new IphoneInitAppObject(); }

namespace {

// Runs one reader of a start-up step: a file it could not read ends that
// reader only (the error handler has logged it), and the step goes on.
template <class F>
void guarded(F reader) {
  // Only Rv::LoadError is absorbed. Whatever the reader did before the throw stays done and the
  // rest of it is skipped, so independent readers each need their own guarded call.
  try {
    reader();
  } catch (const Rv::LoadError&) {
  }
}

}  // namespace

void InitAppObject::process(float) {
  switch (m_step) {
    case 0: PreInit(); break;
    case 1: ObtainGameDataPath(); break;
    case 2: ApplyPatchData(); break;
    case 3: InitGame(); break;
    case 4: ApplyLanguageSettings(); break;
    case 5: InitPlatform(); break;
    case 6: LoadGameData(); break;
    case 7: PreChangeGameFlow(); break;
    default: ChangeGameFlow(); break;
  }
}

void InitAppObject::render() {
  displayManager.clearMainFrameBuffer();
  displayManager.calculatePostEffect();
}

void InitAppObject::destroy() { releaseErrorHandler(); }

void InitAppObject::releaseErrorHandler() {
  // The file system holds a pointer to a member of this object, so it must be withdrawn before the
  // object goes. The comparison spares a handler installed by others and makes a repeated call do
  // nothing.
  if (Rv::fileSystem && Rv::fileSystem->errorHandler() == &m_errorHandler) {
    Rv::fileSystem->setErrorHandler(&Rv::nullInputStreamErrorHandler);
  }
}

void InitAppObject::PreInit() { m_step = 1; }

void InitAppObject::ObtainGameDataPath() {
  gApplet.clearGameDataPath();
  m_step = 2;
}

void InitAppObject::ApplyPatchData() { m_step = 3; }

void InitAppObject::InitGame() {
  if (Rv::fileSystem) Rv::fileSystem->setErrorHandler(&m_errorHandler);
  guarded([] { Game::services.shell->initGameConfig(); });
  guarded([] { Game::services.online->initMetrics(); });
  guarded([] { Game::services.online->startMetricSession(); });
  m_step = 4;
}

void InitAppObject::ApplyLanguageSettings() {
  gApplet.setLanguage(Rv::PureString("eng"));
  GUI::cGUITextCreator::ApplyLanguage(gApplet.language());
  guarded([] { Game::services.shell->createStringTable(); });
  m_step = 5;
}

void InitAppObject::InitPlatform() {
  Game::services.shell->controllerSelectDevice(0);
  m_step = 6;
}

void InitAppObject::LoadGameData() {
  Rv::String sfxPath(gApplet.gameDataPath());
  sfxPath += Rv::PureString("sfx.rvp|");
  Game::services.shell->audioAddSearchPath(sfxPath);
  Rv::LoadRepository& repository = gameFlow.manager().loadRepository();
  repository.addSearchPath(gApplet.gameDataPath());
  repository.addSearchPath(Rv::PureString(""));
  guarded([] { Game::services.gui->initializeGui(); });
  guarded([] { Game::services.gui->initializeSounds(); });
  guarded([] { guiSkinInitialize(); });
  guarded([] { Game::services.shell->initTableCatalogue(); });
  guarded([] { Game::services.online->initDataPackage(); });
  guarded([] {
    // The base OnlineServices keeps this answer in a flag that initProfile sets, so a load already
    // begun is not started twice.
    if (!Game::services.online->profileLoadingStarted()) Game::services.online->initProfile();
  });
  guarded([] { Game::services.online->initAchievements(true); });
  guarded([] { Game::services.online->initNet(); });
  m_step = 7;
}

void InitAppObject::PreChangeGameFlow() {
  Game::services.online->createLeaderboardHolders();
  m_step = 8;
}

void InitAppObject::ChangeGameFlow() {
  // The start-up's readers are done: whatever reads next (this object may
  // stay current when there is nothing to start) is not theirs.
  releaseErrorHandler();
  // A change can span several frames, and no second flow object may be made meanwhile.
  if (gameFlow.isChanging()) return;
  if (s_directTable >= 0) {
    // Coming back with the flag set and no change in progress means the table's change failed.
    // With id 5, the first pass creates the flow object and returns; a second pass logs the error,
    // clears the id and falls through to the starter.
    if (!m_directStartTried) {
      m_directStartTried = true;
      if (GameFlowObject* table = Game::services.shell->createTableFlow(s_directTable)) {
        gameFlow.changeTo(table);
        return;
      }
      Game::log_game.write(Rv::logError, "there is no table with the context id %n", s_directTable);
    } else {
      Game::log_game.write(Rv::logError, "the table with the context id %n could not be started", s_directTable);
    }
    // This object is still current: the direct start did not happen.
    s_directStartFailed = true;
    s_directTable = -1;
  }
  if (GameFlowObject* starter = Game::services.gui->createStarter()) {
    gameFlow.changeTo(starter);
    return;
  }
  if (m_withoutMenusTried) return;
  // Set before the search, so later frames neither search again nor repeat the message.
  m_withoutMenusTried = true;
  // No menus: the game stays playable on the catalogue's first table that
  // starts (after a failed direct start the screen stays cleared).
  if (!s_directStartFailed) {
    int contextId = -1;
    // The loop ends when tableContextId refuses the index; an entry that yields no flow object is
    // passed over for the next.
    for (int index = 0; Game::services.shell->tableContextId(index, contextId); ++index) {
      if (GameFlowObject* table = Game::services.shell->createTableFlow(contextId)) {
        std::fprintf(stderr, "pinball: there are no menus; starting the table with the context id %d\n", contextId);
        gameFlow.changeTo(table);
        return;
      }
    }
  }
  std::fprintf(stderr, "pinball: there are no menus and no table to start; the screen stays cleared\n");
}

void IphoneInitAppObject::ObtainGameDataPath() {
  gApplet.clearGameDataPath();
  m_step = 2;
}

void IphoneInitAppObject::ApplyLanguageSettings() {
  const Rv::PureString language = appleLanguage();
  gApplet.setLanguage(language);
  if (language == Rv::PureString("ita")) setMillionMeasureText(Rv::PureString("Mil"));
  guarded([] { Game::services.shell->createStringTable(); });
  m_step = 5;
}
