/*
 * Builds tables from skeletons in their text and binary forms and checks the engines that result.
 * Text goes straight through parseTxt; binary bytes come from SkeletonBinaryWriter, from skelpack,
 * which runs the converter on the same text, or from raw byte lists, and go through parseBin.
 * expectTable then checks one hand-written table value by value, and expectSameEngines compares
 * two engines made from the two forms. The remaining tests feed the tokenizer, the line reader and
 * both parsers edge cases and malformed input, which has to be refused.
 */
#include "CVantor/Common/Engine/classes/SkeletonClasses.h"
#include "lib/SkeletonWriter.h"
#include "TestClasses.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTextInputStream.h"
#include "Engine/VTTokenizer.h"
#include "support/Command.h"
#include "support/TestBytes.h"
#include "support/VTTargetTestAccess.h"

#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/TestPaths.h"

using skeltest::Widget;

namespace {

// A string without data is mapped to "", since std::string may not be built from a null pointer.
// The explicit length means the bytes need no terminating zero.
std::string text(const Rv::PureString& s) {
  return std::string(s.data() ? s.data() : "", static_cast<std::size_t>(s.length()));
}

std::vector<std::string> tokensOf(const std::string& line) {
  VTTokenizer tokenizer;
  tokenizer.Parse(Rv::PureString(line.data(), static_cast<s32>(line.size())));
  std::vector<std::string> out;
  for (s32 i = 0; i < tokenizer.GetCount(); ++i) out.push_back(text(tokenizer[i]));
  return out;
}

bool parseBin(VTEngine& engine, const std::string& bytes) {
  Rv::MemoryInputStream in(bytes.data(), static_cast<s32>(bytes.size()));
  return engine.ParseBin(in, true);
}

bool parseBin(VTEngine& engine, const std::vector<u8>& bytes) {
  return parseBin(engine, std::string(bytes.begin(), bytes.end()));
}

bool parseTxt(VTEngine& engine, const std::string& text) {
  Rv::MemoryInputStream in(text.data(), static_cast<s32>(text.size()));
  return engine.ParseTxt(in, true);
}

// The cast is unchecked, so i must name an object of class Widget or WidgetX4. In kTable that is 0
// or 1; object 2 is the relay.
Widget* widget(VTEngine& engine, u32 i) { return static_cast<Widget*>(engine.GetObject(i)); }

// Reads a property by name through its descriptor: the provider turns the raw value into text.
// Strings come back in double quotes and lists in braces, so expected values must be written that
// way, such as {W2, W1}.
std::string valueText(VTTarget* t, const char* property) {
  const s32 i = t->FindProperty(property);
  EXPECT_GE(i, 0) << property;
  const VTPropertyDesc& p = t->GetProperty(static_cast<u32>(i));
  return text(p.provider->ToString(nullptr, t->GetPropertyPointer(static_cast<u32>(i))));
}

// Runs the skeleton tool built with the test classes.
std::string skelpack(const std::string& skeleton) {
  const std::string dir = rvtest::testTempDir();
  rvtest::writeFile(dir + "/skeleton_00.py", skeleton);
  std::string output;
  // The paths are quoted for the shell, and 2>&1 folds the tool's error text into output, so that
  // a failed conversion shows its reason in the message below.
  const int rc = rvtest::runCommand(rvtest::shellQuote(RV_SKELPACK_TESTCLASSES) + " " +
                                        rvtest::shellQuote(dir + "/skeleton_00.py") + " " +
                                        rvtest::shellQuote(dir + "/skeleton.bvt") + " 2>&1",
                                    output);
  EXPECT_EQ(rc, 0) << output;
  return rvtest::readFile(dir + "/skeleton.bvt");
}

// A table of widgets and relays in the text form, written the way the
// table editor writes it; the last line has no line feed.
const char* const kTable =
    "# Table logic\r\n"
    "def build():\r\n"
    "    setupTypeTable([\n"
    "        \"Widget\",\n"
    "   \t \n"
    "        'Relay',\n"
    "        \"WidgetX4\",\n"
    "    ])\n"
    "    bd = Table_1\n"
    "    W1 = obj(0, \"W1\")\n"
    "    W2 = obj(2, \"W2\")\n"
    "    r = obj(1, \"Relay one\")\n"
    "\n"
    "    W1.Speed = -1.5\n"
    "    W1.Count = 12\n"
    "    W1.Score = 7000000000\n"
    "    W1.Enabled = False\n"
    "    W1.Label = \"Lamp, 1 (left)\"\n"
    "    W1.Caption = 'Hi there'\n"
    "    W1.Partner = r\n"
    "    W1.Buddy = W2\n"
    "    W1.QueueType = \"QUEUE\"\n"
    "    W1.Targets = \"{ W2 , W1 }\"\n"
    "    W1.Numbers = \"{ 1 , -2 }\"\n"
    "    W2.Gain3 = .5\n"
    "    W2.Gain0 = 2.\n"
    "    W2.Buddy = r\n"
    "    W2.Missing = 3\n"
    "    W2.Partner = Nobody\n"
    "    W1.connect(\"changed\", W2, \"Add\")\n"
    "    W1.connect(\"changed\", W2, \"Nope\")\n"
    "    r.connect(\"out\", W1, \"Add\")\n"
    "    W2.connect(\"out1\", W1, \"Set2\")\n"
    "    W2.connect(\"done\", W1, \"Ping\")\n"
    "    W2.connect(\"changed\", W1, \"Ping\")\n"
    "    return bd";

// What kTable builds, in either form.
void expectTable(VTEngine& engine, bool textForm) {
  // The indexes used below hold only with exactly three objects. They follow the order of the obj
  // lines and not the type numbers: W2 is object 1 though it uses type 2, and the relay is object
  // 2 with type 1.
  ASSERT_EQ(engine.GetObjectCount(), 3);
  EXPECT_EQ(text(engine.GetID()), "Table_1");
  Widget* w1 = widget(engine, 0);
  Widget* w2 = widget(engine, 1);
  VTTarget* relay = engine.GetObject(2);
  EXPECT_EQ(text(w1->GetDesc()->name), "Widget");
  EXPECT_EQ(w1->GetVariantSize(), 2);
  EXPECT_EQ(w2->GetVariantSize(), 4);
  EXPECT_EQ(text(relay->GetDesc()->name), "Relay");
  EXPECT_EQ(text(relay->GetName()), "Relay one");
  // The text form files objects under their short ids, the binary form
  // under their names.
  EXPECT_EQ(engine.FindObjectByShortID(textForm ? "r" : "Relay one"), relay);
  EXPECT_EQ(w1->GetInitFlags(), 0);

  EXPECT_EQ(*w1->GetSpeed(), -1.5f);
  EXPECT_EQ(*w1->GetCount(), 12);
  // 7000000000 does not fit in 32 bits, so this also shows that the score is parsed and stored as
  // 64 bits.
  EXPECT_EQ(*w1->GetScore(), 7000000000ll);
  EXPECT_FALSE(*w1->GetEnabled());
  EXPECT_EQ(text(*w1->GetLabel()), "Lamp, 1 (left)");
  EXPECT_EQ(valueText(w1, "Caption"), "\"Hi there\"");
  EXPECT_EQ(*w1->GetPartner(), relay);
  EXPECT_EQ(*w1->GetBuddy(), w2);
  EXPECT_EQ(*w1->GetQueueType(), 1);
  EXPECT_EQ(valueText(w1, "Targets"), "{W2, W1}");
  EXPECT_EQ(valueText(w1, "Numbers"), "{1, -2}");
  EXPECT_EQ(*w2->GetGain(3), 0.5f);
  EXPECT_EQ(*w2->GetGain(0), 2.0f);
  EXPECT_EQ(*w2->GetGain(1), 0.5f);  // the default
  EXPECT_EQ(*w2->GetBuddy(), nullptr);  // a relay is no widget
  // The skeleton names Nobody, which is no object. The reference stays null and the load goes on.
  EXPECT_EQ(*w2->GetPartner(), nullptr);

  // Connections: the one to an unknown slot is skipped and not counted. The
  // one from an s64 signal to a bool slot is refused: it keeps its number
  // (2) and delivers nothing, and the signal stays unconnected. A slot that
  // takes no value accepts a signal of any type.
  ASSERT_EQ(engine.GetConnectorCount(), 5);
  // A connector's number is its place among the connections that take one: W1 to W2.Add is 0, the
  // Nope line is skipped, the relay's line is 1, out1 is 2, done is 3 and W2's changed is 4.
  // GetConnectors holds that number at the signal's index, and 0xFFFF where the signal has no
  // connector.
  EXPECT_EQ(w1->GetConnectors()[0], 0);
  EXPECT_EQ(relay->GetConnectors()[0], 1);
  EXPECT_EQ(w2->GetConnectors()[2], 0xFFFF);
  EXPECT_EQ(engine.GetConnector(2).target, nullptr);
  EXPECT_EQ(engine.GetConnector(2).signal, 2);
  EXPECT_EQ(engine.GetConnector(2).slot, 3);
  EXPECT_EQ(w2->GetConnectors()[3], 3);
  EXPECT_EQ(w2->GetConnectors()[0], 4);
  EXPECT_EQ(engine.GetConnector(4).target, w1);
  EXPECT_EQ(engine.GetConnector(4).slot, 4);
  skeltest::DeliveryLog().clear();
  const s64 four = 4;
  // Deliveries nest: the relay's 4 lifts W1's score from 7000000000 to 7000000004, W1 passes that
  // on through changed to W2, and W2's changed pings W1 before either Add returns. This alters the
  // scores, so the check comes last and an engine can go through expectTable only once.
  VTTargetTestAccess::Raise(*relay, 0, &four);
  EXPECT_EQ(skeltest::DeliveryLog(), (std::vector<std::string>{"W1.Add(4)", "W2.Add(7000000004)", "W1.Ping",
                                                                "W2.Add done", "W1.Add done"}));
}

// Every object, value and connection of the two engines agrees.
void expectSameEngines(VTEngine& a, VTEngine& b) {
  ASSERT_EQ(a.GetObjectCount(), b.GetObjectCount());
  for (s32 i = 0; i < a.GetObjectCount(); ++i) {
    VTTarget* x = a.GetObject(static_cast<u32>(i));
    VTTarget* y = b.GetObject(static_cast<u32>(i));
    SCOPED_TRACE(text(x->GetName()));
    ASSERT_EQ(x->GetDesc(), y->GetDesc());
    EXPECT_EQ(text(x->GetName()), text(y->GetName()));
    EXPECT_EQ(x->GetVariantSize(), y->GetVariantSize());
    EXPECT_EQ(text(x->ToString()), text(y->ToString()));
    for (s32 s = 0; s < x->GetSignalCount(); ++s) EXPECT_EQ(x->GetConnectors()[s], y->GetConnectors()[s]);
  }
  ASSERT_EQ(a.GetConnectorCount(), b.GetConnectorCount());
  for (s32 i = 0; i < a.GetConnectorCount(); ++i) {
    const VTConnector& x = a.GetConnector(static_cast<u32>(i));
    const VTConnector& y = b.GetConnector(static_cast<u32>(i));
    // A refused connection has a null target, so both sides must agree on that before the target
    // is followed.
    ASSERT_EQ(x.target == nullptr, y.target == nullptr) << i;  // a refused connection
    if (x.target) {
      // The targets belong to different engines, so their pointers differ by nature; the object
      // index is what must agree.
      EXPECT_EQ(x.target->GetObjectIndex(), y.target->GetObjectIndex());
    }
    EXPECT_EQ(x.signal, y.signal);
    EXPECT_EQ(x.slot, y.slot);
  }
}

}  // namespace

