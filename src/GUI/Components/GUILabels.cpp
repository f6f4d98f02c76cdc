/*
 * Lays out texts in movie text nodes and controls when and how strongly they show. LayOutLabelText
 * does the layout for the dynamic and the simple label. The dynamic text runs a small fade
 * machine: SetText stores the text and starts fading out, and Update lays out the new text at zero
 * opacity and fades it in. Deactivate uses the same fade and holds kBusy until it ends;
 * Deactivated then hides the node. The blinking label only varies the opacity of the text its node
 * already has.
 */
#include "GUI/Components/GUILabels.h"

#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUITextCreator.h"
#include "GUI/RenderableTextObject.h"

#include "rv/StaticUcs2.h"

#include <cmath>

namespace {

constexpr s32 kUpperCapacity = 256;
constexpr f32 kMinFontSize = 12.0f;

const cGUIRVTextNode* TextNodeOf(const cGUIRVMovieNodeOwner& handle) {
  return dynamic_cast<const cGUIRVTextNode*>(handle.GetNode());
}

}  // namespace

// Returns the text object, or null without one; if the node is not a text node the object comes
// back with its text unchanged.
cRenderableTextObject* LayOutLabelText(const cGUIRVMovieNodeOwner& text, const Rv::PureUcs2& value) {
  cRenderableTextObject* object = text.AsText();
  const cGUIRVTextNode* node = TextNodeOf(text);
  if (!object || !node) return object;
  Rv::PureUcs2 shown = value;
  // Declared outside the branch so that the buffer is still there when SetScaleText reads shown.
  u16 upper[kUpperCapacity];
  Rv::StaticUcs2 upperText(upper);
  if (node->m_ToUpperCase) {
    GUI::cGUITextCreator::MakeUpper(value, upperText);
    shown = upperText;
  }
  object->SetScaleText(shown, GUI::cGUITextCreator::eAlign(node->m_VAlign), GUI::cGUITextCreator::eAlign(node->m_HAlign),
                       node->m_FontSize, kMinFontSize, 1.0f);
  return object;
}

// --- Dynamic text.

cDynamicTextComponent::cDynamicTextComponent(GUI::cGUIComponentGroup* group,
                                             const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path,
                                             s32 id)
    : cBasicGUIComponent(group, movie, path, id) {}

void cDynamicTextComponent::SetupNodes() {
  cGUIRVMovieNode* node = m_Node.GetNode();
  m_Background.Invalidate();
  // A group supplies a "Text" child and perhaps a "Background"; any other node is taken as the
  // text itself.
  if (node && node->GetKind() == cGUIRVMovieNode::KIND_GROUP) {
    m_TextNode.Set(m_Node.GetMovie(), m_Node.GetNodeByName(Rv::PureString("Text")));
    if (cGUIRVMovieNode* background = m_Node.GetNodeByName(Rv::PureString("Background"))) {
      m_Background.Set(m_Node.GetMovie(), background);
    }
  } else {
    m_TextNode.Set(m_Node.GetMovie(), node);
  }
  if (node) {
    // Stays hidden until Activate shows it.
    m_Node.Hide();
    node->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  }
}

void cDynamicTextComponent::GiveAlpha(f32 alpha) const {
  if (cRenderableTextObject* object = m_TextNode.AsText()) object->SetAlpha(alpha);
}

void cDynamicTextComponent::LayOut() {
  cRenderableTextObject* object = LayOutLabelText(m_TextNode, m_Text);
  if (!object || !m_Background.IsValid()) return;
  const GUI::sTextInfo& info = object->TextInfo();
  // An empty text would leave only the borders of the background, so it is hidden.
  if (info.m_LineCount < 1) {
    m_Background.Hide();
    return;
  }
  m_Background.Show();
  // The background stands over the text's box and fades out over the
  // borders to the sides and above and below.
  const f32 w = info.m_Width / 2;
  const f32 h = info.m_Height / 2;
  // Centre of the text relative to the centre of its box: in a box 200 wide, a text at 20 with
  // width 100 gives 20 + 50 - 100 = -30.
  const f32 cx = info.m_Left + w - object->BoxWidth() / 2;
  const f32 cy = info.m_Top + h - object->BoxHeight() / 2;
  m_Background.SetBorder(m_Background.GetNode(), {cx - w - kBorderX, cy - h - kBorderY}, {cx - w, cy - h},
                         {cx + w, cy + h}, {cx + w + kBorderX, cy + h + kBorderY}, 0);
}

void cDynamicTextComponent::SetText(const Rv::PureUcs2& text) {
  // Setting the same text again must not start a fade. An inactive label just keeps the text, and
  // Activate lays it out.
  if (text == m_Text) return;
  m_Text = text;
  if (IsActive()) m_State = STATE_FADING_OUT;
}

// Skips the fade: the new text stands at full target opacity at once, even in the middle of a
// fade.
void cDynamicTextComponent::ForceText(const Rv::PureUcs2& text) {
  m_Text = text;
  if (!IsActive()) return;
  LayOut();
  m_State = STATE_STEADY;
  m_Alpha = m_TargetAlpha;
  GiveAlpha(m_Alpha);
}

