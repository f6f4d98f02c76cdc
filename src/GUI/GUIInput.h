#pragma once
// GUI::cGUIInput: the GUI's input, updated once a frame by the GUI root
// after the layers' Process. It reads gamepad 0 of Rv::gamepads:
// - buttons: the gamepad's button word (and both sticks as directions past
//   +-0.8) through the button table into GUI codes 0 to 31. A press gives
//   a pressed event; a held button repeats 0.5 s later, then at intervals
//   shrinking by 0.6 down to 0.08 s, and gives a held event every frame
//   after the press. Button events go to the active layers from the
//   highest priority down and stop at the first that takes them.
// - touches, through the touch handler (touch and gesture events);
// - the desktop's pointer moving with no button down (platform/Pointer.h):
//   a touch event of id -2, phase moved, at its pixel,
//   to the layers from the highest priority down, once per frame it moved.
//
// Gesture times come from the clock function (seconds): by default the
// sum of the frame times, so that a run of fixed frame times recognises
// the same gestures every time; the window's run gives the uptime.
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIPSP2TouchHandler.h"

#include "rv/Types.h"

namespace Rv::Fp {
class Camera;
class Scene;
}  // namespace Rv::Fp

namespace GUI {

class cGUIKeyboardEventDispatcher;
class cGUIParamHolder;

class cGUIInput {
 public:
  using Clock = f64 (*)();

  static constexpr s32 kMaxTableEntries = 32;
  // The stick position past which it counts as a direction.
  static constexpr f32 kStickThreshold = 0.8f;

  // Thresholds from the holder's display height, the button table from
  // its confirm/back choice, the keyboard root from the holder unless one
  // is set; everything held or touched is forgotten.
  void Initialize(const cGUIParamHolder& holder);
  void Update(f32 dt, s32 orientation, const tGUILayerList& activeLayers);

  // 0 stays 0, anything else becomes -1; buttons come from gamepad 0
  // either way.
  void SetControllerDeviceIndex(s32 index) { m_ControllerIndex = index == 0 ? 0 : -1; }
  s32 GetControllerDeviceIndex() const { return m_ControllerIndex; }

  bool SetTouchInputOwner(s32 touchId, cGUITouchInputHandler* handler) {
    return m_TouchHandler.SetTouchInputOwner(touchId, handler);
  }
  void RemoveTouchInputOwner(cGUITouchInputHandler* handler) { m_TouchHandler.RemoveTouchInputOwner(handler); }

  // The event's ray in the camera's space (flag 1 set), from its pixel
  // position on a display of width x height.
  static void ConvertTouchTo(sTouchEventData& event, const Rv::Fp::Camera& camera, s32 width, s32 height);
  static void ConvertTouchTo(sGestureData& event, const Rv::Fp::Camera& camera, s32 width, s32 height);
  // The same with the scene's active camera (else its first) on the display
  // of the GUI's parameter holder; the event stays as it is without a
  // scene, a holder or a camera.
  static void ConvertTouchToScene(sTouchEventData& event, const Rv::Fp::Scene* scene);
  static void ConvertTouchToScene(sGestureData& event, const Rv::Fp::Scene* scene);

  // The button dispatch: true when a layer took the event.
  bool HandleEvent(sButtonEventData& event, const tGUILayerList& layers) const;

  // Null: the sum of the frame times.
  void SetClock(Clock clock) { m_Clock = clock; }
  f64 GetRunningTime() const { return m_RunningTime; }

  void SetKeyboardEventRoot(cGUIKeyboardEventDispatcher* root) { m_KeyboardRoot = root; }
  cGUIKeyboardEventDispatcher* GetKeyboardEventRoot() const { return m_KeyboardRoot; }

  const cPSP2TouchHandler& GetTouchHandler() const { return m_TouchHandler; }

 private:
  struct sTableEntry {
    u32 m_Mask = 0;
    s32 m_Code = 0;
  };

  void BuildButtonTable(bool xoSwitch);
  void UpdateButtons(const tGUILayerList& layers);

  const cGUIParamHolder* m_Holder = nullptr;
  Clock m_Clock = nullptr;
  // Seconds; kept in double so that long runs keep their precision.
  f64 m_RunningTime = 0;
  u32 m_PreviousButtons = 0;
  u32 m_HeldButtons = 0;
  sTableEntry m_Table[kMaxTableEntries];
  s32 m_TableCount = 0;
  f64 m_NextRepeat[kButtonCount] = {};
  f64 m_RepeatInterval[kButtonCount] = {};
  cPSP2TouchHandler m_TouchHandler;
  s32 m_ControllerIndex = -1;
  cGUIKeyboardEventDispatcher* m_KeyboardRoot = nullptr;
  bool m_XOSwitch = false;
};

}  // namespace GUI
