// Classes declared with the engine's registration idiom, in a program of
// their own (so the other engine tests keep their class set): wiring
// between every pair of value types from text and binary skeletons, a
// small processable class with saved state, numbered names, typed families,
// the growing registry, the refusal of a second class under one name and
// fields that a reset returns to their initial values.
#include "lib/SkeletonWriter.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTProcessableTarget.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResetFields.h"
#include "Engine/VTTarget.h"
#include "Engine/DataBufferIOHandler.h"
#include "support/LogCapture.h"
#include "support/RegistryChecks.h"

#include "rv/Log.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace decltest {

// --- Wiring: a sender and a receiver of each value type, and a receiver
// that takes no value.
template <class V>
class WireSender : public VTTarget {
  VT_TARGET(WireSender, VTTarget)
  VT_SIGNAL(V, out)
  void Send(const V& value) { Raise(out, value); }
};

VT_REGISTER_FAMILY(WireSender, "WireSender", VTVoid, bool, s64, f32, VTUcs2) { VT_SIG(out); }

template <class V>
class WireReceiver : public VTTarget {
  VT_TARGET(WireReceiver, VTTarget)
  void Onin(const V& value) {
    ++m_received;
    m_last = value;
  }
  int m_received = 0;
  V m_last{};
};

VT_REGISTER_FAMILY(WireReceiver, "WireReceiver@In", VTVoid, bool, s64, f32, VTUcs2) { r.Slot("in", &Self::Onin); }

class WireAnyReceiver : public VTTarget {
  VT_TARGET(WireAnyReceiver, VTTarget)
  void Onin() { ++m_received; }
  int m_received = 0;
};

VT_REGISTER(WireAnyReceiver, "WireAnyReceiver") { r.Slot("in", &Self::Onin); }

// --- A gate: five properties (one a numbered group with a pattern from
// 1), three signals, two slots, saved state, processed in the timer queue.
class Gate;
VT_OBJECT_PVP(GatePVP, Gate, "Gate");

struct GateModes {
  static constexpr u32 N = 2;
  static constexpr const char* kSignature = "GateMode";
  static VTStr GetLabel(unsigned int i) { return VTStr::Ref(i == 0 ? "HOLD" : "PASS"); }
  static int GetValue(unsigned int i) { return static_cast<int>(i); }
};

class Gate : public VTProcessableTarget {
  VT_TARGET(Gate, VTProcessableTarget)
  VT_FIELD(f32, Delay, 0.5f)
  VT_FIELD(s64, Count)
  VT_FIELD(int, Mode, 1)
  VT_FIELDS(bool, Lane, 3)
  VT_FIELD(Gate*, Next, nullptr)
  VT_SIGNAL(VTVoid, opened)
  VT_SIGNAL(s64, counted)
  VT_SIGNALS(bool, lane)

  void Onopen() {
    m_Count += 1;
    Raise(opened);
    Raise(counted, m_Count);
  }
  void OnsetLane(int i, const bool& on) {
    m_Lane[i] = on;
    Raise(lane[i], on);
  }
  void Process(f32 dt) override { m_Delay -= dt; }
};

VT_REGISTER(Gate, "Gate") {
  VT_PROP(Delay, kVTSavedState);
  VT_PROP(Count, kVTSavedState);
  VT_PROP_AS(Mode, VTEnumPVP<GateModes>, kVTSaved);
  VT_PROPS_NAMED(Lane, "Lane_##", 1, kVTSaved);
  VT_PROP(Next, kVTSaved);
  VT_PROP(processEnabled, kVTSaved);
  VT_PROP(originalProcessEnabled, kVTSavedState);
  r.Slot("open", &Self::Onopen);
  r.Slots("possibility_#_lane", 3, &Self::OnsetLane, 1);
  VT_SIG(opened);
  VT_SIG(counted);
  r.Signals(lane, "lane#", 3);
  r.Queue(kVTProcessTimers);
  r.SetMultiSizes(3);
}

