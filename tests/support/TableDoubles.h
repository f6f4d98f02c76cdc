#pragma once
// Doubles of the table runtime, the ball manager, the controller and the
// table sound objects as the ball objects see them (Ball/TableServicesInterface.h,
// SampleServices.h):
// - TestTable: a table engine with its ball list, free-ball set,
//   hot-seat flag and engine version (settable, 1 by default), its table host (a physics scene with the table's
//   gravity, named nodes, ball models whose instances carry named particle
//   emitters, node shapes for kinematic bodies and sensors, static bodies,
//   ball splines, and the sensors and wires bound to nodes), a ball
//   manager's registration queue and a controller that records
//   vibrations. It runs the table's initialization, reset and frame
//   in the table runtime's order (the frame ends with the deferred calls,
//   the reset and a load drop the waiting ones) and saves and loads engine
//   and physics state together.
// - the engine classes "TestStickBarrier" (records its timer resets) and
//   "BallProbe" (records what its slots receive, for connecting signals
//   to). The first records what the ball objects ask of the watchdog
//   through the interface they find it by (StickBarrierServices), in the
//   ball objects' own tests, which do not link the real watchdog
//   (BallManager/StickBarrier.h); it registers a name of its own. The
//   physics materials' particle effects are the table runtime's
//   MaterialPhysicsDescriptor objects.
// - the table's sounds: the real sound classes over a recording audio
//   manager (support/SoundDoubles.h) and the table's direct voice.
#include "Ball/AnimFinishedNotificationTarget.h"
#include "Ball/AnimationPlayer.h"
#include "Ball/BallManagerServices.h"
#include "Ball/ControllerServices.h"
#include "Ball/SampleServices.h"
#include "Ball/StickBarrierServices.h"
#include "Ball/TableAnimationServices.h"
#include "Ball/TableHostServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/VTBall.h"
#include "BallManager/CameraServices.h"
#include "BallManager/GameFlowServices.h"
#include "BallManager/NudgeServices.h"
#include "BallManager/ScoreBoardServices.h"
#include "Elements/ElementHostServices.h"
#include "Engine/VTEngine.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"
#include "Sensors/NudgeHandler.h"
#include "Sound/DirectSoundQueue.h"
#include "Sound/TableSoundServices.h"

#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/BallSpline.h"
#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/PhysicsSphere.h"

#include "support/PhysicsDoubles.h"
#include "support/SoundDoubles.h"
#include "support/TableServiceDefaults.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"
#include "rv/scene/AnimationState.h"

#include "rv/DynamicArray.h"
#include "rv/IString.h"
#include "rv/Matrix.h"
#include "rv/PureString.h"
#include "rv/Vector3.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Vacuum;

namespace rvtest {

std::string toString(const Rv::PureString& s);

// A text skeleton: the type table of the classes, the engine id "Test",
// then the lines ("b = obj(0, \"Ball 0\")", "b.index = 2", ...).
std::string makeSkeleton(const std::vector<std::string>& classes, const std::string& lines);

// "TestStickBarrier": the ball numbers of its timer resets, through the
// interface and through its slot "resetBallStickTimer" alike.
class TestStickBarrier : public VTTarget, public rvtest::StickBarrierDefaults {
  VT_TARGET(TestStickBarrier, VTTarget)
  void ResetBallStickTimer(s64 ball) override { resets.push_back(ball); }
  void OnresetBallStickTimer(const s64& ball) { ResetBallStickTimer(ball); }
  std::vector<s64> resets;
};

// "BallProbe": slots "s64", "float", "bool" and "void" that record what they
// receive.
class BallProbe : public VTTarget {
  VT_TARGET(BallProbe, VTTarget)
  void Ons64(const s64& v) { s64s.push_back(v); }
  void Onfloat(const f32& v) { floats.push_back(v); }
  void Onbool(const bool& v) { bools.push_back(v); }
  void Onvoid() { ++voids; }
  std::vector<s64> s64s;
  std::vector<f32> floats;
  std::vector<bool> bools;
  int voids = 0;
};

class TestTable : public VTEngine,
                  public rvtest::TableServicesDefaults,
                  public TableAnimationServices,
                  public TableHostServices,
                  public BallManagerServices,
                  public ControllerServices,
                  public rvtest::TableSoundDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  // The table's gravity (0, -9.74694, 1.1105233) m/s^2, sub-step 0.0012 s.
  TestTable();
  // Destroys the objects' geometry while the table still lives, as the
  // table's shutdown does.
  ~TestTable() override;

