/*
 * Lays words of unequal width end to end on a strip and turns the dial position into the words on
 * screen and the one that counts as the reference. InitOptions measures the options and gives them
 * strip positions. After that OnDialPositionChanged keeps or rebuilds the visible set for the
 * current position, and UpdateVisibleOption places each entry and tests it as the reference. Taps
 * and GoToIndex set a scroll target, while a linked dial writes the position directly. m_Options
 * and m_Texts run in parallel, so one option index serves both.
 */
#include "QOM_GUI/Components/METROTextSwitch.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUITextCreator.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/GUISFX.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>

GUI_REGISTER(cMETROTextSwitch, "cMETROTextSwitch") {}

namespace {

Rv::PureString Name(const char* text) { return Rv::PureString(text); }

}  // namespace

cMETROTextSwitch::cMETROTextSwitch() : cMETROTextSwitch(nullptr, {}, Name(""), -1) {}

cMETROTextSwitch::cMETROTextSwitch(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                   const Rv::PureString& path, s32 id)
    : cLinearSwitchBaseComponent(group, movie, path, id) {
  m_Orientation = kHorizontal;
}

// --- The owner's side.

void cMETROTextSwitch::AddOption(const Rv::PureString& key, s32 userData) {
  sOption& option = m_Options.add();
  // A longer key keeps its first 32 characters and gets no terminator, so m_Key must be read
  // together with m_KeyLength.
  option.m_KeyLength = std::min(key.length(), kKeyCapacity);
  std::copy_n(key.data(), option.m_KeyLength, option.m_Key);
  option.m_UserData = userData;
  // Every option needs its entry in m_Texts, null until the option is drawn, because both arrays
  // share one index.
  m_Texts.add(nullptr);
}

void cMETROTextSwitch::AddTextOption(const Rv::PureUcs2& text, s32 userData) {
  sOption& option = m_Options.add();
  // m_KeyLength stays 0 here, which is how TextOf tells a literal text from a key.
  option.m_TextLength = std::min(text.length(), kTextCapacity);
  std::copy_n(text.data(), option.m_TextLength, option.m_Text);
  option.m_UserData = userData;
  m_Texts.add(nullptr);
}

void cMETROTextSwitch::ClearOptions() {
  // Must come before the lists are emptied: the text objects are found through m_VisibleOptions
  // and m_Texts, and could no longer be taken out of the scene or released afterwards.
  DeactivateVisibleOptions(true);
  m_VisibleOptions.removeAll();
  m_Options.removeAll();
  m_Texts.removeAll();
  m_Reference = -1;
}

// A key is looked up at each call, not stored as text, so measuring and drawing both ask the
// string table anew. Without a parameter holder the text is empty.
Rv::PureUcs2 cMETROTextSwitch::TextOf(const sOption& option) const {
  if (option.m_KeyLength >= 1) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    return holder ? holder->GetText(Rv::PureString(option.m_Key, option.m_KeyLength)) : Rv::PureUcs2();
  }
  return Rv::PureUcs2(option.m_Text, option.m_TextLength);
}

s32 cMETROTextSwitch::GetUserData(s32 option) const {
  return option >= 0 && option < m_Options.count() ? m_Options[option].m_UserData : -1;
}

cDialSwitchBaseComponent::sOptionInfo cMETROTextSwitch::GetOptionInfo(s32 option) const {
  if (option < 0 || option >= m_Options.count()) return {};
  return {m_Options[option].m_Position, m_Options[option].m_Width};
}

cRenderableTextObject* cMETROTextSwitch::GetTextObject(s32 option) const {
  return option >= 0 && option < m_Texts.count() ? m_Texts[option] : nullptr;
}

// --- Nodes and activation.

const cGUIRVTextNode* cMETROTextSwitch::Sample() const {
  return m_Sample.IsValid() ? dynamic_cast<const cGUIRVTextNode*>(m_Sample.GetNode()) : nullptr;
}

