// Interfaces in the engine's saved state: runtime messages saved inline
// (once in full, then referred back to), animations attached again, the
// same bytes from every save of one state; and what the display's classes
// register.
#include "DotMatrix/DMIEventEntry.h"
#include "DotMatrix/DMInterface.h"

#include "support/DisplayStateRig.h"
#include "support/DotMatrixDoubles.h"
#include "support/RegistryChecks.h"
#include "support/SavedBytesCheck.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include "Engine/DataBufferIOHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "support/TestPaths.h"

using rvtest::DisplayTable;

namespace {

// Builds small tables from script lines, saves them to bytes, loads the bytes into a second table
// and compares the two. Most of the state tests start from one Shown that has its events on
// display and load into another built from the same lines but left empty, so what the second holds
// afterwards came from the bytes. A signal recorder shows which end signals an interface sends
// when it is emptied. The later tests compare seed files, registry dumps and provider names with
// stored or literal text.
const std::vector<std::string> kClasses = {"DMInterface", "MessageProbe", "DotmatrixAnimation", "Event"};
// The first argument of obj is an index into kClasses: obj(1, "M") makes a MessageProbe and obj(3,
// "E") an Event. Reordering kClasses therefore changes what these lines build.
const std::string kLines =
    "I = obj(0, \"I\")\nM = obj(1, \"M\")\nM.timed = True\nA = obj(2, \"A\")\nB = obj(2, \"B\")\n"
    "E = obj(3, \"E\")\nE.msg = M\nE.animation = A\nF = obj(3, \"F\")\nF.animation = B\n";

// A table whose interface shows E (message and animation) and F (an
// animation), the events' end signals connected.
struct Shown {
  explicit Shown(bool show = true) {
    ok = table.build(kClasses, kLines);
    recorder = rvtest::SignalRecorder::Add(table);
    // After a failed build the objects may be missing, so nothing below may touch them; each test
    // asserts ok before it goes on.
    if (!ok) return;
    table.fillMovie(*table.as<DotmatrixAnimation>("A"), 6);
    table.fillMovie(*table.as<DotmatrixAnimation>("B"), 6);
    recorder->Watch(table.obj("E"));
    recorder->Watch(table.obj("F"));
    // With show false the movies are filled and the signals watched, but no event is processed: an
    // empty interface to load into.
    if (!show) return;
    VTUcs2 data;
    data.Set("x");
    // F goes first and E second. The expected signal lists further down depend on this order:
    // F.anim_end comes before E.anim_end.
    dmi().ProcessEvent(table.as<Event>("F"), data);
    dmi().ProcessEvent(table.as<Event>("E"), data);
    table.frame();
  }
  DMInterface& dmi() { return *table.as<DMInterface>("I"); }
  DisplayTable table;
  rvtest::SignalRecorder* recorder = nullptr;
  bool ok = false;
};

s32 countOf(const std::vector<u8>& bytes, const std::string& text) {
  s32 n = 0;
  // The search resumes one byte after the start of each match, so overlapping matches count too:
  // "aa" is found twice in "aaa".
  for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), text.begin(), text.end())) != bytes.end(); ++it) ++n;
  return n;
}