  // --- Building the table.
  // Reads a text skeleton; false when it is refused.
  bool parse(const std::string& skeleton);
  FakeSceneNode& addNode(const std::string& name, const Rv::Matrix_float& pose = Rv::Matrix_float());
  FakeSceneNode& addNode(const std::string& name, const Rv::Point3_float& position);
  FakeSceneNode* node(const std::string& name);
  // Every instance of the ball model carries emitters of these names.
  void addBallModel(const std::string& name, const std::vector<std::string>& emitters);
  // The collision shape of the node, for a body or a sensor registered
  // under it (a sensor takes it over: the node no longer holds it).
  void setNodeShape(const std::string& node, Physics::Collidable& shape);
  // A node at the position holding a sphere of that radius (owned by the
  // table), the volume of a sensor registered under it.
  FakeSceneNode& addSphereNode(const std::string& name, const Rv::Point3_float& position, float radius);
  // A static body of the mesh under a node of that name.
  Physics::RigidBody* addStaticBody(const std::string& name, std::unique_ptr<Physics::Mesh> mesh,
                                    const Rv::Matrix_float& pose = Rv::Matrix_float());
  Physics::BallSpline& addSpline(const std::string& name, const std::vector<Rv::Point3_float>& points);

  // --- The table's life cycle.
  // Resources, PreInitialize, InitializeGeometry, Initialize, the shot
  // correctors sorted and set up, PostInitialize, the scene's
  // postInitialize, the arcade-effect flags of the host, Reset.
  void initialize();
  // The free-ball set cleared, the time zeroed, the deferred calls reset,
  // then the engine's reset pass.
  void Reset() override;
  // One frame of dt (times the time scale): the physics step, then (the table running) the shot
  // correctors, the time, changed arcade-effect flags, the processing
  // queues in the table's order and the deferred calls.
  void frame(f32 dt = 1.0f / 60.0f);
  // The flags to every "ArcadeFX" object.
  void setArcadeFXs(u32 flags);
  // The shot correctors with processing on, in priority order, until one
  // returns true; whether one did.
  bool runShotCorrectors();
  const std::vector<Vacuum*>& shotCorrectors() const { return m_vacuums; }
  bool CheckUserFlag(const VTStr& flag) override;

  // --- Saved state: the engine state (with its hash) alone, and together
  // with the physics state stream. Loading first resets the deferred calls,
  // as restoring a stored state does.
  std::string saveEngine();
  bool loadEngine(const std::string& state);
  std::string saveState();
  bool loadState(const std::string& state);

  // --- Objects.
  template <class T>
  T* object(const char* name) {
    return static_cast<T*>(FindObjectByID(Rv::PureString(name)));
  }
  VTBall* ball(s32 n) { return n >= 0 && n < m_balls.count() ? m_balls[n] : nullptr; }
  Physics::Ball* physicsBall(s32 n) { return FindPhysicsBall(n); }
  // Calls the object's slot of that name with the value.
  static void call(VTTarget* object, const char* slot, const void* value = nullptr);
  template <class T>
  static void call(VTTarget* object, const char* slot, const T& value) {
    call(object, slot, static_cast<const void*>(&value));
  }
  // Connects the object's signal to the probe's slot of that name.
  static void connect(VTTarget* source, const char* signal, BallProbe* probe, const char* slot);

  // --- TableServices.
  Rv::DynamicArray<VTBall*>& GetBalls() override { return m_balls; }
  void RegisterBall(VTBall& ball) override;
  u32& GetFreeBalls() override { return freeBalls; }
  BallManagerServices& GetBallManager() override { return *this; }
  ControllerServices& GetController() override { return *this; }
  TableHostServices& GetTable() override { return *this; }
  Physics::SceneNode* GetSpaceByName(const Rv::PureString& name) override;
  f32 GetTimeScale() override { return timeScale; }
  s32 GetEngineVersion() override { return engineVersion; }
  // The device kind of the platform and edition switches: the shell's
  // `applePlatform` (0 a tablet, 1 a phone), which the tests set directly.
  s32 GetApplePlatform() override { return applePlatform; }
  s32 applePlatform = 1;

