/*
 * Shows a button made of an optional icon and a caption, and measures it for layout and touch.
 * Setup stores the content, and Activate or a Setup on an active button puts it into the movie
 * nodes through ShowButton. Deactivate only hides the button and keeps the content, whereas
 * Deactivated also gives up the icon texture. The node references may be invalid, so they are
 * tested before use.
 */
#include "QOM_GUI/Components/GUIShortcutButton.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"

#include "rv/scene/Model.h"
#include "rv/scene/Space.h"

GUI_REGISTER(cGUIShortcutButton, "cGUIShortcutButton") {}

cGUIShortcutButton::cGUIShortcutButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                       const Rv::PureString& path, s32 id)
    : cGUIButtonComponent(group, movie, path, id) {
  SetFlag(kEnabled, false);
}

void cGUIShortcutButton::Setup(cGUIRVTexture* icon, const Rv::PureString& captionKey, f32 iconWidth, bool touchFlag) {
  m_IconTexture.Destroy();
  if (icon) m_IconTexture.Create(*icon);
  // A caption key that does not fit is logged and replaced by the empty key, not cut short.
  if (!m_CaptionKey.set(captionKey)) {
    GUI::log_gui.write(Rv::logError, "shortcut button '%n': the caption key '%n' is longer than %n bytes", GetNodePath(),
                       captionKey, kCaptionCapacity);
    m_CaptionKey.set(Rv::PureString(""));
  }
  m_IconWidth = iconWidth;
  m_TouchFlag = touchFlag;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Touching the icon itself counts only if the caller asks for it, a parameter holder exists and
  // textures are kept in main memory.
  m_IconTouch = touchFlag && holder && !holder->FreeTexturesFromMainMemory();
  // An inactive button shows the new content at its next Activate.
  if (IsActive()) ShowButton();
}

void cGUIShortcutButton::PostInitialize() {
  SetupNodes();
  m_Width = m_Height = 0;
  m_TouchFlag = m_IconTouch = false;
}

void cGUIShortcutButton::SetupNodes() {
  m_Usable = true;
  // The references are cleared before the lookup, so a node that is not found leaves an invalid
  // one and not one from an earlier set-up.
  m_Icon.Invalidate();
  m_Caption.Invalidate();
  m_Area.Invalidate();
  if (cGUIRVMovieNode* icon = Require("Icon")) m_Icon.Set(m_Node.GetMovie(), icon);
  if (cGUIRVMovieNode* caption = Require("Caption")) m_Caption.Set(m_Node.GetMovie(), caption);
  if (cGUIRVMovieNode* area = Require("Area")) m_Area.Set(m_Node.GetMovie(), area);
}

void cGUIShortcutButton::Activate() {
  // An unusable button never becomes active here, so a later Setup does not show it either.
  if (!m_Usable) return;
  SetFlag(kActive, true);
  ActivateTouch();
  ShowButton();
}

void cGUIShortcutButton::Deactivate() {
  SetFlag(kActive, false);
  DeactivateTouch();
  HideButton();
}

void cGUIShortcutButton::Deactivated() {
  // The plane lets go of the icon before it goes.
  if (cGUIRVPlaneNode* plane = m_Icon.IsValid() ? m_Icon.AsPlane() : nullptr) plane->SetDefaultTexture(true);
  m_IconTexture.Destroy();
  DeactivateTouch();
  // The caption key is kept, but the icon is gone until Setup supplies one again.
  SetFlag(kActive | kBusy, false);
  HideButton();
}

f32 cGUIShortcutButton::CaptionWidth() const {
  const cRenderableTextObject* text = m_Caption.IsValid() ? m_Caption.AsText() : nullptr;
  return text ? text->TextInfo().m_Width : 0.0f;
}

void cGUIShortcutButton::ShowButton() {
  if (Rv::Fp::Model* model = m_Node.AsModel()) {
    if (model->root()) model->root()->setVisible(true);
  }
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  const Rv::PureUcs2 caption = holder ? holder->GetText(m_CaptionKey.view()) : Rv::PureUcs2();
  cGUIRVPlaneNode* plane = m_Icon.IsValid() ? m_Icon.AsPlane() : nullptr;
  cRenderableTextObject* text = m_Caption.IsValid() ? m_Caption.AsText() : nullptr;
  const bool icon = HasIcon();
  if (plane) {
    if (icon) {
      plane->SetTexture(&m_IconTexture);
      m_Icon.Show();
    } else {
      plane->SetDefaultTexture(false);
      m_Icon.Hide();
    }
  }
  if (text) {
    // The offset is minus half the text box, shifted further for an icon by half its width less
    // the gap. A box 4 wide gives -2, and with an icon 1 wide -2.5 plus kIconGap.
    f32 offset = -0.5f * text->BoxWidth();
    if (icon) offset += -0.5f * m_IconWidth + kIconGap;
    text->SetOffsetX(offset);
  }
  LayOutLabelText(m_Caption, caption);
  // The caption has to be laid out before this, because CaptionWidth reads the measured text. A
  // caption 3 wide with an icon 1 wide gives 4 plus kIconGap.
  m_Width = CaptionWidth() + (icon ? m_IconWidth + kIconGap : 0.0f);
  m_Height = text ? text->TextInfo().m_Height : 0.0f;
}

void cGUIShortcutButton::HideButton() {
  if (Rv::Fp::Model* model = m_Node.AsModel()) {
    if (model->root()) model->root()->setVisible(false);
  }
  // The empty caption: the text object keeps its font's atlas for the
  // next showing (a reset would drop it, and the next caption would be
  // drawn with whatever texture was bound last).
  if (cRenderableTextObject* text = m_Caption.IsValid() ? m_Caption.AsText() : nullptr) text->InvalidateText();
  if (cGUIRVPlaneNode* plane = m_Icon.IsValid() ? m_Icon.AsPlane() : nullptr) plane->SetDefaultTexture(false);
  // A hidden button reports no size, and ShowButton measures it afresh.
  m_Width = m_Height = 0;
}

bool cGUIShortcutButton::CheckTouch(const GUI::sTouchEventData& event) const {
  // A hit on the icon is enough by itself; the caption limits below do not apply to it.
  if (m_IconTouch && m_Icon.IsValid() && m_Icon.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f) return true;
  const cGUIRVRectangleAreaNode* area = Area();
  if (!area) return false;
  const f32 t = area->IntersectSegmentMin(event.m_Point, event.m_Vector);
  // Written as a negation so that a NaN distance also counts as a miss.
  if (!(t <= 1.5f)) return false;
  const f32 x = area->GetDistance(event.m_Point, event.m_Vector, t).x;
  const f32 w = area->GetWidth();
  // Only the part of the area covered by the caption reacts, counted from its lower x edge: an
  // area 4 wide with a caption 3 wide accepts x from -2 to 1.
  return -w / 2 <= x && x + w / 2 <= CaptionWidth();
}

void cGUIShortcutButton::SetLayoutPosition(Rv::Fp::Space* parent, const Rv::Matrix_float& offset) {
  Rv::Matrix_float m = offset;
  // The adjustment is made on a copy, so the caller's matrix is unchanged. With an icon, element
  // 12 goes from 1.0 to 0.84 and element 13 becomes 0 whatever it was. The icon has to be set up
  // before this call for the shift to apply.
  if (HasIcon()) {
    m[12] -= 0.16f;
    m[13] = 0.0f;
  }
  cGUIButtonComponent::SetLayoutPosition(parent, m);
}
