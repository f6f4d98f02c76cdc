#include "DotMatrix/MsgBase.h"

#include "Engine/VTEngine.h"

VT_REGISTER(TimerBase, "TimerBase") {}

VT_REGISTER(MsgBase, "MsgBase") {
  VT_PROP(Key, kVTSaved);
  VT_PROP_AS(Font, VTFontPVP, kVTSaved);
  VT_PROP(Txt, kVTSaved);
  VT_PROP_AS(Timer, VTDynObjectPVPTimerBase, kVTSaved);
  VT_PROP(Horizontal, kVTSaved);
  VT_PROP(Vertical, kVTSaved);
  VT_PROP(StartTime, kVTSaved);
  VT_PROP(PosX, kVTSaved);
  VT_PROP(PosY, kVTSaved);
  VT_PROP(PosValid, kVTSaved);
  VT_PROP(ClipOffset, kVTSaved);
  VT_PROP(ClipWidth, kVTSaved);
  VT_PROP(ClipLast, kVTSaved);
  VT_PROP(Length, kVTSaved);
  VT_PROP(Width, kVTSaved);
  VT_PROP(Height, kVTSaved);
  VT_PROP(First, kVTSaved);
  VT_PROP(ReplaceOnly, kVTSaved);
}

void MsgBase::PreSave() {}

void MsgBase::Save(DataBufferIOHandler& out, u32 version) {
  // The saved StartTime is the message's age, negated; the live value
  // stays absolute (a dynamic object gets no PostSave to restore it).
  const f32 live = m_StartTime;
  const f32 now = GetEngine() ? GetEngine()->GetTime() : 0.0f;
  m_StartTime = live - now;
  VTTarget::Save(out, version);
  m_StartTime = live;
}

bool MsgBase::PostLoad() {
  if (GetEngine()) m_StartTime += GetEngine()->GetTime();
  Update();
  return false;
}
