// Function-call nodes: registration of the 62 classes and the call
// protocol (concurrency, queueing, return, cancel, reset, hot-seat saves).
#include "FunctionCalls/FunctionCall.h"
#include "CVantor/Common/Engine/classes/FunctionCallClasses.h"
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeRegistry.h"

#include "support/VTTargetTestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using fctest::ProbeLog;

namespace {

// The length is passed explicitly, so nothing depends on a terminator. A null data() is swapped
// for an empty literal because std::string must not be built from a null pointer; this relies on
// the length being 0 in that case.
std::string text(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", static_cast<std::size_t>(s.length())); }

// The two arrays are parallel: index a names the same type in both, and MembersInOrder reads them
// with one index. The order also sets the expected registration order in allClassNames, so
// reordering one array breaks both uses.
const char* const kWords[] = {"VOID", "BOOL", "INT", "FLOAT", "STRING"};
const char* const kTypeNames[] = {"void", "bool", "Rv::s64", "float", "VTUcs2"};

// The 62 class names in their registration order.
std::vector<std::string> allClassNames() {
  // The order matters as much as the names, since the result is compared position by position with
  // the type-initializer table. The argument type runs in the outer loop and the return type in
  // the inner one, giving 2 + 5 + 25 + 5 + 25 = 62 names.
  std::vector<std::string> names = {"FunctionCallerBase", "FunctionCallBase"};
  for (const char* a : kWords) names.push_back(std::string("FunctionCall_") + a + "_Base");
  for (const char* a : kWords)
    for (const char* r : kWords) names.push_back(std::string("FunctionCall_") + a + "_" + r);
  for (const char* a : kWords) names.push_back(std::string("FunctionCaller_") + a + "_Base");
  for (const char* a : kWords)
    for (const char* r : kWords) names.push_back(std::string("FunctionCaller_") + a + "_" + r);
  return names;
}

// Lists the chain from the root class down to the class itself, so a root class yields a list of
// one.
std::vector<std::string> ancestry(const VTTargetDesc* d) {
  std::vector<std::string> out;
  for (s32 i = 0; i < d->ancestry.count(); ++i) out.push_back(text(d->ancestry[i]->name));
  return out;
}

using Members = std::vector<std::pair<std::string, std::string>>;

// Flags and signature are joined into one string such as "3 s64", so that a single vector
// comparison checks names, flags, types and order together.
Members propertiesOf(const VTTargetDesc* d) {
  Members out;
  for (s32 i = 0; i < d->properties.count(); ++i) {
    out.emplace_back(text(d->properties[i].name), std::to_string(d->properties[i].flags) + " " + text(d->properties[i].signature));
  }
  return out;
}
Members slotsOf(const VTTargetDesc* d) {
  Members out;
  for (s32 i = 0; i < d->slots.count(); ++i) out.emplace_back(text(d->slots[i].name), text(d->slots[i].valueType));
  return out;
}
Members signalsOf(const VTTargetDesc* d) {
  Members out;
  for (s32 i = 0; i < d->signals.count(); ++i) out.emplace_back(text(d->signals[i].name), text(d->signals[i].valueType));
  return out;
}

// The typed signal handles, as the subclasses of their classes see them.
struct IntCaller : FunctionCallerArg<s64> {
  static u32 callingIndex() { return calling.index; }
  static u32 maxConcurrencyReachedIndex() { return maxConcurrencyReached.index; }
};
struct TextFunction : FunctionCallArg<VTUcs2> {
  static u32 calledIndex() { return Called.index; }
  static u32 returnWithoutCallIndex() { return return_without_call.index; }
};
struct TextBoolCaller : FunctionCallerReturning<FunctionCall_STRING_BOOL> {
  static u32 returnIndex() { return Return.index; }
};

// An engine with "HotseatSaveMode" under the test's control.
class HotseatEngine : public VTEngine {
 public:
  HotseatEngine() : VTEngine(64) {}
  // Answers true for this one flag and only while the field is set; other flags read as false. The
  // field is read at each query, so a test can switch the mode after the table is built.
  bool CheckUserFlag(const VTStr& flag) override { return hotseat && flag == Rv::PureString("HotseatSaveMode"); }
  bool hotseat = false;
};

// A small table: objects by class name, probes on signals.
struct Net {
  HotseatEngine engine;

  // The probe log is shared by the nets, so building a net also discards lines that an earlier net
  // in the same test has left. Take the log of the old net before making a new one.
  Net() { ProbeLog().clear(); }

  // The cast to C is unchecked: C has to be the class that className names or one of its bases.
  // CallMadeWhileAnswering passes plain VTTarget for a "Relay" because it needs nothing more
  // specific.
  template <class C>
  C* add(const char* className, const std::string& name) {
    const VTStr id = engine.Allocate(Rv::PureString(name.data(), static_cast<s32>(name.size())));
    VTTarget* t = engine.AddObject(className, id, id, true);
    EXPECT_NE(t, nullptr) << className;
    return static_cast<C*>(t);
  }

  // A probe named "<object>.<signal>" on the signal; its log lines read
  // "<object>.<signal>.<Slot>(<value>)".
  fctest::FCProbe* watch(VTTarget* source, const char* signal, const char* slot) {
    // The slot has to suit the value type of the signal, for example "Int" for an s64 signal and
    // "Void" for one without a value; the result of Connect is checked for that reason.
    fctest::FCProbe* p = add<fctest::FCProbe>("FCProbe", text(source->GetName()) + "." + signal);
    EXPECT_TRUE(VTTarget::Connect(source, signal, p, slot, 0)) << signal;
    return p;
  }

  static void connect(VTTarget* source, const char* signal, VTTarget* target, const char* slot) {
    EXPECT_TRUE(VTTarget::Connect(source, signal, target, slot, 0)) << signal << " -> " << slot;
  }
};

// Returns the lines logged since the last take and leaves the log empty. The explicit clear is
// needed because a moved-from vector is valid but its contents are unspecified.
std::vector<std::string> takeLog() {
  std::vector<std::string> log = std::move(ProbeLog());
  ProbeLog().clear();
  return log;
}

// An INT -> INT function node F with every signal watched, and callers.
struct IntNet : Net {
  FunctionCall_INT_INT* f;
  std::vector<FunctionCaller_INT_INT*> callers;

  explicit IntNet(int callerCount, int queueType = kFCQueueQueue) {
    f = add<FunctionCall_INT_INT>("FunctionCall_INT_INT", "F");
    f->SetqueueType(queueType);
    watch(f, "Called", "Int");
    watch(f, "return_without_call", "Void");
    for (int i = 0; i < callerCount; ++i) {
      FunctionCaller_INT_INT* c = add<FunctionCaller_INT_INT>("FunctionCaller_INT_INT", "C" + std::to_string(i));
      // Without this assignment a caller refuses its calls silently, as
      // CallersWithoutAFunctionAndBaseObjects shows, so it has to come before a test makes the
      // first call.
      c->SetFunction(f);
      watch(c, "calling", "Int");
      watch(c, "Return", "Int");
      watch(c, "maxConcurrencyReached", "Void");
      callers.push_back(c);
    }
  }
  s64 called(int i) const { return *callers[static_cast<std::size_t>(i)]->GetCalled(); }
  FunctionCaller_INT_INT* c(int i) const { return callers[static_cast<std::size_t>(i)]; }
  // Gives the pending arguments from index 0 upwards. Both queue types start the entry at the back
  // next; they differ in where a new call goes in: QUEUE puts it at index 0, STACK at the back.
  std::vector<s64> queue() const {
    std::vector<s64> out;
    for (s32 i = 0; i < f->GetQueue()->count(); ++i) out.push_back((*f->GetQueue())[i].value);
    return out;
  }
};

}  // namespace

TEST(FunctionCallRegistration, NamesAncestryAndOrder) {
  VTEngine engine(8);  // initializes the types
  const std::vector<std::string> names = allClassNames();
  ASSERT_EQ(names.size(), 62u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const VTTargetDesc* d = VTTarget::FindDesc(Rv::PureString(name.c_str()));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(text(d->name), name);
    // Every class has a factory; only the bases carry the abstract mark.
    EXPECT_NE(d->factory, nullptr);
    // The suffix test covers the two roots as well as the typed bases, for example
    // "FunctionCallBase" and "FunctionCall_INT_Base".
    const bool base = name.size() > 4 && name.compare(name.size() - 4, 4, "Base") == 0;
    EXPECT_EQ(d->isAbstract, base);
    std::vector<std::string> expected;
    // The longer prefix is the one to test, because "FunctionCall" also begins the caller names
    // and would match both families.
    const bool caller = name.rfind("FunctionCaller", 0) == 0;
    expected.push_back(caller ? "FunctionCallerBase" : "FunctionCallBase");
    if (name != expected[0]) {
      // Cuts the name at its second underscore to find the typed base: "FunctionCall_INT_FLOAT"
      // gives "FunctionCall_INT" and then "FunctionCall_INT_Base", so the chain is
      // FunctionCallBase, FunctionCall_INT_Base, FunctionCall_INT_FLOAT. A typed base yields its
      // own name here and must not be pushed twice.
      const std::size_t second = name.find('_', name.find('_') + 1);
      const std::string typed = name.substr(0, second) + "_Base";
      if (typed != name) expected.push_back(typed);
      expected.push_back(name);
    }
    EXPECT_EQ(ancestry(d), expected);
    // Objects are made from the bases too: the abstract mark on a descriptor does not stop
    // AddObject from creating an instance.
    VTTarget* object = engine.AddObject(Rv::PureString(name.c_str()), VTStr::Ref("o"), VTStr::Ref("o"), false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDesc(), d);
  }
  EXPECT_EQ(ancestry(VTTarget::FindDesc("FunctionCaller_VOID_VOID")),
            (std::vector<std::string>{"FunctionCallerBase", "FunctionCaller_VOID_Base", "FunctionCaller_VOID_VOID"}));

  // The type-initializer table lists the 62 in their order.
  VTTypeInitializer& types = VTTypeInitializer::Get();
  // The table may hold other types before and after these, so the block is located by the
  // registration of its first class. If that is not found, first stays -1 and the assertion below
  // stops the test before the table is indexed with it.
  s32 first = -1;
  for (s32 i = 0; i < types.GetCount(); ++i) {
    if (types.GetRegistration(i) == &FunctionCallerBase::GetDescStatic) first = i;
  }
  ASSERT_GE(first, 0);
  ASSERT_LE(first + 62, types.GetCount());
  for (s32 i = 0; i < 62; ++i) EXPECT_EQ(text(types.GetRegistration(first + i)()->name), names[static_cast<std::size_t>(i)]);

  // Asking twice fills a descriptor once.
  const s32 properties = FunctionCaller_INT_FLOAT::GetDescStatic()->properties.count();
  EXPECT_EQ(FunctionCaller_INT_FLOAT::GetDescStatic(), VTTarget::FindDesc("FunctionCaller_INT_FLOAT"));
  EXPECT_EQ(FunctionCaller_INT_FLOAT::GetDescStatic()->properties.count(), properties);
}

TEST(FunctionCallRegistration, MembersInOrder) {
  VTEngine engine(8);
  const Members callerProperties = {{"Called", "3 s64"}, {"SkipHotseat", "2 bool"}, {"maxConcurrency", "2 s64"}};
  const Members callProperties = {{"SkipHotseat", "2 bool"},
                                  {"queueSize", "2 s64"},
                                  {"queueType", "2 int"},
                                  {"CallInProgress", "3 FCStackEntry"},
                                  {"Queue", "3 [FCStackEntry]"}};
  for (int a = 0; a < 5; ++a) {
    const std::string word = kWords[a];
    const std::string type = kTypeNames[a];
    SCOPED_TRACE(word);
    const VTTargetDesc* callerBase = VTTarget::FindDesc(Rv::PureString(("FunctionCaller_" + word + "_Base").c_str()));
    EXPECT_EQ(propertiesOf(callerBase), callerProperties);
    // Comparing whole lists pins the positions as well. The typed "Call" comes after the two void
    // slots, and the concrete callers checked below must show exactly this list.
    EXPECT_EQ(slotsOf(callerBase), (Members{{"cancelIfNotStarted", "void"}, {"cancel", "void"}, {"Call", type}}));
    EXPECT_EQ(signalsOf(callerBase), (Members{{"maxConcurrencyReached", "void"}, {"calling", type}}));
    const VTTargetDesc* callBase = VTTarget::FindDesc(Rv::PureString(("FunctionCall_" + word + "_Base").c_str()));
    EXPECT_EQ(propertiesOf(callBase), callProperties);
    EXPECT_TRUE(slotsOf(callBase).empty());
    EXPECT_EQ(signalsOf(callBase), (Members{{"return_without_call", "void"}, {"Called", type}}));
    for (int r = 0; r < 5; ++r) {
      const std::string pair = word + "_" + kWords[r];
      const std::string rtype = kTypeNames[r];
      const VTTargetDesc* call = VTTarget::FindDesc(Rv::PureString(("FunctionCall_" + pair).c_str()));
      EXPECT_EQ(propertiesOf(call), callProperties);
      // The typed base has no slots, so "Return" is the single slot of a concrete function node.
      // It is added at this level because only here is the return type known.
      EXPECT_EQ(slotsOf(call), (Members{{"Return", rtype}}));
      EXPECT_EQ(signalsOf(call), signalsOf(callBase));
      const VTTargetDesc* caller = VTTarget::FindDesc(Rv::PureString(("FunctionCaller_" + pair).c_str()));
      Members withFunction = callerProperties;
      // "Function" is appended after the inherited properties, and its signature names the
      // function class with the same argument and return types as the caller.
      withFunction.emplace_back("Function", "2 FunctionCall_" + pair);
      EXPECT_EQ(propertiesOf(caller), withFunction);
      EXPECT_EQ(slotsOf(caller), slotsOf(callerBase));
      // "Return" follows the inherited signals at index 2, which leaves "maxConcurrencyReached" at
      // 0 and "calling" at 1. The handles checked below depend on these positions staying put.
      EXPECT_EQ(signalsOf(caller), (Members{{"maxConcurrencyReached", "void"}, {"calling", type}, {"Return", rtype}}));
    }
  }
  // The handles the bases raise address the derived classes' signals.
  const struct {
    u32 handle;
    u32 index;
    const VTTargetDesc* derived;
    const char* name;
  } handles[] = {
      {IntCaller::callingIndex(), 1, FunctionCaller_INT_FLOAT::GetDescStatic(), "calling"},
      {IntCaller::maxConcurrencyReachedIndex(), 0, FunctionCaller_VOID_VOID::GetDescStatic(), "maxConcurrencyReached"},
      {TextFunction::calledIndex(), 1, FunctionCall_STRING_INT::GetDescStatic(), "Called"},
      {TextFunction::returnWithoutCallIndex(), 0, FunctionCall_FLOAT_BOOL::GetDescStatic(), "return_without_call"},
      {TextBoolCaller::returnIndex(), 2, FunctionCaller_STRING_BOOL::GetDescStatic(), "Return"},
  };
  for (const auto& h : handles) {
    SCOPED_TRACE(h.name);
    EXPECT_EQ(h.handle, h.index);
    // Has to stop the test on failure, because the next line indexes the signal array with the
    // handle.
    ASSERT_LT(static_cast<s32>(h.handle), h.derived->signals.count());
    EXPECT_EQ(text(h.derived->signals[static_cast<s32>(h.handle)].name), h.name);
  }

  // Instances by class name.
  const VTTargetDesc* d = FunctionCall_INT_FLOAT::GetDescStatic();
  // The class itself and its ancestors match. A sibling with another return type and the root of
  // the caller family do not, although the names look alike.
  EXPECT_TRUE(VTTarget::IsInstanceOf(d, "FunctionCall_INT_FLOAT"));
  EXPECT_TRUE(VTTarget::IsInstanceOf(d, "FunctionCall_INT_Base"));
  EXPECT_TRUE(VTTarget::IsInstanceOf(d, "FunctionCallBase"));
  EXPECT_FALSE(VTTarget::IsInstanceOf(d, "FunctionCall_INT_INT"));
  EXPECT_FALSE(VTTarget::IsInstanceOf(d, "FunctionCallerBase"));
}

TEST(FunctionCallRegistration, Defaults) {
  Net n;
  auto* f = n.add<FunctionCall_STRING_INT>("FunctionCall_STRING_INT", "F");
  EXPECT_EQ(*f->GetqueueSize(), 42);
  EXPECT_EQ(*f->GetqueueType(), kFCQueueQueue);
  const s32 qt = f->FindProperty("queueType");
  // The property is stored as an int, but its text form is the quoted name of the value, the same
  // form that a text table uses for "queueType".
  EXPECT_EQ(text(f->GetProperty(static_cast<u32>(qt)).provider->ToString(nullptr, f->GetPropertyPointer(static_cast<u32>(qt)))),
            "\"QUEUE\"");
  EXPECT_FALSE(*f->GetSkipHotseat());
  EXPECT_EQ(f->GetCallInProgress()->caller, nullptr);
  EXPECT_EQ(f->GetCallInProgress()->value.length(), 0);
  EXPECT_TRUE(f->GetQueue()->isEmpty());
  auto* c = n.add<FunctionCaller_BOOL_FLOAT>("FunctionCaller_BOOL_FLOAT", "C");
  EXPECT_EQ(*c->GetCalled(), 0);
  EXPECT_EQ(*c->GetmaxConcurrency(), 1);
  EXPECT_FALSE(*c->GetSkipHotseat());
  EXPECT_EQ(*c->GetFunction(), nullptr);
}

// The limit is one less than the number of calls that may be open. A call passes while Called is
// not above maxConcurrency: with 1, calls pass at counts 0 and 1 and the third is refused at 2.
// With -1 even a count of 0 is too high, so nothing passes.
TEST(FunctionCallProtocol, ConcurrencyLimit) {
  struct Case {
    s64 maxConcurrency;
    s64 letThrough;
  };
  for (const Case& k : {Case{1, 2}, Case{0, 1}, Case{-1, 0}, Case{-100, 0}, Case{3, 4}}) {
    SCOPED_TRACE(k.maxConcurrency);
    IntNet n(1);
    n.c(0)->SetmaxConcurrency(k.maxConcurrency);
    // Six calls exceed the largest allowance in the cases, 4, so each case sees refusals. No
    // answer is given in between, so the count does not fall.
    for (int i = 0; i < 6; ++i) n.c(0)->OnCall(i);
    EXPECT_EQ(n.called(0), k.letThrough);
    s64 refused = 0;
    for (const std::string& line : ProbeLog()) refused += line == "C0.maxConcurrencyReached.Void()" ? 1 : 0;
    EXPECT_EQ(refused, 6 - k.letThrough);
    // The first call let through runs, the others wait.
    EXPECT_EQ(n.f->GetCallInProgress()->caller, k.letThrough > 0 ? n.c(0) : nullptr);
    // The default queue size of 42 is far above these numbers, so no call is dropped here and the
    // pending count is simply the calls let through less the running one.
    EXPECT_EQ(n.f->GetQueue()->count(), k.letThrough > 0 ? k.letThrough - 1 : 0);
  }
}

TEST(FunctionCallProtocol, StackAndQueueOrder) {
  struct Case {
    int queueType;
    std::vector<std::string> called;
  };
  const Case cases[] = {
      {kFCQueueStack, {"F.Called.Int(0)", "F.Called.Int(3)", "F.Called.Int(2)", "F.Called.Int(1)"}},
      {kFCQueueQueue, {"F.Called.Int(0)", "F.Called.Int(1)", "F.Called.Int(2)", "F.Called.Int(3)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.queueType);
    IntNet n(4, k.queueType);
    for (int i = 0; i < 4; ++i) n.c(i)->OnCall(i);
    // Call 0 found the function idle and never entered the queue. The other three sit in opposite
    // orders, yet in both cases the back entry starts next: 3 for STACK and 1 for QUEUE.
    EXPECT_EQ(n.queue(), k.queueType == kFCQueueStack ? (std::vector<s64>{1, 2, 3}) : (std::vector<s64>{3, 2, 1}));
    std::vector<std::string> log = takeLog();
    // Only the call that started at once raised anything.
    EXPECT_EQ(log, (std::vector<std::string>{"C0.calling.Int(0)", "F.Called.Int(0)"}));
    std::vector<std::string> called = {"F.Called.Int(0)"};
    // Four answers for four calls: the first three each end a call and start the next, the last
    // leaves the function idle.
    for (int answer = 10; answer < 14; ++answer) {
      n.f->OnReturn(answer);
      for (const std::string& line : takeLog()) {
        if (line.rfind("F.Called", 0) == 0) called.push_back(line);
      }
    }
    EXPECT_EQ(called, k.called);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(n.called(i), 0);
    EXPECT_EQ(n.f->GetCallInProgress()->caller, nullptr);
  }

  // Each caller gets the answer to its own call; a started call shows its
  // argument, one started at once leaves the value as it was.
  IntNet n(2);
  // 77 is a marker that shows whether the field is written. A call that starts at once leaves it
  // alone, so value describes the running call only when that call came out of the queue.
  n.f->GetCallInProgress()->value = 77;
  n.c(0)->OnCall(5);
  EXPECT_EQ(n.f->GetCallInProgress()->value, 77);
  n.c(1)->OnCall(6);
  takeLog();
  n.f->OnReturn(50);
  // The finished call is answered before the next one is announced, and "calling" on the caller
  // comes before "Called" on the function.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"C0.Return.Int(50)", "C1.calling.Int(6)", "F.Called.Int(6)"}));
  EXPECT_EQ(n.f->GetCallInProgress()->caller, n.c(1));
  EXPECT_EQ(n.f->GetCallInProgress()->value, 6);
  n.f->OnReturn(60);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"C1.Return.Int(60)"}));
}

