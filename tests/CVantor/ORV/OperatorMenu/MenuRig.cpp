/*
 * Builds a table from skeleton text, runs it frame by frame and turns the drawn picture back into
 * text for the menu tests. Obj and RootLines write the skeleton; MenuTable::build instantiates it,
 * loads a generated font and looks up the menu root; frame then feeds one input and lets either
 * the menu or the display draw. readRow and stamp depend on the dot layout of glyphDot, so the
 * three have to change together. While a MenuTable lives, its host is the global VTInterface
 * instance, and the menu's calls to the table collect in events until take empties it.
 */
#include "MenuRig.h"

#include "DotMatrix/VTFont.h"

#include "Dotmatrix/DotMatrixFont.h"

#include "Game/Controller.h"

#include "support/TableDoubles.h"

#include "lib/DmdWriter.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTConnector.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

namespace menutest {

namespace {

constexpr u8 kLit = 2;
const char* const kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-:#,./";

// The 15 dots of a glyph, row by row: the top row lit, then the code.
bool glyphDot(char c, int column, int row) {
  // The lowest code bit sits at the left of row 1. 'A' is 65, bits 0 and 6, so it lights column 0
  // of rows 1 and 3.
  if (row == 0) return true;
  const int bit = (row - 1) * 3 + column;
  return ((static_cast<unsigned char>(c) >> bit) & 1) != 0;
}

u8 dotAt(const u8* dots, int x, int y) {
  // Outside the picture counts as unlit, so readRow may probe four rows below any y.
  if (x < 0 || x >= 128 || y < 0 || y >= 32) return 0;
  return dots[y * 128 + x];
}

}  // namespace

VT_REGISTER(MenuInputProbe, "MenuInputProbe") {
  VT_PROP(accept, kVTNotSaved);
  VT_PROP(blink, kVTNotSaved);
  VT_PROP(text, kVTNotSaved);
}

void MenuInputProbe::Render(GUIDisplay& display) {
  display.Clear();
  VTUcs2 text;
  text.Set(m_text.data(), static_cast<u32>(m_text.length()));
  display.TextAt(Rv::PureString("0"), Rv::PureString("0"), text, m_blink, 0.0f);
}

void call(VTTarget* target, const char* slot, const void* value) {
  ASSERT_NE(target, nullptr);
  const s32 index = target->FindSlot(Rv::PureString(slot));
  ASSERT_GE(index, 0) << slot;
  VTConnector connector;
  connector.target = target;
  connector.slot = static_cast<u16>(index);
  // A slot called without a value still gets a valid address, here eight zero bytes: a bool reads
  // false, an integer 0.
  static const s64 kNone = 0;
  connector._Call(nullptr, value ? value : &kNone);
}

VTUcs2 MenuHost::GetString(const Rv::PureString& key, bool englishOnly) {
  const std::string k = rvtest::toString(key);
  std::string text = k;
  auto e = english.find(k);
  auto l = localised.find(k);
  // The host's localization flag plays no part in the lookup; only the argument decides. An entry
  // with an empty text is still a hit and stops the fallback.
  if (!englishOnly && l != localised.end()) {
    text = l->second;
  } else if (e != english.end()) {
    text = e->second;
  }
  VTUcs2 out;
  out.Set(text.c_str());
  return out;
}

VTUcs2 MenuHost::GetStringU16(const Rv::PureUcs2& key, bool englishOnly) {
  std::string narrow;
  // Each unit is cut to one char, so keys have to be plain ASCII to match the maps.
  for (s32 i = 0; i < key.length(); ++i) narrow += static_cast<char>(key[i]);
  return GetString(Rv::PureString(narrow.c_str()), englishOnly);
}

void MenuHost::RegisterString(const Rv::PureString& key) { registered.push_back(rvtest::toString(key)); }

int advanceOf(char c) { return c == '#' ? 10 : 4; }

std::string readRow(const u8* dots, int y, int* first) {
  std::string text;
  int end = -1;
  if (first) *first = -1;
  for (int x = 0; x + 2 < 128; ++x) {
    if (dotAt(dots, x, y) != kLit || dotAt(dots, x + 1, y) != kLit || dotAt(dots, x + 2, y) != kLit) continue;
    int code = 0;
    for (int row = 1; row < 5; ++row) {
      for (int column = 0; column < 3; ++column) {
        if (dotAt(dots, x + column, y + row) == kLit) code |= 1 << ((row - 1) * 3 + column);
      }
    }
    const char c = static_cast<char>(code);
    if (end < 0) {
      if (first) *first = x;
    } else {
      // The gap is rounded to the nearest blank: adjoining glyphs have x == end and give 2 / 4 =
      // 0, a gap of 4 dots gives 6 / 4 = 1. The first glyph takes the other branch, so leading
      // space shows only in *first.
      text += std::string(static_cast<size_t>((x - end + 2) / 4), ' ');
    }
    text += c;
    end = x + advanceOf(c);
    x += 2;
  }
  return text;
}

void stamp(std::vector<u8>& picture, int x, int y, const std::string& text, int clipX) {
  int at = x;
  for (char c : text) {
    if (c == ' ') {
      at += 4;
      continue;
    }
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 3; ++column) {
        const int px = at + column;
        const int py = y + row;
        // Clipping drops single dots, not the advance, so a partly hidden text keeps its later
        // glyphs in place.
        if (px < clipX || px < 0 || px >= 128 || py < 0 || py >= 32) continue;
        if (glyphDot(c, column, row)) picture[static_cast<size_t>(py * 128 + px)] = kLit;
      }
    }
    at += advanceOf(c);
  }
}