TEST(SkeletonText, TokenizerSplitsQuotesDelimitersAndNumbers) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  // A dot joins the digits it touches, so "a.5" gives a and .5, but a number takes only one dot,
  // so "1.2.3" breaks after 1.2. Quotes count only at the start of a token: ab"cd" stays one word.
  // An empty pair of quotes yields an empty token, an unclosed quote runs to the end of the line,
  // and braces are ordinary characters.
  const Case cases[] = {
      {"W1.Speed = -1.5", {"W1", ".", "Speed", "=", "-1.5"}},
      {"x = 2.", {"x", "=", "2."}},
      {"x = .5", {"x", "=", ".5"}},
      {"x=-.5", {"x", "=", "-.5"}},
      {"1.2.3", {"1.2", ".3"}},
      {"a.5", {"a", ".5"}},
      {"x = 3 . 5", {"x", "=", "3", ".", "5"}},  // only touching tokens join
      {"\"1\".5", {"1", ".5"}},
      {"W = obj(0, \"Left, lamp (1)\")", {"W", "=", "obj", "(", "0", ",", "Left, lamp (1)", ")"}},
      {"'it''s' \"\"", {"it", "s", ""}},
      {"\"unclosed, (x", {"unclosed, (x"}},
      {"ab\"cd\" e'f", {"ab\"cd\"", "e'f"}},
      {"{A, B}", {"{A", ",", "B}"}},
      {"[]()#,=", {"[", "]", "(", ")", "#", ",", "="}},
      {" \t  ", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokensOf(c.line), c.tokens) << c.line;

  // A warm tokenizer keeps only the newest tokens.
  VTTokenizer tokenizer;
  // This line yields 19 tokens. After the shorter one that follows, index 1 must read as null and
  // not as the old b.
  tokenizer.Parse("a b c d e f g h i j k l m n o p q r s");
  tokenizer.Parse("x");
  EXPECT_EQ(tokenizer.GetCount(), 1);
  EXPECT_TRUE(tokenizer.Get(1).isNull());
}

