/*
 * Lays out one piece of GUI text through a shared text creator and writes its glyphs into a
 * dynamic mesh drawn with a private clone of a material. Init must come first: it sets the font,
 * box, placement and buffers and leaves the object empty and hidden. A text setter then lays out
 * the text and fills the mesh in the same call, because the creator's current lines belong to
 * whichever text was laid out last. Colour, alpha and fades go straight into the clone's parameter
 * values. The buffer capacities are remembered, so the mesh can return to the device at the same
 * size.
 */
#include "GUI/RenderableTextObject.h"

#include "GUI/Font/GUIBasicFont.h"
#include "GUI/GUILog.h"
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Transformable_MaxRectangle.h"

namespace {

using GUI::cGUITextCreator;

// The order must match eParameter, because Init_ uses one index for both this table and
// m_Parameters.
constexpr const char* kParameterNames[] = {"alpha", "color", "fadeHorizontal", "fadeVertical"};
// Room for 20 glyph quads: 20 * 4 = 80 vertices and 20 * 6 = 120 indices.
constexpr s32 kStartVertices = 80;
constexpr s32 kStartIndices = 120;

s32 FindParameter(const Rv::EffectMaterial& material, const char* name) {
  for (s32 i = 0; i < material.parameters.count(); ++i) {
    if (material.parameters[i].name == name) return i;
  }
  return -1;
}

// The capacities are stored as s16, so a larger value is held at 32767 instead of wrapping to a
// negative one: 40000 gives 32767.
s16 Capacity(s32 value) { return value > 0x7FFF ? s16(0x7FFF) : s16(value); }

}  // namespace

cRenderableTextObject::cRenderableTextObject(GUI::cGUITextCreator& creator, s32 materialIndex, bool large)
    : m_Creator(creator), m_Large(large), m_MaterialIndex(materialIndex) {
  m_Renderable.addVertexElement(Rv::kFloat3, Rv::kUsagePosition, 0);
  m_Renderable.addVertexElement(Rv::kFloat2, Rv::kUsageTexCoord, 0);
  // The stride is the sum of the two elements above: three floats (12 bytes) and two floats (8
  // bytes).
  m_Renderable.addStream(20);
  m_Renderable.setIndexFormat(1);
}

cRenderableTextObject::~cRenderableTextObject() {
  InvalidateText();
  // The device resources must go here, while this class's OnRemoveFrom can still be reached; in
  // the base destructor the override would no longer be called.
  if (Rv::GraphicsContext* context = m_Creator.GraphicsContext()) RemoveFrom(*context);
}

void cRenderableTextObject::Init(GUI::cGUIBasicFont* font, Rv::Fp::Transformable_MaxRectangle& rectangle, f32 size,
                                 Rv::EffectMaterial& material, bool snap) {
  m_BoxWidth = rectangle.width;
  m_BoxHeight = rectangle.length;
  // Offsets are measured from the rectangle's centre with y up, so a 200 by 100 rectangle puts the
  // text's corner at (-100, 50).
  m_OffsetX = -rectangle.width / 2;
  m_OffsetY = rectangle.length / 2;
  Init_(font, rectangle, size, material, snap);
}

void cRenderableTextObject::Init(GUI::cGUIBasicFont* font, Rv::Fp::Transformable_MaxRectangle& rectangle,
                                 const Rv::Point2_float& topLeft, const Rv::Point2_float& extent, f32 size,
                                 Rv::EffectMaterial& material, bool snap) {
  m_BoxWidth = rectangle.width * extent.x;
  m_BoxHeight = rectangle.length * extent.y;
  // Turns a fraction from the top-left corner into an offset from the centre: with topLeft (0.25,
  // 0.5) in a 200 wide rectangle, x is -50 and y is 0.
  m_OffsetX = (topLeft.x - 0.5f) * rectangle.width;
  m_OffsetY = (0.5f - topLeft.y) * rectangle.length;
  Init_(font, rectangle, size, material, snap);
}

