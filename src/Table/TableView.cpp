/*
 * Draws a loaded table, its score popups and its on-table GUI. The free functions do the
 * arithmetic (popup shape, score text, glyph and GUI placement) without touching a scene, and
 * TableView applies their results to nodes. attach sorts the table's models into scenes and looks
 * up nodes and materials by name; render then draws the picture-in-picture view, the reflection
 * and the main view in that order, because the main view can show the textures of the first two.
 * bindViewBuffers lends those textures to the table's materials and unbindViewBuffers returns the
 * originals. The node and material pointers belong to the table, so detach has to run while the
 * table still exists.
 */
#include "Table/TableView.h"

#include "Table/Table.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/FrameBuffer.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/Material.h"
#include "rv/scene/Model.h"

#include "rv/BoundingSphere.h"
#include "rv/scene/Renderable.h"
#include "rv/scene/Transformable.h"

#include <cmath>
#include <cstdio>

namespace Table {

namespace {

// Applied to the vertical field of view when the view fills half the screen's width: 0.6 becomes
// 1.11.
constexpr float kHalfFovScale = 1.85f;
// The second display kind's frame.
constexpr s32 kSecondKindWidth = 854;
constexpr s32 kSecondKindHeight = 480;

}  // namespace

// 0 is the whole screen, 1 the left half and 2 the right half. Targets 3 to 5 repeat this for the
// second display kind, so target 4 gives 1; a target out of range counts as the whole screen.
s32 renderTargetSplit(s32 target) { return target >= 0 && target <= 5 ? target % 3 : 0; }

// The rise grows evenly with age, faster for a fast popup. The shrinking at the end expects ages
// up to 1, since beyond that the scale would turn negative.
PopupShape popupShape(float age, bool fast) {
  PopupShape shape;
  if (!fast) {
    shape.rise = 0.125f * age;
  } else {
    shape.rise = 0.2f * age;
    if (age < 0.25f) {
      const float u = 4.0f * age;
      // The polynomial makes the popup spring open: 0 at age 0, about 2.2 at age 0.125, and back
      // to 1 at age 0.25, where its coefficients add up to 1.
      shape.scale = u * (18.146194f + u * (-42.356f + u * (34.273418f - 9.063612f * u)));
    }
  }
  // Shrinks the popup to nothing over the last sixth of its life. The factor is 1 at age 5/6, so
  // there is no jump, 0.6 at age 0.9 and 0 at age 1.
  if (age > 0.83333f) shape.scale *= 6.0f * (1.0f - age);
  return shape;
}

// Turns text into glyph indices: digits map to 0 to 9 and the comma to 10, so "1,234" gives 1, 10,
// 2, 3, 4. Other characters are skipped, and reading stops when kMaxScoreGlyphs are found.
s32 scoreGlyphs(const Rv::PureString& text, s32* glyphs) {
  s32 n = 0;
  for (s32 i = 0; i < text.length() && n < kMaxScoreGlyphs; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      glyphs[n++] = c - '0';
    } else if (c == ',') {
      glyphs[n++] = 10;
    }
  }
  return n;
}

// Centres the row on 0, with the gap between glyphs but not after the last. Widths 2 and 4 with
// gap 1 total 7: the row runs from -3.5 to 3.5 and the centres are -2.5 and 1.5. The indices must
// lie within the widths array.
float layoutScoreGlyphs(const s32* glyphs, s32 n, const float* widths, float gap, float* centres) {
  float total = 0.0f;
  for (s32 i = 0; i < n; ++i) total += widths[glyphs[i]] + (i + 1 < n ? gap : 0.0f);
  float x = -total / 2.0f;
  for (s32 i = 0; i < n; ++i) {
    const float w = widths[glyphs[i]];
    centres[i] = x + w / 2.0f;
    x += w + gap;
  }
  return total;
}

// Formats a score with a comma between groups of three digits and returns the length; no
// terminating zero is written, so the text must be passed on with that length. Digits are produced
// from the last one backwards: 1234567 is built as "765,432,1" and then turned round. A negative
// score shows as 0, and the loop runs at least once so that 0 gives one digit.
s32 scoreText(s64 score, char* text) {
  u64 v = score < 0 ? 0 : u64(score);
  char reversed[32];
  s32 n = 0;
  s32 digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) reversed[n++] = ',';
    reversed[n++] = char('0' + v % 10);
    v /= 10;
    ++digits;
  } while (v != 0 && n < 31);
  // The last digits stand first in the reversed text, so limiting the length drops the leading
  // ones.
  s32 length = n < kMaxScoreGlyphs ? n : kMaxScoreGlyphs;
  // A score cut to its last digits does not start with a comma.
  if (length > 0 && reversed[length - 1] == ',') --length;
  for (s32 i = 0; i < length; ++i) text[i] = reversed[length - 1 - i];
  return length;
}

