/*
 * Shows a text and, when it is taller than its box, scrolls it by touch, by held buttons or by
 * coasting after either. SetText measures the text and sets the scroll range, and Update then runs
 * the mode machine. Offsets run from 0 at the top to m_MaxOffset at the end, and scrolling reaches
 * the screen through SetTextOffset. Drags keep their own offset while buttons and coasting use
 * m_Scroller, so each change between them must carry the position over.
 */
#include "GUI/Components/ScrollableTextComponent.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUITextCreator.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"

#include "rv/StaticUcs2.h"
#include "rv/Unreachable.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cScrollableTextComponent, "cScrollableTextComponent") {
  r.InterfacePart<GUI::cGUINavigationNode, &Self::m_NavPart>();
  r.InterfacePart<GUI::cGUITouchInputHandler, &Self::m_TouchArea>();
}

// m_Owner is null by default and not tested here, so the owner must be set before a scroll bar
// asks.
template <>
f32 tBasicScrollBarTarget<cScrollableTextComponent>::GetScrollRangeSize() const {
  return m_Owner->GetScrollRangeSize();
}

template <>
bool tBasicScrollBarTarget<cScrollableTextComponent>::IsEnabled() const {
  return m_Owner->IsScrollable();
}

namespace {

// Gives null for a node that is not a text node, which the callers test before use.
const cGUIRVTextNode* TextNodeOf(const cGUIRVMovieNodeOwner& handle) {
  return dynamic_cast<const cGUIRVTextNode*>(handle.GetNode());
}

// A release speed per frame of touch movement.
constexpr f32 kReleaseFactor = 33.0f;
// Serves both as a distance from the target and as a difference in speed in UpdateScroll.
constexpr f32 kRestEpsilon = 0.001f;

}  // namespace

// --- Touch area.

void cScrollableTextTouchArea::OnTouchEnter(s32 touchId) {
  cGUITouchArea::OnTouchEnter(touchId);
  if (m_Component) m_Component->OnTouchEnter(touchId);
}

void cScrollableTextTouchArea::OnGesture(GUI::sGestureData& event) {
  cGUITouchArea::OnGesture(event);
  // The cast is unchecked: the component set on this area must be a cScrollableTextComponent.
  if (m_Component) static_cast<cScrollableTextComponent*>(m_Component)->OnGesture(event);
}

// --- Component.

cScrollableTextComponent::cScrollableTextComponent()
    : cScrollableTextComponent(nullptr, nullptr, Rv::PureString(""), sDescriptor(), -1) {}

cScrollableTextComponent::cScrollableTextComponent(GUI::cGUIComponentGroup* group,
                                                   const Rv::SharedPointer<cGUIRVMovie>& movie,
                                                   const Rv::PureString& path, const sDescriptor& descriptor, s32 id)
    : tBasicTouchComponent<cScrollableTextTouchArea>(group, movie, path, id), m_Descriptor(descriptor) {
  SetFlag(kFocused, false);
  m_Copy.resize(kCopyCapacity);
  m_Scroller.m_Acceleration = kAcceleration;
  m_Scroller.m_Deceleration = kDeceleration;
}

// Areas given here last through a later SetupNodes only if the descriptor has m_ExternalAreas set;
// otherwise that call replaces them with the movie's own nodes.
void cScrollableTextComponent::Init(const cGUIRVMovieNodeOwner& clipArea, const cGUIRVMovieNodeOwner& scrollArea) {
  m_ClipArea = clipArea;
  m_ScrollArea = scrollArea;
  InitTouchArea();
}

void cScrollableTextComponent::InitTouchArea() {
  if (!m_ScrollArea.IsValid()) return;
  Rv::SharedPointer<cGUIRVMovie> movie = m_ScrollArea.GetMovie();
  m_TouchArea.Init(movie, m_ScrollArea.GetNode(), cGUITouchAreaBase::kFilterVertical, cGUITouchAreaBase::kTypeRelative);
}

void cScrollableTextComponent::SetupNodes() {
  m_Text.Invalidate();
  if (!m_Node.IsValid()) return;
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  if (cGUIRVMovieNode* text = m_Node.GetNodeByName(Rv::PureString("Text"))) m_Text.Set(movie, text);
  if (m_Descriptor.m_ExternalAreas) return;
  m_ClipArea.Invalidate();
  m_ScrollArea.Invalidate();
  if (cGUIRVMovieNode* clip = m_Node.GetNodeByName(Rv::PureString("ClipArea"))) m_ClipArea.Set(movie, clip);
  if (cGUIRVMovieNode* area = m_Node.GetNodeByName(Rv::PureString("ScrollArea"))) m_ScrollArea.Set(movie, area);
}

