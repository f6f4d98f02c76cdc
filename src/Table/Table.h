#pragma once
// Table::Table: the host of one loaded pinball table. It owns what of the
// table is not an engine object: the playfield, score, trophy and GUI
// models, the physics scene with the collidables, static bodies and ball
// splines made from the playfield, the ball model copies, the ball
// attachments and the 3D score pop-ups; the engine objects register their
// bodies, sensors, magnets, balls, lamps and toys with it (add).
//
// The table is the playfield model's application loader: while the model
// is read, every node's application block becomes its collidable or a ball
// spline (load):
//   - an empty block: nothing, whatever the node;
//   - a mesh node (type 0x1002): a collision mesh (Physics::Mesh);
//   - any other node: a big-endian s32 material number first; then a
//     sphere node (0x1004) gets a Physics::Sphere of its radius and that
//     material; a line-strip node (0x1020) whose first strip has two or
//     more points becomes a ball spline of its segments (the material is
//     the spline's, the node's name its name). Other kinds get nothing.
// A node's collidable is its app slot 0 (index + 1 into the collidables);
// a node that `add` gives to a body or sensor keeps none, and initialize
// makes every node still holding a solid collidable a static body.
//
// Data faults of a table (a node that must exist and is missing, a ball
// model that was never added, a lamp of more than two surfaces, a spline
// name no spline has) fail the table's load: the first is kept with a
// message naming it (loadFailure), logged, and the operation changes
// nothing. The owner checks it after the engine's geometry and initialise
// passes.
//
// The frame (preProcess, process, postProcess) is in Table.cpp: shake,
// gravity node, the scene's physics step (Physics::Scene::step: n equal
// sub-steps over its eleven phases), pop-up ageing and ball attachments.
// Nothing in it allocates once the table is loaded: every list it touches
// is sized at load.
#include "Table/AnimationPlayer.h"
#include "Table/DataRepository.h"
#include "Table/Processable.h"
#include "Table/TableCamera.h"
#include "Table/TableEnvironment.h"
#include "Table/TableState.h"

#include "Ball/AnimationPlayer.h"
#include "Ball/TableHostServices.h"
#include "Ball/TableServicesInterface.h"
#include "Ball/ToyRenderer.h"
#include "Game/TableInfo.h"
#include "Physics/BallSpline.h"
#include "Physics/PhysicsBall.h"
#include "Physics/PhysicsBody.h"
#include "Physics/PhysicsCollidable.h"
#include "Physics/PhysicsScene.h"
#include "Physics/PhysicsSensor.h"
#include "Physics/PhysicsStep.h"
#include "Physics/PointMagnet.h"
#include "ScenePhysics/ModelParticleEmitter.h"

#include "rv/DynamicArray.h"
#include "rv/LoadRepository.h"
#include "rv/Log.h"
#include "rv/Matrix.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "rv/UploadRepository.h"
#include "rv/Vector3.h"
#include "rv/graphics/Material.h"
#include "rv/graphics/Texture.h"
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"
#include "rv/scene/Model.h"
#include "rv/scene/ModelAppLoader.h"

#include <memory>

namespace Rv {
class EffectMaterial;
class Material;
class Texture;
}  // namespace Rv

namespace Rv::Fp {
class Renderable;
}

namespace Table {

// The table host's log channel ("table", under the root).
extern Rv::Log log_table;

// The global game type: 0 single play, 1 two tables online, 2 to 4 a
// hot-seat game of that many players, -1 two tables side by side.
extern s32 gameType;

// A lamp: its node and the materials of its surfaces are handed to it at
// registration; false from setMaterials (a material the lamp cannot drive)
// fails the table's load naming the lamp.
class Lamp : public Processable {
 public:
  virtual bool setMaterials(Rv::Material* first, Rv::Material* second) = 0;
  virtual void setNode(Rv::Fp::Space*) {}
};

class Table;

// A playfield toy: owned by its engine object, bound to the loaded model
// at the table's initialization, reset with the table, stepped after a
// stepped frame. A toy destroyed before the table leaves it (Table::remove);
// a table destroyed first tells its toys (forgetOwner).
class Toy {
 public:
  virtual ~Toy() = default;
  virtual void setOwner(Table& table) = 0;
  virtual void forgetOwner() {}
  // False when the toy cannot be bound (failure() names what is missing):
  // the table's load fails.
  virtual bool initialize_(Rv::UploadRepository&) { return true; }
  virtual const Rv::String& failure() const {
    static const Rv::String none;
    return none;
  }
  virtual void reset() {}
  virtual void process(float dt) = 0;
  // The toy's part of the table state; nothing by default.
  virtual void loadState(Rv::InputStream&) {}
  virtual void saveState(Rv::OutputStream&) const {}
};

// A model of the host's that knows whether a file was read into it (or
// copied from one that was): the nodes the host requires are required of
// the models it read.
class HostModel : public Rv::Fp::Model {
 public:
  using Rv::Fp::Model::loadableLoad;
  bool loadableLoad(const Rv::PureString& name, Rv::InputStream& stream, Rv::LoadEvents* events) override;
  void loadableDestroy() override;
  bool read() const { return m_read; }
  void setRead(bool read) { m_read = read; }

