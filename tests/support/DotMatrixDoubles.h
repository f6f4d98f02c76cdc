#pragma once
// Doubles for the display's engine classes (DotMatrix/):
// - DisplayTable: a table engine with the display's table-wide state
//   (DotMatrixTableServices: interface list, current interface, subtitles,
//   event directory; the platform number, 4 unless set), a dot-matrix
//   device and the "HotseatSaveMode" flag. build() reads a text skeleton
//   and runs the table's passes in its order: the display object is made
//   first (as the table makes it), bound to the device before the load
//   pass, and every interface is linked to it at initialization.
// - "DisplayProbe": an interface (DMInterfaceBase) that logs what the
//   display asks of it ("name.process", "name.display", "name.clear") and
//   answers Display with its property "draws"; "leaves" makes it leave the
//   list in its ProcessDMI and its Clear; "clearIfNotVisible" is its answer.
// - "LampProbe": a lamp controller (LightControllerServices) counting
//   its activations; "SampleProbe": a table sound counting its starts.
// - "MessageProbe": a message template whose GetMsg makes a "MsgBase" keyed
//   by the template's name, with "replaceOnly" and the data as its text, and
//   a "TimerProbe" (property "Expired": After) when "timed" is set.
// Signals of the display's record type (DMI_AND_Data_Ref) are recorded as
// "<interface>,<data>".
#include "DotMatrix/DMInterfaceBase.h"
#include "DotMatrix/DotMatrix.h"
#include "DotMatrix/DotmatrixAnimation.h"
#include "DotMatrix/MessageBase.h"
#include "DotMatrix/MsgBase.h"
#include "DotMatrix/VTFont.h"

#include "Ball/TableServicesInterface.h"
#include "DotMatrix/MenuEntryServices.h"
#include "Lamps/LightControllerServices.h"
#include "Runtime/DotMatrixTableServices.h"
#include "Sound/Sample.h"

#include "Dotmatrix/DotMatrixDevice.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTEngine.h"
#include "Engine/VTRegistration.h"

#include "rv/LoadRepository.h"

#include "support/TableServiceDefaults.h"

#include <string>
#include <vector>

namespace rvtest {

class DisplayTable : public VTEngine, public rvtest::DotMatrixTableDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  DisplayTable();

  // Reads the skeleton of those classes and lines (makeSkeleton) and runs
  // the table's passes; false when the skeleton is refused.
  bool build(const std::vector<std::string>& classes, const std::string& lines);
  // One table frame of the display.
  void frame() { display()->Process(); }
  DotMatrix* display() { return DotMatrix::Of(this); }
  VTTarget* obj(const std::string& id);
  template <class T>
  T* as(const std::string& id) {
    return static_cast<T*>(obj(id));
  }
  // The animation's movie filled with n frames of one dot value.
  void fillMovie(DotmatrixAnimation& animation, int frames, u8 value = 1);
  // The listed interfaces by name, highest priority first.
  std::vector<std::string> listed();

  std::vector<u8> save();
  bool load(const std::vector<u8>& bytes);

  DotMatrixTableState* GetDotMatrixState() override { return &state; }
  s32 GetPlatform() override { return platform; }
  bool CheckUserFlag(const VTStr& flag) override;

  DotMatrixTableState state;
  s32 platform = 4;
  bool hotseat = false;
  Rv::LoadRepository loads;
  DotMatrixDevice device{loads};
  // The probes' log.
  static std::vector<std::string>& log();
};

class DisplayProbe : public DMInterfaceBase {
  VT_TARGET(DisplayProbe, DMInterfaceBase)
  VT_FIELD(bool, draws, false)
  VT_FIELD(bool, leaves, false)
  VT_FIELD(bool, clearIfNotVisible, false)

  void ProcessDMI() override;
  bool Display(DotMatrix*) override;
  void Clear() override;
  bool ClearIfNotVisible() override { return m_clearIfNotVisible; }
};

class LampProbe : public VTTarget, public LightControllerServices {
  VT_TARGET(LampProbe, VTTarget)
  void Onactivate() override { ++activations; }
  int activations = 0;
};

class SampleProbe : public SampleBase {
  VT_TARGET(SampleProbe, SampleBase)
  void AddToLoadRepository() override {}
  SfxInstance Play() override {
    ++plays;
    return {};
  }
  int plays = 0;
};

class TimerProbe : public TimerBase {
  VT_TARGET(TimerProbe, TimerBase)
  VT_FIELD(bool, Expired, false)
  bool After() override { return m_Expired; }
  bool Before() override { return !m_Expired; }
};

class MessageProbe : public MessageBase {
  VT_TARGET(MessageProbe, MessageBase)
  VT_FIELD(bool, replaceOnly, false)
  VT_FIELD(bool, timed, false)
  MsgBase* GetMsg(DotmatrixAnimation*, DotmatrixMessageClip*, const VTUcs2& data) override;
  // The messages made, in order.
  std::vector<MsgBase*> made;
};

// --- Immediate drawing and the initials entry.
// - EntryTable: a DisplayTable that is also the table of an initials entry
//   (MenuEntryServices): the frame's input is `input`; the operator-menu
//   modes asked are logged in `modes`, and `nudge` holds the last nudge
//   setting (true at the start).
// - loadFont: the font's device font read from a glyph sheet (the ASCII
//   art dmdpack packs: "glyph 'A' advance 8" then rows of '.', '1', '2').
// - loadMovie: the animation's movie read from frame sheets ("frame" then
//   rows), its length computed again.
// - lit: the dots of the present buffer that are not 0, as the bounding
//   box of their columns and rows (empty: first > last).
class EntryTable : public DisplayTable, public rvtest::MenuEntryDefaults {
  rvtest::OfferedServices m_offered{*this};

 public:
  MenuInput GetMenuInput() override { return input; }
  void SetOperatorMenuMode(s32 mode) override { modes.push_back(mode); }
  void SetNudgeEnabled(bool on) override { nudge = on; }

  MenuInput input;
  std::vector<s32> modes;
  bool nudge = true;
};

void loadFont(VTFont& font, const std::string& sheet);
void loadMovie(DotmatrixAnimation& animation, const std::string& frames);

struct LitBox {
  int firstColumn = 128, lastColumn = -1, firstRow = 32, lastRow = -1;
  bool empty() const { return lastColumn < firstColumn; }
};
LitBox lit(const DotMatrixDevice& device, int x0 = 0, int y0 = 0, int x1 = 127, int y1 = 31);
// --- (end of the immediate drawing doubles)

}  // namespace rvtest