void cScrollableTextComponent::PostInitialize() {
  m_Scrollable = false;
  m_Scroller.m_Acceleration = kAcceleration;
  m_Scroller.m_Deceleration = kDeceleration;
  m_MaxOffset = 0;
  SetupNodes();
  InitTouchArea();
}

void cScrollableTextComponent::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  tBasicTouchComponent<cScrollableTextTouchArea>::SetMovie(movie);
  // The touch area is tied to a movie and a node, so it is set up again once the base has taken
  // the new movie.
  InitTouchArea();
}

void cScrollableTextComponent::SetText(const Rv::PureString& key, int hAlign, int vAlign) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Without a parameter holder an empty text is set, which still resets the scrolling and replaces
  // the old text.
  SetText(holder ? holder->GetText(key) : Rv::PureUcs2(), hAlign, vAlign);
}

void cScrollableTextComponent::SetText(const Rv::PureUcs2& text, int hAlign, int vAlign) {
  m_Mode = MODE_IDLE;
  m_Direction = DIRECTION_NONE;
  m_ActiveButton = -1;
  m_Held = false;
  const cGUIRVTextNode* node = TextNodeOf(m_Text);
  cRenderableTextObject* object = m_Text.AsText();
  // The copy grows to hold any text: a long description or book page is
  // shown whole, never written past the buffer.
  const std::size_t length = std::size_t(std::max<s32>(text.length(), 0));
  // The buffer only grows, and a negative length has already been turned into 0.
  if (length > m_Copy.size()) m_Copy.resize(length);
  if (node && node->m_ToUpperCase) {
    Rv::StaticUcs2 upper(m_Copy.data(), s32(m_Copy.size()));
    GUI::cGUITextCreator::MakeUpper(text, upper);
    m_CopyLength = std::size_t(upper.length());
  } else {
    std::copy_n(text.data(), length, m_Copy.begin());
    m_CopyLength = length;
  }
  // Cleared before the early return below, so that a component without a text node reports nothing
  // to scroll.
  m_Scrollable = false;
  m_Overflow = m_MaxOffset = 0;
  m_Offset = 0;
  if (!node || !object) {
    if (m_Node.IsValid()) {
      const cGUIRVMovie* movie = m_Node.GetMovie().get();
      GUI::log_gui.write(Rv::logWarning, "scrollable text \"%n\" of movie \"%n\": no text node \"Text\"; nothing shown",
                         GetNodePath(), movie ? movie->GetPath() : Rv::PureString("(none)"));
    }
    return;
  }
  const Rv::PureUcs2 shown = GetShownText();
  // An alignment of 0 means the node's own.
  s32 vertical = vAlign != 0 ? vAlign : node->m_VAlign;
  const s32 horizontal = hAlign != 0 ? hAlign : node->m_HAlign;
  GUI::cGUITextCreator* creator = GUI::gGUI.GetTextCreator();
  GUI::cGUIBasicFont* font = node->GetFont();
  // Without a creator or a font nothing is measured: the text is still set, but cannot scroll.
  if (creator && font) {
    GUI::sTextInfo info;
    creator->GetTextInfo(shown, *font, s32(object->Size()), object->BoxWidth(), object->BoxHeight(),
                         GUI::cGUITextCreator::eAlign(vertical), GUI::cGUITextCreator::eAlign(horizontal), 1.0f, info);
    if (IsTallerThanBox(info.m_Height, object->BoxHeight())) {
      m_Scrollable = true;
      // A text 500 high in a box of 200 gives a range of 0 to 300. It is aligned to the top
      // because offset 0 must show its first line, whatever alignment was asked for.
      m_Overflow = m_MaxOffset = info.m_Height - object->BoxHeight();
      vertical = GUI::cGUITextCreator::ALIGN_TOP;
    }
  }
  object->SetText(shown, GUI::cGUITextCreator::eAlign(vertical), GUI::cGUITextCreator::eAlign(horizontal), 1.0f);
  m_ClipArea.InvalidateWorldMatrix();
  // Comes after the new text is set and the clip area's matrix is invalidated, since it places the
  // object and sets its border from that area.
  SetTextOffset(0);
}

