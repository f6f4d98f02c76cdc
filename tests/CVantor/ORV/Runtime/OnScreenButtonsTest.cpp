// The on-screen buttons: what the objects send to the in-game GUI through
// the table's records, the system events that bypass the records, and the
// labels of the component and position properties.
#include "TableRig.h"

#include "Runtime/OSBInterface.h"
#include "Runtime/OnScreenButtons.h"
#include "Runtime/SysEvent.h"

#include "Engine/DataBufferIOHandler.h"

#include "support/LogCapture.h"
#include "support/SignalRecorder.h"
#include "support/TableDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rvtest::TestTable;
using rvtest::toString;
using tabletest::Obj;
using tabletest::Singletons;
using tabletest::TableRig;
using Log = std::vector<std::string>;

// Gives one button state as comma-separated text, so that a state sent to the GUI and a stored
// record can be compared with the same literals. The fields are switch, enabled flag, position
// number, texture and disabled texture; an empty texture leaves nothing after its comma, as in
// "on,enabled,0,,".
std::string text(bool on, bool enabled, s32 position, const Rv::PureString& texture, const Rv::PureString& disabled) {
  return std::string(on ? "on" : "off") + "," + (enabled ? "enabled" : "disabled") + "," + std::to_string(position) +
         "," + toString(texture) + "," + toString(disabled);
}

// The in-game GUI's end: every state it is given, "component:state".
struct OsbRecorder final : OSBInterface {
  void SetOSBComponentState(VTEngine* engine, OSBComponent component, const OSBState& s) override {
    sent.push_back(std::to_string(component) + ":" +
                   text(s.state, s.enabled, s.position, s.texture, s.disabledTexture));
    engines.push_back(engine);
  }
  // Hands over the states received since the last call and empties the list, so each expectation
  // covers only the calls before it. The engines list is not emptied and goes on counting over the
  // whole test.
  Log take() {
    Log out;
    out.swap(sent);
    return out;
  }
  Log sent;
  std::vector<VTEngine*> engines;
};

std::string record(TableRig& rig, s32 component) {
  const StoredState::Button& b = rig.table->GetOSBState(component);
  return std::to_string(component) + ":" + text(b.on, b.enabled, b.position, b.texture, b.disabledTexture);
}

// Neither button sets a Type, so both drive component 2 and share its one record; their different
// looks show whose values end up in it. Button a sets no position and no disabled texture, which
// gives position 0 and an empty last field.
const char* const kButtons =
    "a.Texture = \"a.png\"\n"
    "b.Texture = \"b.png\"\n"
    "b.DisabledTexture = \"b_off.png\"\n"
    "b.Position = \"Top\"\n";

struct ButtonRig {
  explicit ButtonRig(bool withGui = true)
      : rig(Singletons() + Obj("OnScreenButtons", "a") + Obj("OnScreenButtons", "b") + Obj("SysEvent", "start") +
            Obj("SysEvent", "stop") + kButtons + "start.type = \"launchbutton_start\"\n" +
            "stop.type = \"launchbutton_stop\"\n") {
    // The recorder is registered once the rig stands, so nothing from the rig's own construction
    // appears in sent.
    if (withGui) rig.host.RegisterComponentInterface(&gui);
    a = rig.object<OnScreenButtons>("a");
    b = rig.object<OnScreenButtons>("b");
  }
  OsbRecorder gui;  // outlives the rig's host
  TableRig rig;
  OnScreenButtons* a = nullptr;
  OnScreenButtons* b = nullptr;
};

