/*
 * Runs a settings row: a caption and one option out of a list, changed by keys, two optional touch
 * buttons or a step gesture. The base class holds the options, the selection and a state machine
 * driven by Update; the derived classes decide how the option is drawn, faded and placed. Each
 * kind of input ends in Step and then SetSelected, which starts a fade-out; Update draws the new
 * option once the old one has reached zero alpha, then fades it in. PostInitialize binds the movie
 * nodes and must come before Activate. If a required node is missing, m_Usable goes false and the
 * chooser neither activates nor takes keys.
 */
#include "QOM_GUI/Components/GUIChooser.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUITextCreator.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "Game/StringTable.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/WidgetNodes.h"

#include "rv/Config.h"
#include "rv/StaticUcs2.h"
#include "rv/Utf8Util.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Transformable_MaxRectangle.h"

GUI_REGISTER(cGUIChooserBase, "cGUIChooserBase") { r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>(); }
GUI_REGISTER(cGUIChooser, "cGUIChooser") {}
GUI_REGISTER(cMETROChooser, "cMETROChooser") {}
GUI_REGISTER(cGUITextureChooser, "cGUITextureChooser") {}

namespace {

using Align = GUI::cGUITextCreator::eAlign;
// Space kept between caption and option, across in the side-by-side layouts and down in the
// stacked one.
constexpr f32 kGap = 0.05f;
// Taken off the caption's box when caption and option don't fit together. It is larger than kGap,
// so a caption that fills its shrunk box still leaves 0.05 over.
constexpr f32 kShrinkGap = 0.1f;

Rv::PureString Name(const char* text) { return Rv::PureString(text); }

Rv::PureUcs2 EmptyText() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetEmptyText() : Rv::PureUcs2();
}

}  // namespace

// Stores literal text, cut at kMaxOptionLength. The index of -1 makes GetOptionName return the
// text itself instead of looking it up.
void cGUIChooserBase::sOption::SetText(const Rv::PureUcs2& text) {
  m_TextLength = text.length() < kMaxOptionLength ? text.length() : kMaxOptionLength;
  for (s32 i = 0; i < m_TextLength; ++i) m_Text[i] = text[i];
  m_StringIndex = -1;
}

// Decodes the UTF-8 key into the text buffer and returns the number of bytes used. A key that is
// too long is cut between characters, so the returned length marks a valid prefix of the key.
s32 cGUIChooserBase::sOption::SetKey(const Rv::PureString& key) {
  const char* p = key.data();
  const char* end = key.data() + key.length();
  s32 n = 0;
  while (p < end && n < kMaxOptionLength) {
    const s32 c = Rv::Utf8Util::getAndAdvance(p, end);
    // A malformed sequence or a character beyond UCS-2 shows as U+FFFD.
    m_Text[n++] = u16(c < 0 || c > 0xFFFF ? 0xFFFD : c);
  }
  m_TextLength = n;
  m_StringIndex = -1;
  return s32(p - key.data());
}

// --- Construction and nodes.

cGUIChooserBase::cGUIChooserBase() { SetFlag(kNavigable, true); }

// Creates the two touch buttons only when the movie has a "NextButton" node. The key codes double
// as the buttons' ids, which OnClicked compares. Nodes are not bound here: the derived
// constructors call their own SetupNodes, since a virtual call from this constructor would not
// reach them.
cGUIChooserBase::cGUIChooserBase(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                 const Rv::PureString& path, const sDescriptor& descriptor, s32 id, f32 appearDelay)
    : cBasicNavComponent(group, movie, path, id),
      m_NextKey(descriptor.m_NextKey),
      m_PrevKey(descriptor.m_PrevKey),
      m_ThirdKey(descriptor.m_NoConfirm ? -1 : GUI::kButtonConfirm),
      m_AppearDelay(appearDelay),
      m_CallbackContext(descriptor.m_CallbackContext),
      m_StepCallback(descriptor.m_StepCallback) {
  SetFlag(kNavigable, true);
  cGUIRVMovieNode* next = m_Node.IsValid() ? m_Node.GetNodeByName(Name("NextButton")) : nullptr;
  if (!next) return;
  Rv::SharedPointer<cGUIRVMovie> shown = movie;
  m_NextButton = new cGUIAnimatedTouchButton(shown, next, m_NextKey, true);
  m_PrevButton = new cGUIAnimatedTouchButton(shown, m_Node.GetNodeByName(Name("PrevButton")), m_PrevKey, true);
  m_NextButton->SetTarget(&m_ButtonTarget);
  m_PrevButton->SetTarget(&m_ButtonTarget);
}

cGUIChooserBase::~cGUIChooserBase() {
  delete m_PrevButton;
  delete m_NextButton;
}