// Gives each glyph a matrix that faces along the axes of rot. The axes are normalised so that
// scaling in rot does not reach the glyphs. The popup's scale also applies to the glyph spacing,
// so the row grows and shrinks about its centre as one piece. Both output arrays need room for
// kMaxScoreGlyphs entries.
s32 placeScoreGlyphs(const Rv::PureString& text, float age, bool fast, const Rv::Point3_float& position,
                     const Rv::Matrix_float& rot, const float* widths, float gap, s32* glyphs,
                     Rv::Matrix_float* out) {
  const s32 n = scoreGlyphs(text, glyphs);
  float centres[kMaxScoreGlyphs];
  layoutScoreGlyphs(glyphs, n, widths, gap, centres);
  const PopupShape shape = popupShape(age, fast);
  const Rv::Vector3_float x = rot.getColumn(0).getNormalized();
  const Rv::Vector3_float y = rot.getColumn(1).getNormalized();
  const Rv::Vector3_float z = rot.getColumn(2).getNormalized();
  const Rv::Point3_float centre = position + y * shape.rise;
  for (s32 i = 0; i < n; ++i) {
    Rv::Matrix_float& m = out[i];
    m.loadIdentity();
    m.setColumn(0, x * shape.scale);
    m.setColumn(1, y * shape.scale);
    m.setColumn(2, z * shape.scale);
    m.setTranslation(centre + x * (centres[i] * shape.scale));
  }
  return n;
}

namespace {

constexpr float kGuiPixelsPerUnit = 100.0f;
// The picture-in-picture frame: on the screen and off-screen.
constexpr float kPipWidth[2] = {320.0f, 212.0f};
constexpr float kPipHeight[2] = {190.0f, 128.0f};

// The layout marks an element as hidden with a slot far below any screen position, less than
// -536870912. A slightly negative slot is an ordinary position and stays shown.
bool hidden(s32 slot) { return slot < -(1 << 29); }

// An element whose layout slots give its top-left corner.
GuiPlacement fromCorner(s32 x, s32 y, float width, float height, float scale) {
  // When either slot is hidden the placement is returned as constructed, which is also how
  // planTableGui takes an element off the screen.
  GuiPlacement p;
  if (hidden(x) || hidden(y)) return p;
  p.shown = true;
  // setPos places nodes by their centre, so half the size is added: a corner at 100 with a width
  // of 74 gives 137.
  p.x = float(x) + width / 2.0f;
  p.y = float(y) + height / 2.0f;
  p.width = width;
  p.height = height;
  p.scale = scale;
  return p;
}

// An element whose layout slots give its centre.
GuiPlacement fromCentre(s32 x, s32 y, float size, float scale) {
  GuiPlacement p;
  if (hidden(x) || hidden(y)) return p;
  p.shown = true;
  p.x = float(x);
  p.y = float(y);
  p.width = p.height = size;
  p.scale = scale;
  return p;
}

}  // namespace

