#include "TableFlow/GameFlowObject_Table.h"

#include "Events/TableEvents.h"
#include "Process/Net.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/PinballMetaGame.h"
#include "QOM_GUI/Components/QOMPlayedMetaGame.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "TableFlow/GuiPauseMenu.h"

#include "Runtime/ORVInterface.h"
#include "Runtime/VTTable.h"

#include "Engine/VTPoolThreadCheck.h"
#include "Game/Applet.h"
#include "Game/Controller.h"
#include "Game/DisplayManager.h"
#include "Game/GameLog.h"
#include "Game/Services.h"
#include "Game/SfxManager.h"
#include "Table/Table.h"

#include "Dotmatrix/DotMatrixDisplay.h"
#include "Dotmatrix/DotMatrixImageRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"

#include "rv/LoadRepository.h"
#include "rv/Random.h"
#include "rv/TextFileMessages.h"
#include "rv/Time.h"

namespace TableFlow {

GameFlowObject_Table* GameFlowObject_Table::m_Instance = nullptr;

namespace {
// The GUI's view of the played tables lets go of an engine of this object
// (and only of one of this object: a newer flow object may have named its
// own already).
void forgetPlayedTable(VTTable* table) {
  if (!table) return;
  for (int i = 0; i < 2; ++i) {
    if (QOMGui::playedTable(i) != table) continue;
    QOMGui::setPlayedTable(i, nullptr);
    QOMGui::setPlayedTableView(i, nullptr);
  }
}
}  // namespace

namespace {

// The music's voices on the game's audio manager: a handle is the index of
// a held voice reference plus one.
class SfxMusicOutput final : public MusicOutput {
 public:
  Voice start(s32 sound, f32 volume) override {
    for (s32 i = 0; i < kSlots; ++i) {
      if (m_refs[i]) continue;
      m_refs[i] = Game::sfxManager.playMusic(sound);
      if (!m_refs[i]) return 0;
      m_refs[i]->volume = volume;
      m_refs[i]->targetVolume = volume;
      return i + 1;
    }
    return 0;
  }
  void fade(Voice voice, f32 target, f32 rate, bool stopAtTarget) override {
    if (auto* node = get(voice)) node->setTargetVolume(target, rate, stopAtTarget);
  }
  void stop(Voice voice) override {
    if (auto* node = get(voice)) node->stopVoice();
  }
  void release(Voice voice) override {
    if (get(voice)) m_refs[voice - 1].release();
  }