TEST(OnScreenButtons, StateSendsTheObjectsOwnLookOtherSettersTheRecord) {
  ButtonRig t;
  ASSERT_FALSE(t.rig.table->LoadFailed());
  TestTable::call(t.b, "Off");
  // Only the enabled flag of the shared record changes here: a's call sends b's position and
  // textures, which Off left there.
  TestTable::call(t.a, "Disable");
  EXPECT_EQ(t.gui.take(), (Log{"2:off,enabled,3,b.png,b_off.png", "2:off,disabled,3,b.png,b_off.png"}));
  // B's own enabled flag, position and textures.
  TestTable::call(t.b, "On");
  EXPECT_EQ(t.gui.take(), (Log{"2:on,enabled,3,b.png,b_off.png"}));
  // A's texture into the record; A's own (disabled) flag is not sent.
  VTStr texture;
  texture.Set("x.png");
  TestTable::call(t.a, "SetTexture", texture);
  TestTable::call(t.a, "SetDisabledTexture", texture);
  TestTable::call(t.a, "SetEnabled", false);
  // Set, like On and Off, writes b's whole look, so it undoes the three changes that a made to the
  // record.
  TestTable::call(t.b, "Set", false);
  EXPECT_EQ(t.gui.take(), (Log{"2:on,enabled,3,x.png,b_off.png", "2:on,enabled,3,x.png,x.png",
                               "2:on,disabled,3,x.png,x.png", "2:off,enabled,3,b.png,b_off.png"}));
  EXPECT_EQ(record(t.rig, 2), "2:off,enabled,3,b.png,b_off.png");
  // Two, one and four states were sent, 2 + 1 + 4 = 7, since take() leaves engines alone.
  ASSERT_EQ(t.gui.engines.size(), 7u);
  EXPECT_EQ(t.gui.engines[0], t.rig.table.get());
}

TEST(OnScreenButtons, AResetSwitchesOffWithTheSkeletonsLook) {
  ButtonRig t;
  ASSERT_FALSE(t.rig.table->LoadFailed());
  VTStr texture;
  texture.Set("x.png");
  TestTable::call(t.b, "SetTexture", texture);
  TestTable::call(t.b, "Disable");
  TestTable::call(t.b, "On");
  t.gui.take();
  t.rig.table->Reset();
  Log sent = t.gui.take();
  // Both buttons send on a reset, and sorting keeps the comparison free of the order in which they
  // do so.
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (Log{"2:off,enabled,0,a.png,", "2:off,enabled,3,b.png,b_off.png"}));
  // The texture set at run time is gone from the object as well, not just from the GUI, so the
  // next On sends b.png and the enabled flag again.
  EXPECT_EQ(*t.b->GetTexture(), Rv::PureString("b.png"));
  TestTable::call(t.b, "On");
  EXPECT_EQ(t.gui.take(), (Log{"2:on,enabled,3,b.png,b_off.png"}));
}

TEST(OnScreenButtons, SystemEventsGoStraightToTheGuiAndGetReadsTheRecord) {
  ButtonRig t;
  ASSERT_FALSE(t.rig.table->LoadFailed());
  const std::string before = record(t.rig, 2);
  TestTable::call(t.rig.object<SysEvent>("start"), "trigger");
  TestTable::call(t.rig.object<SysEvent>("stop"), "trigger");
  EXPECT_EQ(t.gui.take(), (Log{"2:on,enabled,0,,", "2:off,enabled,0,,"}));
  // Leaves the GUI switched on while the record still says off, so that the Get below can tell
  // which of the two it reads: it answers false.
  TestTable::call(t.rig.object<SysEvent>("start"), "trigger");
  EXPECT_EQ(record(t.rig, 2), before);
  rvtest::SignalRecorder* recorder = rvtest::SignalRecorder::Add(*t.rig.table);
  recorder->Watch(t.a, "a");
  TestTable::call(t.a, "Get");
  EXPECT_EQ(recorder->Take(), (Log{"a.State(false)"}));
  // A later change sends the whole record again.
  TestTable::call(t.b, "Off");
  t.gui.take();
  // The record is already enabled, and Enable sends it all the same.
  TestTable::call(t.a, "Enable");
  EXPECT_EQ(t.gui.take(), (Log{"2:off,enabled,3,b.png,b_off.png"}));
  TestTable::call(t.b, "On");
  TestTable::call(t.a, "Get");
  EXPECT_EQ(recorder->Take(), (Log{"a.State(true)"}));

  // Only the exact type texts do anything.
  SysEvent* event = t.rig.object<SysEvent>("start");
  t.gui.take();
  for (const char* type : {"Launchbutton_start", "launchbutton_start ", "", "launchbutton"}) {
    VTStr value;
    value.Set(type);
    event->Settype(value);
    TestTable::call(event, "trigger");
    EXPECT_EQ(t.gui.take(), Log{}) << type;
  }
}

