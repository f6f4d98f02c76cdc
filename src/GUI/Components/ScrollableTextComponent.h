#pragma once
// cScrollableTextComponent: a text that may be taller than its box, scrolled
// vertically by dragging on a scroll area, by holding the up or down
// button, or by a scroll bar through its scroll-bar target. Below its node:
// "Text" (a text node whose text object moves inside its rectangle),
// "ClipArea" (the clip area giving the fade borders) and "ScrollArea" (the
// area the user drags on); with external areas the last two come from Init.
//
//   cScrollableTextComponent::sDescriptor d{4, 7, 0.6f, false};  // down, up, speed
//   auto* text = new cScrollableTextComponent(&group, movie, "Root.Book", d, 5);
//   text->SetText(Rv::PureString("BOOK_PAGE_1"), 0, 0);
//   bar->SetTarget(&text->GetScrollBarTarget());
//
// The text offset is how far the text has moved up: 0 shows its beginning,
// the maximum offset its end. A released drag or button coasts to rest on
// a smooth scroller (acceleration 15, deceleration 30).
//
// Texts of any length are taken: the copy starts with room for 2,048
// characters and grows for longer ones.
#include "GUI/Components/BasicTouchComponent.h"
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/Components/SmoothScroller.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUITouchArea.h"

#include "rv/PureUcs2.h"

#include <vector>

class cScrollableTextComponent;

class cScrollableTextTouchArea : public cGUITouchArea {
 public:
  using Component = tBasicTouchComponent<cScrollableTextTouchArea>;
  void SetComponent(Component* component) { m_Component = component; }
  void OnTouchEnter(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;

 private:
  Component* m_Component = nullptr;
};

template <>
f32 tBasicScrollBarTarget<cScrollableTextComponent>::GetScrollRangeSize() const;
template <>
bool tBasicScrollBarTarget<cScrollableTextComponent>::IsEnabled() const;

class cScrollableTextComponent : public tBasicTouchComponent<cScrollableTextTouchArea> {
  GUI_CLASS(cScrollableTextComponent, cBasicGUIComponent)

 public:
  enum eMode : s8 { MODE_IDLE = 0, MODE_DRAGGING = 1, MODE_BUTTON = 2, MODE_COASTING = 3 };
  enum eDirection : s16 { DIRECTION_NONE = 0, DIRECTION_UP = 1, DIRECTION_DOWN = 2 };
  static constexpr s32 kCopyCapacity = 2048;
  static constexpr f32 kAcceleration = 15.0f;
  static constexpr f32 kDeceleration = 30.0f;
  // How much taller than its box a text must be to scroll.
  static constexpr f32 kScrollMargin = 0.05f;
  static bool IsTallerThanBox(f32 measured, f32 box) { return measured > box + kScrollMargin; }

  struct sDescriptor {
    s32 m_DownButton = 4;
    s32 m_UpButton = 7;
    f32 m_ButtonSpeed = 1.0f;
    bool m_ExternalAreas = false;
  };

  cScrollableTextComponent();
  cScrollableTextComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                           const Rv::PureString& path, const sDescriptor& descriptor, s32 id);

  void Init(const cGUIRVMovieNodeOwner& clipArea, const cGUIRVMovieNodeOwner& scrollArea);
  void SetText(const Rv::PureString& key, int hAlign, int vAlign);
  void SetText(const Rv::PureUcs2& text, int hAlign, int vAlign);
  void SetTextOffset(f32 offset);
  void FinishTouchScroll();
  void UpdateScroll(f32 dt);
  void UpdateButtonScroll(f32 dt);

  void PostInitialize() override;
  void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  virtual bool OnButtonEvent(GUI::sButtonEventData& event);
  virtual void OnGesture(GUI::sGestureData&) {}
  virtual bool CheckTouch(const GUI::sTouchEventData& event) const;
  virtual void OnFocused();
  virtual void OnFocusLost();

  // Scroll-bar operations.
  void SetScrollPos(f32 position) { SetTextOffset(position * m_Overflow); }
  f32 GetScrollPos() const;
  f32 GetScrollRangeSize() const;
  bool IsScrollable() const { return m_Scrollable; }
  void ScrollBar_SetScrollPos(f32 position) { SetScrollPos(position); }
  f32 ScrollBar_GetScrollPos() const { return GetScrollPos(); }
  void ScrollBar_OnNext() {}
  void ScrollBar_OnPrev() {}

  f32 GetOffset() const { return m_Offset; }
  f32 GetOverflow() const { return m_Overflow; }
  f32 GetMaxOffset() const { return m_MaxOffset; }
  s8 GetMode() const { return m_Mode; }
  s16 GetDirection() const { return m_Direction; }
  const cSmoothScroller& GetScroller() const { return m_Scroller; }
  // The text as laid out (upper-cased when the node asks for it).
  Rv::PureUcs2 GetShownText() const { return Rv::PureUcs2(m_Copy.data(), s32(m_CopyLength)); }
  const cGUIRVMovieNodeOwner& GetTextNode() const { return m_Text; }
  tBasicScrollBarTarget<cScrollableTextComponent>& GetScrollBarTarget() { return m_ScrollBarTarget; }
  GUI::cGUINavigationNode& GetNavigationNode() { return m_NavPart; }

 private:
  class cNavPart final : public GUI::cGUINavigationNode {
   public:
    explicit cNavPart(cScrollableTextComponent* owner) : m_Owner(owner) {}
    bool IsNavigationActive() const override { return m_Owner->HasFlag(kNavigable) && m_Owner->IsActive(); }
    bool IsFocused() const override { return m_Owner->HasFlag(kFocused); }
    bool OnButtonEvent(GUI::sButtonEventData& event) override { return m_Owner->OnButtonEvent(event); }
    void OnFocused() override { m_Owner->OnFocused(); }
    void OnFocusLost() override { m_Owner->OnFocusLost(); }
    void OnActivate() override {}
    void OnDeactivate() override {}

   private:
    cScrollableTextComponent* m_Owner;
  };

  void InitTouchArea();
  void StartDrag();
  void Drag();
  // Hands the motion to the scroller to slow down and stop.
  void Coast();
  f32 ScrollAreaHeight() const;
  f32 TouchY() const { return m_TouchArea.GetValue().y; }

  cGUIRVMovieNodeOwner m_Text;
  cGUIRVMovieNodeOwner m_ClipArea;
  cGUIRVMovieNodeOwner m_ScrollArea;
  sDescriptor m_Descriptor;
  s16 m_Direction = DIRECTION_NONE;
  bool m_Held = false;
  s32 m_ActiveButton = -1;
  f32 m_Overflow = 0;
  f32 m_MaxOffset = 0;
  bool m_Scrollable = false;
  s8 m_Mode = MODE_IDLE;
  f32 m_DragOffset = 0;
  f32 m_LastTouchY = 0;
  f32 m_Offset = 0;
  cSmoothScroller m_Scroller;
  tBasicScrollBarTarget<cScrollableTextComponent> m_ScrollBarTarget{this};
  cNavPart m_NavPart{this};
  std::vector<u16> m_Copy;
  std::size_t m_CopyLength = 0;
};