// Works out where each GUI element goes without touching a scene. Positions come from the HUD
// layout's slots, sizes from tables and the GUI scale; the operator menu is handled last because
// it overrides several of the results.
TableGuiPlan planTableGui(const TableGuiInputs& in) {
  TableGuiPlan plan;
  // The scale is in 256ths: 256 is 1.0 and 384 is 1.5.
  const float scale = float(in.guiScale) / 256.0f;
  const bool secondKind = in.target >= 3;
  const float width = secondKind ? 854.0f : float(in.screenWidth);
  const float height = secondKind ? 480.0f : float(in.screenHeight);
  const s32 split = renderTargetSplit(in.target);
  const s32 size = in.dmdSize >= 0 && in.dmdSize <= 3 ? in.dmdSize : 0;
  plan.dmdDisplay = size;

  // A copy, so that the size and position limited here do not alter the caller's layout.
  TableHudLayout layout;
  if (in.layout) layout = *in.layout;
  layout.m_dmdSize = size;
  layout.m_dmdPosition = in.dmdPosition >= 0 && in.dmdPosition <= 4 ? in.dmdPosition : 0;
  TableHudLayoutData slots;
  const Game::HudScreen screen{in.screenWidth, in.screenHeight, in.guiScale};
  layout.get(slots, screen, in.target, in.largeDmd, false, in.pip, in.metaGame, 0, 0, in.operatorMenuLayer, 0,
             false);

  // Size 3 is drawn with the measures of size 2 when the large display is not allowed;
  // plan.dmdDisplay still reports 3.
  const s32 l = size == 3 && !in.largeDmd ? 2 : size;
  const float dmdWidth = float(TableHudLayout::kDotMatrixWidths[l]) * scale;
  const float dmdHeight = float(TableHudLayout::kDotMatrixHeights[l]) * scale;
  plan.dmd = fromCorner(slots[TableHudLayoutData::kDmdX], slots[TableHudLayoutData::kDmdY], dmdWidth, dmdHeight,
                        float(l) * scale);
  plan.pip = fromCorner(slots[TableHudLayoutData::kPipX], slots[TableHudLayoutData::kPipY],
                        kPipWidth[secondKind ? 1 : 0] * scale, kPipHeight[secondKind ? 1 : 0] * scale, scale);
  // The layout's "hidden" bit keeps the window off the screen (the view
  // still renders).
  if (!in.pip || layout.m_pipHidden != 0 || (in.gameType == -1 && split != 2)) plan.pip = GuiPlacement();
  const float icon = 74.0f * scale;
  plan.cameraIcon = fromCorner(slots[TableHudLayoutData::kCameraX], slots[TableHudLayoutData::kCameraY], icon,
                               icon, scale);
  plan.pauseIcon = fromCorner(slots[TableHudLayoutData::kPauseX], slots[TableHudLayoutData::kPauseY], icon, icon,
                              scale);
  plan.launch = fromCentre(slots[TableHudLayoutData::kLaunchX], slots[TableHudLayoutData::kLaunchY], icon, scale);
  plan.nudgeLeft =
      fromCentre(slots[TableHudLayoutData::kLeftNudgeX], slots[TableHudLayoutData::kLeftNudgeY], icon, scale);
  plan.nudgeRight =
      fromCentre(slots[TableHudLayoutData::kRightNudgeX], slots[TableHudLayoutData::kRightNudgeY], icon, scale);
  plan.multiTableShown = in.gameType >= 2 || in.gameType == -1;
  if (plan.multiTableShown) {
    plan.textPlane = fromCorner(slots[TableHudLayoutData::kTextPlaneX], slots[TableHudLayoutData::kTextPlaneY],
                                dmdWidth, dmdHeight, float(l) * scale);
  }

  // The operator menu's panel, centred on the target's part of the screen.
  if (in.operatorMenuMode != 0 && in.dmdPosition >= 0 && size > 0) {
    const float left = split == 2 ? width / 2.0f : 0.0f;
    const float partWidth = split == 0 ? width : width / 2.0f;
    plan.dmd.shown = true;
    plan.dmd.width = float(128 * size + 6) * scale;
    plan.dmd.height = float(32 * size + 6) * scale;
    plan.dmd.scale = float(size) * scale;
    plan.dmd.x = left + partWidth / 2.0f;
    plan.dmd.y = height / 2.0f;
    plan.pip = GuiPlacement();
    plan.textPlane = GuiPlacement();
    plan.multiTableShown = false;
  }
  return plan;
}

namespace {

// The parameter of that name (and kind, unless negative), or -1.
s32 parameterIndex(const Rv::EffectMaterial& material, const char* name, s32 kind) {
  // The first match wins. Callers treat -1 as a material that does not take part.
  for (s32 p = 0; p < material.parameters.count(); ++p) {
    const Rv::EffectMaterial::Parameter& parameter = material.parameters[p];
    if (parameter.name.view() == Rv::PureString(name) && (kind < 0 || s32(parameter.type) == kind)) return p;
  }
  return -1;
}

bool hasTechnique(const Rv::EffectMaterial& material, const char* name) {
  for (const Rv::EffectMaterial::Technique& technique : material.techniques) {
    if (technique.name.view() == Rv::PureString(name)) return true;
  }
  return false;
}

}  // namespace

TableView::TableView() = default;

// Reaches into the attached table to take its models out of the scenes, so the table must outlive
// the view or be detached earlier.
TableView::~TableView() { detach(); }