 protected:
  bool m_read = false;
};

// One of the resume countdown's number textures, read with the table's
// load and entered in the texture registry (which keeps it until its
// clean-up, as it keeps the models' textures). A file that is no texture
// fails the load.
class CounterTexture : public Rv::Loadable {
 public:
  using Rv::Loadable::loadableLoad;
  bool loadableLoad(const Rv::PureString& name, Rv::InputStream& stream, Rv::LoadEvents* events) override;
  void loadableDestroy() override { m_texture.reset(); }
  Rv::Texture* texture() const { return m_texture.get(); }

 private:
  Rv::SharedPointer<Rv::Texture> m_texture;
};

// The playfield model: read with the table as its application loader.
class AppModel : public HostModel {
 public:
  using HostModel::loadableLoad;
  bool loadableLoad(const Rv::PureString& name, Rv::InputStream& stream, Rv::LoadEvents* events) override;
  Rv::Fp::ModelAppLoader* owner = nullptr;
};

class Table : public Rv::Fp::ModelAppLoader, public TableHostServices {
 public:
  static constexpr float kSubStep = 0.0012f;
  static constexpr s32 kMaxBallAttachments = 16;
  static constexpr s32 kMaxScorePopups = 32;
  static constexpr s32 kCountdownFrames = 192;
  static constexpr s32 kPlayers = 4;

  // The table GUI model's nodes (null: the model has none of that name;
  // the dot-matrix panel and the countdown's plane must exist).
  struct Gui {
    Rv::Fp::Space* dotMatrix = nullptr;
    Rv::Fp::Space* dmxBack = nullptr;
    Rv::Fp::Space* pip = nullptr;
    Rv::Fp::Space* pipDrc = nullptr;
    Rv::Fp::Space* multiBgLine = nullptr;
    Rv::Fp::Space* planeMultiText = nullptr;
    // Red, green, blue, yellow.
    Rv::Fp::Space* arrows[4] = {};
    Rv::Fp::Space* splitLine = nullptr;
    Rv::Fp::Space* iconCam = nullptr;
    Rv::Fp::Space* iconPause = nullptr;
    Rv::Fp::Space* counter = nullptr;  // "rectangle_counter"
    Rv::Fp::Space* videochat[kPlayers] = {};
    // Player p + 1's corners and plane.
    Rv::Fp::Space* playerTopLeft[kPlayers] = {};
    Rv::Fp::Space* playerBottomRight[kPlayers] = {};
    Rv::Fp::Space* playerPlane[kPlayers] = {};
    Rv::Fp::Space* launch = nullptr;
    Rv::Fp::Space* nudgeLeft = nullptr;
    Rv::Fp::Space* nudgeRight = nullptr;
  };

  enum AttachMode : s32 { kAttachPosition = 0, kAttachVelocity = 1, kAttachToward = 2, kAttachTowardFlat = 3 };
  // A turning node's kept direction whose cross product with the up axis
  // is this short (squared; within about 0.06 degrees of the axis) leaves
  // the node's orientation as it is.
  static constexpr float kUpParallelLimit = 1e-6f;

  struct BallAttachNode {
    s32 mode = kAttachPosition;
    s32 ball = -1;
    Rv::Fp::Space* node = nullptr;
    Rv::Vector3_float direction;
    float factor = 0.0f;
  };

  struct Score3dNode {
    float age = 0.0f;
    u8 fast = 0;
    s64 score = 0;
    Rv::Point3_float position;
  };

