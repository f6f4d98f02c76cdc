// Configuration files: the statement forms and operators against a dump of
// the resulting tree, every error with its "file:line: " form, lookups,
// value semantics and loading through a file system.
#include "rv/Config.h"
#include "rv/ErrorHandler.h"
#include "rv/FileSystem.h"
#include "rv/MemoryInputStream.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Copies by length, not up to a terminator. Null and empty strings both become "", so a dump
// cannot tell them apart.
std::string str(const Rv::PureString& s) { return s.isNull() ? std::string() : std::string(s.data(), std::size_t(s.length())); }

// Declared ahead because the two dump overloads call each other: a struct holds values, and a
// value may hold a struct.
std::string dump(const Rv::ConfigValue& value);

// Writes members in stored order, so the expected trees also pin down the order in which names
// were added.
std::string dump(const Rv::Config& config) {
  std::string out = "{";
  for (const Rv::ConfigNode& node : config) {
    // The opening brace alone has size 1; a larger size means a member was already written and
    // needs a space after it.
    if (out.size() > 1) out += ' ';
    out += str(node.name) + "=" + dump(node.value);
  }
  return out + "}";
}

// Renders a value so that its kind shows: strings in quotes, arrays in brackets, structs in braces
// and none as a bare word. The string "none" therefore differs from a value that is none.
std::string dump(const Rv::ConfigValue& value) {
  switch (value.kind()) {
    case Rv::ConfigValue::kString: {
      std::string out = "\"";
      for (char c : str(value.string())) {
        if (c == '\n') {
          // A line feed becomes a backslash and an n, which keeps the dump on one line.
          out += "\\n";
        } else if (c < 32 || c == '"' || c == '\\') {
          char hex[8];
          // The cast to unsigned char keeps the result to two digits; a negative char would
          // otherwise widen to eight. A backslash comes out as \x5c, four characters that fit the
          // buffer with their terminator.
          std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
          out += hex;
        } else {
          out += c;
        }
      }
      return out + "\"";
    }
    case Rv::ConfigValue::kStruct:
      return dump(*value.structure());
    case Rv::ConfigValue::kArray: {
      std::string out = "[";
      for (s32 i = 0; i < value.count(); ++i) out += (i ? " " : "") + dump(value[i]);
      return out + "]";
    }
    default:
      return "none";
  }
}

// What a test can see of one load: the return value, the dumped tree and the collected messages.
struct Loaded {
  bool ok;
  std::string tree;
  std::string messages;
};

// Loads into a new Config, so cases do not affect each other. The tree is dumped after a failure
// too, which lets the error tests check that nothing was left in it.
Loaded load(const std::string& text, const char* file = "f.cfg") {
  Rv::Config config;
  Rv::TextFileMessages messages(file);
  const bool ok = config.load(Rv::PureString(text.data(), s32(text.size())), messages);
  return {ok, dump(config), str(messages.text())};
}

}  // namespace

