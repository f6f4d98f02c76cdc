#pragma once
// cOnScreenStickBaseComponent: an analog stick drawn on the touch screen.
// A finger dragged over the "Area" node below the component's node gives a
// stick value in the unit disc: with R = outer radius - knob radius (the
// travel radius), a point p from the area's centre gives p / R, or the
// unit vector toward p beyond R. A tap does not engage the stick; on
// release it springs back to (0, 0). The derived class sets the two radii
// at activation, takes the value in OnStickPositionChanged and draws the
// knob in MoveStickToPosition.
//
// Modes: 0 idle, 1 emulation (following a touch), 2 driven (the program
// shows stick motion through SetDrivenStickPos, touches ignored).
//
// Without a touch on it, the stick also shows the game controller's left
// stick (Rv::gamepads, beyond a dead zone of kPadDeadZone) in emulation
// mode, and springs back when that is released.
//
// A stick whose knob is as large as its area (R <= 0) gives (0, 0) and
// logs once.
#include "GUI/Components/BasicTouchComponent.h"
#include "GUI/GUITouchArea.h"

#include "rv/Point2.h"

// Follows a second finger too while another touch is held elsewhere.
class OnScreenStickTouchArea : public cGUITouchArea {
 public:
  void SetComponent(cBasicGUIComponent*) {}
  bool HandleMultiTouch() const override { return true; }
};

class cOnScreenStickBaseComponent : public tBasicTouchComponent<OnScreenStickTouchArea> {
  GUI_ABSTRACT_CLASS(cOnScreenStickBaseComponent, cBasicGUIComponent)

 public:
  enum eMode : s32 { MODE_IDLE = 0, MODE_EMULATION = 1, MODE_DRIVEN = 2 };
  static constexpr f32 kPadDeadZone = 0.1f;

  cOnScreenStickBaseComponent()
      : cOnScreenStickBaseComponent(nullptr, Rv::SharedPointer<cGUIRVMovie>(), Rv::PureString(""), -1) {}
  cOnScreenStickBaseComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                              const Rv::PureString& path, s32 id)
      : tBasicTouchComponent<OnScreenStickTouchArea>(group, movie, path, id) {}

  void Initialize() override {}
  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override { Deactivate(); }
  void OnTouchEnter(s32) override {}
  virtual void OnGesture(GUI::sGestureData&) {}

  virtual void StartDrivenMode();
  virtual void SetDrivenStickPos(const Rv::Point2_float& knob, const Rv::Point2_float& value);
  virtual void FinishDrivenMode();
  virtual void StartEmulation();
  virtual void Emulate(const Rv::Point2_float& point);
  virtual void FinishEmulation();
  virtual void OnStickPositionChanged() = 0;
  virtual void MoveStickToPosition() = 0;

  void SetStickPos(const Rv::Point2_float& p);
  // The controller's left stick (y up), (0, 0) within the dead zone.
  static Rv::Point2_float PadStick();

  s32 GetMode() const { return m_Mode; }
  const Rv::Point2_float& GetStickValue() const { return m_StickValue; }
  const Rv::Point2_float& GetKnobPosition() const { return m_KnobPosition; }
  const cGUIRVMovieNodeOwner& GetArea() const { return m_Area; }
  void SetRadii(f32 outer, f32 knob) {
    m_OuterRadius = outer;
    m_KnobRadius = knob;
  }

 protected:
  cGUIRVMovieNodeOwner m_Area;
  f32 m_OuterRadius = 0;
  f32 m_KnobRadius = 0;
  Rv::Point2_float m_KnobPosition;
  Rv::Point2_float m_StickValue;
  s32 m_Mode = MODE_IDLE;
  bool m_LoggedNoTravel = false;
  bool m_FollowsPad = false;  // emulating the controller's left stick
};