f32 cMETROTextSwitch::AreaWidth() const {
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  return area ? area->GetWidth() : 0.0f;
}

void cMETROTextSwitch::SetupNodes() {
  cLinearSwitchBaseComponent::SetupNodes();
  m_Sample.Invalidate();
  if (!m_Node.IsValid()) return;
  cGUIRVMovieNode* sample = m_Node.GetNodeByName(Name("Sample"));
  if (sample && dynamic_cast<cGUIRVTextNode*>(sample)) {
    m_Sample.Set(m_Node.GetMovie(), sample);
  } else {
    GUI::log_gui.write(Rv::logError, "text switch \"%n\": no text node Sample; its options are not drawn",
                       GetNodePath());
  }
  // With the node cut off from its parent's visibility, showing the parent does not reveal the
  // row; Activate and Deactivated switch it.
  m_Node.GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  m_Node.Hide();
}

void cMETROTextSwitch::Activate() {
  if (m_Node.IsValid()) m_Node.Show();
  cLinearSwitchBaseComponent::Activate();
}

void cMETROTextSwitch::Deactivated() {
  cLinearSwitchBaseComponent::Deactivated();
  if (m_Node.IsValid()) m_Node.Hide();
}

// --- Layout.

void cMETROTextSwitch::InitOptions() {
  // Walks the options once with a running edge a. Left to right, m_Position is an option's left
  // edge; right to left it is the right edge, and the strip begins one window in. Texts of 1.0 and
  // 2.0 get widths 1.3 and 2.3: left to right they stand at 0 and 1.3 on a strip of 3.6; right to
  // left with a window of 5 they stand at 6.3 and 8.6, and the strip is 8.6.
  const f32 window = m_Window;
  f32 a = m_RightToLeft ? window : 0.0f;
  m_StripLength = a;
  // The sample only lends its font settings, so it is hidden before the real words are drawn.
  if (m_Sample.IsValid()) m_Sample.Hide();
  m_Reference = -1;
  const cGUIRVTextNode* sample = Sample();
  GUI::cGUIBasicFont* font = sample ? sample->GetFont() : nullptr;
  GUI::cGUITextCreator* creator = GUI::gGUI.GetTextCreator();
  if (m_Options.count() == 0 || !font || !creator) {
    // Nothing to lay out: the dial keeps no strip and stays still.
    if (m_Options.count() == 0) {
      GUI::log_gui.write(Rv::logWarning, "text switch \"%n\": activated without options", GetNodePath());
    }
    m_StripLength = 0;
    m_StartIndex = -1;
    m_FirstActivation = false;
    return;
  }
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  const f32 height = area ? area->GetHeight() : 0.0f;
  const f32 size = sample->m_FontSize > 0 ? sample->m_FontSize : font->m_Height;
  for (sOption& option : m_Options) {
    GUI::sTextInfo info;
    creator->GetTextInfo(TextOf(option), *font, s32(size), kMeasureWidth, height, GUI::cGUITextCreator::ALIGN_CENTER,
                         GUI::cGUITextCreator::ALIGN_LEFT, 1.0f, info);
    option.m_Width = info.m_Width + kPadding;
    option.m_Position = m_RightToLeft ? a + option.m_Width : a;
    a += option.m_Width;
    m_StripLength += option.m_Width;
  }
  const sOption& first = m_Options[0];
  const sOption& last = m_Options[m_Options.count() - 1];
  // The ends of the range are the first and last positions, each with half an option's width
  // beyond it. With widths 1.3 and 2.3 left to right, that is 0 and -0.65 at the start, 1.3 and
  // 2.45 at the end.
  SetRange(first.m_Position, first.m_Position - first.m_Width / 2, last.m_Position, last.m_Position + last.m_Width / 2);
  // A start index outside the options falls back to the first one. It is reset right after use, so
  // the next layout starts at option 0 unless the owner sets it again.
  const bool start = m_StartIndex >= 0 && m_StartIndex < m_Options.count();
  m_DialPosition = m_Options[start ? m_StartIndex : 0].m_Position;
  m_StartIndex = -1;
  m_FirstActivation = false;
}