TEST(Config, StatementsAndOperators) {
  struct Case {
    const char* text;
    const char* tree;
  };
  // Assigning a struct with = merges it into the old one, keeping x when only y is given, while :=
  // replaces the whole value. += turns a single value into an array, and -= removes the first
  // equal element, so [1 2 1] less 1 is [2 1]. Removing a whole value leaves the name with none,
  // but -= on an unknown name does not create it. An index past the end fills the gap with none,
  // and a plain value becomes element 0.
  const Case cases[] = {
      {"a = 1\na := 2", "{a=\"2\"}"},
      {"b = [1 2]\nb += 3", "{b=[\"1\" \"2\" \"3\"]}"},
      {"b = [1 2]\nb += 3\nb -= 2", "{b=[\"1\" \"3\"]}"},
      {"s = { x = 1 y = 2 }\ns = { y = 3 }", "{s={x=\"1\" y=\"3\"}}"},
      {"s = { x = 1 y = 2 }\ns := { y = 3 }", "{s={y=\"3\"}}"},
      {"c[2] = 5", "{c=[none none \"5\"]}"},
      {"p.q.r = 1", "{p={q={r=\"1\"}}}"},
      {"e = \"a\\x41\\n\"", "{e=\"aA\\n\"}"},
      {"s = { }", "{s=none}"},
      // Further forms of the same operators.
      {"d += 4", "{d=\"4\"}"},
      {"d = 1\nd += [2 3]\nd += { k = v }", "{d=[\"1\" \"2\" \"3\" {k=\"v\"}]}"},
      {"a = x\na -= x\nb = x\nb -= [x]\nc = x\nc -= y", "{a=none b=none c=\"x\"}"},
      {"a -= x", "{}"},
      {"s = { k = 1 }\ns -= { k = 1 }", "{s=none}"},
      {"b = [1 2 1]\nb -= 1", "{b=[\"2\" \"1\"]}"},
      {"c = x\nc[2] = y", "{c=[\"x\" none \"y\"]}"},
      {"c[] = x", "{c=[\"x\"]}"},
      {"c[1].k = v", "{c=[none {k=\"v\"}]}"},
      {"s = { l = [1] n = 1 }\ns = { l += 2 n := 3 m = 4 }", "{s={l=[\"1\" \"2\"] n=\"3\" m=\"4\"}}"},
      {"s = { a = 1 }\ns = { }", "{s={a=\"1\"}}"},
      {"t = 1\nt = { }", "{t=none}"},
      {"t = 1\nt = { u = 2 }", "{t={u=\"2\"}}"},
      {"s.a = 1\ns.b = 2\ns.a = 3", "{s={a=\"3\" b=\"2\"}}"},
      {"a = [[1 2] [] \"x y\"]", "{a=[[\"1\" \"2\"] [] \"x y\"]}"},
      {"w = -1.5\nh = 0x10\nn:s_1 = /a\\b|%*@+", "{w=\"-1.5\" h=\"0x10\" n:s_1=\"/a\\x5cb|%*@+\"}"},
      {"q = \"say \\\"hi\\\" \\\\\"", "{q=\"say \\x22hi\\x22 \\x5c\"}"},
      {"# leading comment\na = 1 # trailing\n\n  b=2\r\n\t", "{a=\"1\" b=\"2\"}"},
      {"a = # between\n  [1 # inside\n 2]", "{a=[\"1\" \"2\"]}"},
      {"s = { a = 1 }\ns.b = 2", "{s={a=\"1\" b=\"2\"}}"},
      {"", "{}"},
  };
  for (const Case& c : cases) {
    const Loaded result = load(c.text);
    EXPECT_TRUE(result.ok) << c.text << "\n" << result.messages;
    EXPECT_EQ(result.tree, c.tree) << c.text;
    // A successful load must also be silent.
    EXPECT_EQ(result.messages, "") << c.text;
  }
}