MenuTable::MenuTable() {
  // The previous host is kept and put back by the destructor, before the host member dies. Tables
  // alive together therefore have to be destroyed in reverse order, as locals are; meanwhile the
  // newest one's host answers.
  m_previousHost = VTInterface::m_Instance;
  VTInterface::m_Instance = &host;
}

MenuTable::~MenuTable() { VTInterface::m_Instance = m_previousHost; }

bool MenuTable::build(const std::vector<std::string>& classes, const std::string& lines) {
  if (!DisplayTable::build(classes, lines)) return false;
  VTTarget* font = FindObjectByShortID(Rv::PureString("F"));
  if (VTFont* f = dynamic_cast<VTFont*>(font)) {
    if (!f->deviceFont) return false;
    std::vector<RvTools::DmdGlyph> glyphs;
    for (const char* c = kCharacters; *c; ++c) {
      RvTools::DmdGlyph g;
      g.code = static_cast<unsigned char>(*c);
      g.advance = advanceOf(*c);
      g.image.width = 3;
      g.image.height = 5;
      for (int row = 0; row < 5; ++row) {
        // Unlit dots are 3, not 0. The golden pictures leave them at the background's 0, so
        // comparing pictures counts on 3 drawing nothing.
        for (int column = 0; column < 3; ++column) g.image.dots.push_back(glyphDot(*c, column, row) ? kLit : 3);
      }
      glyphs.push_back(g);
    }
    std::vector<u8> bytes;
    std::string error;
    if (!RvTools::writeDmdFont(glyphs, bytes, error)) {
      ADD_FAILURE() << error;
      return false;
    }
    Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
    in.setErrorHandler(&Rv::throwingErrorHandler);
    f->deviceFont->read(in);
  }
  // Stays null for a skeleton without a root, and build still succeeds; frame checks for it.
  m_menu = dynamic_cast<OperatorMenu*>(GetTypeManager().GetSingleton(Rv::PureString("OperatorMenu")));
  return true;
}

void MenuTable::frame(u32 pressed) {
  input.pressed = pressed;
  SetTime(GetTime() + 1.0f / 60.0f);
  if (m_menu && m_menu->IsOpen()) {
    m_menu->Process();
  } else {
    display()->Process();
  }
  // A press lasts one frame, and the stick's position becomes the previous one, so holding it is
  // no new crossing in the next frame.
  input.pressed = 0;
  input.stickBefore = input.stickNow;
}

OperatorMenuTable::Input MenuTable::MenuInput() {
  if (!fromController) return input;
  const Controller::Node& record = controller.current();
  Input now;
  now.pressed = record.m_pressed;
  now.stickBefore = record.m_previousSticks[0];
  now.stickNow = record.m_sticks[0];
  return now;
}

void MenuTable::stick(f32 now) {
  input.stickBefore = input.stickNow;
  input.stickNow = now;
}

std::vector<std::string> MenuTable::take() {
  std::vector<std::string> taken;
  taken.swap(events);
  return taken;
}

void MenuTable::MenuResetTable() {
  events.push_back("reset");
  SetTime(0.0f);
  Reset();
  // Logged here directly, so a reset shows up as "reset" followed by "overlay(0)" without a
  // MenuSetOverlay call.
  events.push_back("overlay(0)");
}

void MenuTable::MenuSetOverlay(bool on) { events.push_back(on ? "overlay(1)" : "overlay(0)"); }
void MenuTable::MenuSetOverlaySize(s32 size) { events.push_back("size(" + std::to_string(size) + ")"); }
void MenuTable::MenuSetOverlayPosition(s32 position) {
  events.push_back("position(" + std::to_string(position) + ")");
}

const std::vector<std::string>& MenuClasses() {
  static const std::vector<std::string> classes = {
      "Font",          "OperatorMenu",      "GUIMenu",       "GUIItemFolder", "GUIFolderElement",
      "GUIEntry",      "GUIMessage",        "ReplicatorFocus", "CaseFOCUS4",  "GUIDebugGate",
      "SampleProbe",   "DisplayProbe",      "DotmatrixAnimation", "Cast_Focus_VOID", "GUIParent",
      "MenuInputProbe"};
  return classes;
}

std::string Obj(const std::string& cls, const std::string& id) {
  const std::vector<std::string>& classes = MenuClasses();
  size_t index = 0;
  while (index < classes.size() && classes[index] != cls) ++index;
  // The index is the class's place in the list handed to build: Obj("GUIMenu", "P") gives P =
  // obj(2, "P"). An unknown class fails the test here, but a line is still returned.
  EXPECT_LT(index, classes.size()) << cls;
  return id + " = obj(" + std::to_string(index) + ", \"" + id + "\")\n";
}

std::string RootLines(const std::string& extra) {
  std::string lines = Obj("Font", "F") + "F.font_file = \"menu.dmf\"\nF.space2 = 4\nF.Border = \"Transparent\"\n";
  for (const char* s : {"enter", "back", "left", "right", "failed", "save"}) lines += Obj("SampleProbe", s);
  lines += Obj("OperatorMenu", "menu");
  lines += "menu.font = F\nmenu.snd_enter = enter\nmenu.snd_back = back\nmenu.snd_nav_left = left\n"
           "menu.snd_nav_right = right\nmenu.snd_failed = failed\nmenu.snd_save = save\n";
  // The extra lines come last so that they can override the ones above, as "menu.font = None"
  // does.
  return lines + extra;
}

}  // namespace menutest