TEST(SkeletonText, LineReader) {
  // Carriage returns are dropped wherever they stand, so sec\rond reads as second. Blank lines are
  // kept as they are, and the last line counts even without a line feed.
  const std::string input = "first\r\nsec\rond\n\n   \nlast";
  Rv::MemoryInputStream in(input.data(), static_cast<s32>(input.size()));
  VTTextInputStream reader(in);
  Rv::PureString line;
  std::vector<std::string> lines;
  while (reader.ReadLine(line)) lines.push_back(text(line));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "", "   ", "last"}));
  EXPECT_EQ(line.length(), 0);
  EXPECT_FALSE(reader.HasOverflowed());

  // A final line feed makes no empty last line.
  const std::string ended = "a\n";
  Rv::MemoryInputStream in2(ended.data(), 2);
  VTTextInputStream reader2(in2);
  EXPECT_TRUE(reader2.ReadLine(line));
  EXPECT_FALSE(reader2.ReadLine(line));

  // A line of exactly the buffer's size fits; one byte more does not.
  for (const s32 length : {VTTextInputStream::kLineCapacity, VTTextInputStream::kLineCapacity + 1}) {
    // The carriage return is dropped and takes no room in the buffer: kLineCapacity characters
    // followed by \r\n still fit. The extra line after it shows whether reading can go on.
    const std::string big = std::string(static_cast<std::size_t>(length), 'x') + "\r\nnext\n";
    Rv::MemoryInputStream in3(big.data(), static_cast<s32>(big.size()));
    VTTextInputStream reader3(in3);
    const bool fits = length == VTTextInputStream::kLineCapacity;
    EXPECT_EQ(reader3.ReadLine(line), fits);
    EXPECT_EQ(reader3.HasOverflowed(), !fits);
    EXPECT_EQ(line.length(), fits ? length : 0);
    EXPECT_EQ(reader3.ReadLine(line), fits);  // nothing more after an overlong line
  }
}