// Begin and End give the lower and upper edge of an option on the strip in either direction,
// hiding that m_Position is the right edge when running right to left.
f32 cMETROTextSwitch::Begin(s32 option) const {
  const sOption& o = m_Options[option];
  return m_RightToLeft ? o.m_Position - o.m_Width : o.m_Position;
}

f32 cMETROTextSwitch::End(s32 option) const {
  const sOption& o = m_Options[option];
  return m_RightToLeft ? o.m_Position : o.m_Position + o.m_Width;
}

void cMETROTextSwitch::OnDialPositionChanged() {
  if (!HasOptions()) return;
  const f32 L = m_Window;
  const f32 D = m_DialPosition;
  // b is the strip coordinate of the window's lower edge, and the window spans b to b + L. Right
  // to left the dial position marks the upper edge instead: with L = 5 and D = 6.3, b is 1.3 and a
  // first option spanning 5 to 6.3 ends flush with the window.
  const f32 b = D - m_Offset - (m_RightToLeft ? L : 0.0f);
  const s32 visible = m_VisibleOptions.count();
  if (visible > 0) {
    const s32 first = m_VisibleOptions[0].m_Option;
    const s32 last = m_VisibleOptions[visible - 1].m_Option;
    // The current set is kept as long as its first and last options still reach both window edges,
    // or are the ends of the row. Only offsets and alpha then change, and no text object is
    // exchanged.
    const bool covered = (Begin(first) <= b || first == 0) && End(first) > b && Begin(last) <= b + L &&
                         (End(last) > b + L || last == m_Options.count() - 1);
    if (covered) {
      for (const sVisibleOption& option : m_VisibleOptions) {
        UpdateVisibleOption(option, option.m_Position - b - m_Offset - L / 2, D);
      }
      return;
    }
  }
  DeactivateVisibleOptions(false);
  m_VisibleOptions.removeAll();
  for (s32 i = 0; i < m_Options.count(); ++i) {
    if (End(i) <= b) continue;
    // Options lie in rising strip order, so the first one starting past the window ends the
    // search.
    if (Begin(i) >= b + L) break;
    sVisibleOption& option = m_VisibleOptions.add();
    option.m_Option = i;
    SetupVisibleOption(option, 0);
    UpdateVisibleOption(option, option.m_Position - b - m_Offset - L / 2, D);
  }
}

void cMETROTextSwitch::SetupVisibleOption(sVisibleOption& visible, f32 x) {
  const sOption& option = m_Options[visible.m_Option];
  visible.m_Position = x + option.m_Position;
  visible.m_Size = option.m_Width;
  const cGUIRVTextNode* sample = Sample();
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  cGraphicsLib* lib = GUI::gGUI.GetGraphicsLib();
  // Leaving early keeps the option in the visible set without a text object. UpdateVisibleOption
  // allows for that and still works out the reference option.
  if (!sample || !area || !movie || !movie->GetScene() || !lib || lib->GetTextMaterialCount() == 0) return;
  // The Area's own rectangle: the texts are placed in it.
  auto* rectangle = const_cast<Rv::Fp::Transformable_MaxRectangle*>(area->GetRectangle());
  Rv::Material* material = lib->GetTextMaterial(0);
  GUI::cGUIBasicFont* font = sample->GetFont();
  if (!rectangle || !font || !material || !material->isKindOf<Rv::EffectMaterial>()) return;
  const f32 width = area->GetWidth();
  cRenderableTextObject* text = lib->GetTextObject(0, false);
  const f32 size = sample->m_FontSize > 0 ? sample->m_FontSize : font->m_Height;
  // The text box is given as a share of the Area's width: an option 1.3 wide in an Area of 5.2
  // takes 0.25.
  text->Init(font, *rectangle, Rv::Point2_float{0, 0}, Rv::Point2_float{width > 0 ? option.m_Width / width : 1.0f, 1},
             size, *static_cast<Rv::EffectMaterial*>(material), sample->m_CorrectPixels);
  text->SetText(TextOf(option), GUI::cGUITextCreator::ALIGN_CENTER, GUI::cGUITextCreator::ALIGN_CENTER, 1.0f);
  text->AddRenderableTo(movie->GetScene());
  m_Texts[visible.m_Option] = text;
}