TEST(FunctionCallProtocol, QueueSizeDrops) {
  // Zero and negative sizes both mean that nothing can wait. The first call still runs, because a
  // call to an idle function does not go through the queue.
  for (s64 size : {s64(0), s64(-5)}) {
    SCOPED_TRACE(size);
    IntNet n(2);
    n.f->SetqueueSize(size);
    n.c(0)->OnCall(1);
    takeLog();
    n.c(1)->OnCall(2);
    EXPECT_TRUE(takeLog().empty());  // dropped without a signal
    EXPECT_TRUE(n.f->GetQueue()->isEmpty());
    // A dropped call no longer counts against the caller's limit.
    EXPECT_EQ(n.called(1), 0);
  }

  // The default 42: one call in progress and 42 pending; the 44th is
  // dropped.
  IntNet n(1);
  // The limit is raised well above 44 so that the queue size, not the caller, decides. Call 1
  // runs, calls 2 to 43 wait and 44 is dropped, hence a count of 43 with 43 at the front and 2 at
  // the back.
  n.c(0)->SetmaxConcurrency(1000);
  for (int i = 1; i <= 44; ++i) n.c(0)->OnCall(i);
  EXPECT_EQ(n.f->GetQueue()->count(), 42);
  EXPECT_EQ(n.called(0), 43);
  EXPECT_EQ(n.queue().front(), 43);  // QUEUE: the newest at index 0
  EXPECT_EQ(n.queue().back(), 2);

  // However large "queueSize", the queue stops at 32,767 (its saved count
  // is 16-bit).
  IntNet big(1, kFCQueueStack);
  // This value does not fit in 32 bits; cut down to them it would be 0 and nothing could wait. Of
  // the 32,770 calls one runs, 32,767 wait and the last two are dropped, so Called ends at 32,768.
  big.f->SetqueueSize(s64(1) << 40);
  big.c(0)->SetmaxConcurrency(s64(1) << 40);
  for (int i = 0; i < 32770; ++i) big.c(0)->OnCall(i);
  EXPECT_EQ(big.f->GetQueue()->count(), 32767);
  EXPECT_EQ(big.called(0), 32768);

  // A caller limited to one call at a time is not locked out by a drop.
  IntNet m(2);
  m.f->SetqueueSize(0);
  m.c(1)->SetmaxConcurrency(0);
  m.c(0)->OnCall(1);
  m.c(1)->OnCall(2);  // dropped
  // Frees the function first; with a queue size of 0, call 3 would otherwise be dropped as well.
  // If the earlier drop had left C1's count at 1, its limit of 0 would refuse call 3 and
  // "maxConcurrencyReached" would show in the log.
  m.f->OnReturn(0);
  takeLog();
  m.c(1)->OnCall(3);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"C1.calling.Int(3)", "F.Called.Int(3)"}));
}