  // info: the table's description (not owned; its base path is the table
  // path). environment: the neighbours (not owned, outlives the table).
  Table(TableInfo* info, TableEnvironment& environment);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // --- Loading (loader thread).
  // Adds the playfield and score models (named from the table path), the
  // trophy model and animation, unless this is a second table; then, always,
  // the GUI model and the countdown's numbers (guiPath + "tablegui.rvm",
  // "gui_counter_N.rvt"); the objects' model repositories join (addModelRepository).
  void addToLoadRepository(Rv::LoadRepository& loads, const Rv::PureString& tableModel,
                           const Rv::PureString& scoreModel, const Rv::PureString& guiPath);
  // The application loader of the playfield model.
  void load(Rv::Fp::Space& node, int size, Rv::InputStream& stream) override;
  // Adds the model repository "<table path><name>" to the data repository
  // (the master's when there is one).
  ModelRepository& addModelRepository(Rv::LoadRepository& loads, const Rv::PureString& name);
  Rv::Fp::Animation& addAnimation(Rv::LoadRepository& loads, const Rv::PureString& name);
  // The second table of side-by-side play shares the master's loaded data.
  void setMasterTable(Table* master) { m_master = master; }
  void cloneFromMasterTable();

  // --- Registration of the engine objects' parts.
  bool addBody(const Rv::PureString& name, Physics::RigidBody& body);
  bool addBody(const Rv::PureString& name, Physics::ProcessableRigidBody& body);
  bool addBody(const Rv::PureString& name, Physics::ResponsiveRigidBody& body);
  bool addBody(const Rv::PureString& name, Physics::Effector& body);
  bool add(const Rv::PureString& name, Physics::PointMagnet& magnet);
  bool add(const Rv::PureString& name, Lamp& lamp);
  // A lamp controller (or any element): stepped with the lamps and streamed
  // after them in registration order.
  void add(Processable& element) { m_lamps.add(&element); }
  void add(Toy& toy);
  void remove(Toy& toy);
  // A new toy renderer (Rozir) added to the table, owned by the caller.
  std::unique_ptr<ToyRenderer> newToyRenderer();
  // Where the table queues what it binds for upload (the toys' frames):
  // its own queue unless the owner gives one.
  void setUploadRepository(Rv::UploadRepository* uploads) { m_uploads = uploads ? uploads : &m_ownUploads; }
  Rv::UploadRepository& uploads() { return *m_uploads; }

  // --- Animation players. A player of the animation "<table path><name>.rva"
  // (added to the load; the master's data when there is one), owned by the
  // table, bound to the playfield (or to that ball's model) when the table
  // initialises. Null (and a load failure) outside the table's load.
  AnimationPlayer* addAnimationPlayer(const Rv::PureString& name);
  AnimationPlayer* addBallAnimationPlayer(const Rv::PureString& name, s32 ball);
  s32 animationPlayerCount() const { return m_players.count(); }
  AnimationPlayer& animationPlayer(s32 i) { return *m_players[i].player; }
  // The players that stopped playing in this frame's advance, in player
  // order.
  const Rv::DynamicArray<AnimationPlayer*>& finishedAnimationPlayers() const { return m_finishedPlayers; }

  // --- Life cycle.
  // Static bodies from the nodes still holding solid collidables, the
  // "nonnudge_" nodes removed, trophy nodes collected, the scene's
  // post-initialisation; the lists of the frame sized.
  virtual void initialize();
  // Main thread, after the upload: the countdown's plane hidden with its
  // own texture kept, every playfield material's "topLeft" and
  // "bottomRight" at the playfield's corners, the player planes' materials
  // made their own.
  virtual void postInitialize();
  // The frame's lists released; the countdown's plane back on its own
  // texture, the counter textures let go.
  virtual void shutdown();
  virtual void preReset(bool full);
  // Shake stopped, preReset, the pause menu told; the table's sounds
  // paused, then killed (effects and physical sounds).
  virtual void reset(bool full);

  // --- The frame.
  void preProcess(float dt);
  // One frame; stepped: whether the physics ran, frozenOut: whether the
  // table stood still. Just before the physics steps, the environment
  // hears of it (beforePhysicsStep): the engine's flipper input goes in.
  void process(float dt, bool held, bool& stepped, bool& frozenOut);
  void postProcess(bool stepped, float dt);