TEST(Config, ErrorsFailTheLoad) {
  struct Case {
    const char* text;
    const char* messages;
  };
  // The line is the one the parser had reached when it gave up: the unclosed struct over two lines
  // is reported at 2. One mistake can give two messages, as in "a ; b = 1", where the missing
  // operator is followed by a general syntax error.
  const Case cases[] = {
      {"q = \"\\q\"", "f.cfg:1: unknown escape sequence\n"},
      {"t = ?", "f.cfg:1: value expected\n"},
      {"t =", "f.cfg:1: value expected\n"},
      {"h = \"\\x4g\"", "f.cfg:1: bad hex escape sequence\n"},
      {"h = \"\\x4\"", "f.cfg:1: bad hex escape sequence\n"},
      {"u = \"abc", "f.cfg:1: \" expected\n"},
      {"u = \"abc\\", "f.cfg:1: character expected after '\\'\n"},
      {"a = [1 2", "f.cfg:1: ']' expected\n"},
      {"a = 1\na += [1 2", "f.cfg:2: ']' expected\n"},
      {"s = {\n a = 1", "f.cfg:2: '}' expected\n"},
      {"s = { a = 1 ? }", "f.cfg:1: '}' expected\n"},
      {"a = 1\nb", "f.cfg:2: '=' or ':=' or '+=' or '-=' expected\n"},
      {"a ; b = 1", "f.cfg:1: '=' or ':=' or '+=' or '-=' expected\nf.cfg:1: syntax error\n"},
      {"= 5", "f.cfg:1: syntax error\n"},
      {"c[2 = 5", "f.cfg:1: syntax error\n"},
      {"c[2", "f.cfg:1: syntax error\n"},
      {"c[99999999999] = 1", "f.cfg:1: index too large\n"},
      {"a = 1\na.b = 2", "f.cfg:2: a is not a struct\n"},
      // Line feeds in comments, blank lines and quoted strings are counted.
      {"a = 1\n# comment\nb = \"x\ny\"\n\nc = ?", "f.cfg:6: value expected\n"},
      // Good statements before the error do not save the load.
      {"a = 1\nb = 2\nc = \"\\q\"", "f.cfg:3: unknown escape sequence\n"},
  };
  for (const Case& c : cases) {
    const Loaded result = load(c.text);
    EXPECT_FALSE(result.ok) << c.text;
    // The tree must be empty even where earlier statements were good, so a caller never sees half
    // a file.
    EXPECT_EQ(result.tree, "{}") << c.text;
    EXPECT_EQ(result.messages, c.messages) << c.text;
  }

  // The message form: file name, line, a space, the message, a line feed.
  EXPECT_EQ(load("a = 1\nb = 2\nc = \"\\q\"", "g.cfg").messages, "g.cfg:3: unknown escape sequence\n");

  // A failed load clears what earlier loads put into the tree, and the
  // messages keep what came before.
  Rv::Config config;
  // One message object serves several loads; its file name only supplies the prefix, so it must be
  // set before the load it belongs to.
  Rv::TextFileMessages messages("one.cfg");
  ASSERT_TRUE(config.load("keep = 1", messages));
  messages.setFileName("two.cfg");
  EXPECT_FALSE(config.load("more = 2\nbad = ?", messages));
  EXPECT_EQ(config.count(), 0);
  EXPECT_EQ(str(messages.text()), "two.cfg:2: value expected\n");
  // destroy() drops the text, the file name and the line together.
  messages.destroy();
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(messages.fileName().isNull());
  EXPECT_EQ(messages.line(), 0);
}

TEST(Config, DeepNestingIsRefused) {
  // Nests far beyond the limit in three ways: braces, brackets and dotted names. The first two
  // texts are never closed, so the expected message also shows that depth is checked before the
  // missing closing character is noticed.
  const int n = 100000;
  std::string braces = "a = ";
  for (int i = 0; i < n; ++i) braces += "{ b = ";
  std::string brackets = "a = " + std::string(n, '[');
  std::string dotted = "a";
  for (int i = 0; i < n; ++i) dotted += ".a";
  dotted += " = 1";
  for (const std::string* text : {&braces, &brackets, &dotted}) {
    const Loaded result = load(*text);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.messages, "f.cfg:1: nesting too deep\n");
  }

  // Indexed statements may not fill memory with none elements.
  std::string spread;
  // Each line asks for 65536 elements. Sixteen of them, 1048576 in total, are accepted and the
  // 17th is refused, so the limit counts over the whole load and not per array.
  for (int i = 0; i < 100; ++i) spread += "a" + std::to_string(i) + "[65535] = 1\n";
  const Loaded filled = load(spread);
  EXPECT_FALSE(filled.ok);
  EXPECT_EQ(filled.messages, "f.cfg:17: index too large\n");

  // The limit itself is allowed; one more level is not.
  auto nested = [](int levels) {
    std::string text = "a = ";
    for (int i = 0; i < levels; ++i) text += "{ b = ";
    text += "1";
    for (int i = 0; i < levels; ++i) text += " }";
    return text;
  };
  EXPECT_TRUE(load(nested(Rv::Config::kMaxDepth)).ok);
  EXPECT_FALSE(load(nested(Rv::Config::kMaxDepth + 1)).ok);
}