TEST(DMInterfaceState, AMessageInTheQueueAndTheEndMapIsSavedOnceAndSharedAfterTheLoad) {
  Shown a;
  ASSERT_TRUE(a.ok);
  ASSERT_EQ(a.dmi().GetMessages()->count(), 1);
  ASSERT_EQ(a.dmi().GetMsgEnd()->GetCount(), 1);
  const std::vector<u8> bytes = a.table.save();
  // One full record (tag 1, key, class, name), one back-reference: tag 0
  // and the same key, five bytes.
  const std::string full = std::string("\x01\x01\x00\x00\x00\x07MsgBase\x01M", 14);
  EXPECT_EQ(countOf(bytes, full), 1);
  // The class name occurs once in all the bytes, so the message has no second full record under
  // another key either.
  EXPECT_EQ(countOf(bytes, std::string("\x07MsgBase", 8)), 1);
  // The message's timer is in its record, in full (the first timer of the
  // pass: each class numbers its own objects).
  EXPECT_EQ(countOf(bytes, std::string("\x01\x01\x00\x00\x00\x0ATimerProbe\x05timer", 22)), 1);
  // The back-reference is the end map's key; E's entry follows it.
  const u16 e = a.table.as<Event>("E")->GetObjectIndex();
  // The length 5 must be given: the literal begins with a zero byte and would otherwise make an
  // empty string. The event's index follows with its low byte first, so 0x0102 would add 02 01.
  const std::string backRef =
      std::string("\x00\x01\x00\x00\x00", 5) + std::string(1, char(e & 0xFF)) + std::string(1, char(e >> 8));
  EXPECT_EQ(countOf(bytes, backRef), 1);

  Shown b(false);
  ASSERT_TRUE(b.ok);
  ASSERT_TRUE(b.table.load(bytes));
  DMInterface& i = b.dmi();
  ASSERT_EQ(i.GetMessages()->count(), 1);
  ASSERT_EQ(i.GetMsgEnd()->GetCount(), 1);
  // The pointers are compared, not the contents: two equal copies would pass a comparison by
  // value, but the end map could not then find the queued message by its key.
  EXPECT_EQ((*i.GetMessages())[0].Get(), (*i.GetMsgEnd())[0].key.Get());
  // The entry must refer to b's own E, not to the object of the table that was saved.
  EXPECT_EQ((*i.GetMsgEnd())[0].value.event, b.table.as<Event>("E"));
  EXPECT_EQ(rvtest::toString(*(*i.GetMessages())[0]->GetKey()), "M");
  // The animations are attached again, the interface listed.
  for (const char* id : {"A", "B"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(b.table.as<DotmatrixAnimation>(id)->GetInterfaces().count(), 1);
  }
  EXPECT_EQ(b.table.listed(), (std::vector<std::string>{"I"}));
  EXPECT_EQ(i.GetState(), 3);
  // The same state saves the same bytes, and the end map still reports.
  EXPECT_EQ(b.table.save(), bytes);
  // Saving a second time gives the same bytes, so the first save left a's state as it was.
  EXPECT_EQ(a.table.save(), bytes);
  // Discards what was recorded so far, so that the next Take shows only what Clear sends.
  b.recorder->Take();
  i.Clear();
  // Animations end first, in the order they were shown, then the message. The x was given to
  // ProcessEvent in a alone, so seeing it here shows that the events' data travelled in the bytes.
  EXPECT_EQ(b.recorder->Take(), (std::vector<std::string>{"F.anim_end(I,x)", "E.anim_end(I,x)", "E.msg_end(I,x)",
                                                          "E.last_message_end(I,x)"}));
}

TEST(DMInterfaceState, AHotseatLoadClearsEveryInterface) {
  Shown a;
  ASSERT_TRUE(a.ok);
  const std::vector<u8> bytes = a.table.save();
  Shown b(false);
  ASSERT_TRUE(b.ok);
  // Has to be set before the load, since it is the load that then empties the interface.
  b.table.hotseat = true;
  ASSERT_TRUE(b.table.load(bytes));
  EXPECT_TRUE(b.dmi().IsEmpty());
  EXPECT_TRUE(b.table.listed().empty());
  // The same four signals as from Clear above, in the same order, although the test never calls
  // Clear itself: the events are told of the end during the load.
  EXPECT_EQ(b.recorder->Take(), (std::vector<std::string>{"F.anim_end(I,x)", "E.anim_end(I,x)", "E.msg_end(I,x)",
                                                          "E.last_message_end(I,x)"}));
}

TEST(DMInterfaceState, AMessagesStartTimeIsSavedAsItsAge) {
  Shown a;
  ASSERT_TRUE(a.ok);
  MsgBase& message = *(*a.dmi().GetMessages())[0];
  a.table.SetTime(10.0f);
  message.SetStartTime(8.0f);
  const std::vector<u8> bytes = a.table.save();
  // At time 10 a start of 8 is an age of 2; that 2 must not be left in the live message.
  EXPECT_EQ(*message.GetStartTime(), 8.0f);  // the live time stays
  Shown b(false);
  ASSERT_TRUE(b.ok);
  ASSERT_TRUE(b.table.load(bytes));
  // The test never sets b's clock. An age of 2 gives 8 again only if the load brings the time 10
  // along.
  EXPECT_EQ(*(*b.dmi().GetMessages())[0]->GetStartTime(), 8.0f);
}

TEST(DMIEventEntry, TextFormAndEquality) {
  DisplayTable table;
  ASSERT_TRUE(table.build(kClasses, kLines));
  VTDMIEventEntryPVP provider;
  DMIEventEntry entry;
  EXPECT_EQ(rvtest::toString(provider.ToString(&table, entry)), "None");
  entry.event = table.as<Event>("E");
  entry.data.Set("data");
  EXPECT_EQ(rvtest::toString(provider.ToString(&table, entry)), "{E,data}");
  DMIEventEntry same;
  same.event = table.as<Event>("E");
  same.data.Set("data");
  EXPECT_TRUE(entry == same);
  same.data.Set("other");
  EXPECT_FALSE(entry == same);
  EXPECT_FALSE(entry == DMIEventEntry());
  // The text form goes one way: even a string that ToString wrote parses to an empty entry.
  EXPECT_TRUE(provider.ParseValue(&table, Rv::PureString("{E,data}")) == DMIEventEntry());
}

// The seeds of the dotmatrix_state fuzz target are states of its table:
// fresh, and with a queue; RV_UPDATE_GOLDEN=1 writes them again.
TEST(SavedBytes, TheFuzzSeedsAreStatesOfTheFuzzTable) {
  for (bool queued : {false, true}) {
    SCOPED_TRACE(queued);
    VTEngine engine(64);
    rvtest::DisplayStateRig rig = rvtest::buildDisplayState(engine);
    if (queued) rvtest::queueMessages(engine, rig);
    std::vector<u8> bytes(1 << 16);
    DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(engine.Save(out, true));
    // Cuts the 65536-byte buffer to what was written, so the file and the comparison carry no
    // unused tail.
    bytes.resize(out.GetPosition());
    const std::string path = std::string(RV_SOURCE_DIR) + "/fuzz/corpus/dotmatrix_state/" + (queued ? "queue" : "fresh") + ".state";
    if (std::getenv("RV_UPDATE_GOLDEN")) {
      // The stream is a temporary, closed at the end of this statement, so the file is complete
      // when it is read back below. Any value of the variable triggers the rewrite, as only its
      // presence is tested.
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(rvtest::fileBytes(path), std::string(bytes.begin(), bytes.end()));
    // The queued state loads back into the same table.
    VTEngine again(64);
    rvtest::DisplayStateRig other = rvtest::buildDisplayState(again);
    DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(again.Load(in, true, true));
    // The loading table was built without queueMessages, so the two messages can only come from
    // the bytes.
    EXPECT_EQ(other.dmi->GetMessages()->count(), queued ? 2 : 0);
  }
}

TEST(SavedBytes, RegistryOfTheDisplayObjects) {
  EXPECT_TRUE(rvtest::matchesFixture("dotmatrix_objects_registry.txt", rvtest::registryDump()));
}

TEST(SavedBytes, EveryClassFreshWithTheDisplayObjects) {
  VTEngine engine(64);
  rvtest::addEveryClass(engine);
  EXPECT_TRUE(rvtest::matchesFixture("dotmatrix_objects_every_class.txt", rvtest::engineStateDump(engine)));
}

TEST(Registry, TheDisplayClassesRegisterTogetherInTheirOrder) {
  // The names must be spelled as they are registered, odd ones such as ScoreingForwarder and
  // EventEmiter included, and their order is part of the check.
  rvtest::expectRegisteredTogether({"Cast_DMI_AND_Data_Ref_VOID", "DMInterfaceBase", "DotmatrixMessageClip", "Font",
                                    "MessageBase", "DotmatrixAnimation", "ScrolledMessage", "Message", "Event",
                                    "TimerBase", "VideoTimer", "SimpleTimer", "EndlessTimer", "MsgBase", "Msg",
                                    "ScrolledMsg", "DMInterface", "ReplicatorDMI_AND_Data_Ref",
                                    "CaseDMI_AND_Data_Ref", "StateDiverterDMI_AND_Data_Ref",
                                    "GameModeSwitchDMI_AND_Data_Ref", "CircularRandomSwitchDMI_AND_DataRef",
                                    "ReportBoxDMI_AND_Data_Ref", "ReporterDMI_AND_Data_Ref",
                                    "StateSwitchDMI_AND_Data_Ref", "StateCaseDMI_AND_Data_Ref", "DotMatrixClearer",
                                    "DotMatrix", "ScoreingForwarder", "EventEmiter", "EventEmiterInterface",
                                    "EventEmiterNG", "DMING_Interface", "DMING", "ReplicatorDMING_Interface",
                                    "CaseDMING", "StateCaseDMING", "StateDiverterDMING", "GameModeSwitchDMING",
                                    "InitialsConsole", "DMING_Text", "DMING_Animation",
                                    "DotmatrixAnimationManualController"});
  rvtest::expectRegistryConsistent(rvtest::displayValueTypes());
}

TEST(Registry, TheDynamicObjectProvidersNameTheirClasses) {
  VTDynObjectPVPMsgBase messages;
  VTDynObjectPVPTimerBase timers;
  EXPECT_EQ(rvtest::toString(messages.GetDefinition(0)), "DynObject(MsgBase)");
  EXPECT_EQ(rvtest::toString(messages.GetSignature()), "MsgBase");
  EXPECT_EQ(rvtest::toString(timers.GetDefinition(0)), "DynObject(TimerBase)");
  EXPECT_EQ(rvtest::toString(timers.GetSignature()), "TimerBase");
  VTMsgListPVP list;
  // For a list the brackets follow the class in the definition but enclose it in the signature;
  // for single objects above, the definition wraps the class and the signature is the bare name.
  EXPECT_EQ(rvtest::toString(list.GetDefinition(0)), "MsgBase[]");
  EXPECT_EQ(rvtest::toString(list.GetSignature()), "[MsgBase]");
}

}  // namespace