// Returns the required child, or null after marking the whole chooser unusable. SetupNodes sets
// the mark back to true before it binds again.
cGUIRVMovieNode* cGUIChooserBase::Require(const char* child) {
  cGUIRVMovieNode* node = RequireWidgetNode(m_Node, GetNodePath(), "chooser", child);
  if (!node) m_Usable = false;
  return node;
}

void cGUIChooserBase::Bind(cGUIRVMovieNodeOwner& handle, const char* child) { BindWidgetNode(m_Node, handle, child); }

// Drops any selection made earlier. The -1 becomes option 0 when the chooser appears, unless
// SetSelected is called in between.
void cGUIChooserBase::PostInitialize() {
  m_Selected = -1;
  SetupNodes();
}

// Can run more than once, from a derived constructor and again from PostInitialize, so it first
// resets m_Usable and the old handles. "PrevButton" and "NextButton" are required only when the
// constructor made the touch buttons.
void cGUIChooserBase::SetupNodes() {
  m_Usable = true;
  m_Name.Invalidate();
  m_Anim.Invalidate();
  if (cGUIRVMovieNode* name = Require("Name")) m_Name.Set(m_Node.GetMovie(), name);
  // The caption is drawn and measured through the text node, so a "Name" of another kind is as bad
  // as a missing one.
  if (m_Name.IsValid() && !NameNode()) {
    GUI::log_gui.write(Rv::logError, "chooser: '%n.Name' of the movie '%n' is not a text node; the chooser is left out",
                       GetNodePath(), WidgetMovieName(m_Node));
    m_Usable = false;
  }
  if (cGUIRVMovieNode* anim = Require("Anim")) m_Anim.Set(m_Node.GetMovie(), anim);
  Bind(m_Btn, "Btn");
  if (m_NextButton) {
    Rv::SharedPointer<cGUIRVMovie> movie = m_Node.GetMovie();
    m_PrevButton->SetupNode(movie, Require("PrevButton"));
    m_NextButton->SetupNode(movie, Require("NextButton"));
  }
  Bind(m_Data, "Data");
  if (cGUIRVMovieNode* node = m_Node.GetNode()) {
    m_Node.Hide();
    node->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  }
}

// Called by the derived SetupNodes after the base one. The order matters: the base sets m_Usable
// to true and would wipe out a failure noted here.
void cGUIChooserBase::BindOption() {
  m_Option.Invalidate();
  if (cGUIRVMovieNode* option = Require("Option")) m_Option.Set(m_Node.GetMovie(), option);
  if (m_Option.IsValid() && !NodeAs<cGUIRVTextNode>(m_Option.GetNode())) {
    GUI::log_gui.write(Rv::logError,
                       "chooser: '%n.Option' of the movie '%n' is not a text node; the chooser is left out",
                       GetNodePath(), WidgetMovieName(m_Node));
    m_Usable = false;
  }
}

cGameGUIRVAnim* cGUIChooserBase::Anim() const { return m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr; }

cGUIRVTextNode* cGUIChooserBase::NameNode() const { return NodeAs<cGUIRVTextNode>(m_Name.GetNode()); }

// A non-null result implies that NameNode() is non-null too; the layout code relies on this when
// it reads the node's font and alignment.
cRenderableTextObject* cGUIChooserBase::NameText() const {
  return m_Name.IsValid() && NameNode() ? NameNode()->GetTextObject() : nullptr;
}

cRenderableTextObject* cGUIChooserBase::OptionText() const {
  const cGUIRVTextNode* node = NodeAs<cGUIRVTextNode>(m_Option.GetNode());
  return node ? node->GetTextObject() : nullptr;
}

const Rv::Fp::Transformable_MaxRectangle* cGUIChooserBase::NameRectangle() const {
  const cGUIRVTextNode* node = NameNode();
  return node ? node->GetRectangle() : nullptr;
}

// Returns -1 without an animation, so a result of 0 or more also tells the caller that Anim() is
// not null.
s32 cGUIChooserBase::ClipIndex(const char* name) const {
  cGameGUIRVAnim* anim = Anim();
  if (!anim || !anim->GetAnimation()) return -1;
  return anim->GetAnimation()->findClipIndexByName(Name(name));
}

void cGUIChooserBase::PlayClip(const char* name) {
  const s32 clip = ClipIndex(name);
  if (clip < 0) return;
  cGameGUIRVAnim* anim = Anim();
  anim->ActivateClip(clip);
  anim->SetPlaying(true);
}

void cGUIChooserBase::PlayStepSound() const {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    holder->PlaySFX(gGUISFX.GetSfx(cGUISFX::kSettingsOnOff));
  }
}

