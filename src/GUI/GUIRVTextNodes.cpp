/*
 * Puts texts into rectangles of a model, using fonts, materials and text objects held by the
 * graphics library. TakeTextObject gathers rectangle, font and material and obtains a text object;
 * only if that succeeds does FinishShow set its look and add it to the scene, and Hide takes it
 * out and releases it. Dynamic and static texts find their own rectangle, while sub-texts borrow
 * rectangle, font and material index from the text group above them. World matrices are copied
 * from the rectangle during validation, as long as the owner above still counts as out of date.
 */
#include "GUI/GUIRVTextNodes.h"

#include "GUI/Font/GUIEmbeddedFont.h"
#include "GUI/Font/GUIFontStorage.h"
#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "rv/StaticUcs2.h"

GUI_REGISTER(cGUIRVTextNode, "cGUIRVTextNode") {
  GUI_PROP(FontSize);
  GUI_PROP(Color);
  GUI_PROP(SelectionColor);
  GUI_PROP(Alpha);
  GUI_PROP(SelectionAlpha);
  GUI_PROP(VAlign);
  GUI_PROP(HAlign);
  GUI_PROP(RenderPriority);
  GUI_PROP(ToUpperCase);
  GUI_PROP(Large);
  GUI_PROP(CorrectPixels);
  GUI_PROP(MaterialIndex);
}
// The rectangle is a member of the common base, yet it is registered just for dynamic and static
// texts; a sub-text uses its group's and so offers no such property.
GUI_REGISTER(cGUIRVDynamicTextNode, "cGUIRVDynamicTextNode") {
  r.Prop<Name>("Rectangle", &Self::m_Rectangle);
  r.Setter<const Rv::PureString&>("Font", &Self::SetFont);
}
GUI_REGISTER(cGUIRVStaticTextNode, "cGUIRVStaticTextNode") {
  r.Prop<Name>("Rectangle", &Self::m_Rectangle);
  GUI_PROP(Text);
  r.Setter<const Rv::PureString&>("Font", &Self::SetFont);
}
GUI_REGISTER(cGUIRVSubTextNode, "cGUIRVSubTextNode") {
  GUI_PROP(OffsetX);
  GUI_PROP(OffsetY);
  GUI_PROP(SizeX);
  GUI_PROP(SizeY);
}
GUI_REGISTER(cGUIRVTextGroupNode, "cGUIRVTextGroupNode") {
  GUI_PROP(Rectangle);
  r.Setter("Font", &Self::SetFont);
  GUI_PROP(MaterialIndex);
}

Rv::ColorRgb3f GUIColorOf(s32 rgb) {
  return Rv::ColorRgb3f{f32((rgb >> 16) & 0xFF) / 255.0f, f32((rgb >> 8) & 0xFF) / 255.0f, f32(rgb & 0xFF) / 255.0f};
}

namespace {

// The font storage's index of the font name, 0 (logged) for an unknown one.
s32 FontIndexOf(const cGUIRVMovieNode& node, const Rv::PureString& name) {
  // The library is taken from the movie scope, not from the node, so the text nodes and the group
  // can share this function.
  cGraphicsLib* lib = cGUIRVMovieScope::Library();
  const s32 index = lib ? lib->GetFontStorage().ClaimFontIndex(name) : -1;
  if (index >= 0) return index;
  cGUIRVMovieScope::LogNode(node, "the GUI has no font of that name; font 0 stands in:", name);
  return 0;
}

// The font of the index, font 0 in place of an embedded font without an
// inner font or an index outside the storage.
GUI::cGUIBasicFont* FontOf(s32 index) {
  cGraphicsLib* lib = GUI::gGUI.GetGraphicsLib();
  if (!lib || lib->GetFontStorage().GetFontCount() == 0) return nullptr;
  GUI::cGUIFontStorage& fonts = lib->GetFontStorage();
  GUI::cGUIBasicFont* font = index >= 0 && index < fonts.GetFontCount() ? fonts.GetFont(index) : nullptr;
  auto* embedded = dynamic_cast<GUI::cGUIEmbeddedFont*>(font);
  // With three fonts, index 5 or -1 ends here with font 0. Font 0 itself is not tested for a
  // missing inner font.
  if (!font || (embedded && !embedded->GetFont())) font = fonts.GetFont(0);
  return font;
}

// The library's text material of the index, entry 0 (logged) for one
// beyond its list; index becomes the entry taken.
Rv::EffectMaterial* TextMaterialOf(const cGUIRVMovieNode& node, cGraphicsLib* lib, s32& index) {
  if (!lib || lib->GetTextMaterialCount() == 0) {
    cGUIRVMovieScope::LogNode(node, "the GUI has no text material (MaterialLib); nothing drawn", Rv::PureString());
    return nullptr;
  }
  if (index < 0 || index >= lib->GetTextMaterialCount()) {
    cGUIRVMovieScope::LogNode(node, "the MaterialIndex is beyond the MaterialLib; entry 0 is used for", node.GetName());
    index = 0;
  }
  // A material of another class gives null, and TakeTextObject then draws nothing.
  Rv::Material* material = lib->GetTextMaterial(index);
  return material && material->isKindOf<Rv::EffectMaterial>() ? static_cast<Rv::EffectMaterial*>(material) : nullptr;
}

}  // namespace