void cDynamicTextComponent::Activate() {
  SetFlag(kActive, true);
  const cGUIRVTextNode* node = TextNodeOf(m_TextNode);
  // The opacity set in the text node is the level the fades return to.
  m_Alpha = m_TargetAlpha = node ? node->m_Alpha : 1.0f;
  m_Node.Show();
  LayOut();
  GiveAlpha(m_TargetAlpha);
  m_State = STATE_STEADY;
}

// The time step is ignored: opacity changes by kFadeStep per call, so the length of a fade depends
// on how often this is called.
void cDynamicTextComponent::Update(f32) {
  switch (m_State) {
    case STATE_FADING_IN:
      m_Alpha += kFadeStep;
      if (m_Alpha >= m_TargetAlpha) {
        m_Alpha = m_TargetAlpha;
        m_State = STATE_STEADY;
      }
      GiveAlpha(m_Alpha);
      SetFlag(kBusy, true);
      break;
    case STATE_FADING_OUT:
      m_Alpha -= kFadeStep;
      if (m_Alpha <= 0) {
        m_Alpha = 0;
        // At zero an active label swaps its text unseen and fades back in, showing the latest text
        // set meanwhile. An inactive one clears kBusy, which marks the end of its fade.
        if (IsActive()) {
          m_State = STATE_FADING_IN;
          LayOut();
        } else {
          SetFlag(kBusy, false);
        }
      } else {
        SetFlag(kBusy, true);
      }
      GiveAlpha(m_Alpha);
      break;
    default:
      break;
  }
}

void cDynamicTextComponent::Deactivate() {
  SetFlag(kActive, false);
  // The label counts as busy until Update has brought the opacity down to zero.
  SetFlag(kBusy, true);
  m_State = STATE_FADING_OUT;
}

void cDynamicTextComponent::Deactivated() {
  SetFlag(kActive, false);
  SetFlag(kBusy, false);
  m_Alpha = 0;
  if (m_Node.IsVisible()) GiveAlpha(0);
  m_Node.Hide();
  // Ends any fade, so later updates change nothing until the next activation.
  m_State = STATE_STEADY;
}

// --- Simple label.

cSimpleLabelComponent::cSimpleLabelComponent(GUI::cGUIComponentGroup* group,
                                             const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path,
                                             s32 id, bool excludeFromParentVisibility)
    : cBasicGUIComponent(group, movie, path, id), m_ExcludeFromParentVisibility(excludeFromParentVisibility) {}

void cSimpleLabelComponent::SetupNodes() {
  m_Node.Hide();
  if (m_ExcludeFromParentVisibility && m_Node.GetNode()) {
    m_Node.GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  }
}

void cSimpleLabelComponent::SetText(const Rv::PureString& key) {
  // Without a parameter holder the key cannot be looked up, and the label keeps its text.
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder) SetText(holder->GetText(key));
}

void cSimpleLabelComponent::SetText(const Rv::PureUcs2& text) { LayOutLabelText(m_Node, text); }

// --- Blinking label.

cBlinkingLabelComponent::cBlinkingLabelComponent(GUI::cGUIComponentGroup* group,
                                                 const Rv::SharedPointer<cGUIRVMovie>& movie,
                                                 const Rv::PureString& path, const sDescriptor& descriptor, s32 id)
    : cBasicGUIComponent(group, movie, path, id), m_Descriptor(descriptor) {}

void cBlinkingLabelComponent::Activate() {
  // A repeated call must not restart the blink.
  if (IsActive()) return;
  SetFlag(kActive, true);
  m_Time = 0;
  // Set before showing, so the first visible frame matches the start of the curve, where the sine
  // is 0.
  if (cRenderableTextObject* object = m_Node.AsText()) object->SetAlpha(m_Descriptor.m_MinAlpha);
  m_Node.Show();
}

void cBlinkingLabelComponent::Update(f32 dt) {
  m_Time += dt;
  const sDescriptor& d = m_Descriptor;
  // The absolute value makes each half wave a full pulse, one every pi / m_Rate. With opacities
  // 0.2 and 1, a sine of 0.5 or -0.5 gives 0.2 + 0.8 * 0.5 = 0.6.
  const f32 alpha = d.m_MinAlpha + (d.m_MaxAlpha - d.m_MinAlpha) * std::fabs(std::sin(m_Time * d.m_Rate));
  if (cRenderableTextObject* object = m_Node.AsText()) object->SetAlpha(alpha);
}

void cBlinkingLabelComponent::Deactivated() {
  SetFlag(kActive, false);
  const cGUIRVMovie* movie = m_Node.GetMovie().get();
  // The node is touched only while its movie exists and is shown; the active flag is cleared
  // either way.
  if (m_Node.IsValid() && movie && movie->IsShown()) m_Node.Hide();
}