void TableView::attach(Table& table) {
  // Lets go of the previous table first, so nothing of it stays in the scenes or the lists filled
  // below.
  detach();
  m_table = &table;
  m_scene.add(table.playfield());
  for (Rv::Fp::Model* ball : table.ballModels()) m_scene.add(*ball);
  // The reflection shows the playfield nodes marked to reflect, and the
  // balls whole when the table names what must not reflect, else their
  // marked nodes.
  m_reflectionScene.add_userFlagContains(table.playfield(), 1);
  for (Rv::Fp::Model* ball : table.ballModels()) {
    if (table.hidesNodesFromMirror()) {
      m_reflectionScene.add(*ball);
    } else {
      m_reflectionScene.add_userFlagContains(*ball, 1);
    }
  }
  static const char* const kNames[3] = {"pf_dotmatrix_01", "pf_dotmatrix_02", "pf_dotmatrix_03"};
  for (s32 i = 0; i < 3; ++i) m_dmdMaterials[i] = table.playfield().findMaterialByName(Rv::PureString(kNames[i]));
  // The reflecting materials: those with a "NoReflection" technique and a
  // "reflSize" parameter.
  for (Rv::Fp::Space* node : table.playfield().spaces()) {
    Rv::Fp::Renderable* renderable = node->renderable();
    for (s32 i = 0; renderable && i < renderable->nSurfaces(); ++i) {
      auto* material = dynamic_cast<Rv::EffectMaterial*>(renderable->surface(i)->material());
      if (!material || !hasTechnique(*material, "NoReflection")) continue;
      bool listed = false;
      // Surfaces can share a material; it is listed once so that its size is not set repeatedly.
      for (const ReflNode& r : m_reflNodes) listed = listed || r.material == material;
      if (listed) continue;
      const s32 size = parameterIndex(*material, "reflSize", -1);
      if (size >= 0) m_reflNodes.add(ReflNode{material, size, {}});
    }
  }
  // The trophy model in a scene of its own; its first node's place is kept.
  m_trophyScene.add(table.trophyModel());
  m_trophyMatrix = Rv::Matrix_float();
  if (m_trophyScene.renderables().count() > 0) {
    if (Rv::Fp::Space* first = m_trophyScene.renderables()[0]) m_trophyMatrix = first->getWorldMatrix();
  }
  // The GUI model.
  Rv::Fp::Model& gui = table.guiModel();
  m_guiScene.add(gui);
  static const char* const kGuiNames[kGuiNodes] = {"dotMatrix",         "PiP",           "icon_cam",
                                                   "icon_pause",        "dummy_icon_launch", "dummy_nudge_left",
                                                   "dummy_nudge_right", "plane_multi_text"};
  // The names stand in the order of the kGui indices and of the placement array in renderTableGui.
  // All three must change together, or elements get each other's places.
  for (s32 i = 0; i < kGuiNodes; ++i) m_guiNodes[i] = gui.findSpaceByName(Rv::PureString(kGuiNames[i]));
  static const char* const kMultiNames[kMultiNodes] = {"multi_bg_line",    "split_line",        "multi_arrow_red",
                                                       "multi_arrow_green", "multi_arrow_blue", "multi_arrow_yellow",
                                                       "plane_multi_text"};
  for (s32 i = 0; i < kMultiNodes; ++i) m_multiNodes[i] = gui.findSpaceByName(Rv::PureString(kMultiNames[i]));
  m_dmxBack = gui.findSpaceByName(Rv::PureString("dmx_back"));
  m_guiCamera = dynamic_cast<Rv::Fp::PerspectiveCamera*>(gui.findSpaceByName(Rv::PureString("camera")));
  if (Rv::Fp::Space* dmd = m_guiNodes[kGuiDmd]; dmd && dmd->renderable() && dmd->renderable()->nSurfaces() > 0) {
    m_guiDmdMaterial = dmd->renderable()->surface(0)->material();
  }
  // The score model's glyphs: "Text00" .. "Text11", or without the leading
  // zero; a glyph's width is its mesh's diameter.
  for (s32 i = 0; i <= kGlyphs; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Text%02d", int(i));
    Rv::Fp::Space* node = table.scoreModel().findSpaceByName(Rv::PureString(name));
    if (!node) {
      std::snprintf(name, sizeof name, "Text%d", int(i));
      node = table.scoreModel().findSpaceByName(Rv::PureString(name));
    }
    float width = 0.0f;
    if (node && node->renderable()) {
      Rv::BoundingSphere_float sphere;
      node->renderable()->getBoundingSphere(*node, sphere);
      width = 2.0f * sphere.radius;
    }
    if (i == kGlyphs) {
      m_glyphGap = width;
      break;
    }
    m_glyphWidths[i] = width;
    // Only a transformable node with a mesh is kept for drawing. renderScores relies on this check
    // when it casts the node without testing it. A missing node gives a null cast and is skipped
    // here too.
    if (!dynamic_cast<Rv::Fp::Transformable*>(node) || !node->renderable()) continue;
    m_glyphNodes[i] = node;
    m_glyphScenes[i].addRenderable(*node);
  }
}

