/*
 * Turns polled gamepad, touch and hovering pointer state into events for the layers. Each Update
 * first advances the running time, which key repeat depends on and which also times touches when
 * no clock is set, then handles buttons, touches and pointer moves in that order. Button and
 * pointer events walk the layer list from its end and stop at the first layer that takes them.
 * Initialize must run before Update, because the button table is empty until then and no button
 * would give an event. The Convert functions stand apart: they turn an event's pixel into a camera
 * ray.
 */
#include "GUI/GUIInput.h"

#include "GUI/GUI.h"
#include "GUI/GUILayer.h"
#include "GUI/GUIParamHolder.h"

#include "platform/Pointer.h"
#include "rv/graphics/Gamepad.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"

namespace GUI {

namespace {

// A repeat is due once the running time is within this of its time, so
// that frame times summing to it exactly are not a frame late by rounding.
constexpr f64 kTimeSlack = 1e-6;
// Seconds. This is also the starting interval, so a held button repeats 0.5 s after the press,
// then after gaps of 0.3, 0.18 and 0.108 s, and from then on every 0.08 s, give or take the frame
// time.
constexpr f64 kFirstRepeat = 0.5;
constexpr f64 kRepeatFactor = 0.6;
constexpr f64 kShortestRepeat = 0.08;

template <class Event>
void convert(Event& event, const Rv::Fp::Camera& camera, s32 width, s32 height) {
  const f32 w = f32(width);
  const f32 h = f32(height);
  // Maps pixels to -1..1 with y pointing up: on a width of 960, x = 240 gives -0.5, and y = 0
  // gives +1. Width and height must not be 0.
  const f32 nx = 2.0f / w * (f32(event.m_X) - w / 2.0f);
  const f32 ny = -2.0f / h * (f32(event.m_Y) - h / 2.0f);
  event.m_Point = camera.unproject(Rv::Point3_float{nx, ny, -1.0f});
  // The vector is not normalised: m_Point + m_Vector is the point on the far plane.
  event.m_Vector = camera.unproject(Rv::Point3_float{nx, ny, 1.0f}) - event.m_Point;
  // 1 is kConverted in both event types; the OR keeps other flags such as kNotPrimary.
  event.m_Flags |= 1;
}

template <class Event>
void convertWithScene(Event& event, const Rv::Fp::Scene* scene) {
  const cGUIParamHolder* holder = gGUI.GetParamHolder();
  if (!scene || !holder) return;
  const Rv::Fp::Camera* camera = scene->activeCamera();
  if (!camera && scene->cameras().count() > 0) camera = scene->cameras()[0].camera;
  if (camera) convert(event, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
}


// The pointer's moves passed on so far (one GUI root: its input's).
u32 s_pointerMoves = 0;
constexpr s32 kPointerTouchId = -2;

void UpdatePointer(s32 width, s32 height, const tGUILayerList& layers) {
  const Rv::Platform::PointerMoves& pointer = Rv::Platform::hoveringPointer();
  // Several moves between two frames become one event at the latest position.
  if (pointer.count == s_pointerMoves) return;
  s_pointerMoves = pointer.count;
  sTouchEventData event;
  event.m_TouchId = kPointerTouchId;
  // Not a finger: the touch handlers that follow one finger pass it over.
  event.m_Flags = sTouchEventData::kNotPrimary;
  event.m_Phase = sTouchEventData::kMoved;
  // The pointer position is a fraction of the display: 0.5 on a width of 960 gives pixel 480.
  event.m_X = s32(pointer.x * f32(width));
  event.m_Y = s32(pointer.y * f32(height));
  for (s32 i = layers.count() - 1; i >= 0; --i) {
    cGUILayer* layer = layers[i].get();
    if (layer->HandleInput() && layer->OnTouchEvent(event)) return;
  }
}
}  // namespace

void cGUIInput::Initialize(const cGUIParamHolder& holder) {
  m_Holder = &holder;
  const s32 height = holder.GetDisplayHeight();
  const f32 ratio = height > 0 ? 768.0f / f32(height) : 1.0f;
  // Displays lower than 768 pixels get larger thresholds, taller ones keep s = 1. A height of 384
  // gives ratio 2 and s = 11, so scrolling starts at 0.011 instead of 0.001.
  const f32 s = ((ratio > 1.0f ? ratio : 1.0f) - 1.0f) * 10.0f + 1.0f;
  gScrollStartTreshold = 0.001f * s;
  gScrollTreshold = 0.001f * s;
  gFlickStartTreshold = 0.007f * s;
  gFlickTreshold = 0.001f * s;

  m_ControllerIndex = -1;
  m_RunningTime = 0;
  // Starts from the current count, so that moves made before this call are not reported by the
  // first Update.
  s_pointerMoves = Rv::Platform::hoveringPointer().count;
  m_TouchHandler.Initialize(holder.GetOrientation());
  if (!m_KeyboardRoot) m_KeyboardRoot = holder.GetKeyEventHandlersRoot();
  // With these cleared, a button that is already down counts as newly pressed in the next Update.
  m_PreviousButtons = 0;
  m_HeldButtons = 0;
  for (s32 i = 0; i < kButtonCount; ++i) m_NextRepeat[i] = m_RepeatInterval[i] = 0;
  m_XOSwitch = holder.IsXOSwitch();
  BuildButtonTable(m_XOSwitch);
}

void cGUIInput::BuildButtonTable(bool xoSwitch) {
  // Pairs of button bit and GUI code; xoSwitch swaps confirm and back. The codes index the repeat
  // arrays, so they must stay below kButtonCount. Bits without an entry, such as 0x100, give no
  // event.
  const sTableEntry table[] = {
      {0x1, xoSwitch ? 1 : 0}, {0x2, xoSwitch ? 0 : 1}, {0x4, 2},          {0x8, 3},
      {0x80, 7},               {0x10, 4},               {0x40, 6},         {0x20, 5},
      {0x2000, 14},            {0x4000, 15},            {0x1000, 12},      {0x800, 11},
      {0x10000000, 28},        {0x20000000, 29},        {0x40000000, 30},  {0x80000000u, 31},
  };
  m_TableCount = 0;
  for (const sTableEntry& entry : table) m_Table[m_TableCount++] = entry;
}

void cGUIInput::Update(f32 dt, s32 orientation, const tGUILayerList& activeLayers) {
  m_RunningTime += f64(dt);
  UpdateButtons(activeLayers);
  // The clock affects only the touch handler, which takes milliseconds; key repeat stays on the
  // running time.
  const f64 now = m_Clock ? m_Clock() : m_RunningTime;
  const s32 width = m_Holder ? m_Holder->GetDisplayWidth() : 0;
  const s32 height = m_Holder ? m_Holder->GetDisplayHeight() : 0;
  const s32 displayOrientation = m_Holder ? m_Holder->GetOrientation() : orientation;
  const Rv::Gamepad& pad = Rv::gamepads;
  m_TouchHandler.Update(pad.m_touches, pad.m_nTouches, width, height, displayOrientation, now * 1000.0,
                        activeLayers);
  UpdatePointer(width, height, activeLayers);
}


void cGUIInput::UpdateButtons(const tGUILayerList& layers) {
  const Rv::Gamepad& pad = Rv::gamepads;
  // The top four bits are cleared because the second stick's directions use them below.
  u32 buttons = pad.m_buttons & 0x0FFFFFFFu;
  const f32* sticks = pad.m_sticks;
  // The first stick shares its bits with the pad's direction buttons, so using both at once gives
  // a single press, and the release comes when both are let go.
  if (sticks[0] < -kStickThreshold) buttons |= 0x40;
  if (sticks[0] > kStickThreshold) buttons |= 0x20;
  if (sticks[1] > kStickThreshold) buttons |= 0x80;
  if (sticks[1] < -kStickThreshold) buttons |= 0x10;
  if (sticks[2] < -kStickThreshold) buttons |= 0x10000000u;
  if (sticks[2] > kStickThreshold) buttons |= 0x20000000u;
  if (sticks[3] > kStickThreshold) buttons |= 0x40000000u;
  if (sticks[3] < -kStickThreshold) buttons |= 0x80000000u;

  // With 0x3 before and 0x6 now, pressed is 0x4 and released is 0x1. A release sends no event; it
  // only ends the hold.
  const u32 pressed = buttons & ~m_PreviousButtons;
  const u32 released = m_PreviousButtons & ~buttons;
  m_HeldButtons = (m_HeldButtons | pressed) & ~released;
  m_PreviousButtons = buttons;

  for (s32 i = 0; i < m_TableCount; ++i) {
    const sTableEntry& entry = m_Table[i];
    sButtonEventData event;
    event.m_Controller = 0;
    event.m_Button = entry.m_Code;
    if (pressed & entry.m_Mask) {
      m_NextRepeat[entry.m_Code] = m_RunningTime + kFirstRepeat;
      m_RepeatInterval[entry.m_Code] = kFirstRepeat;
      event.m_Kind = sButtonEventData::kPressed;
      HandleEvent(event, layers);
    } else if (m_HeldButtons & entry.m_Mask) {
      if (m_RunningTime + kTimeSlack >= m_NextRepeat[entry.m_Code]) {
        f64& interval = m_RepeatInterval[entry.m_Code];
        interval = interval * kRepeatFactor > kShortestRepeat ? interval * kRepeatFactor : kShortestRepeat;
        // Counted from now, not from the time it was due, so a long frame gives one repeat and not
        // a burst.
        m_NextRepeat[entry.m_Code] = m_RunningTime + interval;
        event.m_Kind = sButtonEventData::kRepeated;
        HandleEvent(event, layers);
      }
      // Sent in repeat frames too, after the repeated event.
      event.m_Kind = sButtonEventData::kHeld;
      HandleEvent(event, layers);
    }
  }
}

bool cGUIInput::HandleEvent(sButtonEventData& event, const tGUILayerList& layers) const {
  for (s32 i = layers.count() - 1; i >= 0; --i) {
    cGUILayer* layer = layers[i].get();
    if (layer->HandleInput() && layer->OnButtonEvent(event)) return true;
  }
  return false;
}

void cGUIInput::ConvertTouchTo(sTouchEventData& event, const Rv::Fp::Camera& camera, s32 width, s32 height) {
  convert(event, camera, width, height);
}

void cGUIInput::ConvertTouchTo(sGestureData& event, const Rv::Fp::Camera& camera, s32 width, s32 height) {
  convert(event, camera, width, height);
}

void cGUIInput::ConvertTouchToScene(sTouchEventData& event, const Rv::Fp::Scene* scene) {
  convertWithScene(event, scene);
}

void cGUIInput::ConvertTouchToScene(sGestureData& event, const Rv::Fp::Scene* scene) {
  convertWithScene(event, scene);
}

}  // namespace GUI