 private:
  static constexpr s32 kSlots = 8;
  Game::SfxManager::SourceVoiceNode* get(Voice voice) {
    return voice >= 1 && voice <= kSlots ? m_refs[voice - 1].get() : nullptr;
  }
  Game::SourceVoiceRef m_refs[kSlots];
};

TableFlowParts& gameParts() {
  static TableFlowParts parts;
  return parts;
}

}  // namespace

// --- The game's parts.

std::unique_ptr<TablePauseMenu> TableFlowParts::createPauseMenu() { return std::make_unique<GuiPauseMenu>(); }

MusicOutput& TableFlowParts::musicOutput() {
  static SfxMusicOutput output;
  return output;
}

s32 TableFlowParts::registerMusic(const Rv::PureString& name) { return Game::sfxManager.addWave(name, 1, -1); }

namespace {
bool g_fixedSeed = false;
u32 g_seed = 0;
}  // namespace

void setFixedTableSeed(bool fixed, u32 seed) {
  g_fixedSeed = fixed;
  g_seed = seed;
}

bool TableFlowParts::userOnline() { return net.IsUserOnline(); }

u32 TableFlowParts::seed() {
  if (g_fixedSeed) return g_seed;
  return u32(u64(Rv::BigTime::uptime().units()) & 0xFFFFFFFFu);
}

void TableFlowParts::hudSteps(s32 player, s32& position, s32& size) {
  const Controller::Node& node = controller.node(player == 1 ? 1 : 0);
  position = node.m_layoutX;
  size = node.m_layoutY;
}

void TableFlowParts::loadFailed(const Rv::PureString& message) {
  Game::log_game.write(Rv::logError, "the table could not be loaded: %n", message);
  gameFlow.noteFailedChange();
  gameFlow.changeTo(Game::services.gui->createStarter());
}

// --- Construction.

GameFlowObject_Table::GameFlowObject_Table(TableFlowParts* parts) : m_parts(parts ? parts : &gameParts()) {
  m_Instance = this;
}

GameFlowObject_Table::~GameFlowObject_Table() {
  stopPhysicsThread();
  // A flow that ended before the tables were shut down: their objects let
  // go of the hosts before the hosts go.
  for (s32 i = 1; i >= 0; --i) {
    forgetPlayedTable(m_tables[i].get());
    if (m_tables[i]) m_tables[i]->Shutdown();
    m_tables[i].reset();
  }
  if (m_addedSearchPath) Game::sfxManager.removeSearchPath(m_info.basePath);
  if (m_trustedRoot) Rv::LoadRepository::removeTrustedRoot(m_info.basePath);
  releaseImages();
  setMetaGame(nullptr);
  if (m_Instance == this) m_Instance = nullptr;
}

bool GameFlowObject_Table::setMetaInfo(s32 tableIndex, s32 type, const Rv::PureString& tableModel,
                                       const Rv::PureString& scoreModel) {
  if (tableIndex < 0 || tableIndex >= tableInfo.count()) return false;
  return setMetaInfo(tableInfo[tableIndex], type, tableModel, scoreModel);
}

bool GameFlowObject_Table::setMetaInfo(const TableInfo& info, s32 type, const Rv::PureString& tableModel,
                                       const Rv::PureString& scoreModel) {
  static const char* const kPresence[] = {"RP_LOCAL_SPLIT", "RP_TABLE", "RP_ONLINEMULTI", "RP_LOCALMULTI",
                                          "RP_LOCALMULTI", "RP_LOCALMULTI"};
  if (type < -1 || type > 4) {
    Game::log_game.write(Rv::logError, "a table cannot be played with the game type %n", type);
    return false;
  }
  if (m_trustedRoot) Rv::LoadRepository::removeTrustedRoot(m_info.basePath);
  m_info = info;
  // The base path comes from the game's own table catalogue, which may
  // name an absolute library folder: names under it may be loaded (still
  // never leaving it).
  m_trustedRoot = Rv::LoadRepository::addTrustedRoot(m_info.basePath);
  m_tableModel.set(tableModel);
  m_scoreModel.set(scoreModel);
  setGameType(type);
  // The friends' standing on the table's board, refreshed while it plays.
  m_friendsNode = PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>();
  if (FriendsLBInfoHolder* holder = PlatformLib::Singleton<FriendsLBInfoHolder>::Peek()) {
    if (m_info.leaderboardAllTime != -1) {
      m_friendsNode = holder->GetLBData(m_info.leaderboardAllTime, FriendsLBInfoHolder::kRefreshAge);
    }
  }
  Game::services.online->setPresence(Rv::PureString(kPresence[type + 1]));
  cPinballStartSessionEvent().Trigger();
  return true;
}

void GameFlowObject_Table::setGameType(s32 type) {
  m_gameType = type;
  Table::gameType = type;
  if (m_pauseMenu) m_pauseMenu->setGameType(type);
}

// --- Loading (loader thread).

std::unique_ptr<VTTable> GameFlowObject_Table::makeEngine(s32 index, Rv::LoadRepository& loads) {
  // The display's fonts and movies load with the table, from the
  // "dotmatrix/" folder of its package.
  m_devices[index] = std::make_unique<DotMatrixDevice>(loads);
  m_devices[index]->pathPrefix.format("%ndotmatrix/", m_info.basePath);
  m_envs[index].setPauseMenu(m_pauseMenu.get());
  const UserProfileTableHUDSection& hud = userProfile.m_TableHUDSection;
  m_envs[index].setHudMargins(hud.m_SafeFrameX, hud.m_SafeFrameY);
  // The engine version the table was made for: its description's
  // "vantorVersion=" (the reader keeps it to 1 .. 2^31 - 1).
  s32 version = s32(m_info.vantorVersion);
  if (m_info.vantorVersion < 1 || m_info.vantorVersion > 0x7FFFFFFFu) {
    Game::log_game.write(Rv::logWarning, "the table's engine version %n is none; %n used", m_info.vantorVersion,
                         TableInfo::kDefaultEngineVersion);
    version = s32(TableInfo::kDefaultEngineVersion);
  }
  auto engine = std::make_unique<VTTable>(&m_info, m_gameType, version, &m_envs[index]);
  m_envs[index].setEngine(engine.get());
  m_envs[index].setFlow(this);
  m_envs[index].setCompetitionTable(&m_info);
  m_stateParts[index].setCompetitions(&m_envs[index].competitions());
  engine->m_MetaValue1 = m_setting1;
  engine->m_MetaValue2 = m_setting2;
  engine->m_MetaFloat = m_setting3;
  engine->SetDotMatrixDevice(m_devices[index].get());
  m_stateParts[index].setDevice(m_devices[index].get());
  engine->GetHost()->setStateParts(&m_stateParts[index]);
  engine->SetLoadRepository(&loads, gApplet.gameDataPath());
  m_parts->engineCreated(*engine, index);
  return engine;
}

s32 GameFlowObject_Table::addTo(Rv::LoadRepository& loads) {
  VTPoolClaim claim;
  // The display images loaded from here on are this table's.
  if (m_imageOwner == DotMatrixImageRepository::kNoOwner) m_imageOwner = dotMatrixImageRepository.claim();
  m_pauseMenu = m_parts->createPauseMenu();
  m_pauseMenu->setGameType(m_gameType);
  Rv::String menuFailure;
  if (!m_pauseMenu->load(menuFailure)) {
    // Told in the first frame, as a table that cannot be loaded.
    fail(menuFailure);
    return 0;
  }

  // The texts: the common ones, then the table's; in the player's language
  // and in English.
  Rv::String tableTexts;
  tableTexts.format("%ntable_txt", m_info.basePath);
  const Rv::PureString common("txt.rvp|Common/common_txt");
  tableStringTable.initialize();
  tableStringTable.addFile(Rv::fileSystem, common, false);
  tableStringTable.addFile(Rv::fileSystem, tableTexts, true);
  tableStringTable_eng.initialize();
  tableStringTable_eng.addFile_enghack(common, false);
  tableStringTable_eng.addFile_enghack(tableTexts, true);

  Game::sfxManager.addSearchPath(m_info.basePath);
  m_addedSearchPath = true;

  m_tables[0] = makeEngine(0, loads);
  if (m_tables[0]->LoadFailed()) {
    Game::log_game.write(Rv::logError, "the table could not be loaded: %n", m_tables[0]->LoadFailure());
    return 1;
  }
  m_tables[0]->AddToLoadRepository(m_tableModel, m_scoreModel);
  QOMGui::setPlayedTable(0, m_tables[0].get());
  QOMGui::setPlayedTableView(0, &m_views[0]);
  addMetaGameLayer(0);
  if (m_gameType == -1) {
    m_tables[1] = makeEngine(1, loads);
    if (m_tables[1]->LoadFailed()) {
      Game::log_game.write(Rv::logError, "the table could not be loaded: %n", m_tables[1]->LoadFailure());
      return 1;
    }
    m_tables[1]->GetHost()->setMasterTable(m_tables[0]->GetHost());
    m_tables[1]->AddToLoadRepository(m_tableModel, m_scoreModel);
    QOMGui::setPlayedTable(1, m_tables[1].get());
    QOMGui::setPlayedTableView(1, &m_views[1]);
    addMetaGameLayer(1);
  }

  // The table's settings; what the reader says about the text goes nowhere.
  Rv::String configPath;
  configPath.format("%ntable.cfg", m_info.basePath);
  Rv::TextFileMessages messages;
  if (Rv::fileSystem && Rv::fileSystem->exists(configPath)) m_config.loadFromFile(configPath, messages);

  m_musicSound = m_parts->registerMusic(Rv::PureString("music.xma"));
  if (!m_pauseMenu->addTo(loads, menuFailure)) fail(menuFailure);
  return 0;
}

void GameFlowObject_Table::setMetaGame(std::unique_ptr<cPinballMetaGame> metaGame) {
  // The GUI lets go only of this object's own (a newer object may have
  // named its own already).
  if (metaGame) {
    QOMGui::setPlayedMetaGame(metaGame.get());
  } else if (m_metaGame && QOMGui::playedMetaGame() == m_metaGame.get()) {
    QOMGui::setPlayedMetaGame(nullptr);
  }
  m_metaGame = std::move(metaGame);
}

void GameFlowObject_Table::addMetaGameLayer(s32 index) {
  if (!m_metaGame || !m_metaGame->IsMultiplayLike()) return;
  const Rv::PureString name(index == 0 ? "MetaGameLayer1" : "MetaGameLayer2");
  m_pauseMenu->addMetaGameLayer(name, index == 0 ? 2 : 3, m_tables[index].get(), &m_views[index].guiScene());
}

void GameFlowObject_Table::initialize(Rv::UploadRepository& uploads) {
  VTPoolClaim claim;
  m_pauseMenu->initialize(uploads);
  if (m_tables[1]) m_tables[1]->GetHost()->cloneFromMasterTable();
  const u32 seed = m_parts->seed();
  Rv::fastRandom.setState(seed);
  for (s32 i = 0; i < 2; ++i) {
    VTTable* engine = m_tables[i].get();
    if (!engine) continue;
    engine->SetRandomSeed(s32(seed));
    engine->Initialize();
    if (Table::PlayTable* host = engine->GetHost()) {
      host->scene().random().setState(seed);
      host->setPauseMenuOwner(i == 0);
    }
  }
  // The models' graphics resources go with the change's uploads.
  for (s32 i = 0; i < 2; ++i) {
    VTTable* engine = m_tables[i].get();
    if (!engine || engine->LoadFailed() || !engine->GetHost()) continue;
    engine->GetHost()->playfield().addTo(uploads);
    engine->GetHost()->scoreModel().addTo(uploads);
    engine->GetHost()->guiModel().addTo(uploads);
    engine->GetHost()->trophyModel().addTo(uploads);
    for (Rv::Fp::Model* ball : engine->GetHost()->ballModels()) ball->addTo(uploads);
    for (s32 n = 0; n < 3; ++n) {
      if (Rv::Texture* counter = engine->GetHost()->counterTexture(n)) uploads.add(*counter);
    }
  }
  if (m_tables[1]) startPhysicsThread();
}

void GameFlowObject_Table::upload() {
  Rv::GraphicsContext* context = displayManager.context();
  for (s32 i = 0; i < 2; ++i) {
    VTTable* engine = m_tables[i].get();
    if (!engine || engine->LoadFailed() || !engine->GetHost()) continue;
    m_views[i].attach(*engine->GetHost());
    // The picture-in-picture frame and the reflecting materials sample the
    // display's view buffers.
    m_views[i].bindViewBuffers(displayManager.offscreenBuffer(), displayManager.reflectionBuffer());
    if (!context || !m_devices[i]) continue;
    for (s32 size = 1; size <= 3; ++size) {
      DotMatrixDisplay* display = m_devices[i]->createDisplay();
      display->initialize(*context, size);
      m_displays[i][size - 1] = display;
    }
  }
  m_pauseMenu->upload();
}

bool GameFlowObject_Table::checkLoad(s32 i) {
  VTTable* engine = m_tables[i].get();
  if (!engine) return true;
  if (engine->LoadFailed()) {
    fail(engine->LoadFailure());
    return false;
  }
  return true;
}

void GameFlowObject_Table::fail(const Rv::PureString& message) {
  m_failed = true;
  m_failure.set(message);
  stopPhysicsThread();
}

void GameFlowObject_Table::postInitialize() {
  if (m_failed) return;
  m_pauseMenu->postInitialize();
  if (!checkLoad(0) || !checkLoad(1)) return;

  Game::sfxManager.pauseAllByType(0);
  Game::sfxManager.killAllByType(0);
  Game::sfxManager.pauseAllByType(1);
  Game::sfxManager.killAllByType(1);
  m_music = std::make_unique<TableMusic>(m_parts->musicOutput());
  m_music->startTableMusic(m_musicSound);

  if (!m_directStart && !s_notSignedInShown && !m_parts->userOnline() && m_gameType == 0) {
    s_notSignedInShown = true;
    Game::services.gui->showMessageBox(Rv::PureString("ACHIEVEMENT_NOT_ACCESSIBLE_GAMECENTER"),
                                       Rv::PureString("MBOK"));
  }

  for (auto& engine : m_tables) {
    if (!engine) continue;
    engine->PostInitialize();
    // Until the table's camera objects choose a mode, the playfield's
    // "camera" node is the view.
    Table::PlayTable* host = engine->GetHost();
    if (host && host->camera().mode() == Table::TableCamera::kNone) {
      host->setFixedCameraMode(Rv::PureString("camera"), true);
    }
  }
  // The table has started: its friend competitions follow the player.
  for (s32 i = 0; i < 2; ++i) {
    if (m_tables[i]) m_envs[i].competitions().PostInitialize();
  }
  if (m_addedSearchPath) {
    Game::sfxManager.removeSearchPath(m_info.basePath);
    m_addedSearchPath = false;
  }
  m_loaded = true;
  if (m_metaGame) m_metaGame->OnLoadingFinished();
}

void GameFlowObject_Table::removeFrom() {
  Rv::GraphicsContext* context = displayManager.context();
  for (s32 i = 0; i < 2; ++i) {
    m_views[i].detach();
    for (DotMatrixDisplay*& display : m_displays[i]) {
      if (display && context) display->removeFrom(*context);
      display = nullptr;
    }
  }
  // The models went up with the change's uploads, and the flow manager
  // takes those off the contexts itself. Removing them here as well would
  // release a second use of every texture they share with the next table
  // (the same file names find the same textures, and the next table's
  // uploads come first): that table would then draw without them.
  if (m_pauseMenu) m_pauseMenu->removeFrom();
}

// --- The physics thread.

void GameFlowObject_Table::startPhysicsThread() {
  // Without the thread the second host's frame runs on the main thread.
  if (!m_thread.start()) Game::log_game.write(Rv::logError, "the second table's thread could not be started");
}

void GameFlowObject_Table::stopPhysicsThread() { m_thread.stop(); }

// --- The frame.

void GameFlowObject_Table::process(float dt) {
  // A table that failed to load hands the flow back in its first frame,
  // once the change that made it current has ended.
  if (m_failed && !m_failureReported && !gameFlow.isChanging()) {
    m_failureReported = true;
    m_parts->loadFailed(m_failure);
  }
  if (!m_loaded || m_failed) return;
  if (displayManager.glowEnabled()) {
    if (const Rv::ConfigValue* pe = m_config.find(Rv::PureString("pe"))) {
      if (const Rv::Config* section = pe->structure()) displayManager.glowEffect().setConfig(*section);
    }
  }
  if (m_pauseMenu->active()) m_pauseMenu->process(dt);

  VTTable* first = m_tables[0].get();
  VTTable* second = m_tables[1].get();
  Table::PlayTable* host1 = first->GetHost();
  if (!gameFlow.isChanging()) {
    first->PreProcess(dt);
    host1->preProcess(dt);
    const f32 timeScale = first->GetTimeScale();
    bool threaded = false;
    if (!second) {
      Game::sfxManager.setPinballPitch(timeScale);
    } else {
      controller.setActiveNode(1);
      second->PreProcess(dt);
      second->GetHost()->preProcess(dt);
      m_threadDt = dt;
      m_threadTimeScale = second->GetTimeScale();
      controller.setActiveNode(0);
      threaded = m_thread.running();
      m_envs[1].setEngineBeforeStep(!threaded);
      m_envs[1].setHostThreaded(threaded);
    }
    for (s32 i = 0; i < 2; ++i) {
      s32 position = 0;
      s32 size = 0;
      if (m_tables[i]) m_parts->hudSteps(i, position, size);
      m_envs[i].setHudSteps(position, size);
      m_envs[i].takeSnapshot();
      m_envs[i].setDeferring(true);
    }
    if (threaded) m_thread.begin(*second->GetHost(), m_threadDt, m_threadTimeScale);
    const bool stepped = host1->process(dt, timeScale);
    if (threaded) {
      m_threadResult = m_thread.end();
    } else if (second) {
      m_threadResult = second->GetHost()->process(m_threadDt, m_threadTimeScale);
    }
    for (GameTableEnvironment& env : m_envs) {
      env.setDeferring(false);
      env.applyDeferred();
    }
    // The display's movies advance with the table's time: the frame's steps
    // at once (their sum is the frame's scaled time).
    if (stepped && m_devices[0]) m_devices[0]->process(dt * timeScale);
    if (second && m_threadResult && m_devices[1]) m_devices[1]->process(dt * m_threadTimeScale);
    host1->postProcess(stepped, dt * timeScale);
    first->PostProcess(dt, stepped);
    if (second) {
      controller.setActiveNode(1);
      second->GetHost()->postProcess(m_threadResult, dt * m_threadTimeScale);
      second->PostProcess(dt, m_threadResult);
      controller.setActiveNode(0);
    }
    if (m_metaGame) m_metaGame->PostProcess(dt, stepped);
  }
  if (m_music) m_music->update(host1->requestedMusic());
}

void GameFlowObject_Table::prerender() {
  if (!m_loaded || m_failed) return;
  if (m_pauseMenu->rendersTable()) {
    if (Rv::GraphicsContext* context = displayManager.context()) {
      for (Table::TableView& view : m_views) view.prerender(*context);
    }
  }
  if (m_pauseMenu->active()) m_pauseMenu->prerender();
}

void GameFlowObject_Table::render() {
  m_renderedTargets[0] = m_renderedTargets[1] = -1;
  displayManager.clearMainFrameBuffer();
  if (!m_loaded || m_failed) {
    displayManager.calculatePostEffect();
    return;
  }
  if (!m_pauseMenu->rendersTable()) {
    m_pauseMenu->renderAlone();
    return;
  }
  // A custom viewport (the table guide's) shows the first table alone, in
  // its full-screen view.
  f32 aspect = 0.0f;
  bool custom = false;
  m_pauseMenu->tableViewport(aspect, custom);
  if (!(aspect > 0.0f) && displayManager.height() > 0) aspect = f32(displayManager.width()) / f32(displayManager.height());
  if (!(aspect > 0.0f)) aspect = 16.0f / 9.0f;
  // 0x0200: the table filled the screen; the GUI keeps its frame buffer.
  u32 flags = 0;
  if (!m_tables[1] || custom) {
    renderTable(0, 0, aspect, custom);
    renderTableGui(0, 0, false);
    if (!custom) flags |= 0x200;
  } else {
    // Without a meta game the first table takes the left half.
    renderTable(0, 1, 16.0f / 9.0f, false);
    renderTable(1, 2, 16.0f / 9.0f, false);
    renderTableGui(0, 1, false);
    renderTableGui(1, 2, false);
    flags |= 0x200;
  }
  m_pauseMenu->renderGuiToPrimary(flags);
}

void GameFlowObject_Table::renderTable(s32 index, s32 target, f32 aspect, bool fullScreen) {
  m_renderedTargets[index] = target;
  Table::PlayTable* host = m_tables[index] ? m_tables[index]->GetHost() : nullptr;
  if (!host) return;
  host->setFullScreenView(fullScreen);
  Rv::GraphicsContext* context = displayManager.context();
  Rv::Graphics* graphics = displayManager.graphics();
  if (!context || !graphics) return;
  // The dot-matrix displays from the device, on the playfield's materials.
  if (DotMatrixDevice* device = m_devices[index].get()) {
    for (s32 i = 0; i < 3; ++i) {
      DotMatrixDisplay* display = m_displays[index][i];
      if (!display) continue;
      display->refresh(*context, device->presentBuffer, device->currentPalette);
      if (auto* material = dynamic_cast<Rv::EffectMaterial*>(m_views[index].playfieldDmdMaterial(i))) {
        display->setOnMaterial(*material);
      }
    }
  }
  displayManager.setMainFrameBuffer();
  Table::ViewBuffers buffers;
  buffers.main = displayManager.glowSource();
  buffers.pip = displayManager.offscreenBuffer();
  buffers.reflection = displayManager.reflectionBuffer();
  buffers.stereo = displayManager.stereo();
  m_views[index].render(*graphics, target, aspect, fullScreen, displayManager.width(), displayManager.height(),
                        buffers);
}

void GameFlowObject_Table::renderTableGui(s32 index, s32 target, bool flag) {
  // The in-game layer is over the first table only.
  if (index == 0) m_pauseMenu->preRenderTableGui();
  Table::PlayTable* host = m_tables[index] ? m_tables[index]->GetHost() : nullptr;
  Rv::Graphics* graphics = displayManager.graphics();
  if (!host || !graphics) return;
  // The GUI panel shows the display of the host's dot-matrix size.
  const s32 size = host->GetDMSize();
  if (size >= 1 && size <= 3) {
    auto* material = dynamic_cast<Rv::EffectMaterial*>(m_views[index].guiDmdMaterial());
    if (DotMatrixDisplay* display = m_displays[index][size - 1]; display && material) display->setOnMaterial(*material);
  }
  Table::TableGuiFrame frame;
  frame.screenWidth = displayManager.width();
  frame.screenHeight = displayManager.height();
  frame.guiScale = displayManager.tableGuiScale();
  frame.stereo = displayManager.stereo();
  frame.layout.set(static_cast<unsigned short>(host->environment().hudLayout()));
  frame.layout.setMargins(host->environment().hudMarginX(), host->environment().hudMarginY());
  frame.pip = host->wouldRenderPip(frame.stereo, displayManager.offscreenBuffer() != nullptr);
  frame.operatorMenuLayer = m_pauseMenu->operatorMenuLayerActive();
  m_views[index].renderTableGui(*graphics, target, flag, frame);
}

void GameFlowObject_Table::onPauseRequest() {
  if (!m_loaded || m_failed) return;
  if (m_pauseMenu->shown()) {
    m_pauseMenu->onPauseKey();
    return;
  }
  m_tables[0]->GetHost()->requestPause();
}

void GameFlowObject_Table::onResolutionChanged() {
  if (m_pauseMenu) m_pauseMenu->onResolutionChanged();
}

void GameFlowObject_Table::Restart() {
  if (!m_loaded || m_failed) return;
  for (auto& engine : m_tables) {
    if (engine) engine->Restart();
  }
}

void GameFlowObject_Table::destroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  for (GameTableEnvironment& env : m_envs) env.setPauseMenu(nullptr);
  if (m_pauseMenu) m_pauseMenu->destroy();
  m_pauseMenu.reset();
  stopPhysicsThread();
  if (!m_loaded) {
    releaseImages();
    return;
  }
  for (Table::TableView& view : m_views) view.detach();
  if (m_tables[1]) m_tables[1]->Shutdown();
  m_tables[0]->Shutdown();
  if (m_music) m_music->fadeOutAll();
  controller.zeroVibration();
  tableStringTable.initialize();
  tableStringTable_eng.initialize();
  forgetPlayedTable(m_tables[1].get());
  forgetPlayedTable(m_tables[0].get());
  m_tables[1].reset();
  m_tables[0].reset();
  releaseImages();
}

void GameFlowObject_Table::releaseImages() {
  // The display images were the table's: the next table (or this one
  // started again) keeps only those it loaded itself.
  dotMatrixImageRepository.release(m_imageOwner);
  m_imageOwner = DotMatrixImageRepository::kNoOwner;
}

}  // namespace TableFlow
