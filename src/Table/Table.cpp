/*
 * Hosts one pinball table: it loads the models, ties their nodes to physics shapes, bodies, lamps
 * and toys, and steps everything once a frame. addToLoadRepository opens the load, load receives
 * the physics data of single nodes, and the add methods register game objects by node name.
 * initialize then binds what was loaded, postInitialize prepares the countdown, and each frame
 * runs preProcess, process and postProcess. Two app slots link a node to the table's lists: slot 0
 * to its collidable, slot 1 to its scene view, both as index + 1. Load faults go through fail.
 */
#include "Table/Table.h"

#include "Table/Rozir.h"

#include "Physics/PhysicsMesh.h"
#include "Physics/PhysicsSphere.h"

#include "rv/InputStream.h"
#include "rv/Matrix3x4.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/graphics/TextureLoaders.h"
#include "rv/scene/EffectElement.h"
#include "rv/scene/Processable.h"
#include "rv/scene/Mesh.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/SpecialNodes.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/Transformable_LineStrips3.h"
#include "rv/scene/Transformable_Mesh.h"
#include "rv/scene/Transformable_Sphere.h"

#include <cmath>

namespace Table {

Rv::Log log_table(Rv::log, "table", Rv::logNotice);
// The table constructor reads this, and both 1 and -1 make a multi-table game, so it must be set
// before a table is built.
s32 gameType = 0;

namespace {

constexpr float kPi = 3.14159265358979323846f;
// The fixed gravity: 9.81 m/s^2 tilted 6.5 degrees from -y toward +z.
const Rv::Vector3_float kGravity(0.0f, -9.74694f, 1.1105233f);

Rv::Fp::Transformable* transformable(Rv::Fp::Space& node) { return dynamic_cast<Rv::Fp::Transformable*>(&node); }

// Every node of the subtree, parents first.
template <class F>
void forEachNode(Rv::Fp::Space* node, F&& f) {
  for (; node; node = node->nextSibling()) {
    f(*node);
    forEachNode(node->firstChild(), f);
  }
}

// The parameter of that name and kind (negative: any), or -1.
s32 findParameter(const Rv::EffectMaterial& material, const char* name, s32 kind) {
  // The first match wins. Callers must test for -1 before they use the result as a parameter
  // index.
  for (s32 p = 0; p < material.parameters.count(); ++p) {
    const Rv::EffectMaterial::Parameter& parameter = material.parameters[p];
    if (parameter.name.view() == Rv::PureString(name) && (kind < 0 || s32(parameter.type) == kind)) return p;
  }
  return -1;
}

// The world position of the playfield's corner node; false when there is
// none.
bool cornerPosition(const Rv::Fp::Model& playfield, const char* name, Rv::Point3_float& out) {
  Rv::Fp::Space* node = playfield.findSpaceByName(Rv::PureString(name));
  if (!node) return false;
  out = node->getWorldMatrix().getTranslation();
  return true;
}

}  // namespace

bool HostModel::loadableLoad(const Rv::PureString& name, Rv::InputStream& stream, Rv::LoadEvents* events) {
  // Cleared before the read, so that a load that does not finish leaves the model marked as
  // unread. hostNode reports a missing node only for a model marked as read.
  m_read = false;
  m_read = Rv::Fp::Model::loadableLoad(name, stream, events);
  return m_read;
}

void HostModel::loadableDestroy() {
  m_read = false;
  Rv::Fp::Model::loadableDestroy();
}

bool CounterTexture::loadableLoad(const Rv::PureString& name, Rv::InputStream& stream, Rv::LoadEvents*) {
  // The old texture goes first, so a refused file leaves no texture at all, and the countdown then
  // treats that number as not loaded.
  m_texture.reset();
  const char* error = nullptr;
  Rv::Texture* texture = Rv::BitmapLoader::sloadTexture(stream, nullptr, nullptr, &error);
  if (!texture) {
    log_table.write(Rv::logError, "the countdown's texture %n is refused: %n", name,
                    Rv::PureString(error ? error : "not a texture"));
    return false;
  }
  texture->m_name.set(name);
  m_texture = texture;
  Rv::bitmapRepository.add(*texture, false);
  return true;
}

bool AppModel::loadableLoad(const Rv::PureString& name, Rv::InputStream& stream, Rv::LoadEvents* events) {
  m_read = false;
  loadWithHeader(name, stream, owner, events);
  m_read = true;
  return true;
}

// --- Construction.

Table::Table(TableInfo* info, TableEnvironment& environment)
    : m_info(info), m_env(environment), m_multiTable(gameType == 1 || gameType == -1) {
  // The playfield's node kinds (meshes, spheres, line strips) are linked in
  // with the table.
  if (!Rv::ForceLink::meshes || !Rv::ForceLink::specialNodes) log_table.write(Rv::logError, "node kinds missing");
  // Without a table info the path stays empty and file names are used as they are given.
  if (info) m_path.set(info->basePath);
  m_scene.setSubStep(kSubStep);
  m_scene.setIterationCounts(3, 3, 3);
  m_scene.setGravity(kGravity);
  m_playfield.owner = this;
}

Table::~Table() {
  // The table owns the bodies it made in initialize, its splines, emitters, scene views and
  // animation players. Bodies, lamps, sensors and toys registered by others are held by plain
  // pointer and are not deleted here.
  for (Physics::RigidBody* body : m_staticBodies) delete body;
  for (Physics::BallSpline* spline : m_splines) delete spline;
  // A second table shares the master's collidables.
  if (!m_master) {
    for (Physics::Collidable* shape : m_collidables) delete shape;
  }
  for (ScenePhysics::ModelParticleEmitter* emitter : m_emitters) delete emitter;
  for (ScenePhysics::ModelSceneNode* node : m_sceneNodes) delete node;
  for (AnimationPlayerNode& node : m_players) delete node.player;
  // Toys may outlive the table. Without this a toy's destructor would call remove on a table that
  // is gone.
  for (Toy* toy : m_toys) toy->forgetOwner();
  for (s32 p = 0; p < kPlayers; ++p) {
    Rv::Fp::Space* plane = m_gui.playerPlane[p];
    // A plane is put back only if it was given its own material, that is, when an original was
    // recorded for it in findGuiNodes.
    if (!m_playerOriginals[p] || !plane || !plane->renderable()) continue;
    plane->renderable()->surface(0)->setMaterial(*m_playerOriginals[p]);
  }
}

// --- Loading.

void Table::addToLoadRepository(Rv::LoadRepository& loads, const Rv::PureString& tableModel,
                                const Rv::PureString& scoreModel, const Rv::PureString& guiPath) {
  m_playfield.owner = this;
  // Kept until initialize clears it. In between, engine objects can queue models and animations by
  // name alone; outside that window such requests fail.
  m_loads = &loads;
  Rv::String name;
  // A table with a master gets its playfield, score and trophy models by copying in
  // cloneFromMasterTable, so it queues just the GUI files.
  if (!m_master) {
    name.format("%n%n", m_path, tableModel);
    loads.add(name, m_playfield);
    name.format("%n%n", m_path, scoreModel);
    loads.add(name, m_scoreModel);
    name.format("%ntrophy.rvm", m_path);
    loads.add(name, m_trophyModel);
    name.format("%ntrophy.rva", m_path);
    loads.add(name, m_trophyAnimation);
  }
  name.format("%ntablegui.rvm", guiPath);
  loads.add(name, m_guiModel);
  // The countdown's numbers load with the models' textures; they go up
  // with the table's uploads.
  for (s32 i = 0; i < 3; ++i) {
    // The files count from 1 and the array from 0: the texture for the number 3 sits in
    // m_counterFiles[2].
    name.format("%ngui_counter_%n.rvt", guiPath, i + 1);
    loads.add(name, m_counterFiles[i]);
  }
}

void Table::load(Rv::Fp::Space& node, int size, Rv::InputStream& stream) {
  // A node without physics data has nothing to read, so the stream must not be touched.
  if (size == 0) return;
  if (node.isKindOf<Rv::Fp::Transformable_Mesh>()) {
    // Owned before it reads, so that a refused mesh is released with the
    // table.
    auto* mesh = new Physics::Mesh;
    m_collidables.add(mesh);
    mesh->load(stream);
    // The slot takes the count after the add, which is the index + 1: the first shape gets 1, and
    // 0 stays free to mean that the node has no shape.
    node.setAppSlot(0, u32(m_collidables.count()));
    return;
  }
  // For a sphere and for line strips the stream starts with a material number, while a mesh reads
  // its whole record itself. This read must therefore stay after the mesh branch.
  const s32 material = stream.fread_be_s32();
  if (node.isKindOf<Rv::Fp::Transformable_Sphere>()) {
    const float radius = static_cast<Rv::Fp::Transformable_Sphere&>(node).radius;
    m_collidables.add(new Physics::Sphere(radius, material));
    node.setAppSlot(0, u32(m_collidables.count()));
    return;
  }
  if (node.isKindOf<Rv::Fp::Transformable_LineStrips3>()) {
    const auto& strips = static_cast<Rv::Fp::Transformable_LineStrips3&>(node).strips;
    // Only the first strip is used. Fewer than two points make no segment, so no spline is
    // created.
    if (strips.count() == 0 || strips[0].points.count() < 2) return;
    const auto& points = strips[0].points;
    auto* spline = new Physics::BallSpline;
    m_splines.add(spline);
    // Each pair of neighbouring points makes one segment, so 5 points give 4. The points are in
    // the node's own space, and m_node supplies the place of that node.
    for (s32 i = 1; i < points.count(); ++i) spline->addSegment(points[i - 1], points[i]);
    spline->m_material = material;
    spline->m_name.set(node.name().view());
    spline->m_node = sceneNode(node);
    m_scene.add(*spline);
  }
}

ModelRepository& Table::addModelRepository(Rv::LoadRepository& loads, const Rv::PureString& name) {
  Rv::String full;
  full.format("%n%n", m_path, name);
  return dataRepository().addModelRepository(loads, full);
}

Rv::Fp::Animation& Table::addAnimation(Rv::LoadRepository& loads, const Rv::PureString& name) {
  Rv::String full;
  full.format("%n%n.rva", m_path, name);
  return dataRepository().addAnimation(loads, full);
}

void Table::addModelRepository(const Rv::PureString& name) {
  // The engine's objects name their models while the engine adds its
  // resources, right after the table's own (addToLoadRepository).
  if (!m_loads) {
    fail("a model repository is asked for before the table's load:", name);
    return;
  }
  addModelRepository(*m_loads, name);
}

void Table::cloneFromMasterTable() {
  // Does nothing for a table that has no master. The master must be loaded by now, since its
  // nodes, shapes and splines are read here.
  if (!m_master) return;
  m_master->m_playfield.copyTo(m_playfield, 7, true);
  m_master->m_scoreModel.copyTo(m_scoreModel, 7, true);
  m_scoreModel.setRead(m_master->m_scoreModel.read());
  m_master->m_trophyModel.copyTo(m_trophyModel, 7, true);
  // Collidables are shared: each node takes the master's node's at the same
  // index (the copy's app slots already say so).
  const auto& mine = m_playfield.spaces();
  const auto& theirs = m_master->m_playfield.spaces();
  for (s32 i = 0; i < mine.count() && i < theirs.count(); ++i) mine[i]->setAppSlot(0, theirs[i]->appSlot(0));
  m_collidables.reserve(m_master->m_collidables.count());
  // Just the pointers are copied, in the master's order, so the slot numbers taken over above stay
  // valid. The master still owns the shapes, so this table must not use them once the master is
  // destroyed.
  for (Physics::Collidable* shape : m_master->m_collidables) m_collidables.add(shape);
  for (Physics::BallSpline* theirSpline : m_master->m_splines) {
    // The master's splines sit at views of its playfield nodes.
    s32 index = -1;
    const auto* view = static_cast<const ScenePhysics::ModelSceneNode*>(theirSpline->m_node);
    for (s32 i = 0; view && i < theirs.count(); ++i) {
      // The node is found by identity and not by name. Its position in the master's list then
      // picks the matching node in this table's copy, which relies on both lists having the same
      // order.
      if (&view->space() == theirs[i]) {
        index = i;
        break;
      }
    }
    auto* spline = new Physics::BallSpline;
    m_splines.add(spline);
    // Segments are copied, while the node must be this table's own; a view of the master's node
    // would tie the spline to the wrong playfield.
    spline->m_segments = theirSpline->m_segments;
    spline->m_material = theirSpline->m_material;
    spline->m_name.set(theirSpline->m_name);
    if (index >= 0 && index < mine.count()) spline->m_node = sceneNode(*mine[index]);
    m_scene.add(*spline);
  }
}

// --- Lookups and faults.

void Table::fail(const Rv::PureString& what, const Rv::PureString& name) {
  Rv::String message;
  message.format("%n \"%n\"", what, name);
  log_table.write(Rv::logError, "the table cannot load: %n", message);
  // Every fault is logged, but the first one is kept as the failure, since later ones are often
  // its consequences.
  if (m_failure.isEmpty()) m_failure.set(message);
}

Rv::Fp::Space* Table::requireNode(const Rv::PureString& name, const char* what) {
  Rv::Fp::Space* node = m_playfield.findSpaceByName(name);
  if (!node) fail(Rv::PureString(what), name);
  return node;
}

Rv::Fp::Space* Table::hostNode(const HostModel& model, const Rv::PureString& name, bool required) {
  Rv::Fp::Space* node = model.findSpaceByName(name);
  // A model that was not read has no nodes to offer, so a missing node is reported only when the
  // model itself was read. An optional node just gives null.
  if (!node && required && model.read()) {
    fail(&model == &m_guiModel ? Rv::PureString("the table GUI has no node") : Rv::PureString("the score model has no node"),
         name);
  }
  return node;
}

void Table::findGuiNodes() {
  // All pointers are cleared first, so that a lookup that fails now cannot leave a node from an
  // earlier run behind.
  m_gui = Gui();
  auto find = [this](const char* name, bool required = false) {
    return hostNode(m_guiModel, Rv::PureString(name), required);
  };
  m_gui.dotMatrix = find("dotMatrix", true);
  m_gui.dmxBack = find("dmx_back");
  m_gui.pip = find("PiP");
  m_gui.pipDrc = find("PiP_DRC");
  m_gui.multiBgLine = find("multi_bg_line");
  m_gui.planeMultiText = find("plane_multi_text");
  static const char* const kArrows[4] = {"multi_arrow_red", "multi_arrow_green", "multi_arrow_blue",
                                         "multi_arrow_yellow"};
  for (s32 i = 0; i < 4; ++i) m_gui.arrows[i] = find(kArrows[i]);
  m_gui.splitLine = find("split_line");
  m_gui.iconCam = find("icon_cam");
  m_gui.iconPause = find("icon_pause");
  m_gui.counter = find("rectangle_counter", true);
  Rv::String name;
  for (s32 i = 0; i < kPlayers; ++i) {
    name.format("videochat%n", i);
    m_gui.videochat[i] = hostNode(m_guiModel, name, false);
    name.format("p%n_tl", i + 1);
    m_gui.playerTopLeft[i] = hostNode(m_guiModel, name, false);
    name.format("p%n_br", i + 1);
    m_gui.playerBottomRight[i] = hostNode(m_guiModel, name, false);
    name.format("p%n_plane", i + 1);
    m_gui.playerPlane[i] = hostNode(m_guiModel, name, false);
  }
  m_gui.launch = find("dummy_icon_launch");
  m_gui.nudgeLeft = find("dummy_nudge_left");
  m_gui.nudgeRight = find("dummy_nudge_right");

  // Hidden until the view or a multi-table game shows them.
  auto hide = [](Rv::Fp::Space* node) {
    if (node) node->setVisible(false);
  };
  for (Rv::Fp::Space* node : m_gui.arrows) hide(node);
  for (Rv::Fp::Space* node : m_gui.videochat) hide(node);
  hide(m_gui.multiBgLine);
  hide(m_gui.planeMultiText);
  static const char* const kIcons[] = {"icon_cam_select", "icon_pause_select", "icon_left", "icon_right",
                                       "icon_ok",         "icon_cancel",       "icon_cam",  "icon_pause"};
  for (const char* icon : kIcons) hide(find(icon));

  // The player planes show textures of their own: each gets a material of
  // its own (uploaded with the GUI model), the model's back at the end.
  for (s32 p = 0; p < kPlayers; ++p) {
    Rv::Fp::Space* plane = m_gui.playerPlane[p];
    // The test for an existing material comes before ownRenderable, so a second initialization
    // neither clones the mesh nor the material again, and the recorded original stays the model's.
    Rv::Fp::Renderable* renderable = plane && !m_playerMaterials[p] ? ownRenderable(*plane) : nullptr;
    if (!renderable || renderable->nSurfaces() == 0) continue;
    Rv::Fp::RenderableSurface& surface = *renderable->surface(0);
    Rv::Material* original = surface.material();
    Rv::Material* copy = original ? original->clone() : nullptr;
    if (!copy) continue;
    m_playerMaterials[p] = Rv::SharedPointer<Rv::Material>(copy);
    m_playerOriginals[p] = original;
    Rv::materialRepository.add(*copy, false);
    surface.setMaterial(*copy);
  }

  // The score model's glyphs "Text00" to "Text11".
  for (s32 i = 0; i < 12; ++i) {
    name.format("Text%n", Rv::fs32(2, Rv::alignZeros, i));
    // The result is not kept: the call is made so that a missing glyph is reported while loading.
    hostNode(m_scoreModel, name, true);
  }

  // The countdown's numbers, loaded with the models' textures.
  for (s32 i = 0; i < 3; ++i) m_counterTextures[i] = m_counterFiles[i].texture();
}

void Table::HideMultiTableGUI() {
  auto hide = [](Rv::Fp::Space* node) {
    if (node) node->setVisible(false);
  };
  hide(m_gui.planeMultiText);
  hide(m_gui.multiBgLine);
  hide(m_gui.splitLine);
  for (Rv::Fp::Space* node : m_gui.arrows) hide(node);
  for (Rv::Fp::Space* node : m_gui.videochat) hide(node);
  for (Rv::Fp::Space* node : m_gui.playerPlane) hide(node);
}

void Table::setCorners(const Rv::Fp::Model& model) {
  Rv::Point3_float topLeft, bottomRight;
  // Both corners are needed; if one is missing no material is touched.
  if (!cornerPosition(m_playfield, "playfieldTopLeft", topLeft) ||
      !cornerPosition(m_playfield, "playfieldBottomRight", bottomRight)) {
    return;
  }
  for (Rv::Fp::RenderableSurface* surface : model.surfaces()) {
    auto* material = dynamic_cast<Rv::EffectMaterial*>(surface ? surface->material() : nullptr);
    if (!material) continue;
    // animatableSet marks the material changed when a value changes.
    const s32 tl = findParameter(*material, "topLeft", -1);
    // The two parameters are independent, so a material that has just one of them still gets that
    // one.
    if (tl >= 0) material->animatableSet(tl, topLeft);
    const s32 br = findParameter(*material, "bottomRight", -1);
    if (br >= 0) material->animatableSet(br, bottomRight);
  }
}

Physics::Collidable* Table::collidableOf(const Rv::Fp::Space& node) const {
  const u32 slot = node.appSlot(0);
  // Turns the slot back into an index: slot 1 is m_collidables[0]. Zero, or a number beyond the
  // list, gives null.
  return slot && s32(slot) <= m_collidables.count() ? m_collidables[s32(slot) - 1] : nullptr;
}

Physics::SceneNode* Table::findSceneNode(const Rv::PureString& name) {
  Rv::Fp::Space* node = m_playfield.findSpaceByName(name);
  return node ? sceneNode(*node) : nullptr;
}

Physics::SceneNode* Table::sceneNode(Rv::Fp::Space& node) {
  // Slot 1 holds the view's index + 1; a model copy carries its source's
  // slots, so the view is checked to be this node's.
  const u32 slot = node.appSlot(1);
  if (slot && s32(slot) <= m_sceneNodes.count() && &m_sceneNodes[s32(slot) - 1]->space() == &node) {
    return m_sceneNodes[s32(slot) - 1];
  }
  // Views are made on first use, so bodies, sensors and splines placed on one node share a single
  // view. The table owns it, and the slot lets the next call find it without a search.
  m_sceneNodes.add(new ScenePhysics::ModelSceneNode(node));
  node.setAppSlot(1, u32(m_sceneNodes.count()));
  return m_sceneNodes[m_sceneNodes.count() - 1];
}

// --- Registration.

bool Table::bindBody(const Rv::PureString& name, Physics::RigidBodyBase& body) {
  Rv::Fp::Space* node = requireNode(name, "no playfield node for a body:");
  if (!node) return false;
  // The body starts at the node's place in the world and at rest.
  body.m_matrix = Rv::Matrix3x4c_float(node->getWorldMatrix());
  body.m_velocity = Rv::Vector3_float();
  body.m_angularVelocity = Rv::Vector3_float();
  body.m_additionalVelocity = Rv::Vector3_float();
  if (Physics::Collidable* shape = collidableOf(*node)) body.setCollidable(*shape);
  // The shape now belongs to this body. If the slot stayed set, initialize would also build a
  // static body from it, and the table would have two solids in one place.
  node->setAppSlot(0, 0);
  body.setNode(sceneNode(*node));
  m_rigidBodies.add(&body);
  return true;
}

bool Table::addBody(const Rv::PureString& name, Physics::RigidBody& body) {
  // The scene takes the body only after it has been bound, because the scene should find its
  // matrix, shape and node filled in.
  return bindBody(name, body) && m_scene.add(body);
}
bool Table::addBody(const Rv::PureString& name, Physics::ProcessableRigidBody& body) {
  return bindBody(name, body) && m_scene.add(body);
}
bool Table::addBody(const Rv::PureString& name, Physics::ResponsiveRigidBody& body) {
  return bindBody(name, body) && m_scene.add(body);
}
bool Table::addBody(const Rv::PureString& name, Physics::Effector& body) {
  if (!bindBody(name, body)) return false;
  m_scene.add(body);
  return true;
}

bool Table::add(const Rv::PureString& nodeName, Physics::Sensor& sensor) {
  Rv::Fp::Space* node = requireNode(nodeName, "no playfield node for a sensor:");
  if (!node) return false;
  Physics::Collidable* shape = collidableOf(*node);
  if (!shape) return false;
  sensor.setCollidable(*shape);
  // As in bindBody, the slot is emptied so that initialize does not turn the sensor's shape into a
  // solid static body.
  node->setAppSlot(0, 0);
  sensor.setNode(sceneNode(*node));
  m_scene.add(sensor);
  m_sensors.add(&sensor);
  return true;
}

bool Table::add(const Rv::PureString& nodeName, Physics::WireSensor& sensor) {
  Rv::Fp::Space* node = requireNode(nodeName, "no playfield node for a wire sensor:");
  if (!node) return false;
  // A wire sensor takes no collidable, just the node's transform, so the node's shape slot is left
  // alone.
  sensor.setTransformable(*sceneNode(*node));
  m_scene.add(sensor);
  m_wireSensors.add(&sensor);
  return true;
}

bool Table::add(const Rv::PureString& name, Physics::PointMagnet& magnet) {
  Rv::Fp::Space* node = requireNode(name, "no playfield node for a magnet:");
  if (!node) return false;
  magnet.m_node = sceneNode(*node);
  m_scene.add(magnet);
  return true;
}

void Table::add(const Rv::PureString& modelName, Physics::Ball& ball) {
  Rv::String full;
  full.format("%n%n", m_path, modelName);
  // The repository must have been added under the same full name, table path plus model name,
  // through addModelRepository.
  ModelRepository* repository = dataRepository().findModelRepository(full);
  if (!repository) {
    fail("no ball model was added by the name", full);
    return;
  }
  RModel& model = repository->getAnUnused();
  setCorners(model);
  // Balls and their models are registered in step: an animation player made for ball i later looks
  // for its model at index i here, so the order of these calls matters.
  m_ballModels.add(&model);
  m_scene.add(ball);
  // The ball's nodes: "ball" (else the root) and "shadow"; its particle
  // emitters, in model order, in the speed-emitter slots.
  Rv::Fp::Space* ballNode = model.findSpaceByName("ball");
  if (!ballNode) ballNode = model.root();
  if (ballNode) ball.m_modelNode = sceneNode(*ballNode);
  if (Rv::Fp::Space* shadow = model.findSpaceByName("shadow")) ball.m_shadowNode = sceneNode(*shadow);
  s32 slot = 0;
  for (Rv::Fp::Space* node : model.spaces()) {
    auto* element = dynamic_cast<Rv::Fp::EffectElement_ParticleEmitter*>(node);
    // Nodes that are not particle emitters are passed over without using a slot, and emitters
    // beyond kSpeedEmitterSlots are ignored.
    if (!element || slot >= Physics::Ball::kSpeedEmitterSlots) continue;
    auto* emitter = new ScenePhysics::ModelParticleEmitter(*element);
    m_emitters.add(emitter);
    ball.m_speedEmitters[slot].emitter = emitter;
    ball.m_speedEmitters[slot].threshold = 1e15f;
    ++slot;
  }
  ball.m_velocity = Rv::Vector3_float();
  ball.m_angularVelocity = Rv::Vector3_float();
  ball.m_active = 1;
}

Rv::Fp::Renderable* Table::ownRenderable(Rv::Fp::Space& node) {
  // A node without a renderable gives null, which callers must check. A mesh that no other node
  // references is returned as it is, with no copy and no upload.
  Rv::Fp::Renderable* renderable = node.renderable();
  // A mesh that other nodes show too is replaced by one of the node's own
  // (sharing the geometry), so that its surfaces can take materials of
  // their own; its surfaces are queued for upload.
  if (auto* mesh = dynamic_cast<Rv::Fp::Mesh*>(renderable); mesh && mesh->referenceCount() > 1) {
    if (Rv::Fp::Mesh* copy = mesh->clone(false, false)) {
      node.setRenderable(copy);
      renderable = copy;
      // m_uploads must be set before a shared mesh gets here.
      for (s32 i = 0; i < copy->nSurfaces(); ++i) m_uploads->add(*copy->surface(i));
    }
  }
  return renderable;
}

bool Table::add(const Rv::PureString& name, Lamp& lamp) {
  Rv::Fp::Space* node = requireNode(name, "no playfield node for a lamp:");
  if (!node) return false;
  Rv::Fp::Renderable* renderable = ownRenderable(*node);
  bool onPlayfield = false;
  // The walk starts at the parent, so the lamp counts as part of the playfield only when an
  // ancestor, not the lamp node itself, is named "playfield".
  for (Rv::Fp::Space* p = node->parent(); p; p = p->parent()) {
    if (p->name() == "playfield") onPlayfield = true;
  }
  // The lamp drives private copies of its surfaces' materials, so that
  // lighting it lights nothing else that shows the model's material; two
  // of its surfaces sharing one material share one copy.
  Rv::Material* sources[2] = {nullptr, nullptr};
  Rv::Material* copies[2] = {nullptr, nullptr};
  auto own = [&](Rv::Fp::RenderableSurface& surface) -> Rv::Material* {
    Rv::Material* source = surface.material();
    if (!source) return nullptr;
    s32 k = 0;
    // The loop stops at the first free entry, so k is where a new pair goes. If both surfaces show
    // material A, the first call stores A with its copy and the second finds A at k = 0 and reuses
    // that copy.
    for (; k < 2 && sources[k]; ++k) {
      if (sources[k] != source) continue;
      surface.setMaterial(*copies[k]);
      return copies[k];
    }
    Rv::Material* copy = source->clone();
    if (!copy) return source;
    // The table keeps a reference to each copy, so the lamp's materials live as long as the table
    // does.
    m_lampMaterials.add(Rv::SharedPointer<Rv::Material>(copy));
    Rv::materialRepository.add(*copy, false);
    surface.setMaterial(*copy);
    if (k < 2) {
      sources[k] = source;
      copies[k] = copy;
    }
    return copy;
  };
  Rv::Material* first = nullptr;
  Rv::Material* second = nullptr;
  if (renderable && onPlayfield) {
    const s32 n = renderable->nSurfaces();
    // A playfield lamp drives two materials at most, so a third surface is refused as a fault of
    // the model.
    if (n > 2) {
      fail("a playfield lamp has more than two surfaces:", name);
      return false;
    }
    if (n >= 1) first = own(*renderable->surface(0));
    if (n == 2) second = own(*renderable->surface(1));
    // One shared copy must not be handed over as two materials, or the lamp would drive it twice.
    if (second == first) second = nullptr;
  } else if (renderable) {
    // Elsewhere a lamp's model may have surfaces that do not light up. Only materials whose name
    // starts with "lamp" are taken, and the search ends after the second.
    for (s32 i = 0; i < renderable->nSurfaces(); ++i) {
      Rv::Material* material = renderable->surface(i)->material();
      if (!material || !material->name.view().startsWith("lamp")) continue;
      if (!first) {
        first = own(*renderable->surface(i));
      } else {
        second = own(*renderable->surface(i));
        break;
      }
    }
  }
  lamp.setNode(node);
  // The lamp joins m_lamps only after it has accepted its materials, so process does not step a
  // lamp that was refused.
  if (!lamp.setMaterials(first, second)) {
    fail("a lamp's material has no parameter to drive:", name);
    return false;
  }
  m_lamps.add(&lamp);
  return true;
}

void Table::add(Toy& toy) {
  // The owner is set before the toy is listed, because the toy needs it to find its nodes and,
  // when destroyed, to take itself off the list.
  toy.setOwner(*this);
  m_toys.add(&toy);
}

void Table::remove(Toy& toy) {
  for (s32 i = 0; i < m_toys.count(); ++i) {
    if (m_toys[i] != &toy) continue;
    // The order of the remaining toys is kept. A toy that is not listed is ignored.
    m_toys.removeArrayAt(i, 1);
    return;
  }
}

std::unique_ptr<ToyRenderer> Table::newToyRenderer() {
  auto toy = std::make_unique<Rozir>();
  // The caller owns the renderer, while the table has a plain pointer to it. Destroying the
  // renderer calls remove, so the list does not keep a dead entry.
  add(*toy);
  return toy;
}

AnimationPlayer* Table::addBallAnimationPlayer(const Rv::PureString& name, s32 ball) {
  if (!m_loads) {
    fail("an animation player is asked for outside the table's load:", name);
    return nullptr;
  }
  Rv::Fp::Animation& animation = addAnimation(*m_loads, name);
  AnimationPlayerNode node;
  // The animation is only queued at this point, so the player is created unbound; initialize binds
  // it to its model. All players share m_playerStamps, which puts their changes in one common
  // order.
  node.player = new AnimationPlayer(animation, Rv::PureString(), &m_playerStamps);
  node.ball = ball;
  m_players.add(node);
  return node.player;
}

// Ball -1 stands for the playfield model, which initialize picks for any negative ball number.
AnimationPlayer* Table::addAnimationPlayer(const Rv::PureString& name) { return addBallAnimationPlayer(name, -1); }

// --- Life cycle.

namespace {

// The node and everything below it lose user flag 1 (they do not reflect).
void setDontReflect(Rv::Fp::Space& node) {
  // Clears bit 0 and keeps the others: flags of 7 become 6.
  node.setUserFlags(node.userFlags() & ~1u);
  for (Rv::Fp::Space* child = node.firstChild(); child; child = child->nextSibling()) setDontReflect(*child);
}

}  // namespace

bool Table::hidesNodesFromMirror() const { return m_info && !m_info->hideForMirror.isEmpty(); }

void Table::markReflectingNodes() {
  // Only a table that names what must not reflect is marked here; other
  // tables reflect the nodes their model marks.
  if (!m_env.reflections() || !hidesNodesFromMirror()) return;
  // All nodes are marked first and the named ones unmarked afterwards, together with their
  // subtrees. In the other order the marking would undo the exceptions.
  for (Rv::Fp::Space* node : m_playfield.spaces()) node->setUserFlags(node->userFlags() | 1u);
  for (const Rv::String& name : m_info->hideForMirror) {
    if (Rv::Fp::Space* node = m_playfield.findSpaceByName(name)) setDontReflect(*node);
  }
  if (Rv::Fp::Space* node = m_playfield.findSpaceByName("hideMirror")) setDontReflect(*node);
}

void Table::initialize() {
  m_loads = nullptr;  // the load is over
  m_music = -1;
  m_musicFrame = 0;
  m_earned = 0;
  m_largeDmdAllowed = true;
  // The "nonnudge_" nodes leave the model.
  Rv::DynamicArray<Rv::Fp::Space*> removed;
  for (Rv::Fp::Space* node : m_playfield.spaces()) {
    if (node->name().startsWith("nonnudge_")) removed.add(node);
  }
  // The nodes are gathered first and removed in a second pass, so that the walk over the model's
  // nodes does not run on a list that is changing.
  for (Rv::Fp::Space* node : removed) node->remove();
  m_opMenuMode = 0;
  m_opMenuDmdPosition = -1;
  m_opMenuDmdSize = 3;
  markReflectingNodes();

  m_scene.setAdditionalPosition(Rv::Vector3_float());
  m_scene.setAdditionalVelocity(Rv::Vector3_float());
  if (Rv::Fp::Space* root = m_playfield.root()) {
    // The root goes back to the identity before the world matrices are read below, so that no
    // leftover shake offset is built into the static bodies.
    if (Rv::Fp::Transformable* t = transformable(*root)) t->setMatrix(Rv::Matrix_float());
  }
  // Every node still holding a solid collidable becomes a static body.
  for (Rv::Fp::Space* node : m_playfield.spaces()) {
    Physics::Collidable* shape = collidableOf(*node);
    // Nodes claimed by a registered body or sensor have an empty slot by now and are skipped, so
    // every add call must come before initialize.
    if (!shape || !shape->hasSolidMaterial()) continue;
    auto* body = new Physics::RigidBody;
    m_staticBodies.add(body);
    body->m_matrix = Rv::Matrix3x4c_float(node->getWorldMatrix());
    body->setCollidable(*shape);
    body->setNode(sceneNode(*node));
    if (m_scene.add(*body)) m_rigidBodies.add(body);
  }
  m_scene.postInitialize();

  // The animation players bind to the loaded models; the finished list
  // holds at most every player.
  for (AnimationPlayerNode& node : m_players) {
    Rv::Fp::Model* model = &m_playfield;
    // Ball numbers index the models in the order the balls were added. A number without a ball is
    // reported and its player stays unbound.
    if (node.ball >= 0) model = node.ball < m_ballModels.count() ? m_ballModels[node.ball] : nullptr;
    if (!model) {
      Rv::String ball;
      ball.format("%n", node.ball);
      fail("no ball model for an animation player of the ball", ball);
      continue;
    }
    node.player->initialize(*model);
  }
  // Reserved once, so that process can list finished players without allocating during a frame.
  m_finishedPlayers.reserve(m_players.count());
  m_playerStamps = 0;

  // The toys bind their nodes, materials and frames, queued for upload.
  for (Toy* toy : m_toys) {
    if (!toy->initialize_(*m_uploads)) fail("a playfield toy's node is missing or has no effect material:", toy->failure());
  }

  // The trophies "trophy_01", "trophy_02", ... until one is missing.
  m_trophies.removeAll();
  // The numbering must have no gap: with trophy_01 and trophy_03 in the model, only the first is
  // found.
  for (s32 i = 1;; ++i) {
    Rv::String name;
    name.format("trophy_%n", Rv::fs32(2, Rv::alignZeros, i));
    Rv::Fp::Space* trophy = m_trophyModel.findSpaceByName(name);
    if (!trophy) break;
    trophy->setVisible(false);
    m_trophies.add(trophy);
  }
  if (m_trophyAnimation.length() > 0.0f) {
    // An empty animation gives no instance. Later code tests the instance's rate before it moves
    // the iterator.
    m_trophyModel.createAnimationInstance(m_trophyAnimation, m_trophyInstance);
    m_trophyIterator.initialize(m_trophyInstance);
  }
  m_trophyShown = -1;
  m_trophyTime = 0.0f;
  m_shakePhase = -1.0f;
  if (Rv::Fp::Space* hidden = m_playfield.findSpaceByName("toHide")) hidden->setVisible(false);
  m_gravityNode = nullptr;
  m_lowNodes.removeAll();
  m_highNodes.removeAll();
  for (Rv::Fp::Space* node : m_playfield.spaces()) {
    if (node->name().endsWith("_LOW")) m_lowNodes.add(node);
    if (node->name().endsWith("_HIGH")) m_highNodes.add(node);
  }
  m_pauseValue = -1;
  m_tilt = Rv::Vector3_float();
  // Must run before postInitialize, which needs the counter plane found here.
  findGuiNodes();
  // The frame runs the scene's first reset with its lists sized.
  m_scene.makeClean();
  m_initialized = true;
}

void Table::postInitialize() {
  // The countdown's plane: its material's texture is its own until a
  // countdown shows a number on it.
  m_counterMaterial = nullptr;
  m_counterSampler = -1;
  m_counterAlpha = -1;
  m_counterMain.reset();
  m_counterShown = 0;
  if (Rv::Fp::Space* plane = m_gui.counter) {
    Rv::Fp::Renderable* renderable = plane->renderable();
    // The first surface whose effect material has a "textureSampler" of texture kind is used, and
    // the loop ends there. Without one m_counterMaterial stays null and the countdown changes no
    // texture.
    for (s32 i = 0; renderable && i < renderable->nSurfaces() && !m_counterMaterial; ++i) {
      auto* material = dynamic_cast<Rv::EffectMaterial*>(renderable->surface(i)->material());
      const s32 sampler = material ? findParameter(*material, "textureSampler", Rv::EffectMaterial::kTexture) : -1;
      if (sampler < 0) continue;
      m_counterMaterial = material;
      m_counterSampler = sampler;
      m_counterAlpha = findParameter(*material, "alpha", -1);
      m_counterMain = material->parameters[sampler].texture;
    }
    plane->setVisible(false);
  }
  m_pauseValue = -1;
  m_pauseFade = 1.0f;
  // Gives the playfield's materials its corner positions; ball models got theirs when their balls
  // were added.
  setCorners(m_playfield);
}

void Table::shutdown() {
  // The plane's own texture goes back while material, sampler and texture are still known; the
  // lines below drop them.
  if (m_counterMaterial) m_counterMaterial->setParameterValue(m_counterSampler, m_counterMain.get());
  if (m_gui.counter) m_gui.counter->setVisible(false);
  m_counterMaterial = nullptr;
  m_counterMain.reset();
  m_counterShown = 0;
  for (Rv::SharedPointer<Rv::Texture>& texture : m_counterTextures) texture.reset();
  m_env.resetPinballPitch();
  m_attachCount = 0;
  m_popupCount = 0;
  m_initialized = false;
}

void Table::preReset(bool full) {
  // The players' stamp counter starts again only with the players: a
  // player keeps its stamp through a partial reset, and a counter started
  // again under it would give the moves after the reset stamps below that
  // one's (and equal to others), so that the order of the last changes,
  // which the table state keeps, would no longer be the order they
  // happened in.
  if (full) {
    for (AnimationPlayerNode& node : m_players) node.player->reset();
    m_playerStamps = 0;
  }
  for (Rv::Fp::Processable* p : m_playfield.processables()) p->reset();
  for (Rv::Fp::Model* model : m_ballModels) {
    for (Rv::Fp::Processable* p : model->processables()) p->reset();
  }
  // A reset in the middle of a nudge must not leave a push behind, so the offset and velocity are
  // cleared here as well as in the scene.
  m_shakeOffset = Rv::Vector3_float();
  m_shakeVelocity = Rv::Vector3_float();
  m_scene.setAdditionalVelocity(Rv::Vector3_float());
  m_scene.setAdditionalPosition(Rv::Vector3_float());
  if (Rv::Fp::Space* root = m_playfield.root()) {
    // The root is put back before the scene takes the bodies' places from the nodes below;
    // otherwise the bodies would start shifted by the last shake.
    if (Rv::Fp::Transformable* t = transformable(*root)) t->setMatrix(Rv::Matrix_float());
  }
  m_scene.reset(true);
  m_scene.updateRigidBodiesAccordingToTransformables();
  m_scene.actualize();
  m_popupCount = 0;
  // Toys come last, and each one hides its picture and goes back to its first frames.
  for (Toy* toy : m_toys) toy->reset();
}

void Table::reset(bool full) {
  // A negative phase means that no shake is running, so the next nudge is accepted at once.
  m_shakePhase = -1.0f;
  preReset(full);
  m_env.onResetTable();
  // Killing alone leaves playing voices: they are paused first, as the
  // table flow does.
  for (s32 type = 0; type < 2; ++type) {
    m_env.pauseSounds(type);
    m_env.killSounds(type);
  }
}

// --- Settings.

void Table::setSubStep(float seconds) {
  float value = seconds;
  // A NaN is the one value that differs from itself. It would pass both range tests below, so it
  // is caught first and replaced by the default step.
  if (!(value == value)) {
    value = kSubStep;
  } else if (value < Physics::Scene::kMinSubStep) {
    value = Physics::Scene::kMinSubStep;
  } else if (value > Physics::Scene::kMaxSubStep) {
    value = Physics::Scene::kMaxSubStep;
  }
  if (value != seconds) log_table.write(Rv::logWarning, "physics sub-step %n s out of range, %n s used", seconds, value);
  m_scene.setSubStep(value);
}

void Table::nudge(float ax, float az) {
  // A nudge during a running shake is ignored, so pushes do not add up. The shake ends by itself
  // after about 0.13 s.
  if (m_shakePhase >= 0.0f) return;
  m_shakePhase = 0.0f;
  m_shakeX = ax;
  m_shakeZ = az;
}

bool Table::setGravity(const Rv::PureString& name) {
  // An empty name returns to the fixed gravity. With a node, process reads the direction anew each
  // frame, so a moving node turns the gravity with it.
  if (name.isEmpty()) {
    m_gravityNode = nullptr;
    m_scene.setGravity(kGravity);
    return true;
  }
  Rv::Fp::Space* node = requireNode(name, "no playfield node for the gravity:");
  if (!node) return false;
  // Set only once the node is found: an unknown name is reported and leaves the gravity as it was.
  m_gravityNode = node;
  return true;
}

void Table::changeMusic(s32 sound) {
  m_music = sound;
  // The frame number is stored with the sound, so the moment of the change can be told from the
  // current frame.
  m_musicFrame = m_frame;
}

s32 Table::addDebugKeyName(const Rv::PureString& name) {
  m_debugKeyNames.add(Rv::String(name));
  return m_debugKeyNames.count() - 1;
}

s32 Table::findDebugKey(const Rv::PureString& name) const {
  // An empty name matches no key, even if an empty one was registered.
  if (name.length() == 0) return -1;
  for (s32 i = 0; i < m_debugKeyNames.count(); ++i) {
    if (m_debugKeyNames[i] == name) return i;
  }
  return -1;
}

void Table::pollDebugKey() {
  Rv::PureString held;
  // While no key is held the last result stays. A held key that was not registered sets it to -1.
  if (m_env.heldDebugKey(held)) m_pressedDebugKey = findDebugKey(held);
}

void Table::setOperatorMenuMode(s32 mode, bool force) {
  // With force the layer is set again even when the mode stays the same.
  if (mode == m_opMenuMode && !force) return;
  m_opMenuMode = mode;
  m_env.setOperatorMenuLayer(mode == 1 || mode == 2);
}

u32 Table::arcadeFxFlags() {
  u32 flags = 0;
  // The switch sets the two low bits together and the count sets the third, so both give 7 and the
  // count alone gives 4.
  if (m_env.arcadeSwitch(0)) flags |= 3;
  if (m_env.arcadeCount() > 0) flags |= 4;
  return flags;
}

void Table::attachBallToSpline(s32 ball, const Rv::PureString& spline) {
  for (Physics::BallSpline* s : m_splines) {
    if (s->m_name == spline) {
      // A ball number out of range is passed over quietly once the spline is found; an unknown
      // spline name is reported as a fault.
      if (ball >= 0 && ball < m_scene.balls().count()) m_scene.balls()[ball]->setSpline(s);
      return;
    }
  }
  fail("no ball spline is named", spline);
}

void Table::detachBallFromSpline(s32 ball) {
  if (ball >= 0 && ball < m_scene.balls().count()) m_scene.balls()[ball]->setSpline(nullptr);
}

// --- Ball attachments.

bool Table::attachToBall(s32 ball, const Rv::PureString& nodeName, s32 mode, float smoothing) {
  // The records are a fixed array, so a full list refuses the attachment before the node is looked
  // up.
  if (m_attachCount >= kMaxBallAttachments) return false;
  Rv::Fp::Space* node = requireNode(nodeName, "no playfield node to attach to a ball:");
  if (!node) return false;
  BallAttachNode& record = m_attachments[m_attachCount];
  record.mode = mode;
  record.ball = ball;
  record.node = node;
  const Rv::Vector3_float z = node->getWorldMatrix().getColumn(2);
  const float length = z.length();
  // The node's own z axis is the starting direction, scaled to length 1. An axis too short to
  // scale is replaced by +x.
  record.direction = length < 1e-6f ? Rv::Vector3_float(1.0f, 0.0f, 0.0f) : z * (1.0f / length);
  record.factor = smoothing;
  ++m_attachCount;
  // The first step runs with a time of 0: smoothing below 1e-5 puts the node on its target at
  // once, any other value starts from where the node is now.
  handleBallAttach(m_attachCount - 1, 0.0f);
  return true;
}

void Table::detachFromBall(s32 ball, const Rv::PureString& nodeName) {
  s32 kept = 0;
  for (s32 i = 0; i < m_attachCount; ++i) {
    const BallAttachNode& r = m_attachments[i];
    if (r.ball == ball && r.node->name() == nodeName) continue;
    // Kept records move down over the removed ones and stay in order: removing the second of A, B,
    // C leaves A, C. Every match goes, not just the first.
    m_attachments[kept++] = r;
  }
  m_attachCount = kept;
}

void Table::detachFromAllBall(const Rv::PureString& nodeName) {
  s32 kept = 0;
  for (s32 i = 0; i < m_attachCount; ++i) {
    const BallAttachNode& r = m_attachments[i];
    if (r.node->name() == nodeName) continue;
    m_attachments[kept++] = r;
  }
  m_attachCount = kept;
}

void Table::handleBallAttach(s32 i, float dt) {
  BallAttachNode& r = m_attachments[i];
  if (r.ball < 0 || r.ball >= m_scene.balls().count()) return;
  const Physics::Ball& ball = *m_scene.balls()[r.ball];
  Rv::Fp::Transformable* t = transformable(*r.node);
  if (!t) return;
  // f is the share of the old value that stays. The power makes it independent of the frame rate:
  // a factor of 0.5 over 0.05 s gives 0.5 to the power 1, so half the way is covered.
  const float f = r.factor < 1e-5f ? 0.0f : (dt > 0.0f ? std::pow(r.factor, 20.0f * dt) : 1.0f);
  Rv::Fp::Space* parent = r.node->parent();
  const Rv::Matrix_float identity;
  const Rv::Matrix_float& parentWorld = parent ? parent->getWorldMatrix() : identity;
  const Rv::Point3_float nodePosition = r.node->getWorldMatrix().getTranslation();

  if (r.mode == kAttachPosition) {
    const Rv::Point3_float target(f * nodePosition.x + (1.0f - f) * ball.m_position.x,
                                  f * nodePosition.y + (1.0f - f) * ball.m_position.y,
                                  f * nodePosition.z + (1.0f - f) * ball.m_position.z);
    const Rv::Point3_float pt = parentWorld.getTranslation();
    // The target is in world space but the node's matrix is relative to its parent. Subtracting
    // the parent's position and applying its transposed rotation converts it, which is exact as
    // long as the parent is not scaled.
    const Rv::Vector3_float d(target.x - pt.x, target.y - pt.y, target.z - pt.z);
    // The transpose of the parent's rotation.
    const Rv::Point3_float local(dot(parentWorld.getColumn(0), d), dot(parentWorld.getColumn(1), d),
                                 dot(parentWorld.getColumn(2), d));
    Rv::Matrix_float m = t->matrix();
    m.setTranslation(local);
    t->setMatrix(m);
    return;
  }
  Rv::Vector3_float v;
  if (r.mode == kAttachVelocity) {
    v = ball.m_velocity;
  } else {
    v = Rv::Vector3_float(ball.m_position.x - nodePosition.x, ball.m_position.y - nodePosition.y,
                          ball.m_position.z - nodePosition.z);
    if (r.mode == kAttachTowardFlat) v.y = 0.0f;
  }
  // A ball at rest, or one right at the node, gives no usable direction. The node then stays as it
  // is, which also avoids dividing by a length near zero.
  if (dot(v, v) <= 1e-8f) return;
  v = v.getNormalized();
  Rv::Vector3_float d = r.direction * f + v * (1.0f - f);
  const float l2 = dot(d, d);
  // Blending two opposite directions can cancel out. The direction is then set to zero, the test
  // below keeps the node still, and the next usable v starts it again.
  r.direction = l2 <= 1e-8f ? Rv::Vector3_float() : d * (1.0f / std::sqrt(l2));
  // A kept direction along the up axis (or none) has no sideways axis to
  // build the frame on: the node keeps its orientation until the direction
  // leaves the axis again.
  const Rv::Vector3_float up(0.0f, 1.0f, 0.0f);
  const Rv::Vector3_float side = cross(up, r.direction);
  if (dot(side, side) <= kUpParallelLimit) return;
  Rv::Matrix_float world;
  world.loadCamera(Rv::Point3_float(), r.direction, up);
  Rv::Matrix_float inverse;
  parentWorld.getCuteInverse(inverse);
  // The wanted world rotation is turned into one relative to the parent by putting the parent's
  // inverse in front of it.
  inverse.multiply(world);
  Rv::Matrix_float m = t->matrix();
  // Only the three axis columns are replaced, so the node keeps its own position.
  for (s32 c = 0; c < 3; ++c) m.setColumn(c, inverse.getColumn(c));
  t->setMatrix(m);
}

// --- The frame.

void Table::preProcess(float dt) {
  m_scene.preSfx();
  m_orientation = m_env.deviceOrientation();
  const Rv::Vector3_float raw = m_env.acceleration();
  // The reading is turned about z to match how the device is held: a raw (1, 0) becomes (0, 1) in
  // case 1, (-1, 0) in case 2 and (0, -1) in case 3. The z part stays unchanged.
  Rv::Vector3_float turned = raw;
  switch (m_orientation) {
    case 1: turned.x = -raw.y; turned.y = raw.x; break;
    case 2: turned.x = -raw.x; turned.y = -raw.y; break;
    case 3: turned.x = raw.y; turned.y = -raw.x; break;
    default: break;
  }
  // k is the share of the old tilt that is kept: 5% after one second, about 22% after half a
  // second. Two half-second steps multiply to the same 5%, so the smoothing does not depend on the
  // frame rate.
  const float k = std::pow(0.05f, dt);
  m_tilt = m_tilt * k + turned * (1.0f - k);
  if (m_camera.mode() != TableCamera::kNone) m_camera.update(dt, cameraInputs());
}

// --- The view's camera.

TableCamera::Inputs Table::cameraInputs() const {
  TableCamera::Inputs in;
  const s32 ball = m_camera.trackedBall();
  // Without a valid tracked ball the position keeps its default from Inputs.
  if (ball >= 0 && ball < m_scene.balls().count()) in.ball = m_scene.balls()[ball]->m_position;
  in.tilt = m_tilt;
  in.orientation = m_orientation;
  in.fullScreen = m_fullScreenView;
  return in;
}

bool Table::setFixedCameraMode(const Rv::PureString& name, bool immediate) {
  return m_camera.setFixed(m_playfield, name, immediate, cameraInputs());
}

bool Table::setSingleBallCameraMode(s32 ball, const Rv::PureString* names, bool immediate) {
  TableCamera::Inputs in = cameraInputs();
  // cameraInputs uses the ball the camera tracks now. The camera is about to switch, so the
  // position of the requested ball replaces it.
  if (ball >= 0 && ball < m_scene.balls().count()) in.ball = m_scene.balls()[ball]->m_position;
  return m_camera.setSingleBall(m_playfield, ball, names, immediate, in);
}

bool Table::setSixaxisCameraMode(const Rv::PureString* names) {
  return m_camera.setSixaxis(m_playfield, names, cameraInputs());
}

bool Table::calculateCamera(TableCamera::Parameters& out) { return m_camera.calculate(cameraInputs(), out); }

s32 Table::GetDMSize() {
  // The operator menu's size wins outright. Otherwise the HUD layout gives it in bits 3 and 4, a
  // nonzero override replaces that, and the limit comes last so that it also applies to the
  // override: 3 becomes 2 when the large display is not allowed.
  if (m_opMenuMode != 0) return m_opMenuDmdSize;
  s32 size = s32((m_env.hudLayout() >> 3) & 3);
  if (m_dmdSizeOverride != 0) size = m_dmdSizeOverride;
  if (!m_largeDmdAllowed && size > 2) size = 2;
  return size;
}

s32 Table::GetDMPos() {
  // A negative menu position means that the menu does not choose one, and the low three bits of
  // the HUD layout apply.
  if (m_opMenuMode != 0 && m_opMenuDmdPosition >= 0) return m_opMenuDmdPosition;
  return s32(m_env.hudLayout() & 7);
}

void Table::processShake(float dt) {
  if (m_shakePhase < 0.0f) return;
  // The phase runs from 0 to 2 pi at 50 per second, so one shake takes about 0.126 s.
  m_shakePhase += 50.0f * dt;
  if (m_shakePhase < 2.0f * kPi) {
    const float o = (1.0f - std::cos(m_shakePhase)) * 0.5f;
    // This is the time derivative of the offset above: half of the sine times the speed of 50
    // gives 25. The two must change together, or the physics would see a velocity that does not
    // fit the movement.
    const float v = 25.0f * std::sin(m_shakePhase);
    m_shakeOffset = Rv::Vector3_float(m_shakeX * o, 0.0f, m_shakeZ * o);
    m_shakeVelocity = Rv::Vector3_float(m_shakeX * v, 0.0f, m_shakeZ * v);
  } else {
    m_shakePhase = -1.0f;
    m_shakeOffset = Rv::Vector3_float();
    m_shakeVelocity = Rv::Vector3_float();
  }
}

void Table::process(float dt, bool held, bool& stepped, bool& frozenOut) {
  stepped = false;
  // Counts held and frozen frames too, so the number goes on while the table stands still.
  ++m_frame;
  if (m_trophyShown >= 0) {
    if (!held) {
      m_trophyTime += dt;
      if (m_trophyInstance.rate() > 0.0f) m_trophyIterator.forwardToAndApply(m_trophyTime);
      const float rate = m_trophyAnimation.rate() > 0.0f ? m_trophyAnimation.rate() : 1.0f;
      // The length is divided by the rate to get seconds: 60 at a rate of 30 ends after 2 s. A
      // rate of 0 is taken as 1, which avoids a division by zero.
      if (m_trophyTime >= m_trophyAnimation.length() / rate) {
        m_trophies[m_trophyShown]->setVisible(false);
        m_trophyShown = -1;
      }
    }
    // The table counts as frozen while a trophy shows, and nothing below runs. The frame in which
    // the trophy ends is still a frozen one.
    frozenOut = true;
    return;
  }
  if (held) {
    frozenOut = true;
    return;
  }
  frozenOut = m_frozen != 0;
  // Written as a negated comparison so that a NaN is turned away together with zero and negative
  // times.
  if (m_frozen || !(dt > 1e-30f)) return;

  m_finishedPlayers.removeAll();
  for (AnimationPlayerNode& node : m_players) {
    const bool wasPlaying = node.player->playing();
    node.player->process(dt);
    // A player is listed only in the frame in which it stops, since the list is emptied at the
    // start of each frame that gets this far.
    if (wasPlaying && !node.player->playing()) m_finishedPlayers.add(node.player);
  }
  for (Processable* lamp : m_lamps) lamp->process(dt);
  for (Rv::Fp::Processable* p : m_playfield.processables()) p->process(dt);
  for (Rv::Fp::Model* model : m_ballModels) {
    for (Rv::Fp::Processable* p : model->processables()) p->process(dt);
  }
  processShake(dt);
  // The gravity is the first column of the node's world matrix, taken unscaled, so the length of
  // that axis sets the strength.
  if (m_gravityNode) m_scene.setGravity(m_gravityNode->getWorldMatrix().getColumn(0));
  // Shake and gravity go to the scene before it steps, so the sub-steps of this frame already use
  // them. The playfield root below gets the same offset, which keeps picture and physics together.
  m_scene.setAdditionalVelocity(m_shakeVelocity);
  m_scene.setAdditionalPosition(m_shakeOffset);
  if (Rv::Fp::Space* root = m_playfield.root()) {
    if (Rv::Fp::Transformable* t = transformable(*root)) {
      Rv::Matrix_float m;
      m.setTranslation(m_shakeOffset);
      // The matrix is written only when it differs, so a table at rest does not mark its root as
      // changed every frame.
      if (!(t->matrix() == m)) t->setMatrix(m);
    }
  }

  // The engine's flipper input goes in before the first sub-step.
  if (Physics::Scene::subStepCount(dt, m_scene.subStep()) > 0) m_env.beforePhysicsStep();
  // stepped tells the caller whether a sub-step was really made; a short frame may only add to the
  // time. The caller hands it on to postProcess.
  if (m_scene.step(dt, m_stepObserver) > 0) stepped = true;

  s32 kept = 0;
  for (s32 i = 0; i < m_popupCount; ++i) {
    Score3dNode& p = m_popups[i];
    // A popup lives until its age passes 1: about 2 s normally, 1.25 s when fast. Living ones move
    // down over the expired ones and keep their order.
    p.age += (p.fast ? 0.8f : 0.5f) * dt;
    if (p.age > 1.0f) continue;
    if (kept != i) m_popups[kept] = p;
    ++kept;
  }
  m_popupCount = kept;

  // Runs after the physics step, so that attached nodes follow the balls to this frame's positions
  // and not to those of the last frame.
  for (s32 i = 0; i < m_attachCount; ++i) handleBallAttach(i, dt);
}

void Table::postProcess(bool stepped, float dt) {
  if (stepped) {
    // Toys move only in frames in which the physics stepped, so they stand still together with a
    // held or frozen table.
    for (Toy* toy : m_toys) toy->process(dt);
  }
  if (!m_env.flowChanging()) m_scene.postSfx();
}

void Table::setDelayedPauseValue(s32 value, float fade) {
  // With no countdown running and none asked for there is nothing to undo.
  if (value == -1 && m_pauseValue == -1) return;
  m_pauseValue = value;
  // Maps a fade of 0 to 0.01 and a fade of 1 to 0.51, the value written to the "alpha" parameter
  // below.
  m_pauseFade = 0.5f * fade + 0.01f;
  Rv::Fp::Space* plane = m_gui.counter;
  if (!plane) return;
  Rv::Texture* number = value >= 1 && value <= 3 ? m_counterTextures[value - 1].get() : nullptr;
  if (!number) {
    // No number (or none loaded): the plane's own texture back, hidden.
    if (m_counterShown != 0 && m_counterMaterial) m_counterMaterial->setParameterValue(m_counterSampler, m_counterMain.get());
    m_counterShown = 0;
    plane->setVisible(false);
    return;
  }
  if (m_counterMaterial) {
    // The texture changes only with the number, while the alpha is written on every call so that
    // the number can fade.
    if (m_counterShown != value) m_counterMaterial->setParameterValue(m_counterSampler, number);
    if (m_counterAlpha >= 0) m_counterMaterial->animatableSet(m_counterAlpha, m_pauseFade);
  }
  m_counterShown = value;
  plane->setVisible(true);
}

void Table::playAchievementAnimation(s32 index) {
  // A trophy on show is not interrupted: a request in that time is dropped, not queued.
  if (m_trophyShown >= 0 || index < 0 || index >= m_trophies.count()) return;
  for (Rv::Fp::Space* trophy : m_trophies) trophy->setVisible(false);
  m_trophies[index]->setVisible(true);
  m_trophyShown = index;
  m_trophyTime = 0.0f;
  // The iterator goes back to the start now, so that the trophy does not appear in the last pose
  // of an earlier run.
  if (m_trophyInstance.rate() > 0.0f) m_trophyIterator.setToAndApply(0.0f);
  m_env.playGuiSound("trophy");
}

void Table::addScorePopup(s64 score, const Rv::Point3_float& position, bool fast) {
  // When the list is full the new popup is dropped and the older ones run to their end.
  if (m_popupCount >= kMaxScorePopups) return;
  Score3dNode& p = m_popups[m_popupCount++];
  p.age = 0.0f;
  p.fast = fast ? 1 : 0;
  p.score = score;
  p.position = position;
}

}  // namespace Table
