#pragma once
// The timers that message templates give their Msg messages, each from a
// pool of its own class (as the messages, Msg.h):
//
//   class         After                   Before                  Length
//   EndlessTimer  never                   always                  1e8 s
//   SimpleTimer   now > Start + Length    now <= Start + Length   Length
//   VideoTimer    Anim's movie stopped    Anim's movie playing    Anim's length
//
// SimpleTimer ("SimpleTimer"): "Length" and "Start" (floats, saved; Start
// as its offset from the engine time, the live timer keeps its own, so a
// restored timer has the time left that it had when saved).
// VideoTimer ("VideoTimer"): "Anim" (a DotmatrixAnimation reference,
// saved); it lasts while the animation's movie plays (one that never
// started has run out at once). Without an animation (only a damaged save
// gives one) it has run out, with length 0.
// EndlessTimer ("EndlessTimer"): no properties.
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/MsgBase.h"

#include "Engine/ObjectPool.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTRegistration.h"

#include "rv/Types.h"

class EndlessTimer : public TimerBase, public PooledObject<EndlessTimer> {
  VT_TARGET(EndlessTimer, TimerBase)
  using PooledObject<EndlessTimer>::operator new;
  using PooledObject<EndlessTimer>::operator delete;
  static constexpr f32 kLength = 1.0e8f;

  bool After() override { return false; }
  bool Before() override { return true; }
  f32 Length() override { return kLength; }

  static void CleanupGlobalMemory() { GetObjectPool().Shutdown(); }
};

class SimpleTimer : public TimerBase, public PooledObject<SimpleTimer> {
  VT_TARGET(SimpleTimer, TimerBase)
  using PooledObject<SimpleTimer>::operator new;
  using PooledObject<SimpleTimer>::operator delete;

  VT_FIELD(f32, Length, 0.0f)
  VT_FIELD(f32, Start, 0.0f)

  bool After() override { return Now() > m_Start + m_Length; }
  bool Before() override { return Now() <= m_Start + m_Length; }
  f32 Length() override { return m_Length; }

  // Start saved as its offset from the engine time (the live value kept);
  // made absolute again after a load.
  void Save(DataBufferIOHandler& out, u32 version) override;
  bool PostLoad() override;

  static void CleanupGlobalMemory() { GetObjectPool().Shutdown(); }

 private:
  f32 Now() const;
};

class VideoTimer : public TimerBase, public PooledObject<VideoTimer> {
  VT_TARGET(VideoTimer, TimerBase)
  using PooledObject<VideoTimer>::operator new;
  using PooledObject<VideoTimer>::operator delete;

  VT_FIELD(DotmatrixAnimation*, Anim, nullptr)

  bool After() override { return !m_Anim || !m_Anim->IsPlaying(); }
  bool Before() override { return m_Anim && m_Anim->IsPlaying(); }
  f32 Length() override { return m_Anim ? m_Anim->length : 0.0f; }

  static void CleanupGlobalMemory() { GetObjectPool().Shutdown(); }
};
