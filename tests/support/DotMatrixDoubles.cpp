/*
 * Builds a display table from a text skeleton and supplies probes that record or steer what the
 * display does. Building parses the objects, binds the dot-matrix device, then runs the engine
 * passes; after that a test can draw frames, save and load state, and inspect the present buffer.
 * Fonts and movies are encoded to bytes in memory and read back through the engine's own readers.
 * The probes write to one log shared by the whole process.
 */
#include "support/DotMatrixDoubles.h"

#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "DotMatrix/DMInterface.h"
#include "DotMatrix/Event.h"
#include "Lamps/LightControllerServices.h"
#include "Runtime/DotMatrixServices.h"

#include "lib/DmdWriter.h"

#include "Dotmatrix/DotMatrixFont.h"
#include "Dotmatrix/DotMatrixMovie.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rvtest {

VT_REGISTER(DisplayProbe, "DisplayProbe") {
  VT_PROP(draws, kVTNotSaved);
  VT_PROP(leaves, kVTNotSaved);
  VT_PROP(clearIfNotVisible, kVTNotSaved);
}
VT_REGISTER(LampProbe, "LampProbe") { r.Implements<LightControllerServices>(LightControllerServices::kInterfaceName); }
VT_REGISTER(SampleProbe, "SampleProbe") {}
VT_REGISTER(TimerProbe, "TimerProbe") { VT_PROP(Expired, kVTSaved); }
VT_REGISTER(MessageProbe, "MessageProbe") {
  VT_PROP(replaceOnly, kVTNotSaved);
  VT_PROP(timed, kVTNotSaved);
}

namespace {

Rv::PureString view(const std::string& s) { return Rv::PureString(s.data(), static_cast<s32>(s.size())); }

// An interface "I" with data "AB" prints as "I,AB", and a null interface as "None,AB". Each
// character is narrowed to a char, so only plain ASCII data prints faithfully.
std::string printRef(const void* value) {
  const auto* ref = static_cast<const DMI_AND_Data_Ref*>(value);
  std::string text = ref->dmi ? toString(ref->dmi->GetName()) : "None";
  text += ",";
  for (s32 i = 0; i < ref->data.length(); ++i) text += static_cast<char>(ref->data[i]);
  return text;
}

}  // namespace

// Neither the constructor nor build() empties the log, so entries of an earlier table stay until a
// test clears them.
std::vector<std::string>& DisplayTable::log() {
  static std::vector<std::string> entries;
  return entries;
}

DisplayTable::DisplayTable() : VTEngine(256) {
  SetSaveVersion(16);
  device.clearPresentBuffer(0);
  SignalRecorder::AddValuePrinter("DMI_AND_Data_Ref", &printRef);
}

// Every other flag answers false, even with hotseat set.
bool DisplayTable::CheckUserFlag(const VTStr& flag) { return hotseat && flag == Rv::PureString("HotseatSaveMode"); }

