// The global lamp on/off handler: registered lists switched on, off,
// blinking and released through one private controller of their first
// lamp; its reset, its saved "State" map (text and bytes) and the load.
#include "FxProbe.h"
#include "LampRig.h"

#include "Ball/LampOnOffServices.h"
#include "Lamps/GlobalLampOnOffHandler.h"

#include "support/Command.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTPropertyValueProvider.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace lamptest;

// Lamps L0 .. L3; lists A (L0), B (L1, L2: a list of two) and E (empty);
// the handler G with probe programs.
const char* kGlobal =
    "a = obj(1, \"A\")\na.Lamp_0 = l0\nb = obj(1, \"B\")\nb.Lamp_0 = l1\nb.Lamp_1 = l2\ne = obj(11, \"E\")\n"
    "on = obj(15, \"on\")\non.count = 0\noff = obj(15, \"dark\")\noff.count = 0\noff.isOnAtBegin = False\n"
    "blink = obj(15, \"blink\")\nblink.count = -1\nblink.onTime = 0.125\nblink.offTime = 0.125\n"
    "g = obj(13, \"G\")\ng.OnFx = on\ng.OffFx = off\ng.BlinkFx = blink\n";

struct Global {
  explicit Global(const std::string& extra = "") {
    build(t, lamps(4) + kGlobal + extra);
    g = static_cast<GlobalLampOnOffHandler*>(
        t.GetTypeManager().GetSingleton(Rv::PureString("GlobalLampOnOffHandler"), true));
    EXPECT_NE(g, nullptr);
    for (const char* list : {"A", "B", "E"}) g->AddHandler(t.object<LampListBase>(list));
    t.frame(0.0625f);
  }
  LampListBase* list(const char* name) { return t.object<LampListBase>(name); }
  size_t applies(const char* fx) { return t.object<FxProbe>(fx)->applies.size(); }
  LampTable t;
  GlobalLampOnOffHandler* g = nullptr;
};

TEST(GlobalLampHandler, SwitchesARegisteredListOnce) {
  Global s;
  EXPECT_EQ(s.g->On(s.list("A")), 1);
  EXPECT_EQ(s.g->On(s.list("A")), 1);
  EXPECT_EQ(s.applies("on"), 1u);
  EXPECT_TRUE(s.t.object<FxProbe>("on")->applies[0]);  // keep, whatever the priority
  s.t.frame(0.0625f);
  EXPECT_EQ(level(s.t, 0), 1.0f);
  // Only the first lamp of a longer list follows.
  EXPECT_EQ(s.g->Blink(s.list("B")), 2);
  s.t.frame(0.0625f);
  EXPECT_EQ(level(s.t, 1), 1.0f);
  EXPECT_EQ(level(s.t, 2), 0.0f);
  EXPECT_EQ(s.g->Off(s.list("A")), 0);
  s.t.frame(0.0625f);
  EXPECT_EQ(level(s.t, 0), 0.0f);
  EXPECT_EQ(s.g->Release(s.list("A")), -1);
  EXPECT_EQ(s.g->Entry(s.list("A"))->state, -1);
  EXPECT_FALSE(s.g->Entry(s.list("A"))->controller->on);
  // SetState: the four states, and nothing else.
  s.g->SetState(s.list("A"), 1);
  EXPECT_EQ(s.g->Entry(s.list("A"))->state, 1);
  s.g->SetState(s.list("A"), 5);
  EXPECT_EQ(s.g->Entry(s.list("A"))->state, 1);
}

TEST(GlobalLampHandler, ReleaseBeforeAnySwitchAndTheReset) {
  Global s;
  EXPECT_EQ(s.g->Release(s.list("A")), -1);
  EXPECT_FALSE(s.g->Entry(s.list("A"))->controller->on);
  s.g->On(s.list("B"));
  s.t.Reset();
  EXPECT_EQ(s.g->Entry(s.list("B"))->state, 0);
  EXPECT_FALSE(s.g->Entry(s.list("B"))->controller->on);
  EXPECT_EQ(s.g->Off(s.list("B")), 0);
  EXPECT_EQ(s.applies("dark"), 0u);
  EXPECT_EQ(s.g->On(s.list("B")), 1);
  EXPECT_EQ(s.applies("on"), 2u);
}