  // --- Physics and play.
  // The sub-step length; outside 1e-4 ... 0.01 s (or not a number) it is
  // clamped with a log line (NaN: the default).
  void setSubStep(float seconds);
  float subStep() const { return m_scene.subStep(); }
  void nudge(float ax, float az);
  // The gravity follows the named node's X axis; an empty name restores
  // the fixed gravity. False (and a load failure) for a missing node.
  bool setGravity(const Rv::PureString& name);
  void setFrozen(bool frozen) { m_frozen = frozen ? 1 : 0; }
  void changeMusic(s32 sound);
  s32 requestedMusic() const { return m_music; }
  u32 musicFrame() const { return m_musicFrame; }
  // False when 16 attachments exist or the node is missing.
  bool attachToBall(s32 ball, const Rv::PureString& nodeName, s32 mode, float smoothing);
  void detachFromBall(s32 ball, const Rv::PureString& nodeName);
  void detachFromAllBall(const Rv::PureString& nodeName);
  void handleBallAttach(s32 i, float dt);
  void setDelayedPauseValue(s32 value, float fade);
  void playAchievementAnimation(s32 index);
  // A 3D score pop-up (dropped when the list is full).
  void addScorePopup(s64 score, const Rv::Point3_float& position, bool fast);
  void setOperatorMenuMode(s32 mode, bool force);
  // The dot-matrix overlay of the operator-menu modes: size 0 off, 1 small,
  // 2 medium, 3 large; position -1 centre, 0 top left, 1 top centre, 2 top
  // right, 3 bottom left, 4 bottom right.
  void setOperatorMenuSize(s32 size) { m_opMenuDmdSize = size; }
  void setOperatorMenuPosition(s32 position) { m_opMenuDmdPosition = position; }
  s32 operatorMenuSize() const { return m_opMenuDmdSize; }
  s32 operatorMenuPosition() const { return m_opMenuDmdPosition; }
  // Hides the multi-table overlays: "plane_multi_text", "multi_bg_line",
  // "split_line", the arrows, the video-chat windows and the player planes.
  void HideMultiTableGUI();
  const Gui& gui() const { return m_gui; }
  // The resume countdown's number textures ("<gui path>gui_counter_N.rvt",
  // N = 1 to 3; null before the table's initialisation or when not loaded).
  Rv::Texture* counterTexture(s32 i) const { return m_counterTextures[i].get(); }
  // Their files' entries in the table's load.
  Rv::Loadable& counterFile(s32 i) { return m_counterFiles[i]; }
  void ShowTableGUI() { m_tableGuiVisible = true; }
  void HideTableGUI() { m_tableGuiVisible = false; }
  bool tableGuiVisible() const { return m_tableGuiVisible; }
  // The playfield's detail-level nodes: names ending in "_LOW" and "_HIGH".
  const Rv::DynamicArray<Rv::Fp::Space*>& lowDetailNodes() const { return m_lowNodes; }
  const Rv::DynamicArray<Rv::Fp::Space*>& highDetailNodes() const { return m_highNodes; }
  u32 arcadeFxFlags() override;

  // --- TableHostServices.
  Physics::Scene& scene() override { return m_scene; }
  void addModelRepository(const Rv::PureString& name) override;
  void add(const Rv::PureString& modelName, Physics::Ball& ball) override;
  bool add(const Rv::PureString& nodeName, Physics::RigidBody& body) override { return addBody(nodeName, body); }
  bool add(const Rv::PureString& nodeName, Physics::ResponsiveRigidBody& body) override {
    return addBody(nodeName, body);
  }
  bool add(const Rv::PureString& nodeName, Physics::Sensor& sensor) override;
  bool add(const Rv::PureString& nodeName, Physics::WireSensor& sensor) override;
  void attachBallToSpline(s32 ball, const Rv::PureString& spline) override;
  void detachBallFromSpline(s32 ball) override;