  // --- TableHostServices.
  Physics::Scene& scene() override { return m_scene; }
  void addModelRepository(const Rv::PureString& name) override { modelRepositories.push_back(toString(name)); }
  void add(const Rv::PureString& model, Physics::Ball& ball) override;
  bool add(const Rv::PureString& node, Physics::RigidBody& body) override;
  bool add(const Rv::PureString& node, Physics::ResponsiveRigidBody& body) override;
  bool add(const Rv::PureString& node, Physics::Sensor& sensor) override;
  bool add(const Rv::PureString& node, Physics::WireSensor& sensor) override;
  u32 arcadeFxFlags() override { return hostArcadeFlags; }
  void attachBallToSpline(s32 ball, const Rv::PureString& spline) override;
  void detachBallFromSpline(s32 ball) override;

  // --- BallManagerServices.
  void QueueBall(VTBall& ball) override { m_queue.push_back(&ball); }
  void RegisterBalls() override;

  // --- ControllerServices.
  void SetLeftVibration(f32 duration, f32 strength) override { vibrations.push_back({duration, strength}); }

  // --- Animated toys: the table host's animation players and the table's
  // animation-finished list (TableAnimationServices). A test adds the
  // animation files by name (".rva" bytes) and the toys their nodes drive:
  // an index target i is the i-th toy added (the table model's animatable
  // list), and a toy keeps the last float each parameter received. Every
  // player request is recorded, and each one gets a new player of its own
  // over the named file (bound to the toys, whatever the model). The frame
  // advances the players first, at their speed, and runs the notification
  // step after the sensors' queue; saveState and loadState carry the
  // players' state (the host's own stream) between the engine's and the
  // physics' state, restored before the engine's.
  class Toy : public Rv::Animatable {
   public:
    explicit Toy(const std::string& name) : m_name(Rv::PureString(name.data(), s32(name.size()))) {}
    u32 animatableCategory() const override { return Rv::kAnimatableCategorySpace; }
    const Rv::IString& animatableName() const override { return m_name; }
    void animatableSet(int parameter, float value) override { values[parameter] = value; }
    // The parameter's last value; NaN when it got none.
    float value(int parameter = 0) const;
    std::map<int, float> values;

   private:
    Rv::IString m_name;
  };

  class Player final : public AnimationPlayer {
   public:
    Player(const Rv::Fp::Animation& animation, const Rv::Fp::AnimationBindingTargets& targets);
    s32 ClipCount() const override { return m_animation.clips().count(); }
    s32 FindClip(const Rv::PureString& name) const override { return m_animation.findClipIndexByName(name); }
    f32 ClipStart(s32 clip) const override;
    f32 ClipEnd(s32 clip) const override;
    void playClip(s32 clip) override { playClip(clip, 0.0f); }
    void playClip(s32 clip, f32 seconds) override;
    void clipPlayed(s32 clip) override;
    void SetToAndApply(f32 time) override;
    f32 GetTime() const override { return m_time; }
    // One frame: the time moves by dt x speed up to the clip limit in the
    // direction of play (none: free run), a cross-fade moves on; true when
    // the player stopped at the limit (the clip is then the finished one).
    bool advance(f32 dt);
    void save(std::string& out) const;
    // Reads what save wrote at offset; false when it is short.
    bool load(const std::string& in, size_t& offset);

   private:
    void apply();

    const Rv::Fp::Animation& m_animation;
    Rv::Fp::AnimationInstance m_instance;
    Rv::Fp::AnimationIterator m_iterator;
    Rv::Fp::AnimationState m_from;
    Rv::Fp::AnimationState m_to;
    Rv::Fp::AnimationState m_mix;
    f32 m_time = 0.0f;
  };

  Toy& addToy(const std::string& name);
  // False when the bytes are no animation file.
  bool addAnimation(const std::string& name, const std::string& rvaBytes);
  struct PlayerRequest {
    std::string animation;
    s32 ball;  // -1: the table model
  };
  std::vector<PlayerRequest> playerRequests;
  std::vector<std::unique_ptr<Player>>& players() { return m_players; }
  // The frame's steps, for tests that run them alone.
  void advancePlayers(f32 dt);
  void notifyAnimFinished();

  AnimationPlayer* AddAnimationPlayer(const Rv::PureString& animation) override;
  AnimationPlayer* AddAnimationBallPlayer(const Rv::PureString& animation, s32 ball) override;
  void RegisterAnimFinished(AnimationPlayer& player, s32 priority, AnimFinishedNotificationTarget& target) override;