// Stores the offset even when there is nothing to draw, and does not clamp it. The object gets it
// shifted by half the rectangle's length: offset 30 with length 200 becomes 130.
void cScrollableTextComponent::SetTextOffset(f32 offset) {
  m_Offset = offset;
  const cGUIRVTextNode* node = TextNodeOf(m_Text);
  cRenderableTextObject* object = m_Text.AsText();
  if (!node || !object || !node->GetRectangle()) return;
  const Rv::Fp::Transformable_MaxRectangle& rectangle = *node->GetRectangle();
  object->SetOffsetY(offset + rectangle.length / 2);
  object->SetWorldMatrix(rectangle.getWorldMatrix());
  if (m_ClipArea.IsValid()) m_Text.SetWorldBorder(m_ClipArea, 0);
}

// --- Life cycle.

void cScrollableTextComponent::Activate() {
  SetFlag(kActive, true);
  m_TouchArea.Activate();
  m_Direction = DIRECTION_NONE;
  m_ActiveButton = -1;
  m_Held = false;
  m_Mode = MODE_IDLE;
  // The text keeps its offset across activations; starting the scroller there, at rest, prevents a
  // jump or leftover motion.
  m_Scroller.m_Position = m_Scroller.m_Target = m_Offset;
  m_Scroller.m_Velocity = 0;
}

void cScrollableTextComponent::Deactivate() {
  SetFlag(kActive, false);
  m_TouchArea.Deactivate();
}

// Unlike Deactivate, this also drops the focus.
void cScrollableTextComponent::Deactivated() {
  SetFlag(kActive, false);
  SetFlag(kFocused, false);
  m_TouchArea.Deactivate();
}

// --- Frame.

f32 cScrollableTextComponent::ScrollAreaHeight() const { return m_TouchArea.GetAreaHeight(); }

void cScrollableTextComponent::StartDrag() {
  m_DragOffset = m_Offset;
  // Taking the current touch as the reference means the text moves only by later finger motion and
  // does not jump to the finger.
  m_LastTouchY = TouchY();
  m_Mode = MODE_DRAGGING;
}

void cScrollableTextComponent::Drag() {
  const f32 y = TouchY();
  // Touch positions are shares of the area's height: in an area 400 high, a change from 0.50 to
  // 0.55 adds 20.
  m_DragOffset += ScrollAreaHeight() * (y - m_LastTouchY);
  m_LastTouchY = y;
  // The running offset itself is clamped, so a finger pulled past an end builds up no excess and
  // the text follows at once when it turns back.
  m_DragOffset = std::clamp(m_DragOffset, 0.0f, m_MaxOffset);
  SetTextOffset(m_DragOffset);
}

void cScrollableTextComponent::Coast() {
  m_Mode = MODE_COASTING;
  m_Scroller.m_MaxSpeed = 0;
  // The target only gives the direction. With a maximum speed of 0 the text normally comes to rest
  // before the end, and UpdateScroll then returns to idle.
  m_Scroller.m_Target = m_Scroller.m_Velocity > 0 ? m_MaxOffset : 0;
}

void cScrollableTextComponent::Update(f32 dt) {
  if (!m_Scrollable) return;
  const bool touching = m_TouchArea.IsProcessing();
  switch (m_Mode) {
    case MODE_IDLE:
      if (touching) StartDrag();
      break;
    case MODE_DRAGGING:
      if (touching) {
        Drag();
      } else {
        FinishTouchScroll();
        // Coasting begins in the frame of the release, so the text does not pause for a frame.
        UpdateScroll(dt);
      }
      break;
    case MODE_BUTTON:
      if (touching) {
        // A touch takes over from the button at once.
        m_Direction = DIRECTION_NONE;
        m_ActiveButton = -1;
        m_Held = false;
        Coast();
        // Must follow Coast, which sets the coasting mode that StartDrag replaces.
        StartDrag();
      } else {
        UpdateButtonScroll(dt);
      }
      break;
    case MODE_COASTING:
      if (touching) {
        StartDrag();
      } else {
        UpdateScroll(dt);
      }
      break;
    default:
      Rv::unreachable();
  }
}

