#pragma once
// The ball manager: the one engine object of a table that runs the game as
// a machine's game controller does. It starts the table's logic, starts a
// game for one to four players, keeps the balls per game, the balls still
// to play, the current player and the extra balls, decides when the ball
// in play is lost (a ball-out that leaves at most "BalloutAt" balls on the
// playfield), applies the tilt and the multiplay score penalty, ends the
// game and reports the result to the table. It also hands the table's
// balls to the physics in number order, counts the balls on the playfield
// and in play, and passes the physics balls' ball-to-ball contacts on as
// the engine balls' "BallContact" signals.
//
// The table reaches it as its BallManagerServices; the table runtime calls
// InitialReset after every table reset, Start when the table starts and
// Process once a frame. The table's rules drive it through its slots
// ("ballout", "startGame", "balloutFinished", "penaltyFinished",
// "gameOverPrepared", ...) and answer its signals.
//
// A run of the table: stopped (Run false; Process starts the table unless
// it reports game over) -> running without a game (BallsLeft 0, flippers
// dead) -> "startGame" -> balls played until "balloutFinished" leaves no
// ball -> "prepareGameOver" ... "gameOverPrepared" -> GameOver (Run false,
// the result reported).
//
// Safe forms: more than 4 players are played as 4 (there are four
// per-player state slots), "noBalls" below 1 plays 1 ball, the multiplay
// penalty percentage is taken between 0 and 100 and the score never goes
// below 0. A table without a launcher, a score board, a nudge manager or a
// camera manager, or with more than 32 balls, is refused at load
// (Rv::LoadError naming the ball manager).
//
// ExtraBallHandler ("ExtraBallHandler") holds the extra-ball bookkeeping:
// "Limit" extra balls may still be earned in this game, "Reached" are
// earned and not yet played; every table reset starts "Limit" from
// "ExtraPerBall".
#include "Ball/BallManagerServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "BallManager/Ballout.h"
#include "BallManager/CameraServices.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/GameStateServices.h"
#include "BallManager/Launcher.h"
#include "BallManager/NudgeServices.h"
#include "BallManager/ScoreBoardServices.h"
#include "BallManager/ScoreDisplaySetup.h"
#include "BallManager/ScoreTextMessage.h"
#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTPtr.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTVoid.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class ExtraBallHandler : public VTTarget {
  VT_TARGET(ExtraBallHandler, VTTarget)
  VT_FIELD(s32, Limit, 0)
  VT_FIELD(s32, Reached, 0)
  VT_FIELD(s64, ExtraPerBall, 2)
  VT_SIGNAL(VTVoid, extraBall)
  VT_SIGNAL(VTVoid, shootAgain)

  // "ExtraPerBall" = n; "Limit" = its low 32 bits plus the table's extra
  // ball bonus.
  void OnsetExtraPerBall(const s64& n);

  // An extra ball earned while "Limit" allows: Limit - 1, Reached + 1,
  // "extraBall", true; otherwise false and nothing changes.
  bool ExtraReached();
  // An earned extra ball played now: Reached - 1, "shootAgain".
  void UsingExtra();
};

VT_OBJECT_PVP(VTObjectPVPScoreDisplaySetup, ScoreDisplaySetup, "ScoreDisplaySetup");

// References to the dot-matrix interface; until that class is part of the
// table they resolve to any object.
class VTObjectPVPDMInterface : public VTObjectPVP<VTTarget> {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(DMInterface,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("DMInterface"); }
};

// Where the table places the dot-matrix display on the screen.
class DotmatrixPositionList {
 public:
  using ValueType = int;
  static constexpr u32 N = 5;
  static VTStr GetLabel(unsigned int i);
  static int GetValue(unsigned int i) { return static_cast<int>(i); }
};
using DotmatrixPositionPVP = VTEnumPVP<DotmatrixPositionList, int>;