void cGUIChooserBase::ActivateButtons(bool on) {
  for (cGUIAnimatedTouchButton* button : {m_PrevButton, m_NextButton}) {
    if (!button) continue;
    if (on) {
      button->Activate();
    } else {
      button->Deactivate();
    }
  }
}

// --- Options and selection.

void cGUIChooserBase::AddOption(const Rv::PureString& key, s32 data) {
  sOption& option = m_Options.add();
  option.m_Data = data;
  // SetKey returns how many bytes it took, so kept is the part of the key that was stored, and a
  // shorter kept means the key was cut.
  const Rv::PureString kept(key.data(), option.SetKey(key));
  if (kept.length() < key.length()) {
    GUI::log_gui.write(Rv::logWarning, "chooser '%n': the option '%n' is longer than %n characters; it is cut",
                       GetNodePath(), key, kMaxOptionLength);
  }
  // Set after SetKey, which resets the index to -1. A key the string table doesn't know stays at
  // -1 and is shown as literal text.
  option.m_StringIndex = StringTable::sInstance ? StringTable::sInstance->getIndex(kept) : -1;
}

Rv::PureUcs2 cGUIChooserBase::GetOptionName(s32 index) const {
  // An index outside the list, such as the -1 before the first appearance, gives the empty text.
  if (index < 0 || index >= m_Options.count()) return EmptyText();
  const sOption& option = m_Options[index];
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (option.m_StringIndex == -1 || !holder) return option.GetText();
  // One stored 16-bit character takes at most 3 bytes in UTF-8, so the buffer holds the longest
  // option.
  char key[kMaxOptionLength * 3];
  const s32 bytes = Rv::Utf8Util::encodeWhole(option.m_Text, option.m_TextLength, key, s32(sizeof key));
  return holder->GetText(Rv::PureString(key, bytes));
}

// Returns 0 when nothing valid is selected, which a caller can't tell from an option whose data is
// 0.
s32 cGUIChooserBase::GetSelectedData() const {
  return m_Selected >= 0 && m_Selected < m_Options.count() ? m_Options[m_Selected].m_Data : 0;
}

// Wraps an index outside the list to the opposite end: with 3 options, -1 gives 2 and 3 gives 0.
// This is no modulo, so 5 also gives 0. An empty list gives 0.
void cGUIChooserBase::SetSelected(s32 index) {
  const s32 count = m_Options.count();
  if (count == 0) {
    index = 0;
  } else if (index < 0) {
    index = count - 1;
  } else if (index >= count) {
    index = 0;
  }
  // While the chooser is inactive, waiting, appearing or leaving, the selection is only stored: no
  // fade and no kEventChanged. The comparison depends on the order of the state values, with the
  // fading states between kSettled and kFadingIn.
  if (!IsActive() || m_State < kSettled || m_State > kFadingIn) {
    m_Selected = index;
    return;
  }
  if (index == m_Selected) return;
  // SetOption draws m_Selected, so it must run before the assignment below: the old option is the
  // one to fade out. Update draws the new one when the alpha reaches zero.
  SetOption();
  SetOptionAlpha(m_TargetAlpha);
  m_State = kFadingOut;
  m_Selected = index;
  GenerateEvent(kEventChanged);
}

// The first option with this data wins. Without a match the selection stays as it is.
void cGUIChooserBase::SetSelectedByData(s32 data) {
  for (s32 i = 0; i < m_Options.count(); ++i) {
    if (m_Options[i].m_Data == data) {
      SetSelected(i);
      return;
    }
  }
}

void cGUIChooserBase::Step(s32 step) {
  // The callback replaces the plain addition only when both it and its context are set. Its result
  // still goes through the wrapping in SetSelected.
  const s32 index =
      m_CallbackContext && m_StepCallback ? m_StepCallback(m_CallbackContext, m_Selected, step, this) : m_Selected + step;
  SetSelected(index);
}

bool cGUIChooserBase::SetNameKey(const Rv::PureString& key) {
  // A key that doesn't fit is dropped whole rather than cut, and the caption falls back to the
  // movie's own text.
  if (m_NameKey.set(key)) return true;
  GUI::log_gui.write(Rv::logError, "chooser '%n': the name key '%n' is longer than %n bytes", GetNodePath(), key,
                     kMaxKeyLength);
  m_NameKey.set(Name(""));
  return false;
}

bool cGUIChooserBase::SetTooltipKey(const Rv::PureString& key) {
  if (m_TooltipKey.set(key)) return true;
  GUI::log_gui.write(Rv::logError, "chooser '%n': the tooltip key '%n' is longer than %n bytes", GetNodePath(), key,
                     kMaxKeyLength);
  m_TooltipKey.set(Name(""));
  return false;
}

// --- Texts.