// Counts what arrives.
class Tally : public VTTarget {
  VT_TARGET(Tally, VTTarget)
  void Onpulse() { ++m_pulses; }
  void Oncount(const s64& n) { m_total += n; }
  void Onlane(int i, const bool& on) { m_lanes[i] += on ? 1 : 0; }
  int m_pulses = 0;
  s64 m_total = 0;
  int m_lanes[3] = {};
};

VT_REGISTER(Tally, "Tally") {
  r.Slot("pulse", &Self::Onpulse);
  r.Slot("count", &Self::Oncount);
  r.Slots("lane", 3, &Self::Onlane);
}

// --- Templates whose members the instantiating file chooses: one named
// after its parameter, one family over the type words; each explicit
// instantiation registers its member, and an order finds them by name.
template <class V>
struct PickName;
template <>
struct PickName<s64> {
  static constexpr const char* kName = "PickWhole";
};
template <>
struct PickName<f32> {
  static constexpr const char* kName = "PickReal";
};
template <class V>
class Pick : public VTTarget {
  VT_TARGET(Pick, VTTarget)
  void Onin(const V&) {}
};
VT_REGISTER_TEMPLATE(Pick, PickName<V>::kName) { r.Slot("in", &Self::Onin); }
template class Pick<s64>;
template class Pick<f32>;

template <class V>
class Hold : public VTTarget {
  VT_TARGET(Hold, VTTarget)
  void Onin(const V&) {}
};
VT_REGISTER_FAMILY_TEMPLATE(Hold, "Hold@Box") { r.Slot("in", &Self::Onin); }
template class Hold<bool>;
template class Hold<VTUcs2>;

}  // namespace decltest

// The template members among plain classes and family members, and names
// of classes that are not built, which are passed over.
VT_REGISTRATION_ORDER_BY_NAME(DeclarationOrder, "PickReal", "Tally", "HoldSTRINGBox", "NotBuilt", "WireSenderINT",
                              "PickWhole", "HoldBOOLBox", "Gate");