class BallManager : public ExtraBallHandler, public BallManagerServices {
  VT_TARGET(BallManager, ExtraBallHandler)
  VT_RESET_FIELDS
  VT_FIELD(bool, DotmatrixVisible, false)
  VT_FIELD(f32, BallCollisionNudgeLimit, 0.0f)
  VT_FIELD(s32, BallsLeft, 0)
  VT_FIELD(s32, Players, 0)
  VT_FIELD(s32, Player, 0)
  VT_FIELD(bool, Run, false)
  VT_FIELD(bool, Spec, false)
  VT_FIELD(s32, PlayerChange, 0)
  VT_FIELD(s32, ActualyCalculatedBallsLeftOnThePlayfiled, -2147483647 - 1)  // no count
  VT_FIELD(s32, BalloutAt, 0)
  VT_FIELD_GET(ScoreDisplaySetup*, ScoreDisplaySetup, nullptr)
  VT_FIELD(bool, ballsContactCalculation, false)
  VT_RESET(ballsContactCalculation)
  VT_FIELD(s32, dotmatrixDefaultPosition, 0)
  VT_FIELD(s64, noBalls, 3)
  VT_FIELD_GET(VTTarget*, DMI, nullptr)
  VT_FIELD(s64, replayValue, 0)
  VT_FIELD(ScoreDisplaySetup*, DefaultScoreDisplaySetup, nullptr)
  VT_SIGNAL(s64, penalty)
  VT_SIGNAL(VTVoid, startBallOutGame)
  VT_SIGNAL(VTVoid, manualLaunchNeed)
  VT_SIGNAL(VTVoid, gameOver)
  VT_SIGNAL(VTVoid, StartStartGameGame)
  VT_SIGNAL(VTVoid, networkWaitingMessage)
  VT_SIGNAL(VTVoid, autoLaunchNeed)
  VT_SIGNAL(s64, hideBall)
  VT_SIGNAL(s64, ballsLeftOnThePlayfield)
  VT_SIGNAL(s64, playerSelected)
  VT_SIGNAL(VTVoid, shutdownSequenceInitiated)
  VT_SIGNAL(VTVoid, prepareGameOver)
  VT_SIGNAL(VTVoid, RESET)
  VT_SIGNAL(s64, PIP_Config_Changed)

  // "No value" of the frame's ball-out count.
  static constexpr s32 kNoCount = static_cast<s32>(0x80000000u);
  static constexpr s32 kMaxPlayers = 4;
  static constexpr s32 kStateSlotBytes = 100000;
  static constexpr s32 kMaxBalls = 32;

  // Both rebuild the score texts (SetupTXT) when the display interface and
  // a setup are then both set.
  void SetScoreDisplaySetup(ScoreDisplaySetup* const& setup);
  void SetDMI(VTTarget* const& dmi);

  // --- Slots.
  // A ball left play (its number, or negative for none named).
  void Onballout(const s64& ball);
  void OnstartGame(const s64& players);
  void OndebugBallReset();
  void OnballoutFinished();
  void OnpenaltyFinished();
  // "noBalls" = the low 32 bits of n plus the table's ball bonus.
  void OnsetBallPerGame(const s64& n);
  void OngameOverPrepared();
  void OnsetBallsContactCalculation(const bool& on) { m_ballsContactCalculation = on; }

  // --- The game.
  void InitialReset();
  // The table's reset is done ("RESET"); the table shuts down
  // ("shutdownSequenceInitiated").
  void TableReset() { Raise(RESET); }
  void TableShutdown() { Raise(shutdownSequenceInitiated); }
  void Start();
  void Process(f32 dt);
  void SelectPlayer(s32 player);
  void PrepareGameOver();
  void GameOver();
  // 0 for i >= Players (unsigned); the score board's score for the
  // current player; else the player's stored score.
  u64 GetPlayerScore(u32 player);
  u64 GetMaxScore();
  // The table is tilted: the tilt limit is above 0 and reached.
  bool IsTilted();

  // --- Score texts on the dot-matrix display (DMI), from the setup in
  // force. SetupTXT builds the runtime messages and queues them: in a
  // normal single-player game with detailed feedback ("Spec") the best
  // one-minute and the score-speed messages first, then points, balls
  // left and players; then the texts. Process refills the points and
  // feedback texts every frame.
  void SetupTXT();
  // "Spec" = on; off empties the feedback texts (Process refills them in
  // the next frame while their messages exist).
  void SetDetailedScoreFeedback(bool on);
  // The setup becomes the one in force and the texts are rebuilt (when
  // DMI is set): the setup's "setActive".
  void ActivateSetup(ScoreDisplaySetup* setup);
  // The text of a runtime message; empty when it has none (for tests and
  // tools).
  enum TextMessage { kPointsText, kPlayersText, kBallsLeftText, kScoreSpeedText, kBestMinuteText, kTextMessages };
  VTTarget* GetTextMessage(TextMessage which) const { return m_texts[which].object.Get(); }