namespace {

constexpr float kReflectionStrength = 0.3f;

}  // namespace

// Shows the off-screen pictures in the table's own materials: the first buffer in the PiP window,
// the second in the reflecting materials. Either may be null, and its part is then skipped. The
// earlier binding is undone first; otherwise a buffer's texture would be saved as the original
// one.
void TableView::bindViewBuffers(Rv::FrameBuffer* offscreen, Rv::FrameBuffer* reflection) {
  unbindViewBuffers();
  if (!m_table) return;
  constexpr s32 kTexture = Rv::EffectMaterial::kTexture;
  if (Rv::Fp::Space* pip = m_guiNodes[kGuiPip]; offscreen && pip && pip->renderable()) {
    // Stops at the first surface whose material has the sampler, since only one material and its
    // original texture are remembered.
    for (s32 i = 0; i < pip->renderable()->nSurfaces() && !m_pipMaterial; ++i) {
      auto* material = dynamic_cast<Rv::EffectMaterial*>(pip->renderable()->surface(i)->material());
      const s32 sampler = material ? parameterIndex(*material, "textureSampler", kTexture) : -1;
      if (sampler < 0) continue;
      m_pipOriginal = material->parameters[sampler].texture;
      material->setParameterValue(sampler, &offscreen->m_colour);
      m_pipMaterial = material;
      m_pipSampler = sampler;
    }
  }
  if (!reflection) return;
  for (Rv::Fp::Space* node : m_table->playfield().spaces()) {
    Rv::Fp::Renderable* renderable = node->renderable();
    for (s32 i = 0; renderable && i < renderable->nSurfaces(); ++i) {
      auto* material = dynamic_cast<Rv::EffectMaterial*>(renderable->surface(i)->material());
      const s32 sampler = material ? parameterIndex(*material, "reflectionTextureSampler", kTexture) : -1;
      if (sampler < 0) continue;
      bool listed = false;
      for (const ReflNode& r : m_reflSamplers) listed = listed || r.material == material;
      // Needed for more than speed: a shared material handled twice would have the reflection
      // texture recorded as its original, and unbinding could not bring back the real one.
      if (listed) continue;
      ReflNode bound{material, sampler, material->parameters[sampler].texture};
      material->setParameterValue(sampler, &reflection->m_colour);
      const s32 strength = parameterIndex(*material, "reflStrength", -1);
      if (strength >= 0) material->animatableSet(strength, kReflectionStrength);
      m_reflSamplers.add(bound);
    }
  }
}

// Puts the saved textures back into the materials before letting go of them. With nothing bound it
// does nothing, so it may be called at any time while the materials exist.
void TableView::unbindViewBuffers() {
  if (m_pipMaterial) m_pipMaterial->setParameterValue(m_pipSampler, m_pipOriginal.get());
  m_pipMaterial = nullptr;
  m_pipSampler = -1;
  m_pipOriginal.reset();
  for (const ReflNode& r : m_reflSamplers) r.material->setParameterValue(r.parameter, r.original.get());
  m_reflSamplers.removeAll();
}