void cScrollableTextComponent::FinishTouchScroll() {
  // The last touch movement becomes a speed: a delta of 0.01 in an area 400 high gives 400 * 0.01
  // * 33 = 132.
  m_Scroller.m_Velocity = ScrollAreaHeight() * m_TouchArea.GetDelta().y * kReleaseFactor;
  m_Scroller.m_Position = m_DragOffset;
  Coast();
}

void cScrollableTextComponent::UpdateScroll(f32 dt) {
  m_Scroller.Update(dt);
  if (m_Scroller.m_Position < 0 || m_Scroller.m_Position > m_MaxOffset) {
    m_Scroller.m_Position = std::clamp(m_Scroller.m_Position, 0.0f, m_MaxOffset);
    // Stopping at an end also meets the speed test below, as the maximum speed is 0 while
    // coasting, so the mode becomes idle in the same frame.
    m_Scroller.m_Velocity = 0;
  }
  if (std::fabs(m_Scroller.m_Position - m_Scroller.m_Target) < kRestEpsilon ||
      std::fabs(m_Scroller.m_Velocity - m_Scroller.m_MaxSpeed) < kRestEpsilon)
    m_Mode = MODE_IDLE;
  SetTextOffset(m_Scroller.m_Position);
}

void cScrollableTextComponent::UpdateButtonScroll(f32 dt) {
  switch (m_Direction) {
    case DIRECTION_NONE:
      return;
    case DIRECTION_UP:
    case DIRECTION_DOWN:
      break;
    default:
      Rv::unreachable();
  }
  if (m_Held) {
    m_Scroller.m_Target = m_Direction == DIRECTION_UP ? 0 : m_MaxOffset;
    // The flag lasts one frame: OnButtonEvent has to set it again before the next Update, or the
    // button counts as let go.
    m_Held = false;
  } else {
    // The button was let go: the text slows down and stops.
    m_Direction = DIRECTION_NONE;
    m_ActiveButton = -1;
    Coast();
  }
  m_Scroller.Update(dt);
  SetTextOffset(m_Scroller.m_Position);
}

// --- Buttons, touches and focus.

bool cScrollableTextComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Kind != GUI::sButtonEventData::kHeld || !m_Scrollable || m_Mode == MODE_DRAGGING) return false;
  // The button that began the scroll owns it. Another one is refused until UpdateButtonScroll has
  // seen the release and cleared the direction.
  if (m_Direction != DIRECTION_NONE) {
    if (event.m_Button != m_ActiveButton) return false;
    m_Held = true;
    return true;
  }
  if (event.m_Button == m_Descriptor.m_UpButton) {
    m_Direction = DIRECTION_UP;
  } else if (event.m_Button == m_Descriptor.m_DownButton) {
    m_Direction = DIRECTION_DOWN;
  } else {
    return false;
  }
  m_Mode = MODE_BUTTON;
  m_ActiveButton = event.m_Button;
  m_Held = true;
  // A drag moves the text without the scroller, so its position is taken from the shown offset.
  // The velocity is kept, and a press while coasting continues from the current speed.
  m_Scroller.m_Position = m_Offset;
  m_Scroller.m_MaxSpeed = m_Descriptor.m_ButtonSpeed;
  return true;
}

bool cScrollableTextComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  return m_ScrollArea.IsValid() && m_TouchArea.CheckTouch(event);
}

void cScrollableTextComponent::OnFocused() {
  if (HasFlag(kFocused)) return;
  SetFlag(kFocused, true);
  // Raised only on the change to focused; repeated calls return above, and losing the focus raises
  // no event.
  GenerateEvent(1);
}

void cScrollableTextComponent::OnFocusLost() { SetFlag(kFocused, false); }

// --- Scroll bar.

f32 cScrollableTextComponent::GetScrollPos() const {
  // A text that cannot scroll reports the middle, which also avoids dividing by a zero overflow.
  // With an overflow of 300, offset 150 gives 0.5.
  if (!m_Scrollable || m_Overflow <= 0) return 0.5f;
  return std::clamp(m_Offset / m_Overflow, 0.0f, 1.0f);
}

f32 cScrollableTextComponent::GetScrollRangeSize() const {
  const cRenderableTextObject* object = m_Text.AsText();
  if (!m_Scrollable || !object || object->BoxHeight() <= 0) return 0;
  // The whole text height in boxes: an overflow of 300 over a box of 200 gives 2.5 pages.
  return (m_Overflow + object->BoxHeight()) / object->BoxHeight();
}
