#include "CVantor/Common/Engine/classes/FunctionCallClasses.h"
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "Engine/VTConnector.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"

#include "support/VTTargetTestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using skeltest::DeliveryLog;
using skeltest::Widget;

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// An engine with widgets A, B, C, relays R1, R2 and probes P1, P2 (a
// signal of each value type: void, bool, int, float, str).
struct Graph {
  VTEngine engine{100};
  Widget* a = make<Widget>("Widget", "A");
  Widget* b = make<Widget>("Widget", "B");
  Widget* c = make<Widget>("Widget", "C");
  VTTarget* r1 = make<VTTarget>("Relay", "R1");
  VTTarget* r2 = make<VTTarget>("Relay", "R2");
  VTTarget* p1 = make<VTTarget>("FCProbe", "P1");
  VTTarget* p2 = make<VTTarget>("FCProbe", "P2");

  template <class T>
  T* make(const char* type, const char* name) {
    return static_cast<T*>(engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), false));
  }
  Graph() { DeliveryLog().clear(); }
};

}  // namespace

TEST(Connectors, ReconnectingASignalKeepsOnlyTheLastConnection) {
  Graph g;
  // A.changed -> B.Add, then A.changed -> C.Add.
  EXPECT_TRUE(VTTarget::Connect(g.a, "changed", g.b, "Add", 0));
  EXPECT_TRUE(VTTarget::Connect(g.a, "changed", g.c, "Add", 1));
  EXPECT_EQ(g.engine.GetConnectorCount(), 2);
  EXPECT_EQ(g.a->GetConnectors()[0], 1);
  const s64 five = 5;
  VTTargetTestAccess::Raise(*g.a, 0, &five);
  EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"C.Add(5)", "C.Add done"}));
  EXPECT_EQ(*g.b->GetScore(), 0);
  EXPECT_EQ(*g.c->GetScore(), 5);
  // The first connector stays in the list, unused.
  EXPECT_EQ(g.engine.GetConnector(0).target, g.b);

  // Several signals may lead to one slot.
  EXPECT_TRUE(VTTarget::Connect(g.b, 1u, g.c, 0u, 2));
  VTTargetTestAccess::Raise(*g.b, 1, &five);
  EXPECT_EQ(*g.c->GetScore(), 10);
}

TEST(Connectors, NestedDeliveryCompletesBeforeTheOuterRaiseReturns) {
  Graph g;
  // R1.out -> R2.In -> R2.out -> A.Add -> A.changed -> B.Add.
  ASSERT_TRUE(VTTarget::Connect(g.r1, "out", g.r2, "In", 0));
  ASSERT_TRUE(VTTarget::Connect(g.r2, "out", g.a, "Add", 1));
  ASSERT_TRUE(VTTarget::Connect(g.a, "changed", g.b, "Add", 2));
  const s64 one = 1;
  // Delivering to R1's slot by hand.
  VTConnector toR1;
  toR1.target = g.r1;
  toR1.slot = 0;
  toR1._Call(nullptr, &one);
  EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"R1.In(1)", "R2.In(2)", "A.Add(3)", "B.Add(3)", "B.Add done",
                                                     "A.Add done", "R2.In done", "R1.In done"}));
  EXPECT_EQ(*g.b->GetScore(), 3);
}

TEST(Connectors, NumberedSlotsReceiveTheirMemberIndex) {
  Graph g;
  // The bool signals of two probes into the bool slots Set2 and Set0.
  ASSERT_TRUE(VTTarget::Connect(g.p1, "bool", g.b, "Set2", 0));
  ASSERT_TRUE(VTTarget::Connect(g.p2, "bool", g.b, "Set0", 1));
  const bool on = true;
  VTTargetTestAccess::Raise(*g.p1, 1, &on);
  VTTargetTestAccess::Raise(*g.p2, 1, &on);
  EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"B.Set2(1)", "B.Set0(1)"}));

  // A void signal into a void handler.
  ASSERT_TRUE(VTTarget::Connect(g.a, "done", g.b, "Ping", 2));
  const VTVoid none;
  DeliveryLog().clear();
  VTTargetTestAccess::Raise(*g.a, 3, &none);
  EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"B.Ping"}));
}