TEST(FunctionCallProtocol, ReturnWithoutCall) {
  IntNet n(2);
  n.f->OnReturn(5);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F.return_without_call.Void()"}));

  // With pending calls: the signal, then the last pending call starts.
  n.c(0)->OnCall(1);
  n.c(1)->OnCall(2);
  // Cancelling the running call does not start the next one: C1's call stays pending while nothing
  // is in progress.
  n.c(0)->SlotHandlercancel(VTVoid());  // ends C0's call in progress only
  EXPECT_EQ(n.called(0), 0);
  EXPECT_EQ(n.f->GetCallInProgress()->caller, nullptr);
  takeLog();
  // An answer with no call in progress goes to no caller, but it still moves the queue on. That is
  // how the call stranded by the cancel above gets started.
  n.f->OnReturn(9);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F.return_without_call.Void()", "C1.calling.Int(2)", "F.Called.Int(2)"}));
}

TEST(FunctionCallProtocol, Cancel) {
  // C0 has the call in progress and two pending calls, C1 one.
  IntNet n(2);
  n.c(0)->SetmaxConcurrency(5);
  n.c(0)->OnCall(1);
  n.c(0)->OnCall(2);
  n.c(1)->OnCall(3);
  n.c(0)->OnCall(4);
  EXPECT_EQ(n.queue(), (std::vector<s64>{4, 3, 2}));
  takeLog();
  n.c(0)->SlotHandlercancel(VTVoid());
  EXPECT_TRUE(takeLog().empty());  // no Return, nothing started
  // C0 had three open calls, 1, 2 and 4. Cancel ends the running 1 and withdraws one pending call,
  // 4, so 2 remains and still counts.
  EXPECT_EQ(n.called(0), 1);       // the call in progress and one pending
  EXPECT_EQ(n.queue(), (std::vector<s64>{3, 2}));  // QUEUE: its newest withdrawn
  EXPECT_EQ(n.f->GetCallInProgress()->caller, nullptr);

  // A call made now starts at once.
  n.c(1)->OnCall(5);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"C1.calling.Int(5)", "F.Called.Int(5)"}));

  // cancelIfNotStarted withdraws one pending call: the newest with QUEUE,
  // the oldest with STACK; a caller with nothing pending changes nothing.
  for (int type : {kFCQueueQueue, kFCQueueStack}) {
    IntNet m(2, type);
    m.c(0)->SetmaxConcurrency(5);
    m.c(1)->OnCall(0);
    for (int i = 1; i <= 3; ++i) m.c(0)->OnCall(i);
    m.c(0)->SlotHandlercancelIfNotStarted(VTVoid());
    // One rule covers both types: the caller's first entry counting from index 0 goes. QUEUE holds
    // {3, 2, 1} and loses 3; STACK holds {1, 2, 3} and loses 1.
    EXPECT_EQ(m.queue(), type == kFCQueueQueue ? (std::vector<s64>{2, 1}) : (std::vector<s64>{2, 3}));
    EXPECT_EQ(m.called(0), 2);
    // C1's one call is already running, so there is nothing pending to withdraw and the running
    // call is left alone.
    m.c(1)->SlotHandlercancelIfNotStarted(VTVoid());
    EXPECT_EQ(m.called(1), 1);
    EXPECT_EQ(m.f->GetCallInProgress()->caller, m.c(1));
  }

  // A "calling" handler that cancels the call: no "Called".
  IntNet k(1);
  // This connection takes the place of the probe on "calling", which is why the log stays empty
  // even though the signal is raised. By then the call is already in progress, so cancel can end
  // it, and the function must notice that before it raises "Called".
  Net::connect(k.c(0), "calling", k.c(0), "cancel");
  k.c(0)->OnCall(8);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(k.called(0), 0);
  EXPECT_EQ(k.f->GetCallInProgress()->caller, nullptr);
}

