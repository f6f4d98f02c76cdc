/*
 * Checks how object references, enumeration labels and arrays convert between memory and text,
 * saved bytes and skeleton stream bytes, and how they compare. The providers are driven directly:
 * saved() returns the bytes SaveValue writes, load() hands chosen bytes to LoadValue, and
 * ParseValue and Parse read text and streams. References are resolved against an engine's objects,
 * so Objects registers four in a fixed order and the tests rely on their indices 0 to 3. Input
 * that cannot be resolved gives null or an invalid value, and of the providers here the
 * enumeration one also reports a failed parse.
 */
#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "Engine/VTArrayPVP.h"
#include "Engine/VTEngine.h"
#include "Engine/VTEnumPVP.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTStreamReader.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using skeltest::Widget;

namespace {

// Copies by length, so the text needs no terminator.
std::string text(const Rv::PureString& s) { return std::string(s.data(), static_cast<std::size_t>(s.length())); }

// The bytes a provider saves for a value.
template <class P, class T>
std::vector<u8> saved(P& provider, const T& value) {
  // The value must fit in these 64 bytes; the largest one saved here, an array of two s64, takes
  // 18.
  RCOReference<DataBuffer> buffer = DataBuffer::Create(64);
  DataBufferIOHandler out(buffer);
  provider.SaveValue(out, value, 0);
  // Stops at the write position, so the unused rest of the buffer stays out of the comparison.
  return std::vector<u8>(out.GetData(), out.GetData() + out.GetPosition());
}

// The bytes are taken by value because the handler reads from them in place during the call. The
// value is passed by reference so that a test can preset it and see it overwritten.
template <class P, class T>
void load(P& provider, VTEngine* engine, std::vector<u8> bytes, T& value) {
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  provider.LoadValue(engine, in, value, 0);
}

using QueueTypePVP = VTEnumPVP<VTQueueTypeList, int>;
using TargetsPVP = VTArrayPVP<VTTarget*, VTObjectPVPVTTarget>;
using NumbersPVP = VTArrayPVP<s64, VTInt64PVP>;

// An engine with objects A, B, C (widgets) and R (a relay), short ids equal
// to their names.
struct Objects {
  // Must stay the first member: the initializers below run in declaration order and call add(),
  // which uses the engine. The same order gives A, B, C and R the indices 0, 1, 2 and 3.
  VTEngine engine{16};
  VTTarget* a = add("Widget", "A");
  VTTarget* b = add("Widget", "B");
  VTTarget* c = add("Widget", "C");
  VTTarget* r = add("Relay", "R");
  VTTarget* add(const char* type, const char* name) {
    return engine.AddObject(type, VTStr::Ref(name), VTStr::Ref(name), false);
  }
};

}  // namespace

TEST(ObjectProviders, ObjectReferences) {
  Objects o;
  VTObjectPVPVTTarget any;
  skeltest::WidgetPVP widgets;
  EXPECT_TRUE(any.IsObject());
  EXPECT_EQ(text(any.GetDefinition(0)), "ObjectSelector(VTTarget,True)");
  EXPECT_EQ(text(any.GetSignature()), "VTTarget");
  EXPECT_EQ(text(widgets.GetDefinition(0)), "ObjectSelector(Widget,True)");
  EXPECT_EQ(any.GetDefault(), nullptr);

  // Text: names out, short ids in.
  EXPECT_EQ(text(any.ToString(&o.engine, o.b)), "B");
  VTTarget* none = nullptr;
  EXPECT_EQ(text(any.ToString(&o.engine, none)), "None");
  EXPECT_EQ(any.ParseValue(&o.engine, "C"), o.c);
  EXPECT_EQ(any.ParseValue(&o.engine, "None"), nullptr);
  EXPECT_EQ(any.ParseValue(&o.engine, "Nobody"), nullptr);
  // An unknown name gives null without a parse failure, so a caller cannot tell "Nobody" from
  // "None".
  EXPECT_FALSE(any.HasParseFailed());

  // Saved form: the object index, FF FF for none.
  EXPECT_EQ(saved(any, none), (std::vector<u8>{0xFF, 0xFF}));
  // R was added fourth, so its index is 3, low byte first.
  EXPECT_EQ(saved(any, o.r), (std::vector<u8>{0x03, 0x00}));
  // Starts at another object, so that R can only come from the load.
  VTTarget* loaded = o.a;
  load(any, &o.engine, {0x03, 0x00}, loaded);
  EXPECT_EQ(loaded, o.r);
  load(any, &o.engine, {0xFF, 0xFF}, loaded);
  EXPECT_EQ(loaded, nullptr);
  load(any, &o.engine, {}, loaded);  // an exhausted buffer reads index 0
  EXPECT_EQ(loaded, o.a);

  // Skeleton stream form: u16 index.
  const u8 stream[] = {0x01, 0x00, 0x09, 0x00};
  Rv::MemoryInputStream in(stream, 4);
  VTStreamReader reader(in);
  any.Parse(&o.engine, reader, loaded);
  EXPECT_EQ(loaded, o.b);
  any.Parse(&o.engine, reader, loaded);
  EXPECT_EQ(loaded, nullptr);

  // Comparison: identity, null after every object, else by name.
  EXPECT_EQ(any.Compare(o.a, o.a), 0);
  EXPECT_EQ(any.Compare(none, none), 0);
  EXPECT_EQ(any.Compare(none, o.a), 1);
  EXPECT_EQ(any.Compare(o.a, none), -1);
  // Only the sign is checked for names. An earlier name gives a negative result, the opposite of
  // the enumeration provider, where (0, 1) gives 1.
  EXPECT_LT(any.Compare(o.a, o.b), 0);
  EXPECT_GT(any.Compare(o.c, o.b), 0);
}