void TableView::detach() {
  if (!m_table) return;
  // Comes first because it writes to materials of the table; m_table itself is cleared only after
  // the last use of its models.
  unbindViewBuffers();
  m_scene.remove(m_table->playfield());
  for (Rv::Fp::Model* ball : m_table->ballModels()) m_scene.remove(*ball);
  m_reflectionScene.remove(m_table->playfield());
  for (Rv::Fp::Model* ball : m_table->ballModels()) m_reflectionScene.remove(*ball);
  m_trophyScene.remove(m_table->trophyModel());
  m_trophyMatrix = Rv::Matrix_float();
  for (s32 i = 0; i < kGlyphs; ++i) {
    if (m_glyphNodes[i]) m_glyphScenes[i].removeRenderable(*m_glyphNodes[i]);
    m_glyphNodes[i] = nullptr;
    m_glyphWidths[i] = 0.0f;
  }
  m_glyphGap = 0.0f;
  m_guiScene.remove(m_table->guiModel());
  m_reflNodes.removeAll();
  for (Rv::Fp::Space*& node : m_guiNodes) node = nullptr;
  for (Rv::Fp::Space*& node : m_multiNodes) node = nullptr;
  m_dmxBack = nullptr;
  m_guiCamera = nullptr;
  m_guiDmdMaterial = nullptr;
  m_table = nullptr;
  // Neither of the levels render asks for, so the next table has its detail nodes set on its first
  // frame.
  m_detail = 0;
  for (Rv::Material*& m : m_dmdMaterials) m = nullptr;
}

void TableView::prerender(Rv::GraphicsContext& context) {
  if (!m_table) return;
  m_guiScene.updateOn(context);
  m_trophyScene.updateOn(context);
  m_scene.updateOn(context);
}

// Level 1 shows the low-detail nodes and level 2 the high-detail ones, with the other set hidden.
// The nodes are touched only when the level changes, and a table must be attached.
void TableView::setDetailLevel(s32 level) {
  if (level == m_detail) return;
  m_detail = level;
  for (Rv::Fp::Space* node : m_table->lowDetailNodes()) node->setVisible(level == 1);
  for (Rv::Fp::Space* node : m_table->highDetailNodes()) node->setVisible(level == 2);
}

void TableView::clear(Rv::Graphics& graphics, u32 mask) {
  graphics.setClearColor(Rv::ColorRgba4u8{0, 0, 0, 255});
  graphics.clear(mask);
}

// Each glyph has one node in a scene of its own, which is moved and drawn for every place it
// appears in: for "11" the same node is placed and drawn twice. Each draw therefore has to follow
// its own setMatrix directly and cannot be gathered for later.
void TableView::renderScores(Rv::Graphics& graphics) {
  m_drawnGlyphs = 0;
  if (!m_table) return;
  // The glyphs face the camera: its rotation with the roll undone.
  const Rv::Matrix_float& rot = m_table->camera().current().matrix;
  for (s32 p = 0; p < m_table->scorePopupCount(); ++p) {
    const Table::Score3dNode& popup = m_table->scorePopup(p);
    char text[kMaxScoreGlyphs];
    const s32 length = scoreText(popup.score, text);
    s32 glyphs[kMaxScoreGlyphs];
    Rv::Matrix_float placed[kMaxScoreGlyphs];
    const s32 n = placeScoreGlyphs(Rv::PureString(text, length), popup.age, popup.fast != 0, popup.position, rot,
                                   m_glyphWidths, m_glyphGap, glyphs, placed);
    for (s32 i = 0; i < n; ++i) {
      Rv::Fp::Space* node = m_glyphNodes[glyphs[i]];
      // A glyph the score model lacks is left out, and the others keep their places.
      if (!node) continue;
      static_cast<Rv::Fp::Transformable*>(node)->setMatrix(placed[i]);
      Rv::Fp::Scene& scene = m_glyphScenes[glyphs[i]];
      scene.setActiveCamera(&m_camera);
      scene.render(graphics, {});
      ++m_drawnGlyphs;
    }
  }
}

void TableView::setPos(Rv::Fp::Space* node, const GuiPlacement& at, s32 width, s32 height) {
  if (!node) return;
  // A hidden element keeps its old matrix; it gets a new one when it is next shown.
  node->setVisible(at.shown);
  if (!at.shown) return;
  auto* placed = dynamic_cast<Rv::Fp::Transformable*>(node);
  if (!placed) return;
  // A flat placement in the GUI camera's plane (the model's origin), one
  // unit 100 pixels, y up.
  Rv::Matrix_float m;
  m.setScale(at.scale, at.scale, at.scale);
  // On a 1920 by 1080 screen, pixel (0, 0) lands at (-9.6, 5.4) and the centre (960, 540) at the
  // origin.
  m.setTranslation(Rv::Vector3_float((at.x - float(width) / 2.0f) / kGuiPixelsPerUnit,
                                     (float(height) / 2.0f - at.y) / kGuiPixelsPerUnit, 0.0f));
  placed->setMatrix(m);
}

