#pragma once
// cAnimatedSelector: a position over items 1 to range that either moves to
// a target item (accelerating to a capped speed and braking onto it) or
// coasts after a fling (slowed by exponential friction) and settles on a
// whole item. A cyclic selector wraps past either end; another clamps to
// the first and the last item and stops there.
//
//   cAnimatedSelector::sDescriptor d{0.1f, 50, 0.3f, 20, 8, 50, 4.5f, 0.2f, 10, false};
//   selector.Init(d);
//   selector.SetRange(12);
//   selector.SetSelection(3.0f, 6.0f);   // a fling from item 3
//   selector.Process(dt);                // every frame
//
// Positions are 1-based; speeds are items per second.
#include "rv/Types.h"

class cAnimatedSelector {
 public:
  enum eMode : s8 { MODE_IDLE = 0, MODE_MOVE = 1, MODE_FLING = 2 };

  struct sDescriptor {
    f32 m_MinSpeed = 0;
    f32 m_MaxSpeed = 0;
    f32 m_Kick = 0;
    f32 m_Acceleration = 0;
    f32 m_Deceleration = 0;
    u32 m_Unused1 = 0;
    f32 m_FlingFriction = 0;
    f32 m_MinFlingSpeed = 0;
    u32 m_Unused2 = 0;
    bool m_Cyclic = false;
  };

  void Init(const sDescriptor& descriptor);
  void Process(f32 dt);
  // Stops at once on the nearest item below the position, or (toNext,
  // while moving) on the next one in the direction of motion.
  void Stop(bool toNext);
  // Starts a fling from the position with the velocity.
  void SetSelection(f32 position, f32 velocity);
  // Starts a move to the item.
  void SetTarget(s32 target);
  void SetRange(s32 range);
  void Lock();
  void Unlock() { m_Locked = false; }

  const sDescriptor& GetDescriptor() const { return m_Descriptor; }
  s32 GetRange() const { return m_Range; }
  s32 GetCurrent() const { return m_Current; }
  s32 GetTarget() const { return m_TargetItem; }
  f32 GetPosition() const { return m_Position; }
  f32 GetVelocity() const { return m_Velocity; }
  bool IsLocked() const { return m_Locked; }
  s8 GetMode() const { return m_Mode; }

 private:
  void MoveStep(f32 dt);
  void FlingStep(f32 dt);
  void Arrive();

  sDescriptor m_Descriptor;
  s32 m_Range = 0;
  s32 m_Current = 1;
  s32 m_TargetItem = 1;
  f32 m_Position = 0;
  f32 m_Velocity = 0;
  bool m_Locked = true;
  bool m_Stepped = false;  // cleared by every step
  s8 m_Mode = MODE_IDLE;
};