TEST(ObjectProviders, AReferenceResolvesOnlyToAnObjectOfTheProvidersClass) {
  Objects o;
  skeltest::WidgetPVP widgets;
  // The relay is no widget: by short id, by index from a save or a stream,
  // it reads as no object.
  EXPECT_EQ(widgets.ParseValue(&o.engine, "B"), o.b);
  EXPECT_EQ(widgets.ParseValue(&o.engine, "R"), nullptr);
  // The target is a Widget pointer, so a relay stored in it would be used as the wrong class. It
  // starts at A to show that a rejected index clears the old value.
  Widget* w = static_cast<Widget*>(o.a);
  load(widgets, &o.engine, {0x03, 0x00}, w);
  EXPECT_EQ(w, nullptr);
  const u8 stream[] = {0x03, 0x00};
  Rv::MemoryInputStream in(stream, 2);
  VTStreamReader reader(in);
  // Set again because the load above left null, which would hide a Parse that writes nothing.
  w = static_cast<Widget*>(o.a);
  widgets.Parse(&o.engine, reader, w);
  EXPECT_EQ(w, nullptr);
}

TEST(ObjectProviders, EnumerationLabels) {
  QueueTypePVP p;
  VTEngine engine(4);
  EXPECT_EQ(text(p.GetSignature()), "int");
  EXPECT_EQ(text(p.GetDefinition(0)), "StringListProvider([\"STACK\", \"QUEUE\"])");
  // Comparing the data pointers shows that both calls return the same storage, not just equal
  // text.
  EXPECT_EQ(p.GetDefinition(0).data(), p.GetDefinition(0).data());  // built once
  EXPECT_EQ(text(p.ToString(&engine, 1)), "\"QUEUE\"");
  EXPECT_EQ(text(p.ToString(&engine, 0)), "\"STACK\"");
  // The smallest int serves as the invalid value, since 0 is already the index of STACK.
  const int invalid = static_cast<int>(0x80000000u);
  EXPECT_EQ(text(p.ToString(&engine, invalid)), "None");
  // A value outside the table prints as no value.
  EXPECT_EQ(text(p.ToString(&engine, 7)), "None");

  EXPECT_EQ(p.ParseValue(&engine, "QUEUE"), 1);
  EXPECT_FALSE(p.HasParseFailed());
  // Labels match by exact case.
  EXPECT_EQ(p.ParseValue(&engine, "queue"), invalid);
  EXPECT_TRUE(p.HasParseFailed());
  EXPECT_EQ(text(p.GetParseMessage()),
            "Invalid enum value : queue\nEnum definition:\nStringListProvider([\"STACK\", \"QUEUE\"])");
  // The next good parse clears both the flag and the message, so they have to be read right after
  // the parse they belong to.
  EXPECT_EQ(p.ParseValue(&engine, "STACK"), 0);
  EXPECT_FALSE(p.HasParseFailed());
  EXPECT_EQ(p.GetParseMessage().length(), 0);

  // Saved and stream forms: one byte, the index; 255 for values outside;
  // an index beyond the table reads as the invalid value.
  EXPECT_EQ(saved(p, 1), (std::vector<u8>{1}));
  // 9 would fit in the byte but is replaced by 255, so the original number is lost and loads back
  // as the invalid value.
  EXPECT_EQ(saved(p, 9), (std::vector<u8>{255}));
  int v = 0;
  load(p, &engine, {1}, v);
  EXPECT_EQ(v, 1);
  load(p, &engine, {255}, v);
  EXPECT_EQ(v, invalid);
  EXPECT_EQ(text(p.ToString(&engine, v)), "None");
  // With two labels, 2 is the first index past the table.
  load(p, &engine, {2}, v);
  EXPECT_EQ(v, invalid);
  load(p, &engine, {}, v);  // exhausted: index 0
  EXPECT_EQ(v, 0);
  const u8 stream[] = {1, 200};
  Rv::MemoryInputStream in(stream, 2);
  VTStreamReader reader(in);
  p.Parse(&engine, reader, v);
  EXPECT_EQ(v, 1);
  p.Parse(&engine, reader, v);
  EXPECT_EQ(v, invalid);

  EXPECT_EQ(p.Compare(0, 1), 1);
  EXPECT_EQ(p.Compare(1, 0), -1);
  EXPECT_EQ(p.Compare(1, 1), 0);
  // The invalid value gets no special place: as the smallest int it compares like any number below
  // 0.
  EXPECT_EQ(p.Compare(invalid, 0), 1);
}