void cRenderableTextObject::Init_(GUI::cGUIBasicFont* font, Rv::Fp::Transformable_MaxRectangle& rectangle, f32 size,
                                  Rv::EffectMaterial& material, bool snap) {
  Rv::GraphicsContext* context = m_Creator.GraphicsContext();
  // The clone is made at the first Init only. Later calls take just the render priority from the
  // material passed in, so the parameter indices found here stay valid for the object's life.
  if (!m_Material) {
    m_Material = static_cast<Rv::EffectMaterial*>(material.clone());
    Rv::materialRepository.add(*m_Material, true);
    if (context) m_Material->upload(*context, false);
    m_Renderable.setMaterial(*m_Material);
    s32 missing = 0;
    const char* firstMissing = "";
    for (s32 p = 0; p < kParameters; ++p) {
      m_Parameters[p] = FindParameter(*m_Material, kParameterNames[p]);
      if (m_Parameters[p] < 0 && missing++ == 0) firstMissing = kParameterNames[p];
    }
    m_SamplerParameter = FindParameter(*m_Material, "textureSampler");
    if (m_SamplerParameter < 0 && missing++ == 0) firstMissing = "textureSampler";
    if (missing > 0) {
      GUI::log_gui.write(Rv::logWarning, "The text material %n lacks %n of its parameters (\"%n\" first)",
                         m_Material->name.view(), missing, Rv::PureString(firstMissing));
    }
  } else {
    m_Material->renderPriority = material.renderPriority;
  }

  m_Snap = snap;
  m_Size = size;
  m_Font = font;
  m_OffsetX = cGUITextCreator::Trunc2(m_OffsetX);
  m_OffsetY = cGUITextCreator::Trunc2(m_OffsetY);

  // A reused object still holds its last user's values, so white and half alpha are put back at
  // each Init; SetColor and SetAlpha have to come after it.
  if (float* color = Value(kColor)) color[0] = color[1] = color[2] = 1.0f;
  if (float* alpha = Value(kAlpha)) alpha[0] = 0.5f;
  MarkChanged();

  // An object taken off the device since its last Init goes back on it
  // before its buffers are used again.
  if (context && !IsUploaded() && m_VertexCapacity > 0) OnUploadNow(*context);
  GUI::cGUITextCreator::cRenderable binding(context, m_Renderable, m_VertexCapacity, m_IndexCapacity);
  // The capacities are read back after the resize because OnUploadNow sizes the buffers from the
  // members.
  binding.resize(kStartVertices, kStartIndices);
  m_VertexCapacity = Capacity(binding.VertexCapacity());
  m_IndexCapacity = Capacity(binding.IndexCapacity());

  if (m_SamplerParameter >= 0) m_Material->setParameterValue(m_SamplerParameter, font ? font->m_Texture : nullptr);

  // Needs m_Snap and both offsets, so it must follow their assignment above.
  SetWorldMatrix(rectangle.getWorldMatrix());
  SetDefaultBorder(rectangle, -0.05f, 0, 1, 1.05f, -0.05f, 0, 1, 1.05f);

  SetUploaded(true);
  m_Initialised = true;
  InvalidateText();
}

float* cRenderableTextObject::Value(eParameter parameter) const {
  const s32 index = m_Parameters[parameter];
  return m_Material && index >= 0 ? m_Material->parameters[index].value : nullptr;
}

// Writes through the pointer from Value bypass the material, so this flag has to be raised after
// them for its instance hash to be renewed.
void cRenderableTextObject::MarkChanged() const {
  if (m_Material) m_Material->instanceHashDirty = true;
}

void cRenderableTextObject::SetColor(const Rv::ColorRgb3f& color) {
  float* value = Value(kColor);
  if (!value) return;
  value[0] = color.red;
  value[1] = color.green;
  value[2] = color.blue;
  MarkChanged();
}

void cRenderableTextObject::SetAlpha(f32 alpha) {
  float* value = Value(kAlpha);
  // An unchanged alpha returns early, so setting it every frame does not dirty the material.
  if (!value || value[0] == alpha) return;
  value[0] = alpha;
  MarkChanged();
}

// Keeps the matrix's rotation and scale and replaces its translation with the transformed corner
// offset. A pure move by (10, 20) with offset (-100, 50) puts the text at (-90, 70). Snapping
// affects x and y, not z.
void cRenderableTextObject::SetWorldMatrix(const Rv::Matrix_float& matrix) {
  Rv::Matrix_float world = matrix;
  const Rv::Point3_float at = matrix.transformPoint({m_OffsetX, m_OffsetY, 0});
  world[12] = m_Snap ? cGUITextCreator::Trunc2(at.x) : at.x;
  world[13] = m_Snap ? cGUITextCreator::Trunc2(at.y) : at.y;
  world[14] = at.z;
  m_Renderable.setMatrix(world);
}