 private:
  AnimationPlayer* newPlayer(const Rv::PureString& animation, s32 ball);
  struct AnimFinishedEntry {
    s32 player;  // its place in m_players
    s32 priority;
    s32 registration;
    AnimFinishedNotificationTarget* target;
  };
  std::vector<std::unique_ptr<Toy>> m_toys;
  std::vector<Rv::Animatable*> m_animatables;
  std::map<std::string, std::unique_ptr<Rv::Fp::Animation>> m_animations;
  std::vector<std::unique_ptr<Player>> m_players;
  std::vector<AnimFinishedEntry> m_animFinished;
  bool m_animFinishedSorted = true;
  std::vector<s32> m_stoppedPlayers;  // in this frame's advance
  // --- (end of the animated toys)

 public:
  // --- Nudge and tilt (TableServices): the controller's nudge record is
  // set by injectNudge, and the next frame hands it to the table's nudge
  // handler (the engine's "NudgeManager", found at initialize) before its
  // queues; the handler's Process runs after queues 7 and 6 of every
  // frame. The ball manager's, launcher's and "GodMode" answers are set by
  // the test. What the tilt handling changes is kept here and, when tiltLog
  // is set, logged there in the order it happens: "table.Nudge(x,y)" (also
  // kept in shakes), "ballSaver.off", "BalloutAt=n", "controller.tilt=0/1",
  // "scoreBoard.Enabled=0/1", "lamps.dirty", "lamps.priority=n".
  void injectNudge(f32 x, f32 y, f32 strength);
  NudgeGesture GetNudgeGesture() override { return nudgeGesture; }
  bool GetControllerTilt() override { return controllerTilt; }
  void SetControllerTilt(bool tilted) override;
  void Nudge(f32 x, f32 y) override;
  bool IsGameRunning() override { return gameRunning; }
  s32 GetBalloutAt() override { return balloutAt; }
  void SetBalloutAt(s32 balls) override;
  s32 GetBallsLeftOnThePlayfield() override { return ballsOnPlayfield; }
  s32 GetLaunchSequenceInitiated() override { return launchSequence; }
  void SaveBallOff() override;
  void SetScoringEnabled(bool enabled) override;
  s32 GetLampPriority() override { return lampPriority; }
  void SetLampPriority(s32 priority) override;
  void SetLightsDirty() override;
  struct Shake {
    f32 x;
    f32 y;
  };
  NudgeGesture nudgeGesture;
  bool nudgePending = false;
  NudgeHandler* nudgeHandler = nullptr;
  bool gameRunning = true;
  s32 balloutAt = 0;
  s32 ballsOnPlayfield = 1;
  s32 launchSequence = 0;
  bool godMode = false;
  bool controllerTilt = false;
  bool scoringEnabled = true;
  s32 lampPriority = 1;
  int ballSaverOffs = 0;
  int lightsDirty = 0;
  std::vector<Shake> shakes;
  std::vector<std::string>* tiltLog = nullptr;

  // --- Table sounds: a recording audio manager, the current one while the
  // table lives, and the table's direct voice and direct-sound queue
  // (TableSoundServices). The reset empties the queue and drops the voice;
  // the frame runs the sound groups and checks the queue after the
  // deferred calls. The music the table's objects ask the host for is
  // recorded, in order.
  RecordingSfxPlayer audio;
  DirectSoundQueue directSounds;
  DirectSoundQueue& GetDirectSounds() override { return directSounds; }
  void ChangeMusic(s32 sound) override { musicChanges.push_back(sound); }
  std::vector<s32> musicChanges;
  // --- (end of the table sounds)

  // --- What the doubles recorded, and the host's settings.
  struct Vibration {
    f32 duration;
    f32 strength;
  };
  std::vector<Vibration> vibrations;
  std::vector<std::string> modelRepositories;
  // The order in which balls reached the physics (their numbers).
  std::vector<s64> physicsOrder;
  u32 hostArcadeFlags = 0;
  u32 appliedArcadeFlags = 0;
  bool hotseat = false;
  u32 freeBalls = 0;
  // The table's time scale; the frame multiplies its time by it.
  f32 timeScale = 1.0f;
  // The table description's engine version.
  s32 engineVersion = 1;
  // How often each shot corrector's Process ran.
  std::map<Vacuum*, int> shotCorrectorRuns;
  // The table's sensor and wire lists.
  std::vector<Physics::Sensor*> sensors;
  std::vector<Physics::WireSensor*> wireSensors;