Rv::PureUcs2 cGUIChooserBase::GetNameText() const {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (!holder) return Rv::PureUcs2();
  // The key given by SetNameKey comes first, then the text of a static text node in the movie,
  // then the empty text.
  if (m_NameKey.view().length() > 0) return holder->GetText(m_NameKey.view());
  const auto* node = NodeAs<cGUIRVStaticTextNode>(m_Name.GetNode());
  return node ? holder->GetText(node->m_Text.view()) : holder->GetEmptyText();
}

// Returns the caption, in upper case when the node asks for it. The upper-case text is written to
// the caller's buffer, so the buffer must live as long as the result is used. Without useOverride
// the key from SetNameKey is ignored.
Rv::PureUcs2 cGUIChooserBase::CaptionText(bool useOverride, u16 (&buffer)[256]) const {
  Rv::PureUcs2 text;
  if (useOverride) {
    text = GetNameText();
  } else if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    const auto* node = NodeAs<cGUIRVStaticTextNode>(m_Name.GetNode());
    text = node ? holder->GetText(node->m_Text.view()) : holder->GetEmptyText();
  }
  const cGUIRVTextNode* node = NameNode();
  if (!node || !node->m_ToUpperCase) return text;
  Rv::StaticUcs2 upper(buffer);
  GUI::cGUITextCreator::MakeUpper(text, upper);
  return upper;
}

// Lays the caption out again in its current box. Callers that change the box size must call this
// before they read the measured size from TextInfo.
void cGUIChooserBase::SetupNameText(bool useOverride) {
  cRenderableTextObject* caption = NameText();
  const cGUIRVTextNode* node = NameNode();
  if (!caption || !node) return;
  u16 buffer[256];
  caption->SetScaleText(CaptionText(useOverride, buffer), Align(node->m_VAlign), Align(node->m_HAlign),
                        node->m_FontSize, 12.0f, 1.0f);
}

void cGUIChooserBase::SetCaptionAlpha(f32 alpha) {
  if (cRenderableTextObject* caption = NameText()) caption->SetAlpha(alpha);
}

Rv::PureUcs2 cGUIChooserBase::GetTooltip() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (!holder) return Rv::PureUcs2();
  if (m_TooltipKey.view().length() > 0) return holder->GetText(m_TooltipKey.view());
  return WidgetTooltip(m_Data);
}

Rv::PureString cGUIChooserBase::GetDMDClipName() const { return WidgetDMDClip(m_Data); }

// --- Life cycle.

void cGUIChooserBase::Activate() {
  if (!m_Usable) return;
  SetFlag(kActive, true);
  const s32 in = ClipIndex("in");
  m_AppearTimer = 0;
  m_State = kWaiting;
  if (in >= 0) {
    cGameGUIRVAnim* anim = Anim();
    anim->ActivateClip(in);
    if (m_AppearDelay > -0.5f) {
      m_AppearTimer = m_AppearDelay;
      m_Node.Hide();
    } else {
      anim->SetTime(anim->GetClipEnd());
      m_Node.Show();
    }
  }
  if (m_Btn.IsValid()) m_Btn.Hide();
}

void cGUIChooserBase::Update(f32 dt) {
  if (!m_Usable) return;
  cGameGUIRVAnim* anim = Anim();
  // Read before the switch, so a clip started in this call is first checked for its end in the
  // next one.
  const bool playing = anim && anim->IsPlaying();
  switch (m_State) {
    case kWaiting:
      // Both the appearing and the leaving chooser wait here. With a delay of 0.1 and steps of
      // 0.04 the timer goes 0.06, 0.02, -0.02, so the third call goes on.
      m_AppearTimer -= dt;
      if (m_AppearTimer > 0) break;
      m_Node.Show();
      SetupNameText();
      // Must come before SetOption, which shows the node again when the option is a picture.
      if (m_Btn.IsValid()) m_Btn.Hide();
      if (anim) anim->SetPlaying(true);
      // Activate sets the active flag and Deactivate clears it, which tells here whether the clip
      // just started brings the chooser in or takes it out.
      if (IsActive()) {
        m_State = kAppearing;
        if (m_Selected == -1) m_Selected = 0;
        const f32 alpha = HasFlag(kNavigable) ? 1.0f : kDisabledAlpha;
        SetOption();
        SetOptionPos();
        SetOptionAlpha(alpha);
        if (cRenderableTextObject* caption = NameText()) caption->SetColor(NameNode()->GetColor());
        m_OptionAlpha = m_TargetAlpha = alpha;
        SetCaptionAlpha(alpha);
      } else {
        m_State = kLeaving;
      }
      break;
    case kAppearing:
      if (playing) break;
      // Touch input starts only now. Focus gained during the appearance set just the flag, so its
      // clip and colours are caught up below.
      m_State = kSettled;
      ActivateTouch();
      ActivateButtons(true);
      if (IsFocused()) {
        PlayClip("select");
        OnFocusChange();
      }
      break;
    case kFadingOut:
      // The fade moves by kFadeStep per call, whatever dt is.
      m_OptionAlpha -= kFadeStep;
      if (m_OptionAlpha <= 0) {
        m_OptionAlpha = 0;
        m_State = kFadingIn;
        // The old option is invisible at this point, so the text can be swapped. The alpha is
        // applied again afterwards, to the new content.
        SetOption();
      }
      SetOptionAlpha(m_OptionAlpha);
      break;
    case kFadingIn:
      m_OptionAlpha += kFadeStep;
      // The target is below 1 for a disabled chooser, so the fade-in stops there.
      if (m_OptionAlpha >= m_TargetAlpha) {
        m_OptionAlpha = m_TargetAlpha;
        m_State = kSettled;
      }
      SetOptionAlpha(m_OptionAlpha);
      break;
    case kLeaving:
      if (playing) break;
      m_State = kSettled;
      // Ends the busy state that Deactivate began. The node itself is hidden by Deactivated.
      SetFlag(kBusy, false);
      break;
    default:
      break;
  }
  if (m_PrevButton) m_PrevButton->Update(dt);
  if (m_NextButton) m_NextButton->Update(dt);
}

