// Function-call nodes: the providers of "Function" references and of the
// pending calls ("CallInProgress", "Queue"): texts, saved forms, loads and
// comparisons.
#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "FunctionCalls/FunctionCall.h"
#include "CVantor/Common/Engine/classes/FunctionCallClasses.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTEngine.h"
#include "FunctionCalls/VTFCStackEntryPVP.h"
#include "Engine/VTStreamReader.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null data pointer is turned into "" first, because building a std::string from a null pointer
// is undefined even when the length is zero.
std::string text(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", static_cast<std::size_t>(s.length())); }

using Bytes = std::vector<u8>;

// Returns exactly the bytes the provider wrote: the buffer starts at the full capacity and is then
// cut to the handler's position, so an expected byte list checks length as well as content. A
// small capacity shows what a provider does when its output does not fit.
template <class P, class T>
Bytes saved(P& provider, const T& value, bool swapped = false, int capacity = 1024) {
  std::vector<u8> bytes(static_cast<std::size_t>(capacity));
  DataBufferIOHandler out(bytes.data(), capacity);
  if (swapped) out.SetByteOrderMode(DataBufferIOHandler::kSwapped);
  provider.SaveValue(out, value, 0);
  bytes.resize(out.GetPosition());
  return bytes;
}

// The bytes are taken by value, since the handler is given a pointer to writable memory and
// callers pass temporaries and const records. The handler's size is the exact byte count, so a
// short list makes the provider meet the end of the data. The value is loaded in place, which lets
// a test prefill it and see whether the load overwrites it.
template <class P, class T>
void load(P& provider, VTEngine* engine, Bytes bytes, T& value, bool swapped = false) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  if (swapped) in.SetByteOrderMode(DataBufferIOHandler::kSwapped);
  provider.LoadValue(engine, in, value, 0);
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The length is passed explicitly, in 16-bit units, so nothing depends on a terminator.
VTUcs2 ucs2(const std::u16string& s) {
  VTUcs2 u;
  u.Set(reinterpret_cast<const u16*>(s.data()), static_cast<u32>(s.size()));
  return u;
}

// The argument provider of each argument type.
template <class T>
struct ProviderOf;
// Each specialization inherits from one FCType struct to expose its nested Provider, which
// EntryPVP picks by argument type. A type without a specialization does not compile, as the
// primary template is only declared.
template <>
struct ProviderOf<VTVoid> : FCType_VOID {};
template <>
struct ProviderOf<bool> : FCType_BOOL {};
template <>
struct ProviderOf<s64> : FCType_INT {};
template <>
struct ProviderOf<f32> : FCType_FLOAT {};
template <>
struct ProviderOf<VTUcs2> : FCType_STRING {};

template <class T>
using EntryPVP = VTFCStackEntryPVP<T, typename ProviderOf<T>::Provider>;
// Built from the same EntryPVP that the tests use alone, so a queue's text and bytes are those of
// its entries plus the array's own framing.
template <class T>
using QueuePVP = VTArrayPVP<FCStackEntry<T>, EntryPVP<T>>;

// Objects 0 to 5: function nodes F (INT_FLOAT) and G (INT_INT), callers
// C1 and C2 (INT_FLOAT), a probe, and the base object B.
struct Objects {
  VTEngine engine{16};
  FunctionCall_INT_FLOAT* f;
  FunctionCall_INT_INT* g;
  FunctionCaller_INT_FLOAT* c1;
  FunctionCaller_INT_FLOAT* c2;
  VTTarget* probe;
  VTTarget* b;

  // The order of these calls fixes the object indices, and the byte lists in the tests rely on
  // them: {2, 0} is C1 and {3, 0} is C2 as a little-endian u16. Add further objects after these,
  // or every expected index shifts.
  Objects() {
    f = static_cast<FunctionCall_INT_FLOAT*>(add("FunctionCall_INT_FLOAT", "F"));
    g = static_cast<FunctionCall_INT_INT*>(add("FunctionCall_INT_INT", "G"));
    c1 = static_cast<FunctionCaller_INT_FLOAT*>(add("FunctionCaller_INT_FLOAT", "C1"));
    c2 = static_cast<FunctionCaller_INT_FLOAT*>(add("FunctionCaller_INT_FLOAT", "C2"));
    probe = add("FCProbe", "P");
    b = add("FunctionCall_INT_Base", "B");
  }
  // Callers cast the result statically, so the type name passed here must match the class in the
  // cast. The expectation does not stop the test, and a failed add still returns null.
  VTTarget* add(const char* type, const char* name) {
    VTTarget* t = engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), true);
    EXPECT_NE(t, nullptr);
    return t;
  }
};

