/*
 * Registers the pooled message classes and moves a scrolled text from the display's right edge to
 * its left. Create lays out the shown and the reference text, then derives the crossing time from
 * the reference; Display turns the elapsed time into a column on each draw, so nothing accumulates
 * between frames.
 */
#include "DotMatrix/Msg.h"

#include "DotMatrix/DotMatrix.h"

#include "Dotmatrix/DotMatrixDevice.h"

#include "Engine/VTGlobalMemoryHolderManager.h"
#include "Engine/VTUtil.h"

#include <limits>

VT_REGISTER(Msg, "Msg") {}

VT_REGISTER(ScrolledMsg, "ScrolledMsg") {
  VT_PROP_AS(Clip_X, VTObjectPVPIntNumber, kVTSavedState);
  VT_PROP_AS(Clip_Y, VTObjectPVPIntNumber, kVTSavedState);
  VT_PROP_AS(Clip_Width, VTObjectPVPIntNumber, kVTSavedState);
  VT_PROP_AS(Clip_Height, VTObjectPVPIntNumber, kVTSavedState);
  VT_PROP(Speed, kVTSaved);
  VT_PROP(FullTime, kVTSaved);
  VT_PROP(EngMsg, kVTSaved);
  VT_PROP(End, kVTSaved);
}

[[maybe_unused]] static const bool m_MsgPoolCleanup =
    VTGlobalMemoryHolderManager::Get().Register(&Msg::CleanupGlobalMemory);
[[maybe_unused]] static const bool m_ScrolledMsgPoolCleanup =
    VTGlobalMemoryHolderManager::Get().Register(&ScrolledMsg::CleanupGlobalMemory);

namespace {

// The number's value as a clip coordinate (its low 32 bits), or the
// fallback without a number.
s32 ClipValue(IntNumber* number, s32 fallback) {
  return number ? static_cast<s32>(static_cast<u32>(static_cast<u64>(*number->GetNumber()))) : fallback;
}

}  // namespace

void ScrolledMsg::Create(VTFont* font, const VTUcs2& text, f32 speed, const VTUcs2& engText, s32 yOffsetRows,
                         IntNumber* clipX, IntNumber* clipY, IntNumber* clipWidth, IntNumber* clipHeight) {
  m_Clip_X = clipX;
  m_Clip_Y = clipY;
  m_Clip_Width = clipWidth;
  m_Clip_Height = clipHeight;
  m_Font = font;
  m_Txt = text;
  m_Speed = speed;
  m_PosValid = false;
  m_End = false;
  m_EngMsg = engText;
  yOffset = yOffsetRows;
  // Must run before the crossing time is worked out, since it sets engWidth.
  Update();
  m_StartTime = Now();
  if (m_Speed < 0.0f) {
    m_FullTime = -m_Speed;
  } else if (m_Speed == 0.0f) {
    m_FullTime = std::numeric_limits<f32>::infinity();
  } else {
    // A reference text 172 dots wide at speed 1 gives (172 + 128) / 1 / 60 = 5 seconds.
    m_FullTime = (engWidth + static_cast<f32>(DotMatrixDevice::kWidth)) / m_Speed / 60.0f;
  }
}

void ScrolledMsg::Update() {
  MsgBase::Update();
  engWidth = static_cast<f32>(DotMatrix::Text(m_Font, m_EngMsg)->m_width);
}

void ScrolledMsg::Align(DotMatrix* display) {
  m_PosX = DisplayWidth(display);
  m_PosY = (DisplayHeight(display) - m_Height) * 0.5f + static_cast<f32>(yOffset);
  m_PosValid = true;
}

bool ScrolledMsg::End() {
  // The default start is the lowest float; without this test it would count as an enormous age and
  // end the message.
  if (m_StartTime < kStartedFrom) return false;
  return Now() - m_StartTime > m_FullTime;
}

void ScrolledMsg::Display(DotMatrix* display) {
  const f32 now = Now();
  // The draw takes only the row from Align; the column is computed below.
  if (!m_PosValid) Align(display);
  if (End()) return;
  const s32 clipX = ClipValue(m_Clip_X, 0);
  const s32 clipY = ClipValue(m_Clip_Y, 0);
  const s32 clipWidth = ClipValue(m_Clip_Width, DotMatrixDevice::kWidth);
  const s32 clipHeight = ClipValue(m_Clip_Height, DotMatrixDevice::kHeight);
  f32 p = 1.0f - (now - m_StartTime) / m_FullTime;
  // The negated test also catches NaN, which 0 / 0 gives when FullTime is 0 at the very start.
  if (!(p <= 1.0f)) p = 1.0f;
  if (p < 0.0f) p = 0.0f;
  const f32 w = DisplayWidth(display);
  // With w 128 and fullWidth 72, p = 1 gives column 128, p = 0.5 gives 28 and p = 0 gives -72.
  DrawLayout(display, Round((w + fullWidth) * p - fullWidth), Round(m_PosY), clipX, clipY, clipWidth, clipHeight);
}