void cGUIChooserBase::Deactivate() {
  SetFlag(kActive | kBusy | kFocused, false);
  // An unusable chooser must not become busy, because its Update returns early and would never
  // clear the flag.
  if (!m_Usable) return;
  SetFlag(kBusy, true);
  // The focus flag is already cleared, so this brings back the unfocused colours.
  OnFocusChange();
  cGameGUIRVAnim* anim = Anim();
  if (anim) anim->SetPlaying(false);
  const s32 out = ClipIndex("out");
  // Goes back to kWaiting, where Update starts the "out" clip after the same delay as on the way
  // in. Without that clip the timer is 0 and the next Update goes on at once.
  m_AppearTimer = 0;
  m_State = kWaiting;
  if (out >= 0) {
    anim->ActivateClip(out);
    if (m_AppearDelay > -0.5f) {
      m_AppearTimer = m_AppearDelay;
    } else {
      anim->SetTime(anim->GetClipEnd());
      m_State = kLeaving;
    }
  }
  DeactivateTouch();
  ActivateButtons(false);
}

// Ends everything immediately, without a clip: flags cleared, touch off, node hidden.
void cGUIChooserBase::Deactivated() {
  SetFlag(kActive | kBusy | kFocused, false);
  m_State = kSettled;
  DeactivateTouch();
  ActivateButtons(false);
  m_Node.Hide();
}

// Applies the alpha directly only when settled. During a fade just the target changes, and the
// fade-in ends at the new value. The caption doesn't fade, so it changes at once while active.
void cGUIChooserBase::SetAlphas(f32 alpha) {
  if (IsActive()) {
    if (m_State == kSettled) {
      SetOptionAlpha(alpha);
      m_OptionAlpha = alpha;
    }
    SetCaptionAlpha(alpha);
  }
  m_TargetAlpha = alpha;
}

// The chooser stays active and visible but dimmed. Clearing kNavigable also makes a later
// appearance start at the dimmed alpha.
void cGUIChooserBase::Disable() {
  SetAlphas(kDisabledAlpha);
  SetFlag(kNavigable, false);
}

void cGUIChooserBase::Enable() {
  SetAlphas(1.0f);
  SetFlag(kNavigable, true);
}

// --- Input.

bool cGUIChooserBase::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!m_Usable) return false;
  const s32 code = event.m_Button;
  const bool next = code == m_NextKey || code == m_ThirdKey;
  // A held key never steps. For the next and third keys the event still counts as handled.
  if (event.m_Kind == GUI::sButtonEventData::kHeld) return next;
  if (next) {
    PlayStepSound();
    Step(1);
    return true;
  }
  if (code == m_PrevKey) {
    PlayStepSound();
    Step(-1);
    return true;
  }
  return false;
}

void cGUIChooserBase::OnClicked(s32 id) {
  PlayStepSound();
  if (id == m_NextKey) {
    Step(1);
  } else if (id == m_PrevKey) {
    Step(-1);
  }
}

bool cGUIChooserBase::OnTouchEvent(GUI::sTouchEventData& event) {
  if (m_PrevButton) m_PrevButton->OnTouchEvent(event);
  if (m_NextButton) m_NextButton->OnTouchEvent(event);
  // Followed for the focus and the step gesture; never taken.
  TrackTouch(event);
  return false;
}