namespace {

using decltest::Gate;
using decltest::Tally;

std::string text(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", size_t(s.length())); }

const char* kWords[] = {"VOID", "BOOL", "INT", "FLOAT", "STRING"};
const char* kTypeNames[] = {"void", "bool", "Rv::s64", "float", "VTUcs2"};

bool parse(VTEngine& engine, const std::string& skeleton, bool binary) {
  if (!binary) {
    Rv::MemoryInputStream in(skeleton.data(), static_cast<s32>(skeleton.size()));
    return engine.ParseTxt(in, true);
  }
  RvTools::RegistrySchema schema;
  std::vector<u8> bytes;
  std::string error;
  if (!RvTools::convertTextSkeleton(skeleton, schema, bytes, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  return engine.ParseBin(in, true);
}

// Sends a typical value of type word w through the sender; the receiver of
// word r (or -1: the one without a value) reports what it got.
struct Delivery {
  int received = 0;
  bool sameValue = false;
};

template <class V>
V sample() {
  if constexpr (std::is_same_v<V, bool>) {
    return true;
  } else if constexpr (std::is_same_v<V, s64>) {
    return 0x123456789ll;
  } else if constexpr (std::is_same_v<V, f32>) {
    return 2.5f;
  } else if constexpr (std::is_same_v<V, VTUcs2>) {
    VTUcs2 u;
    u.Set("wired");
    return u;
  } else {
    return V{};
  }
}

template <class V>
void send(VTTarget* sender) {
  static_cast<decltest::WireSender<V>*>(sender)->Send(sample<V>());
}

template <class V>
Delivery received(VTTarget* receiver) {
  auto* r = static_cast<decltest::WireReceiver<V>*>(receiver);
  return {r->m_received, r->m_last == sample<V>()};
}

using Sender = void (*)(VTTarget*);
using Receiver = Delivery (*)(VTTarget*);
const Sender kSenders[] = {send<VTVoid>, send<bool>, send<s64>, send<f32>, send<VTUcs2>};
const Receiver kReceivers[] = {received<VTVoid>, received<bool>, received<s64>, received<f32>, received<VTUcs2>};

// Two connections: the pair under test, then one that always matches (its
// connector number must not depend on the first being refused).
std::string wiring(int s, int r) {
  const std::string receiver = r < 0 ? "WireAnyReceiver" : std::string("WireReceiver") + kWords[r] + "In";
  return std::string("setupTypeTable([\n\"WireSender") + kWords[s] + "\",\n\"" + receiver +
         "\",\n\"WireSenderINT\",\n\"WireReceiverINTIn\",\n])\n"
         "a = obj(0, \"Sender\")\nb = obj(1, \"Receiver\")\nc = obj(2, \"Other\")\nd = obj(3, \"OtherIn\")\n"
         "a.connect(\"out\", b, \"in\")\nc.connect(\"out\", d, \"in\")\n";
}

class Wiring : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(Wiring, MismatchedTypesAreRefusedAndMatchingOnesDeliver) {
  const auto [s, r, binary] = GetParam();
  // A VOID slot (and one without a value) takes no value: it accepts every signal.
  const bool accepted = r <= 0 || r == s;
  VTEngine engine(64);
  rvtest::LogCapture log(log_connections);
  ASSERT_TRUE(parse(engine, wiring(s, r), binary));
  ASSERT_EQ(engine.GetObjectCount(), 4);
  // Both connections keep their numbers either way.
  EXPECT_EQ(engine.GetConnectorCount(), 2);
  EXPECT_EQ(engine.GetObject(2)->GetConnectors()[0], 1);
  EXPECT_EQ(engine.GetObject(0)->GetConnectors()[0], accepted ? 0 : 0xFFFF);
  int refusals = 0;
  for (const std::string& m : log.messages) {
    if (m.find("Connection refused") == std::string::npos) continue;
    ++refusals;
    EXPECT_NE(m.find(std::string("Sender.out (") + kTypeNames[s] + ")"), std::string::npos) << m;
    EXPECT_NE(m.find(std::string("Receiver.in (") + (r < 0 ? "void" : kTypeNames[r]) + ")"), std::string::npos) << m;
  }
  EXPECT_EQ(refusals, accepted ? 0 : 1);

  kSenders[s](engine.GetObject(0));
  if (r < 0) {
    EXPECT_EQ(static_cast<decltest::WireAnyReceiver*>(engine.GetObject(1))->m_received, 1);
  } else {
    const Delivery d = kReceivers[r](engine.GetObject(1));
    EXPECT_EQ(d.received, accepted ? 1 : 0);
    if (accepted) {
      EXPECT_TRUE(d.sameValue);
    }
  }
  // The other connection works in every case.
  static_cast<decltest::WireSender<s64>*>(engine.GetObject(2))->Send(7);
  EXPECT_EQ(static_cast<decltest::WireReceiver<s64>*>(engine.GetObject(3))->m_last, 7);
}

INSTANTIATE_TEST_SUITE_P(EveryPair, Wiring,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Range(-1, 5), ::testing::Bool()));

TEST(Wiring, ConnectByNameAndIndexGoThroughTheCheck) {
  VTEngine engine(64);
  VTTarget* sender = engine.AddObject("WireSenderFLOAT", VTStr::Ref("s"), VTStr::Ref("s"), true);
  VTTarget* text = engine.AddObject("WireReceiverSTRINGIn", VTStr::Ref("t"), VTStr::Ref("t"), true);
  VTTarget* number = engine.AddObject("WireReceiverFLOATIn", VTStr::Ref("n"), VTStr::Ref("n"), true);
  ASSERT_TRUE(sender && text && number);
  EXPECT_FALSE(VTTarget::Connect(sender, Rv::PureString("out"), text, Rv::PureString("in"), 0));
  EXPECT_FALSE(VTTarget::Connect(sender, 0u, text, 0u, 1));
  EXPECT_EQ(VTTarget::ConnectChecked(sender, 0u, text, 0u, 2), VTTarget::ConnectResult::kRefused);
  EXPECT_EQ(VTTarget::ConnectChecked(sender, 5u, text, 0u, 3), VTTarget::ConnectResult::kFailed);
  EXPECT_EQ(engine.GetConnectorCount(), 3);
  EXPECT_TRUE(VTTarget::Connect(sender, Rv::PureString("out"), number, Rv::PureString("in"), 3));
  static_cast<decltest::WireSender<f32>*>(sender)->Send(1.25f);
  EXPECT_EQ(static_cast<decltest::WireReceiver<VTUcs2>*>(text)->m_received, 0);
  EXPECT_EQ(static_cast<decltest::WireReceiver<f32>*>(number)->m_last, 1.25f);
}

// --- Raising checks types when compiling.
template <class T, class S, class V>
concept Raises = requires(T& t, const S& s, const V& v) { t.Raise(s, v); };
static_assert(Raises<Gate, VTSignal<s64>, s64>);
static_assert(Raises<Gate, VTSignal<s64>, int>);  // converted to the signal's type first
static_assert(!Raises<Gate, VTSignal<VTVoid>, VTUcs2>);
static_assert(!Raises<Gate, VTSignal<s64>, VTUcs2>);
static_assert(!Raises<Gate, VTSignal<VTUcs2>, s64>);
// The handles are the class's own (protected).
template <class T>
concept NamesOpened = requires { T::opened; };
static_assert(!NamesOpened<Gate>);

// --- The gate.
const char kGateSkeleton[] = R"(setupTypeTable([
"Gate",
"Tally",
])
g = obj(0, "G")
h = obj(0, "H")
t = obj(1, "T")
g.Delay = 2.5
g.Mode = "HOLD"
g.Lane_02 = True
g.Next = h
g.connect("opened", t, "pulse")
g.connect("counted", t, "count")
g.connect("lane2", t, "lane1")
)";

