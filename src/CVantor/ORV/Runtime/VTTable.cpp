/*
 * Runs one pinball table: it owns the host (Table::PlayTable), the controller wrapper and the
 * animation adapters, and implements the service interfaces the table's objects ask for.
 * Construction picks and parses the skeleton; Initialize finds the singletons, brings the objects
 * up and resets them. Each frame runs PreProcess, the host's step and PostProcess, with playback
 * speeds pushed to the host before the step and clip state pulled back after it. Saving writes the
 * host's state and then the ball manager's; restoring resets the table and reads them in that
 * order.
 */
#include "Runtime/VTTable.h"

#include "Elements/ElementHostServices.h"
#include "Elements/LampHostServices.h"
#include "Elements/ToyHostServices.h"
#include "Lamps/LampTableServices.h"
#include "Runtime/CameraTableServices.h"
#include "Runtime/DotMatrixServices.h"
#include "Runtime/DotMatrixTableServices.h"
#include "Runtime/OSBInterface.h"
#include "Runtime/TableObjectServices.h"

#include "rv/scene/Transformable.h"

#include "Runtime/ControllerInterface.h"
#include "Runtime/DebugKeys.h"
#include "Runtime/HowToPlayInterface.h"
#include "Runtime/PhysicsDescriptors.h"

#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"
#include "Ball/ArcadeFX.h"
#include "Ball/BallManagerServices.h"
#include "Ball/BallNumbers.h"
#include "Ball/LampOnOffServices.h"
#include "Ball/StickBarrierServices.h"
#include "Ball/TableAnimationServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/ToyRenderer.h"
#include "Ball/VTBall.h"
#include "Ball/Vacuum.h"
#include "BallManager/BallManager.h"
#include "BallManager/BallSaver.h"
#include "BallManager/CameraServices.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/GameStateServices.h"
#include "BallManager/Launcher.h"
#include "BallManager/NudgeServices.h"
#include "BallManager/ScoreBoardServices.h"
#include "Engine/ProcessableQueue.h"
#include "Engine/VTInterface.h"
#include "Engine/VTResourceOwner.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"
#include "Engine/VTUtil.h"
#include "Game/Applet.h"
#include "Game/PlatformFunctions.h"
#include "Logic/DelayedCall.h"
#include "Profile/UserProfile.h"
#include "Sensors/Nudge.h"
#include "Sensors/NudgeHandler.h"
#include "Sensors/Tiltable.h"
#include "Sound/DirectSound.h"
#include "Sound/TableSoundFrame.h"
#include "Sound/TableSoundServices.h"
#include "Table/AnimationPlayer.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Physics/PhysicsBall.h"

#include "rv/ErrorHandler.h"
#include "rv/ArrayOutputStream.h"
#include "rv/FileInputStream.h"
#include "rv/FileOutputStream.h"
#include "rv/InputStream.h"
#include "rv/MemoryInputStream.h"

#include <algorithm>
#include <functional>

// The table engine's own classes, in the order they register.
VT_REGISTRATION_ORDER_BY_NAME(TableObjects, "MaterialPhysicsDescriptor", "TablePyhicsDescriptor", "DotMatrixHandler",
                              "TableSettingsInterface", "TableNudgeInterface", "DebugKeys", "TableDebugInterface",
                              "LegalStateChecker", "AchievementAndTrophyBox", "DefaultHighScoreTable",
                              "HighScoreInterface", "HowToPlayInterface", "VersionCheckerBase", "VersionCheckerNG",
                              "VersionCheckerNG_BOOL", "VersionCheckerNG_INT", "VersionCheckerNG_FLOAT",
                              "VersionCheckerNG_STRING", "VersionChceker_OnlyForBrovask", "SysEvent",
                              "OnScreenButtons");

namespace {

// The host reads the stream of a parsed save: true when it takes it whole
// (read to its stated length). A stream it refuses, one that holds more
// than the state included, leaves it as it was (kPutBack) or as far as it
// was read (kLeave, for a caller that resets the table then).
bool HostTakesStream(Table::PlayTable& host, const StoredState::View& view, Table::PlayTable::Refused refused) {
  // The stream covers just the stated bytes, so the host cannot read on into the section that
  // follows its own in the save.
  Rv::MemoryInputStream table(view.table, static_cast<s32>(view.tableLength));
  return host.loadState(table, static_cast<s32>(view.tableVersion), static_cast<s64>(view.tableLength), refused);
}

// Table engines made in this process so far.
s32 gInstanceCounter = 0;

// Ball numbers a table takes (the free-ball set has 32 bits; the list is
// kept well below what a skeleton could ask for).
constexpr s64 kMaxBalls = 256;

// The strength and the limit of the collision vibration.
constexpr f32 kCollisionVibration = 0.05f;

// Handed to the host interface one by one in Initialize, before the objects are set up.
// "adjustment value" is listed twice and is therefore registered twice.
const char* const kTextKeys[] = {"day",         "Million",          "Million_s", "fps",          "snd",
                                 "wire",        "LAST RESET",       "pLayer",    "ALL-TIME",     "Preforming factory",
                                 "adjustment value", "Saving new",  "adjustment value", "(FAC.SETTING)"};

ORVInterface* Host() { return ORVInterface::Instance(); }

}  // namespace

// --- The animation players: the host's players as the table's objects see
// them.

class VTTable::PlayerAdapter final : public AnimationPlayer {
 public:
  // Pulled at once, so that an object given a new adapter reads the host's clip state before the
  // first frame has run.
  explicit PlayerAdapter(Table::AnimationPlayer& player) : m_player(player) { Pull(); }

  s32 ClipCount() const override { return m_player.animation().clips().count(); }
  s32 FindClip(const Rv::PureString& name) const override {
    // An empty name is answered with -1 without asking the host. Valid refuses -1, so playing the
    // result of a failed search starts nothing.
    return name.length() > 0 ? m_player.animation().findClipIndexByName(name) : -1;
  }
  f32 ClipStart(s32 clip) const override { return Bound(clip, true); }
  f32 ClipEnd(s32 clip) const override { return Bound(clip, false); }
  void playClip(s32 clip) override {
    // Push comes first so that a speed the object has just set applies to the clip, and Pull last
    // so that the object sees the new state in the same frame. A clip number out of range still
    // goes through both but plays nothing.
    Push();
    if (Valid(clip)) m_player.playClip(clip);
    Pull();
  }
  void playClip(s32 clip, f32 seconds) override {
    Push();
    if (Valid(clip)) m_player.playClip(clip, seconds);
    Pull();
  }
  void clipPlayed(s32 clip) override {
    Push();
    if (Valid(clip)) m_player.clipPlayed(clip);
    Pull();
  }
  void SetToAndApply(f32 time) override {
    Push();
    m_player.setToAndApply(time);
    Pull();
  }
  f32 GetTime() const override { return m_player.time(); }

  // The host's state into the fields, and what objects may set back.
  void Pull() {
    // Copies everything, m_speed included, so a speed set by an object is lost unless Push runs
    // before the next Pull. The frame keeps that order: PushPlayers in PreProcess, PullPlayers
    // after the host's step.
    m_playing = m_player.playing();
    m_clipStart = m_player.startTime();
    m_clipEnd = m_player.endTime();
    m_speed = m_player.speed();
    m_crossFadeProgress = m_player.blendFactor();
    m_crossFadeRate = m_player.blendRate();
    m_currentClip = m_player.presentClip();
    // The last played clip counts as finished only while nothing plays; during playback the field
    // is -1.
    m_finishedClip = m_player.playing() ? -1 : m_player.playedClip();
    m_changeStamp = static_cast<u32>(m_player.timeStamp());
  }
  // The speed is the one field an object may change; the others are overwritten by the next Pull
  // without reaching the host.
  void Push() { m_player.setSpeed(m_speed); }

  Table::AnimationPlayer& Host() { return m_player; }

 private:
  bool Valid(s32 clip) const { return clip >= 0 && clip < ClipCount(); }
  f32 Bound(s32 clip, bool start) const {
    if (!Valid(clip)) return 0.0f;
    const Rv::Fp::Animation& animation = m_player.animation();
    // Clip bounds are stored in the animation's own units and become seconds here: a start of 30
    // and an end of 90 at rate 30 give 1 and 3. A rate of 0 or less counts as 1, which avoids a
    // division by zero.
    const f32 rate = animation.rate() > 0.0f ? animation.rate() : 1.0f;
    const auto& c = animation.clips()[clip];
    return (start ? c.start : c.end) / rate;
  }

  Table::AnimationPlayer& m_player;
};

// --- Construction.

