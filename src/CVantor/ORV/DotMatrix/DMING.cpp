/*
 * Draws texts and animation frames on the dot matrix display when a DMING gets its turn. Display
 * stores the current display, works out the blink phase and raises render; connected receivers
 * call the drawing methods back during that raise. The Place and ScrollOffset helpers turn
 * position codes and elapsed time into pixels. Initialize records the state that Reset later
 * restores.
 */
#include "DotMatrix/DMING.h"

#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/VTFont.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"
#include "Engine/VTUtil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

VT_REGISTER(DMING_Interface, "DMING_Interface") {}

VT_REGISTER(DMING, "DMING") {
  VT_PROP(StartTime, kVTSavedState);
  r.Slot("setOn", &Self::OnsetOn);
  r.Slot("setOff", &Self::SlotHandlersetOff);
  r.Slot("setStopProcess", &Self::OnsetStopProcess);
  VT_SIG(render);
  // The render signal carries a DMING's own record, so that it reaches the
  // receivers' "PDMING" slots as well as "PDMING_Interface" ones.
  VTTarget::AllowConnection(VTValueType<PDMING_Interface>::kName, VTValueType<PDMING>::kName);
  VTTarget::AllowConnection(VTValueType<PDMING>::kName, VTValueType<PDMING_Interface>::kName);
}

DMING* PDMING::Get() const { return dynamic_cast<DMING*>(object); }