// Goes through the object's own Save rather than a single provider, so the result starts with the
// mask that says which properties follow.
std::vector<u8> saveRecord(VTTarget* t) {
  std::vector<u8> bytes(4096);
  DataBufferIOHandler out(bytes.data(), static_cast<int>(bytes.size()));
  t->Save(out, 0);
  bytes.resize(out.GetPosition());
  return bytes;
}

void loadRecord(VTTarget* t, std::vector<u8> bytes) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  t->Load(in, 0);
}

}  // namespace

TEST(FunctionCallProviders, NamesAndTexts) {
  Objects o;
  EntryPVP<VTVoid> voids;
  EntryPVP<bool> bools;
  EntryPVP<s64> ints;
  EntryPVP<f32> floats;
  EntryPVP<VTUcs2> strings;
  QueuePVP<s64> intQueue;
  QueuePVP<VTVoid> voidQueue;
  EXPECT_EQ(text(ints.GetDefinition(0)), "FCStackEntry");
  EXPECT_EQ(text(ints.GetSignature()), "FCStackEntry");
  EXPECT_EQ(text(intQueue.GetDefinition(0)), "FCStackEntry[]");
  EXPECT_EQ(text(intQueue.GetSignature()), "[FCStackEntry]");
  VTObjectPVPFunctionCallerBase callers;
  EXPECT_EQ(text(callers.GetDefinition(0)), "ObjectSelector(FunctionCallerBase,True)");
  EXPECT_EQ(text(callers.GetSignature()), "FunctionCallerBase");
  VTObjectPVPFunctionCall_VOID_VOID first;
  VTObjectPVPFunctionCall_STRING_STRING last;
  EXPECT_EQ(text(first.GetDefinition(0)), "ObjectSelector(FunctionCall_VOID_VOID,True)");
  EXPECT_EQ(text(first.GetSignature()), "FunctionCall_VOID_VOID");
  EXPECT_EQ(text(last.GetDefinition(0)), "ObjectSelector(FunctionCall_STRING_STRING,True)");
  EXPECT_EQ(text(last.GetSignature()), "FunctionCall_STRING_STRING");
  EXPECT_TRUE(first.IsObject());
  EXPECT_FALSE(ints.IsObject());
  EXPECT_FALSE(intQueue.IsObject());

  FunctionCallerBase* c1 = o.c1;
  // The caller is shown by its object name. A null caller, an invalid number and a void argument
  // all read as None, each in its own place in the text.
  EXPECT_EQ(text(ints.ToString(&o.engine, FCStackEntry<s64>(c1, 3))), "C1 calls(3)");
  EXPECT_EQ(text(ints.ToString(&o.engine, FCStackEntry<s64>(nullptr, 3))), "None calls(3)");
  EXPECT_EQ(text(ints.ToString(&o.engine, FCStackEntry<s64>(c1, VTInt64PVP::kInvalid))), "C1 calls(None)");
  EXPECT_EQ(text(voids.ToString(&o.engine, FCStackEntry<VTVoid>(c1, VTVoid()))), "C1 calls(None)");
  EXPECT_EQ(text(bools.ToString(&o.engine, FCStackEntry<bool>(c1, true))), "C1 calls(True)");
  EXPECT_EQ(text(floats.ToString(&o.engine, FCStackEntry<f32>(c1, 2.5f))), "C1 calls(2.500)");
  EXPECT_EQ(text(floats.ToString(&o.engine, FCStackEntry<f32>(c1, VTFloatPVP::kInvalid))), "C1 calls(None)");
  EXPECT_EQ(text(strings.ToString(&o.engine, FCStackEntry<VTUcs2>(c1, ucs2(u"h\u00e9")))), "C1 calls(\"h\xC3\xA9\")");

  Rv::DynamicArray<FCStackEntry<s64>> queue;
  EXPECT_EQ(text(intQueue.ToString(&o.engine, queue)), "{}");
  queue.add(FCStackEntry<s64>(c1, 3));
  queue.add(FCStackEntry<s64>(o.c2, 5));
  EXPECT_EQ(text(intQueue.ToString(&o.engine, queue)), "{C1 calls(3), C2 calls(5)}");
  Rv::DynamicArray<FCStackEntry<VTVoid>> voidCalls;
  voidCalls.add(FCStackEntry<VTVoid>(c1, VTVoid()));
  EXPECT_EQ(text(voidQueue.ToString(&o.engine, voidCalls)), "{C1 calls(None)}");

  // An entry's text stops at 2,048 bytes, before a cut UTF-8 sequence.
  VTTarget* named = o.add("FunctionCaller_STRING_VOID", "C12");
  // The whole text would be 11 + 2,200 + 2 = 2,213 bytes. The three-letter name makes the prefix
  // 11 bytes, an odd number, so the limit falls inside a two-byte sequence: 11 + 2 * 1,018 =
  // 2,047, and one more would need 2,049. With a two-letter name the prefix would be 10 bytes and
  // the cut would land between sequences, leaving the case untested.
  const std::string longText = text(
      strings.ToString(&o.engine, FCStackEntry<VTUcs2>(static_cast<FunctionCallerBase*>(named), ucs2(std::u16string(1100, u'\u00e9')))));
  EXPECT_EQ(longText.size(), 2047u);  // "C12 calls(\"" and 1,018 two-byte sequences
  // 0xA9 is the second byte of the sequence C3 A9, so the last character kept is complete.
  EXPECT_EQ(static_cast<u8>(longText.back()), 0xA9);

  // No text reads as a call.
  const FCStackEntry<s64> parsed = ints.ParseValue(&o.engine, "C1 calls(3)");
  EXPECT_EQ(parsed.caller, nullptr);
  EXPECT_TRUE(ints.HasParseFailed());
  // Separators and braces without content must not produce empty entries; even "{ , }" gives a
  // count of zero.
  for (const char* t : {",", "{", "", "{ , }"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(intQueue.ParseValue(&o.engine, t).count(), 0);
  }
}

TEST(FunctionCallProviders, SavedForms) {
  Objects o;
  FunctionCallerBase* c1 = o.c1;  // object 2
  EntryPVP<VTVoid> voids;
  EntryPVP<bool> bools;
  EntryPVP<s64> ints;
  EntryPVP<f32> floats;
  EntryPVP<VTUcs2> strings;

  // Every argument type, plain and swapped: the u16 caller and the s64 are
  // swapped, the float never is.
  EXPECT_EQ(saved(voids, FCStackEntry<VTVoid>(c1, VTVoid())), (Bytes{2, 0}));
  EXPECT_EQ(saved(voids, FCStackEntry<VTVoid>(c1, VTVoid()), true), (Bytes{0, 2}));
  EXPECT_EQ(saved(bools, FCStackEntry<bool>(c1, true)), (Bytes{2, 0, 1}));
  // A null caller is written as index 0xFFFF, which reads the same in both byte orders.
  EXPECT_EQ(saved(bools, FCStackEntry<bool>(nullptr, false)), (Bytes{0xFF, 0xFF, 0}));
  EXPECT_EQ(saved(ints, FCStackEntry<s64>(c1, 0x0102030405060708ll)), (Bytes{2, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(saved(ints, FCStackEntry<s64>(c1, 0x0102030405060708ll), true), (Bytes{0, 2, 1, 2, 3, 4, 5, 6, 7, 8}));
  // 1.0f is 0x3F800000, so its little-endian bytes are 00 00 80 3F. In the swapped form on the
  // next line only the caller's index changes.
  EXPECT_EQ(saved(floats, FCStackEntry<f32>(c1, 1.0f)), (Bytes{2, 0, 0, 0, 0x80, 0x3F}));
  EXPECT_EQ(saved(floats, FCStackEntry<f32>(c1, 1.0f), true), (Bytes{0, 2, 0, 0, 0x80, 0x3F}));
  // The length byte counts UTF-8 bytes, not characters: one for h and two for the accented e make
  // 3.
  EXPECT_EQ(saved(strings, FCStackEntry<VTUcs2>(c1, ucs2(u"h\u00e9"))), (Bytes{2, 0, 3, 'h', 0xC3, 0xA9}));

  // And back.
  FCStackEntry<VTVoid> v;
  load(voids, &o.engine, {0, 2}, v, true);
  EXPECT_EQ(v.caller, c1);
  FCStackEntry<bool> b;
  // Any nonzero byte loads as true, here 7. The next load reuses the same entry, so the missing
  // byte has to replace that true with false.
  load(bools, &o.engine, {2, 0, 7}, b);
  EXPECT_TRUE(b.value);
  load(bools, &o.engine, {2, 0}, b);
  EXPECT_FALSE(b.value);
  FCStackEntry<s64> i;
  load(ints, &o.engine, {0, 2, 1, 2, 3, 4, 5, 6, 7, 8}, i, true);
  EXPECT_EQ(i.caller, c1);
  EXPECT_EQ(i.value, 0x0102030405060708ll);
  FCStackEntry<f32> f;
  load(floats, &o.engine, {0, 2, 0, 0, 0x80, 0x3F}, f, true);
  EXPECT_EQ(f.value, 1.0f);
  // Only two of the float's four bytes are present. The entry still held 1.0, so the zero shows
  // that a cut-off value is reset and not left as it was.
  load(floats, &o.engine, {2, 0, 0, 0}, f);
  EXPECT_EQ(f.value, 0.0f);

  // A STRING queue of two: s16 count, then each entry; loaded in order.
  QueuePVP<VTUcs2> queue;
  Rv::DynamicArray<FCStackEntry<VTUcs2>> calls;
  calls.add(FCStackEntry<VTUcs2>(c1, ucs2(u"ab")));
  calls.add(FCStackEntry<VTUcs2>(o.c2, ucs2(u"\u00e9")));
  const Bytes two = concat({{2, 0}, {2, 0, 2, 'a', 'b'}, {3, 0, 2, 0xC3, 0xA9}});
  EXPECT_EQ(saved(queue, calls), two);
  EXPECT_EQ(saved(queue, calls, true), concat({{0, 2}, {0, 2, 2, 'a', 'b'}, {0, 3, 2, 0xC3, 0xA9}}));
  Rv::DynamicArray<FCStackEntry<VTUcs2>> back;
  // The old entry shows that loading replaces the array's content and does not append to it.
  back.add(FCStackEntry<VTUcs2>(o.c2, ucs2(u"old")));
  load(queue, &o.engine, two, back);
  ASSERT_EQ(back.count(), 2);
  EXPECT_EQ(back[0].caller, c1);
  EXPECT_EQ(back[0].value.compare(ucs2(u"ab")), 0);
  EXPECT_EQ(back[1].caller, o.c2);
  EXPECT_EQ(back[1].value.compare(ucs2(u"\u00e9")), 0);
  // An absent count, a zero count and a negative one (0xFFFE is -2 as an s16) all give an empty
  // queue.
  for (const Bytes& empty : {Bytes{}, Bytes{0, 0}, Bytes{0xFE, 0xFF}}) {
    load(queue, &o.engine, empty, back);
    EXPECT_EQ(back.count(), 0);
  }

  // A text over 255 bytes is saved whole, in the long length form (255,
  // the marker, a 32-bit length, the bytes).
  const Bytes whole = saved(strings, FCStackEntry<VTUcs2>(c1, ucs2(std::u16string(300, u'\u00e9'))));
  // Caller index, the 255 byte, the marker, the 32-bit length and 300 characters of two bytes
  // each: 608 bytes, which fits the default capacity of 1,024.
  ASSERT_EQ(whole.size(), 2u + 1u + 1u + 4u + 600u);
  EXPECT_EQ(whole[2], 255);
  FCStackEntry<VTUcs2> s;
  load(strings, &o.engine, whole, s);
  EXPECT_EQ(s.value.length(), 300);
  EXPECT_EQ(s.value[299], 0xE9);

  // Parts that do not fit are left out one by one.
  EXPECT_EQ(saved(ints, FCStackEntry<s64>(c1, 5), false, 5), (Bytes{2, 0}));
}

TEST(FunctionCallProviders, LoadedCallersAndReferences) {
  Objects o;
  EntryPVP<s64> ints;
  // 0xFFFF and indices beyond the objects give none; so does an index the
  // buffer cuts off (object 0 is a caller here).
  VTEngine callers(4);
  // With a caller at index 0, an index wrongly read as zero from cut-off data would resolve to K,
  // so the null results below cannot come about by accident.
  VTTarget* k = callers.AddObject("FunctionCaller_INT_INT", VTStr::Ref("K"), VTStr::Ref("K"), true);
  FCStackEntry<s64> e;
  load(ints, &callers, {0, 0}, e);
  EXPECT_EQ(e.caller, k);
  for (const Bytes& bytes : {Bytes{0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0}, Bytes{1, 0, 3, 0, 0, 0, 0, 0, 0, 0}, Bytes{0},
                             Bytes{}}) {
    // The entry is refilled with a real caller each time, so the null must come from the load
    // itself.
    e = FCStackEntry<s64>(o.c1, 9);
    load(ints, &callers, bytes, e);
    EXPECT_EQ(e.caller, nullptr);
    EXPECT_EQ(text(ints.ToString(&callers, e)).substr(0, 4), "None");
  }
  VTObjectPVPFunctionCall_INT_FLOAT functions;
  FunctionCall_INT_FLOAT* ref = o.f;
  load(functions, &o.engine, {0}, ref);
  EXPECT_EQ(ref, nullptr);

  // A reference resolves only to a function node of the provider's types.
  EXPECT_EQ(functions.ParseValue(&o.engine, "F"), o.f);
  EXPECT_EQ(functions.ParseValue(&o.engine, "G"), nullptr);  // FunctionCall_INT_INT
  EXPECT_EQ(functions.ParseValue(&o.engine, "B"), nullptr);  // FunctionCall_INT_Base
  EXPECT_EQ(functions.ParseValue(&o.engine, "None"), nullptr);
  EXPECT_EQ(functions.ParseValue(&o.engine, "Nobody"), nullptr);
  EXPECT_EQ(text(functions.ToString(&o.engine, ref)), "None");
  // Index 1 is G, an existing function node of another type, so the load yields none just as
  // parsing its name does.
  load(functions, &o.engine, {1, 0}, ref);
  EXPECT_EQ(ref, nullptr);
  load(functions, &o.engine, {0, 0}, ref);
  EXPECT_EQ(ref, o.f);
  EXPECT_EQ(text(functions.ToString(&o.engine, ref)), "F");
  // F is object 0, so both byte orders give the same two bytes.
  EXPECT_EQ(saved(functions, ref), (Bytes{0, 0}));
  EXPECT_EQ(saved(functions, ref, true), (Bytes{0, 0}));
  // Three u16 indices in a row: 1 is G and is refused, 0 is F, 0xFFFF is none. One reader runs
  // through all three passes, so each Parse has to consume exactly two bytes, and the reference
  // changes on every pass, starting from F.
  const u8 stream[] = {1, 0, 0, 0, 0xFF, 0xFF};
  Rv::MemoryInputStream in(stream, 6);
  VTStreamReader reader(in);
  for (FunctionCall_INT_FLOAT* expected : {static_cast<FunctionCall_INT_FLOAT*>(nullptr), o.f,
                                           static_cast<FunctionCall_INT_FLOAT*>(nullptr)}) {
    functions.Parse(&o.engine, reader, ref);
    EXPECT_EQ(ref, expected);
  }

  // A function node keeps only saved calls of its own callers.
  FunctionCaller_INT_BOOL* wrong = static_cast<FunctionCaller_INT_BOOL*>(o.add("FunctionCaller_INT_BOOL", "W"));
  o.f->SetCallInProgress(FCStackEntry<s64>(wrong, 1));
  Rv::DynamicArray<FCStackEntry<s64>> calls;
  calls.add(FCStackEntry<s64>(o.c1, 2));
  calls.add(FCStackEntry<s64>(wrong, 3));
  calls.add(FCStackEntry<s64>(o.c2, 4));
  o.f->SetQueue(calls);
  const Bytes record = saveRecord(o.f);
  // Both properties are cleared before loading, so whatever is found afterwards comes from the
  // record.
  o.f->SetCallInProgress(FCStackEntry<s64>());
  o.f->SetQueue(Rv::DynamicArray<FCStackEntry<s64>>());
  loadRecord(o.f, record);
  EXPECT_EQ(o.f->GetCallInProgress()->caller, nullptr);
  // Of the three calls the middle one is dropped. The value 4 behind C2 shows that the refused
  // entry's bytes are still consumed and the following entry is read from the right place.
  ASSERT_EQ(o.f->GetQueue()->count(), 2);
  EXPECT_EQ((*o.f->GetQueue())[0].caller, o.c1);
  EXPECT_EQ((*o.f->GetQueue())[1].caller, o.c2);
  EXPECT_EQ((*o.f->GetQueue())[1].value, 4);
}

TEST(FunctionCallProviders, Comparisons) {
  Objects o;
  EntryPVP<s64> ints;
  // Entries compare by caller alone. The argument is ignored, also when both callers are null, as
  // with the values 5 and default below.
  EXPECT_EQ(ints.Compare(FCStackEntry<s64>(o.c1, 1), FCStackEntry<s64>(o.c1, 2)), 0);
  EXPECT_NE(ints.Compare(FCStackEntry<s64>(o.c1, 1), FCStackEntry<s64>(o.c2, 1)), 0);
  EXPECT_NE(ints.Compare(FCStackEntry<s64>(o.c1, 1), FCStackEntry<s64>()), 0);
  EXPECT_EQ(ints.Compare(FCStackEntry<s64>(nullptr, 5), FCStackEntry<s64>()), 0);

  QueuePVP<s64> queues;
  // Gives every entry the same value, so callers and values can be varied independently.
  const auto queue = [](std::vector<FunctionCallerBase*> callers, s64 value) {
    Rv::DynamicArray<FCStackEntry<s64>> q;
    for (FunctionCallerBase* c : callers) q.add(FCStackEntry<s64>(c, value));
    return q;
  };
  // A longer second queue gives 1 and a longer first one -1. At equal length, differing values
  // still compare equal, while the same callers in another order do not.
  EXPECT_EQ(queues.Compare(queue({o.c1, o.c2}, 0), queue({o.c1, o.c2, o.c1}, 0)), 1);
  EXPECT_EQ(queues.Compare(queue({o.c1, o.c2, o.c1}, 0), queue({o.c1, o.c2}, 0)), -1);
  EXPECT_EQ(queues.Compare(queue({o.c1, o.c2}, 1), queue({o.c1, o.c2}, 2)), 0);
  EXPECT_EQ(queues.Compare(queue({o.c1, o.c2}, 1), queue({o.c2, o.c1}, 1)), 1);

  VTObjectPVPFunctionCall_INT_FLOAT functions;
  FunctionCall_INT_FLOAT* none = nullptr;
  auto* a = static_cast<FunctionCall_INT_FLOAT*>(o.add("FunctionCall_INT_FLOAT", "A"));
  auto* b = static_cast<FunctionCall_INT_FLOAT*>(o.add("FunctionCall_INT_FLOAT", "B"));
  // A second object with the same name: it compares equal to the first, so references are compared
  // by name and not by address.
  auto* alsoA = static_cast<FunctionCall_INT_FLOAT*>(o.add("FunctionCall_INT_FLOAT", "A"));
  EXPECT_EQ(functions.Compare(a, a), 0);
  EXPECT_EQ(functions.Compare(none, none), 0);
  // None compares as greater than a named object, the opposite sign to A against B.
  EXPECT_EQ(functions.Compare(none, a), 1);
  EXPECT_EQ(functions.Compare(a, none), -1);
  EXPECT_EQ(functions.Compare(a, b), -1);
  EXPECT_EQ(functions.Compare(b, a), 1);
  EXPECT_EQ(functions.Compare(a, alsoA), 0);
}

TEST(FunctionCallProviders, ObjectRecords) {
  // Idle with an empty queue: nothing but the mask; a call in progress and
  // pending calls are saved and restored; an entry without a caller counts
  // as the default whatever its value.
  Objects o;
  o.c1->SetFunction(o.f);
  EXPECT_EQ(saveRecord(o.f), (Bytes{0}));
  // Without a caller this value alone does not set a mask bit, but it stays in the entry and turns
  // up in the record below.
  o.f->GetCallInProgress()->value = 12;
  EXPECT_EQ(saveRecord(o.f), (Bytes{0}));
  o.c1->SetmaxConcurrency(5);
  o.c1->OnCall(7);
  // The first call is already in progress, so this one waits in the queue and keeps its argument
  // 8.
  o.c1->OnCall(8);
  const Bytes record = saveRecord(o.f);
  // Mask: CallInProgress (bit 3) and Queue (bit 4); the running call
  // started at once, so its value is the one it held.
  EXPECT_EQ(record, concat({{0x18}, {2, 0, 12, 0, 0, 0, 0, 0, 0, 0}, {1, 0}, {2, 0, 8, 0, 0, 0, 0, 0, 0, 0}}));
  o.engine.PostInitialize();
  o.engine.Reset();
  loadRecord(o.f, record);
  EXPECT_EQ(o.f->GetCallInProgress()->caller, o.c1);
  ASSERT_EQ(o.f->GetQueue()->count(), 1);
  EXPECT_EQ((*o.f->GetQueue())[0].value, 8);
  // A mask with no bits set is not a no-op: properties absent from a record go back to their
  // defaults, so the caller, the value and the queue are all cleared.
  loadRecord(o.f, {0});
  EXPECT_EQ(o.f->GetCallInProgress()->caller, nullptr);
  EXPECT_EQ(o.f->GetCallInProgress()->value, 0);
  EXPECT_TRUE(o.f->GetQueue()->isEmpty());

  // "Function": the function node's index, or nothing and none.
  const Bytes caller = saveRecord(o.c1);
  // 0x0C sets bits 2 and 3: eight bytes for the concurrency of 5, then the two-byte index 0 of F.
  EXPECT_EQ(caller, concat({{0x0C}, {5, 0, 0, 0, 0, 0, 0, 0}, {0, 0}}));  // maxConcurrency, Function
  o.c1->SetFunction(nullptr);
  loadRecord(o.c1, caller);
  EXPECT_EQ(*o.c1->GetFunction(), o.f);
  EXPECT_EQ(saveRecord(o.c2), (Bytes{0}));
  // As with the function node, a bare mask resets the reference, here to null.
  loadRecord(o.c1, {0});
  EXPECT_EQ(*o.c1->GetFunction(), nullptr);

  // Table data gives the run-time state no value.
  for (const char* t : {"{}", "C1", "{ C1 }"}) {
    SCOPED_TRACE(t);
    const s32 q = o.f->FindProperty("Queue");
    const VTPropertyDesc& p = o.f->GetProperty(static_cast<u32>(q));
    // Takes the property's own route: its provider parses the text and the result goes to its
    // setter, so both are checked together.
    p.setter._Call(o.f, p.provider->Parse(&o.engine, t));
    EXPECT_TRUE(o.f->GetQueue()->isEmpty());
    const s32 c = o.f->FindProperty("CallInProgress");
    const VTPropertyDesc& pc = o.f->GetProperty(static_cast<u32>(c));
    pc.setter._Call(o.f, pc.provider->Parse(&o.engine, t));
    EXPECT_EQ(o.f->GetCallInProgress()->caller, nullptr);
  }
}