std::vector<u8> save(VTEngine& engine) {
  std::vector<u8> bytes(65536);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_TRUE(engine.Save(out, true));
  bytes.resize(out.GetPosition());
  return bytes;
}

void build(VTEngine& engine) {
  Rv::MemoryInputStream in(kGateSkeleton, static_cast<s32>(sizeof kGateSkeleton - 1));
  ASSERT_TRUE(engine.ParseTxt(in, true));
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  engine.PostInitialize();
  engine.Reset();
}

TEST(Gate, DeclaresItsMembersOnce) {
  const VTTargetDesc* d = Gate::GetDescStatic();
  std::vector<std::string> properties, slots, signals;
  for (s32 i = 0; i < d->properties.count(); ++i) properties.push_back(text(d->properties[i].name));
  for (s32 i = 0; i < d->slots.count(); ++i) slots.push_back(text(d->slots[i].name) + ":" + text(d->slots[i].valueType));
  for (s32 i = 0; i < d->signals.count(); ++i) {
    signals.push_back(text(d->signals[i].name) + ":" + text(d->signals[i].valueType));
  }
  EXPECT_EQ(properties, (std::vector<std::string>{"Delay", "Count", "Mode", "Lane_01", "Lane_02", "Lane_03", "Next",
                                                  "processEnabled", "originalProcessEnabled"}));
  EXPECT_EQ(slots, (std::vector<std::string>{"open:void", "possibility_1_lane:bool", "possibility_2_lane:bool",
                                             "possibility_3_lane:bool"}));
  EXPECT_EQ(signals, (std::vector<std::string>{"opened:void", "counted:Rv::s64", "lane0:bool", "lane1:bool",
                                               "lane2:bool"}));
  EXPECT_EQ(text(d->properties[3].groupName), "Lane_");
  EXPECT_EQ(d->properties[4].groupIndex, 1);
  EXPECT_EQ(text(d->properties[2].signature), "GateMode");  // the enumeration's own signature
  EXPECT_EQ(text(d->properties[6].signature), "Gate");
  EXPECT_EQ(d->processQueue, kVTProcessTimers);
}