TEST(Config, LookupsAndConversions) {
  Rv::Config config;
  Rv::TextFileMessages messages("f.cfg");
  ASSERT_TRUE(config.load("s = { x = 1 }\nf = 2.5\ni = -7\nl = [1 2]\nt = text", messages));

  // Constness picks the overload: the const lookups return null for an unknown name, while the
  // non-const index used further down adds it.
  const Rv::Config& constant = config;
  ASSERT_NE(constant.findConfigValue("s.x"), nullptr);
  EXPECT_EQ(str(constant.findConfigValue("s.x")->string()), "1");
  EXPECT_EQ(constant.findConfigValue("s.missing"), nullptr);
  EXPECT_EQ(constant.findConfigValue("missing.x"), nullptr);
  // f holds a string, so a path that goes on through it finds nothing; it is not an error.
  EXPECT_EQ(constant.findConfigValue("f.x"), nullptr);
  // The failed lookups must not have added "missing" or anything else to the tree.
  EXPECT_EQ(dump(config), "{s={x=\"1\"} f=\"2.5\" i=\"-7\" l=[\"1\" \"2\"] t=\"text\"}");
  EXPECT_EQ(constant["nothing"], nullptr);
  EXPECT_EQ(config.count(), 5);

  f32 f = 0;
  s32 i = 0;
  config.getl("f", f);
  config.getl("i", i);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(i, -7);
  // getl leaves the variable alone when the name is unknown or the value is a struct, so callers
  // can set a default first. The 9 shows that neither call wrote to it.
  f = 9;
  config.getl("missing", f);
  config.getl("s", f);
  EXPECT_EQ(f, 9);

  // The read-only index: a value is its own element 0, and anything past the
  // end is none.
  const Rv::ConfigValue& list = *constant["l"];
  const Rv::ConfigValue& text = *constant["t"];
  EXPECT_EQ(str(list[1].string()), "2");
  EXPECT_TRUE(list[2].isNone());
  EXPECT_TRUE(list[1000].isNone());
  // Compares addresses: element 0 of a plain value is that value, not a copy.
  EXPECT_EQ(&text[0], &text);
  EXPECT_TRUE(text[1].isNone());

  // The modifying forms add.
  config["n"][1].setString("x");
  EXPECT_EQ(dump(config["n"]), "[none \"x\"]");
  EXPECT_EQ(dump(config.subConfig("s")), "{x=\"1\"}");
  config.subConfig("new")["k"].setString("v");
  // t held a string; asking for it as a struct discards the text and leaves an empty struct,
  // dumped as {} and not as none.
  config.subConfig("t");
  EXPECT_EQ(dump(config), "{s={x=\"1\"} f=\"2.5\" i=\"-7\" l=[\"1\" \"2\"] t={} n=[none \"x\"] new={k=\"v\"}}");
}