// --- Text node base.

cGUIRVTextNode::cGUIRVTextNode(const cGUIRVTextNode& other)
    : cGUIRVLeafNode(other),
      m_FontSize(other.m_FontSize),
      m_Color(other.m_Color),
      m_SelectionColor(other.m_SelectionColor),
      m_Alpha(other.m_Alpha),
      m_SelectionAlpha(other.m_SelectionAlpha),
      m_VAlign(other.m_VAlign),
      m_HAlign(other.m_HAlign),
      m_RenderPriority(other.m_RenderPriority),
      m_ToUpperCase(other.m_ToUpperCase),
      m_Large(other.m_Large),
      m_CorrectPixels(other.m_CorrectPixels),
      m_MaterialIndex(other.m_MaterialIndex),
      m_Rectangle(other.m_Rectangle),
      m_FontIndex(other.m_FontIndex),
      m_Lib(other.m_Lib) {}

void cGUIRVTextNode::SetFont(const Rv::PureString& name) { m_FontIndex = FontIndexOf(*this, name); }

void cGUIRVTextNode::Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) {
  m_Parent = parent;
  m_Lib = lib;
  // Values below -0.5 stand for a selection alpha that was not set. With -1 and an Alpha of 0.8 it
  // becomes 0.8, while a configured 0 is kept as fully transparent.
  if (m_SelectionAlpha < -0.5f) m_SelectionAlpha = m_Alpha;
}

GUI::cGUIBasicFont* cGUIRVTextNode::GetFont() const { return FontOf(m_FontIndex); }

Rv::Fp::Transformable_MaxRectangle* cGUIRVTextNode::BindRectangle(const Rv::PureString& name) const {
  const sGUIRectangleLookup found = GUIFindRectangle(m_Parent, name, true);
  if (!found.m_Rectangle) {
    // A scene node that was found but is no rectangle gets a different message from a name that
    // was not found at all.
    cGUIRVMovieScope::LogNode(*this, found.m_Space ? "the scene node is no rectangle:" : "the models have no Rectangle",
                              name);
  }
  return found.m_Rectangle;
}

// Returns false when the rectangle, the material or the font is missing. The node is marked shown
// even then, so that Hide runs as usual, and without a text object the visibility and matrix
// methods do nothing. Callers must not go on to FinishShow after false, because it uses
// m_TextObject and m_Material unchecked.
bool cGUIRVTextNode::TakeTextObject(cGraphicsLib* lib, Rv::Fp::Transformable_MaxRectangle* rectangle, s32 fontIndex,
                                    s32 materialIndex, const f32* sub) {
  SetFlag(FLAG_SHOWN, true);
  // A null lib keeps the library stored by Initialize.
  if (lib) m_Lib = lib;
  m_Bound = rectangle;
  GUI::cGUIBasicFont* font = FontOf(fontIndex);
  // TextMaterialOf may change the index to 0, and GetTextObject below must get that corrected
  // index so that object and material belong to the same entry.
  s32 index = materialIndex;
  m_Material = m_Bound ? TextMaterialOf(*this, m_Lib, index) : nullptr;
  if (!m_Bound || !m_Material || !font) {
    if (!font) cGUIRVMovieScope::LogNode(*this, "the GUI has no font; nothing drawn", Rv::PureString());
    m_Material = nullptr;
    return false;
  }
  m_TextObject = m_Lib->GetTextObject(index, m_Large);
  // A FontSize of 0 or less falls back to the font's own height: 0 with a font of height 24 gives
  // 24.
  const f32 size = m_FontSize > 0.0f ? m_FontSize : font->m_Height;
  // The four values are offset x, offset y, size x and size y, in the order in which the
  // sub-text's Show fills them.
  if (sub) {
    m_TextObject->Init(font, *m_Bound, Rv::Point2_float{sub[0], sub[1]}, Rv::Point2_float{sub[2], sub[3]}, size,
                       *m_Material, m_CorrectPixels);
  } else {
    m_TextObject->Init(font, *m_Bound, size, *m_Material, m_CorrectPixels);
  }
  // From here on the text object's own clone is the text material.
  if (m_TextObject->Material()) m_Material = m_TextObject->Material();
  return true;
}

