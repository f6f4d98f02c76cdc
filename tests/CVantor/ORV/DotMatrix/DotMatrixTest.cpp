// The display object: colour presets, the choice of what is shown, the
// frame's walk over the interface list, and the list itself.
#include "DotMatrix/DMInterfaceList.h"
#include "Runtime/DotMatrixTableServices.h"

#include "support/DotMatrixDoubles.h"
#include "support/TableDoubles.h"

#include "Dotmatrix/DotMatrixPalette.h"

#include "Engine/VTInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rvtest::DisplayTable;

namespace {

std::vector<u8> entry(DotMatrixPalette& palette, u32 level) {
  // The palette hands out a bare pointer without a length. Copying kEntryBytes into a vector lets
  // gtest compare by value and print the bytes that differ.
  const u8* bytes = palette.entry(level);
  return std::vector<u8>(bytes, bytes + DotMatrixPalette::kEntryBytes);
}

TEST(DotMatrix, PresetsAreClampedAndBecomeTheDevicesPalette) {
  DisplayTable table;
  ASSERT_TRUE(table.build({}, ""));
  DotMatrix* dmd = table.display();
  ASSERT_NE(dmd, nullptr);
  EXPECT_EQ(dmd->GetWidth(), 128);
  EXPECT_EQ(dmd->GetHeight(), 32);
  ASSERT_NE(dmd->GetPalette(), nullptr);
  // This compares pointers: the device must hold the display's own palette object, not an equal
  // copy.
  EXPECT_EQ(table.device.currentPalette, dmd->GetPalette());
  EXPECT_EQ(dmd->GetPalette()->count(), 3u);

  // Preset 7 (red).
  dmd->SetDMDPalette(9);
  // 9 lies above the highest preset and ends up as 7. Below, -1 lies under the lowest and ends up
  // as 0.
  EXPECT_EQ(entry(*dmd->GetPalette(), 0), (std::vector<u8>{0x33, 0x11, 0x11, 0xFF, 0, 0, 0, 0xD0, 0, 0, 0, 0xC8, 0, 0, 0, 0xC8}));
  EXPECT_EQ(entry(*dmd->GetPalette(), 2),
            (std::vector<u8>{0xFF, 0x66, 0x66, 0xFF, 0x99, 0x33, 0x33, 0xD0, 0x33, 0x11, 0x11, 0xC8, 0x99, 0x33, 0x33, 0xC8}));
  // Preset 0 (yellow).
  dmd->SetDMDPalette(-1);
  EXPECT_EQ(entry(*dmd->GetPalette(), 1),
            (std::vector<u8>{0x99, 0x99, 0x00, 0xFF, 0x33, 0x33, 0x00, 0xD0, 0, 0, 0, 0xC8, 0x33, 0x33, 0x00, 0xC8}));
  // The pointer is read afresh after two preset changes, so the check holds whether a change
  // refills the palette or replaces it, as long as the device follows.
  EXPECT_EQ(table.device.currentPalette, dmd->GetPalette());
}

// Probes A, B, D, E: the first of each case is current before the choice
// when `current` names it.
struct ShowCase {
  const char* name;
  std::string lines;  // the probes' settings
  // Null leaves the table without a current interface before the choice.
  const char* current;
  // The order counts as well as the content, because a delayed draw shows only by its place in the
  // log.
  std::vector<std::string> log;
  // The name of the interface that is current once the choice is made.
  const char* chosen;
};

std::string probe(const std::string& id, int priority, bool draws, bool delayed = false, bool clears = false) {
  std::string s = id + " = obj(0, \"" + id + "\")\n" + id + ".Priority = " + std::to_string(priority) + "\n";
  // Settings that are false are not written at all, so the probe's own defaults apply to them.
  if (draws) s += id + ".draws = True\n";
  if (delayed) s += id + ".delayedPaint = True\n";
  if (clears) s += id + ".clearIfNotVisible = True\n";
  return s;
}

TEST(DotMatrix, DisplayInterfacesChoosesByPriority) {
  // The third case shows the delay: D at 60 is met first but held back, A at 50 draws and stops
  // the walk, and then D draws and becomes current. In the fourth, A has ended the walk before E
  // at 40 is met, so E has no held draw to make.
  const ShowCase cases[] = {
      {"the top interface stops the walk", probe("A", 50, true) + probe("B", 30, true), nullptr, {"A.display"}, "A"},
      {"an interface that does not stop lets the next draw over it", probe("A", 50, false) + probe("B", 30, true),
       nullptr, {"A.display", "B.display"}, "B"},
      {"a delayed interface draws after the one that stopped", probe("D", 60, true, true) + probe("A", 50, true),
       nullptr, {"A.display", "D.display"}, "D"},
      {"a delayed interface below a stopping one never draws", probe("A", 50, true) + probe("E", 40, true, true),
       nullptr, {"A.display"}, "A"},
      {"nothing drawn: the current interface stays and is not cleared",
       probe("A", 50, false, false, true) + probe("B", 30, false), "A", {"A.display", "B.display"}, "A"},
      {"another chosen: the old one is cleared when it asks for it",
       probe("A", 50, false, false, true) + probe("B", 30, true), "A", {"A.display", "B.display", "A.clear"}, "B"},
      {"another chosen: the old one stays as it is otherwise", probe("A", 50, false) + probe("B", 30, true), "A",
       {"A.display", "B.display"}, "B"},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayTable table;
    ASSERT_TRUE(table.build({"DisplayProbe"}, c.lines));
    VTTypeManager::Iterator it = table.GetTypeManager().GetIterator(Rv::PureString("DisplayProbe"));
    VTTarget* object = nullptr;
    while (it.GetNext(object)) static_cast<DMInterfaceBase*>(object)->On();
    // The current interface is set by hand, so a case can begin with one that an earlier frame
    // would have chosen.
    if (c.current) table.state.current = table.as<DMInterfaceBase>(c.current);
    DisplayTable::log().clear();
    table.display()->DisplayInterfaces();
    EXPECT_EQ(DisplayTable::log(), c.log);
    // The next line dereferences the pointer, so a null has to end the test here.
    ASSERT_NE(table.state.current, nullptr);
    EXPECT_EQ(rvtest::toString(table.state.current->GetName()), c.chosen);
  }
}

TEST(DotMatrix, ProcessWalksEveryInterfaceEvenWhenOneLeaves) {
  DisplayTable table;
  // A stands first and leaves during its own process call, which moves B into its place. A walk
  // that simply stepped its index would then skip B, and B.process would be missing from the log.
  ASSERT_TRUE(table.build({"DisplayProbe"}, probe("A", 50, false) + "A.leaves = True\n" + probe("B", 30, true) +
                                                probe("C", 10, false)));
  for (const char* id : {"A", "B", "C"}) table.as<DMInterfaceBase>(id)->On();
  // A leftover value in the buffer, so that the zero expected after the frame proves something.
  table.device.presentBuffer[5] = 2;
  DisplayTable::log().clear();
  table.frame();
  // All process calls come before the first display. A is not asked to draw because it has left by
  // then, and C is not asked because B draws and ends the walk.
  EXPECT_EQ(DisplayTable::log(), (std::vector<std::string>{"A.process", "B.process", "C.process", "B.display"}));
  EXPECT_EQ(table.listed(), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(table.device.presentBuffer[5], 0);  // cleared before drawing
  EXPECT_EQ(rvtest::toString(table.state.current->GetName()), "B");
}

TEST(DotMatrix, TheListKeepsPriorityOrderAndFindsEachInterfaceExactly) {
  DisplayTable table;
  // A, B and C share priority 20, so a search by priority alone could return any of the three.
  // ExactFind has to return the very interface asked for.
  ASSERT_TRUE(table.build({"DisplayProbe"}, probe("A", 20, false) + probe("B", 20, false) + probe("C", 20, false) +
                                                probe("D", 50, false) + probe("E", 5, false)));
  // They are switched on in name order, not priority order, so D at 50 has to be placed ahead of
  // the three already listed.
  for (const char* id : {"A", "B", "C", "D", "E"}) table.as<DMInterfaceBase>(id)->On();
  DMInterfaceList& list = table.state.interfaces;
  ASSERT_EQ(list.GetCount(), 5);
  EXPECT_EQ(rvtest::toString(list[0]->GetName()), "D");
  EXPECT_EQ(rvtest::toString(list[4]->GetName()), "E");
  for (const char* id : {"A", "B", "C", "D", "E"}) {
    SCOPED_TRACE(id);
    const s32 at = DMIList::ExactFind(list, table.as<DMInterfaceBase>(id));
    ASSERT_GE(at, 0);
    EXPECT_EQ(list[at], table.as<DMInterfaceBase>(id));
  }
  // A new priority re-sorts the listed interface; nothing is listed twice.
  table.as<DMInterfaceBase>("E")->OnsetPriority(60);
  // E moves from the last place, with 5, to the first, with 60. The count of 5 shows that its old
  // entry is gone.
  EXPECT_EQ(table.listed().front(), "E");
  EXPECT_EQ(list.GetCount(), 5);
  // B is listed already, so registering it again must leave the count alone.
  DMIList::RegisterDMI(table.state, table.as<DMInterfaceBase>("B"));
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(DMIList::ExactRemove(list, table.as<DMInterfaceBase>("B")), 4);
  // B was taken out by the line before, and -1 reports that it was not found.
  EXPECT_EQ(DMIList::ExactRemove(list, table.as<DMInterfaceBase>("B")), -1);
  // Off takes the interface out of the list by itself, without a call to ExactRemove.
  table.as<DMInterfaceBase>("A")->Off();
  EXPECT_EQ(table.listed(), (std::vector<std::string>{"E", "D", "C"}));
  // The engine's reset empties the list.
  table.state.current = table.as<DMInterfaceBase>("C");
  table.display()->Reset();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(table.state.current, nullptr);
}

// A host whose strings tell how they were asked for.
class LanguageHost : public VTInterface {
 public:
  VTUcs2 GetString(const Rv::PureString& key, bool english) override {
    // Both the key and the form asked for are noted, so the test can check the request as well as
    // the answer.
    asked.push_back(rvtest::toString(key) + (english ? " english" : " localized"));
    VTUcs2 text;
    // The two answers differ, so the returned text alone tells which form was used.
    text.Set(english ? "en" : "de");
    return text;
  }
  bool IsLocalizationEnabled() override { return enabled; }
  bool enabled = true;
  std::vector<std::string> asked;
};

TEST(DotMatrix, TheDisplayLanguageIsEnglishUnlessTheTableAndTheHostLocalize) {
  // The instance is a global and the host lives on this test's stack. The old pointer must be put
  // back before the test ends, or later tests would reach a dead object.
  VTInterface* saved = VTInterface::m_Instance;
  LanguageHost host;
  VTInterface::m_Instance = &host;
  DisplayTable table;
  // A new table localizes by default, and the host does too, so this is the one combination that
  // gives the localized text.
  EXPECT_EQ(rvtest::toString(DotMatrixTableServices::GetDMLanguage(table)), "de");
  host.enabled = false;
  EXPECT_EQ(rvtest::toString(DotMatrixTableServices::GetDMLanguage(table)), "en");
  host.enabled = true;
  // Now the host is on and the table off, the reverse of the step before. Either switch alone is
  // enough to force English.
  table.SetLocalize(false);
  EXPECT_EQ(rvtest::toString(DotMatrixTableServices::GetDMLanguage(table)), "en");
  // The host is asked in all three cases with the same key; only the english argument changes.
  EXPECT_EQ(host.asked, (std::vector<std::string>{"LANG_LANG localized", "LANG_LANG english", "LANG_LANG english"}));
  VTInterface::m_Instance = saved;
}

TEST(DotMatrix, TheSubtitlesSwitchIsTheTables) {
  DisplayTable table;
  ASSERT_TRUE(table.build({}, ""));
  table.display()->SetSubtitles(true);
  // The value is read from the table's state, not back from the display, because that is where the
  // setter has to store it.
  EXPECT_TRUE(table.state.subtitles);
  table.display()->SetSubtitles(false);
  EXPECT_FALSE(table.state.subtitles);
}

}  // namespace
