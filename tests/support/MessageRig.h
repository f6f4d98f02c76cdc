#pragma once
// Runtime messages on a display, for the message tests and the
// runtime_messages fuzz target. On any engine (a plain one or a display
// table double) the rig adds and starts:
// - the display object, bound to the rig's own device;
// - font "F": glyphs 'A' (a block) and 'B' (its outline) of 4 x 5 dots
//   (7 rows with the margin) and advance 4, so that a text of n letters is
//   4n dots wide, 7 high, and lit from its first column to its last (the
//   glyphs' margins are transparent);
// - interface "I", animation "A" (a movie of 6 frames at 15 fps: 0.4 s),
//   message clip "K" (Offset 10, Width 100) and the clip numbers "X", "Y",
//   "W", "H".
// make* create runtime messages and timers by class name, as templates do.
#include "DotMatrix/DMInterface.h"
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/MessageBase.h"
#include "DotMatrix/MessageTimers.h"
#include "DotMatrix/Msg.h"
#include "DotMatrix/VTFont.h"

#include "Dotmatrix/DotMatrixDevice.h"
#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include "Engine/VTEngine.h"
#include "Engine/VTPtr.h"

#include "lib/DmdWriter.h"

#include "rv/LoadRepository.h"
#include "rv/MemoryInputStream.h"

#include <string>
#include <vector>

namespace rvtest {

class MessageRig {
 public:
  explicit MessageRig(VTEngine& engine) : m_engine(engine) {
    display = static_cast<DotMatrix*>(add("DotMatrix", "DotMatrix"));
    dmi = static_cast<DMInterface*>(add("DMInterface", "I"));
    font = static_cast<VTFont*>(add("Font", "F"));
    animation = static_cast<DotmatrixAnimation*>(add("DotmatrixAnimation", "A"));
    clip = static_cast<DotmatrixMessageClip*>(add("DotmatrixMessageClip", "K"));
    const char* numbers[4] = {"X", "Y", "W", "H"};
    for (int i = 0; i < 4; ++i) clipNumbers[i] = static_cast<IntNumber*>(add("IntNumber", numbers[i]));
    if (!display || !dmi || !font || !animation || !clip || !clipNumbers[3]) return;
    font->Setfont_file(VTStr::Ref("letters.dmf"));
    // Margins that leave the dots around alone: letters touch.
    font->SetBorder(BorderList::kTransparent);
    animation->Setfilename(VTStr::Ref("movie.dmx"));
    clip->SetOffset(10);
    clip->SetWidth(100);
    display->SetDMD(&device);
    font->AddToLoadRepository();
    animation->AddToLoadRepository();
    if (!font->deviceFont || !animation->movie || !readFont() || !readMovie()) return;
    engine.PreInitialize();
    engine.Initialize();
    display->LinkInterface(*dmi);
    engine.PostInitialize();
    ok = true;
  }

  // A message or timer of that class, made by name as a template makes it.
  template <class T>
  VTPtr<T> make(const char* className, const char* name) {
    VTStr own;
    own.Set(Rv::PureString(name));
    VTTarget* object = VTTarget::Create(&m_engine, Rv::PureString(className), own, true);
    return VTPtr<T>(VTDynObjectPVP<T>::Resolve(object));
  }
  VTPtr<TimerBase> makeTimer(const char* className) { return make<TimerBase>(className, "T_timer"); }
  VTPtr<TimerBase> makeSimpleTimer(f32 length, f32 start) {
    VTPtr<TimerBase> timer = makeTimer("SimpleTimer");
    auto* simple = static_cast<SimpleTimer*>(timer.Get());
    simple->SetLength(length);
    simple->SetStart(start);
    return timer;
  }
  VTPtr<TimerBase> makeVideoTimer() {
    VTPtr<TimerBase> timer = makeTimer("VideoTimer");
    static_cast<VideoTimer*>(timer.Get())->SetAnim(animation);
    return timer;
  }
  // A Msg of the text, initialised with the timer, codes and clip, keyed
  // `key`.
  VTPtr<MsgBase> makeMsg(const VTUcs2& text, const VTPtr<TimerBase>& timer, const char* horizontal,
                         const char* vertical, DotmatrixMessageClip* band = nullptr, const char* key = "T") {
    VTPtr<MsgBase> message = make<MsgBase>("Msg", "T");
    message->Create(font, text, timer.Get(), VTStr::Ref(horizontal), VTStr::Ref(vertical), band);
    message->SetKey(VTStr::Ref(key));
    return message;
  }
  VTPtr<MsgBase> makeMsg(const std::string& text, const VTPtr<TimerBase>& timer, const char* horizontal,
                         const char* vertical, DotmatrixMessageClip* band = nullptr, const char* key = "T") {
    return makeMsg(ucs2(text), timer, horizontal, vertical, band, key);
  }
  // A ScrolledMsg keyed "S"; with `clipped`, its clip rectangle is the four
  // numbers.
  VTPtr<MsgBase> makeScrolled(const VTUcs2& text, f32 speed, const VTUcs2& reference, s32 yOffset,
                              bool clipped = false) {
    VTPtr<MsgBase> message = make<MsgBase>("ScrolledMsg", "S");
    auto* scrolled = static_cast<ScrolledMsg*>(message.Get());
    IntNumber* const* n = clipped ? clipNumbers : kNoNumbers;
    scrolled->Create(font, text, speed, reference, yOffset, n[0], n[1], n[2], n[3]);
    scrolled->SetKey(VTStr::Ref("S"));
    return message;
  }
  VTPtr<MsgBase> makeScrolled(const std::string& text, f32 speed, const std::string& reference, s32 yOffset,
                              bool clipped = false) {
    return makeScrolled(ucs2(text), speed, ucs2(reference), yOffset, clipped);
  }