void cGUIChooserBase::OnGesture(GUI::sGestureData& event) {
  // The buttons see the gesture first; if one of them consumes it, the check below keeps the
  // chooser from stepping as well.
  if (m_PrevButton) m_PrevButton->OnGesture(event);
  if (m_NextButton) m_NextButton->OnGesture(event);
  if (event.m_Type != kStepGesture || (event.m_Flags & GUI::sGestureData::kConsumed) != 0) return;
  if (!GetTouchInputHandler().IsTouchOver(-2)) return;
  event.m_Flags |= GUI::sGestureData::kConsumed;
  // The distance is cut to a whole number of steps: -1 on the first of 4 options leads to index -1
  // and so to the last one.
  Step(s32(event.m_Dy));
  PlayStepSound();
}

// Only the caption's node is tested, not the option or the two buttons.
bool cGUIChooserBase::CheckTouch(const GUI::sTouchEventData& event) const {
  return m_Name.IsValid() && m_Name.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
}

// --- Focus.

void cGUIChooserBase::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (m_State >= kSettled) {
    PlayClip("select");
    OnFocusChange();
  }
  GenerateEvent(kEventFocused);
}

// The counterpart of OnFocused, but it raises no event.
void cGUIChooserBase::OnFocusLost() {
  if (!IsFocused()) return;
  SetFlag(kFocused, false);
  if (m_State >= kSettled) {
    PlayClip("default");
    OnFocusChange();
  }
}

void cGUIChooserBase::OnFocusChange() {
  const cGUIRVTextNode* node = NameNode();
  cRenderableTextObject* caption = NameText();
  if (node && caption) caption->SetColor(IsFocused() ? node->GetSelectionColor() : node->GetColor());
}

// --- Auto-navigation.

Rv::Matrix_float cGUIChooserBase::GetAutoNavMatrix() const {
  const Rv::Fp::Transformable_MaxRectangle* rectangle = NameRectangle();
  return rectangle ? rectangle->getWorldMatrix() : Rv::Matrix_float();
}

f32 cGUIChooserBase::GetWidth() const {
  const Rv::Fp::Transformable_MaxRectangle* rectangle = NameRectangle();
  return rectangle ? rectangle->width : 0.0f;
}

// The rectangle's second side is called length; the layout code uses it as the height.
f32 cGUIChooserBase::GetHeight() const {
  const Rv::Fp::Transformable_MaxRectangle* rectangle = NameRectangle();
  return rectangle ? rectangle->length : 0.0f;
}

// --- Side by side.

cGUIChooser::cGUIChooser(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                         const Rv::PureString& path, const sDescriptor& descriptor, s32 id, f32 appearDelay)
    : cGUIChooserBase(group, movie, path, descriptor, id, appearDelay) {
  cGUIChooser::SetupNodes();
}

void cGUIChooser::SetupNodes() {
  cGUIChooserBase::SetupNodes();
  BindOption();
}

void cGUIChooser::OnFocusChange() {
  cGUIChooserBase::OnFocusChange();
  const auto* node = NodeAs<cGUIRVTextNode>(m_Option.GetNode());
  cRenderableTextObject* option = OptionText();
  if (node && option) option->SetColor(IsFocused() ? node->GetSelectionColor() : node->GetColor());
}

// Limits the option to three quarters of the rectangle: a width of 4 gives a box of 3. The text is
// set before SetOptionPos, which needs its measured width.
void cGUIChooser::SetOption() {
  cRenderableTextObject* option = OptionText();
  const Rv::Fp::Transformable_MaxRectangle* rectangle = NameRectangle();
  if (!option || !rectangle) return;
  option->SetBoxSize(rectangle->width * 0.75f, option->BoxHeight());
  option->SetScaleText(GetOptionName(m_Selected), GUI::cGUITextCreator::ALIGN_CENTER, GUI::cGUITextCreator::ALIGN_LEFT,
                       NodeAs<cGUIRVTextNode>(m_Option.GetNode())->m_FontSize, 12.0f, 1.0f);
  SetOptionPos();
}

void cGUIChooser::SetOptionAlpha(f32 alpha) {
  if (cRenderableTextObject* option = OptionText()) option->SetAlpha(alpha);
}