TEST(Config, ValueSemantics) {
  Rv::Config a;
  Rv::Config b;
  Rv::TextFileMessages messages("f.cfg");
  ASSERT_TRUE(a.load("s = { x = 1 y = [1 2] }\ne = \"\"", messages));
  ASSERT_TRUE(b.load("s = { x = 1 y = [1 2] }\ne = \"\"", messages));
  // The two trees were loaded separately, so equality goes by contents.
  EXPECT_TRUE(a == b);

  // A deep copy: changing it leaves the original.
  Rv::ConfigValue copy = a["s"];
  EXPECT_TRUE(copy == a["s"]);
  (*copy.structure())["y"][0].setString("9");
  EXPECT_FALSE(copy == a["s"]);
  EXPECT_EQ(dump(a["s"]), "{x=\"1\" y=[\"1\" \"2\"]}");

  // Member order counts; so do kinds; empty and null strings differ.
  Rv::Config c;
  ASSERT_TRUE(c.load("s = { y = [1 2] x = 1 }", messages));
  // The same members in another order are not equal.
  EXPECT_FALSE(a["s"] == c["s"]);
  EXPECT_FALSE(Rv::ConfigValue("1") == a["s"]);
  EXPECT_TRUE(Rv::ConfigValue() == Rv::ConfigValue());
  EXPECT_TRUE(a["e"] == Rv::ConfigValue(""));
  // Checked with == because a dump shows null and empty strings alike.
  EXPECT_FALSE(a["e"] == Rv::ConfigValue(Rv::PureString()));

  Rv::ConfigValue v("x");
  // A single value becomes element 0 of the new array; none becomes an array with no elements.
  v.convertToArray();
  EXPECT_EQ(dump(v), "[\"x\"]");
  Rv::ConfigValue none;
  none.convertToArray();
  EXPECT_EQ(dump(none), "[]");

  // The operators on a value of their own.
  Rv::ConfigValue w;
  Rv::ConstString text("[1 2] rest");
  EXPECT_TRUE(w.set(text, messages));
  // set() consumes the text it parses and leaves the rest, here from the space on, for the caller
  // to go on with.
  EXPECT_EQ(str(text), " rest");
  Rv::ConstString more("3");
  EXPECT_TRUE(w.add(more, messages));
  EXPECT_EQ(dump(w), "[\"1\" \"2\" \"3\"]");
  Rv::ConstString bad("\"\\q\"");
  EXPECT_FALSE(w.set(bad, messages));
  // A failed set() does not keep the old value: the array of three is gone.
  EXPECT_TRUE(w.isNone());
}

namespace {

// A file system over named texts.
class TextFileSystem : public Rv::FileSystem {
 public:
  // Whole path to contents. Paths are compared as plain strings, with no notion of directories.
  std::map<std::string, std::string> files;
  std::string unopenable;  // exists, but eopen and open fail
  s64 sizeBonus = 0;       // added to the reported sizes
  // Raised by eopen() and lowered by close(). Anything but 0 after a load means that a stream was
  // not given back.
  int openStreams = 0;

  void setNMaxOpenedFiles(s32) override {}
  s32 getFileList(const Rv::PureString&, Rv::DynamicArray<Rv::String>&, s32) override { return 0; }
  // The size can be made to disagree with the contents through sizeBonus; a missing file reports 0
  // whatever the bonus.
  void getInformation(const Rv::PureString& name, Rv::FileSystemEntryInformation& information) override {
    auto it = files.find(str(name));
    information.exists = it != files.end() ? 1 : 0;
    information.size = it != files.end() ? s64(it->second.size()) + sizeBonus : 0;
  }
  bool exists(const Rv::PureString& name) override { return files.count(str(name)) != 0; }
  // The sense is reversed against exists(): 0 means that the file is there.
  s32 eexists(const Rv::PureString& name) override { return exists(name) ? 0 : 1; }
  // Adds error reporting to eopen(). With a handler that throws, the return after a failure is not
  // reached.
  Rv::InputStream* open(const Rv::PureString& name) override {
    Rv::InputStream* stream = eopen(name);
    if (!stream) errorHandler()->fail(Rv::SysError(Rv::SysError::NotFound, 0), "cannot open");
    return stream;
  }
  Rv::InputStream* eopen(const Rv::PureString& name) override {
    auto it = files.find(str(name));
    if (it == files.end() || it->first == unopenable) return nullptr;
    // Counted only once the open can no longer be refused, so a failed open needs no close().
    ++openStreams;
    auto* stream = new Rv::MemoryInputStream(it->second.data(), s32(it->second.size()));
    // Passes on the handler of the file system, so that read errors on the stream are reported in
    // the same place as failed opens.
    stream->setErrorHandler(errorHandler());
    return stream;
  }
  // Must be called once for each stream from eopen() or open(), as it also deletes the stream.
  void close(Rv::InputStream* stream) override {
    --openStreams;
    delete stream;
  }
  void destroy() override {}
  void closeCached() override {}
};

}  // namespace

