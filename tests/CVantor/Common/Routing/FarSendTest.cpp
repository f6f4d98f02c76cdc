// Far senders broadcast every "Send" to the receivers that joined them, in
// the order in which they joined (the engine's object order), each
// receiver's chain running to its end before the next; receivers join once,
// at initialization, and never leave.
#include "Routing/FarSend.h"
#include "Routing/RoutingLog.h"
#include "support/AllocationCounter.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/LogicFixture.h"
#include "support/TestBytes.h"

#include "TypedValues.h"

#include "Engine/DataBufferIOHandler.h"
#include "Engine/VTTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using routingtest::propertyText;
using routingtest::str;
using routingtest::Variant;
using routingtest::variants;

// The table's save version.
constexpr u32 kTableVersion = 16;

std::string sender(const Variant& v) { return std::string("FarSend") + v.word; }
std::string receiver(const Variant& v) { return std::string("FarReceiver") + v.word; }

TEST(FarSend, Members) {
  VTTypeInitializer::Get().InitializeTypes();
  for (const char* base : {"FarSendBase", "FarReceiverBase"}) {
    const VTTargetDesc* desc = VTTarget::FindDesc(base);
    ASSERT_NE(desc, nullptr) << base;
    EXPECT_NE(desc->factory, nullptr) << base;
    EXPECT_TRUE(desc->properties.isEmpty() && desc->slots.isEmpty() && desc->signals.isEmpty()) << base;
  }
  for (const Variant& v : variants()) {
    SCOPED_TRACE(v.word);
    const VTTargetDesc* s = VTTarget::FindDesc(sender(v).c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->properties.isEmpty() && s->signals.isEmpty());
    ASSERT_EQ(s->slots.count(), 1);
    EXPECT_EQ(str(s->slots[0].name), "Send");
    EXPECT_EQ(str(s->slots[0].valueType), v.valueType);
    ASSERT_EQ(s->ancestry.count(), 2);
    EXPECT_EQ(str(s->ancestry[0]->name), "FarSendBase");

    const VTTargetDesc* r = VTTarget::FindDesc(receiver(v).c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->slots.isEmpty());
    ASSERT_EQ(r->signals.count(), 1);
    EXPECT_EQ(str(r->signals[0].name), "Receive");
    EXPECT_EQ(str(r->signals[0].valueType), v.valueType);
    ASSERT_EQ(r->properties.count(), 1);
    const VTPropertyDesc& p = r->properties[0];
    EXPECT_EQ(str(p.name), "Sender");
    EXPECT_EQ(str(p.signature), sender(v));
    EXPECT_EQ(p.flags, std::string(v.word) == "FLOAT" ? 2 : 0);
    EXPECT_EQ(str(p.provider->GetDefinition(0)), "ObjectSelector(" + sender(v) + ",True)");
    ASSERT_EQ(r->ancestry.count(), 2);
    EXPECT_EQ(str(r->ancestry[0]->name), "FarReceiverBase");
  }
}

// Receivers a, u, b, c of s1 (in object order; their "Sender" lines in
// the opposite order), u not connected; d of s2.
std::vector<std::string> twoSenders() {
  return {"a = obj(1, \"A\")", "u = obj(1, \"U\")", "b = obj(1, \"B\")", "s1 = obj(0, \"S1\")",
          "c = obj(1, \"C\")", "s2 = obj(0, \"S2\")", "d = obj(1, \"D\")", "d.Sender = s2",
          "c.Sender = s1", "b.Sender = s1", "u.Sender = s1", "a.Sender = s1"};
}

