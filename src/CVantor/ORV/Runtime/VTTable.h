#pragma once
// VTTable: the engine instance of one pinball table. It holds every logic
// object of the table (VTEngine), owns the playing table host (PlayTable)
// from construction to Shutdown and the controller wrapper, and is the
// table the objects reach through its interfaces (TableServices and the
// others it derives from, set on the engine's services as it is made, so
// that the objects find them without a cast), Ball/TableFrameServices.h
// and the score board's ScoreBoardTable.
//
// Life: construction (the skeleton chosen and parsed, the display object
// "DotMatrix" added) -> AddToLoadRepository (the display bound to the
// table's dot-matrix device) -> Initialize (loader thread) -> frames,
// resets and games (main thread) -> Shutdown -> destruction.
//
// The table keeps the display's table-wide state (DotMatrixTableState) and
// the table's lamp registry (AllLightController, given the host), and makes
// the playfield toys' renderers through its host.
//
// The skeleton is the first of six candidates that the file system has:
// the platform data path followed by "/VT/skeleton.bvt", "/VT/skeleton.dbvt"
// and "/VT/skeleton_00.py", then the common data path followed by the same
// three (paths are used as given, of any length). A ".py" skeleton is read
// as text, the others as binary.
//
// Initialize refuses a table that lacks one of its required singletons
// ("StickBarrier", "BallManager", "CameraManager", "NudgeManager",
// "OperatorMenu", "SettingsHandler", "ScoreBoard", "TablePyhicsDescriptor"):
// LoadFailed() is then true with a message naming every missing one, and
// no frame, reset or game of that table does anything. Of a doubled
// singleton the first object is used (the type manager reports the rest).
//
// The frame (Process, or PreProcess / host step / PostProcess) presses the
// debug key its host reports first (Runtime/DebugKeys.h), then runs, while
// the host steps, in this fixed order: game times, arcade-effect flags,
// interface time, the camera following the balls, the nudge (after a
// gesture, the operator menu closed), the controller interfaces (queue 5)
// or the open operator menu, timers (7), sensors (6), the nudge manager,
// the stuck-ball watchdog, collision vibration, animation notifications,
// interpolators and bumpers (4), light controllers (0), resource
// interfaces (2), sample interfaces (3), the display (the menu closed),
// the delayed calls, the direct sounds, the ball manager and the score
// board's pop-up. The display's frame is the "DotMatrix" object's Process
// (DotMatrixServices; a program without that class runs none), the sounds'
// ProcessTableSounds (the sound groups, then the direct sounds). Queues 1
// and 8 are never run by the frame. A frame in which the host does not
// step runs no object and commits the permanent storage when it changed.
//
// The legal state says whether the running game counts: 0 it does, 1 the
// slow-motion input was used, 2 the adjustments are not the factory ones,
// higher values the table's own legality objects'. Reset and GameBegin
// clear it; the table's own rules only raise it.
#include "Runtime/ORVInterface.h"
#include "Runtime/StoredState.h"
#include "Runtime/TableFactoryInterface.h"
#include "Runtime/VTController.h"

#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"
#include "Ball/BallManagerServices.h"
#include "Ball/ControllerServices.h"
#include "Ball/LampOnOffServices.h"
#include "Ball/StickBarrierServices.h"
#include "Ball/TableAnimationServices.h"
#include "Ball/TableFrameServices.h"
#include "Ball/TableHostServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/ToyRenderer.h"
#include "BallManager/CameraServices.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/GameStateServices.h"
#include "BallManager/NudgeServices.h"
#include "BallManager/ScoreBoardServices.h"
#include "Elements/ElementHostServices.h"
#include "Elements/LampHostServices.h"
#include "Elements/ToyHostServices.h"
#include "Engine/DataBuffer.h"
#include "Engine/PermanentStorage.h"
#include "Engine/RCOReference.h"
#include "Engine/VTEngine.h"
#include "Engine/VTStr.h"
#include "Lamps/AllLightController.h"
#include "Lamps/LampRegistry.h"
#include "Lamps/LampTableServices.h"
#include "Runtime/CameraTableServices.h"
#include "Runtime/DotMatrixServices.h"
#include "Runtime/DotMatrixTableServices.h"
#include "Runtime/OSBInterface.h"
#include "Runtime/TableObjectServices.h"
#include "Scoreboard/ScoreBoard.h"
#include "Sensors/NudgeHandler.h"
#include "Sound/DirectSoundQueue.h"
#include "Sound/TableSoundServices.h"
#include "Table/PlayTable.h"
#include "Table/TableEnvironment.h"