bool DisplayTable::build(const std::vector<std::string>& classes, const std::string& lines) {
  AddObject(Rv::PureString("DotMatrix"), VTStr::Ref("DotMatrix"), VTStr::Ref("DotMatrix"), true);
  const std::string skeleton = makeSkeleton(classes, lines);
  Rv::MemoryInputStream in(skeleton.data(), static_cast<s32>(skeleton.size()));
  // A refused skeleton returns before any pass has run, leaving the table uninitialized.
  if (!ParseTxt(in, true)) return false;
  if (DotMatrixServices* dmd = DotMatrixServices::Find(*this)) dmd->SetDMD(&device);
  AddToLoadRepository(Rv::PureString("table.rvm"), Rv::PureString("score.rvm"));
  PreInitialize();
  InitializeGeometry();
  Initialize();
  if (DotMatrixServices* dmd = DotMatrixServices::Find(*this)) {
    // Linking comes after Initialize and before PostInitialize, and goes by the base type so that
    // probes are linked along with real interfaces.
    VTTypeManager::Iterator it = GetTypeManager().GetIterator(Rv::PureString("DMInterfaceBase"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) dmd->LinkInterface(*object);
  }
  PostInitialize();
  return true;
}

// An unknown id fails the test but still returns null, and as() casts that result unchecked, so
// callers must not use it blindly.
VTTarget* DisplayTable::obj(const std::string& id) {
  VTTarget* object = FindObjectByShortID(view(id));
  EXPECT_NE(object, nullptr) << "no object \"" << id << "\"";
  return object;
}

void DisplayTable::fillMovie(DotmatrixAnimation& animation, int frames, u8 value) {
  ASSERT_NE(animation.movie, nullptr);
  std::vector<RvTools::DmdImage> images;
  for (int i = 0; i < frames; ++i) {
    RvTools::DmdImage image;
    image.width = 128;
    image.height = 32;
    // One byte per dot, 4096 for a frame.
    image.dots.assign(128 * 32, value);
    images.push_back(image);
  }
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(RvTools::writeDmdMovie(images, bytes, error)) << error;
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  animation.movie->read(in);
  // Run again because the movie's content has changed since the table's own pass.
  animation.PostInitialize();
}

std::vector<std::string> DisplayTable::listed() {
  std::vector<std::string> names;
  for (s32 i = 0; i < state.interfaces.GetCount(); ++i) names.push_back(toString(state.interfaces[i]->GetName()));
  return names;
}

std::vector<u8> DisplayTable::save() {
  // The state is written into 65536 bytes, then the buffer is cut to the position reached.
  std::vector<u8> bytes(1 << 16);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_TRUE(Save(out, true));
  bytes.resize(out.GetPosition());
  return bytes;
}

bool DisplayTable::load(const std::vector<u8>& bytes) {
  // The handler works on a copy, so the caller's bytes stay as they were and can be loaded again.
  std::vector<u8> copy = bytes;
  DataBufferIOHandler in(copy.data(), static_cast<int>(copy.size()));
  return Load(in, true, true);
}

void DisplayProbe::ProcessDMI() {
  // Logged before Off(), so the call is recorded even when the probe leaves the list.
  DisplayTable::log().push_back(toString(GetName()) + ".process");
  if (m_leaves) Off();
}

bool DisplayProbe::Display(DotMatrix*) {
  DisplayTable::log().push_back(toString(GetName()) + ".display");
  return m_draws;
}

void DisplayProbe::Clear() {
  DisplayTable::log().push_back(toString(GetName()) + ".clear");
  if (m_leaves) Off();
}

// Message and timer are made anew on each call. The message takes the template's name as both
// object name and key, so repeated calls give messages with equal keys.
MsgBase* MessageProbe::GetMsg(DotmatrixAnimation*, DotmatrixMessageClip*, const VTUcs2& data) {
  VTTarget* object = VTTarget::Create(GetEngine(), Rv::PureString("MsgBase"), GetName(), true);
  auto* message = VTDynObjectPVPMsgBase::Resolve(object);
  if (!message) return nullptr;
  message->SetKey(GetName());
  message->SetTxt(data);
  message->SetReplaceOnly(m_replaceOnly);
  if (m_timed) {
    VTStr timerName;
    timerName.Set(Rv::PureString("timer"));
    VTTarget* timer = VTTarget::Create(GetEngine(), Rv::PureString("TimerProbe"), timerName, true);
    message->SetTimer(VTPtr<TimerBase>(VTDynObjectPVPTimerBase::Resolve(timer)));
  }
  // These are plain pointers, which do not keep a message alive.
  made.push_back(message);
  return message;
}

// --- Immediate drawing and the initials entry.

void loadFont(VTFont& font, const std::string& sheet) {
  // A failed assertion leaves only this function; the calling test goes on with the font unread.
  ASSERT_NE(font.deviceFont, nullptr);
  std::vector<RvTools::DmdGlyph> glyphs;
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(RvTools::parseDmdSheetGlyphs(sheet, glyphs, error)) << error;
  ASSERT_TRUE(RvTools::writeDmdFont(glyphs, bytes, error)) << error;
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  font.deviceFont->read(in);
}

void loadMovie(DotmatrixAnimation& animation, const std::string& frames) {
  ASSERT_NE(animation.movie, nullptr);
  std::vector<RvTools::DmdImage> images;
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(RvTools::parseDmdSheetFrames(frames, images, error)) << error;
  ASSERT_TRUE(RvTools::writeDmdMovie(images, bytes, error)) << error;
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  animation.movie->read(in);
  animation.PostInitialize();
}

// Both corners are inclusive and must lie within the 128 by 32 buffer, as nothing clips them. Rows
// are 128 dots apart, so the dot at column 5, row 2 is entry 261; if it alone is lit, the box is
// columns 5 to 5 and rows 2 to 2.
LitBox lit(const DotMatrixDevice& device, int x0, int y0, int x1, int y1) {
  LitBox box;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (device.presentBuffer[x + 128 * y] == 0) continue;
      box.firstColumn = std::min(box.firstColumn, x);
      box.lastColumn = std::max(box.lastColumn, x);
      box.firstRow = std::min(box.firstRow, y);
      box.lastRow = std::max(box.lastRow, y);
    }
  }
  return box;
}
// --- (end of the immediate drawing doubles)

}  // namespace rvtest