TEST(SkeletonText, ReadsObjectsPropertiesAndConnections) {
  VTEngine engine;
  ASSERT_TRUE(parseTxt(engine, kTable));
  expectTable(engine, true);
}

TEST(SkeletonBinary, WriterOutputMatchesAnIndependentEncoding) {
  RvTools::SkeletonBinaryWriter w("T1");
  w.object("Widget", "");
  w.object("Widget", "W2");
  w.object("Relay", "R");
  w.beginProperties(0);
  // The value END is the same text as the marker that closes a property block. It is set on two
  // objects so that the writer and the reader must tell the two apart by position.
  w.textProperty("Label", "END");
  w.objectProperty("Partner", 2);
  w.beginProperties(1);
  w.objectProperty("Buddy", 0xFFFF);
  w.textProperty("Label", "END");
  // The writer does not check slot names, so Nope is encoded like any other; it is the reader that
  // skips it.
  w.connection(0, "changed", 1, "Nope");
  w.connection(0, "changed", 1, "Add");
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(w.finish(bytes, error)) << error;

  // The script encodes the same table by itself. Object names are a length byte and text; class,
  // property, signal and slot names go through a dictionary, where a first use is 0xFFFF plus the
  // string and a later use is its u16 index. Widget becomes 0, Relay 1 and END 2, so the second
  // Widget is written as 00 00. A 0xFFFF in place of an object number ends the property blocks
  // and, later, the connection list.
  const std::string expected = rvtest::runPython(R"(
import struct
out = bytearray()
seen = []
def str8(s):
    b = s.encode()
    return bytes([len(b)]) + b
def dstr(s):
    if s in seen:
        return struct.pack('<H', seen.index(s))
    seen.append(s)
    return b'\xff\xff' + str8(s)
out += str8('T1')
out += dstr('Widget') + str8('')
out += dstr('Widget') + str8('W2')
out += dstr('Relay') + str8('R')
out += dstr('END')
out += struct.pack('<H', 0) + dstr('Label') + dstr('END') + dstr('Partner') + struct.pack('<H', 2) + dstr('END')
out += struct.pack('<H', 1) + dstr('Buddy') + struct.pack('<H', 0xFFFF) + dstr('Label') + dstr('END') + dstr('END')
out += struct.pack('<H', 0xFFFF)
out += struct.pack('<H', 0) + dstr('changed') + struct.pack('<H', 1) + dstr('Nope')
out += struct.pack('<H', 0) + dstr('changed') + struct.pack('<H', 1) + dstr('Add')
out += struct.pack('<H', 0xFFFF)
print(out.hex())
)");
  EXPECT_EQ(rvtest::toHex(bytes.data(), bytes.size()) + "\n", expected);

  // Read back: "END" the value and "END" the terminator are one dictionary
  // string; the unnamed first object is "a"; the skipped connection does not
  // advance the connector number.
  VTEngine engine;
  ASSERT_TRUE(parseBin(engine, bytes));
  ASSERT_EQ(engine.GetObjectCount(), 3);
  EXPECT_EQ(text(engine.GetObject(0)->GetName()), "a");
  EXPECT_EQ(engine.FindObjectByShortID("a"), engine.GetObject(0));
  EXPECT_EQ(text(*widget(engine, 0)->GetLabel()), "END");
  EXPECT_EQ(text(*widget(engine, 1)->GetLabel()), "END");
  EXPECT_EQ(*widget(engine, 0)->GetPartner(), engine.GetObject(2));
  EXPECT_EQ(*widget(engine, 1)->GetBuddy(), nullptr);
  ASSERT_EQ(engine.GetConnectorCount(), 1);
  EXPECT_EQ(widget(engine, 0)->GetConnectors()[0], 0);
  EXPECT_EQ(engine.GetConnector(0).target, engine.GetObject(1));
}