TEST(GlobalLampHandler, ListsNeverRegisteredOrWithoutLampsAreLeftAlone) {
  Global s("n = obj(1, \"N\")\nn.Lamp_0 = l3\n");
  EXPECT_EQ(s.g->Entry(s.list("E")), nullptr);
  for (const char* name : {"N", "E"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(s.g->On(s.list(name)), -1);
    EXPECT_EQ(s.g->Off(s.list(name)), -1);
    EXPECT_EQ(s.g->Blink(s.list(name)), -1);
    EXPECT_EQ(s.g->Release(s.list(name)), -1);
    s.g->SetState(s.list(name), 1);
  }
  EXPECT_EQ(s.g->On(nullptr), -1);
  EXPECT_EQ(s.applies("on"), 0u);
}

TEST(GlobalLampHandler, AStateWithoutProgramSwitchesTheControllerOff) {
  Global s("g.BlinkFx = None\n");
  EXPECT_EQ(s.g->Blink(s.list("A")), 2);
  EXPECT_FALSE(s.g->Entry(s.list("A"))->controller->on);
  s.t.frame(0.0625f);
  EXPECT_EQ(level(s.t, 0), 0.0f);
}

TEST(GlobalLampHandler, ALoadBringsTheSavedStatesBack) {
  Global s;
  s.g->Blink(s.list("A"));
  s.g->On(s.list("B"));
  const std::string state = s.t.saveState();
  ASSERT_FALSE(state.empty());
  Global u;
  u.g->On(u.list("B"));  // equal to the saved state: left as it is
  const size_t onBefore = u.applies("on");
  ASSERT_TRUE(u.t.loadState(state));
  EXPECT_EQ(u.g->Entry(u.list("A"))->state, 2);
  EXPECT_EQ(u.applies("blink"), 1u);  // applied anew
  EXPECT_EQ(u.applies("on"), onBefore);
  EXPECT_EQ(u.g->GetState()->GetCount(), 0);  // emptied once applied
}

TEST(GlobalLampHandler, TheStateMapReadsAndWritesItsTextAndBytes) {
  Global s;
  s.g->Blink(s.list("A"));
  s.g->Release(s.list("B"));
  s.g->PreSave();
  const s32 p = s.g->FindProperty(Rv::PureString("State"));
  ASSERT_GE(p, 0);
  VTPropertyValueProviderBase* provider = s.g->GetProperty(u32(p)).provider;
  EXPECT_EQ(provider->GetSignature(), Rv::PureString("VTStr->int"));
  EXPECT_EQ(provider->GetDefinition(0), Rv::PureString("Map<VTStr,int>"));
  const VTStr text = provider->ToString(&s.t, s.g->GetPropertyPointer(u32(p)));
  EXPECT_EQ(std::string(text.data(), size_t(text.length())), "{\"A\":2, \"B\":-1}");
  // The saved bytes, decoded by Python's struct.
  u8 bytes[64] = {};
  DataBufferIOHandler out(bytes, 64);
  provider->SaveValue(out, s.g->GetPropertyPointer(u32(p)), 16);
  std::ostringstream hex;
  for (u32 i = 0; i < out.GetPosition(); ++i) hex << char("0123456789abcdef"[bytes[i] >> 4]) << char("0123456789abcdef"[bytes[i] & 15]);
  const std::string decoded = rvtest::runPython(
      "import struct\nb = bytes.fromhex('" + hex.str() + "')\n(n,) = struct.unpack_from('<h', b, 0)\np = 2\nout = []\n"
      "for _ in range(n):\n  k = b[p]\n  key = b[p + 1:p + 1 + k].decode()\n  (v,) = struct.unpack_from('<i', b, p + 1 + k)\n"
      "  out.append('%s=%d' % (key, v))\n  p += 5 + k\nassert p == len(b)\nprint(' '.join(out))\n");
  EXPECT_EQ(decoded, "A=2 B=-1\n");
  // And back.
  GlobalLampOnOffHandler::StateMap back;
  DataBufferIOHandler in(bytes, out.GetPosition());
  provider->LoadValue(&s.t, in, &back, 16);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetValue(0), 2);
  EXPECT_EQ(back.GetValue(1), -1);
}

}  // namespace

// The buttons and targets switch their lists through the handler's
// table-side interface, passing engine objects.
TEST(GlobalLampHandler, SwitchesListsPassedAsEngineObjects) {
  Global s;
  LampOnOffServices* buttons = s.g;
  EXPECT_EQ(buttons->On(*s.list("A")), 1);
  s.t.frame(0.0625f);
  EXPECT_EQ(level(s.t, 0), 1.0f);
  EXPECT_EQ(buttons->Off(*s.list("A")), 0);
  EXPECT_EQ(buttons->Blink(*s.list("B")), 2);
  EXPECT_EQ(buttons->Release(*s.list("B")), -1);
  // An object that is no lamp list is left alone.
  EXPECT_EQ(buttons->On(*s.t.object<FxProbe>("on")), -1);
  buttons->AddHandler(*s.t.object<FxProbe>("on"));
  EXPECT_EQ(s.applies("on"), 1u);
}