TEST(FunctionCallProtocol, Reset) {
  IntNet n(2);
  n.c(0)->OnCall(1);
  n.c(1)->OnCall(2);
  n.c(0)->SetmaxConcurrency(7);
  n.f->SetqueueSize(3);
  takeLog();
  n.engine.PostInitialize();  // the reset order
  n.engine.Reset();
  // Reset discards the running and the pending call without answering them. Run state goes back to
  // its start values, while settings changed by the test, 7 and 3, are kept.
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(n.f->GetCallInProgress()->caller, nullptr);
  EXPECT_TRUE(n.f->GetQueue()->isEmpty());
  EXPECT_EQ(n.called(0), 0);
  EXPECT_EQ(n.called(1), 0);
  EXPECT_EQ(*n.c(0)->GetmaxConcurrency(), 7);
  EXPECT_EQ(*n.f->GetqueueSize(), 3);
}

TEST(FunctionCallProtocol, EndToEndIntToFloat) {
  Net n;
  auto* f = n.add<FunctionCall_INT_FLOAT>("FunctionCall_INT_FLOAT", "F");
  auto* x = n.add<FunctionCaller_INT_FLOAT>("FunctionCaller_INT_FLOAT", "X");
  auto* y = n.add<FunctionCaller_INT_FLOAT>("FunctionCaller_INT_FLOAT", "Y");
  x->SetFunction(f);
  y->SetFunction(f);
  n.watch(f, "Called", "Int");
  n.watch(x, "Return", "Float");
  // Y's Return goes nowhere.
  fctest::FCProbe* source = n.add<fctest::FCProbe>("FCProbe", "P");
  Net::connect(source, "int", x, "Call");
  Net::connect(source, "float", f, "Return");

  const s64 seven = 7;
  // Raise takes a signal index and an untyped pointer, so the value has to have exactly the type
  // of that signal: 2 is "int" with an s64, 3 below is "float" with an f32.
  VTTargetTestAccess::Raise(*source, 2, &seven);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F.Called.Int(7)"}));
  EXPECT_EQ(*x->GetCalled(), 1);
  const f32 answer = 2.5f;
  VTTargetTestAccess::Raise(*source, 3, &answer);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"X.Return.Float(2.5)"}));
  EXPECT_EQ(*x->GetCalled(), 0);

  // Nothing wired to the caller's Return: the call still ends and the next
  // pending call starts.
  y->OnCall(1);
  x->OnCall(2);
  takeLog();
  f->OnReturn(1.0f);
  EXPECT_EQ(*y->GetCalled(), 0);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F.Called.Int(2)"}));
  EXPECT_EQ(f->GetCallInProgress()->caller, x);
}

