#pragma once
// The operator menu's test table: the display's table double (its display
// object on a real dot-matrix device) that is also the menu's table (the
// frame's input, resets and overlay calls logged), a host interface with
// English and localised texts, and a fixture font whose glyphs can be read
// back from the picture.
//
// The font: every glyph is 3 dots wide and 5 high with advance 4 (line
// height 7 with the glyph margin), a space is 4 dots; the top row of a
// glyph is lit whole and the 12 dots below hold its character code, so
// readRow finds the texts drawn with their tops on a row. '#' has advance
// 10 (for texts of chosen widths).
#include "OperatorMenu/GUIDisplay.h"
#include "OperatorMenu/OperatorMenu.h"

#include "Ball/TableFrameServices.h"

#include "Engine/VTInterface.h"

#include "support/DotMatrixDoubles.h"
#include "support/TableServiceDefaults.h"

#include <map>
#include <string>
#include <vector>

namespace menutest {

// The controller's button bits the menu reads: Enter, Back, Right, Left.
constexpr u32 kEnter = 0x1;
constexpr u32 kBack = 0x2;
constexpr u32 kRight = 0x10;
constexpr u32 kLeft = 0x40;

// GetString(key, english): English texts when asked for English, else the
// localised ones falling back to English; the key itself when neither has
// it; a UCS-2 key is looked up the same way. Registered keys are kept.
class MenuHost : public VTInterface {
 public:
  VTUcs2 GetString(const Rv::PureString& key, bool english) override;
  VTUcs2 GetStringU16(const Rv::PureUcs2& key, bool english) override;
  bool IsLocalizationEnabled() override { return localization; }
  void RegisterString(const Rv::PureString& key) override;

  bool localization = true;
  std::map<std::string, std::string> english;
  std::map<std::string, std::string> localised;
  std::vector<std::string> registered;
};

// The glyph advance of a character of the fixture font.
int advanceOf(char c);
// The picture as one text line per row of texts: the texts whose glyph tops
// are on row y, blanks between them by the gaps (every 4 dots one blank),
// starting at the first glyph's column (returned in *first; -1 for none).
std::string readRow(const u8* dots, int y, int* first = nullptr);
// The golden picture: the text stamped with the fixture's glyphs at (x, y),
// clipped to columns from clipX.
void stamp(std::vector<u8>& picture, int x, int y, const std::string& text, int clipX = 0);

class MenuTable : public rvtest::DisplayTable, public OperatorMenuTable {
  rvtest::OfferedServices m_offered{*this};

 public:
  MenuTable();
  ~MenuTable();

  // The skeleton's classes and lines, built; the font "F" (when among the
  // objects) given the fixture font. The menu root "menu" is looked up.
  bool build(const std::vector<std::string>& classes, const std::string& lines);
  OperatorMenu* menu() { return m_menu; }
  template <class T>
  T* node(const std::string& id) {
    return dynamic_cast<T*>(obj(id));
  }

  // One table frame: the time advances by 1/60 s, then the open menu's
  // frame or the display's own; the input is the frame's.
  void frame(u32 pressed = 0);
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Sets the stick for the following frames (the previous value becomes
  // "before").
  void stick(f32 now);
  std::vector<std::string> take();
  const u8* picture() const { return device.presentBuffer; }
  std::vector<u8> pictureCopy() const { return std::vector<u8>(device.presentBuffer, device.presentBuffer + 128 * 32); }
  std::string row(int y, int* first = nullptr) const { return readRow(device.presentBuffer, y, first); }
  GUIDisplay context(bool blinkOn = true) {
    GUIDisplay d;
    d.m_menu = m_menu;
    d.m_blinkOn = blinkOn;
    return d;
  }

  // OperatorMenuTable. With fromController the input is the input
  // controller's current record, as the table engine reads it.
  Input MenuInput() override;
  void MenuResetTable() override;
  void MenuSetOverlay(bool on) override;
  void MenuSetOverlaySize(s32 size) override;
  void MenuSetOverlayPosition(s32 position) override;

  Input input;
  bool fromController = false;
  std::vector<std::string> events;
  MenuHost host;

 private:
  OperatorMenu* m_menu = nullptr;
  VTInterface* m_previousHost = nullptr;
};

// "MenuInputProbe": an element that logs the inputs it gets ("enter",
// "left", "right", "back", "idle") and answers them with "accept"; it draws
// "text" at column "0", row "0" (blinking with "blink").
class MenuInputProbe : public GUIElement {
  VT_TARGET(MenuInputProbe, GUIElement)
  VT_FIELD(bool, accept, true)
  VT_FIELD(bool, blink, false)
  VT_FIELD(VTStr, text)

  bool Enter() override { return note("enter"); }
  bool Left() override { return note("left"); }
  bool Right() override { return note("right"); }
  bool Back() override { return note("back"); }
  void Idle() override { log.push_back("idle"); }
  void Render(GUIDisplay& display) override;

  bool note(const char* input) {
    log.push_back(input);
    return m_accept;
  }
  std::vector<std::string> log;
};

// Delivers a value to an object's slot as a connection would.
void call(VTTarget* target, const char* slot, const void* value = nullptr);
template <class T>
void callWith(VTTarget* target, const char* slot, const T& value) {
  call(target, slot, &value);
}

// The classes of the menu tests' skeletons.
const std::vector<std::string>& MenuClasses();
// A skeleton line making an object of a MenuClasses class.
std::string Obj(const std::string& cls, const std::string& id);
// The root with the font and the six sounds ("snd_enter" ... as objects
// "enter", "back", "left", "right", "failed", "save"); created last, as a
// table creates it.
std::string RootLines(const std::string& extra = "");

}  // namespace menutest