// Requires that TakeTextObject returned true. Alpha, colour and priority are set before the
// renderable enters the scene.
void cGUIRVTextNode::FinishShow(Rv::Fp::Scene& scene) {
  m_TextObject->SetAlpha(m_Alpha);
  m_TextObject->SetColor(GetColor());
  // m_Material is the text object's clone by now, if it has one, so the priority does not reach
  // the library's entry that other texts share.
  GUISettlePriority(m_RenderPriority, *m_Material, true);
  m_TextObject->AddRenderableTo(&scene);
  ApplyVisibility();
}

void cGUIRVTextNode::ApplyVisibility() const {
  if (m_TextObject && m_TextObject->Renderable().isVisible() != IsVisible()) {
    m_TextObject->Renderable().setVisible(IsVisible());
  }
}

void cGUIRVTextNode::Hide(cGraphicsLib*, Rv::Fp::Scene& scene) {
  if (m_TextObject) {
    // The priority goes back and the renderable leaves the scene before Release, because
    // m_Material may belong to the text object and neither pointer may be used afterwards.
    if (m_Material) m_Material->renderPriority = u32(s32(m_RenderPriority));
    m_TextObject->RemoveRenderableFrom(&scene);
    m_TextObject->Release();
  }
  m_TextObject = nullptr;
  m_Material = nullptr;
  m_Bound = nullptr;
  SetFlag(FLAG_SHOWN, false);
}

// Tells whether the matrix copied last is still current. Without a model node above it counts as
// out of date, so validation copies the matrix each time.
bool cGUIRVTextNode::IsPlacementValid() const {
  const cGUIRVModelNode* owner = cGUIRVModelNode::AsModelNode(m_Parent);
  return owner && owner->IsWorldMatrixValid();
}

void cGUIRVTextNode::ValidateWorldMatrix() {
  if (IsPlacementValid() || !m_TextObject || !m_Bound) return;
  // The bound rectangle supplies the matrix, so the text follows the scene node and not merely the
  // model's origin.
  m_TextObject->SetWorldMatrix(m_Bound->getWorldMatrix());
}

void cGUIRVTextNode::SetVisibility(bool visible) {
  SetFlag(FLAG_VISIBLE, visible);
  if (IsShown()) ApplyVisibility();
}

// --- Dynamic and static texts.

void cGUIRVDynamicTextNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  // After a failure the node stays shown without a text object; the lookups have logged the
  // missing name.
  if (!TakeTextObject(lib, BindRectangle(m_Rectangle.view()), m_FontIndex, m_MaterialIndex, nullptr)) return;
  FinishShow(scene);
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    m_TextObject->SetText(holder->GetEmptyText(), GUI::cGUITextCreator::ALIGN_TOP, GUI::cGUITextCreator::ALIGN_LEFT,
                          1.0f);
  }
  // Setting a text shows the object; the node's visibility decides.
  ApplyVisibility();
}

void cGUIRVStaticTextNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  if (!TakeTextObject(lib, BindRectangle(m_Rectangle.view()), m_FontIndex, m_MaterialIndex, nullptr)) return;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Text is a key into the parameter holder, not the string to draw. Without a holder or with an
  // empty key the object is still added to the scene, just without a text set here.
  if (holder && !m_Text.view().isEmpty()) {
    Rv::PureUcs2 text = holder->GetText(m_Text.view());
    // Declared outside the condition because text may refer to this buffer until SetScaleText has
    // read it. It has room for 256 units.
    u16 upper[256];
    Rv::StaticUcs2 buffer(upper);
    if (m_ToUpperCase) {
      GUI::cGUITextCreator::MakeUpper(text, buffer);
      text = buffer;
    }
    m_TextObject->SetScaleText(text, GUI::cGUITextCreator::eAlign(m_VAlign), GUI::cGUITextCreator::eAlign(m_HAlign),
                               m_FontSize, 12.0f, 1.0f);
  }
  // Comes after the text, so its ApplyVisibility has the last word and no second call is needed as
  // in the dynamic text.
  FinishShow(scene);
}