namespace {

// The first DMING::kMaxCodeLength characters of the code, in capitals.
struct Code {
  explicit Code(const Rv::PureString& code) {
    length = std::min<s32>(code.length(), DMING::kMaxCodeLength);
    // Letters are raised so that codes match in either case; digits and signs pass unchanged.
    for (s32 i = 0; i < length; ++i) {
      const char c = code[i];
      text[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  Rv::PureString view() const { return Rv::PureString(text, length); }
  bool is(char c) const { return length == 1 && text[0] == c; }

  char text[DMING::kMaxCodeLength] = {};
  s32 length = 0;
};

}  // namespace

// For a text 40 wide in a 128 wide clip, "R" gives 88 and "C" gives 44; a rightXLimit of 60 leaves
// the first alone and lifts the second to 60.
s32 DMING::PlaceX(const Rv::PureString& xCode, s32 w, s32 clipWidth, s32 rightXLimit) {
  const Code code(xCode);
  // A number returns before the clamp at the end, so -5 stays -5 and can start a text left of the
  // display.
  if (code.view().isS32()) return code.view().asS32();
  s64 x = kUnplaced;
  if (code.is('L')) {
    x = 0;
  } else if (code.is('R')) {
    // The subtraction is done in 64 bits so that an extreme width cannot overflow.
    x = static_cast<s64>(DotMatrixDevice::kWidth) - w;
    if (rightXLimit != 0) x = std::max<s64>(x, rightXLimit);
  } else if (code.is('C')) {
    x = (static_cast<s64>(clipWidth) - w) / 2;
    if (rightXLimit != 0) x = std::max<s64>(x, rightXLimit);
  }
  // A text 150 wide with "R" comes to -22 and is put at 0; an unrecognised code still holds
  // kUnplaced and ends at 0 too.
  return x < 0 ? 0 : static_cast<s32>(x);
}

s32 DMING::PlaceY(const Rv::PureString& yCode, s32 h) {
  const Code code(yCode);
  if (code.view().isS32()) return code.view().asS32();
  if (code.is('U') || code.is('T')) return 0;
  // Unlike x this is not clamped: a text 40 high gets -8 and loses its top rows.
  if (code.is('D') || code.is('B')) return DotMatrixDevice::kHeight - h;
  return kUnplaced;
}

s32 DMING::ScrollOffset(f32 t, f32 period, s32 clipWidth, s32 w) {
  const f32 s = std::sin(2.0f * std::numbers::pi_v<f32> * t / period + std::numbers::pi_v<f32> / 2.0f);
  // A period of 0 gives no number: the start stays in view.
  if (!(s == s)) return 0;
  // The factor 1.2 pushes the wave past the clamp, which makes the text rest at both ends. With a
  // clip of 128 and a text of 168, c is 1 at the start (offset 0), 0 after a quarter period (20)
  // and -1 after half (40).
  const f32 c = std::clamp(s * 1.2f, -1.0f, 1.0f);
  return Round(static_cast<f32>(clipWidth - w) * (c - 1.0f) * 0.5f);
}

void DMING::Initialize() {
  DMInterfaceBase::Initialize();
  m_blinkVisible = true;
  m_displayCount = 0;
  // Always off at the start; only setOn puts it on the display.
  Off();
  if (m_Owner) {
    // Added as unsigned so that an overflowing sum wraps instead of being undefined.
    m_Priority = static_cast<s32>(static_cast<u32>(Low32(m_Owner->GetPriority())) +
                                  static_cast<u32>(Low32(m_priorityDelta)));
  } else {
    m_Priority = Low32(m_priorityDelta);
  }
  // Taken last, so the snapshot holds the switched-off state and the computed priority.
  m_initialState.Take(*this);
}

void DMING::Reset() {
  // The fields come back first because PostLoad then brings the interface list in line with the
  // restored Run.
  m_initialState.Restore(*this);
  DMInterfaceBase::PostLoad();
}

void DMING::DMInit(DotMatrix*) { OnsetPriority(static_cast<s64>(m_Priority)); }

bool DMING::Display(DotMatrix* display) {
  m_currentDisplay = display;
  ++m_displayCount;
  // Integer division makes phases of ten turns: turn 9 gives 0 (hidden), turn 10 gives 1 (shown),
  // turn 20 gives 2 (hidden).
  m_blinkVisible = (m_displayCount / 10) % 2 == 1;
  PDMING self;
  self.object = this;
  Raise(render, self);
  m_currentDisplay = nullptr;
  // Read after the raise, so a receiver that changes stopProcess while drawing affects this same
  // turn.
  return m_stopProcess;
}

void DMING::OnsetOn() {
  On();
  // Stamped on every call, which restarts the scrolling even when already on; without an engine
  // the old time stays.
  if (VTEngine* engine = GetEngine()) m_StartTime = engine->GetTime();
}

void DMING::TextAt(const Rv::PureString& xCode, const Rv::PureString& yCode, const VTUcs2& string, VTFont* font,
                   bool blink, s32 clipWidth, s32 clipHeight, s32 rightXLimit, f32 period) {
  DotMatrixDevice* device = m_currentDisplay ? m_currentDisplay->GetDevice() : nullptr;
  if (!device) return;
  const VTDotMatrixTextRef text = DotMatrix::Text(font, string);
  const s32 w = text->m_width;
  const s32 x = PlaceX(xCode, w, clipWidth, rightXLimit);
  const s32 y = PlaceY(yCode, text->m_height);
  // A text exactly as wide as the clip takes the scrolling path, where its offset is 0, so it
  // stands still but ignores blink.
  if (w < clipWidth) {
    if (blink && !m_blinkVisible) return;
    device->drawText(*text.Get(), x, y, x, y, clipWidth, clipHeight);
    return;
  }
  const f32 t = GetEngine()->GetTime() - m_StartTime;
  const s32 offset = ScrollOffset(t, period, clipWidth, w);
  // The text moves left by the offset while the clip rectangle stays at x, y.
  device->drawText(*text.Get(), x - offset, y, x, y, clipWidth, clipHeight);
}

void DMING::DrawTextXYClip(const Rv::PureString& x, const Rv::PureString& y, const VTUcs2& string, VTFont* font,
                           s32 clipX, s32 clipY, s32 clipWidth, s32 clipHeight) {
  DotMatrixDevice* device = m_currentDisplay ? m_currentDisplay->GetDevice() : nullptr;
  if (!device) return;
  const VTDotMatrixTextRef text = DotMatrix::Text(font, string);
  device->drawText(*text.Get(), x.asS32(), y.asS32(), clipX, clipY, clipWidth, clipHeight);
}

void DMING::DrawAnimXY(DotmatrixAnimation* animation, s32 x, s32 y) {
  DotMatrixDevice* device = m_currentDisplay ? m_currentDisplay->GetDevice() : nullptr;
  if (!device || !animation) return;
  const s32 frame = animation->ShownFrame();
  // A negative frame has to be caught before the movie is used below.
  if (frame < 0) return;
  device->drawImage(animation->movie->frame(frame), x, y, 0, 0, DotMatrixDevice::kWidth, DotMatrixDevice::kHeight);
}

VTUcs2 DisplayLanguageText(VTEngine* engine, const VTUcs2& text) {
  VTInterface* host = VTInterface::m_Instance;
  // An empty text returns early and is never looked up as a key.
  if (!host || text.length() == 0) return text;
  const bool localized = engine && engine->GetLocalize() && host->IsLocalizationEnabled();
  // The second argument is inverted: true asks for English, which is also the result when there is
  // no engine.
  return host->GetStringU16(text, !localized);
}