#include "rv/DynamicArray.h"
#include "rv/FileSystem.h"
#include "rv/LoadRepository.h"
#include "rv/PureString.h"
#include "rv/String.h"
#include "rv/Ucs2.h"
#include "rv/Types.h"
#include "rv/UploadRepository.h"

#include <memory>

class BallManager;
class HowToPlayInterface;
class DebugKeysBase;
class sTableNodeBase;
class DotMatrixDevice;
class NudgeManager;
class Vacuum;
class VTBall;

// How a table is played: -1 side by side, 0 single, 1 online, 2 to 4 a
// local hot-seat game of that many players.
using ORVMultiplayerMode = s32;
// 0 the game counts, 1 and 2 withdraw it, higher values belong to the
// table's legality objects.
using ORVLegalState = s32;

class VTTable : public VTEngine,
                public TableFactoryInterface,
                public TableServices,
                public TableAnimationServices,
                public TableSoundServices,
                public GameFlowServices,
                public ElementHostServices,
                public DotMatrixTableServices,
                public LampTableServices,
                // Where the buttons find the table's lamp switcher (its
                // first "GlobalLampOnOffHandler", Elements/LampHostServices.h).
                public LampHostServices,
                public ToyHostServices,
                public GameStateServices,
                public ScoreBoardTable,
                public TableObjectServices,
                public CameraTableServices /* the camera manager's table side */,
                // The operator menu's table: the frame's menu input from the
                // controller's record, the table's reset and the host's
                // operator-menu overlay (Ball/TableFrameServices.h).
                public OperatorMenuTable,
                public SettingsTable /* the settings handler's table (block below) */ {
 public:
  // --- SettingsTable: the permanent storage, its commit (true when the
  // storage was saved whole into the profile's node), the audits'
  // all-time switch (false at construction) and the multiplayer kind (-1
  // side-by-side, 1 online, 0 otherwise).
  PermanentStorage& SettingsStorage() override { return m_PermanentStorage; }
  bool CommitSettings() override;
  bool GetAllTimeAudits() override { return m_allTimeAudits; }
  void SetAllTimeAudits(bool on) override { m_allTimeAudits = on; }
  s32 GetMultiplayerKind() override { return m_GameMode; }
  bool m_allTimeAudits = false;
  // --- (end of SettingsTable)

  OperatorMenuTable::Input MenuInput() override;
  void MenuResetTable() override { Reset(); }
  void MenuSetOverlay(bool on) override;
  void MenuSetOverlaySize(s32 size) override;
  void MenuSetOverlayPosition(s32 position) override;

  static constexpr s32 kObjectCapacity = 10000;
  static constexpr u32 kSaveVersion = 16;
  static constexpr s32 kSkeletonCandidates = 6;

  // info: the table description (not owned, outlives the table).
  // environment: the table host's neighbours (not owned; null: the
  // neutral ones of Table::TableEnvironment, kept by the table).
  VTTable(TableInfo* info, ORVMultiplayerMode mode, s32 engineVersion,
          Table::TableEnvironment* environment = nullptr);
  ~VTTable() override;
  VTTable(const VTTable&) = delete;
  VTTable& operator=(const VTTable&) = delete;

  // The first of the six skeleton candidates of the two data paths that
  // the file system has; empty when it has none.
  static Rv::String ChooseSkeleton(Rv::FileSystem& files, const Rv::PureString& platformPath,
                                   const Rv::PureString& commonPath);
  // Reads a skeleton through the global file system (".py" as text,
  // otherwise binary); false when it cannot be opened or is refused.
  bool Parse(const Rv::PureString& path);
  const Rv::String& GetSkeletonPath() const { return m_SkeletonPath; }

  // --- Loading and life cycle.
  // The load repository that AddToLoadRepository hands the host's models
  // to (null: the engine's objects only), and the GUI model's folder.
  void SetLoadRepository(Rv::LoadRepository* loads, const Rv::PureString& guiPath);
  // Where the host queues what it binds for upload (the toys' frames); the
  // table's owner uploads it (null: the host's own queue, Uploads()).
  void SetUploadRepository(Rv::UploadRepository* uploads);
  Rv::UploadRepository* Uploads() { return m_PlayTable ? &m_PlayTable->uploads() : nullptr; }
  // The dot-matrix device the display draws on (not owned; null: the
  // display draws nothing). AddToLoadRepository binds the display to it.
  void SetDotMatrixDevice(DotMatrixDevice* device) { m_DotMatrixDevice = device; }
  void AddToLoadRepository(const Rv::PureString& tableModel, const Rv::PureString& scoreModel) override;
  void Initialize() override;
  // Main thread, after the upload: the host's post-initialisation (its
  // objects' ran in Initialize).
  void PostInitialize() override;
  void Shutdown() override;
  bool LoadFailed() const { return !m_LoadFailure.isEmpty(); }
  const Rv::String& LoadFailure() const { return m_LoadFailure; }

  // --- Identity.
  VTStr GetID() const override;
  s32 GetPlatform() override { return GetApplePlatform() != 0 ? 4 : 5; }
  static s32 GetVersion() { return 1; }
  s32 GetInstanceId() const { return m_InstanceId; }

  // --- The frame.
  void Process(f32 dt) override;
  void PreProcess(f32 dt) override;
  using VTEngine::PostProcess;
  virtual void PostProcess(f32 dt, bool stepped);
  void ProcessCoreVT(f32 dt);
  // The flipper part of the controller objects' frame, run by the host
  // when it has decided to step the physics and before its first sub-step,
  // so that a flipper press or release read in this frame drives the
  // flipper in this frame's physics. The controller queue's objects (while
  // the operator menu is closed) and the owned controller objects of the
  // resource-interface queue, each queue in its order; the frame's queue
  // passes then leave the flipper part out. Nothing else of the frame
  // moves.
  void ProcessFlippersBeforeStep();
  // A controller object of the resource-interface queue exists (set up).
  void NoteOwnedController() { m_OwnedControllers = true; }

  // --- Reset and games.
  void Reset() override;
  void Start() override;
  void Restart();
  void GameBegin() override;
  void GameEnd(u64 maxScore, u64 bestMinuteScore, s64 scoreSpeed, s32 flag) override;
  void HotseatGameEnd(s32 players, u64 score0, u64 score1, u64 score2, u64 score3) override;
  bool IsGameOver() override;
  void SetLegalState(ORVLegalState state);
  ORVLegalState GetLegalState() const { return m_LegalState; }
  void OperatorMenuFactorySettingsWarning();
  void HandleArcadeFXsChanges();
  void SetArcadeFXs(u32 flags);
  // The game mode the interface's hooks are told.
  ORVGameMode GetORVGameMode() const;

  // --- Stored game state (Runtime/StoredState.h).
  // Appends the running game at the handler's position (the digest of the
  // engine's save schema in front when withHash). False when it does not
  // fit whole: the bytes written are then not a save.
  bool GetStoredState(DataBufferIOHandler& out, bool withHash);
  // Restores a game stored by GetStoredState (or an older layout), the
  // handler's position moved behind it. Every field is checked before the
  // table is touched; a save refused then, or one whose host or ball
  // manager part is refused while it is applied, returns false with the
  // running game as it was.
  bool SetStoredState(DataBufferIOHandler& in, bool withHash);
  // The debug save: the stored game state with its digest in the file
  // "DEBUG.SAVE" of the documents folder (written to a temporary file
  // beside it and renamed over it; false, the file as it was, when the
  // state does not fit 400,048 bytes or the file cannot be written).
  static constexpr u32 kDebugSaveCapacity = 400048;
  static Rv::String DebugSavePath();
  bool DebugSave();
  // Restores the debug save; false, the game as it was, when there is no
  // such file, it cannot be read whole or the table refuses it.
  bool DebugLoad();
  // The game's suspend and resume (the application sent to the
  // background, or closed, in a running game): the stored game state with
  // its digest in a fresh buffer of kSuspendCapacity bytes whose size is
  // then the bytes written; null while the host runs no game or when the
  // game does not fit. ResumeState restores it, the digest checked; false,
  // the game as it was, for a buffer the table refuses.
  static constexpr u32 kSuspendCapacity = 524288;
  RCOReference<DataBuffer> SuspendState();
  bool ResumeState(const DataBuffer& saved);
  // The on-screen buttons 0 to 4 (state kept for the stored game state).
  static constexpr s32 kOSBCount = StoredState::kButtons;
  void SetOSBState(s32 component, bool on, bool enabled, s32 position, const Rv::PureString& texture,
                   const Rv::PureString& disabledTexture);
  const StoredState::Button& GetOSBState(s32 component) const { return m_OSB[component]; }

  // --- Debug keys (Runtime/DebugKeys.h): a key registered under a name
  // appends the name to the host's list; the entry of the same index here
  // is the key. Every frame presses the key of the host's pressed index.
  void RegisterDebugKey(DebugKeysBase& keys, const VTStr& name);
  const Rv::DynamicArray<DebugKeysBase*>& GetDebugKeys() const { return m_DebugKeys; }
  // The debug interface's "om": the host in the menu's mode and the menu
  // activated, without the reset and the commit of OpenOperatorMenu.
  void DebugOpenOperatorMenu();

  // --- The operator menu.
  // Opens it for the player: the table resets (seeing no menu), the ball
  // manager counts as started without a game, the storage is committed,
  // the host switches to the menu's mode and the menu activates.
  void OpenOperatorMenu();
  // True without a menu.
  bool IsFactorySettings();
  // The host's menu mode; a mode other than 0 also puts the menu's display
  // at size 3 and the HUD layout's position.
  void SetOperatorMenuMode(s32 mode);
  void SetOperatorMenuSize(s32 size);
  void SetOperatorMenuPosition(s32 position);
  // The settings handler's statistics (the menu's audits).
  s32 GetStatsNum();
  VTUcs2 GetStatName(s32 i);
  VTUcs2 GetStatValue(s32 i, bool flag);

  // --- Positioned sounds waiting for the table's direct voice.
  s32 GetDPSStackSize() const { return m_DirectSounds.GetDPSStackSize(); }
  DPSEntry GetNextDPS() { return m_DirectSounds.GetNextDPS(); }

  // --- The how-to-play demo: a reset table whose ball manager counts as
  // started without a game, driven by the signals "start", "page" and
  // "finish" of the table's "HowToPlayInterface" (when it has one).
  void HowToPlayStart();
  void HowToPlayPage(s32 page);
  void HowToPlayFinish();

  // --- Queries of the GUI.
  // False while the operator menu is open; else whether a ball is in play.
  bool IsActive();
  // The highest player score of the game.
  u64 GetScore();
  // The current language's text of the key "LANG_LANG", as UTF-8 (the
  // key itself without a host interface).
  VTStr GetLanguage();

  // Every resource owner's dump, the running ones first (the log of the
  // stored game's diagnostics).
  void Dump() override;

  // --- The table's local high scores (read by its high-score objects).
  struct HighScoreEntry {
    Rv::Ucs2 name;  // its own copy
    s64 score = 0;
    bool flag = false;
  };
  void AddLocalHighScore(const VTUcs2& name, s64 score, bool flag);
  const Rv::DynamicArray<HighScoreEntry>& LocalHighScores() const { return m_HighScores; }
  // The list again from the profile's node of this table (its order, flag
  // false; at most 10); empty for a table without a node.
  void GetHighScores();

  // --- Permanent storage: written by every commit into a fresh buffer that
  // replaces the table's only when the storage fitted whole; that buffer is
  // the one of the table's node in the player's profile (by the table's
  // context id), and the profile is asked to write itself. Read at
  // initialization from the node's buffer when it holds data.
  void CommitPermanent();
  PermanentStorage& GetPermanentStorage() { return m_PermanentStorage; }
  RCOReference<DataBuffer>& PermanentBuffer() { return m_PermanentBuffer; }
  s32 CommitCount() const { return m_CommitCount; }

  // --- State the frame keeps.
  Table::PlayTable* GetHost() { return m_PlayTable; }
  VTController& GetVTController() { return *m_Controller; }
  AllLightController& GetLightController() override { return m_LightController; }
  f32 GetInterfaceTime() const { return m_InterfaceTime; }
  s32 GetFrameCount() const { return m_FrameCount; }
  bool IsStarted() const { return m_Started; }
  bool IsStorageDirty() const { return m_StorageDirty; }
  void SetTimeScale(f32 scale) { m_TimeScale = scale; }
  void SetGodMode(bool on) { m_GodMode = on; }
  void SetDebugPause(bool on) { m_DebugPause = on; }
  bool GetDebugPause() const { return m_DebugPause; }
  bool GetGodMode() const { return m_GodMode; }
  // The display's subtitles flag (set through the table's settings, on the
  // display when the table has one).
  bool GetSubtitles() const { return m_DotMatrixState.subtitles; }
  void SetSubtitles(bool on);
  // The table's display object; null in a program without the class.
  DotMatrixServices* GetDotMatrix() { return m_DotMatrix; }
  u32 GetArcadeFXs() const { return m_ArcadeFXs; }
  const Rv::DynamicArray<Vacuum*>& GetVacuums() const { return m_Vacuums; }
  s32 m_MetaValue1 = 0;
  s32 m_MetaValue2 = 0;
  f32 m_MetaFloat = 1.0f;

  // --- TableServices.
  Rv::DynamicArray<VTBall*>& GetBalls() override { return m_Balls; }
  void RegisterBall(VTBall& ball) override;
  u32& GetFreeBalls() override { return m_FreeBalls; }
  BallManagerServices& GetBallManager() override;
  ControllerServices& GetController() override { return *m_Controller; }
  TableHostServices& GetTable() override { return *m_Table; }
  Physics::SceneNode* GetSpaceByName(const Rv::PureString& name) override;
  f32 GetTimeScale() override { return m_TimeScale; }
  s32 GetEngineVersion() override { return m_EngineVersion; }
  NudgeGesture GetNudgeGesture() override { return m_Controller->GetGesture(); }
  bool GetControllerTilt() override { return m_Controller->GetTilt(); }
  void SetControllerTilt(bool tilted) override { m_Controller->SetTilt(tilted); }
  void Nudge(f32 x, f32 y) override;
  bool IsGameRunning() override;
  s32 GetBalloutAt() override;
  void SetBalloutAt(s32 balls) override;
  // The ball manager's count, its launcher's launch state and ball saver
  // (without them the nudge manager saw no ball on the playfield and never
  // counted a nudge).
  s32 GetBallsLeftOnThePlayfield() override;
  s32 GetLaunchSequenceInitiated() override;
  void SaveBallOff() override;
  void SetScoringEnabled(bool enabled) override;
  s32 GetLampPriority() override { return Lamps().GetAllPriority(); }
  void SetLampPriority(s32 priority) override { Lamps().SetAllPriority(priority); }
  void SetLightsDirty() override { Lamps().SetAllLightsDirty(); }
  s32 GetApplePlatform() override;

  // --- TableAnimationServices: the host's players, through an adapter
  // each (their state is copied to the adapter after every call and every
  // host step; the speed an object sets is handed to the host's player
  // before the next step).
  AnimationPlayer* AddAnimationPlayer(const Rv::PureString& animation) override;
  AnimationPlayer* AddAnimationBallPlayer(const Rv::PureString& animation, s32 ball) override;
  void RegisterAnimFinished(AnimationPlayer& player, s32 priority, AnimFinishedNotificationTarget& target) override;

  // --- TableSoundServices.
  DirectSoundQueue& GetDirectSounds() override { return m_DirectSounds; }
  void ChangeMusic(s32 sound) override;

  // --- GameFlowServices.
  // The balls in play are the free balls: each ball keeps its own bit
  // (set while it is not captured, from its Initialize on), and the ball
  // manager counts the balls on the playfield from them less those in the
  // ball house. One set: a second one that nothing filled left the nudge
  // manager without a ball on the playfield, so no nudge ever counted.
  u32& GetBallsInPlay() override { return m_FreeBalls; }
  s32 GetGameMode() override { return m_GameMode; }
  s32 GetPlayerCount() override { return m_Players; }
  s32 MultiPlayerIndex(s32) override { return -1; }
  s32 GetPenaltyPercent() override { return m_MultiplayPenalty; }
  f32& GetBallSaveTimeFactor() override { return m_BallSaveTimeFactor; }
  f32 GetGameTime() override { return GetTotalTime(); }
  s32 PipMode() override { return m_Table ? m_Table->pipMode() : 0; }
  ScoreBoardServices* GetScoreBoard() override;
  NudgeServices* GetNudgeManager() override;
  CameraServices* GetCameraManager() override;
  Rv::DynamicArray<VTResourceOwner*>& GetGameModes() override { return GetResourceOwners(); }
  bool IsMultiplayGameStarted() override { return m_PlayTable && m_PlayTable->isMultiplayGameStarted(); }
  void SetNBalls(s32 balls) override;
  void SetScorePS3(u64 score) override;
  void SetMultiDotmatrixColor(s32 index) override;
  void PlayerChanged(s32 player) override;
  void SetDotmatrixVisible(bool visible) override { m_DotmatrixVisible = visible; }
  s32 GetExtraBallBonus() override { return 0; }
  s32 GetBallBonus() override { return 0; }
  void StopControllerVibration() override { m_Controller->DisableVibration(); }
  void ResetAllLights() override { Lamps().ResetAll(); }
  s32 GetDotmatrixColor() const { return m_DotmatrixColor; }

  // --- ElementHostServices.
  bool AddEffector(const Rv::PureString& nodeName, Physics::Effector& body) override;
  bool AddProcessableBody(const Rv::PureString& nodeName, Physics::ProcessableRigidBody& body) override;
  Physics::AnimationPlayer* GetPhysicsPlayer(AnimationPlayer& player) override;
  bool AddPointMagnet(const Rv::PureString& nodeName, Physics::PointMagnet& magnet) override;

  // --- LampHostServices.
  LampOnOffServices* GetLampOnOffHandler() override;

  // --- DotMatrixTableServices (GetPlatform above).
  DotMatrixTableState* GetDotMatrixState() override { return &m_DotMatrixState; }

  // --- ToyHostServices.
  std::unique_ptr<ToyRenderer> NewToyRenderer() override;

  // --- GameStateServices.
  void SetHotseatSaveMode(bool on) override { m_HotseatSaveMode = on; }
  bool GetHotseatSaveMode() const { return m_HotseatSaveMode; }
  bool CheckUserFlag(const VTStr& flag) override;
  u32 GetStoredStateVersion() override { return m_StoredStateVersion; }
  // The version of the stored state being read (the table's reader sets it
  // before the objects' sections; kSaveVersion otherwise).
  void SetStoredStateVersion(u32 version) { m_StoredStateVersion = version; }
  void ResetTable() override { Reset(); }
  void StopVibration() override { m_Controller->StopVibration(); }
  bool GetDotmatrixVisible() override { return m_DotmatrixVisible; }
  f32 GetBallCollisionNudgeLimit() override { return m_VibrationLimit; }
  void SetBallCollisionNudgeLimit(f32 limit) override { m_VibrationLimit = limit; }

  // --- CameraTableServices: the view button of the controller's input
  // record, the operator-menu mode (the menu open or its overlay shown),
  // the ball manager's balls in game, the watchdog's legal-sensor balls and
  // the permanent storage; the camera modes and the picture-in-picture
  // switch go to the host unchanged.
  void SetFixedCameraMode(const Rv::PureString& camera, bool immediately) override;
  void SetSingleBallCameraMode(s32 ball, const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                               const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                               const Rv::PureString& topCamera, bool immediately) override;
  void SetSixaxisCameraMode(const Rv::PureString& centre, const Rv::PureString& bottomLimit,
                            const Rv::PureString& topLimit, const Rv::PureString& bottomCamera,
                            const Rv::PureString& topCamera) override;
  void SetPipOff() override;
  bool IsViewButtonHeld() override;
  bool IsOperatorMenuMode() override;
  s32 GetBallsInGame() override;
  u32 GetLegalSensorBalls() override;
  PermanentStorage* GetCameraStorage() override { return &m_PermanentStorage; }
  // The ball attachments, the picture-in-picture camera and the nodes'
  // local transforms go to the host and its table model.
  void AttachToBall(s32 ball, const Rv::PureString& node, s32 mode, f32 smoothing) override;
  void DetachFromBall(s32 ball, const Rv::PureString& node) override;
  void DetachFromAllBall(const Rv::PureString& node) override;
  bool GetNodeLocalMatrix(const Rv::PureString& node, Rv::Matrix_float& local) override;
  void SetNodeLocalMatrix(const Rv::PureString& node, const Rv::Matrix_float& local) override;
  void SetPipCamera(const Rv::PureString& camera) override;
  s32 GetPipMode() override { return PipMode(); }
  s32 GetTableVersion() override { return GetVersion(); }
  // --- (end of CameraTableServices)

  // --- ScoreBoardTable.
  u64& BestAward() override { return m_BestAward; }
  Rv::Fp::Space*& BestAwardNode() override { return m_BestAwardNode; }
  // The balls an award without a node is shown over: the ball manager's
  // balls on the table (not captured, not in the ball house).
  u32 BallsInTable() override;
  s32 MinPopupAward() override { return m_MinPopupAward; }
  s32 LargePopupAward() override { return m_LargePopupAward; }
  Table::Table* ScoreHost() override { return m_Table; }

  // --- TableObjectServices: the service objects' table (the host's
  // display placement, the display, the ball manager, the operator menu,
  // the player profile's local high scores, the on-screen-button records).
  s32 GetDisplayMode() override;
  void SetDisplayMode(s32 mode) override;
  void SetDisplaySize(s32 size) override;
  void SetDisplayPosition(s32 position) override;
  void SetDisplayPalette(s32 preset) override;
  bool UsesPresetPalette() override { return m_UsePresetPalette; }
  void SetDisplaySubtitles(bool on) override { SetSubtitles(on); }
  void SetDetailedScoreFeedback(bool on) override;
  bool OnFactorySettings() override { return !m_OperatorMenu || m_OperatorMenu->IsFactorySettings(); }
  s32 GetGameLegalState() override { return m_LegalState; }
  void EarnAchievement(s32 slot) override;
  s32 GetHighScoreCount() override { return m_HighScores.count(); }
  s64 GetHighScoreValue(s32 i) override;
  VTUcs2 GetHighScoreInitials(s32 i) override;
  void EnterLocalHighScore(const VTUcs2& initials, s64 score) override;
  void ResetLocalHighScores() override;
  u64 GetPlayerScore(s32 player) override;
  void HostPlayerChange(s32 player) override;
  OSBState GetOSBRecord(OSBComponent component) override;
  void SendOSBState(OSBComponent component, const OSBState& state) override;
  // --- (end of TableObjectServices)

 private:
  class PlayerAdapter;
  struct MechaEntry {
    s32 player;  // the adapter's number
    s32 priority;
    s32 registration;
    AnimFinishedNotificationTarget* target;
  };
  class ScoreBoardAdapter final : public ScoreBoardServices {
   public:
    ScoreBoard* board = nullptr;
    u64 GetScore() override;
    void SetScore(u64 score) override;
    u64 GetBestMinuteScore() override;
    void StartScoreLog() override { board->StartScoreLog(); }
    f32 GetScoreSpeed() override { return board->GetScoreSpeed(); }
  };
  // The tilt handling's services over the table's NudgeManager, for a
  // nudge manager that does not offer them itself.
  class NudgeAdapter final : public NudgeServices {
   public:
    NudgeManager* manager = nullptr;
    s64 GetTilt() override;
    s64 GetTiltLimit() override;
    void FullReset() override;
    void TiltEnableAll() override;
    void TiltDisableAll() override;
  };
  // A ball manager that takes no balls (a table refused at initialization).
  class NoBallManager final : public BallManagerServices {
   public:
    void QueueBall(VTBall&) override {}
    void RegisterBalls() override {}
  };

  bool Ready() const { return m_Initialized && !LoadFailed(); }
  bool ApplyStoredState(const StoredState::View& view, const u8* data, u32 length, u32 byteOrder);
  // The lamp registry as the table drives it.
  LampRegistry& Lamps() { return m_LightController; }
  bool MenuOpen() { return m_OperatorMenu && m_OperatorMenu->IsOpen(); }
  // The profile's node of this table (marked as touched when asked to);
  // null for a table without a context id of the profile.
  sTableNodeBase* ProfileNode(bool touch);
  bool FindSingletons();
  // Sets the table's interfaces on the engine's services.
  void OfferServices();
  void InitializeObjects();
  void InitVacuum();
  void NotifyAnimFinished();
  PlayerAdapter* NewAdapter(Table::AnimationPlayer* player);
  void PullPlayers();
  void PushPlayers();
  void ReportGameEnd(bool exit);

  s32 m_InstanceId;
  Table::PlayTable* m_PlayTable = nullptr;  // also m_Table
  TableInfo* m_TableInfo;
  s32 m_EngineVersion;
  f32 m_VibrationLimit = 1.5f;
  s32 m_GameMode = 0;
  s32 m_Players = 1;
  f32 m_TimeScale = 1.0f;
  f32 m_InterfaceTime = 0.0f;
  bool m_Started = false;

  // The singletons, found at initialization.
  BallManager* m_BallManager = nullptr;
  CameraFrameServices* m_CameraManager = nullptr;
  CameraServices* m_CameraStart = nullptr;
  NudgeHandler* m_NudgeManager = nullptr;
  StickBarrierServices* m_StickBarrier = nullptr;
  OperatorMenuServices* m_OperatorMenu = nullptr;
  SettingsServices* m_SettingsHandler = nullptr;
  ScoreBoard* m_ScoreBoard = nullptr;
  DotMatrixServices* m_DotMatrix = nullptr;
  DotMatrixDevice* m_DotMatrixDevice = nullptr;
  DotMatrixTableState m_DotMatrixState;
  HowToPlayInterface* m_HowToPlay = nullptr;
  ScoreBoardAdapter m_ScoreBoardAdapter;
  NoBallManager m_NoBallManager;
  NudgeAdapter m_NudgeAdapter;

  Rv::DynamicArray<Vacuum*> m_Vacuums;
  Rv::DynamicArray<VTBall*> m_Balls;
  DirectSoundQueue m_DirectSounds;
  Rv::DynamicArray<PlayerAdapter*> m_PlayerAdapters;
  Rv::DynamicArray<MechaEntry> m_MechaList;
  Rv::DynamicArray<DebugKeysBase*> m_DebugKeys;
  bool m_MechaSorted = true;
  std::unique_ptr<VTController> m_Controller;
  AllLightController m_LightController;
  bool m_NudgeAllowed = false;
  bool m_DebugPause = false;
  bool m_StorageDirty = false;
  s32 m_MultiplayPenalty = 0;
  u32 m_FreeBalls = 0;
  f32 m_BallSaveTimeFactor = 1.0f;
  u64 m_BestAward = 0;
  Rv::Fp::Space* m_BestAwardNode = nullptr;
  u32 m_ArcadeFXs = 0;
  PermanentStorage m_PermanentStorage;
  RCOReference<DataBuffer> m_PermanentBuffer;
  s32 m_CommitCount = 0;
  StoredState::Button m_OSB[kOSBCount];
  Rv::DynamicArray<HighScoreEntry> m_HighScores;
  s32 m_FrameCount = 0;
  bool m_OwnedControllers = false;
  bool m_GodMode = false;
  bool m_UsePresetPalette = false;
  bool m_WasRunning = false;
  ORVLegalState m_LegalState = 0;
  bool m_DotmatrixVisible = false;
  bool m_HotseatSaveMode = false;
  u32 m_StoredStateVersion = kSaveVersion;
  s32 m_DotmatrixColor = -1;
  s32 m_MinPopupAward = 1;
  s32 m_LargePopupAward = 1000000;
  bool m_Initialized = false;

  Table::TableEnvironment m_DefaultEnvironment;
  Rv::LoadRepository* m_LoadRepository = nullptr;
  Rv::String m_GuiPath;
  Rv::String m_SkeletonPath;
  Rv::String m_LoadFailure;
};