// --- Sub-texts.

cGUIRVTextGroupNode* cGUIRVSubTextNode::Group() const {
  // The kind test makes the cast valid. Callers have to handle null, which a missing parent or one
  // of another kind gives.
  return m_Parent && m_Parent->GetKind() == KIND_TEXT_GROUP ? static_cast<cGUIRVTextGroupNode*>(m_Parent) : nullptr;
}

cGUIRVMovieNode* cGUIRVSubTextNode::Clone(const cGUIRVMovieNode* parent) const {
  cGUIRVSubTextNode* copy = CloneLeaf(*this, parent);
  // The copy's own index is not consulted by Show, which passes the group's.
  copy->m_MaterialIndex = 0;
  return copy;
}

GUI::cGUIBasicFont* cGUIRVSubTextNode::GetFont() const {
  const cGUIRVTextGroupNode* group = Group();
  return FontOf(group ? group->GetFontIndex() : 0);
}

bool cGUIRVSubTextNode::IsPlacementValid() const {
  const cGUIRVTextGroupNode* group = Group();
  // Asks the group instead of the model, because the group keeps its own valid mark while it
  // validates its children.
  return group && group->IsWorldMatrixValid();
}

void cGUIRVSubTextNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  cGUIRVTextGroupNode* group = Group();
  if (!group) {
    SetFlag(FLAG_SHOWN, true);
    cGUIRVMovieScope::LogNode(*this, "a sub-text needs a text group as its parent; nothing drawn", Rv::PureString());
    return;
  }
  const f32 sub[4] = {m_OffsetX, m_OffsetY, m_SizeX, m_SizeY};
  // A group without a rectangle passes null here; it has logged that itself, so the sub-text adds
  // no message.
  if (!TakeTextObject(lib, group->GetRectangle(), group->GetFontIndex(), group->m_MaterialIndex, sub)) return;
  FinishShow(scene);
}

// --- Text group.

void cGUIRVTextGroupNode::SetFont(const Rv::PureString& name) { m_FontIndex = FontIndexOf(*this, name); }

void cGUIRVTextGroupNode::Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) {
  m_Parent = parent;
  InitializeNodes(this, lib);
}

cGUIRVMovieNode* cGUIRVTextGroupNode::Clone(const cGUIRVMovieNode* parent) const {
  auto* copy = new cGUIRVTextGroupNode();
  copy->SetName(GetName());
  copy->m_Rectangle = m_Rectangle;
  copy->m_FontIndex = m_FontIndex;
  copy->m_MaterialIndex = m_MaterialIndex;
  copy->m_Parent = const_cast<cGUIRVMovieNode*>(parent);
  // The children are cloned as well, whereas the bound rectangle is left out and looked up by the
  // copy's own Show.
  CloneNodesTo(copy);
  return copy;
}

void cGUIRVTextGroupNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  SetFlag(FLAG_SHOWN, true);
  // Bound before ShowNodes, since the sub-texts fetch the rectangle during their own Show.
  m_Bound = GUIFindRectangle(m_Parent, m_Rectangle.view(), true).m_Rectangle;
  if (!m_Bound) cGUIRVMovieScope::LogNode(*this, "the models have no Rectangle", m_Rectangle.view());
  ShowNodes(lib, scene);
  // Forces the first validation to place the sub-texts, even if the model's matrix is already
  // valid and would give no reason to.
  m_Valid = false;
}

void cGUIRVTextGroupNode::ValidateWorldMatrix() {
  const cGUIRVModelNode* owner = cGUIRVModelNode::AsModelNode(m_Parent);
  if (!owner || !owner->IsWorldMatrixValid()) m_Valid = false;
  ValidateNodes();
  // Set only after the children have been validated. When the model moves, m_Valid drops to false,
  // the sub-texts see that and copy the matrix, and then it returns to true; setting it earlier
  // would make them skip the copy.
  m_Valid = true;
}

void cGUIRVTextGroupNode::Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  // The sub-texts keep their own pointer to the rectangle, so clearing the group's first does not
  // disturb their Hide.
  m_Bound = nullptr;
  HideNodes(lib, scene);
  SetFlag(FLAG_SHOWN, false);
}
