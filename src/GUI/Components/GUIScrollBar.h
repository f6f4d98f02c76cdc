#pragma once
// cGUIScrollBar: a vertical scroll bar drawn by a movie. Below its node:
// "Thumb", moved along "Bar" (a rectangle area node); optional "BG", shown
// and hidden with the thumb; optional "Anim", whose clip 0 shows the bar
// and clip 1 hides it; optional "BarTouch", the area the user drags on
// (else the component's own node). It knows its target only through
// cScrollableInterface (0 at the top, 1 at the bottom) and shows itself
// while the target can scroll.
//
//   auto* bar = new cGUIScrollBar(&group, movie, "Root.List.ScrollBar", 9);
//   bar->SetTarget(&listTarget);   // a tBasicScrollBarTarget<cList>
//
// cGUIAnimatedScrollBar places the thumb by playing "PosAnim" at the
// position's share of its length instead of moving the node.
//
// A movie without "Thumb" or "Bar" below the node leaves the bar refused:
// activation logs the movie and the path, and the bar stays hidden.
#include "GUI/Components/BasicTouchComponent.h"
#include "GUI/GUITouchArea.h"
#include "GUI/GUITouchButton.h"

class cGUIScrollBar;

class cGUIScrollBarTouchArea : public cGUITouchArea {
 public:
  using Component = tBasicTouchComponent<cGUIScrollBarTouchArea>;
  void SetComponent(Component* component) { m_Component = component; }
  // Asks the component, which adds the area (and its buttons).
  void AddTo(GUI::cGUITouchHandler* handler) override;

 private:
  Component* m_Component = nullptr;
};

class cGUIScrollBar : public tBasicTouchComponent<cGUIScrollBarTouchArea> {
  GUI_CLASS(cGUIScrollBar, cBasicGUIComponent)

 public:
  enum eFlags : u32 { kShown = 32, kAnimateOnDeactivate = 64 };
  enum eDragState : s32 { DRAG_IDLE = 0, DRAG_DRAGGING = 1 };

  class cScrollableInterface {
   public:
    virtual ~cScrollableInterface() = default;
    virtual void SetScrollPos(f32 position) = 0;
    virtual f32 GetScrollPos() const = 0;
    // The content's size in pages.
    virtual f32 GetScrollRangeSize() const = 0;
    // The content can scroll.
    virtual bool IsEnabled() const = 0;
    virtual void OnNext() = 0;
    virtual void OnPrev() = 0;
  };

  class cTouchButtonInterface final : public cGUIBasicTouchButton::cGUITouchButtonTarget {
   public:
    explicit cTouchButtonInterface(cGUIScrollBar* bar) : m_Bar(bar) {}
    void OnClick(s32 prev) override { m_Bar->OnClicked(prev); }
    bool IsEnabled() const override { return m_Bar->IsButtonTouchEnabled(); }

   private:
    cGUIScrollBar* m_Bar;
  };

  cGUIScrollBar() : cGUIScrollBar(nullptr, Rv::SharedPointer<cGUIRVMovie>(), Rv::PureString(""), -1) {}
  cGUIScrollBar(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                const Rv::PureString& path, s32 id);
  ~cGUIScrollBar() override;

  void PostInitialize() override;
  void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void AddTo(GUI::cGUITouchHandler* handler) override;

  using cBasicGUIComponent::Disable;
  using cBasicGUIComponent::Enable;
  virtual void SetTarget(cScrollableInterface* target);
  virtual void Enable(bool immediate);
  virtual void Disable(bool immediate);
  virtual void SetScrollPos(f32 position);
  // The touch's height on the bar, 0 at the top edge to 1 at the bottom.
  virtual f32 GetTouchPosFromArea() const;
  virtual void OnClicked(s32 prev);
  virtual bool IsButtonTouchEnabled() const;

  void SetPlayAnimOnDeactivate(bool on) { SetFlag(kAnimateOnDeactivate, on); }
  void SetTouchFilters(s32 filters) { m_TouchFilters = filters; }
  cScrollableInterface* GetTarget() const { return m_Target; }
  s32 GetDragState() const { return m_DragState; }
  bool IsShown() const { return HasFlag(kShown); }
  // "Thumb" and "Bar" were found.
  bool HasNodes() const { return m_Thumb.IsValid() && m_Bar.IsValid(); }
  const cGUIRVMovieNodeOwner& GetThumb() const { return m_Thumb; }
  const cGUIRVMovieNodeOwner& GetBar() const { return m_Bar; }
  const cGUIRVMovieNodeOwner& GetAnim() const { return m_Anim; }

 protected:
  void InitTouchArea();
  void ForButtons(void (*action)(cGUIAnimatedTouchButton&));
  void ShowButtons(bool show);

  cGUIRVMovieNodeOwner m_Thumb;
  cGUIRVMovieNodeOwner m_Bar;
  cGUIRVMovieNodeOwner m_Touch;
  cGUIRVMovieNodeOwner m_Background;
  cGUIRVMovieNodeOwner m_Anim;
  cScrollableInterface* m_Target = nullptr;
  s32 m_DragState = DRAG_IDLE;
  s32 m_TouchFilters = 2;
  cGUIAnimatedTouchButton* m_NextButton = nullptr;  // owned
  cGUIAnimatedTouchButton* m_PrevButton = nullptr;  // owned
  cTouchButtonInterface m_ButtonTarget{this};
  bool m_Refused = false;
};

// The scroll-bar target of a T with ScrollBar_SetScrollPos,
// ScrollBar_GetScrollPos, ScrollBar_OnNext and ScrollBar_OnPrev; its range
// and whether it can scroll are given for each T.
template <class T>
class tBasicScrollBarTarget : public cGUIScrollBar::cScrollableInterface {
 public:
  explicit tBasicScrollBarTarget(T* owner = nullptr) : m_Owner(owner) {}
  void SetOwner(T* owner) { m_Owner = owner; }
  void SetScrollPos(f32 position) override { m_Owner->ScrollBar_SetScrollPos(position); }
  f32 GetScrollPos() const override { return m_Owner->ScrollBar_GetScrollPos(); }
  f32 GetScrollRangeSize() const override;
  bool IsEnabled() const override;
  void OnNext() override { m_Owner->ScrollBar_OnNext(); }
  void OnPrev() override { m_Owner->ScrollBar_OnPrev(); }

 protected:
  T* m_Owner;
};

class cGUIAnimatedScrollBar : public cGUIScrollBar {
  GUI_CLASS(cGUIAnimatedScrollBar, cGUIScrollBar)

 public:
  using cGUIScrollBar::cGUIScrollBar;
  cGUIAnimatedScrollBar() = default;
  void SetupNodes() override;
  void SetScrollPos(f32 position) override;

  const cGUIRVMovieNodeOwner& GetPosAnim() const { return m_PosAnim; }

 private:
  cGUIRVMovieNodeOwner m_PosAnim;
};
