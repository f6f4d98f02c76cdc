/*
 * Lays out, places, draws and saves one line of display text. Create and SetText clear m_PosValid,
 * so the next Display runs Align first; Update refreshes the layout and the sizes that both
 * calculate with. Display keeps a fitting text still and derives a swinging text's column from the
 * engine time since the start. Save and PostLoad convert that start between absolute time and an
 * offset.
 */
#include "DotMatrix/MsgBase.h"

#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/MessageBase.h"

#include "Dotmatrix/DotMatrixDevice.h"

#include "Engine/VTEngine.h"
#include "Engine/VTUtil.h"

#include <cmath>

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

namespace {

// An alignment code as Create keeps it: its first character, or the whole
// code when it is empty or starts with an upper-case P.
void CutCode(VTStr& to, const VTStr& code) {
  if (code.length() == 0 || code[0] == 'P') {
    to = code;
  } else {
    to.Set(code.data(), 1);
  }
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The number after the first character of a p code.
f32 CodeNumber(const VTStr& code) { return Rv::PureString(code.data() + 1, code.length() - 1).asFloat(); }

}  // namespace

f32 MsgBase::Now() const { return GetEngine() ? GetEngine()->GetTime() : 0.0f; }

f32 MsgBase::DisplayWidth(const DotMatrix* display) {
  return display && display->GetWidth() > 0 ? static_cast<f32>(display->GetWidth())
                                            : static_cast<f32>(DotMatrixDevice::kWidth);
}

f32 MsgBase::DisplayHeight(const DotMatrix* display) {
  return display && display->GetHeight() > 0 ? static_cast<f32>(display->GetHeight())
                                             : static_cast<f32>(DotMatrixDevice::kHeight);
}

void MsgBase::Create(VTFont* font, const VTUcs2& text, TimerBase* timer, const VTStr& horizontal,
                     const VTStr& vertical, DotmatrixMessageClip* clip) {
  m_Font = font;
  m_Txt = text;
  m_Timer.Set(timer);
  CutCode(m_Horizontal, horizontal);
  CutCode(m_Vertical, vertical);
  m_StartTime = Now();
  m_PosValid = false;
  Update();
  if (clip) {
    // The band is copied once, so a later change to the clip object does not move this message.
    m_ClipOffset = static_cast<f32>(*clip->GetOffset());
    m_ClipWidth = static_cast<f32>(*clip->GetWidth());
  }
  // On a new message without a clip the defaults give 0 + 128 = 128.
  m_ClipLast = m_ClipOffset + m_ClipWidth;
  const f32 length = m_Timer ? m_Timer->Length() : 0.0f;
  // An endless timer's 1e8 seconds become a 5 second swing, while a 3 second timer keeps 3. A NaN
  // fails the comparison and also gives 5.
  m_Length = length < kMaxSwing ? length : kMaxSwing;
}

void MsgBase::Update() {
  layout = DotMatrix::Text(m_Font, m_Txt);
  m_Height = static_cast<f32>(layout->m_height);
  fullWidth = static_cast<f32>(layout->m_width);
  m_Width = fullWidth < kMaxWidth ? fullWidth : kMaxWidth;
}

void MsgBase::SetText(const VTUcs2& text) {
  // Equal text keeps its layout and position. A changed text is placed again, but StartTime and
  // the timer stay as they are, so it gains no extra display time.
  if (text == m_Txt) return;
  m_Txt = text;
  m_PosValid = false;
  Update();
}

void MsgBase::Align(DotMatrix* display) {
  const f32 h = DisplayHeight(display);
  m_PosX = 0.0f;
  m_PosY = 0.0f;
  // The length test guards the index and also CodeNumber, which reads length - 1 characters after
  // the first.
  if (m_Vertical.length() > 0) {
    switch (Lower(m_Vertical[0])) {
      case 'u': m_PosY = 0.0f; break;
      case 'd': m_PosY = h - m_Height; break;
      case 'c': m_PosY = (h - m_Height) * 0.5f; break;
      case 'p': m_PosY = CodeNumber(m_Vertical); break;
      default: break;
    }
  }
  if (m_Horizontal.length() > 0) {
    switch (Lower(m_Horizontal[0])) {
      case 'l': m_PosX = m_ClipOffset + 1.0f; break;
      // For a 40-dot text in a band from 0 to 128, r gives column 87, w gives 88 and c gives 44.
      case 'r': m_PosX = m_ClipLast - 1.0f - m_Width; break;
      case 'w': m_PosX = m_ClipLast - fullWidth; break;
      case 'c': m_PosX = m_ClipOffset + (m_ClipWidth - fullWidth) * 0.5f; break;
      case 'p': m_PosX = CodeNumber(m_Horizontal); break;
      default: break;
    }
  }
  // Never left of the band (a p code's NaN too).
  if (!(m_PosX >= m_ClipOffset)) m_PosX = m_ClipOffset;
  m_PosValid = true;
}

void MsgBase::DrawLayout(DotMatrix* display, s32 x, s32 y, s32 clipX, s32 clipY, s32 clipWidth, s32 clipHeight) {
  DotMatrixDevice* device = display ? display->GetDevice() : nullptr;
  if (!device || !layout) return;
  device->drawText(*layout.Get(), x, y, clipX, clipY, clipWidth, clipHeight);
}

void MsgBase::Display(DotMatrix* display) {
  if (!m_PosValid) Align(display);
  // The position counts as well as the width: a 40-dot text placed at column 100 reaches 140,
  // beyond a band ending at 128, and takes the swinging path.
  if (m_PosX + fullWidth <= m_ClipLast) {
    DrawLayout(display, Round(m_PosX), Round(m_PosY), Round(m_ClipOffset), 0, Round(m_ClipWidth),
               Round(DisplayHeight(display)));
    return;
  }
  // Swinging: v runs from 1 (at the band's left end) to -1 (at its right
  // end) and back once per Length, held at each end while |1.2 s| > 1.
  f32 v = 1.0f;
  if (m_Length > 0.0f) {
    constexpr f32 kPi = 3.1415927f;
    constexpr f32 kHalfPi = 1.5707964f;
    const f32 t = Now() - m_StartTime;
    // The quarter-period phase makes the sine 1 at t = 0, so the swing begins at the start of the
    // text.
    const f32 s = std::sin(2.0f * kPi * t / m_Length + kHalfPi);
    // Scaling before the clamp makes the ends rest: a sine beyond about 0.83 either way counts as
    // the end, roughly 37% of each period.
    v = 1.2f * s;
    if (v > 1.0f) v = 1.0f;
    if (v < -1.0f) v = -1.0f;
  }
  // For a 200-dot text in a band from 0 to 128, v = 1 gives column 1; v = -1 gives 1 - 74 = -73,
  // which puts the text's end at 127.
  const f32 x = m_ClipOffset + 1.0f + (fullWidth - m_ClipWidth + 2.0f) * (v - 1.0f) * 0.5f;
  DrawLayout(display, Round(x), Round(m_PosY), Round(m_ClipOffset), Round(m_PosY), Round(m_ClipWidth),
             Round(m_Height));
}

void MsgBase::Save(DataBufferIOHandler& out, u32 version) {
  // The saved StartTime is the message's age, negated; the live value
  // stays absolute (a dynamic object gets no PostSave to restore it). A
  // message not started keeps its mark.
  const f32 live = m_StartTime;
  if (live >= kStartedFrom) m_StartTime = live - Now();
  VTTarget::Save(out, version);
  m_StartTime = live;
}

bool MsgBase::PostLoad() {
  // A message started at 42 and saved at 50 holds -8; loaded at time 10 it starts at 2 and is
  // still 8 seconds old. Such an offset lies far above the threshold, so the same test works on
  // both sides.
  if (m_StartTime >= kStartedFrom) m_StartTime += Now();
  // The layout is not a saved property, and DrawLayout draws nothing without one. The call is
  // virtual, so a scrolled message gets its engWidth back too.
  Update();
  return false;
}
