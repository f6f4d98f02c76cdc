#pragma once
// Touch buttons: a tracked touch turned into clicks for a target. A button
// that clicks on touch-down clicks at the drag's start gesture and repeats
// while held (first after 0.5 s, then each gap 0.6 times the last, down to
// 0.08 s); a touch that slides onto it is tracked (OnTouchOver) but does
// not click. A button that clicks on release clicks at a tap or a scroll's
// end on it, unless another receiver consumed that gesture first.
//
//   struct cMenu { void OnClick(int id); bool IsEnabled() const; ... };
//   tSimpleGUITouchButtonTarget<cMenu> target(&menu);
//   cGUITouchButton ok(movie, okNode, kOk, /*clickOnRelease=*/true);
//   ok.SetTarget(&target);  ok.Activate();  ok.AddTo(&touchHandler);
//
// Kinds: cGUITouchButton hit-tests its node's child "Area";
// cGUIAnimatedTouchButton adds an animation node whose "hit" clip Flash
// plays; cGUIRVSpaceTouchButton hit-tests a scene object.
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchInputHandler.h"

#include "rv/SharedPointer.h"

class cGUIRVMovie;
class cGUIRVMovieNode;

namespace Rv::Fp {
class Space;
}

class cGUIBasicTouchButton : public GUI::cGUITouchInputHandler {
  GUI_ABSTRACT_CLASS(cGUIBasicTouchButton, GUI::cGUITouchInputHandler)

 public:
  static constexpr f32 kFirstRepeat = 0.5f;
  static constexpr f32 kRepeatFactor = 0.6f;
  static constexpr f32 kShortestRepeat = 0.08f;

  // The receiver of a button's clicks.
  class cGUITouchButtonTarget {
   public:
    virtual ~cGUITouchButtonTarget() = default;
    virtual void OnClick(s32 buttonId) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void OnTouchOver(s32, s32) {}
    virtual void OnTouchLeave(s32, s32) {}
  };

  cGUIBasicTouchButton() = default;
  cGUIBasicTouchButton(s32 buttonId, bool clickOnRelease) : m_ButtonId(buttonId), m_ClickOnRelease(clickOnRelease) {}

  void Update(f32 dt) override;
  // Only while the target is enabled (never without a target).
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void InvalidateTouch() override;
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;

  void SetTarget(cGUITouchButtonTarget* target) { m_Target = target; }
  cGUITouchButtonTarget* GetTarget() const { return m_Target; }
  void SetButtonId(s32 id) { m_ButtonId = id; }
  s32 GetButtonId() const { return m_ButtonId; }
  void SetClickOnRelease(bool on) { m_ClickOnRelease = on; }
  bool IsClickOnRelease() const { return m_ClickOnRelease != 0; }
  bool IsPressed() const { return m_Pressed != 0; }

 protected:
  void Click();

  cGUITouchButtonTarget* m_Target = nullptr;
  f32 m_RepeatTimer = 0;
  f32 m_RepeatInterval = 0;
  s32 m_ButtonId = -1;
  u8 m_Pressed = 0;
  u8 m_ClickOnRelease = 0;
};

using cGUITouchButtonTarget = cGUIBasicTouchButton::cGUITouchButtonTarget;

// Forwards a button's target calls to an owner with OnClick(s32) and
// IsEnabled() const (and, when it has them, OnTouchOver(s32, s32) and
// OnTouchLeave(s32, s32)).
template <class Owner>
class tSimpleGUITouchButtonTarget final : public cGUIBasicTouchButton::cGUITouchButtonTarget {
 public:
  explicit tSimpleGUITouchButtonTarget(Owner* owner = nullptr) : m_Owner(owner) {}
  void SetOwner(Owner* owner) { m_Owner = owner; }
  void OnClick(s32 buttonId) override {
    if (m_Owner) m_Owner->OnClick(buttonId);
  }
  bool IsEnabled() const override { return m_Owner && m_Owner->IsEnabled(); }
  void OnTouchOver(s32 buttonId, s32 touchId) override {
    if constexpr (requires(Owner& o) { o.OnTouchOver(buttonId, touchId); }) {
      if (m_Owner) m_Owner->OnTouchOver(buttonId, touchId);
    }
  }
  void OnTouchLeave(s32 buttonId, s32 touchId) override {
    if constexpr (requires(Owner& o) { o.OnTouchLeave(buttonId, touchId); }) {
      if (m_Owner) m_Owner->OnTouchLeave(buttonId, touchId);
    }
  }

 private:
  Owner* m_Owner;
};

// A button on a movie node; its child "Area" (a rectangle area node) is the
// hit area.
class cGUITouchButton : public cGUIBasicTouchButton {
  GUI_CLASS(cGUITouchButton, cGUIBasicTouchButton)

 public:
  cGUITouchButton() = default;
  cGUITouchButton(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node, s32 buttonId, bool clickOnRelease);

  // Rebinds the node and its "Area" child.
  void SetupNode(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node);
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  const cGUIRVMovieNodeOwner& GetNode() const { return m_Node; }
  const cGUIRVMovieNodeOwner& GetArea() const { return m_Area; }

 protected:
  cGUIRVMovieNodeOwner m_Node;
  cGUIRVMovieNodeOwner m_Area;
};

// A button with an animation node: activation sets the animation to its
// start; Flash plays its "hit" clip.
class cGUIAnimatedTouchButton : public cGUITouchButton {
  GUI_CLASS(cGUIAnimatedTouchButton, cGUITouchButton)

 public:
  cGUIAnimatedTouchButton() = default;
  cGUIAnimatedTouchButton(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node, s32 buttonId,
                          bool clickOnRelease)
      : cGUITouchButton(movie, node, buttonId, clickOnRelease) {}

  void Activate() override;
  void SetAnimation(Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* animNode);
  void Flash();
  const cGUIRVMovieNodeOwner& GetAnimation() const { return m_Anim; }

 private:
  cGUIRVMovieNodeOwner m_Anim;
};

// A button on a scene object: a MaxRectangle's own segment test, or else
// the object's geometry.
class cGUIRVSpaceTouchButton : public cGUIBasicTouchButton {
  GUI_CLASS(cGUIRVSpaceTouchButton, cGUIBasicTouchButton)

 public:
  cGUIRVSpaceTouchButton() = default;
  cGUIRVSpaceTouchButton(Rv::Fp::Space* space, s32 buttonId, bool clickOnRelease)
      : cGUIBasicTouchButton(buttonId, clickOnRelease), m_Space(space) {}

  void SetSpace(Rv::Fp::Space* space) { m_Space = space; }
  Rv::Fp::Space* GetSpace() const { return m_Space; }
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

 private:
  Rv::Fp::Space* m_Space = nullptr;
};