void cRenderableTextObject::SetDefaultBorder(const Rv::Fp::Transformable_MaxRectangle& rectangle, f32 x1, f32 x2,
                                             f32 x3, f32 x4, f32 y1, f32 y2, f32 y3, f32 y4) {
  const f32 w = rectangle.width;
  const f32 h = rectangle.length;
  // The four spans are divisors below, so x1 and x2, x3 and x4, and the same pairs in y must
  // differ, and the rectangle must not be empty. With Init_'s fractions and a width of 200, a is
  // 10 and b is -10, which gives 0, 0.1, -0.1 and -20.
  const f32 a = w * (x2 - x1);
  const f32 b = w * (x3 - x4);
  const f32 c = h * (y4 - y3);
  const f32 d = h * (y1 - y2);
  if (float* v = Value(kFadeHorizontal)) {
    v[0] = 1 + w * x1 / a;
    v[1] = 1 / a;
    v[2] = 1 / b;
    v[3] = 1 + w * x4 / b;
  }
  if (float* v = Value(kFadeVertical)) {
    v[0] = 1 - h * y4 / c;
    v[1] = 1 / c;
    v[2] = 1 / d;
    v[3] = 1 - h * y1 / d;
  }
  MarkChanged();
}

// Init_ marks the object uploaded even without a graphics context, so the context is tested
// separately.
bool cRenderableTextObject::CanBuild() const { return m_Font && IsUploaded() && m_Creator.GraphicsContext(); }

void cRenderableTextObject::Build() {
  GUI::cGUITextCreator::cRenderable binding(m_Creator.GraphicsContext(), m_Renderable, m_VertexCapacity,
                                            m_IndexCapacity);
  m_Creator.CreateRenderable(binding, *m_Font);
  m_VertexCapacity = Capacity(binding.VertexCapacity());
  m_IndexCapacity = Capacity(binding.IndexCapacity());
}

void cRenderableTextObject::SetVisible(bool visible) { m_Renderable.setVisible(visible); }

// Layout and measuring run even when nothing can be built, so TextInfo is valid without a device.
// Without a font the call changes nothing.
void cRenderableTextObject::SetText(const Rv::PureUcs2& text, eAlign vertical, eAlign horizontal, f32 spacing) {
  if (!m_Font) return;
  m_HasText = true;
  m_TextInfo = GUI::sTextInfo{};
  m_Creator.WrapText(text, *m_Font, s32(m_Size), m_BoxWidth, m_BoxHeight, spacing);
  m_Creator.SetAlign(vertical, horizontal, m_BoxWidth, m_BoxHeight, Rv::PureUcs2(), 0);
  if (CanBuild()) Build();
  m_Creator.GetTextInfo(m_TextInfo);
  SetVisible(true);
}

void cRenderableTextObject::SetScaleText(const Rv::PureUcs2& text, eAlign vertical, eAlign horizontal, f32 maxSize,
                                         f32 minSize, f32 spacing) {
  if (!m_Font) return;
  m_TextInfo = GUI::sTextInfo{};
  // The largest size is tried even below the smallest, so that the
  // creator's lines are always this text's.
  s32 size = s32(maxSize);
  // Measuring also leaves the lines in the creator, so Build draws the last size tried. From 20
  // down to 15 the sizes are 20, 18 and 16.
  do {
    m_Creator.GetTextInfo(text, *m_Font, size, m_BoxWidth, m_BoxHeight, vertical, horizontal, spacing, m_TextInfo);
    const GUI::sTextInfo& i = m_TextInfo;
    // The 0.01 lets a text that exactly fills the box pass: 100 wide in a box of 100 compares
    // 99.99 < 100.
    if (!i.m_Split && i.m_Left >= 0 && i.m_Top >= 0 && i.m_Left + i.m_Width - 0.01f < m_BoxWidth &&
        i.m_Top + i.m_Height - 0.01f < m_BoxHeight) {
      break;
    }
    size -= 2;
  } while (size >= s32(minSize));
  m_HasText = true;
  if (CanBuild()) Build();
  SetVisible(true);
}

// Only the width and the single line count here; the height is not tested.
bool cRenderableTextObject::NameFits(const GUI::sTextInfo& info) const {
  return info.m_Left >= 0 && info.m_Left + info.m_Width - 0.01f < m_BoxWidth && info.m_LineCount == 1;
}