// Places the GUI nodes for this target and returns the plan. The flag, a hidden table GUI or a
// missing camera prevents only the drawing; the nodes are still placed and the plan is still
// valid.
TableGuiPlan TableView::renderTableGui(Rv::Graphics& graphics, s32 target, bool flag, const TableGuiFrame& frame) {
  TableGuiPlan plan;
  if (!m_table) return plan;
  const bool secondKind = target >= 3;
  const s32 width = secondKind ? 854 : frame.screenWidth;
  const s32 height = secondKind ? 480 : frame.screenHeight;
  // 1. The GUI camera: the screen's aspect, at the distance where its
  // field of view spans the screen at 100 pixels a unit.
  if (m_guiCamera) {
    Rv::Fp::PerspectiveFrustum& frustum = m_guiCamera->frustum();
    const float aspect = secondKind ? 1.7791667f : (height > 0 ? float(frame.screenWidth) / float(height) : 1.0f);
    // A field of view of zero or close to half a turn would make the distance below useless, so 1
    // is used in its place.
    const float fov = frustum.fov() > 0.0f && frustum.fov() < 3.1f ? frustum.fov() : 1.0f;
    // Half the width in units divided by the tangent of half the field of view: for 1920 pixels
    // and a field of view of 1 that is 9.6 / 0.5463, about 17.6. The elements lie at z = 0, so the
    // near plane at 0.99 of this distance is just in front of them.
    const float distance = float(width) / (200.0f * std::tan(fov / 2.0f));
    const float farPlane = frustum.farDistance() > 2.0f * distance ? frustum.farDistance() : 2.0f * distance;
    frustum.set(fov, aspect, 0.99f * distance, farPlane);
    Rv::Matrix_float m;
    m.setTranslation(Rv::Vector3_float(0.0f, 0.0f, distance));
    m_guiCamera->setMatrix(m);
  }
  // 2. and 3. The elements.
  TableGuiInputs in;
  in.screenWidth = frame.screenWidth;
  in.screenHeight = frame.screenHeight;
  in.guiScale = frame.guiScale;
  in.target = target;
  in.gameType = gameType;
  in.dmdSize = m_table->GetDMSize();
  in.dmdPosition = m_table->GetDMPos();
  in.operatorMenuMode = m_table->operatorMenuMode();
  in.pip = frame.pip;
  in.layout = &frame.layout;
  in.largeDmd = m_table->largeDmdAllowed();
  in.operatorMenuLayer = frame.operatorMenuLayer;
  in.metaGame = frame.metaGame;
  plan = planTableGui(in);
  if (m_dmxBack) m_dmxBack->setVisible(false);
  for (Rv::Fp::Space* node : m_multiNodes) {
    // This loop only hides. The text plane is also among the placed nodes, so setPos below has the
    // last word on it.
    if (node && !plan.multiTableShown) node->setVisible(false);
  }
  const GuiPlacement* at[kGuiNodes] = {&plan.dmd,    &plan.pip,       &plan.cameraIcon, &plan.pauseIcon,
                                       &plan.launch, &plan.nudgeLeft, &plan.nudgeRight, &plan.textPlane};
  for (s32 i = 0; i < kGuiNodes; ++i) setPos(m_guiNodes[i], *at[i], width, height);
  // 5. The GUI scene over the whole screen.
  if (m_table->tableGuiVisible() && !flag && m_guiCamera) {
    graphics.setViewport(0, 0, frame.screenWidth, frame.screenHeight);
    m_guiScene.setActiveCamera(m_guiCamera);
    m_guiScene.render(graphics, {});
  }
  return plan;
}

// Tells the reflecting materials the pixel size of the view, which for the second display kind is
// its fixed frame, whatever size is passed in.
void TableView::setReflectionSize(s32 target, s32 width, s32 height) {
  const bool secondKind = target >= 3;
  const Rv::Point3_float size(float(secondKind ? kSecondKindWidth : width),
                              float(secondKind ? kSecondKindHeight : height), 0.0f);
  for (const ReflNode& r : m_reflNodes) r.material->animatableSet(r.parameter, size);
}

void TableView::renderReflection(Rv::Graphics& graphics, Rv::FrameBuffer& target, Rv::Fp::Camera& camera) {
  graphics.m_context->setFrameBuffer(target);
  graphics.setViewport(0, 0, target.m_width, target.m_height);
  clear(graphics, 1 | 2 | 4);
  m_reflectionScene.setActiveCamera(&camera);
  m_reflectionScene.render(graphics, {});
}