  // --- What the host holds.
  TableInfo* info() const { return m_info; }
  // The table's description names nodes that must not reflect: then its
  // balls reflect whole (else only their nodes with user flag 1).
  bool hidesNodesFromMirror() const;
  const Rv::String& path() const { return m_path; }
  bool isMultiTable() const { return m_multiTable; }
  AppModel& playfield() { return m_playfield; }
  HostModel& scoreModel() { return m_scoreModel; }
  Rv::Fp::Model& trophyModel() { return m_trophyModel; }
  HostModel& guiModel() { return m_guiModel; }
  Rv::Fp::Animation& trophyAnimation() { return m_trophyAnimation; }
  DataRepository& dataRepository() { return m_master ? m_master->m_data : m_data; }
  // The node's collidable (null for none).
  Physics::Collidable* collidableOf(const Rv::Fp::Space& node) const;
  const Rv::DynamicArray<Physics::Collidable*>& collidables() const { return m_collidables; }
  const Rv::DynamicArray<Physics::BallSpline*>& splines() const { return m_splines; }
  const Rv::DynamicArray<Physics::RigidBody*>& staticBodies() const { return m_staticBodies; }
  const Rv::DynamicArray<Physics::RigidBodyBase*>& rigidBodies() const { return m_rigidBodies; }
  const Rv::DynamicArray<Physics::Sensor*>& sensors() const { return m_sensors; }
  const Rv::DynamicArray<Rv::Fp::Model*>& ballModels() const { return m_ballModels; }
  s32 ballAttachmentCount() const { return m_attachCount; }
  const BallAttachNode& ballAttachment(s32 i) const { return m_attachments[i]; }
  s32 scorePopupCount() const { return m_popupCount; }
  const Score3dNode& scorePopup(s32 i) const { return m_popups[i]; }
  float shakePhase() const { return m_shakePhase; }
  const Rv::Vector3_float& tilt() const { return m_tilt; }
  s32 trophyShown() const { return m_trophyShown; }
  s32 trophyCount() const { return m_trophies.count(); }
  s32 delayedPauseValue() const { return m_pauseValue; }
  float delayedPauseFade() const { return m_pauseFade; }
  s32 operatorMenuMode() const { return m_opMenuMode; }
  u32 frameNumber() const { return m_frame; }
  u32 earnedAchievements() const { return m_earned; }

  // --- Debug keys: the names the table's debug keys registered under (one
  // entry per registration, in order; equal names get entries of their
  // own) and the index of the key pressed now (-1: none). When the
  // environment drives the debug keys, every frame sets the index to the
  // first entry named as the key it reports held (-1 for none).
  s32 addDebugKeyName(const Rv::PureString& name);
  const Rv::DynamicArray<Rv::String>& debugKeyNames() const { return m_debugKeyNames; }
  s32 findDebugKey(const Rv::PureString& name) const;
  s32 pressedDebugKey() const { return m_pressedDebugKey; }
  void setPressedDebugKey(s32 index) { m_pressedDebugKey = index; }
  void pollDebugKey();
  // The operator menu's dot-matrix size and position on the HUD (-1: the
  // layout's own position).
  TableEnvironment& environment() { return m_env; }

  // --- The table state stream (TableState.h).
  void getState(Rv::OutputStream& out) { saveState(out); }
  // Sections 1 to 10; the playing table adds its fields.
  virtual void saveState(Rv::OutputStream& out);
  // What loadState does with a stream it refuses.
  enum class Refused { kPutBack, kLeave };
  // Reads a stream of that version; false when the stream is refused, and
  // then the table as it was (kPutBack, which keeps a copy of the state
  // before reading) or as far as it was read (kLeave: the caller resets
  // it). With a length of 0 or more, a stream that holds more than the
  // state is refused too.
  bool loadState(Rv::InputStream& in, s32 version, s64 length = -1, Refused refused = Refused::kPutBack);
  void setStateParts(TableStateParts* parts) { m_stateParts = parts ? parts : &m_noStateParts; }
  // The picture-in-picture view: a playfield camera node (found by name;
  // false for a missing one) and its mode (1 on).
  bool setPipCamera(const Rv::PureString& name);
  void setPipMode(u8 mode) { m_pipMode = mode; }
  u8 pipCameraMode() const { return m_pipMode; }
  Rv::Fp::Space* pipCamera() const { return m_pipCamera; }
  // The picture-in-picture field of the profile's HUD layout word (0 none).
  s32 pipMode() { return s32((m_env.hudLayout() >> 12) & 3u); }
  // Whether a frame renders the picture-in-picture view: never in stereo;
  // else with the view on, a game type other than two tables online, the
  // display's off-screen frame buffer and a HUD layout that shows it.
  bool wouldRenderPip(bool stereo, bool offscreenBuffer);
  const Rv::DynamicArray<Toy*>& toys() const { return m_toys; }
  const Rv::DynamicArray<Processable*>& lamps() const { return m_lamps; }