TEST(SkeletonBinary, RoundTripThroughSkelpack) {
  const std::string bytes = skelpack(kTable);
  // Names are stored once: the class name "Widget" appears a single time,
  // and so does the property name "Buddy" (set on two objects).
  for (const std::string& name : {std::string("\x06Widget"), std::string("\x05" "Buddy")}) {
    // The search includes the length byte, so WidgetX4, stored with length 8, is not counted as
    // Widget. In the other search string the literal is split because \x05B would be read as a
    // single hex escape.
    std::size_t count = 0;
    for (std::size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << name;
  }
  // Object references as u16 object numbers: W1.Partner is object 2.
  const std::string partner = std::string("\x07Partner", 8) + std::string("\x02\x00", 2);
  EXPECT_NE(bytes.find(partner), std::string::npos);

  VTEngine engine;
  ASSERT_TRUE(parseBin(engine, bytes));
  expectTable(engine, false);
}

TEST(SkeletonBinary, EmptyNamesGetGeneratedNames) {
  const std::string bytes = skelpack(
      "setupTypeTable([\n\"Relay\",\n])\n"
      "x = obj(0, \"\")\ny = obj(0, \"\")\nz = obj(0, \"named\")\n");
  VTEngine engine;
  ASSERT_TRUE(parseBin(engine, bytes));
  ASSERT_EQ(engine.GetObjectCount(), 3);
  EXPECT_EQ(text(engine.GetObject(0)->GetName()), "a");
  EXPECT_EQ(text(engine.GetObject(1)->GetName()), "b");
  EXPECT_EQ(text(engine.GetObject(2)->GetName()), "named");
  // The generated names are not in the file, so their bytes have to come from memory that the
  // engine owns.
  EXPECT_TRUE(engine.Owns(engine.GetObject(1)->GetName().data()));
}

TEST(Skeletons, BothFormsBuildTheSameTable) {
  // A generated table: widgets and relays, values of every kind, and chains
  // of connections, with short ids equal to the names.
  std::string table = "setupTypeTable([\n\"Widget\",\n\"Relay\",\n\"WidgetX4\",\n])\nbd = Generated\n";
  // 60 is a multiple of 3, so indexes that wrap round with % n keep the type pattern: o59's Buddy
  // is o2, a WidgetX4 like itself.
  const int n = 60;
  for (int i = 0; i < n; ++i) {
    const int type = i % 3;
    table += "o" + std::to_string(i) + " = obj(" + std::to_string(type) + ", \"o" + std::to_string(i) + "\")\n";
  }
  for (int i = 0; i < n; ++i) {
    if (i % 3 == 1) continue;
    const std::string o = "o" + std::to_string(i);
    table += o + ".Speed = " + std::to_string(i) + ".25\n";
    table += o + ".Count = -" + std::to_string(i * 7) + "\n";
    table += o + ".Label = \"label " + std::to_string(i) + "\"\n";
    table += o + ".Caption = \"caption " + std::to_string(i) + "\"\n";
    table += o + ".Partner = o" + std::to_string((i * 5) % n) + "\n";
    table += o + ".Buddy = o" + std::to_string((i + 3) % n) + "\n";
    table += o + ".QueueType = " + (i % 2 ? "QUEUE" : "STACK") + "\n";
    table += o + ".Targets = \"{ o" + std::to_string((i + 1) % n) + " , o" + std::to_string((i + 2) % n) + " }\"\n";
    table += o + ".Gain" + std::to_string(i % 4) + " = ." + std::to_string(i) + "\n";
  }
  for (int i = 0; i + 1 < n; ++i) {
    // Signal and slot are chosen by class: widgets send changed and take Add, relays send out and
    // take In. The first line made is o0.connect("changed", o1, "In"), and the chain has 59
    // connections.
    const bool widgetSource = i % 3 != 1;
    const bool widgetTarget = (i + 1) % 3 != 1;
    table += "o" + std::to_string(i) + ".connect(\"" + (widgetSource ? "changed" : "out") + "\", o" +
             std::to_string(i + 1) + ", \"" + (widgetTarget ? "Add" : "In") + "\")\n";
  }
  VTEngine fromText;
  ASSERT_TRUE(parseTxt(fromText, table));
  VTEngine fromBinary;
  ASSERT_TRUE(parseBin(fromBinary, skelpack(table)));
  expectSameEngines(fromText, fromBinary);

  VTEngine tableText;
  ASSERT_TRUE(parseTxt(tableText, kTable));
  VTEngine tableBinary;
  ASSERT_TRUE(parseBin(tableBinary, skelpack(kTable)));
  // The relay is filed under its short id in one form and its name in the
  // other; everything else agrees.
  expectSameEngines(tableText, tableBinary);
}

TEST(SkeletonBinary, BadFilesAreRefused) {
  RvTools::SkeletonBinaryWriter w("T");
  w.object("Widget", "A");
  w.object("Relay", "R");
  w.beginProperties(0);
  w.textProperty("Speed", "2.5");
  w.objectProperty("Partner", 1);
  w.connection(1, "out", 0, "Add");
  std::vector<u8> good;
  std::string error;
  ASSERT_TRUE(w.finish(good, error));
  {
    VTEngine engine;
    ASSERT_TRUE(parseBin(engine, good));
  }
  // Every truncation.
  for (std::size_t length = 0; length < good.size(); ++length) {
    // The file ends with the 0xFFFF that closes the connection list, so a copy that lacks only its
    // last byte is incomplete too. Each cut gets a new engine, as a refused load can leave objects
    // behind.
    VTEngine engine(16);
    EXPECT_FALSE(parseBin(engine, std::vector<u8>(good.begin(), good.begin() + static_cast<long>(length)))) << length;
  }

  const auto build = [](auto&& fill) {
    RvTools::SkeletonBinaryWriter writer("T");
    fill(writer);
    std::vector<u8> bytes;
    std::string e;
    writer.finish(bytes, e);
    return bytes;
  };
  struct Bad {
    const char* what;
    std::vector<u8> bytes;
  };
  // The binary reader is stricter than the text reader about an unknown property, which the text
  // form ignores. The two raw cases fail in the dictionary: the first asks for string 5 when none
  // has been read, the second reads Widget as string 0 and object A, then asks for string 1.
  const Bad cases[] = {
      {"unknown class", build([](auto& x) { x.object("Nope", "n"); })},
      {"base-only class", build([](auto& x) { x.object("TestTimerBase", "n"); })},
      {"property block of a missing object",
       build([](auto& x) {
         x.object("Widget", "A");
         x.beginProperties(1);
       })},
      {"unknown property",
       build([](auto& x) {
         x.object("Widget", "A");
         x.beginProperties(0);
         x.textProperty("Nope", "1");
       })},
      {"connection from a missing object",
       build([](auto& x) {
         x.object("Widget", "A");
         x.connection(3, "changed", 0, "Add");
       })},
      {"connection to a missing object",
       build([](auto& x) {
         x.object("Widget", "A");
         x.connection(0, "changed", 7, "Add");
       })},
      // A dictionary index beyond the strings read so far.
      {"dictionary index", {0x01, 'T', 0x05, 0x00}},
      {"dictionary index after a new string",
       {0x01, 'T', 0xFF, 0xFF, 0x06, 'W', 'i', 'd', 'g', 'e', 't', 0x01, 'A', 0x01, 0x00}},
  };
  for (const Bad& c : cases) {
    VTEngine engine(16);
    EXPECT_FALSE(parseBin(engine, c.bytes)) << c.what;
  }
}

TEST(SkeletonBinary, MoreObjectsThanTheEngineHoldsAreRefused) {
  RvTools::SkeletonBinaryWriter w("T");
  for (s32 i = 0; i <= VTEngine::kMaxObjects; ++i) w.object("Lamp", "");
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(w.finish(bytes, error));
  VTEngine engine(16);
  EXPECT_FALSE(parseBin(engine, bytes));
  // The refused load keeps the objects created before the limit was hit; they are not rolled back,
  // so an engine need not be empty after a failed parse.
  EXPECT_EQ(engine.GetObjectCount(), VTEngine::kMaxObjects);
}

TEST(SkeletonText, BadFilesAreRefused) {
  // The unknown class Nope in the type table does no harm until an obj line uses it: the same head
  // loads at the end of this test. The table has two entries, so type numbers 0 and 1 are in range
  // and 2 is the first beyond it.
  const std::string head = "setupTypeTable([\n\"Widget\",\n\"Nope\",\n])\nA = obj(0, \"A\")\n";
  struct Bad {
    const char* what;
    std::string text;
  };
  // Each case but the unclosed table adds one faulty line to the head. The overlong line is a
  // comment, which shows that the length limit holds even for lines that would be ignored.
  const Bad cases[] = {
      {"unknown class", head + "B = obj(1, \"B\")\n"},
      {"type index out of range", head + "B = obj(2, \"B\")\n"},
      {"negative type index", head + "B = obj(-1, \"B\")\n"},
      {"type index not a number", head + "B = obj(x, \"B\")\n"},
      {"object line without a name", head + "B = obj(0,\n"},
      {"property of an unknown short id", head + "Z.Speed = 1\n"},
      {"property line without a value", head + "A.Speed =\n"},
      {"connection from an unknown short id", head + "Z.connect(\"changed\", A, \"Add\")\n"},
      {"connection to an unknown short id", head + "A.connect(\"changed\", Z, \"Add\")\n"},
      {"connection without a slot", head + "A.connect(\"changed\", A)\n"},
      {"id line without an id", head + "bd =\n"},
      {"type table not closed", "setupTypeTable([\n\"Widget\",\n"},
      {"line too long", head + "# " + std::string(20000, 'x') + "\n"},
  };
  for (const Bad& c : cases) {
    VTEngine engine(16);
    EXPECT_FALSE(parseTxt(engine, c.text)) << c.what;
  }
  // Lines of no known shape are ignored.
  VTEngine engine(16);
  // A.Unknown names a property that Widget lacks, which the text form passes over; a property of
  // an unknown short id, such as Z above, is refused instead.
  EXPECT_TRUE(parseTxt(engine, head + "import vt\nprint A\n  \t\n# A.Speed = 4\nA.Unknown = 1\n"));
  EXPECT_EQ(engine.GetObjectCount(), 1);
}

TEST(SkeletonText, SkelpackRefusesWhatTheReaderRefuses) {
  RvTools::RegistrySchema schema;
  std::vector<u8> bytes;
  std::string error;
  EXPECT_FALSE(RvTools::convertTextSkeleton("setupTypeTable([\n\"Nope\",\n])\nA = obj(0, \"A\")\n", schema, bytes,
                                            error));
  EXPECT_EQ(error, "line 4: unknown class Nope");
  EXPECT_FALSE(RvTools::convertTextSkeleton("A.Speed = 1\n", schema, bytes, error));
  EXPECT_EQ(error, "line 1: unknown short id A");
  EXPECT_FALSE(RvTools::convertTextSkeleton("setupTypeTable([\n", schema, bytes, error));
}