TEST(FarSend, BroadcastsToItsReceiversInObjectOrder) {
  for (const Variant& v : variants()) {
    SCOPED_TRACE(v.word);
    rvtest::LogicFixture t({sender(v), receiver(v)}, twoSenders());
    ASSERT_TRUE(t.ok());
    for (const char* id : {"a", "b", "c", "d"}) t.watch(id);
    EXPECT_EQ(t.as<FarSendBase>("s1")->GetReceiverCount(), 4);
    EXPECT_EQ(t.as<FarSendBase>("s1")->GetReceiver(0), t.obj("a"));
    EXPECT_EQ(t.as<FarSendBase>("s1")->GetReceiver(3), t.obj("c"));
    EXPECT_EQ(propertyText(t.obj("a"), "Sender"), "S1");

    // The same value twice: delivered twice.
    v.send(t, "s1", "Send", 0);
    v.send(t, "s1", "Send", 0);
    const std::string r0 = ".Receive" + v.recorded[0];
    EXPECT_EQ(t.take(), (std::vector<std::string>{"a" + r0, "b" + r0, "c" + r0, "a" + r0, "b" + r0, "c" + r0}));

    v.send(t, "s2", "Send", 1);
    EXPECT_EQ(t.take(), (std::vector<std::string>{"d.Receive" + v.recorded[1]}));
  }
}

// A listener of a that sends again on s1: the nested broadcast reaches
// every receiver before b gets the outer value.
TEST(FarSend, NestedSendRunsToItsEndFirst) {
  for (const Variant& v : variants()) {
    SCOPED_TRACE(v.word);
    rvtest::LogicFixture t({sender(v), receiver(v)}, twoSenders());
    ASSERT_TRUE(t.ok());
    for (const char* id : {"a", "b", "c"}) t.watch(id);
    bool again = true;
    t.recorder().onEvent = [&](const std::string& entry) {
      if (again && entry.rfind("a.", 0) == 0) {
        again = false;
        v.send(t, "s1", "Send", 1);
      }
    };
    v.send(t, "s1", "Send", 0);
    const std::string r0 = ".Receive" + v.recorded[0];
    const std::string r1 = ".Receive" + v.recorded[1];
    EXPECT_EQ(t.take(), (std::vector<std::string>{"a" + r0, "a" + r1, "b" + r1, "c" + r1, "b" + r0, "c" + r0}));
  }
}

// The text is copied before the first receiver is served.
TEST(FarSend, LaterReceiversGetTheTextAsSent) {
  rvtest::LogicFixture t({"FarSendSTRING", "FarReceiverSTRING"}, twoSenders());
  ASSERT_TRUE(t.ok());
  for (const char* id : {"a", "b"}) t.watch(id);
  VTUcs2 sent = routingtest::text("before");
  t.recorder().onEvent = [&](const std::string&) { sent.Set("after, and longer than before"); };
  t.call("s1", "Send", sent);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"a.Receive(\"before\")", "b.Receive(\"before\")"}));
}

// A receiver stays with the sender it joined: setting "Sender" later moves
// nothing.
TEST(FarSend, ChangingTheSenderAfterJoiningMovesNothing) {
  rvtest::LogicFixture t({"FarSendFLOAT", "FarReceiverFLOAT"}, twoSenders());
  ASSERT_TRUE(t.ok());
  t.watch("a");
  t.as<FarReceiverFLOAT>("a")->SetSender(t.as<FarSendFLOAT>("s2"));
  EXPECT_EQ(propertyText(t.obj("a"), "Sender"), "S2");
  t.call<f32>("s2", "Send", 1.0f);
  EXPECT_EQ(t.take(), (std::vector<std::string>{}));
  t.call<f32>("s1", "Send", 2.0f);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"a.Receive(2.000)"}));
  EXPECT_EQ(t.as<FarSendBase>("s2")->GetReceiverCount(), 1);  // d alone
}

std::vector<u8> record(VTTarget* object, u32 version) {
  std::vector<u8> bytes(256);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  object->Save(out, version);
  bytes.resize(out.GetPosition());
  return bytes;
}

std::string hex(const std::vector<u8>& bytes) { return rvtest::toHex(bytes.data(), bytes.size()); }