 protected:
  // The body bound to the named node (its pose, velocities cleared, its
  // shape); false when there is no such node.
  bool bindToNode(const Rv::PureString& nodeName, Physics::RigidBodyBase& body);

 private:

  struct BallInstance {
    FakeSceneNode modelNode{"ball"};
    std::vector<std::unique_ptr<FakeParticleEmitter>> emitters;
  };

  Physics::Scene m_scene;
  std::map<std::string, std::unique_ptr<FakeSceneNode>> m_nodes;
  std::map<std::string, Physics::Collidable*> m_shapes;
  std::map<std::string, std::vector<std::string>> m_ballModels;
  std::vector<std::unique_ptr<BallInstance>> m_instances;
  std::vector<std::unique_ptr<Physics::Mesh>> m_meshes;
  std::vector<std::unique_ptr<Physics::Sphere>> m_spheres;
  std::vector<std::unique_ptr<Physics::RigidBody>> m_staticBodies;
  std::vector<std::unique_ptr<Physics::BallSpline>> m_splines;
  Rv::DynamicArray<VTBall*> m_balls;
  std::vector<VTBall*> m_queue;
  s32 m_nextBallNumber = 0;
  std::vector<Vacuum*> m_vacuums;
};

// --- Game flow: a TestTable that is also the table engine and playing
// table of the game-flow objects (BallManager/GameFlowServices.h): the
// balls in play, the game type (mode and players), the host's multiplayer
// index (the same for every argument) and picture-in-picture mode, the
// multiplay penalty, the ball-save time factor and the game time, all set
// by the test; GameBegin, GameEnd and HotseatGameEnd are recorded. The
// declared engine version and the "HotseatSaveMode" flag are TestTable's
// (engineVersion, hotseat).
class GameTable : public TestTable, public GameFlowServices {
  rvtest::OfferedServices m_offered{*this};

 public:
  GameTable() {
    gameEnds.reserve(16);
    hotseatGameEnds.reserve(16);
  }

  u32& GetBallsInPlay() override { return ballsInPlay; }
  s32 GetGameMode() override { return gameMode; }
  s32 GetPlayerCount() override { return players; }
  s32 MultiPlayerIndex(s32) override { return multiPlayerIndex; }
  s32 GetPenaltyPercent() override { return penaltyPercent; }
  f32& GetBallSaveTimeFactor() override { return ballSaveTimeFactor; }
  f32 GetGameTime() override { return gameTime; }
  s32 PipMode() override { return pipMode; }
  void GameBegin() override { ++gameBegins; }
  void GameEnd(u64 maxScore, u64 bestMinuteScore, s64 scoreSpeed, s32 flag) override {
    gameEnds.push_back({maxScore, bestMinuteScore, scoreSpeed, flag});
  }
  void HotseatGameEnd(s32 playerCount, u64 score0, u64 score1, u64 score2, u64 score3) override {
    hotseatGameEnds.push_back({playerCount, {score0, score1, score2, score3}});
  }

  struct GameEndReport {
    u64 maxScore;
    u64 bestMinuteScore;
    s64 scoreSpeed;
    s32 flag;
  };
  struct HotseatGameEndReport {
    s32 players;
    u64 scores[4];
  };

  u32 ballsInPlay = 0;
  s32 gameMode = 0;
  s32 players = 1;
  s32 multiPlayerIndex = -1;  // no active multiplayer object
  s32 penaltyPercent = 0;
  f32 ballSaveTimeFactor = 1.0f;
  f32 gameTime = 0.0f;
  s32 pipMode = 0;
  int gameBegins = 0;
  std::vector<GameEndReport> gameEnds;
  std::vector<HotseatGameEndReport> hotseatGameEnds;