  static VTUcs2 ucs2(const std::string& s) {
    VTUcs2 out;
    std::vector<u16> units(s.begin(), s.end());
    out.Set(units.data(), static_cast<u32>(units.size()));
    return out;
  }
  // A text of n letters, 4n dots wide.
  static std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i % 2) ? 'B' : 'A';
    return s;
  }
  // The leftmost and rightmost lit columns of the present buffer (-1, -1
  // when nothing is lit).
  std::pair<int, int> litColumns() const {
    int first = -1, last = -1;
    for (int x = 0; x < DotMatrixDevice::kWidth; ++x) {
      for (int y = 0; y < DotMatrixDevice::kHeight; ++y) {
        if (device.presentBuffer[x + DotMatrixDevice::kWidth * y] == 0) continue;
        if (first < 0) first = x;
        last = x;
      }
    }
    return {first, last};
  }

  Rv::LoadRepository loads;
  DotMatrixDevice device{loads};
  DotMatrix* display = nullptr;
  DMInterface* dmi = nullptr;
  VTFont* font = nullptr;
  DotmatrixAnimation* animation = nullptr;
  DotmatrixMessageClip* clip = nullptr;
  IntNumber* clipNumbers[4] = {};
  bool ok = false;

 private:
  static inline IntNumber* const kNoNumbers[4] = {};

  VTTarget* add(const char* type, const char* id) {
    return m_engine.AddObject(Rv::PureString(type), VTStr::Ref(id), VTStr::Ref(id), false);
  }

  // The font and movie files, written once per process.
  static const std::vector<u8>& fontFile() {
    static const std::vector<u8> bytes = [] {
      std::vector<RvTools::DmdGlyph> glyphs;
      for (int code : {'A', 'B'}) {
        RvTools::DmdGlyph glyph;
        glyph.code = code;
        glyph.advance = 4;
        glyph.image.width = 4;
        glyph.image.height = 5;
        glyph.image.dots.assign(20, 2);
        if (code == 'B') {
          for (int y = 1; y < 4; ++y) glyph.image.dots[std::size_t(4 * y + 1)] = glyph.image.dots[std::size_t(4 * y + 2)] = 0;
        }
        glyphs.push_back(glyph);
      }
      std::vector<u8> out;
      std::string error;
      if (!RvTools::writeDmdFont(glyphs, out, error)) out.clear();
      return out;
    }();
    return bytes;
  }
  static const std::vector<u8>& movieFile() {
    static const std::vector<u8> bytes = [] {
      std::vector<RvTools::DmdImage> frames(6);
      for (RvTools::DmdImage& frame : frames) {
        frame.width = 128;
        frame.height = 32;
        frame.dots.assign(128 * 32, 0);
      }
      std::vector<u8> out;
      std::string error;
      if (!RvTools::writeDmdMovie(frames, out, error)) out.clear();
      return out;
    }();
    return bytes;
  }

  bool readFont() {
    const std::vector<u8>& bytes = fontFile();
    if (bytes.empty()) return false;
    Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
    font->deviceFont->read(in);
    return font->deviceFont->m_height == 7;
  }

  bool readMovie() {
    const std::vector<u8>& bytes = movieFile();
    if (bytes.empty()) return false;
    Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
    animation->movie->read(in);
    return animation->movie->frameCount() == 6;
  }

  VTEngine& m_engine;
};

}  // namespace rvtest