VTTable::VTTable(TableInfo* info, ORVMultiplayerMode mode, s32 engineVersion, Table::TableEnvironment* environment)
    : VTEngine(kObjectCapacity, engineVersion),
      m_InstanceId(gInstanceCounter++),
      m_TableInfo(info),
      m_EngineVersion(engineVersion),
      m_LightController(this, nullptr) {
  // Comes before the skeleton is parsed, so that objects created by the parse or by AddObject
  // below can already find the services.
  OfferServices();
  SetSaveVersion(kSaveVersion);
  // A mode of 2 to 4 is itself the number of players of a game in mode 0: 3 gives m_GameMode 0 and
  // m_Players 3. Mode -1 has no player count, and values outside the list, 0 included, give a
  // one-player game.
  switch (mode) {
    case -1:
      m_GameMode = -1;
      m_Players = 0;
      break;
    case 1:
      m_GameMode = 1;
      m_Players = 1;
      break;
    case 2:
    case 3:
    case 4:
      m_GameMode = 0;
      m_Players = mode;
      break;
    default:
      m_GameMode = 0;
      m_Players = 1;
      break;
  }
  // m_Table, the pointer TableFactoryInterface holds, refers to the same host as m_PlayTable. The
  // engine owns it through m_PlayTable, and both pointers have to be cleared together when it is
  // deleted.
  m_PlayTable = new Table::PlayTable(info, environment ? *environment : m_DefaultEnvironment);
  m_Table = m_PlayTable;
  // The lamps bind to the host in the objects' geometry pass.
  m_LightController.SetHost(m_PlayTable);
  m_Controller = std::make_unique<VTController>(this);
  m_Balls.reserve(32);
  m_Vacuums.reserve(16);

  if (info && Rv::fileSystem) {
    const Rv::String platform = info->gameDataPathPlatform();
    const Rv::String common = info->gameDataPathCommon();
    m_SkeletonPath = ChooseSkeleton(*Rv::fileSystem, platform, common);
    // Only a skeleton that was found and then refused leaves a message here. With none found,
    // loading goes on to FindSingletons, which names the singletons that are absent.
    if (!m_SkeletonPath.isEmpty() && !Parse(m_SkeletonPath)) {
      m_LoadFailure.format("the skeleton %n was refused", m_SkeletonPath);
    }
  }
  // The display object; a program without its class has none.
  m_DotMatrix = dynamic_cast<DotMatrixServices*>(
      AddObject(Rv::PureString("DotMatrix"), VTStr::Ref("DotMatrix"), VTStr::Ref("DotMatrix"), true));
}

VTTable::~VTTable() {
  if (m_PlayTable) {
    // A table that was never shut down: its objects let go of the host
    // before it goes.
    DestroyGeometry();
    m_PlayTable->shutdown();
    m_LightController.SetHost(nullptr);
    delete m_PlayTable;
    m_PlayTable = nullptr;
    m_Table = nullptr;
  }
  // The adapters belong to the engine and are kept past Shutdown up to this point, so pointers to
  // them held by objects do not dangle in between.
  for (PlayerAdapter* adapter : m_PlayerAdapters) delete adapter;
}

Rv::String VTTable::ChooseSkeleton(Rv::FileSystem& files, const Rv::PureString& platformPath,
                                   const Rv::PureString& commonPath) {
  static const char* const kNames[] = {"/VT/skeleton.bvt", "/VT/skeleton.dbvt", "/VT/skeleton_00.py"};
  // The folder outranks the file type: a skeleton_00.py in the platform folder wins over a
  // skeleton.bvt in the common one. Within a folder the order of kNames decides. An empty string
  // means that neither folder has a skeleton.
  for (const Rv::PureString& base : {platformPath, commonPath}) {
    for (const char* name : kNames) {
      Rv::String candidate;
      candidate.format("%n%n", base, Rv::PureString(name));
      if (files.exists(candidate)) return candidate;
    }
  }
  return Rv::String();
}

bool VTTable::Parse(const Rv::PureString& path) {
  Rv::FileSystem* files = Rv::fileSystem;
  if (!files) return false;
  Rv::InputStream* stream = files->eopen(path);
  if (!stream) return false;
  // The ending alone picks the parser: ".py" is read as text, anything else as binary. The stream
  // is closed below whether or not the parse succeeds.
  const bool text = path.endsWith(Rv::PureString(".py"));
  const bool parsed = text ? ParseTxt(*stream, true) : ParseBin(*stream, true);
  files->close(stream);
  return parsed;
}

void VTTable::SetLoadRepository(Rv::LoadRepository* loads, const Rv::PureString& guiPath) {
  // Both values are only kept for AddToLoadRepository, so they must be set before it; without a
  // repository it leaves out the host's models.
  m_LoadRepository = loads;
  m_GuiPath.set(guiPath);
}

void VTTable::SetUploadRepository(Rv::UploadRepository* uploads) {
  if (m_PlayTable) m_PlayTable->setUploadRepository(uploads);
}

void VTTable::AddToLoadRepository(const Rv::PureString& tableModel, const Rv::PureString& scoreModel) {
  // The host's own models first: the objects' model repositories join its
  // load repository.
  if (m_LoadRepository && m_PlayTable) m_PlayTable->addToLoadRepository(*m_LoadRepository, tableModel, scoreModel, m_GuiPath);
  // The display is bound to its device before its frames (it draws on
  // nothing without one).
  if (m_DotMatrix) m_DotMatrix->SetDMD(m_DotMatrixDevice);
  VTEngine::AddToLoadRepository(tableModel, scoreModel);
}

// --- Initialization.

void VTTable::OfferServices() {
  // Each entry files this engine under one interface type, the key by which an Of lookup finds it.
  // An interface the class implements but does not set here stays out of reach of the objects.
  EngineServices& services = Services();
  services.Set<TableServices>(this);
  services.Set<TableAnimationServices>(this);
  services.Set<TableSoundServices>(this);
  services.Set<GameFlowServices>(this);
  services.Set<ElementHostServices>(this);
  services.Set<DotMatrixTableServices>(this);
  services.Set<LampTableServices>(this);
  services.Set<LampHostServices>(this);
  services.Set<ToyHostServices>(this);
  services.Set<GameStateServices>(this);
  services.Set<TableObjectServices>(this);
  services.Set<CameraTableServices>(this);
  services.Set<ScoreBoardTable>(this);
  services.Set<OperatorMenuTable>(this);
  services.Set<VTTable>(this);
}

bool VTTable::FindSingletons() {
  struct Required {
    const char* name;
    bool found;
  };
  VTTarget* ballManager = GetTypeManager().GetSingleton(Rv::PureString("BallManager"), true);
  // An object of the right name but another class casts to null and is then reported as missing,
  // like an absent one.
  m_BallManager = dynamic_cast<BallManager*>(ballManager);
  m_StickBarrier = FindSingleton<StickBarrierServices>(*this, "StickBarrier", true);
  m_CameraManager = FindSingleton<CameraFrameServices>(*this, "CameraManager", true);
  // The camera manager is looked up through two interfaces. Only the first, used every frame, is
  // required; a manager lacking the second does not fail the load.
  m_CameraStart = FindSingleton<CameraServices>(*this, "CameraManager");
  m_NudgeManager = FindSingleton<NudgeHandler>(*this, "NudgeManager", true);
  m_OperatorMenu = FindSingleton<OperatorMenuServices>(*this, "OperatorMenu", true);
  m_SettingsHandler = FindSingleton<SettingsServices>(*this, "SettingsHandler", true);
  m_ScoreBoard = FindSingleton<ScoreBoard>(*this, "ScoreBoard", true);
  // Optional: the how-to-play methods test this pointer, and its absence is not reported below.
  m_HowToPlay = dynamic_cast<HowToPlayInterface*>(GetTypeManager().GetSingleton(Rv::PureString("HowToPlayInterface"), false));
  m_PhysicsDescriptor = FindSingleton<TablePyhicsDescriptor>(*this, "TablePyhicsDescriptor", true);
  // The adapter holds its own pointer to the score board, so it has to be set wherever
  // m_ScoreBoard is.
  m_ScoreBoardAdapter.board = m_ScoreBoard;
  if (!m_DotMatrix) m_DotMatrix = DotMatrixServices::Find(*this);

  // The whole list is checked before failing, so that one message names every absent singleton,
  // for example "StickBarrier, ScoreBoard". Later code uses these pointers without testing them
  // once the table is Ready.
  const Required required[] = {
      {"StickBarrier", m_StickBarrier != nullptr},       {"BallManager", m_BallManager != nullptr},
      {"CameraManager", m_CameraManager != nullptr},     {"NudgeManager", m_NudgeManager != nullptr},
      {"OperatorMenu", m_OperatorMenu != nullptr},       {"SettingsHandler", m_SettingsHandler != nullptr},
      {"ScoreBoard", m_ScoreBoard != nullptr},           {"TablePyhicsDescriptor", m_PhysicsDescriptor != nullptr}};
  Rv::String missing;
  for (const Required& r : required) {
    if (r.found) continue;
    if (!missing.isEmpty()) missing += Rv::PureString(", ");
    missing += Rv::PureString(r.name);
  }
  if (missing.isEmpty()) return true;
  m_LoadFailure.format("the table lacks its singletons: %n", missing);
  return false;
}

void VTTable::Initialize() {
  // Each failure on the way returns before m_Initialized is set, leaving its reason in
  // m_LoadFailure; a load that has already failed does not touch the objects.
  if (LoadFailed()) return;
  for (const char* key : kTextKeys) {
    if (ORVInterface* host = Host()) host->RegisterString(Rv::PureString(key));
  }
  if (!FindSingletons()) return;
  m_DebugPause = false;
  m_TimeScale = 1.0f;
  // An object that refuses the table's data unwinds its initialization:
  // the table is refused with its message.
  try {
    InitializeObjects();
  } catch (const Rv::LoadError& error) {
    m_LoadFailure.set(error.what());
    return;
  }
  // A data fault the host met while the objects registered their parts.
  if (m_PlayTable->loadFailed()) {
    m_LoadFailure.set(m_PlayTable->loadFailure());
    return;
  }
  // Set before Reset, which returns at once while the table is not Ready. The high scores are read
  // first, so that the list is there when the objects are reset.
  m_Initialized = true;
  GetHighScores();
  Reset();
}