  // --- The ball manager's partners and game hooks. The score board, the
  // nudge manager and the camera manager are members the test sets (null
  // for a table without one); what the hooks are asked is appended to
  // calls ("GameBegin", "Start", "tiltDisableAll", "SetNBalls(2)", ...),
  // where a test may also point its signal recorder. Start runs onStart
  // (the test's table reset and ball manager start) when set. Balls queue
  // with ballManager when it is set (the skeleton's ball manager), else
  // with TestTable's own queue.
  struct ScoreBoard : ScoreBoardServices {
    u64 GetScore() override { return score; }
    void SetScore(u64 value) override { score = value; }
    u64 GetBestMinuteScore() override { return bestMinute; }
    void StartScoreLog() override {
      ++logStarts;
      bestMinute = 0;
    }
    f32 GetScoreSpeed() override { return speed; }
    u64 score = 0;
    u64 bestMinute = 0;
    f32 speed = 0.0f;
    int logStarts = 0;
  };
  struct Nudge : NudgeServices {
    explicit Nudge(std::vector<std::string>& log) : calls(log) {}
    s64 GetTilt() override { return tilt; }
    s64 GetTiltLimit() override { return tiltLimit; }
    void FullReset() override {
      tilt = 0;
      calls.push_back("FullReset");
    }
    void TiltEnableAll() override { calls.push_back("tiltEnableAll"); }
    void TiltDisableAll() override { calls.push_back("tiltDisableAll"); }
    s64 tilt = 0;
    s64 tiltLimit = 0;
    std::vector<std::string>& calls;
  };
  struct Camera : CameraServices {
    explicit Camera(std::vector<std::string>& log) : calls(log) {}
    void Start() override { calls.push_back("cameraStart"); }
    std::vector<std::string>& calls;
  };

  ScoreBoardServices* GetScoreBoard() override { return scoreBoardPresent ? &scoreBoard : nullptr; }
  NudgeServices* GetNudgeManager() override { return nudgePresent ? &nudge : nullptr; }
  CameraServices* GetCameraManager() override { return cameraPresent ? &camera : nullptr; }
  Rv::DynamicArray<VTResourceOwner*>& GetGameModes() override { return gameModes; }
  void Start() override {
    calls.push_back("Start");
    if (onStart) onStart();
  }
  bool IsGameOver() override { return gameOver; }
  bool IsMultiplayGameStarted() override { return multiplayStarted; }
  void SetNBalls(s32 balls) override {
    nBalls = balls;
    if (logDisplay) calls.push_back("SetNBalls(" + std::to_string(balls) + ")");
  }
  void SetScorePS3(u64 score) override { shownScore = score; }
  void SetMultiDotmatrixColor(s32 index) override { calls.push_back("color(" + std::to_string(index) + ")"); }
  void PlayerChanged(s32 player) override { calls.push_back("PlayerChanged(" + std::to_string(player) + ")"); }
  void SetDotmatrixVisible(bool visible) override { dotmatrixVisible = visible; }
  s32 GetExtraBallBonus() override { return extraBallBonus; }
  s32 GetBallBonus() override { return ballBonus; }
  void StopControllerVibration() override { calls.push_back("StopVibration"); }
  void ResetAllLights() override { calls.push_back("ResetAllLights"); }
  BallManagerServices& GetBallManager() override { return ballManager ? *ballManager : TestTable::GetBallManager(); }

  std::vector<std::string> calls;
  ScoreBoard scoreBoard;
  Nudge nudge{calls};
  Camera camera{calls};
  bool scoreBoardPresent = true;
  bool nudgePresent = true;
  bool cameraPresent = true;
  Rv::DynamicArray<VTResourceOwner*> gameModes;
  std::function<void()> onStart;
  BallManagerServices* ballManager = nullptr;
  bool gameOver = false;
  bool multiplayStarted = false;
  bool logDisplay = false;  // SetNBalls into calls
  bool dotmatrixVisible = false;
  s32 nBalls = 0;
  u64 shownScore = 0;
  s32 extraBallBonus = 0;
  s32 ballBonus = 0;
  // --- (end of the ball manager's partners)
};

// --- Playfield elements: a TestTable that is also the table host of the
// slingshots, pop bumpers and animated springs (ElementHostServices,
// Elements/ElementHostServices.h): effectors and processable bodies are bound to their
// node as the other bodies are (the node's pose and shape) and join the
// scene's effectors or processable bodies; the physics side of the
// table's animation players is the one the test names for the animation
// file (physicsPlayers), none for the others.
class ElementTable : public TestTable, public rvtest::ElementHostDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  bool AddEffector(const Rv::PureString& nodeName, Physics::Effector& body) override;
  bool AddProcessableBody(const Rv::PureString& nodeName, Physics::ProcessableRigidBody& body) override;
  Physics::AnimationPlayer* GetPhysicsPlayer(AnimationPlayer& player) override;
  AnimationPlayer* AddAnimationPlayer(const Rv::PureString& animation) override;

  std::map<std::string, Physics::AnimationPlayer*> physicsPlayers;

 private:
  std::map<const AnimationPlayer*, std::string> m_playerFiles;
};

}  // namespace rvtest