  // --- Per-player state slots and the stored game state. A slot holds an
  // engine save of the table and a player's score; a per-player save
  // ("HotseatSaveMode" on while it runs) carries what belongs to a player.
  // The slots start at 100,000 bytes and grow as a save needs; a save that
  // cannot be kept whole leaves the slot empty.
  bool StoreState(s32 slot, bool perPlayer);
  // An empty slot resets the table; so does a slot the engine refuses,
  // and only then is the result false.
  bool RestoreState(s32 slot, bool perPlayer);
  // The ball manager's section of the stored game state (version 16):
  // players u8, player s8, then per slot score u64, size u32 and the
  // data. An output too small for it is reported by its overflow flag; a
  // current player's state that cannot be kept whole gives false.
  bool GetStoredState(DataBufferIOHandler& out);
  // Reads the section of the table's stored-state version and restores
  // the current player's slot. A section that names no valid player or a
  // slot size that is negative or beyond the input is refused whole
  // (MarkMalformed), nothing changed, and gives false; so does a slot the
  // engine refuses (the table is then reset to a fresh game).
  bool SetStoredState(DataBufferIOHandler& in);
  s32 GetSlotSize(s32 slot) const { return m_slots[slot].used; }
  const u8* GetSlotData(s32 slot) const { return m_slots[slot].bytes.items(); }

  // --- Balls.
  // The balls on the playfield: the frame's ball-out count while it has
  // one, else the pending launches (less the ball waiting in the plunger
  // lane) plus the balls in play less those in the ball house.
  s32 GetBallsLeftOnThePlayfield();
  // The balls in play less those in the house, each ball counting as many
  // balls as its physics ball stands for.
  s32 BallsInGame();
  // Bit i for each listed ball i (i < 32) that is neither captured nor in
  // the ball house.
  u32 BallsInTable();
  // Run, at least 1 s of game time, and some ball moving (squared speed
  // >= 4e-4).
  bool IsActive();
  void QueueBall(VTBall& ball) override { m_waitingBalls.add(&ball); }
  void RegisterBalls() override;

  // --- Life cycle.
  void PreInitialize() override;
  void Initialize() override;
  void PostInitialize() override;
  void Reset() override;
  void PreSave() override;
  bool PostLoad() override;
  bool IsPropertySerializable(const VTPropertyDesc& property) override;

  // The stored score of each player (the current player's lives on the
  // score board).
  u64 GetStoredScore(s32 player) const { return m_storedScores[player]; }
  void SetStoredScore(s32 player, u64 score) { m_storedScores[player] = score; }
  LauncherBase* GetLauncher() const { return m_launcher; }

 private:
  // Ball-to-ball contacts of the frame to the connected "BallContact"s.
  void ForwardContacts();
  void TakePenalty();
  void EndBallAfterRules();
  void HideEveryBall();
  // The hot-seat turn change: the player's table into its slot, the next
  // player (BallsLeft counts rounds), the next player's table back.
  void ChangeTurn();
  bool ShowsTexts() const { return m_ready && m_DMI && m_ScoreDisplaySetup; }
  // The template's runtime message into the holder (released when the
  // template is none or makes none).
  void BuildMessage(TextMessage which, VTTarget* messageTemplate);
  void ReleaseMessage(TextMessage which);
  // After a stored game's load: takes the display's restored score texts
  // (found by their templates' names) as this manager's; false, changing
  // nothing, when the points, players or balls-left text is not shown.
  bool AdoptShownTexts();
  void AddToDisplay(TextMessage which);
  void SetText(TextMessage which, const Rv::PureUcs2& text);
  // "pLayer <n>" (empty for fewer than two players) and "BALL <n>".
  void SetPlayersText();
  void SetBallText(s64 ballNumber);
  void SetPlayersAndBallText(s64 ballNumber);
  void SetPointsText(bool emptyForZero);
  void SetFeedbackTexts();
  // The host's text for the key: English unless the table's dot-matrix
  // localisation switch and the host's localisation are both on.
  VTUcs2 LookUpText(const char* key);
  void SetSlotUsed(s32 slot, u32 size);

  GameFlowServices* m_flow = nullptr;
  TableServices* m_table = nullptr;
  LauncherBase* m_launcher = nullptr;
  ScoreBoardServices* m_scoreBoard = nullptr;
  NudgeServices* m_nudge = nullptr;
  CameraServices* m_camera = nullptr;
  DrainList m_drains;
  struct StateSlot {
    Rv::DynamicArray<u8> bytes;
    s32 used = 0;
  };
  StateSlot m_slots[kMaxPlayers];
  struct RuntimeText {
    VTPtr<VTTarget> object;
    ScoreTextMessage* message = nullptr;
  };
  RuntimeText m_texts[kTextMessages];
  GameStateServices* m_state = nullptr;
  u64 m_storedScores[kMaxPlayers] = {};
  // The host's picture-in-picture mode; -1: not watched.
  s32 m_pipMode = -1;
  Rv::DynamicArray<VTBall*> m_waitingBalls;
  s32 m_nextBall = 0;
  // Its partners were found (PreInitialize in a table); before that, or
  // in an engine that is no table, every operation does nothing.
  bool m_ready = false;
};