TEST(FunctionCallProtocol, StringAnswerIsTheVeryObject) {
  Net n;
  auto* f = n.add<FunctionCall_STRING_STRING>("FunctionCall_STRING_STRING", "F");
  auto* x = n.add<FunctionCaller_STRING_STRING>("FunctionCaller_STRING_STRING", "X");
  x->SetFunction(f);
  fctest::FCProbe* called = n.watch(f, "Called", "Str");
  fctest::FCProbe* back = n.watch(x, "Return", "Str");
  VTUcs2 argument;
  argument.Set("ask");
  x->OnCall(argument);
  // Compares addresses, not text: the probe must have received the caller's own object.
  EXPECT_EQ(called->m_lastValue, &argument);  // started at once: no copy
  VTUcs2 answer;
  answer.Set("the answer");
  f->OnReturn(answer);
  EXPECT_EQ(back->m_lastValue, &answer);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"F.Called.Str(ask)", "X.Return.Str(the answer)"}));

  // A pending text argument is an owned copy: the sender's text may go.
  auto* y = n.add<FunctionCaller_STRING_STRING>("FunctionCaller_STRING_STRING", "Y");
  y->SetFunction(f);
  // Keeps the function busy, so that Y's call below has to wait and its argument has to be stored.
  x->OnCall(argument);
  {
    u16 units[] = {'t', 'm', 'p'};
    y->OnCall(VTUcs2::Ref(units, 3));
    // If the queue still pointed at this buffer, the text would now read "Xmp", and after the
    // block it would be dead memory. The later "tmp" in the log proves the copy.
    units[0] = 'X';
  }
  ASSERT_EQ(f->GetQueue()->count(), 1);
  EXPECT_FALSE((*f->GetQueue())[0].value.IsNotOwned());
  takeLog();
  f->OnReturn(answer);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"X.Return.Str(the answer)", "F.Called.Str(tmp)"}));
}