// Python's reading of a receiver's record: "empty", or the mask byte
// followed, when its first bit is set, by the sender's 16-bit index.
std::string pythonSender(const std::vector<u8>& bytes) {
  const std::string program = "import struct\n"
                              "rec = bytes.fromhex('" + hex(bytes) + "')\n"
                              "if not rec:\n"
                              "    print('empty')\n"
                              "elif rec[0] & 1:\n"
                              "    (mask, index) = struct.unpack('<BH', rec)\n"
                              "    print('mask %d sender %d' % (mask, index))\n"
                              "else:\n"
                              "    (mask,) = struct.unpack('<B', rec)\n"
                              "    print('mask %d' % mask)\n";
  std::string decoded = rvtest::runPython(program);
  while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
  return decoded;
}

// Of the receivers only FarReceiverFLOAT saves its "Sender"; loading it
// does not move the receiver either.
TEST(FarSend, OnlyTheFloatReceiverSavesItsSender) {
  const std::vector<std::string> lines = {
      "x = obj(0, \"X\")", "s = obj(0, \"S\")", "fi = obj(1, \"FI\")", "fe = obj(1, \"FE\")", "si = obj(2, \"SI\")",
      "ii = obj(3, \"II\")", "fi.Sender = s", "ii.Sender = si"};
  const std::vector<std::string> types = {"FarSendFLOAT", "FarReceiverFLOAT", "FarSendINT", "FarReceiverINT"};
  rvtest::LogicFixture t(types, lines);
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(pythonSender(record(t.obj("fi"), kTableVersion)), "mask 1 sender 1");
  EXPECT_EQ(pythonSender(record(t.obj("fe"), kTableVersion)), "mask 0");
  EXPECT_EQ(pythonSender(record(t.obj("ii"), kTableVersion)), "empty");
  t.engine().hotseat = true;
  EXPECT_EQ(pythonSender(record(t.obj("fi"), kTableVersion)), "mask 1 sender 1");
  t.engine().hotseat = false;

  // The stored state names x; a fresh engine from the same skeleton takes
  // it as fi's "Sender", but fi stays on s, where it joined.
  t.engine().SetSaveVersion(kTableVersion);
  t.as<FarReceiverFLOAT>("fi")->SetSender(t.as<FarSendFLOAT>("x"));
  t.as<FarReceiverINT>("ii")->SetSender(nullptr);
  const std::vector<u8> saved = t.save();
  rvtest::LogicFixture again(t.skeleton());
  again.engine().SetSaveVersion(kTableVersion);
  ASSERT_TRUE(again.load(saved));
  EXPECT_EQ(*again.as<FarReceiverFLOAT>("fi")->GetSender(), again.obj("x"));
  EXPECT_EQ(*again.as<FarReceiverINT>("ii")->GetSender(), again.obj("si"));
  again.watch("fi");
  again.watch("ii");
  again.call<f32>("x", "Send", 1.0f);
  EXPECT_TRUE(again.take().empty());
  again.call<f32>("s", "Send", 2.0f);
  again.call<s64>("si", "Send", 3);
  EXPECT_EQ(again.take(), (std::vector<std::string>{"fi.Receive(2.000)", "ii.Receive(3)"}));
  EXPECT_EQ(again.as<FarSendBase>("x")->GetReceiverCount(), 0);
}