TEST(Gate, LoadsRunsSavesAndRestoresBitIdentically) {
  VTEngine engine(64);
  build(engine);
  auto* g = static_cast<Gate*>(engine.GetObject(0));
  auto* h = static_cast<Gate*>(engine.GetObject(1));
  auto* t = static_cast<Tally*>(engine.GetObject(2));
  EXPECT_EQ(*g->GetDelay(), 2.5f);
  EXPECT_EQ(*h->GetDelay(), 0.5f);
  EXPECT_EQ(*g->GetMode(), 0);
  EXPECT_EQ(*h->GetMode(), 1);
  EXPECT_TRUE(*g->GetLane(1));
  EXPECT_FALSE(*g->GetLane(0));
  EXPECT_EQ(*g->GetNext(), h);

  const s32 open = g->FindSlot("open");
  const s32 lane3 = g->FindSlot("possibility_3_lane");
  ASSERT_GE(open, 0);
  ASSERT_GE(lane3, 0);
  const VTVoid none;
  const bool on = true;
  g->GetSlot(static_cast<u32>(open)).setter._Call(&none);
  g->GetSlot(static_cast<u32>(open)).setter._Call(&none);
  g->GetSlot(static_cast<u32>(lane3)).setter._Call(&on);
  EXPECT_EQ(t->m_pulses, 2);
  EXPECT_EQ(t->m_total, 1 + 2);
  EXPECT_EQ(t->m_lanes[1], 1);
  EXPECT_TRUE(*g->GetLane(2));

  // Processed in the timer queue without registering itself by hand.
  EXPECT_FALSE(g->IsEnabled());
  g->EnableProcess();
  engine.ProcessQueue(kVTProcessTimers, 0.5f);
  EXPECT_EQ(*g->GetDelay(), 2.0f);

  const std::vector<u8> saved = save(engine);
  VTEngine other(64);
  build(other);
  DataBufferIOHandler in(const_cast<u8*>(saved.data()), static_cast<int>(saved.size()));
  ASSERT_TRUE(other.Load(in, true, true));
  auto* g2 = static_cast<Gate*>(other.GetObject(0));
  EXPECT_EQ(*g2->GetCount(), 2);
  EXPECT_EQ(*g2->GetDelay(), 2.0f);
  EXPECT_TRUE(*g2->GetLane(2));
  EXPECT_EQ(save(other), saved);
}

// --- Reset marks: every form, and a subclass with a list of its own.
class ResetMarks : public VTTarget {
  VT_TARGET(ResetMarks, VTTarget)
  VT_RESET_FIELDS
  VT_FIELD_RESET(s64, Level, 3)
  VT_FIELDS(VTStr, Label, 2)
  VT_RESET(Label)
  VT_FIELD(f32, origSpeed, 0.0f)
  VT_FIELD_GET(f32, Speed, 1.5f)
  VT_RESET_KEPT_VIA(Speed, origSpeed, SetSpeed)
  VT_FIELD(s64, Bits, 255)
  VT_RESET_VIA(Bits, RestoreBits)

  // A setter with an effect; a restore with a form of its own.
  void SetSpeed(const f32& v) {
    m_Speed = v;
    ++m_speedSets;
  }
  void RestoreBits(const s64& bits) { m_Bits = bits & 0xff; }
  void Initialize() override { TakeResetSnapshot(); }
  void Reset() override { RestoreResetSnapshot(); }
  s64 InitialLevel() const { return ResetSnapshotOfLevel(); }
  s64 InitialBits() const { return ResetSnapshotOfBits(); }
  int m_speedSets = 0;
};

VT_REGISTER(ResetMarks, "ResetMarks") {
  VT_PROP(Level, kVTSaved);
  VT_PROPS(Label, kVTSaved);
  VT_PROP(origSpeed, kVTSavedState);
  VT_PROP(Speed, kVTSaved);
  VT_PROP(Bits, kVTSaved);
}

// Takes its own marks later than its base.
class LaterResetMarks : public ResetMarks {
  VT_TARGET(LaterResetMarks, ResetMarks)
  VT_RESET_FIELDS
  VT_FIELD_RESET(s64, Extra, 7)
  void PostInitialize() override { TakeResetSnapshot(); }
  void Reset() override {
    ResetMarks::Reset();
    RestoreResetSnapshot();
  }
};