TEST(Config, LoadingFiles) {
  TextFileSystem fs;
  fs.files["cfg/good.cfg"] = "a = 1\nb = [x y]\n";
  fs.files["cfg/bad.cfg"] = "a = 1\nb = ?\n";
  fs.files["cfg/locked.cfg"] = "a = 1";
  fs.unopenable = "cfg/locked.cfg";
  fs.setErrorHandler(&Rv::throwingErrorHandler);

  Rv::Config config;
  Rv::TextFileMessages messages;
  EXPECT_TRUE(config.loadFromFile("cfg/good.cfg", messages, &fs));
  EXPECT_EQ(dump(config), "{a=\"1\" b=[\"x\" \"y\"]}");
  EXPECT_FALSE(config.loadFromFile("cfg/bad.cfg", messages, &fs));
  // messages was made without a file name, so the prefix comes from the path given to the load.
  EXPECT_EQ(str(messages.text()), "cfg/bad.cfg:2: value expected\n");
  EXPECT_EQ(fs.openStreams, 0);

  // The e-forms report file errors without a line.
  struct Case {
    const char* path;
    s64 sizeBonus;
    const char* message;
  };
  // good.cfg holds 16 bytes. Reporting 5 more makes the read run short, and adding kMaxFileSize
  // takes the reported size 16 bytes over the limit. The locked file has a size but cannot be
  // opened.
  const Case cases[] = {
      {"cfg/missing.cfg", 0, "cfg/missing.cfg: cannot get size of file\n"},
      {"cfg/locked.cfg", 0, "cfg/locked.cfg: cannot open file\n"},
      {"cfg/good.cfg", 5, "cfg/good.cfg: cannot read file\n"},
      {"cfg/good.cfg", Rv::Config::kMaxFileSize, "cfg/good.cfg: file too large\n"},
  };
  for (const Case& c : cases) {
    fs.sizeBonus = c.sizeBonus;
    Rv::TextFileMessages m;
    // The handler of fs throws, so a plain false also shows that the e-form did not report through
    // it.
    EXPECT_FALSE(config.eloadFromFile(c.path, m, &fs)) << c.path;
    EXPECT_EQ(str(m.text()), c.message);
    EXPECT_EQ(fs.openStreams, 0);
  }
  fs.sizeBonus = 0;
  Rv::TextFileMessages m;
  Rv::Config fresh;
  EXPECT_TRUE(fresh.eloadFromFile("cfg/good.cfg", m, &fs));
  EXPECT_EQ(dump(fresh), "{a=\"1\" b=[\"x\" \"y\"]}");

  // Without the e, failures go to the error handler, and the stream is
  // given back while the error unwinds.
  for (s64 bonus : {s64(0), s64(5)}) {
    fs.sizeBonus = bonus;
    // Bonus 0 takes the file that fails to open; bonus 5 takes one that opens and then runs short,
    // which is the case where a stream has to be closed during unwinding.
    const char* path = bonus ? "cfg/good.cfg" : "cfg/locked.cfg";
    EXPECT_THROW(config.loadFromFile(path, messages, &fs), Rv::LoadError) << path;
    EXPECT_EQ(fs.openStreams, 0);
  }

  // The global file system when none is given.
  fs.sizeBonus = 0;
  // fs is local to this test, so the global pointer must be put back before it goes out of scope.
  Rv::FileSystem* const previous = Rv::fileSystem;
  Rv::fileSystem = &fs;
  Rv::Config global;
  EXPECT_TRUE(global.loadFromFile("cfg/good.cfg", messages));
  Rv::fileSystem = previous;
  EXPECT_EQ(global.count(), 2);
}
