#include "Table/TableView.h"

#include "Table/Table.h"

#include "rv/graphics/Graphics.h"
#include "rv/graphics/Material.h"
#include "rv/scene/Model.h"

#include <cmath>

namespace Table {

namespace {

constexpr float kHalfFovScale = 1.85f;

}  // namespace

s32 renderTargetSplit(s32 target) { return target >= 0 && target <= 5 ? target % 3 : 0; }

PopupShape popupShape(float age, bool fast) {
  PopupShape shape;
  if (!fast) {
    shape.rise = 0.125f * age;
  } else {
    shape.rise = 0.2f * age;
    if (age < 0.25f) {
      const float u = 4.0f * age;
      shape.scale = u * (18.146194f + u * (-42.356f + u * (34.273418f - 9.063612f * u)));
    }
  }
  if (age > 0.83333f) shape.scale *= 6.0f * (1.0f - age);
  return shape;
}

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

TableGuiPlan planTableGui(const TableGuiInputs& in) {
  TableGuiPlan plan;
  const float scale = float(in.guiScale) / 256.0f;
  const bool secondKind = in.target >= 3;
  const float width = secondKind ? 854.0f : float(in.screenWidth);
  const float height = secondKind ? 480.0f : float(in.screenHeight);
  const s32 split = renderTargetSplit(in.target);
  // The part of the screen the target has.
  const float left = split == 2 ? width / 2.0f : 0.0f;
  const float partWidth = split == 0 ? width : width / 2.0f;
  const s32 size = in.dmdSize;
  plan.dmdDisplay = size >= 1 && size <= 3 ? size : 0;
  if (plan.dmdDisplay) {
    plan.dmd.shown = true;
    plan.dmd.width = float(128 * size + 6) * scale;
    plan.dmd.height = float(32 * size + 6) * scale;
  }
  plan.multiTableShown = in.gameType >= 2 || in.gameType == -1;
  plan.pip.shown = in.pip && !(in.gameType == -1 && split != 2);
  if (in.operatorMenuMode != 0 && in.dmdPosition >= 0 && size > 0) {
    plan.dmd.x = left + partWidth / 2.0f;
    plan.dmd.y = height / 2.0f;
    plan.pip.shown = false;
    plan.multiTableShown = false;
    return plan;
  }
  const float margin = 4.0f * scale;
  switch (in.dmdPosition) {
    case 1: plan.dmd.x = left + margin + plan.dmd.width / 2.0f; break;
    case 2: plan.dmd.x = left + partWidth - margin - plan.dmd.width / 2.0f; break;
    case 4: plan.dmd.shown = false; break;
    default: plan.dmd.x = left + partWidth / 2.0f; break;
  }
  plan.dmd.y = in.dmdPosition == 3 ? height - margin - plan.dmd.height / 2.0f : margin + plan.dmd.height / 2.0f;
  if (plan.pip.shown) {
    plan.pip.width = 854.0f * 0.25f * scale;
    plan.pip.height = 480.0f * 0.25f * scale;
    plan.pip.x = left + partWidth - margin - plan.pip.width / 2.0f;
    plan.pip.y = height - margin - plan.pip.height / 2.0f;
  }
  return plan;
}

TableView::TableView() = default;

TableView::~TableView() { detach(); }

void TableView::attach(Table& table) {
  detach();
  m_table = &table;
  m_scene.add(table.playfield());
  for (Rv::Fp::Model* ball : table.ballModels()) m_scene.add(*ball);
  static const char* const kNames[3] = {"pf_dotmatrix_01", "pf_dotmatrix_02", "pf_dotmatrix_03"};
  for (s32 i = 0; i < 3; ++i) m_dmdMaterials[i] = table.playfield().findMaterialByName(Rv::PureString(kNames[i]));
}

void TableView::detach() {
  if (!m_table) return;
  m_scene.remove(m_table->playfield());
  for (Rv::Fp::Model* ball : m_table->ballModels()) m_scene.remove(*ball);
  m_table = nullptr;
  for (Rv::Material*& m : m_dmdMaterials) m = nullptr;
}

void TableView::prerender(Rv::GraphicsContext& context) {
  if (m_table) m_scene.updateOn(context);
}

void TableView::render(Rv::Graphics& graphics, s32 target, float aspect, bool fullScreen, s32 width, s32 height) {
  if (!m_table) return;
  const s32 split = renderTargetSplit(target);
  const TableCamera::Parameters& current = m_table->camera().current();
  const float partAspect = aspect * (split == 0 ? 1.0f : 0.5f);
  const float fov = current.fov * (split == 0 ? 1.0f : kHalfFovScale);
  Rv::Fp::PerspectiveFrustum& frustum = m_camera.frustum();
  frustum.set(1.0f, partAspect, current.nearPlane, current.farPlane);
  frustum.setVerticalFov(fov);
  Rv::Matrix_float matrix = current.matrix;
  matrix.rotateZ_float(current.roll);
  m_camera.setMatrix(matrix);
  if (fullScreen || split == 0) {
    graphics.setViewport(0, 0, width, height);
  } else {
    const s32 half = width / 2;
    graphics.setViewport(split == 1 ? 0 : half, 0, half, height);
  }
  m_scene.setActiveCamera(&m_camera);
  m_scene.render(graphics, {});
}

}  // namespace Table