VT_REGISTER(LaterResetMarks, "LaterResetMarks") { VT_PROP(Extra, kVTSaved); }

const char kResetSkeleton[] = R"(setupTypeTable([
"LaterResetMarks",
])
m = obj(0, "M")
m.Level = 5
m.Speed = 2.5
m.Bits = 511
)";

TEST(ResetMarks, EveryFormTakesAtItsTimeAndRestoresItsWay) {
  VTEngine engine(8);
  Rv::MemoryInputStream in(kResetSkeleton, static_cast<s32>(sizeof kResetSkeleton - 1));
  ASSERT_TRUE(engine.ParseTxt(in, true));
  auto* m = static_cast<LaterResetMarks*>(engine.GetObject(0));
  m->SetLabel(0, VTStr::Ref("left"));
  // Until the first snapshot a mark holds its field's default.
  EXPECT_EQ(m->InitialLevel(), 3);
  EXPECT_EQ(m->InitialBits(), 255);
  engine.PreInitialize();
  engine.InitializeGeometry();
  engine.Initialize();
  m->SetExtra(8);  // between the two lists' snapshots
  engine.PostInitialize();
  EXPECT_EQ(m->InitialLevel(), 5);
  EXPECT_EQ(*m->GetorigSpeed(), 2.5f);  // kept in the property

  m->SetLevel(9);
  m->SetLabel(0, VTStr::Ref("right"));
  m->SetLabel(1, VTStr::Ref("top"));
  m->SetSpeed(4.0f);
  m->SetBits(1);
  m->SetExtra(9);
  const int sets = m->m_speedSets;
  engine.Reset();
  EXPECT_EQ(*m->GetLevel(), 5);
  EXPECT_EQ(text(*m->GetLabel(0)), "left");
  EXPECT_EQ(text(*m->GetLabel(1)), "");
  EXPECT_EQ(*m->GetSpeed(), 2.5f);
  EXPECT_EQ(m->m_speedSets, sets + 1);  // through the setter
  EXPECT_EQ(*m->GetBits(), 255);        // 511 in its restore's form
  EXPECT_EQ(*m->GetExtra(), 8);         // the later list's snapshot

  // A kept snapshot is what the property holds, loaded or not.
  m->SetorigSpeed(0.5f);
  engine.Reset();
  EXPECT_EQ(*m->GetSpeed(), 0.5f);
}

// --- The registry.
TEST(Registry, EveryClassIsConsistent) { rvtest::expectRegistryConsistent(rvtest::knownValueTypes()); }

TEST(Registry, FamiliesRegisterEveryWord) {
  VTTypeInitializer::Get().InitializeTypes();
  for (const char* word : kWords) {
    EXPECT_NE(VTTarget::FindDesc(Rv::PureString((std::string("WireSender") + word).c_str())), nullptr) << word;
    EXPECT_NE(VTTarget::FindDesc(Rv::PureString((std::string("WireReceiver") + word + "In").c_str())), nullptr)
        << word;
  }
  EXPECT_EQ(text(VTTarget::FindDesc("WireReceiverINTIn")->slots[0].valueType), "Rv::s64");
}