void cMETROTextSwitch::UpdateVisibleOption(const sVisibleOption& visible, f32 x, f32 D) {
  const f32 width = AreaWidth();
  f32 c;
  cRenderableTextObject* text = GetTextObject(visible.m_Option);
  if (m_RightToLeft) {
    const s32 orientation = GUI::gGUI.GetOrientation();
    const f32 m = orientation == 0 || orientation == 2 ? kTextInset : 0.19f;
    if (text) text->SetOffsetX(x - visible.m_Size - m * width);
    c = D - kReferenceLead - visible.m_Position + visible.m_Size;
  } else {
    if (text) text->SetOffsetX(x + kTextInset * width);
    // c is how far the reference point lies inside the option. The lead of 0.05 moves it off the
    // shared edge: at D = 1.3, an option starting at 1.3 has c = 0.05 and is the reference, while
    // its neighbour from 0 to 1.3 has c = 1.35 and is not. With no lead, c would be 0 and fail the
    // strict test.
    c = D + kReferenceLead - visible.m_Position;
  }
  const bool reference = c > 0 && c < visible.m_Size;
  // Nothing clears m_Reference when no option matches, so past the ends of the row the last match
  // stays.
  if (reference) m_Reference = visible.m_Option;
  if (!text) return;
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  if (area && area->GetRectangle()) text->SetWorldMatrix(area->GetRectangle()->getWorldMatrix());
  text->SetAlpha(reference ? 1.0f : kDimmedAlpha);
}

void cMETROTextSwitch::PlaceTexts() {
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  if (!area || !area->GetRectangle()) return;
  for (const sVisibleOption& option : m_VisibleOptions) {
    if (cRenderableTextObject* text = GetTextObject(option.m_Option)) {
      text->SetWorldMatrix(area->GetRectangle()->getWorldMatrix());
    }
  }
}

void cMETROTextSwitch::Update(f32 dt) {
  cLinearSwitchBaseComponent::Update(dt);
  // Copies the Area's world matrix each frame, so the words follow a moving Area even while the
  // dial stands still.
  PlaceTexts();
}

void cMETROTextSwitch::DeactivateVisibleOption(s32 index) {
  if (index < 0 || index >= m_VisibleOptions.count()) return;
  const s32 option = m_VisibleOptions[index].m_Option;
  cRenderableTextObject* text = GetTextObject(option);
  if (!text) return;
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  // The object leaves the scene before it is released, and its entry is cleared so that a second
  // call for the same option does nothing. The entry in m_VisibleOptions stays; callers empty that
  // list themselves.
  if (movie && movie->GetScene()) text->RemoveRenderableFrom(movie->GetScene());
  text->Release();
  m_Texts[option] = nullptr;
}

void cMETROTextSwitch::DeactivateVisibleOptions(bool) {
  for (s32 i = 0; i < m_VisibleOptions.count(); ++i) DeactivateVisibleOption(i);
}

// --- Taps and links.

void cMETROTextSwitch::ScrollTo(s32 option) {
  // The linked dial is put into its linked state before this one starts to move, so that it can
  // follow from the first step.
  if (m_LinkedDial) m_LinkedDial->StartLinkedSwitch();
  OnScrollStarted();
  m_StepRequested = true;
  m_State = STATE_SETTLE;
  m_Scroller.m_Position = m_DialPosition;
  m_Scroller.m_Target = m_Options[option].m_Position;
}

