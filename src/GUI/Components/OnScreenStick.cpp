/*
 * Runs the stick's mode machine: once a frame Update looks at the touch area and the controller,
 * and passes a point to Emulate, which scales it in SetStickPos and then notifies the derived
 * class. FinishEmulation returns to idle with a zero value through the same notification. Driven
 * mode bypasses this path: it writes knob and value directly and only redraws the knob.
 */
#include "GUI/Components/OnScreenStick.h"

#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/RTISystem/RTIProperties.h"

#include "rv/graphics/Gamepad.h"

#include <cmath>

GUI_REGISTER(cOnScreenStickBaseComponent, "cOnScreenStickBaseComponent") {
  r.InterfacePart<GUI::cGUITouchInputHandler, &Self::m_TouchArea>();
}

void cOnScreenStickBaseComponent::PostInitialize() {
  m_Mode = MODE_IDLE;
  SetupNodes();
}

void cOnScreenStickBaseComponent::SetupNodes() {
  m_Area.Invalidate();
  if (!m_Node.IsValid()) return;
  if (cGUIRVMovieNode* area = m_Node.GetNodeByName(Rv::PureString("Area"))) {
    m_Area.Set(m_Node.GetMovie(), area);
    Rv::SharedPointer<cGUIRVMovie> movie = m_Area.GetMovie();
    m_TouchArea.Init(movie, area, cGUITouchAreaBase::kFilterAny, cGUITouchAreaBase::kTypePoint);
  }
  // Only the component shows its node.
  m_Node.Hide();
  m_Node.GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
}

void cOnScreenStickBaseComponent::Activate() {
  SetFlag(kActive, true);
  m_Node.Show();
  m_KnobPosition = {};
  m_StickValue = {};
  m_TouchArea.Activate();
  m_Mode = MODE_IDLE;
}

void cOnScreenStickBaseComponent::Deactivate() {
  SetFlag(kActive, false);
  m_TouchArea.InvalidateTouch();
  m_TouchArea.Deactivate();
  // The derived class gets a last (0, 0) here, so a stick held at deactivation does not stay
  // deflected. The active flag is already cleared when that call arrives.
  if (m_Mode == MODE_EMULATION) FinishEmulation();
}

void cOnScreenStickBaseComponent::Update(f32) {
  if (!IsActive()) return;
  switch (m_Mode) {
    case MODE_IDLE:
      if (m_TouchArea.IsProcessing()) {
        if (m_TouchArea.HasMoved()) StartEmulation();
      } else {
        const Rv::Point2_float pad = PadStick();
        if (pad.x != 0 || pad.y != 0) {
          m_Mode = MODE_EMULATION;
          // StartEmulation is not used for the controller, since it clears m_FollowsPad and reads
          // the touch's start. The source chosen here holds until the pad returns to zero; a touch
          // made meanwhile waits for that.
          m_FollowsPad = true;
          // Scaling by the travel radius cancels the division in SetStickPos: with radii 50 and
          // 20, pad x 0.6 becomes 18, and 18 / 30 gives 0.6 again.
          Emulate({pad.x * (m_OuterRadius - m_KnobRadius), pad.y * (m_OuterRadius - m_KnobRadius)});
        }
      }
      break;
    case MODE_EMULATION:
      if (m_FollowsPad) {
        const Rv::Point2_float pad = PadStick();
        if (pad.x != 0 || pad.y != 0) {
          Emulate({pad.x * (m_OuterRadius - m_KnobRadius), pad.y * (m_OuterRadius - m_KnobRadius)});
        } else {
          FinishEmulation();
        }
      } else if (m_TouchArea.IsProcessing()) {
        Emulate(m_TouchArea.GetValue());
      } else {
        FinishEmulation();
      }
      break;
    default:
      break;
  }
}

void cOnScreenStickBaseComponent::SetStickPos(const Rv::Point2_float& p) {
  const f32 travel = m_OuterRadius - m_KnobRadius;
  if (!(travel > 0)) {
    // No room for the knob to travel: a centred stick rather than a division
    // by zero.
    if (!m_LoggedNoTravel) {
      m_LoggedNoTravel = true;
      GUI::log_gui.write(Rv::logWarning, "on-screen stick \"%n\": knob radius %n leaves no travel in outer radius %n",
                         GetNodePath(), m_KnobRadius, m_OuterRadius);
    }
    m_StickValue = m_KnobPosition = {};
    return;
  }
  const f32 length = std::sqrt(p.x * p.x + p.y * p.y);
  // With a travel of 30, (15, 0) gives (0.5, 0), while (30, 40) has length 50 and gives the unit
  // vector (0.6, 0.8).
  if (length > travel) {
    m_StickValue = {p.x / length, p.y / length};
  } else {
    m_StickValue = {p.x / travel, p.y / travel};
  }
  m_KnobPosition = m_StickValue;
}

Rv::Point2_float cOnScreenStickBaseComponent::PadStick() {
  const f32 x = Rv::gamepads.m_sticks[0];
  const f32 y = Rv::gamepads.m_sticks[1];
  // The dead zone is round, not per axis: (0.08, 0.08) passes because 0.0128 exceeds 0.01. Values
  // beyond it are not rescaled, so the stick starts at just over 0.1.
  if (!(x * x + y * y > kPadDeadZone * kPadDeadZone)) return {};
  return {x, y};
}

void cOnScreenStickBaseComponent::StartEmulation() {
  m_Mode = MODE_EMULATION;
  m_FollowsPad = false;
  Emulate(m_TouchArea.GetStart());
}

void cOnScreenStickBaseComponent::Emulate(const Rv::Point2_float& point) {
  SetStickPos(point);
  OnStickPositionChanged();
}

void cOnScreenStickBaseComponent::FinishEmulation() {
  m_Mode = MODE_IDLE;
  m_FollowsPad = false;
  m_KnobPosition = {};
  m_StickValue = {};
  OnStickPositionChanged();
}

void cOnScreenStickBaseComponent::StartDrivenMode() {
  m_Mode = MODE_DRIVEN;
  m_TouchArea.InvalidateTouch();
  m_TouchArea.Deactivate();
}

// Neither argument is clamped or scaled. OnStickPositionChanged is not called, so shown motion is
// not reported as input.
void cOnScreenStickBaseComponent::SetDrivenStickPos(const Rv::Point2_float& knob, const Rv::Point2_float& value) {
  m_KnobPosition = knob;
  m_StickValue = value;
  MoveStickToPosition();
}

void cOnScreenStickBaseComponent::FinishDrivenMode() {
  m_Mode = MODE_IDLE;
  m_TouchArea.InvalidateTouch();
  m_TouchArea.Activate();
  m_KnobPosition = {};
  m_StickValue = {};
  MoveStickToPosition();
}