TEST(Registry, TemplateMembersRegisterOnceEachAndStandInTheOrderByName) {
  VTTypeInitializer& types = VTTypeInitializer::Get();
  types.InitializeTypes();
  const std::vector<std::string> order = {"PickReal",      "Tally",     "HoldSTRINGBox", "WireSenderINT",
                                          "PickWhole",     "HoldBOOLBox", "Gate"};
  std::vector<std::string> names;
  for (s32 i = 0; i < types.GetCount(); ++i) names.push_back(text(types.GetRegistration(i)()->name));
  s32 first = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == order[0]) first = static_cast<s32>(i);
  }
  ASSERT_GE(first, 0);
  ASSERT_LE(static_cast<std::size_t>(first) + order.size(), names.size());
  EXPECT_EQ(std::vector<std::string>(names.begin() + first, names.begin() + first + static_cast<s32>(order.size())),
            order);
  for (const std::string& name : order) {
    s32 count = 0;
    for (const std::string& n : names) count += n == name ? 1 : 0;
    EXPECT_EQ(count, 1) << name;
  }
  // The registered names, the class names and the slots' types.
  const VTTargetDesc* whole = VTTarget::FindDesc("PickWhole");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(std::string(whole->className), "Pick");
  EXPECT_EQ(text(whole->slots[0].valueType), "Rv::s64");
  const VTTargetDesc* box = VTTarget::FindDesc("HoldSTRINGBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(text(box->slots[0].valueType), "VTUcs2");
  EXPECT_NE(VTTarget::FindDesc("HoldBOOLBox"), nullptr);
  EXPECT_EQ(VTTarget::FindDesc("HoldFLOATBox"), nullptr);
}

VTTargetDesc* noRegistration() { return VTTarget::GetDescStatic(); }

TEST(Registry, HasNoFixedNumberOfClasses) {
  VTTypeInitializer& types = VTTypeInitializer::Get();
  const s32 before = types.GetCount();
  for (int i = 0; i < 1000; ++i) types.Add(&noRegistration);
  EXPECT_EQ(types.GetCount(), before + 1000);
  types.InitializeTypes();
  EXPECT_NE(VTTarget::FindDesc("Gate"), nullptr);
}

// Hooks a base overrides in its private part: found for the base and for
// a registered subclass, which may not name them.
class PrivateHooks : public VTTarget {
  VT_TARGET(PrivateHooks, VTTarget)

 private:
  void PreLoad() override {}
  bool PostLoad() override { return false; }
  void Reset() override {}
  bool IsPropertySerializable(const VTPropertyDesc& p) override { return p.IsSaved(); }
};
class PrivateHooksSub : public PrivateHooks {
  VT_TARGET(PrivateHooksSub, PrivateHooks)
};
VT_REGISTER(PrivateHooks, "PrivateHooks") {}
VT_REGISTER(PrivateHooksSub, "PrivateHooksSub") {}

TEST(Registry, HooksOverriddenPrivatelyAreFoundForTheClassAndItsSubclasses) {
  VTTypeInitializer::Get().InitializeTypes();
  const u32 hooks = kVTHookPreLoad | kVTHookPostLoad | kVTHookReset | kVTHookSerializable;
  for (const char* name : {"PrivateHooks", "PrivateHooksSub"}) {
    ASSERT_NE(VTTarget::FindDesc(name), nullptr) << name;
    EXPECT_EQ(VTTarget::FindDesc(name)->hooks, hooks) << name;
    EXPECT_FALSE(VTTarget::FindDesc(name)->savedInEveryVersion) << name;
  }
  // Gate is a processable (its Reset) with nothing else of its own.
  EXPECT_EQ(VTTarget::FindDesc("Gate")->hooks & ~kVTHookReset, 0u);
}

// A second class under a registered name.
class Impostor : public VTTarget {
  VT_TARGET(Impostor, VTTarget)
};
void Impostor::RegisterMembers(VTRegistrar<Impostor>&) {}
VTTargetDesc* Impostor::GetDescStatic() { return VTDescStatic<Impostor>(); }
VTTarget* Impostor::Create(VTEngine* engine, VTTargetDesc* desc, s32 size, const VTStr& name, bool initialize) {
  return VTTarget::CreateObject<Impostor>(engine, desc, size, name, initialize);
}
void Impostor::SetupTargetDesc(VTTargetDesc* desc, bool* registeredFlag) {
  VTRegistrar<Impostor> r(*desc, registeredFlag, VTStr::Ref("Gate"), "Impostor");
  RegisterMembers(r);
  r.Register();
}

TEST(RegistryDeathTest, RefusesASecondClassUnderARegisteredName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  VTTypeInitializer::Get().InitializeTypes();
  EXPECT_DEATH(Impostor::GetDescStatic(), "engine class name \"Gate\" registered by both Gate and Impostor");
}

}  // namespace