  // --- The view's camera (TableCamera.h): the modes the table's camera
  // objects choose, over the playfield's camera nodes; false (the mode as it
  // was) when a named node is missing. The single-ball and six-axis modes
  // take five names: the centre, the lower and upper limit of the followed
  // range, the camera at the lower and at the upper limit.
  bool setFixedCameraMode(const Rv::PureString& name, bool immediate);
  bool setSingleBallCameraMode(s32 ball, const Rv::PureString* names, bool immediate);
  bool setSixaxisCameraMode(const Rv::PureString* names);
  void setPipOff() { m_pipMode = 0; }
  // The wanted camera of the current mode.
  bool calculateCamera(TableCamera::Parameters& out);
  TableCamera& camera() { return m_camera; }
  // The view's full-screen flag (the pause menu's table viewport).
  void setFullScreenView(bool on) { m_fullScreenView = on; }
  // The dot-matrix size (1 to 3): the HUD layout's, the table's override
  // when nonzero, at most 2 unless large sizes are allowed, the operator
  // menu's (3) while its mode is on; the position: the layout's, or the
  // operator menu's while its mode is on and it is 0 or more.
  s32 GetDMSize();
  s32 GetDMPos();
  void setDmdSizeOverride(s32 size) { m_dmdSizeOverride = size; }
  void setLargeDmdAllowed(bool on) { m_largeDmdAllowed = on; }
  bool largeDmdAllowed() const { return m_largeDmdAllowed; }
  s32 deviceOrientation() const { return m_orientation; }

  // The physics' view of the playfield node of that name (made once per
  // node); null when the playfield has no such node.
  Physics::SceneNode* findSceneNode(const Rv::PureString& name);

  // The first data fault of the table's load (failed: none yet).
  bool loadFailed() const { return !m_failure.isEmpty(); }
  const Rv::String& loadFailure() const { return m_failure; }

  // Told each phase of the frame's physics step (Physics/PhysicsStep.h);
  // none by default. Tests record the phases, benchmarks time them.
  void setStepObserver(Physics::StepObserver* observer) { m_stepObserver = observer; }

 protected:
  // Reads sections 1 to 10 (the playing table: and its fields); a refused
  // stream throws Rv::LoadError.
  virtual void readState(Rv::InputStream& in, s32 version);

  // A must-exist playfield node; null (and a load failure) when missing.
  Rv::Fp::Space* requireNode(const Rv::PureString& name, const char* what);
  // A node of the GUI or score model: null when missing, which fails the
  // table's load when the model was read and the node must exist.
  Rv::Fp::Space* hostNode(const HostModel& model, const Rv::PureString& name, bool required);
  void findGuiNodes();
  // The node's renderable, a copy of its own when other nodes show it too.
  Rv::Fp::Renderable* ownRenderable(Rv::Fp::Space& node);
  // The ball model's (or playfield's) materials with "topLeft" and
  // "bottomRight" parameters take the playfield's corners.
  void setCorners(const Rv::Fp::Model& model);
  void fail(const Rv::PureString& what, const Rv::PureString& name);
  // The node's scene-node view for the physics (made once per node).
  Physics::SceneNode* sceneNode(Rv::Fp::Space& node);
  bool bindBody(const Rv::PureString& name, Physics::RigidBodyBase& body);
  void processShake(float dt);

  TableInfo* m_info;
  // With reflections on and a description naming nodes that must not
  // reflect: every playfield node gets user flag 1, and those nodes (and
  // "hideMirror"), with their children, lose it.
  void markReflectingNodes();
  TableEnvironment& m_env;
  Rv::LoadRepository* m_loads = nullptr;  // the table's load
  bool m_multiTable;
  DataRepository m_data;
  Rv::String m_path;
  Table* m_master = nullptr;