// Places caption and option as one block in the rectangle, aligned as the caption's node says.
// With w 4, n 2 and o 1.5 the block is 3.55 wide and free is 0.45: aligned left, the caption
// starts at -2 and the option at 0.05; aligned right, the caption starts at -1.55 and the option
// ends at 2.
void cGUIChooser::SetOptionPos() {
  cRenderableTextObject* caption = NameText();
  cRenderableTextObject* option = OptionText();
  const Rv::Fp::Transformable_MaxRectangle* rectangle = NameRectangle();
  if (!caption || !option || !rectangle) return;
  const f32 w = rectangle->width;
  // An earlier call may have shrunk the box for a longer option, so each layout starts again from
  // the full width.
  caption->SetBoxSize(w, caption->BoxHeight());
  SetupNameText();
  f32 n = caption->TextInfo().m_Width;
  const f32 o = option->TextInfo().m_Width;
  if (w < n + o + kGap) {
    // The caption gives way, not the option. With w 4 and o 1.5 its box becomes 2.4, and the text
    // is laid out and measured again.
    caption->SetBoxSize(w - o - kShrinkGap, caption->BoxHeight());
    SetupNameText();
    n = caption->TextInfo().m_Width;
  }
  const f32 free = w - (n + o + kGap);
  f32 start = 0;
  switch (NameNode()->m_HAlign) {
    case GUI::cGUITextCreator::ALIGN_RIGHT: start = free; break;
    case GUI::cGUITextCreator::ALIGN_CENTER: start = free * 0.5f; break;
    default: break;  // left, and any other code
  }
  // Offsets count from the rectangle's centre, so the left edge is at minus half the width.
  start -= w * 0.5f;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Mirrored, the option stands on the left and the caption after it; the block as a whole keeps
  // its place.
  if (holder && holder->IsMirrored()) {
    option->SetOffsetX(start);
    caption->SetOffsetX(start + o + kGap);
  } else {
    caption->SetOffsetX(start);
    option->SetOffsetX(start + n + kGap);
  }
  caption->SetWorldMatrix(rectangle->getWorldMatrix());
  option->SetWorldMatrix(rectangle->getWorldMatrix());
}

// --- Option below the caption.

cMETROChooser::cMETROChooser(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                             const Rv::PureString& path, const sDescriptor& descriptor, s32 id, f32 appearDelay)
    : cGUIChooserBase(group, movie, path, descriptor, id, appearDelay) {
  cMETROChooser::SetupNodes();
}

void cMETROChooser::SetupNodes() {
  cGUIChooserBase::SetupNodes();
  BindOption();
}

void cMETROChooser::SetOption() {
  cRenderableTextObject* option = OptionText();
  const Rv::Fp::Transformable_MaxRectangle* rectangle = NameRectangle();
  if (!option || !rectangle) return;
  option->SetBoxSize(option->BoxWidth(), rectangle->length * 0.66f);
  // Takes the stored text as it is, without the string-table lookup of GetOptionName.
  const Rv::PureUcs2 text = m_Selected >= 0 && m_Selected < m_Options.count() ? m_Options[m_Selected].GetText()
                                                                              : EmptyText();
  option->SetScaleText(text, GUI::cGUITextCreator::ALIGN_TOP, GUI::cGUITextCreator::ALIGN_LEFT,
                       NodeAs<cGUIRVTextNode>(m_Option.GetNode())->m_FontSize, 12.0f, 1.0f);
  SetOptionPos();
}

void cMETROChooser::SetOptionAlpha(f32 alpha) {
  if (cRenderableTextObject* option = OptionText()) option->SetAlpha(alpha);
}

void cMETROChooser::SetOptionPos() {
  cRenderableTextObject* caption = NameText();
  cRenderableTextObject* option = OptionText();
  const Rv::Fp::Transformable_MaxRectangle* rectangle = NameRectangle();
  if (!caption || !option || !rectangle) return;
  const f32 h = rectangle->length;
  caption->SetBoxSize(caption->BoxWidth(), h);
  SetupNameText(false);
  f32 n = caption->TextInfo().m_Height;
  const f32 o = option->TextInfo().m_Height;
  if (h < n + o + kGap) {
    caption->SetBoxSize(caption->BoxWidth(), h - o - kShrinkGap);
    SetupNameText(false);
    n = caption->TextInfo().m_Height;
  }
  option->SetOffsetY(h * 0.5f - n - kGap);
  option->SetWorldMatrix(rectangle->getWorldMatrix());
}

// --- Pictures.

cGUITextureChooser::cGUITextureChooser(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                       const Rv::PureString& path, const sDescriptor& descriptor, s32 id,
                                       f32 appearDelay)
    : cGUIChooserBase(group, movie, path, descriptor, id, appearDelay) {
  cGUITextureChooser::SetupNodes();
}

cGUITextureChooser::~cGUITextureChooser() {
  // The plane lets go of the picture before it goes.
  if (cGUIRVPlaneNode* plane = m_Btn.IsValid() ? m_Btn.AsPlane() : nullptr) plane->SetDefaultTexture(true);
}

void cGUITextureChooser::SetupNodes() {
  cGUIChooserBase::SetupNodes();
  BindOption();
}

void cGUITextureChooser::Activate() {
  cGUIChooserBase::Activate();
  m_Material = m_Btn.IsValid() ? m_Btn.AsMaterial(0) : nullptr;
}