void cMETROTextSwitch::OnGesture(GUI::sGestureData& event) {
  const bool tap = event.m_Type == GUI::sGestureData::kTap || event.m_Type == GUI::sGestureData::kScrollEnd;
  if (!tap) {
    cLinearSwitchBaseComponent::OnGesture(event);
    return;
  }
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  if ((event.m_Flags & GUI::sGestureData::kConsumed) != 0 || !area || !HasOptions()) return;
  const f32 t = area->IntersectSegmentMin(event.m_Point, event.m_Vector);
  if (!(t < 1.5f)) return;
  // The tap is consumed once it hits the Area, even if it then lands on the reference option or on
  // no option.
  event.m_Flags |= GUI::sGestureData::kConsumed;
  const f32 x = area->GetDistance(event.m_Point, event.m_Vector, t).x;
  const f32 w = area->GetWidth();
  const f32 D = m_DialPosition;
  // Turns the hit point into a strip coordinate, undoing the inset the words are drawn with. Left
  // to right with w = 4, D = 1.3 and x = -1, p is 1.3 - 1 + 2 - 0.12 = 2.18, inside an option
  // spanning 1.3 to 3.6.
  const f32 p = m_RightToLeft ? (x + D - m_Window) + w / 2 + kTextInset * w : (D + x) + w / 2 - kTextInset * w;
  for (const sVisibleOption& option : m_VisibleOptions) {
    const f32 from = m_RightToLeft ? option.m_Position - option.m_Size : option.m_Position;
    const f32 to = m_RightToLeft ? option.m_Position : option.m_Position + option.m_Size;
    if (p < from || p > to) continue;
    if (option.m_Option == m_Reference) return;
    ScrollTo(option.m_Option);
    if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
      holder->PlaySFX(gGUISFX.GetSfx(cGUISFX::kButtonPress));
    }
    return;
  }
}

void cMETROTextSwitch::GoToIndex(s32 option) {
  // A request made while the dial is moving is dropped, not queued.
  if (m_State != STATE_IDLE || option < 0 || option >= m_Options.count()) return;
  ScrollTo(option);
}

void cMETROTextSwitch::OnProcessLinkedSwitch(f32) {
  const cDialSwitchBaseComponent* linked = m_LinkedDial;
  if (!linked || m_Options.count() == 0) return;
  const s32 k = linked->GetReferenceOptionIndex();
  if (k < 0) return;
  const s32 wanted = linked->GetUserData(k);
  s32 i = -1;
  for (s32 j = 0; j < m_Options.count() && i < 0; ++j) {
    // The first option with the wanted user value wins; with none, the dial stays where it is.
    if (m_Options[j].m_UserData == wanted) i = j;
  }
  if (i < 0) return;
  const sOptionInfo theirs = linked->GetOptionInfo(k);
  if (!(theirs.m_Size > 0)) return;
  // f is the other dial's distance from its option's position, as a share of that option's size.
  // Shares carry over between rows whose words differ in width.
  const f32 f = (linked->GetDialPosition() - theirs.m_Position) / theirs.m_Size;
  const auto at = [&](s32 j, f32 fraction) { return m_Options[j].m_Position + fraction * m_Options[j].m_Width; };
  if (!m_RightToLeft) {
    // A negative f lies before option i, so it is measured across the previous option: i = 1 and f
    // = -0.1 with a first width of 1.3 give 0.9 * 1.3 = 1.17.
    m_DialPosition = f >= 0 || i == 0 ? at(i, f) : at(i - 1, f + 1);
  } else if (f >= 0 && i != m_Options.count() - 1) {
    // Positions are right edges here, so the way from option i to the next is the next one's
    // width. With positions 6.3 and 8.6 and f = 0.5, the dial stands at 8.6 - 0.5 * 2.3 = 7.45,
    // halfway between.
    m_DialPosition = m_Options[i + 1].m_Position - (1 - f) * m_Options[i + 1].m_Width;
  } else {
    m_DialPosition = at(i, f);
  }
  OnDialPositionChanged();
}