// Draws one view of the table. The camera is set up first, since the reflection mirrors it and the
// popups and trophy use it again. For a split screen the function is called once per half, the
// left one first.
void TableView::render(Rv::Graphics& graphics, s32 target, float aspect, bool fullScreen, s32 width, s32 height,
                       const ViewBuffers& buffers) {
  if (!m_table) return;
  const s32 split = renderTargetSplit(target);
  // Low detail is used only for a half view in stereo; every other view gets high detail.
  setDetailLevel(split != 0 && buffers.stereo ? 1 : 2);
  const TableCamera::Parameters& current = m_table->camera().current();
  const float partAspect = aspect * (split == 0 ? 1.0f : 0.5f);
  const float fov = current.fov * (split == 0 ? 1.0f : kHalfFovScale);
  Rv::Fp::PerspectiveFrustum& frustum = m_camera.frustum();
  // The 1.0 is only a passing value. setVerticalFov replaces it and has to come after set, which
  // would otherwise overwrite the field of view.
  frustum.set(1.0f, partAspect, current.nearPlane, current.farPlane);
  frustum.setVerticalFov(fov);
  // The roll goes into a copy, so the table's own camera stays unrolled and renderScores can align
  // the glyphs with it.
  Rv::Matrix_float matrix = current.matrix;
  matrix.rotateZ_float(current.roll);
  m_camera.setMatrix(matrix);
  Rv::GraphicsContext& context = *graphics.m_context;
  // Remembers whether a pass below switched the frame buffer. If none did, the one the caller had
  // bound stays in use.
  bool elsewhere = false;

  // Picture in picture: the PiP camera node's view with the table camera's
  // planes and the display's aspect ratio.
  if (!fullScreen && buffers.pip && m_table->wouldRenderPip(buffers.stereo, true)) {
    Rv::Fp::Space* node = m_table->pipCamera();
    float nodeFov = TableCamera::kDefaultFov;
    // A node that is no perspective camera still gives the position and direction; only the field
    // of view then falls back to the default.
    if (auto* camera = dynamic_cast<Rv::Fp::PerspectiveCamera*>(node)) nodeFov = camera->frustum().fov();
    const float displayAspect = width > 0 && height > 0 ? float(width) / float(height) : 16.0f / 9.0f;
    m_pipCamera.frustum().set(nodeFov, displayAspect, current.nearPlane, current.farPlane);
    m_pipCamera.setMatrix(node->getWorldMatrix());
    context.setFrameBuffer(*buffers.pip);
    const bool secondKind = target >= 3;
    graphics.setViewport(0, 0, secondKind ? kSecondKindWidth : buffers.pip->m_width,
                         secondKind ? kSecondKindHeight : buffers.pip->m_height);
    clear(graphics, 1 | 2);
    m_scene.setActiveCamera(&m_pipCamera);
    m_scene.render(graphics, {});
    elsewhere = true;
  }

  // The reflection: the table camera mirrored in the playfield's plane.
  if (split == 0 && !fullScreen && buffers.reflection && !buffers.stereo) {
    setReflectionSize(target, width, height);
    // The mirror image is taken from m_camera, so this has to follow its setup above. The pass
    // comes before the main one because the playfield's materials sample its result there.
    m_camera.getMirrored(m_reflectionCamera, kMirrorPlane, 0.0f);
    renderReflection(graphics, *buffers.reflection, m_reflectionCamera);
    elsewhere = true;
  }

  // The main pass.
  if (elsewhere) {
    if (buffers.main) {
      context.setFrameBuffer(*buffers.main);
    } else {
      context.setBackFrameBuffer();
    }
  }
  if (fullScreen || split == 0) {
    graphics.setViewport(0, 0, width, height);
  } else {
    const s32 half = width / 2;
    // At a width of 1280 the left half starts at 0 and the right one at 640, each 640 wide.
    graphics.setViewport(split == 1 ? 0 : half, 0, half, height);
  }
  // The right half shares its frame buffer with the left half drawn before it, so clearing here
  // would wipe that picture.
  if (split != 2) clear(graphics, 1 | 2);
  m_scene.setActiveCamera(&m_camera);
  m_scene.render(graphics, {});
  renderScores(graphics);
  // The trophy the host shows, over the table.
  m_trophyScene.setActiveCamera(&m_camera);
  m_trophyScene.render(graphics, {});
}

}  // namespace Table