void VTTable::InitializeObjects() {
  // The materials go up while the scene is freshly built, before the objects set up their
  // geometry. The call needs m_PhysicsDescriptor, which FindSingletons has set by now.
  SetPhysicsParameters();
  VTEngine::PreInitialize();
  VTEngine::InitializeGeometry();
  VTEngine::Initialize();
  InitVacuum();
  // The first of two lamp passes. The second, InitAllCtrl2, waits for the first frame, after the
  // ball manager has started.
  Lamps().InitAllCtrl1();
  {
    VTTypeManager::Iterator it = GetTypeManager().GetIterator(Rv::PureString("DMInterfaceBase"));
    VTTarget* object = nullptr;
    // The display learns of its interface objects only after their own Initialize has run. Without
    // a display the walk has no effect.
    while (it.GetNext(object)) {
      if (object && m_DotMatrix) m_DotMatrix->LinkInterface(*object);
    }
  }
  m_PlayTable->initialize();
  m_Controller->Initialize();
  // The profile's copy is the player's; the table's own serves a table
  // without a node.
  if (const sTableNodeBase* node = ProfileNode(false)) {
    if (node->m_StoredData && node->m_StoredData->IsFilled()) m_PermanentBuffer = node->m_StoredData;
  }
  // The storage is loaded before the objects' PostInitialize, so that values they take from it
  // there are the saved ones. An unfilled buffer is skipped and leaves the storage as it was.
  if (m_PermanentBuffer && m_PermanentBuffer->IsFilled()) m_PermanentStorage.Load(m_PermanentBuffer);
  VTEngine::PostInitialize();
  SetTablePhysics();
  // The descriptor needs no test, as FindSingletons has refused a table without it. ProcessCoreVT
  // compares the impact speed of each ball with this copy.
  m_VibrationLimit = *m_PhysicsDescriptor->GetBallCollisionNudgeLimit();
  // Modes -1 and 1 both take the host's penalty, but only mode 1 forces the factory settings. Mode
  // 0 keeps the operator's own adjustments.
  if (m_GameMode != 0) {
    m_MultiplayPenalty = m_PlayTable->multiplayPenalty();
    if (m_GameMode == 1) m_OperatorMenu->SetForceFactory();
  }
  // Passed on directly: HandleArcadeFXsChanges forwards only a change, so flags equal to the
  // initial m_ArcadeFXs would otherwise not reach the objects.
  SetArcadeFXs(m_Table->arcadeFxFlags());
}

void VTTable::PostInitialize() {
  if (Ready()) m_PlayTable->postInitialize();
}

