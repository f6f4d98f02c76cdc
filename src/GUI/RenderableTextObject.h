#pragma once
// cRenderableTextObject: one piece of GUI text on screen. A dynamic mesh of
// glyph quads with its own clone of the text material, placed in a
// rectangle of a movie's model, with colour, alpha, fade borders at the
// rectangle's edges and an optional snapping of its position to hundredths.
//
// The graphics library pools text objects by (material index, large): a
// text node takes one when shown, initialises it and sets its text, and
// releases it when hidden; a released object keeps its material clone.
// The layout is the shared text creator's. Main thread only.
//
// The text material has the parameters "alpha", "color", "fadeHorizontal",
// "fadeVertical" and "textureSampler"; a missing one is reported once and
// never written.
#include "GUI/GUIManagedGraphicsResource.h"
#include "GUI/GUITextCreator.h"

#include "rv/ColorRgba.h"
#include "rv/Matrix.h"
#include "rv/Point2.h"
#include "rv/PureUcs2.h"
#include "rv/scene/SimpleDynamicRenderable.h"
#include "rv/Types.h"

namespace Rv {
class EffectMaterial;
namespace Fp {
class Transformable_MaxRectangle;
}  // namespace Fp
}  // namespace Rv

namespace GUI {
class cGUIBasicFont;
}  // namespace GUI

class cRenderableTextObject : public cGUIManagedGraphicsResource {
 public:
  using eAlign = GUI::cGUITextCreator::eAlign;

  // The longest player name kept (the icon included).
  static constexpr s32 kMaxNameLength = 256;
  static constexpr u16 kPlayerIcon = 0x265C;
  static constexpr u16 kEllipsis = 0x2026;

  // The creator lays out every text; its holder gives the GUI's graphics
  // context, without which only layout and measuring happen.
  cRenderableTextObject(GUI::cGUITextCreator& creator, s32 materialIndex, bool large);
  ~cRenderableTextObject() override;

  bool IsInstanceOf(s32 materialIndex, bool large) const {
    return materialIndex == m_MaterialIndex && large == m_Large;
  }

  // The box is the whole rectangle.
  void Init(GUI::cGUIBasicFont* font, Rv::Fp::Transformable_MaxRectangle& rectangle, f32 size,
            Rv::EffectMaterial& material, bool snap);
  // The box in fractions of the rectangle, from its top-left corner, y down.
  void Init(GUI::cGUIBasicFont* font, Rv::Fp::Transformable_MaxRectangle& rectangle, const Rv::Point2_float& topLeft,
            const Rv::Point2_float& extent, f32 size, Rv::EffectMaterial& material, bool snap);

  void SetColor(const Rv::ColorRgb3f& color);
  void SetAlpha(f32 alpha);
  // The rectangle's world matrix; the text sits at the box's corner in it.
  void SetWorldMatrix(const Rv::Matrix_float& matrix);
  // Fade ramps at the rectangle's edges, in fractions of its size.
  void SetDefaultBorder(const Rv::Fp::Transformable_MaxRectangle& rectangle, f32 x1, f32 x2, f32 x3, f32 x4, f32 y1,
                        f32 y2, f32 y3, f32 y4);

  void SetText(const Rv::PureUcs2& text, eAlign vertical, eAlign horizontal, f32 spacing);
  // The largest size from maxSize down to minSize, in steps of 2, at which
  // the text fits the box without a word cut; the smallest tried otherwise.
  void SetScaleText(const Rv::PureUcs2& text, eAlign vertical, eAlign horizontal, f32 maxSize, f32 minSize,
                    f32 spacing);
  // One line: shrunk down to minSize, then shortened with an ellipsis; with
  // icon the player icon comes first and always stays.
  void SetPlayerName(const Rv::PureUcs2& name, eAlign vertical, eAlign horizontal, f32 maxSize, f32 minSize,
                     bool ellipsis, bool icon, f32 spacing);
  void SetListText(const Rv::PureUcs2& text, const Rv::PureUcs2& key, eAlign vertical, eAlign horizontal,
                   f32 minSize);
  void InvalidateText();
  void ResetText();

  void AddRenderableTo(Rv::Fp::Scene* scene) override;
  void RemoveRenderableFrom(Rv::Fp::Scene* scene) override;
  void Release() override;
  // Nothing before the first Init.
  bool Upload(Rv::GraphicsContext& context) override;

  bool IsInUse() const { return m_InUse; }
  void SetInUse(bool inUse) { m_InUse = inUse; }
  bool HasText() const { return m_HasText; }
  bool IsInitialised() const { return m_Initialised; }
  const GUI::sTextInfo& TextInfo() const { return m_TextInfo; }
  f32 Size() const { return m_Size; }
  f32 OffsetX() const { return m_OffsetX; }
  // Moves the text sideways in its rectangle (applied at the next placement).
  void SetOffsetX(f32 x) { m_OffsetX = x; }
  f32 OffsetY() const { return m_OffsetY; }
  // Moves the text within its rectangle (applied by the next SetWorldMatrix).
  void SetOffsetY(f32 offset) { m_OffsetY = offset; }
  f32 BoxWidth() const { return m_BoxWidth; }
  f32 BoxHeight() const { return m_BoxHeight; }
  // A box of another size at the same corner (the next layout uses it).
  void SetBoxSize(f32 width, f32 height) {
    m_BoxWidth = width;
    m_BoxHeight = height;
  }
  Rv::EffectMaterial* Material() const { return m_Material; }
  Rv::SimpleDynamicRenderable& Renderable() { return m_Renderable; }
  s32 VertexCapacity() const { return m_VertexCapacity; }
  s32 IndexCapacity() const { return m_IndexCapacity; }

 protected:
  void OnUpload(Rv::GraphicsContext& context) override;
  void OnRemoveFrom(Rv::GraphicsContext& context) override;

 private:
  enum eParameter { kAlpha, kColor, kFadeHorizontal, kFadeVertical, kParameters };

  // Puts the renderable (at its capacities) and the material on the device.
  void OnUploadNow(Rv::GraphicsContext& context);
  void Init_(GUI::cGUIBasicFont* font, Rv::Fp::Transformable_MaxRectangle& rectangle, f32 size,
             Rv::EffectMaterial& material, bool snap);
  // The parameter's value words, or null when the material lacks it.
  float* Value(eParameter parameter) const;
  void MarkChanged() const;
  bool CanBuild() const;
  // Writes the creator's current lines into the renderable.
  void Build();
  void SetVisible(bool visible);
  bool NameFits(const GUI::sTextInfo& info) const;

  GUI::cGUITextCreator& m_Creator;
  GUI::cGUIBasicFont* m_Font = nullptr;
  f32 m_Size = 0;
  f32 m_OffsetX = 0;
  f32 m_OffsetY = 0;
  f32 m_BoxWidth = 0;
  f32 m_BoxHeight = 0;
  Rv::EffectMaterial* m_Material = nullptr;
  Rv::SimpleDynamicRenderable m_Renderable;
  s16 m_VertexCapacity = 0;
  s16 m_IndexCapacity = 0;
  s32 m_Parameters[kParameters] = {-1, -1, -1, -1};
  s32 m_SamplerParameter = -1;
  // The player name as laid out (the lines point here).
  u16 m_Name[kMaxNameLength] = {};
  bool m_Initialised = false;
  bool m_Large;
  bool m_InUse = false;
  bool m_Snap = true;
  s32 m_MaterialIndex;
  bool m_HasText = false;
  GUI::sTextInfo m_TextInfo;
};