TEST(Connectors, SignalsAndSlotsOfDifferentValueTypesAreRefused) {
  Graph g;
  using Result = VTTarget::ConnectResult;
  // A.out0 (s64) to B.Set2 (bool), A.out1 (s64) to B.Set0: refused. Each
  // refused connector keeps its number and delivers nothing; the signals
  // stay unconnected.
  EXPECT_EQ(VTTarget::ConnectChecked(g.a, 1u, g.b, 3u, 0), Result::kRefused);
  EXPECT_FALSE(VTTarget::Connect(g.a, "out1", g.b, "Set0", 1));
  ASSERT_EQ(g.engine.GetConnectorCount(), 2);
  EXPECT_EQ(g.engine.GetConnector(0).target, nullptr);
  EXPECT_EQ(g.engine.GetConnector(0).signal, 1);
  EXPECT_EQ(g.engine.GetConnector(0).slot, 3);
  EXPECT_EQ(g.engine.GetConnector(1).target, nullptr);
  EXPECT_EQ(g.a->GetConnectors()[1], 0xFFFF);
  EXPECT_EQ(g.a->GetConnectors()[2], 0xFFFF);
  const s64 five = 5;
  VTTargetTestAccess::Raise(*g.a, 1, &five);
  g.engine.GetConnector(0)._Call(g.a, &five);
  EXPECT_TRUE(DeliveryLog().empty());

  // A refused connection leaves the signal's earlier one in place.
  ASSERT_TRUE(VTTarget::Connect(g.a, "changed", g.b, "Add", 2));
  EXPECT_EQ(VTTarget::ConnectChecked(g.a, g.a->GetSignal(0), g.c, g.c->GetSlot(1), 3), Result::kRefused);
  EXPECT_EQ(g.a->GetConnectors()[0], 2);
  VTTargetTestAccess::Raise(*g.a, 0, &five);
  EXPECT_EQ(*g.b->GetScore(), 5);
  EXPECT_EQ(*g.c->GetScore(), 0);

  // A slot that takes no value accepts a signal of any type (C.Ping gets
  // A.out0); a signal without a value is refused by a slot that takes one.
  EXPECT_EQ(VTTarget::ConnectChecked(g.a, 1u, g.c, 4u, 4), Result::kConnected);
  DeliveryLog().clear();
  VTTargetTestAccess::Raise(*g.a, 1, &five);
  EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"C.Ping"}));
  EXPECT_EQ(VTTarget::ConnectChecked(g.a, 3u, g.c, 0u, 5), Result::kRefused);
  // Every pair of the probe's value types: equal ones connect, and every
  // signal connects to the slot Void (slot 0), which takes no value.
  for (u32 signal = 0; signal < 5; ++signal) {
    for (u32 slot = 0; slot < 5; ++slot) {
      const Result expected = signal == slot || slot == 0 ? Result::kConnected : Result::kRefused;
      EXPECT_EQ(VTTarget::ConnectChecked(g.p1, signal, g.p2, slot, 0), expected) << signal << " " << slot;
    }
  }
  EXPECT_TRUE(VTTarget::AreConnectable("bool", "bool"));
  EXPECT_TRUE(VTTarget::AreConnectable("Rv::s64", "void"));
  EXPECT_FALSE(VTTarget::AreConnectable("void", "Rv::s64"));
  EXPECT_FALSE(VTTarget::AreConnectable("float", "Rv::s64"));
  // Nothing at all for what cannot be connected.
  EXPECT_EQ(VTTarget::ConnectChecked(g.a, 9u, g.b, 0u, 0), Result::kFailed);
}