void VTTable::InitVacuum() {
  m_Vacuums.removeAll();
  VTTypeManager::Iterator it = GetTypeManager().GetIterator(Rv::PureString("Vacuum"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    // The cast relies on the iterator giving only objects of the class asked for.
    if (object) m_Vacuums.add(static_cast<Vacuum*>(object));
  }
  // The order matters in PostProcess, where the first vacuum whose Process returns true ends the
  // pass, so a lower number goes first. The sort is stable: priorities 2, 1, 1 become 1, 1, 2 with
  // the two equal ones in the order they were found.
  std::stable_sort(m_Vacuums.begin(), m_Vacuums.end(),
                   [](Vacuum* a, Vacuum* b) { return Low32(*a->Getpriority()) < Low32(*b->Getpriority()); });
  for (Vacuum* vacuum : m_Vacuums) vacuum->InitVacuum();
}

void VTTable::Shutdown() {
  if (!m_PlayTable) return;
  if (Ready()) {
    // Only a game still under way is reported here, as an exit; GameEnd and HotseatGameEnd report
    // the games that end by themselves.
    if (!IsGameOver()) ReportGameEnd(true);
    m_BallManager->TableShutdown();
    // Committed after the ball manager's TableShutdown, so that values it puts into the permanent
    // storage there are saved too.
    CommitPermanent();
  }
  // Pending calls are dropped first, while the host and the objects still exist, so that none can
  // run into a table half taken down.
  DelayedCallBase::ResetDelayedCalls(this);
  m_PlayTable->shutdown();
  m_LightController.SetHost(nullptr);
  // The objects let go of the host's parts before the host goes.
  VTEngine::DestroyGeometry();
  delete m_PlayTable;
  m_PlayTable = nullptr;
  m_Table = nullptr;
}

// --- Identity.

VTStr VTTable::GetID() const {
  VTTable& self = const_cast<VTTable&>(*this);
  Rv::String platform(self.GetPlatformName());
  char* bytes = platform.writableData();
  // Only the letters a to z are raised; digits and other bytes stay. An engine ID "AB" on platform
  // "ps3" gives "AB_PS3", or "AB_PS3_GOD" in god mode, so the two modes have different IDs.
  for (s32 i = 0; i < platform.length(); ++i) {
    if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
  }
  Rv::String id;
  id.format("%n_%n%n", VTEngine::GetID(), platform, Rv::PureString(m_GodMode ? "_GOD" : ""));
  VTStr result;
  result.Set(id);
  return result;
}

s32 VTTable::GetApplePlatform() { return applePlatform; }

// --- The frame.

void VTTable::Process(f32 dt) {
  // The host steps between the two halves: PreProcess decides whether it is frozen, and
  // PostProcess learns from stepped whether the table really moved.
  PreProcess(dt);
  const bool stepped = m_PlayTable ? m_PlayTable->process(dt, m_TimeScale) : false;
  PostProcess(dt, stepped);
}

void VTTable::PreProcess(f32 dt) {
  if (!Ready()) return;
  // The engine gets scaled time, while Process gives the host dt and the scale separately. At a
  // scale of 0.1 a frame of 0.02 s counts as 0.002 s for the engine.
  VTEngine::PreProcess(dt * m_TimeScale);
  // The first frame starts the game. ApplyStoredState sets m_Started itself, so that a restored
  // game is not started over, and Reset leaves the flag alone, so after a reset the game has to be
  // started explicitly.
  if (!m_Started) {
    m_BallManager->Start();
    Lamps().InitAllCtrl2();
    OperatorMenuFactorySettingsWarning();
  }
  m_Started = true;
  // Cleared every frame, so a flick can nudge only in the frame in which it was detected.
  m_NudgeAllowed = false;
  PushPlayers();
  if (m_PlayTable->isCameraViewChangeOk()) {
    // The controller is processed with the menu open as well, which keeps its button history and
    // flick detector current; the menu only stops the flick from becoming a nudge.
    if (m_Controller->Process()) m_NudgeAllowed = !MenuOpen();
    // In mode -1 the test stops at its first half, so the camera manager is not processed and
    // cannot freeze the table. In the other modes a false from its Process leads to the frozen
    // path below.
    if (m_GameMode == -1 || m_CameraManager->Process()) {
      m_PlayTable->setFrozen(m_DebugPause);
      return;
    }
  }
  // Reached when the host allows no camera change or the camera manager holds the table. The
  // vibration timers count table time, which stands still from here on, so a motor left running
  // would not be switched off.
  m_Controller->StopVibration();
  m_PlayTable->setFrozen(true);
}

void VTTable::PostProcess(f32 dt, bool stepped) {
  if (!Ready()) return;
  const s32 key = m_PlayTable->pressedDebugKey();
  // The list can hold null slots, which RegisterDebugKey adds as padding, so the entry is tested
  // as well as its number.
  if (key >= 0 && key < m_DebugKeys.count() && m_DebugKeys[key]) m_DebugKeys[key]->Press();
  if (stepped != m_WasRunning) {
    m_WasRunning = stepped;
    if (ORVInterface* host = Host()) {
      if (stepped) {
        host->OnPaused();
      } else {
        host->OnResumed();
      }
    }
  }
  if (!stepped) {
    // The first frozen frame after a running one writes the permanent storage; the frozen frames
    // that follow find the flag clear and write nothing.
    if (m_StorageDirty) {
      CommitPermanent();
      m_StorageDirty = false;
    }
    return;
  }
  // Taken before the vacuums and objects run, so that what they read of a clip is its state after
  // this frame's step.
  PullPlayers();
  for (Vacuum* vacuum : m_Vacuums) {
    if (*vacuum->GetprocessEnabled() && vacuum->Process()) break;
  }
  // Every running frame counts as a change to the storage, whether or not an object wrote to it.
  m_StorageDirty = true;
  ProcessCoreVT(dt * m_TimeScale);

  // The time scale is touched only in one-player games; with any other player count the frame ends
  // here.
  if (m_Players != 1) return;
  const s32 menuMode = m_PlayTable->operatorMenuMode();
  if (m_Controller->m_LegalityFlag && m_GameMode == 0 && !MenuOpen() && (menuMode == 0 || menuMode == 3)) {
    // The maximum keeps a state of 2 that is already set, so slow motion cannot make a less legal
    // game look better.
    SetLegalState(std::max(m_LegalState, 1));
    m_TimeScale = 0.1f;
  } else if (m_TimeScale != 1.0f) {
    // Speed comes back in steps of 0.02 per running frame, so the way from 0.1 to 1.0 takes about
    // 45 frames. The minimum stops the last step from overshooting 1.
    m_TimeScale = std::min(1.0f, m_TimeScale + 0.02f);
  }
}

void VTTable::ProcessCoreVT(f32 dt) {
  // Both clocks advance before the queues run, so the timers and the objects of this frame already
  // see the new time. Frozen frames do not come here, and for them neither clock moves.
  SetTotalTime(GetTotalTime() + dt);
  SetTime(GetTime() + dt);
  HandleArcadeFXsChanges();
  m_InterfaceTime = VTInterface::m_Instance ? VTInterface::m_Instance->GetTime() : 0.0f;
  m_CameraManager->ProcessBallMoving();
  // The flick found by PreProcess is acted on here, after the host's step, and only if that step
  // took place.
  if (m_NudgeAllowed) m_NudgeManager->Nudge();
  // An absent menu counts as closed here too.
  if (MenuOpen()) {
    // The open menu takes the place of the controller objects. The other queues go on behind it,
    // while the display's own Process is left out further down.
    m_OperatorMenu->Process();
  } else {
    ProcessQueue(kVTProcessControllers, dt);
  }
  ProcessQueue(kVTProcessTimers, dt);
  ProcessQueue(kVTProcessSensors, dt);
  m_NudgeManager->Process();
  m_StickBarrier->Process();
  for (VTBall* ball : m_Balls) {
    // Null slots occur where a ball took a number beyond the end of the list and RegisterBall
    // padded the gap.
    if (!ball) continue;
    const Physics::Ball* physics = ball->GetPhysicsBall();
    // The vibration lasts one frame's time and is asked for again in each frame with an impact
    // above the limit. The strength of 0.05 reaches the device as 3277 of 65535.
    if (physics && physics->m_largestImpactSpeed > m_VibrationLimit) {
      m_Controller->SetRightVibration(dt, kCollisionVibration);
    }
  }
  NotifyAnimFinished();
  ProcessQueue(kVTProcessInterpolators, dt);
  ProcessQueue(kVTProcessLightControllers, dt);
  ProcessQueue(kVTProcessResources, dt);
  ProcessQueue(kVTProcessSamples, dt);
  if (!MenuOpen() && m_DotMatrix) m_DotMatrix->Process();
  DelayedCallBase::ProcessDelayedCalls(this);
  ProcessTableSounds(*this);
  m_BallManager->Process(dt);
  m_ScoreBoard->LaunchScore(this);
  ++m_FrameCount;
}

namespace {

// The flipper part of the enabled controller objects of one queue, in the
// queue's order (ProcessBeforeStep; the queue's other objects do nothing
// there); by index, as a signal may enable or disable objects.
void ProcessFlippers(ProcessableQueue& queue) {
  for (s32 i = 0; i < queue.GetCount(); ++i) {
    VTProcessableBase* p = queue.GetEntry(i);
    if (p && p->IsEnabled()) p->ProcessBeforeStep();
  }
}

}  // namespace

void VTTable::ProcessFlippersBeforeStep() {
  if (!Ready()) return;
  // An open menu holds back the controller objects here just as in ProcessCoreVT, so flippers do
  // not move behind it.
  if (!MenuOpen()) ProcessFlippers(GetProcessableQueue(kVTProcessControllers));
  // With m_OwnedControllers set, the resources' queue gets the same pass even while the menu is
  // open, matching ProcessCoreVT, which also runs that queue regardless of the menu.
  if (m_OwnedControllers) ProcessFlippers(GetProcessableQueue(kVTProcessResources));
}

void VTTable::NotifyAnimFinished() {
  if (m_MechaList.isEmpty() || !m_PlayTable) return;
  if (!m_MechaSorted) {
    // Sorted only when an entry was added. std::sort does not keep the order of equal elements, so
    // the registration number is the last key: targets with equal player and priority are told in
    // the order they registered.
    std::sort(m_MechaList.begin(), m_MechaList.end(), [](const MechaEntry& a, const MechaEntry& b) {
      if (a.player != b.player) return a.player < b.player;
      if (a.priority != b.priority) return a.priority < b.priority;
      return a.registration < b.registration;
    });
    m_MechaSorted = true;
  }
  for (Table::AnimationPlayer* finished : m_PlayTable->finishedAnimationPlayers()) {
    s32 number = -1;
    // The entries know a player by its adapter's position in m_PlayerAdapters, so the host's
    // player is translated into that number first. A finished player without an adapter has no
    // targets and is skipped.
    for (s32 i = 0; i < m_PlayerAdapters.count(); ++i) {
      if (&m_PlayerAdapters[i]->Host() == finished) {
        number = i;
        break;
      }
    }
    if (number < 0) continue;
    // By position: a target may register further entries while it is
    // notified (they are appended, and sorted in before the next frame).
    const s32 sorted = m_MechaList.count();
    // Finds the first entry of this player, and the loop runs while the number matches. With
    // entries for players 0, 0, 2, 2, 5 and number 2, first is 2 and the entries at positions 2
    // and 3 are told.
    const s32 first = static_cast<s32>(
        std::lower_bound(m_MechaList.begin(), m_MechaList.begin() + sorted, number,
                         [](const MechaEntry& e, s32 n) { return e.player < n; }) -
        m_MechaList.begin());
    for (s32 i = first; i < sorted && m_MechaList[i].player == number; ++i) {
      AnimFinishedNotificationTarget* target = m_MechaList[i].target;
      // Each target is asked just before it is told, so one that no longer waits, perhaps because
      // of an earlier target in this loop, is passed over.
      if (target->NeedAnimNotification()) target->AnimFinished(true);
    }
  }
}

void VTTable::PullPlayers() {
  for (PlayerAdapter* adapter : m_PlayerAdapters) adapter->Pull();
}

void VTTable::PushPlayers() {
  for (PlayerAdapter* adapter : m_PlayerAdapters) adapter->Push();
}

// --- Reset and games.

void VTTable::Reset() {
  if (!Ready()) return;
  SetTime(0.0f);
  SetTotalTime(0.0f);
  // The host is reset in two halves, preReset here and reset near the end, with the lamps,
  // objects, settings and ball manager reset in between.
  m_PlayTable->preReset(true);
  m_GodMode = false;
  if (VTInterface::m_Instance) VTInterface::m_Instance->ResetTime();
  m_FreeBalls = 0;
  DelayedCallBase::ResetDelayedCalls(this);
  m_StorageDirty = true;
  m_PlayTable->setOperatorMenuMode(0, false);
  m_LegalState = 0;
  m_TimeScale = 1.0f;
  Lamps().ResetAll();
  m_BestAward = 0;
  if (m_DotMatrixDevice) m_DotMatrixDevice->clearPresentBuffer(0);
  m_StickBarrier->ResetRunningValue();
  // Set before the call below, which clears it again when the player index lies in 0 to 3. An
  // index outside that range changes nothing, so presets stay in force.
  m_UsePresetPalette = true;
  SetMultiDotmatrixColor(MultiPlayerIndex(-1));
  VTEngine::Reset();
  m_Controller->Reset();
  // Applied after the engine's objects and the controller have been reset, so that those resets
  // cannot undo the settings.
  m_SettingsHandler->ApplyAllSettings();
  m_DirectSounds.Reset();
  m_BallManager->InitialReset();
  m_PlayTable->reset(false);
  CommitPermanent();
  m_BallManager->TableReset();
}

void VTTable::Start() {
  if (!Ready()) return;
  // Start brings its own reset. The first frame in PreProcess starts without one, because
  // Initialize has just ended with a Reset.
  Reset();
  m_BallManager->Start();
  OperatorMenuFactorySettingsWarning();
}

void VTTable::Restart() {
  if (!Ready()) return;
  Start();
  // Restoring a state leaves the version of that save as the engine's save version; a new game
  // goes back to the current one.
  SetSaveVersion(kSaveVersion);
  // With the menu open, the table is reset once more before the menu closes; otherwise the game
  // begun by Start above is left as it is.
  if (MenuOpen()) {
    Reset();
    m_OperatorMenu->Close();
  }
  m_PlayTable->restart();
  m_PlayTable->onPyTableRestart();
  if (ORVInterface* host = Host()) host->OnGameRestart();
}

// --- The operator menu's table (OperatorMenuTable).

OperatorMenuTable::Input VTTable::MenuInput() {
  OperatorMenuTable::Input input;
  // Without a controller the menu gets an empty input, as if nothing were pressed.
  if (!m_Controller) return input;
  const Controller::Node& record = m_Controller->Record();
  input.pressed = record.m_pressed;
  // Only the first stick is passed, with its previous and its present sample, so that the menu can
  // tell a new deflection from one that is held.
  input.stickBefore = record.m_previousSticks[0];
  input.stickNow = record.m_sticks[0];
  return input;
}

// Turning the overlay on also sets its size and position through SetOperatorMenuMode, so a size or
// position of the menu's own has to be set after this call.
void VTTable::MenuSetOverlay(bool on) { SetOperatorMenuMode(on ? 1 : 0); }

void VTTable::MenuSetOverlaySize(s32 size) { SetOperatorMenuSize(size); }

void VTTable::MenuSetOverlayPosition(s32 position) { SetOperatorMenuPosition(position); }

ORVGameMode VTTable::GetORVGameMode() const {
  if (m_GameMode == -1) return kORVGameSideBySide;
  if (m_GameMode == 1) return kORVGameOnline;
  // Only here, in m_GameMode 0, does the number of players matter: one player is a single game,
  // two to four are hotseat.
  return m_Players < 2 ? kORVGameSingle : kORVGameHotseat;
}

void VTTable::GameBegin() {
  if (!Ready()) return;
  // A new game begins as legal; slow motion or changed adjustments may raise the state again
  // later.
  m_LegalState = 0;
  m_PlayTable->gameBegin_(true);
  if (ORVInterface* host = Host()) {
    // A table without its info is reported with context -1. The settings handler is used without a
    // test because the table is Ready.
    host->OnGameStart(m_TableInfo ? m_TableInfo->contextId : -1, GetORVGameMode(), m_SettingsHandler->GetDifficulty(),
                      m_SettingsHandler->GetPreset(), m_Players, gApplet.language(), false);
  }
}

void VTTable::ReportGameEnd(bool exit) {
  ORVInterface* host = Host();
  if (!host) return;
  const int context = m_TableInfo ? m_TableInfo->contextId : -1;
  const long long score = static_cast<long long>(m_BallManager->GetMaxScore());
  // Both calls pass the same values and differ only in the event: an exit is a game broken off by
  // Shutdown. The score is the ball manager's maximum. Callers must have checked Ready, as the
  // ball manager and the settings handler are used untested.
  if (exit) {
    host->OnGameExit(context, GetORVGameMode(), m_SettingsHandler->GetDifficulty(), m_SettingsHandler->GetPreset(),
                     false, score, GetTime(), GetTotalTime());
  } else {
    host->OnGameEnd(context, GetORVGameMode(), m_SettingsHandler->GetDifficulty(), m_SettingsHandler->GetPreset(),
                    false, score, GetTime(), GetTotalTime());
  }
}

void VTTable::GameEnd(u64 maxScore, u64 bestMinuteScore, s64 scoreSpeed, s32) {
  if (!Ready()) return;
  // A game played with changed adjustments is raised to at least state 2, before the state is
  // passed to the host below. A menu forced to factory settings is exempt, whatever its own
  // adjustments say.
  if (m_OperatorMenu && !m_OperatorMenu->IsFactorySettings() && !m_OperatorMenu->IsForceFactory()) {
    SetLegalState(std::max(m_LegalState, 2));
  }
  m_PlayTable->gameEnd(static_cast<s64>(maxScore), static_cast<s64>(bestMinuteScore), scoreSpeed, m_LegalState, false);
  ReportGameEnd(false);
}

void VTTable::HotseatGameEnd(s32 players, u64 score0, u64 score1, u64 score2, u64 score3) {
  if (!Ready()) return;
  // Hotseat games pass the scores of up to four players and no legal state.
  m_PlayTable->endHotseatGame(players, score0, score1, score2, score3);
  ReportGameEnd(false);
}

// After Shutdown there is no host left, and the game counts as over.
bool VTTable::IsGameOver() { return !m_PlayTable || m_PlayTable->gameEnded(); }

void VTTable::SetLegalState(ORVLegalState state) {
  const ORVLegalState before = m_LegalState;
  m_LegalState = state;
  // The host is told only when the state changes to 1 or 2. Slow motion sets the state anew in
  // every frame, and this test keeps that from invalidating the game each time.
  if ((state == 1 || state == 2) && state != before && m_PlayTable) m_PlayTable->invalidateGame(state);
}

void VTTable::OperatorMenuFactorySettingsWarning() {
  // The warning is for one-player games of mode 0 whose adjustments differ from the factory's. It
  // uses the host without a test, so callers have to make sure there is one.
  if (m_GameMode != 0 || m_Players != 1 || !m_OperatorMenu || m_OperatorMenu->IsFactorySettings()) return;
  m_PlayTable->ActivateFactorySettingsWarningWindow();
  SetLegalState(std::max(m_LegalState, 2));
}

void VTTable::HandleArcadeFXsChanges() {
  if (!m_Table) return;
  const u32 flags = m_Table->arcadeFxFlags();
  if (flags != m_ArcadeFXs) SetArcadeFXs(flags);
}

void VTTable::SetArcadeFXs(u32 flags) {
  // Remembered before the objects are told, so that the comparison in the next frame finds the
  // flags unchanged.
  m_ArcadeFXs = flags;
  VTTypeManager::Iterator it = GetTypeManager().GetIterator(Rv::PureString("ArcadeFX"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    if (object) static_cast<ArcadeFX*>(object)->SetArcadeFXs(flags);
  }
}

void VTTable::CommitPermanent() {
  // The storage is saved into a fresh buffer, grown until it fits; the
  // table's buffer is replaced only by a whole save (a failed save empties
  // the buffer it was given, and an empty one means factory settings).
  constexpr u32 kLargestBlock = 16u << 20;
  // The size doubles after each failed save, up to and including 16 MiB. If even that is too
  // small, the previous buffer stays in place in the table and in the profile.
  for (u32 size = PermanentStorage::kBlockSize; size <= kLargestBlock; size *= 2) {
    RCOReference<DataBuffer> buffer = DataBuffer::Create(size);
    if (m_PermanentStorage.Save(static_cast<int>(kSaveVersion), buffer)) {
      m_PermanentBuffer = buffer;
      if (sTableNodeBase* node = ProfileNode(true)) {
        // The table and the profile's node now share one buffer by reference. That is why each
        // commit makes a new buffer instead of writing into the one in use.
        node->m_StoredData = buffer;
        userProfile.write();
      }
      break;
    }
  }
  // Counts the attempts, the failed ones included.
  ++m_CommitCount;
}

// --- SettingsTable: the operator's commit (a saved adjustment, a preset).
// The storage goes into the profile's node as at every commit, and the
// profile's file is written at once: true only when the file holds it. A
// write that fails leaves the old file, keeps the values in the table and in
// the node, and the write pending, so the next commit writes them all.
bool VTTable::CommitSettings() {
  // CommitPermanent returns nothing, but a whole save installs a newly created buffer. The old one
  // is still held while the new one is made, so the two addresses differ, and an unchanged pointer
  // means the save failed.
  const DataBuffer* before = m_PermanentBuffer.Get();
  CommitPermanent();
  if (m_PermanentBuffer.Get() == nullptr || m_PermanentBuffer.Get() == before) return false;
  // A table without a profile node has nowhere to keep its settings, so this reports false even
  // though the save itself succeeded.
  return ProfileNode(false) != nullptr && userProfile.writeNow();
}
// --- (end of SettingsTable)

sTableNodeBase* VTTable::ProfileNode(bool touch) {
  const s32 context = m_TableInfo ? m_TableInfo->contextId : -1;
  // A table without info has context -1 and so no node; its storage then lives only in
  // m_PermanentBuffer and is gone with the engine.
  if (context < 0 || context >= UserProfileTablesSection::kNodeCount) return nullptr;
  if (touch) return userProfile.m_TablesSection.GetNode(context);
  // The cast drops the const of PeekNode only to share one return type; callers that pass false
  // must treat the node as read-only.
  return const_cast<sTableNodeBase*>(userProfile.m_TablesSection.PeekNode(context));
}

Rv::String VTTable::DebugSavePath() {
  Rv::String path = GetRootDir();
  path += Rv::PureString("DEBUG.SAVE");
  return path;
}

bool VTTable::DebugSave() {
  RCOReference<DataBuffer> buffer = DataBuffer::Create(kDebugSaveCapacity);
  DataBufferIOHandler out(buffer);
  if (!GetStoredState(out, true)) return false;
  const Rv::String path = DebugSavePath();
  Rv::FileOutputStream file;
  if (!file.createReplacing(path)) return false;
  // Only the bytes written are stored, up to the handler's position, and not the whole capacity of
  // the buffer.
  file.writeSafe(buffer->GetData(), static_cast<s32>(out.GetPosition()));
  return file.finish();
}

bool VTTable::DebugLoad() {
  // A save is at most the debug buffer; a larger file is none of ours.
  constexpr s32 kLargest = static_cast<s32>(kDebugSaveCapacity) + 32;
  Rv::FileInputStream file;
  if (!file.open(DebugSavePath())) return false;
  s64 size = 0;
  if (!file.getSize(size) || size <= 0 || size > kLargest) return false;
  RCOReference<DataBuffer> buffer = DataBuffer::Create(static_cast<u32>(size));
  s32 got = 0;
  while (got < size) {
    // A read may give fewer bytes than asked, so it is repeated from where the last one ended. A
    // result of 0 or less ends the loop, and the length test below then refuses the incomplete
    // save.
    const s32 n = file.read(buffer->GetData() + got, static_cast<s32>(size) - got);
    if (n <= 0) break;
    got += n;
  }
  file.close();
  if (got != size) return false;
  DataBufferIOHandler in(buffer->GetData(), static_cast<int>(size));
  return SetStoredState(in, true);
}

RCOReference<DataBuffer> VTTable::SuspendState() {
  // An empty reference means there is nothing to resume: the table is not ready or no game is
  // running. A state that cannot be written whole gives the same answer.
  if (!Ready() || !m_PlayTable->gameRunning()) return RCOReference<DataBuffer>();
  RCOReference<DataBuffer> buffer = DataBuffer::Create(kSuspendCapacity);
  DataBufferIOHandler out(buffer);
  if (!GetStoredState(out, true)) return RCOReference<DataBuffer>();
  // The size is cut from the full capacity to the bytes written, because ResumeState takes GetSize
  // as the length of the save.
  buffer->SetSize(out.GetPosition());
  buffer->SetFilled(true);
  return buffer;
}

bool VTTable::ResumeState(const DataBuffer& saved) {
  DataBufferIOHandler in(const_cast<u8*>(saved.GetData()), static_cast<int>(saved.GetSize()));
  return SetStoredState(in, true);
}

void VTTable::SetOSBState(s32 component, bool on, bool enabled, s32 position, const Rv::PureString& texture,
                          const Rv::PureString& disabledTexture) {
  if (component < 0 || component >= kOSBCount) return;
  StoredState::Button& b = m_OSB[component];
  b.on = on;
  b.enabled = enabled;
  b.position = position;
  b.texture = Rv::String(texture);
  b.disabledTexture = Rv::String(disabledTexture);
  // The record is stored before this call, since GetOSBRecord reads it back from m_OSB. Without a
  // GUI interface the change is still kept and goes into the next save.
  if (OSBInterface* gui = OSBInterface::Find()) gui->SetOSBComponentState(this, component, GetOSBRecord(component));
}

bool VTTable::GetStoredState(DataBufferIOHandler& out, bool withHash) {
  if (!Ready()) return false;
  DumpState();
  SetSaveVersion(kSaveVersion);
  // The order of the writes is the format: optional hash, version, graphics version, host length
  // and bytes, total time, ball manager section, mode and players, zero padding, buttons, then the
  // three meta values. The parse has to read the same order, so a change here needs a new version.
  if (withHash) GetSaveGameHash(kSaveVersion).Write(out);
  out.se_write<u32>(kSaveVersion);
  // Only the low byte is kept: a graphics version of 0x102 is saved as 2.
  out.Write_u8(static_cast<u8>((m_TableInfo ? m_TableInfo->gfxVersion : 0u) & 0xFFu));
  Rv::ByteArrayOutputStream table;
  m_PlayTable->getState(table);
  const u32 tableLength = static_cast<u32>(table.bytes().count());
  // Tested before the length is written, so a host state over the capacity fails the save instead
  // of being cut short.
  if (tableLength > StoredState::kTableStateCapacity) return false;
  out.se_write<u32>(tableLength);
  if (tableLength > 0) out.WriteBytes(table.bytes().items(), tableLength);
  out.Write_float(GetTotalTime());
  // The running game's engine state that cannot be kept whole fails it.
  if (!m_BallManager->GetStoredState(out)) return false;
  // A mode of -1 is written as the byte 255, so the reader has to turn it back into a signed
  // value.
  out.Write_u8(static_cast<u8>(m_GameMode));
  out.Write_u8(static_cast<u8>(m_Players));
  out.Write_u8(0);
  // With the zero byte above, these make 13 bytes of zeros between the player count and the
  // buttons.
  for (s32 i = 0; i < 3; ++i) out.se_write<u32>(0);
  for (const StoredState::Button& b : m_OSB) {
    out.Write_u8(StoredState::ButtonByte(b));
    out.Write_str(b.texture);
    out.Write_str(b.disabledTexture);
  }
  out.Write_u8(static_cast<u8>(m_MetaValue2));
  out.Write_float(m_MetaFloat);
  out.Write_u8(static_cast<u8>(m_MetaValue1));
  // The overflow test at the end covers all the writes above, which is why none of them is checked
  // on its own. A buffer too small therefore gives false, and what it holds must not be used.
  return !out.HasOverflowed();
}

bool VTTable::ApplyStoredState(const StoredState::View& view, const u8* data, u32 length, u32 byteOrder) {
  Reset();
  // Reset drops pending calls near its start, but its later steps may queue new ones. Those belong
  // to a fresh game and must not run in the restored one.
  DelayedCallBase::ResetDelayedCalls(this);
  // The host's state comes first: the objects' sections (the ball
  // manager's engine save) may use what it restores.
  SetSaveVersion(view.tableVersion);
  SetStoredStateVersion(view.tableVersion);
  // A refusal now resets the table (below): no copy is kept to put back.
  bool ok = HostTakesStream(*m_PlayTable, view, Table::PlayTable::Refused::kLeave);
  if (ok) {
    // The host's part and the objects' sections carry separate versions, so both settings change
    // over once the host has read its stream.
    SetSaveVersion(view.version);
    SetStoredStateVersion(view.version);
    // The class numbers in the ball manager's section are those of the saved version, so the
    // mapping has to be in place before that section is read.
    VTTypeInitializer::Get().SetOldIndices(view.version);
    // The game time and the time since the reset run together from the
    // reset on, so the one stored gives both.
    if (view.version >= 3) {
      SetTotalTime(view.time);
      SetTime(view.time);
    }
    // A second handler over the same bytes starts directly at the ball manager's section. It must
    // take over the byte order of the save, because a new handler does not know it.
    DataBufferIOHandler section(const_cast<u8*>(data), static_cast<s32>(length));
    section.SetByteOrderMode(byteOrder);
    section.SetPosition(view.ballManagerOffset);
    // The engine's part refused (the ball manager has reset the table then)
    // refuses the whole state.
    ok = m_BallManager->SetStoredState(section) && !section.HasReadError();
  }
  // Set back on success and failure alike, so that later reads do not take current data for the
  // old version's.
  SetStoredStateVersion(kSaveVersion);
  if (!ok) return false;
  // A save without a game mode leaves the mode and player count the engine already had.
  if (view.hasGameMode) {
    m_GameMode = view.gameMode;
    m_Players = view.players;
  }
  for (s32 k = 0; k < kOSBCount; ++k) {
    const StoredState::Button& b = view.buttons[k];
    // Goes through SetOSBState rather than writing m_OSB, so that a registered GUI shows the
    // restored buttons at once.
    SetOSBState(k, b.on, b.enabled, b.position, b.texture, b.disabledTexture);
  }
  if (view.hasMeta) {
    m_MetaValue2 = view.metaValue2;
    m_MetaFloat = view.metaFloat;
    m_MetaValue1 = view.metaValue1;
  }
  // The next frame goes on with this game rather than starting one (and
  // leaves the lamp controllers as restored).
  m_Started = true;
  // Reset has cleared the legal state, so a one-player game with changed adjustments must be
  // raised to 2 again, or restoring a save would wash it clean.
  OperatorMenuFactorySettingsWarning();
  if (m_DotMatrix) m_DotMatrix->DisplayInterfaces();
  // The flags are not written by GetStoredState; the present ones are sent again because restoring
  // may have replaced the state of the ArcadeFX objects.
  SetArcadeFXs(m_ArcadeFXs);
  // Several players give their number, otherwise the mode counts: three players give 3, an online
  // game 1 and a single game 0.
  m_PlayTable->environment().setFlowGameType(m_Players > 1 ? m_Players : m_GameMode);
  return true;
}

bool VTTable::SetStoredState(DataBufferIOHandler& in, bool withHash) {
  if (!Ready()) return false;
  // The state begins wherever the handler stands, not at its first byte. The offsets in the view
  // count from here, so start has to be added again when the position is moved at the end.
  const u32 start = in.GetPosition();
  const u8* data = in.GetData() + start;
  const u32 length = in.Left();
  const u32 gfx = m_TableInfo ? m_TableInfo->gfxVersion : 0u;
  const StoredState::SchemaHash hash = [this](u32 v) { return GetSaveGameHash(v); };
  StoredState::View view;
  const char* why = nullptr;
  const bool parsed = StoredState::ParseStoredState(data, length, withHash, hash, gfx, *m_BallManager->GetPlayers(),
                                                    view, &why, in.GetByteOrderMode());
  // Working out the schema set the old class indices of other versions.
  VTTypeInitializer::Get().SetOldIndices(GetSaveVersion());
  if (!parsed) return false;
  // The parse checked every length but the host's stream, which only the
  // host can read. It reads it before anything is reset: a stream it
  // refuses (one that ends before its stated length or holds more) leaves
  // the host as it was and the objects untouched, so the running game goes
  // on. The reset that follows sets the host back, and it reads the stream
  // again.
  if (!HostTakesStream(*m_PlayTable, view, Table::PlayTable::Refused::kPutBack)) return false;
  if (ApplyStoredState(view, data, length, in.GetByteOrderMode())) {
    // On success the handler ends just behind the state, ready for data that may follow. On each
    // refusal its position is left where it was.
    in.SetPosition(start + view.consumed);
    return true;
  }
  // The host took this stream a moment ago, and the ball manager's section
  // was checked by the parse, but the engine's state inside it is read only
  // now: refused, the table starts afresh rather than keep half a game,
  // and the restore fails.
  Reset();
  return false;
}

// --- TableServices.

void VTTable::RegisterBall(VTBall& ball) {
  s64 index = ball.GetIndex();
  // A negative index asks for a number: the first empty slot, or one past the end when the list is
  // full. Slots holding a ball, null and a ball give 1; three taken slots give 3. The number is
  // written back into the ball.
  if (index < 0) {
    index = m_Balls.count();
    for (s32 i = 0; i < m_Balls.count(); ++i) {
      if (!m_Balls[i]) {
        index = i;
        break;
      }
    }
    ball.Setindex(index);
  }
  // A number beyond any table's balls (outside data) is not entered.
  if (index >= kMaxBalls) return;
  while (m_Balls.count() <= index) m_Balls.add(nullptr);
  // A ball that brings its own number replaces whatever was registered in that slot.
  m_Balls[static_cast<s32>(index)] = &ball;
}

BallManagerServices& VTTable::GetBallManager() {
  // Objects may ask before FindSingletons has run, so the manager is then looked up by name,
  // without storing the result. The stand-by m_NoBallManager makes sure the returned reference
  // refers to an object even when the table has no manager.
  if (m_BallManager) return *m_BallManager;
  auto* manager = dynamic_cast<BallManager*>(GetTypeManager().GetSingleton(Rv::PureString("BallManager")));
  if (manager) return *manager;
  return m_NoBallManager;
}

Physics::SceneNode* VTTable::GetSpaceByName(const Rv::PureString& name) {
  return m_PlayTable ? m_PlayTable->findSceneNode(name) : nullptr;
}

void VTTable::Nudge(f32 x, f32 y) {
  // Both axes have to be tiny for the push to be dropped: 0 and 0.5 still goes through.
  if (!m_PlayTable || (std::abs(x) < 0.000001f && std::abs(y) < 0.000001f)) return;
  m_PlayTable->nudge(x, y);
  // Follows whether or not the host accepted the push, so the controller also vibrates for one
  // that came during a running shake.
  LaunchVibration(*this);
}

bool VTTable::IsGameRunning() { return m_BallManager && *m_BallManager->GetRun(); }

s32 VTTable::GetBalloutAt() { return m_BallManager ? *m_BallManager->GetBalloutAt() : 0; }

void VTTable::SetBalloutAt(s32 balls) {
  if (m_BallManager) m_BallManager->SetBalloutAt(balls);
}

s32 VTTable::GetBallsLeftOnThePlayfield() { return m_BallManager ? m_BallManager->GetBallsLeftOnThePlayfield() : 0; }

s32 VTTable::GetLaunchSequenceInitiated() {
  LauncherBase* launcher = m_BallManager ? m_BallManager->GetLauncher() : nullptr;
  return launcher ? launcher->State() : 0;
}

void VTTable::SaveBallOff() {
  LauncherBase* launcher = m_BallManager ? m_BallManager->GetLauncher() : nullptr;
  if (BallSaverBase* saver = launcher ? launcher->GetBallSaver() : nullptr) saver->OnsaveBallOff();
}

void VTTable::SetScoringEnabled(bool enabled) {
  if (m_ScoreBoard) m_ScoreBoard->SetEnabled(enabled);
}

// --- TableAnimationServices.

VTTable::PlayerAdapter* VTTable::NewAdapter(Table::AnimationPlayer* player) {
  // A request the host could not meet stays null instead of being wrapped, so callers can test the
  // result.
  if (!player) return nullptr;
  auto* adapter = new PlayerAdapter(*player);
  // The position in this list is the player number used by m_MechaList, so adapters may only be
  // appended; removing or moving one would send notifications to the wrong targets.
  m_PlayerAdapters.add(adapter);
  return adapter;
}

u32 VTTable::BallsInTable() { return m_BallManager ? m_BallManager->BallsInTable() : 0; }

AnimationPlayer* VTTable::AddAnimationPlayer(const Rv::PureString& animation) {
  return m_PlayTable ? NewAdapter(m_PlayTable->addAnimationPlayer(animation)) : nullptr;
}

AnimationPlayer* VTTable::AddAnimationBallPlayer(const Rv::PureString& animation, s32 ball) {
  return m_PlayTable ? NewAdapter(m_PlayTable->addBallAnimationPlayer(animation, ball)) : nullptr;
}

void VTTable::RegisterAnimFinished(AnimationPlayer& player, s32 priority, AnimFinishedNotificationTarget& target) {
  for (s32 i = 0; i < m_PlayerAdapters.count(); ++i) {
    if (m_PlayerAdapters[i] != &player) continue;
    // The present count serves as the registration number. It is unique because entries are only
    // ever appended, also after a sort. A player that is not one of this engine's adapters is not
    // entered at all.
    m_MechaList.add(MechaEntry{i, priority, m_MechaList.count(), &target});
    m_MechaSorted = false;
    return;
  }
}

// --- GameFlowServices.

u64 VTTable::ScoreBoardAdapter::GetScore() { return static_cast<u64>(*board->GetScore()); }

void VTTable::ScoreBoardAdapter::SetScore(u64 score) { board->SetScore(static_cast<s64>(score)); }

u64 VTTable::ScoreBoardAdapter::GetBestMinuteScore() { return static_cast<u64>(*board->GetBestOneMinute()); }

ScoreBoardServices* VTTable::GetScoreBoard() {
  // May be asked before FindSingletons has run, so the board is looked up on demand and the
  // adapter's pointer set with it. The adapter is handed out only with a board behind it, which is
  // why its methods do not test for one.
  if (!m_ScoreBoard) {
    m_ScoreBoard = FindSingleton<ScoreBoard>(*this, "ScoreBoard");
    m_ScoreBoardAdapter.board = m_ScoreBoard;
  }
  return m_ScoreBoard ? &m_ScoreBoardAdapter : nullptr;
}

NudgeServices* VTTable::GetNudgeManager() {
  // A manager that offers NudgeServices itself is returned directly. Otherwise the adapter is
  // pointed at a plain NudgeManager, looked up anew on each call.
  if (NudgeServices* services = FindSingleton<NudgeServices>(*this, "NudgeManager")) return services;
  m_NudgeAdapter.manager = FindSingleton<NudgeManager>(*this, "NudgeManager");
  return m_NudgeAdapter.manager ? &m_NudgeAdapter : nullptr;
}

s64 VTTable::NudgeAdapter::GetTilt() { return *manager->GetTilt(); }

s64 VTTable::NudgeAdapter::GetTiltLimit() { return *manager->GettiltLimit(); }

void VTTable::NudgeAdapter::FullReset() { manager->FullReset(); }

void VTTable::NudgeAdapter::TiltEnableAll() {
  for (Tiltable* tiltable : manager->GetTiltables()) tiltable->TiltEnable();
}

void VTTable::NudgeAdapter::TiltDisableAll() {
  for (Tiltable* tiltable : manager->GetTiltables()) tiltable->TiltDisable();
}

CameraServices* VTTable::GetCameraManager() {
  // Falls back to a search by name when m_CameraStart is not set, as before FindSingletons.
  return m_CameraStart ? m_CameraStart : FindSingleton<CameraServices>(*this, "CameraManager");
}

void VTTable::SetNBalls(s32 balls) {
  if (m_PlayTable) m_PlayTable->setNBalls(balls);
}

void VTTable::SetScorePS3(u64 score) {
  if (m_PlayTable) m_PlayTable->setScore(static_cast<s64>(score));
}

void VTTable::SetMultiDotmatrixColor(s32 index) {
  // The display colours of the multiplayer sides: player 0 preset 7, 1
  // preset 6, 2 preset 2, 3 preset 0.
  static constexpr s32 kPresets[] = {7, 6, 2, 0};
  if (index < 0 || index > 3) return;
  m_DotmatrixColor = index;
  // Stays false until the next Reset sets it again, so a colour preset from table logic does not
  // overwrite the player's colour in between.
  m_UsePresetPalette = false;
  if (m_DotMatrix) m_DotMatrix->SetDMDPalette(kPresets[index]);
}

void VTTable::SetSubtitles(bool on) {
  if (m_DotMatrix) {
    m_DotMatrix->SetSubtitles(on);
  } else {
    // Without a display the switch is kept in m_DotMatrixState instead of being lost.
    m_DotMatrixState.subtitles = on;
  }
}

// --- TableSoundServices.

void VTTable::ChangeMusic(s32 sound) {
  if (m_PlayTable) m_PlayTable->changeMusic(sound);
}

// --- ToyHostServices.

std::unique_ptr<ToyRenderer> VTTable::NewToyRenderer() {
  return m_PlayTable ? m_PlayTable->newToyRenderer() : nullptr;
}

// --- GameStateServices.

bool VTTable::CheckUserFlag(const VTStr& flag) {
  // These two names are answered here first, so an engine flag of the same name would be hidden.
  if (flag == Rv::PureString("HotseatSaveMode")) return m_HotseatSaveMode;
  if (flag == Rv::PureString("GodMode")) return m_GodMode;
  return VTEngine::CheckUserFlag(flag);
}

void VTTable::AddLocalHighScore(const VTUcs2& name, s64 score, bool flag) {
  m_HighScores.add(HighScoreEntry{Rv::Ucs2(name), score, flag});
}

void VTTable::GetHighScores() {
  // Emptied before the node is looked up, so a table without a profile node ends with an empty
  // list and not with the old one.
  m_HighScores.removeAll();
  const sTableNodeBase* node = ProfileNode(false);
  if (!node) return;
  // Held to the array's capacity, so a larger count in the profile cannot make the loop read past
  // the entries.
  const s32 count = std::min(node->GetLocalHighScoreCount(), sTableNodeBase::kMaxLocalHighScores);
  for (s32 i = 0; i < count; ++i) {
    const sTableLocalHighScoreEntry& entry = node->GetLocalHighScore(i);
    m_HighScores.add(HighScoreEntry{Rv::Ucs2(entry.m_Name), entry.m_Score, false});
  }
}

void VTTable::PlayerChanged(s32 player) {
  // Tells both the engine interface and the host; HostPlayerChange below tells the host alone.
  if (VTInterface::m_Instance) VTInterface::m_Instance->OnPlayerChange(player);
  if (m_PlayTable) m_PlayTable->onPlayerChange(player);
}

// --- ElementHostServices.

bool VTTable::AddEffector(const Rv::PureString& nodeName, Physics::Effector& body) {
  return m_PlayTable && m_PlayTable->addBody(nodeName, body);
}

bool VTTable::AddProcessableBody(const Rv::PureString& nodeName, Physics::ProcessableRigidBody& body) {
  return m_PlayTable && m_PlayTable->addBody(nodeName, body);
}

Physics::AnimationPlayer* VTTable::GetPhysicsPlayer(AnimationPlayer& player) {
  for (PlayerAdapter* adapter : m_PlayerAdapters) {
    // The adapter's address is the only link from the player an object holds back to the host's
    // own; a player that is none of these adapters gives null.
    if (adapter == &player) return &adapter->Host();
  }
  return nullptr;
}

bool VTTable::AddPointMagnet(const Rv::PureString& nodeName, Physics::PointMagnet& magnet) {
  Physics::SceneNode* node = GetSpaceByName(nodeName);
  if (!node) return false;
  // The magnet gets its node before it joins the scene, and an unknown node name returns above
  // with the scene unchanged.
  magnet.m_node = node;
  GetTable().scene().add(magnet);
  return true;
}

// --- LampHostServices: the first "GlobalLampOnOffHandler"; the buttons ask
// at their initialization and keep the answer.
LampOnOffServices* VTTable::GetLampOnOffHandler() {
  return FindSingleton<LampOnOffServices>(*this, "GlobalLampOnOffHandler");
}

// --- TableObjectServices.

s32 VTTable::GetDisplayMode() { return m_PlayTable ? m_PlayTable->operatorMenuMode() : 0; }

void VTTable::SetDisplayMode(s32 mode) {
  // Unlike SetOperatorMenuMode, this changes the mode alone and leaves size and position as they
  // are.
  if (m_PlayTable) m_PlayTable->setOperatorMenuMode(mode, false);
}

void VTTable::SetDisplaySize(s32 size) { SetOperatorMenuSize(size); }

void VTTable::SetDisplayPosition(s32 position) { SetOperatorMenuPosition(position); }

void VTTable::SetDisplayPalette(s32 preset) {
  if (m_DotMatrix) m_DotMatrix->SetDMDPalette(preset);
}

void VTTable::SetDetailedScoreFeedback(bool on) {
  if (m_BallManager) m_BallManager->SetDetailedScoreFeedback(on);
}

void VTTable::EarnAchievement(s32 slot) {
  if (m_PlayTable) m_PlayTable->achievementEarned(slot);
}

s64 VTTable::GetHighScoreValue(s32 i) { return i >= 0 && i < m_HighScores.count() ? m_HighScores[i].score : 0; }

VTUcs2 VTTable::GetHighScoreInitials(s32 i) {
  VTUcs2 initials;
  if (i >= 0 && i < m_HighScores.count()) initials.Set(m_HighScores[i].name);
  return initials;
}

void VTTable::EnterLocalHighScore(const VTUcs2& initials, s64 score) {
  userProfile.AddLocalHighScore(m_TableInfo ? m_TableInfo->contextId : -1, initials, score);
  userProfile.write();
  // m_HighScores is a copy of the profile's list, so it has to be read again after the profile has
  // changed.
  GetHighScores();
}

void VTTable::ResetLocalHighScores() {
  if (m_PlayTable) m_PlayTable->ResetLocalHighScore();
  GetHighScores();
}

u64 VTTable::GetPlayerScore(s32 player) {
  // The sign is tested before the cast, which would turn player -1 into 4294967295.
  return m_BallManager && player >= 0 ? m_BallManager->GetPlayerScore(static_cast<u32>(player)) : 0;
}

void VTTable::HostPlayerChange(s32 player) {
  if (m_PlayTable) m_PlayTable->onPlayerChange(player);
}

OSBState VTTable::GetOSBRecord(OSBComponent component) {
  if (component < 0 || component >= kOSBCount) return OSBState();
  const StoredState::Button& b = m_OSB[component];
  OSBState state(b.on, b.enabled, b.position, VTStr(), VTStr());
  state.texture.Set(b.texture);
  state.disabledTexture.Set(b.disabledTexture);
  return state;
}

void VTTable::SendOSBState(OSBComponent component, const OSBState& state) {
  if (component < 0 || component >= kOSBCount) return;
  SetOSBState(component, state.state, state.enabled, state.position, state.texture, state.disabledTexture);
}
// --- (end of TableObjectServices)

// --- Debug keys.

void VTTable::RegisterDebugKey(DebugKeysBase& keys, const VTStr& name) {
  if (!m_PlayTable) return;
  // The host chooses the index and reports the same one from pressedDebugKey, so the list position
  // has to match it. Gaps are filled with null.
  const s32 index = m_PlayTable->addDebugKeyName(name);
  while (m_DebugKeys.count() <= index) m_DebugKeys.add(nullptr);
  m_DebugKeys[index] = &keys;
}

void VTTable::DebugOpenOperatorMenu() {
  if (!m_OperatorMenu || !m_PlayTable) return;
  // Opens the menu over the table as it stands; OpenOperatorMenu, by contrast, resets the table
  // first.
  SetOperatorMenuMode(1);
  m_OperatorMenu->Activate();
}

// --- The operator menu.

void VTTable::OpenOperatorMenu() {
  if (!Ready()) return;
  // The reset sees no menu (its objects take the factory settings' view).
  OperatorMenuServices* menu = m_OperatorMenu;
  m_OperatorMenu = nullptr;
  Reset();
  // Put back right after the reset: an early return between the two assignments would leave the
  // table without its menu, and Activate below needs it.
  m_OperatorMenu = menu;
  m_BallManager->SetRun(true);
  CommitPermanent();
  SetOperatorMenuMode(1);
  m_OperatorMenu->Activate();
}

bool VTTable::IsFactorySettings() { return !m_OperatorMenu || m_OperatorMenu->IsFactorySettings(); }

void VTTable::SetOperatorMenuMode(s32 mode) {
  if (!m_PlayTable) return;
  m_PlayTable->setOperatorMenuMode(mode, false);
  // A non-zero mode starts large and at the layout's position, discarding earlier choices. Leaving
  // the mode with 0 does not touch either value.
  if (mode != 0) {
    m_PlayTable->setOperatorMenuSize(3);
    m_PlayTable->setOperatorMenuPosition(-1);
  }
}

void VTTable::SetOperatorMenuSize(s32 size) {
  if (m_PlayTable) m_PlayTable->setOperatorMenuSize(size);
}

void VTTable::SetOperatorMenuPosition(s32 position) {
  if (m_PlayTable) m_PlayTable->setOperatorMenuPosition(position);
}

s32 VTTable::GetStatsNum() { return m_SettingsHandler ? m_SettingsHandler->GetStatsNum() : 0; }

VTUcs2 VTTable::GetStatName(s32 i) { return m_SettingsHandler ? m_SettingsHandler->GetStatName(i) : VTUcs2(); }

VTUcs2 VTTable::GetStatValue(s32 i, bool flag) {
  return m_SettingsHandler ? m_SettingsHandler->GetStatValue(i, flag) : VTUcs2();
}

// --- The how-to-play demo.

void VTTable::HowToPlayStart() {
  if (!Ready()) return;
  // The reset and the run flag come first, so the demo begins on a fresh table; both happen even
  // when the table has no how-to-play object.
  Reset();
  m_BallManager->SetRun(true);
  if (m_HowToPlay) m_HowToPlay->Start();
}

void VTTable::HowToPlayPage(s32 page) {
  if (m_HowToPlay) m_HowToPlay->Page(page);
}

void VTTable::HowToPlayFinish() {
  if (m_DotMatrixDevice) m_DotMatrixDevice->clearPresentBuffer(0);
  if (m_HowToPlay) m_HowToPlay->Finish();
}

// --- Queries of the GUI.

bool VTTable::IsActive() {
  // An open menu counts as inactive, whatever the ball manager would answer.
  if (MenuOpen()) return false;
  return m_BallManager && m_BallManager->IsActive();
}

u64 VTTable::GetScore() { return m_BallManager ? m_BallManager->GetMaxScore() : 0; }

VTStr VTTable::GetLanguage() {
  const Rv::PureString key("LANG_LANG");
  VTStr language;
  if (VTInterface* host = VTInterface::m_Instance) {
    language.Set(host->GetString(key, false));  // in the player's language
  } else {
    language.Set(key);
  }
  return language;
}

void VTTable::Dump() {
  Rv::DynamicArray<VTResourceOwnerBase*> owners;
  VTTypeManager::Iterator it = GetTypeManager().GetIterator(Rv::PureString("ResourceOwnerBase"));
  VTTarget* object = nullptr;
  while (it.GetNext(object)) {
    // The owners are gathered first, so that no RODump runs while the iterator is still walking
    // the objects.
    if (object) owners.add(static_cast<VTResourceOwnerBase*>(object));
  }
  if (owners.isEmpty()) return;
  // The order by address carries no meaning of its own; std::less is used because a plain
  // comparison of unrelated pointers has no defined order. The running owners are dumped before
  // the idle ones.
  std::sort(owners.begin(), owners.end(), std::less<VTResourceOwnerBase*>());
  for (VTResourceOwnerBase* owner : owners) {
    if (owner->IsRunning()) owner->RODump(true);
  }
  for (VTResourceOwnerBase* owner : owners) {
    if (!owner->IsRunning()) owner->RODump(true);
  }
}

// --- CameraTableServices.

void VTTable::SetFixedCameraMode(const Rv::PureString& camera, bool immediately) {
  if (m_Table) m_Table->setFixedCameraMode(camera, immediately);
}

void VTTable::SetSingleBallCameraMode(s32 ball, const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                                      const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                                      const Rv::PureString& topCamera, bool immediately) {
  // The host receives the names as an array, so their meaning lies in the position alone; the
  // order must stay centre, bottom limit, top limit, bottom camera, top camera.
  const Rv::PureString names[] = {centre, bottomLimit, topLimit, bottomCamera, topCamera};
  if (m_Table) m_Table->setSingleBallCameraMode(ball, names, immediately);
}

void VTTable::SetSixaxisCameraMode(const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                                   const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                                   const Rv::PureString& topCamera) {
  const Rv::PureString names[] = {centre, bottomLimit, topLimit, bottomCamera, topCamera};
  if (m_Table) m_Table->setSixaxisCameraMode(names);
}

void VTTable::SetPipOff() {
  if (m_Table) m_Table->setPipOff();
}

void VTTable::AttachToBall(s32 ball, const Rv::PureString& node, s32 mode, f32 smoothing) {
  if (m_Table) m_Table->attachToBall(ball, node, mode, smoothing);
}

void VTTable::DetachFromBall(s32 ball, const Rv::PureString& node) {
  if (m_Table) m_Table->detachFromBall(ball, node);
}

void VTTable::DetachFromAllBall(const Rv::PureString& node) {
  if (m_Table) m_Table->detachFromAllBall(node);
}

// The named node of the table model when it is a transformable one.
static Rv::Fp::Transformable* TransformableNode(TableFactoryInterface& factory, const Rv::PureString& name) {
  // Uses the lookup that accepts missing names, so an unknown node is not logged. The kind is
  // tested before the cast because a node of another class can carry the name.
  Rv::Fp::Space* space = factory.FindSpaceByName(name);
  return space && space->isKindOf<Rv::Fp::Transformable>() ? static_cast<Rv::Fp::Transformable*>(space) : nullptr;
}

bool VTTable::GetNodeLocalMatrix(const Rv::PureString& node, Rv::Matrix_float& local) {
  Rv::Fp::Transformable* transformable = TransformableNode(*this, node);
  if (!transformable) return false;
  // The matrix is worked out anew before it is copied, so that the caller does not get one from
  // before the node's last change. On false, local is left unchanged.
  transformable->calculateMatrix();
  local = transformable->matrix();
  return true;
}

void VTTable::SetNodeLocalMatrix(const Rv::PureString& node, const Rv::Matrix_float& local) {
  if (Rv::Fp::Transformable* transformable = TransformableNode(*this, node)) transformable->setMatrix(local);
}

void VTTable::SetPipCamera(const Rv::PureString& camera) {
  if (m_Table) m_Table->setPipCamera(camera);
}

// Read straight from the record, so the answer does not depend on the controller's Process having
// run in this frame.
bool VTTable::IsViewButtonHeld() { return m_Controller && m_Controller->Record().m_viewButtonHeld != 0; }

// Any non-zero mode of the host counts, the initials entry (2) and the display handler (3)
// included, and not just the operator menu (1).
bool VTTable::IsOperatorMenuMode() { return m_PlayTable && m_PlayTable->operatorMenuMode() != 0; }

s32 VTTable::GetBallsInGame() { return m_BallManager ? m_BallManager->BallsInGame() : 0; }

u32 VTTable::GetLegalSensorBalls() { return m_StickBarrier ? m_StickBarrier->GetLegalBalls() : 0u; }
// --- (end of CameraTableServices)