void cRenderableTextObject::SetPlayerName(const Rv::PureUcs2& name, eAlign vertical, eAlign horizontal, f32 maxSize,
                                          f32 minSize, bool ellipsis, bool icon, f32 spacing) {
  if (!m_Font) return;
  s32 n = 0;
  if (icon) m_Name[n++] = kPlayerIcon;
  const s32 room = kMaxNameLength - n;
  const s32 kept = name.length() < room ? name.length() : room;
  // The name is copied because it is edited below and the creator's lines point into m_Name.
  for (s32 i = 0; i < kept; ++i) m_Name[n++] = name[i];
  if (kept < name.length()) {
    GUI::log_gui.write(Rv::logWarning, "A player name of %n characters is cut to %n", name.length(), kept);
    if (ellipsis) m_Name[n - 1] = kEllipsis;
  }
  // Shortening stops at one character and the ellipsis, plus the icon if there is one.
  const s32 shortest = icon ? 3 : 2;
  // Each call lays out m_Name afresh and overwrites m_TextInfo, so the last measurement is the one
  // that gets built.
  auto measure = [&](f32 size) {
    m_Creator.GetTextInfo(Rv::PureUcs2(m_Name, n), *m_Font, s32(size), m_BoxWidth, m_BoxHeight, vertical, horizontal,
                          spacing, m_TextInfo);
    return NameFits(m_TextInfo);
  };
  for (;;) {
    bool fits = false;
    f32 size = maxSize;
    do {
      fits = measure(size);
      size -= 2;
    } while (!fits && size > minSize);
    if (fits || n <= shortest || !ellipsis) break;
    // The last two characters become one ellipsis.
    m_Name[n - 2] = kEllipsis;
    // Each pass drops one more character and reuses the ellipsis: ABCDE becomes ABC…, then AB….
    --n;
    // A shortened name gets the largest size again before it is shrunk.
    if (measure(maxSize)) break;
  }
  m_HasText = true;
  if (CanBuild()) Build();
  SetVisible(true);
}

void cRenderableTextObject::SetListText(const Rv::PureUcs2& text, const Rv::PureUcs2& key, eAlign vertical,
                                        eAlign horizontal, f32 minSize) {
  if (!m_Font) return;
  m_TextInfo = GUI::sTextInfo{};
  // CreateListText measures while it writes the mesh, so when nothing can be built m_TextInfo
  // stays cleared, unlike in SetText.
  if (CanBuild()) {
    GUI::cGUITextCreator::cRenderable binding(m_Creator.GraphicsContext(), m_Renderable, m_VertexCapacity,
                                              m_IndexCapacity);
    m_Creator.CreateListText(text, key, binding, *m_Font, s32(m_Size), s32(minSize), m_BoxWidth, m_BoxHeight,
                             vertical, horizontal);
    m_VertexCapacity = Capacity(binding.VertexCapacity());
    m_IndexCapacity = Capacity(binding.IndexCapacity());
    m_Creator.GetTextInfo(m_TextInfo);
  }
  m_HasText = true;
  SetVisible(true);
}

// Leaves one empty batch; the buffers and capacities stay for the next text.
void cRenderableTextObject::InvalidateText() {
  m_HasText = false;
  m_Renderable.clearBatches();
  m_Renderable.addBatch(Rv::SimpleDynamicRenderable::kTriangles, 0, 0);
  SetVisible(false);
}

void cRenderableTextObject::ResetText() {
  // Drops the font texture from the idle clone. Only Init_ binds it again, so Init must run before
  // the next text.
  if (m_Material && m_SamplerParameter >= 0) m_Material->setParameterValue(m_SamplerParameter, nullptr);
  InvalidateText();
}

void cRenderableTextObject::Release() {
  ResetText();
  m_InUse = false;
}

bool cRenderableTextObject::Upload(Rv::GraphicsContext& context) {
  if (!m_Initialised) return false;
  return cGUIManagedGraphicsResource::Upload(context);
}

void cRenderableTextObject::OnUploadNow(Rv::GraphicsContext& context) {
  m_Renderable.setVertexCount(m_VertexCapacity);
  m_Renderable.setIndexCount(m_IndexCapacity);
  m_Renderable.upload(context, false);
  if (m_Material) m_Material->upload(context, false);
  // Init_ calls this directly and not through Upload, so the flag is set here.
  SetUploaded(true);
}

void cRenderableTextObject::OnUpload(Rv::GraphicsContext& context) {
  if (m_Initialised) OnUploadNow(context);
}

void cRenderableTextObject::OnRemoveFrom(Rv::GraphicsContext& context) {
  if (!m_Initialised) return;
  // The capacities are left as they are, so a later upload restores the buffers at their grown
  // size.
  m_Renderable.removeFrom(context);
  if (m_Material) m_Material->removeFrom(context);
}

void cRenderableTextObject::AddRenderableTo(Rv::Fp::Scene* scene) {
  if (scene) scene->addRenderable(m_Renderable);
}

void cRenderableTextObject::RemoveRenderableFrom(Rv::Fp::Scene* scene) {
  // The destructor does not do this, so whoever added the mesh to a scene must also take it out.
  if (scene) scene->removeRenderable(m_Renderable);
}