TEST(FunctionCallProtocol, CallMadeWhileAnswering) {
  // C0's answer makes C2 call again (through a relay, with the answer + 1)
  // while C1's call is pending. The new call waits behind the pending one
  // (QUEUE) or goes first (STACK, the newest); each caller gets its own
  // answer.
  for (int type : {kFCQueueQueue, kFCQueueStack}) {
    SCOPED_TRACE(type);
    IntNet n(3, type);
    VTTarget* relay = n.add<VTTarget>("Relay", "R");
    // Replaces the probe on C0's "Return", so no "C0.Return" line appears in the answers below.
    Net::connect(n.c(0), "Return", relay, "In");
    Net::connect(relay, "out", n.c(2), "Call");
    n.c(0)->OnCall(1);
    n.c(1)->OnCall(2);
    takeLog();
    // The relay turns 100 into a call with 101 while C0 is still being answered. That call must
    // join the queue rather than start at once. QUEUE then holds {101, 2} and starts 2; STACK
    // holds {2, 101} and starts 101.
    n.f->OnReturn(100);
    FunctionCaller_INT_INT* second = type == kFCQueueQueue ? n.c(1) : n.c(2);
    FunctionCaller_INT_INT* third = type == kFCQueueQueue ? n.c(2) : n.c(1);
    EXPECT_EQ(n.f->GetCallInProgress()->caller, second);
    EXPECT_EQ(n.f->GetQueue()->count(), 1);
    n.f->OnReturn(200);
    EXPECT_EQ(n.f->GetCallInProgress()->caller, third);
    n.f->OnReturn(300);
    std::vector<std::string> answers;
    for (const std::string& line : takeLog()) {
      if (line.find(".Return.") != std::string::npos || line.find(".calling.") != std::string::npos) answers.push_back(line);
    }
    if (type == kFCQueueQueue) {
      EXPECT_EQ(answers, (std::vector<std::string>{"C1.calling.Int(2)", "C1.Return.Int(200)", "C2.calling.Int(101)",
                                                   "C2.Return.Int(300)"}));
    } else {
      EXPECT_EQ(answers, (std::vector<std::string>{"C2.calling.Int(101)", "C2.Return.Int(200)", "C1.calling.Int(2)",
                                                   "C1.Return.Int(300)"}));
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(n.called(i), 0);
    EXPECT_EQ(n.f->GetCallInProgress()->caller, nullptr);
  }

  // With nothing pending, such a call starts at once and is answered.
  IntNet n(2);
  VTTarget* relay = n.add<VTTarget>("Relay", "R");
  Net::connect(n.c(0), "Return", relay, "In");
  Net::connect(relay, "out", n.c(1), "Call");
  n.c(0)->OnCall(1);
  n.f->OnReturn(10);
  EXPECT_EQ(n.f->GetCallInProgress()->caller, n.c(1));
  n.f->OnReturn(20);
  EXPECT_EQ(n.called(1), 0);
}

TEST(FunctionCallProtocol, CallersWithoutAFunctionAndBaseObjects) {
  Net n;
  auto* x = n.add<FunctionCaller_INT_INT>("FunctionCaller_INT_INT", "X");
  n.watch(x, "calling", "Int");
  n.watch(x, "maxConcurrencyReached", "Void");
  // The default limit would let this call pass; it is the missing function that stops it. Neither
  // signal is raised and the count stays at 0, so a caller cannot tell from its signals that the
  // call went nowhere.
  x->OnCall(1);
  x->SlotHandlercancel(VTVoid());
  x->SlotHandlercancelIfNotStarted(VTVoid());
  EXPECT_EQ(*x->GetCalled(), 0);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_FALSE(x->GetCallSkipHotSeat());
  n.engine.hotseat = true;
  // Whether state is left out of a hot-seat save is decided by the function node, so a caller
  // without one keeps saving its properties.
  EXPECT_TRUE(x->IsPropertySerializable(x->GetProperty(0)));

  // Objects of the bases take part in nothing.
  auto* base = n.add<FunctionCaller_FLOAT_Base>("FunctionCaller_FLOAT_Base", "B");
  base->OnCall(1.0f);
  base->SlotHandlercancel(VTVoid());
  EXPECT_EQ(*base->GetCalled(), 0);
  EXPECT_FALSE(base->GetCallSkipHotSeat());
  auto* root = n.add<FunctionCallerBase>("FunctionCallerBase", "Root");
  // There is nothing to assert after these two calls; the check is that the root class accepts a
  // null argument and returns.
  root->CallReturn(nullptr);
  root->CallCalling(nullptr);
  auto* callBase = n.add<FunctionCall_INT_Base>("FunctionCall_INT_Base", "FB");
  // The refusal holds although X is a caller with the same argument type.
  EXPECT_FALSE(callBase->AcceptsCaller(x));
}

TEST(FunctionCallProtocol, HotseatSaves) {
  struct Case {
    bool functionSkips;
    bool callerSkips;
    bool hotseat;
    bool saved;
  };
  // Columns are function flag, caller flag, mode and result. Properties are left out only when the
  // function skips and the mode is on; the second row shows that the caller's own SkipHotseat
  // changes nothing.
  const Case cases[] = {
      {true, false, true, false}, {false, true, true, true}, {true, true, false, true}, {false, false, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.functionSkips) + std::to_string(k.callerSkips) + std::to_string(k.hotseat));
    IntNet n(1);
    n.f->SetSkipHotseat(k.functionSkips);
    n.c(0)->SetSkipHotseat(k.callerSkips);
    n.engine.hotseat = k.hotseat;
    for (VTTarget* t : {static_cast<VTTarget*>(n.f), static_cast<VTTarget*>(n.c(0))}) {
      // The answer applies to the node as a whole, settings included, and to its caller alike.
      for (s32 i = 0; i < t->GetDesc()->properties.count(); ++i) {
        EXPECT_EQ(t->IsPropertySerializable(t->GetProperty(static_cast<u32>(i))), k.saved);
      }
    }
  }

  // A player switch keeps the state of a skipped node and its callers;
  // another node takes the stored player's state.
  IntNet n(2);
  auto* g = n.add<FunctionCall_INT_INT>("FunctionCall_INT_INT", "G");
  // Moving C1 to G gives two independent pairs, one skipped and one not, within the same save.
  n.c(1)->SetFunction(g);
  n.f->SetSkipHotseat(true);
  n.engine.hotseat = true;
  std::vector<u8> bytes(4096);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  // Saved while both functions are idle and before the calls below, so loading must return G and
  // C1 to idle, while F and C0, left out of the save, keep the call made since.
  ASSERT_TRUE(n.engine.Save(out, false));
  bytes.resize(out.GetPosition());
  n.c(0)->OnCall(1);
  n.c(1)->OnCall(2);
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(n.engine.Load(in, false, true));
  EXPECT_EQ(n.f->GetCallInProgress()->caller, n.c(0));
  EXPECT_EQ(n.called(0), 1);
  EXPECT_EQ(g->GetCallInProgress()->caller, nullptr);
  EXPECT_EQ(n.called(1), 0);
}