TEST(ObjectProviders, Arrays) {
  Objects o;
  TargetsPVP targets;
  NumbersPVP numbers;
  EXPECT_EQ(text(targets.GetDefinition(0)), "VTTarget[]");
  EXPECT_EQ(text(targets.GetSignature()), "[VTTarget]");
  EXPECT_EQ(text(numbers.GetDefinition(0)), "s64[]");
  EXPECT_EQ(text(numbers.GetSignature()), "[s64]");

  Rv::DynamicArray<VTTarget*> lamps;
  lamps.add(o.a);
  // A null in the middle must keep its place in the text and saved forms.
  lamps.add(nullptr);
  lamps.add(o.c);
  EXPECT_EQ(text(targets.ToString(&o.engine, lamps)), "{A, None, C}");
  EXPECT_EQ(text(targets.ToString(&o.engine, Rv::DynamicArray<VTTarget*>())), "{}");
  Rv::DynamicArray<s64> values;
  values.add(-5);
  // Too large for 32 bits, so a narrowed element would show.
  values.add(7000000000ll);
  EXPECT_EQ(text(numbers.ToString(&o.engine, values)), "{-5, 7000000000}");

  // Parsing: braces must stand apart from the elements.
  struct ParseCase {
    const char* text;
    std::vector<VTTarget*> elements;
  };
  // Commas and spaces separate tokens, and a brace counts only as a token of its own. ToString
  // writes braces tight against the elements, so its text does not parse back to the same array:
  // "{A, B}" looks up "{A" and "B}" and finds neither.
  const ParseCase cases[] = {
      {"{ A , B }", {o.a, o.b}},
      {"{ A, C }", {o.a, o.c}},
      {"{A, B}", {nullptr, nullptr}},  // "{A" and "B}"
      {"{}", {nullptr}},               // "{}" is one token
      {"{ }", {}},
      {"B", {o.b}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Rv::DynamicArray<VTTarget*> parsed = targets.ParseValue(&o.engine, c.text);
    // The count must match before the loop, which indexes the expected elements by the parsed
    // count.
    ASSERT_EQ(parsed.count(), static_cast<s32>(c.elements.size()));
    for (s32 i = 0; i < parsed.count(); ++i) EXPECT_EQ(parsed[i], c.elements[static_cast<std::size_t>(i)]);
  }
  const Rv::DynamicArray<s64> parsedNumbers = numbers.ParseValue(&o.engine, "{ -5 , 12 , 7000000000 }");
  ASSERT_EQ(parsedNumbers.count(), 3);
  EXPECT_EQ(parsedNumbers[2], 7000000000ll);

  // Saved form: s16 count, then the elements.
  EXPECT_EQ(saved(targets, lamps), (std::vector<u8>{3, 0, 0, 0, 0xFF, 0xFF, 2, 0}));
  EXPECT_EQ(saved(targets, Rv::DynamicArray<VTTarget*>()), (std::vector<u8>{0, 0}));
  EXPECT_EQ(saved(numbers, values).size(), 2u + 16u);
  Rv::DynamicArray<VTTarget*> back;
  // Starts with an element, to show that loading replaces the content and does not append.
  back.add(o.r);
  load(targets, &o.engine, saved(targets, lamps), back);
  ASSERT_EQ(back.count(), 3);
  EXPECT_EQ(back[0], o.a);
  EXPECT_EQ(back[1], nullptr);
  EXPECT_EQ(back[2], o.c);
  // FE FF is -2 as an s16; the three elements already in the array are dropped.
  load(targets, &o.engine, {0xFE, 0xFF}, back);  // a negative count
  EXPECT_EQ(back.count(), 0);
  // The count says 2 but only index 1 follows. The second read finds the buffer exhausted and
  // gives index 0, which is A.
  load(targets, &o.engine, {2, 0, 1, 0}, back);  // truncated: index 0 for the rest
  ASSERT_EQ(back.count(), 2);
  EXPECT_EQ(back[1], o.a);

  // Comparison.
  const auto array = [&](std::vector<VTTarget*> items) {
    Rv::DynamicArray<VTTarget*> out;
    for (VTTarget* t : items) out.add(t);
    return out;
  };
  // The first differing element decides, and B before C gives 1 here although the element provider
  // gives a negative result for it. When one array is the start of the other, the shorter one
  // counts as smaller.
  EXPECT_EQ(targets.Compare(array({o.a, o.b}), array({o.a, o.c})), 1);
  EXPECT_EQ(targets.Compare(array({o.a}), array({o.a, o.b})), 1);
  EXPECT_EQ(targets.Compare(array({o.a, o.b}), array({o.a})), -1);
  EXPECT_EQ(targets.Compare(array({o.a, o.b}), array({o.a, o.b})), 0);
  EXPECT_EQ(targets.Compare(array({}), *static_cast<const Rv::DynamicArray<VTTarget*>*>(targets.GetDefaultValue())), 0);
}