  Rv::DynamicArray<Rv::Fp::Model*> m_ballModels;
  AppModel m_playfield;
  HostModel m_scoreModel;
  HostModel m_guiModel;
  Rv::Fp::Model m_trophyModel;
  Gui m_gui;
  // The countdown: the numbers' files and textures, the plane's
  // material, its texture and fade parameters and its own texture.
  CounterTexture m_counterFiles[3];
  Rv::SharedPointer<Rv::Texture> m_counterTextures[3];
  Rv::EffectMaterial* m_counterMaterial = nullptr;
  s32 m_counterSampler = -1;
  s32 m_counterAlpha = -1;
  Rv::SharedPointer<Rv::Texture> m_counterMain;
  s32 m_counterShown = 0;
  // The player planes' own materials and the ones they had.
  Rv::SharedPointer<Rv::Material> m_playerMaterials[kPlayers];
  Rv::Material* m_playerOriginals[kPlayers] = {};
  Rv::Fp::Animation m_trophyAnimation;
  Rv::Fp::AnimationInstance m_trophyInstance;
  Rv::Fp::AnimationIterator m_trophyIterator;
  float m_trophyTime = 0.0f;

  Physics::Scene m_scene;
  Physics::StepObserver* m_stepObserver = nullptr;

  Rv::DynamicArray<Rv::Fp::Space*> m_trophies;
  s32 m_trophyShown = -1;

  struct AnimationPlayerNode {
    AnimationPlayer* player = nullptr;  // owned
    s32 ball = -1;                      // -1: the playfield
  };
  Rv::DynamicArray<AnimationPlayerNode> m_players;
  Rv::DynamicArray<AnimationPlayer*> m_finishedPlayers;
  // The stamp of the next move of this table's players.
  s32 m_playerStamps = 0;

  Rv::DynamicArray<Processable*> m_lamps;
  // The lamps' private materials.
  Rv::DynamicArray<Rv::SharedPointer<Rv::Material>> m_lampMaterials;
  Rv::DynamicArray<Physics::Sensor*> m_sensors;
  Rv::DynamicArray<Physics::WireSensor*> m_wireSensors;
  Rv::DynamicArray<Physics::Collidable*> m_collidables;  // owned (shared by a second table)
  Rv::DynamicArray<Physics::BallSpline*> m_splines;       // owned
  Rv::DynamicArray<Physics::RigidBody*> m_staticBodies;   // owned
  Rv::DynamicArray<Physics::RigidBodyBase*> m_rigidBodies;
  Rv::DynamicArray<Toy*> m_toys;
  Rv::UploadRepository m_ownUploads;
  Rv::UploadRepository* m_uploads = &m_ownUploads;
  // Scene-node views of playfield and ball-model nodes, owned.
  Rv::DynamicArray<ScenePhysics::ModelSceneNode*> m_sceneNodes;
  Rv::DynamicArray<ScenePhysics::ModelParticleEmitter*> m_emitters;

  Rv::DynamicArray<Rv::Fp::Space*> m_lowNodes;
  Rv::DynamicArray<Rv::Fp::Space*> m_highNodes;
  bool m_tableGuiVisible = true;
  s32 m_opMenuMode = 0;
  s32 m_opMenuDmdSize = 3;
  s32 m_opMenuDmdPosition = -1;
  s32 m_pauseValue = -1;
  Rv::DynamicArray<Rv::String> m_debugKeyNames;
  s32 m_pressedDebugKey = -1;
  float m_pauseFade = 1.0f;

  float m_shakePhase = -1.0f;
  float m_shakeX = 0.0f;
  float m_shakeZ = 0.0f;
  Rv::Vector3_float m_shakeOffset;
  Rv::Vector3_float m_shakeVelocity;
  Rv::Fp::Space* m_gravityNode = nullptr;
  u8 m_frozen = 0;
  Rv::Vector3_float m_tilt;
  s32 m_orientation = 0;

  BallAttachNode m_attachments[kMaxBallAttachments];
  s32 m_attachCount = 0;
  Score3dNode m_popups[kMaxScorePopups];
  s32 m_popupCount = 0;

  TableStateParts m_noStateParts;
  TableStateParts* m_stateParts = &m_noStateParts;
  u8 m_pipMode = 0;
  Rv::Fp::Space* m_pipCamera = nullptr;
  TableCamera m_camera;
  bool m_fullScreenView = false;
  s32 m_dmdSizeOverride = 0;
  bool m_largeDmdAllowed = false;
  TableCamera::Inputs cameraInputs() const;

  s32 m_music = -1;
  u32 m_musicFrame = 0;
  u32 m_frame = 0;
  u32 m_earned = 0;
  bool m_initialized = false;
  Rv::String m_failure;
};

}  // namespace Table