// A receiver without a sender of its own variant (an empty "Sender" or a
// reference to an object of another class, which reads as empty; a bare
// FarReceiverBase) joins nothing and logs one line; the objects it names
// keep their lists.
TEST(FarSend, ReceiversWithoutASenderOfTheirVariantJoinNothing) {
  rvtest::LogCapture log(log_routing);
  rvtest::LogicFixture t(
      {"FarSendINT", "FarReceiverINT", "FarReceiverFLOAT", "FarReceiverBase", "ReplicatorINT", "FarSendFLOAT"},
      {"si = obj(0, \"SI\")", "ok = obj(1, \"OK\")", "none = obj(1, \"None1\")", "unset = obj(1, \"Unset\")",
       "unknown = obj(1, \"Unknown\")", "cross = obj(2, \"Cross\")", "other = obj(1, \"Other\")",
       "recv = obj(1, \"Recv\")", "bare = obj(3, \"Bare\")", "rep = obj(4, \"Rep\")", "sf = obj(5, \"SF\")",
       "ok.Sender = si", "none.Sender = None", "unknown.Sender = nosuchsender", "cross.Sender = si",
       "other.Sender = rep", "recv.Sender = ok"});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(log.messages.size(), 7u);
  for (const std::string& m : log.messages) EXPECT_NE(m.find("no sender"), std::string::npos) << m;
  for (const char* id : {"ok", "none", "unset", "unknown", "cross", "other", "recv"}) t.watch(id);
  for (const char* id : {"none", "unset", "unknown", "cross", "other", "recv", "bare"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(t.as<FarReceiverBase>(id)->GetJoinedSender(), nullptr);
    if (std::string(id) != "bare") EXPECT_EQ(propertyText(t.obj(id), "Sender"), "None");
  }
  EXPECT_EQ(t.as<FarSendBase>("si")->GetReceiverCount(), 1);
  EXPECT_EQ(t.as<FarSendBase>("sf")->GetReceiverCount(), 0);
  t.call<s64>("si", "Send", 9);
  t.call<f32>("sf", "Send", 9.0f);
  EXPECT_EQ(t.take(), (std::vector<std::string>{"ok.Receive(9)"}));
}

// A thousand receivers, each wired to a sink: "Send" allocates nothing, and
// every receiver gets the value once, in order.
TEST(FarSend, ThousandReceiversWithoutAllocating) {
  constexpr int kReceivers = 1000;
  for (const char* word : {"INT", "STRING"}) {
    SCOPED_TRACE(word);
    std::vector<std::string> lines = {"s = obj(0, \"S\")", "sink = obj(2, \"Sink\")"};
    for (int i = 0; i < kReceivers; ++i) {
      const std::string id = "r" + std::to_string(i);
      lines.push_back(id + " = obj(1, \"" + id + "\")");
      lines.push_back(id + ".Sender = s");
      lines.push_back(id + ".connect(\"Receive\", sink, \"input\")");
    }
    rvtest::LogicFixture t({std::string("FarSend") + word, std::string("FarReceiver") + word,
                            std::string("AssertBox") + word},
                           lines);
    ASSERT_TRUE(t.ok());
    ASSERT_EQ(t.as<FarSendBase>("s")->GetReceiverCount(), kReceivers);
    const VTUcs2 owned = routingtest::text("a text the sender copies");
    {
      rvtest::AllocationCounter counter;
      if (std::string(word) == "INT") {
        t.call<s64>("s", "Send", 7);
      } else {
        t.call("s", "Send", owned);
      }
      EXPECT_EQ(counter.stop(), 0);
    }

    // Rewired to recorders (each has 256 slots) sharing one log.
    std::vector<std::string> shared;
    rvtest::SignalRecorder* recorder = nullptr;
    for (int i = 0; i < kReceivers; ++i) {
      if (i % rvtest::SignalRecorder::kSlots == 0) {
        recorder = rvtest::SignalRecorder::Add(t.engine());
        recorder->SetLog(&shared);
      }
      ASSERT_TRUE(recorder->Watch(t.as<FarSendBase>("s")->GetReceiver(i)));
    }
    if (std::string(word) == "INT") {
      t.call<s64>("s", "Send", 7);
    } else {
      t.call("s", "Send", owned);
    }
    const std::string value = std::string(word) == "INT" ? "(7)" : "(\"a text the sender copies\")";
    ASSERT_EQ(shared.size(), static_cast<size_t>(kReceivers));
    for (int i = 0; i < kReceivers; ++i) EXPECT_EQ(shared[i], "r" + std::to_string(i) + ".Receive" + value);
  }
}

}  // namespace