TEST(Connectors, AnAllowedPairOfValueTypesConnectsOneWay) {
  EXPECT_FALSE(VTTarget::AreConnectable("TestDerivedRef", "TestBaseRef"));
  VTTarget::AllowConnection("TestDerivedRef", "TestBaseRef");
  VTTarget::AllowConnection("TestDerivedRef", "TestBaseRef");  // counts once
  EXPECT_TRUE(VTTarget::AreConnectable("TestDerivedRef", "TestBaseRef"));
  EXPECT_FALSE(VTTarget::AreConnectable("TestBaseRef", "TestDerivedRef"));
  EXPECT_FALSE(VTTarget::AreConnectable("TestDerivedRef", "bool"));
  EXPECT_TRUE(VTTarget::AreConnectable("TestBaseRef", "void"));
}

TEST(Connectors, UnconnectedAndOutOfRangeSignalsDeliverNothing) {
  Graph g;
  const s64 v = 1;
  const VTConnector& null = VTConnector::GetNullConnector();
  EXPECT_EQ(null.target, nullptr);
  EXPECT_EQ(&g.a->GetConnection(0), &null);
  EXPECT_EQ(&g.a->GetConnection(4), &null);  // the signal count
  EXPECT_EQ(&g.a->GetConnection(0xFFFFFFFFu), &null);
  VTTargetTestAccess::Raise(*g.a, 4, &v);
  EXPECT_TRUE(DeliveryLog().empty());

  // Descriptors out of range are empty; the slot copy is bound to its object.
  const VTSignalDesc noSignal = g.a->GetSignal(4);
  EXPECT_EQ(noSignal.index, -1);
  EXPECT_EQ(noSignal.groupIndex, -1);
  const VTSlotDesc noSlot = g.a->GetSlot(99);
  EXPECT_EQ(noSlot.index, -1);
  EXPECT_TRUE(noSlot.setter.IsNull());
  EXPECT_EQ(noSlot.setter.memberIndex, 0xFFFF);
  const VTSlotDesc set1 = g.b->GetSlot(2);
  EXPECT_EQ(text(set1.name), "Set1");
  EXPECT_EQ(set1.setter.object, g.b);
  EXPECT_EQ(set1.setter.memberIndex, 1);

  // Unknown names, negative indices and missing objects connect nothing.
  EXPECT_FALSE(VTTarget::Connect(g.a, "nope", g.b, "Add", 0));
  EXPECT_FALSE(VTTarget::Connect(g.a, "changed", g.b, "nope", 0));
  EXPECT_FALSE(VTTarget::Connect(g.a, noSignal, g.b, set1, 0));
  EXPECT_FALSE(VTTarget::Connect(g.a, g.a->GetSignal(0), g.b, noSlot, 0));
  EXPECT_FALSE(VTTarget::Connect(g.a, 0u, g.r1, 5u, 0));
  EXPECT_FALSE(VTTarget::Connect(nullptr, 0u, g.b, 0u, 0));
  EXPECT_FALSE(VTTarget::Connect(g.a, 0u, nullptr, 0u, 0));
  EXPECT_EQ(g.engine.GetConnectorCount(), 0);
  EXPECT_EQ(g.a->GetConnectors()[0], 0xFFFF);
}

TEST(Connectors, TheEngineRefusesConnectorsBeyondItsLimit) {
  Graph g;
  for (s32 i = 0; i < VTEngine::kMaxConnectors; ++i) {
    ASSERT_TRUE(VTTarget::Connect(g.a, 0u, g.b, 0u, static_cast<u32>(i)));
  }
  EXPECT_EQ(g.a->GetConnectors()[0], VTEngine::kMaxConnectors - 1);
  EXPECT_FALSE(VTTarget::Connect(g.a, 0u, g.c, 0u, VTEngine::kMaxConnectors));
  EXPECT_EQ(g.engine.GetConnectorCount(), VTEngine::kMaxConnectors);
  // The signal still serves its last accepted connection.
  const s64 two = 2;
  VTTargetTestAccess::Raise(*g.a, 0, &two);
  EXPECT_EQ(*g.b->GetScore(), 2);
  EXPECT_EQ(*g.c->GetScore(), 0);
}
