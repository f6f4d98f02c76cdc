#pragma once
// The touch controls of the in-game overlay that feed the table's input
// record (Controller, after its pass) directly.
//
// cInGamePlaneButton: the on-screen launch button. The in-game layer hands
// it the launch button's state (OSBState) that the table's logic sends;
// the button shows and hides with the clips "in", "out" and "loop" of its
// "Anim", takes its icon from the state, keeps the controller's touches
// away from its screen area (a blank area keyed by its id) and holds the
// launch control while a touch holds it. Its node's children: "Area" (hit
// area), "Anim", "Icon" (a plane) and "Selection" (lit while a touch is
// over the button).
//
//   0 hidden -state on-> 1 "in" -> 2 shown ("loop" repeating)
//   1, 2 -state off, or another icon or enabled flag-> 3 "out" -> 0
//   3 -state back on with the same look-> 1 (played back from where "out" is)
//
// A change of position alone moves the button in place. The blank area
// follows the new position at once: none at the Top and Bottom places,
// the "Area" rectangle projected to the screen elsewhere.
//
// Icons: the state's Texture (enabled) or DisabledTexture (disabled) is a
// name from the table's package, "<table path>meta/custom_icons/<name>".
// A name that holds "|", "/", "\\" or "..", or names no file, is refused
// with a log line and the button shows "gui_icon_not_ok.rvt", as does a
// disabled state without a name; an enabled state without one keeps the
// icon the movie configures.
//
// cInGameStickComponent: the on-screen nudge stick placed by
// configuration. Its "Area" is a blank area of the controller, placed
// again every frame; the stick's x is the record's nudge x, and its y
// nudges (nudge y = -y) only while it is above 0. "Size" gives the knob's
// size, "Stick" is the knob.
#include "GUI/Components/BasicTouchComponent.h"
#include "GUI/Components/OnScreenStick.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/GUITouchInputHandler.h"
#include "Runtime/OSBInterface.h"

#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/Types.h"

class cInGamePlaneButton;

namespace InGameControls {

// The controller's blank area (key id) over a rectangle area node: its
// world place projected with the first camera of the movie's scene, its
// size in screen fractions. False (nothing registered) without the node,
// its rectangle, a scene camera or a display size.
bool SetupBlankArea(s32 id, const cGUIRVMovieNodeOwner& area);

// Whether a custom icon name from the table's logic may be used: no "|",
// "/", "\\" or "..".
bool IsSafeIconName(const Rv::PureString& name);

}  // namespace InGameControls

// The button's touch part: forwards to the button.
class cInGamePlaneButtonTouch final : public GUI::cGUITouchInputHandler {
 public:
  void SetComponent(cBasicGUIComponent* component);
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

 private:
  cInGamePlaneButton* Button() const;

  cBasicGUIComponent* m_Owner = nullptr;
};

class cInGamePlaneButton : public tBasicTouchComponent<cInGamePlaneButtonTouch> {
  GUI_CLASS(cInGamePlaneButton, cBasicGUIComponent)

 public:
  enum eAnimState : s32 { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };
  static constexpr const char* kNotOkIcon = "gui_icon_not_ok.rvt";

  cInGamePlaneButton() : cInGamePlaneButton(nullptr, Rv::SharedPointer<cGUIRVMovie>(), Rv::PureString(""), -1) {}
  cInGamePlaneButton(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                     const Rv::PureString& path, s32 id);
  ~cInGamePlaneButton() override;

  // The state to show; applied at once while the button is active.
  void SetVTState(const OSBState& state);

  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;

  void OnGesture(GUI::sGestureData& event);
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const;

  s32 GetAnimState() const { return m_AnimState; }
  bool IsPressed() const { return m_Pressed; }
  s32 GetLockedTouch() const { return m_LockedTouch; }
  const OSBState& GetCurrentState() const { return m_Current; }
  const OSBState& GetPendingState() const { return m_Pending; }
  // The icon set by the last state (null: the movie's own icon).
  const cGUIRVTexture* GetIconTexture() const { return m_IconSet ? &m_Icon : nullptr; }
  // The icon's file name as the last state chose it (empty: the movie's).
  Rv::PureString GetIconName() const { return m_IconName.view(); }
  const cGUIRVMovieNodeOwner& GetArea() const { return m_AreaNode; }
  const cGUIRVMovieNodeOwner& GetAnim() const { return m_AnimNode; }

 private:
  void OnVTStateChanged();
  void ProcessAnimState();
  void ApplyVTState();
  bool NeedToDeactivate() const;
  void SetBlock();
  void ChangeIconTexture(bool enabled, const Rv::PureString& name);
  void PlayClip(s32 clip, bool loop);
  bool AnimStopped() const;
  void ReleaseLockedTouch();
  void HideNode();

  cGUIRVMovieNodeOwner m_AreaNode;
  cGUIRVMovieNodeOwner m_AnimNode;
  cGUIRVMovieNodeOwner m_IconNode;
  cGUIRVMovieNodeOwner m_SelectionNode;
  OSBState m_Current;
  OSBState m_Pending;
  s32 m_InClip = -1;
  s32 m_OutClip = -1;
  s32 m_LoopClip = -1;
  s32 m_AnimState = kHidden;
  bool m_Pressed = false;
  s32 m_LockedTouch = -1;
  cGUIRVTexture m_Icon;
  bool m_IconSet = false;
  Rv::EmbeddedString<160> m_IconName;
};

class cInGameStickComponent : public cOnScreenStickBaseComponent {
  GUI_CLASS(cInGameStickComponent, cOnScreenStickBaseComponent)

 public:
  cInGameStickComponent() = default;
  cInGameStickComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                        const Rv::PureString& path, s32 id)
      : cOnScreenStickBaseComponent(group, movie, path, id) {}

  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivated() override;
  void StartEmulation() override;
  void Emulate(const Rv::Point2_float& point) override;
  void FinishEmulation() override;
  void OnStickPositionChanged() override;
  void MoveStickToPosition() override;

  s32 GetLockedTouch() const { return m_LockedTouch; }

 private:
  void ReleaseLockedTouch();

  cGUIRVMovieNodeOwner m_Size;
  cGUIRVMovieNodeOwner m_Stick;
  f32 m_HalfArea = 0;
  f32 m_HalfKnob = 0;
  s32 m_LockedTouch = -1;
};