TEST(OnScreenButtons, WithoutAGuiOnlyTheRecordChanges) {
  ButtonRig t(false);
  ASSERT_FALSE(t.rig.table->LoadFailed());
  TestTable::call(t.b, "On");
  TestTable::call(t.rig.object<SysEvent>("stop"), "trigger");
  // Had the stop event written the record, it would read off here.
  EXPECT_EQ(record(t.rig, 2), "2:on,enabled,3,b.png,b_off.png");
}

TEST(OnScreenButtons, ATypeOutsideTheFiveTouchesNoRecord) {
  ButtonRig t;
  ASSERT_FALSE(t.rig.table->LoadFailed());
  std::vector<std::string> records;
  for (s32 c = 0; c < 5; ++c) records.push_back(record(t.rig, c));
  t.gui.take();
  rvtest::LogCapture log(log_table_objects);
  // The values lie just above the range 0 to 4, just below it, and at the lowest 32-bit integer,
  // which is also the result of parsing an unknown label.
  for (s64 type : {s64(5), s64(-1), s64(-2147483647 - 1)}) {
    t.a->SetType(type);
    TestTable::call(t.a, "On");
    TestTable::call(t.a, "Disable");
    TestTable::call(t.a, "Get");
  }
  EXPECT_EQ(t.gui.take(), Log{});
  for (s32 c = 0; c < 5; ++c) EXPECT_EQ(record(t.rig, c), records[size_t(c)]);
  // Three types with three calls each give nine messages, one for each refused call.
  ASSERT_EQ(log.messages.size(), 9u);
  EXPECT_NE(log.messages[0].find("OnScreenButtons a: Type 5"), std::string::npos) << log.messages[0];
  // Another component's record.
  t.a->SetType(0);
  // The Disable calls above reached no record but did clear a's own enabled flag, so its On now
  // sends disabled.
  TestTable::call(t.a, "On");
  EXPECT_EQ(t.gui.take(), (Log{"0:on,disabled,0,a.png,"}));
}

TEST(OnScreenButtons, ComponentsAndPositionsAreLabelled) {
  VTOSBPosListPVP positions;
  EXPECT_EQ(toString(positions.ToString(nullptr, 3)), "\"Top\"");
  EXPECT_EQ(positions.ParseValue(nullptr, Rv::PureString("Top")), 3);
  // Labels match by exact case. An unknown text yields the lowest 32-bit integer, and the provider
  // keeps the text for the message read next.
  EXPECT_EQ(positions.ParseValue(nullptr, Rv::PureString("top")), -2147483647 - 1);
  EXPECT_EQ(toString(positions.GetParseMessage()),
            "Invalid enum value : top\nEnum definition:\n"
            "StringListProvider([\"Default\", \"Left\", \"Right\", \"Top\", \"Bottom\"])");
  VTOSBListPVP components;
  EXPECT_EQ(toString(components.GetDefinition(0)),
            "StringListProvider([\"Left\", \"Right\", \"Launch\", \"Back\", \"Fullscreen Launch\"])");
  EXPECT_EQ(toString(components.ToString(nullptr, 4)), "\"Fullscreen Launch\"");
  EXPECT_EQ(toString(components.ToString(nullptr, -2147483647 - 1)), "None");
  u8 bytes[2] = {0, 0};
  DataBufferIOHandler out(bytes, 2);
  components.SaveValue(out, 4, 5);
  // The lowest integer, shown as None above, is stored in its single byte as 255, while a real
  // index is stored as itself.
  components.SaveValue(out, -2147483647 - 1, 5);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[1], 255);
}

}  // namespace