void cGUITextureChooser::Deactivated() {
  cGUIChooserBase::Deactivated();
  m_Material = nullptr;
}

// An option whose text ends in ".rvt" names a picture file and is shown on the "Btn" plane; other
// options, or a movie without that plane, show the text.
void cGUITextureChooser::SetOption() {
  cGUIRVPlaneNode* plane = m_Btn.IsValid() ? m_Btn.AsPlane() : nullptr;
  // The plane may still show m_Texture, so it is taken off before Destroy.
  if (plane) plane->SetDefaultTexture(false);
  m_Texture.Destroy();
  const Rv::PureUcs2 text =
      m_Selected >= 0 && m_Selected < m_Options.count() ? m_Options[m_Selected].GetText() : EmptyText();
  char name[128];
  const s32 bytes = Rv::Utf8Util::encodeWhole(text.data(), text.length(), name, s32(sizeof name));
  const Rv::PureString file(name, bytes);
  m_Missing = false;
  cRenderableTextObject* option = OptionText();
  if (plane && file.endsWith(Name(".rvt"))) {
    m_TextMode = false;
    m_Texture.Create(file, true);
    m_Texture.Upload();
    // A failed load is recognised by the repository's placeholder texture. m_Missing then makes
    // room for the file name in SetOptionPos and lets SetOptionAlpha fade it.
    m_Missing = m_Texture.GetTexture() == static_cast<Rv::Texture*>(Rv::bitmapRepository.missingTexture());
    if (m_Missing) {
      GUI::log_gui.write(Rv::logError, "chooser '%n': the picture '%n' is missing", GetNodePath(), file);
    }
    plane->SetTexture(&m_Texture);
    m_Btn.Show();
    // A missing picture names itself beside the placeholder.
    if (option) option->SetText(m_Missing ? text : EmptyText(), Align(2), Align(4), 1.0f);
  } else {
    if (m_Btn.IsValid()) m_Btn.Hide();
    m_TextMode = true;
    if (option) option->SetText(text, Align(2), Align(4), 1.0f);
  }
  SetOptionPos();
}

void cGUITextureChooser::SetOptionAlpha(f32 alpha) {
  // A picture that loaded has an empty option text, so there is nothing to fade; the picture
  // itself changes at once, between the two fades.
  if (!m_TextMode && !m_Missing) return;
  if (cRenderableTextObject* option = OptionText()) option->SetAlpha(alpha);
}

// Centres the block whatever the node's alignment is. As text, with w 4, n 1 and o 0.95, the block
// is 2 wide: the caption starts at -1 and the option at 0.05. As a picture, the order is caption,
// picture and, if the file is missing, its name.
void cGUITextureChooser::SetOptionPos() {
  cRenderableTextObject* caption = NameText();
  cRenderableTextObject* option = OptionText();
  const Rv::Fp::Transformable_MaxRectangle* rectangle = NameRectangle();
  const cGUIRVTextNode* node = NameNode();
  if (!caption || !option || !rectangle) return;
  const f32 w = rectangle->width;
  u16 buffer[256];
  const auto layOut = [&] {
    caption->SetScaleText(CaptionText(false, buffer), Align(2), Align(4), node->m_FontSize, 12.0f, 1.0f);
  };
  caption->SetBoxSize(w, caption->BoxHeight());
  layOut();
  f32 n = caption->TextInfo().m_Width;
  const f32 o = option->TextInfo().m_Width;
  const Rv::Matrix_float& world = rectangle->getWorldMatrix();
  if (m_TextMode) {
    if (w < n + o + kGap) {
      caption->SetBoxSize(w - o - kShrinkGap, caption->BoxHeight());
      layOut();
      n = caption->TextInfo().m_Width;
    }
    const f32 start = -w * 0.5f + (w - (n + o + kGap)) * 0.5f;
    caption->SetOffsetX(start);
    option->SetOffsetX(start + n + kGap);
  } else {
    // The name's width and gap count only when the name is shown; otherwise caption and picture
    // are centred alone.
    const f32 beside = m_Missing ? kGap + o : 0.0f;
    const f32 start = (w - n - kPictureWidth - beside) * 0.5f - w * 0.5f;
    caption->SetOffsetX(start);
    option->SetOffsetX(start + n + kPictureWidth + kGap);
    // The picture's centre, in the rectangle's frame.
    Rv::Matrix_float picture = world;
    // Only the position changes; the copy keeps the rectangle's orientation. The centre lies half
    // a picture width after the caption's end.
    picture.setTranslation(world.transformPoint({start + n + kPictureWidth * 0.5f, 0, 0}));
    m_Btn.SetWorldMatrix(picture);
  }
  caption->SetWorldMatrix(world);
  option->SetWorldMatrix(world);
}
