// The GUI configuration serializer: each case is a small set of .cfg files
// in a memory file system; the objects the run creates are dumped as text
// (path, class, fields that differ from a new object's, references as
// their targets' paths) together with what the run logged.
#include "GUI/GUILog.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GuiTestClasses.h"

#include "rv/Config.h"
#include "rv/FileSystem.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using guitest::cTestNode;

namespace {

// One row of the table test. Only the first file is handed to Create; the others are reached
// through an Includes entry. The texts in messages are substrings, compared by position with the
// captured log, and their number must equal the serializer's error count, so a row that expects no
// errors needs an empty list.
struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // the first is read
  std::string objects;
  std::vector<std::string> messages;  // in order, each logged once
};

// Deletes what a run made, inline objects included, through the serializer's own object list. The
// objects are left to the caller after Create, so call this only after the last check that reads
// them, and never when the list holds an object that was not allocated on the heap.
void destroyAll(cConfigSerializer& serializer) {
  for (s32 i = 0; i < serializer.GetObjectCount(); ++i) {
    cObjectPtr object = serializer.GetObjectAt(i);
    object.Delete();
  }
}

// One byte over the 64 that the expected messages give as the limit. The parentheses matter: with
// braces, std::string would take 65 and 'n' as two characters.
const std::string kLong(65, 'n');
const std::string kLongConstant(65, 'c');

// A chain of 52 inline objects below "Deep": the 52nd one's path passes
// 256 bytes. The text and the objects the run keeps.
std::string chainText() {
  // Built from the inside out: this is the innermost object, and each pass wraps it in one more,
  // so 51 passes give 52 nested objects. A path has 4 bytes for "Deep" plus 5 for each ":Link":
  // the 51st object has 4 + 50 * 5 = 254 bytes, the 52nd 4 + 51 * 5 = 259, which is over 256.
  std::string text = "{ Class = cTestNode }";
  for (int i = 0; i < 51; ++i) text = "{ Class = cTestNode Link = " + text + " }";
  return "Deep = " + text + "\n";
}

// The dump expected for chainText: 51 lines, owner before child. The loop counts here and in
// chainText must change together, since both follow from the 256-byte limit.
std::string chainObjects() {
  std::string objects;
  std::string path = "Deep";
  for (int i = 0; i < 51; ++i) {
    // The last kept object (i = 50) shows no Link, because the object it would point to is the
    // refused one.
    objects += path + " cTestNode" + (i < 50 ? " Link=" + path + ":Link" : std::string()) + "\n";
    path += ":Link";
  }
  return objects;
}

// The expected dumps list an owner before its inline children, which are named by the field, and
// in arrays also by index, as in "Owner:Items:0". Leading colons in a reference climb levels:
// inside Root:Link, ":Peer" means Root:Peer and "::Other" the top-level Other. Root:Link is read
// before Peer is defined, so a reference may point forward. One that names nothing leaves a single
// field at its default but keeps a null slot in an array.
const std::vector<Case>& cases() {
  // Some results are not obvious from the input. Numbers too large for their field wrap: Short =
  // 70000 gives 70000 - 65536 = 4464 and Char = 300 gives 300 - 256 = 44. "Flag = yes" does not
  // set the flag, while "True" and 0x10 do. An entry such as "Link:Value = 7" reaches into the
  // child only when that child comes from a template; otherwise it is kept as a custom property.
  static const std::vector<Case> table = {
      {"TypeThroughAConstantClassLiterally",
       {{"gui/main.cfg",
         "Kind = cTestMid\n"
         "inf = replaced\n"
         "Ten = 10\n"
         "A = { Type = Kind Value = Ten }\n"
         "B = { Class = Kind }\n"
         "C = { Class = cTestNode Text = inf Scale = inf }\n"}},
       "A cTestMid Value=10\nC cTestNode Scale=inf Text=inf\n",
       {"gui/main.cfg: B: unknown class \"Kind\""}},
      {"ValuesOfEveryKind",
       {{"gui/main.cfg",
         "A = { Class = cTestNode Value = -0x10 Bits = 4294967295 Short = 70000 Char = 300 Flag = 0x10\n"
         "      Big = 9000000000 Scale = 2.5 Text = \"two words\" Tags = [ x y ] Setter = 7 Unknown = u }\n"
         "B = { Class = cTestNode Flag = yes Tags = one }\n"
         "C = { Class = cTestNode Flag = True }\n"}},
       "A cTestNode Value=-16 Bits=4294967295 Short=4464 Char=44 Flag=1 Scale=2.5 Big=9000000000 "
       "Text=two words Tags=[x y] Setter=7; Custom=Unknown=u\n"
       "B cTestNode Tags=[one]\nC cTestNode Flag=1\n",
       {}},
      {"TemplateChildEntries",
       {{"gui/main.cfg",
         "Templates = { Button = { Class = cTestNode Value = 1 Link = { Class = cTestNode Value = 2 } } }\n"
         "Ok = { Template = Button Link:Value = 7 Link:Odd = 8 Value = 3 }\n"
         "Plain = { Class = cTestNode Link:Value = 7 }\n"
         "Missing = { Template = NoSuch }\n"}},
       "Ok cTestNode Value=3 Link=Ok:Link\nOk:Link cTestNode Value=7 Custom=Link:Odd=8\n"
       "Plain cTestNode Custom=Link:Value=7\n",
       {"gui/main.cfg: Missing: names no template \"NoSuch\""}},
      {"ReferencesRelativeAndAbsolute",
       {{"gui/main.cfg",
         "Other = { Class = cTestNode Value = 9 }\n"
         "Root = { Class = cTestNode\n"
         "  Link = { Class = cTestNode Peer = \":Peer\" Link = \"::Other\" }\n"
         "  Peer = { Class = cTestNode Value = 2 } }\n"
         "Abs = { Class = cTestNode Link = \"Root:Peer\" Peer = \":Other\"\n"
         "        Items = [ { Class = cTestNode } Other Root ] Inputs = [ { Class = cTestLeaf } Other ] }\n"
         "Last = { Class = cTestLeaf }\n"
         "Late = { Class = cTestNode Link = Last Inputs = Last }\n"}},
       "Other cTestNode Value=9\nRoot cTestNode Link=Root:Link Peer=Root:Peer\n"
       "Root:Link cTestNode Link=Other Peer=Root:Peer\nRoot:Peer cTestNode Value=2\n"
       "Abs cTestNode Link=Root:Peer Peer=Other Items=[Abs:Items:0 Other Root] Inputs=[3 0]\n"
       "Abs:Items:0 cTestNode\nAbs:Inputs:0 cTestLeaf\nLast cTestLeaf\nLate cTestNode Link=Last Inputs=[3]\n",
       {"gui/main.cfg: Abs:Inputs: the reference \"Other\" names an object of another class"}},
      {"IncludesGetTheFolderOnce",
       {{"gui/main.cfg",
         "Includes = { a = \"inc.cfg\" b = \"gui/inc2.cfg\" }\n"
         "X = { Class = cTestNode Value = V Link = I2 }\n"},
        {"gui/inc.cfg", "V = 5\nI1 = { Class = cTestNode }\n"},
        {"gui/inc2.cfg", "I2 = { Class = cTestNode Link = I1 }\n"}},
       "I1 cTestNode\nI2 cTestNode Link=I1\nX cTestNode Value=5 Link=I2\n",
       {}},
      {"IncludeCycleRefused",
       {{"gui/main.cfg", "Includes = { a = \"loop.cfg\" }\nM = { Class = cTestNode }\n"},
        {"gui/loop.cfg", "Includes = { back = \"main.cfg\" }\nL = { Class = cTestNode }\n"}},
       "L cTestNode\nM cTestNode\n",
       {"gui/loop.cfg: back: refused: \"gui/main.cfg\" is already being read (an include cycle)"}},
      {"InlineNames",
       {{"gui/main.cfg",
         "Owner = { Class = cTestNode Link = { Class = cTestNode } Items = [ { Class = cTestNode } { Class = cTestMid } ] }\n"}},
       "Owner cTestNode Link=Owner:Link Items=[Owner:Items:0 Owner:Items:1]\nOwner:Link cTestNode\n"
       "Owner:Items:0 cTestNode\nOwner:Items:1 cTestMid\n",
       {}},
      {"BadNamesAndClassesAreSkipped",
       {{"gui/main.cfg",
         "A = { Class = NoSuch }\n"
         "N = { Value = 1 }\n"
         "I = { Class = cTestInput }\n" + kLong + " = { Class = cTestNode }\n" + kLongConstant +
             " = x\n"
             "Deep = { Class = cTestNode Link = { Class = cTestNode Value = 5 } }\n"
             "Z = { Class = cTestNode Link = { Class = cTestInput } }\n"}},
       "Deep cTestNode Link=Deep:Link\nDeep:Link cTestNode Value=5\nZ cTestNode\n",
       {"gui/main.cfg: A: unknown class \"NoSuch\"", "gui/main.cfg: N: names no class",
        "gui/main.cfg: I: the class \"cTestInput\" makes no objects",
        "gui/main.cfg: " + kLong + ": the name is longer than 64 bytes",
        "gui/main.cfg: " + kLongConstant + ": the constant's name is longer than 64 bytes",
        "gui/main.cfg: Z:Link: the class \"cTestInput\" makes no objects"}},
      {"PathsOver256BytesAreSkipped",
       {{"gui/main.cfg", chainText() + "R = { Class = cTestNode Link = \"" + std::string(257, 'r') +
                             "\" }\nIncludes = { far = \"" + std::string(260, 'f') + "\" }\n"}},
       chainObjects() + "R cTestNode\n",
       {"Link: the object's path is longer than 256 bytes", "gui/main.cfg: R:Link: the reference's path is longer",
        "gui/main.cfg: far: the include's path is longer than 256 bytes"}},
      {"IncludesThatCannotBeRead",
       {{"gui/main.cfg", "Includes = { a = \"nothere.cfg\" b = \"broken.cfg\" }\nY = { Class = cTestNode }\n"},
        {"gui/broken.cfg", "B = { Class = cTestNode\n"}},
       "Y cTestNode\n",
       {"gui/main.cfg: a: the include \"gui/nothere.cfg\" cannot be read: no such file",
        "gui/main.cfg: b: the include \"gui/broken.cfg\" cannot be read: gui/broken.cfg:"}},
      {"ArrayReferenceThatNamesNothingKeepsItsPlace",
       {{"gui/main.cfg",
         "T = { Class = cTestNode }\n"
         "A = { Class = cTestNode Items = [ Nothing T ] Link = Gone }\n"}},
       "T cTestNode\nA cTestNode Items=[null T]\n",
       {"gui/main.cfg: A:Items: the reference \"Nothing\" names no object",
        "gui/main.cfg: A:Link: the reference \"Gone\" names no object"}},
  };
  return table;
}

class ConfigSerializerCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConfigSerializerCases, CreatesTheObjectGraph) {
  const Case& c = GetParam();
  Rv::SimpleMemoryFileSystem fs;
  // The size is passed explicitly, and the strings belong to the test parameter, which outlives
  // the file system.
  for (const auto& [name, text] : c.files) fs.addFile(Rv::PureString(name.c_str()), text.data(), s32(text.size()));
  GUI::log_gui.setLevel(Rv::logNotice);
  rvtest::LogCapture log(GUI::log_gui);
  cConfigSerializer serializer;
  // The serializer gets a pointer to the file system, which is declared before it and so is
  // destroyed after it.
  serializer.SetFileSystem(&fs);
  serializer.Create(Rv::PureString(c.files[0].first.c_str()));
  EXPECT_EQ(guitest::DumpObjects(serializer), c.objects);
  // Fatal on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(log.messages.size(), c.messages.size()) << ::testing::PrintToString(log.messages);
  for (std::size_t i = 0; i < c.messages.size(); ++i) {
    // A substring is enough, so rows can leave out long paths or the parser's own wording, as the
    // broken include's row does by ending at "gui/broken.cfg:".
    EXPECT_NE(log.messages[i].find(c.messages[i]), std::string::npos) << log.messages[i];
  }
  EXPECT_EQ(serializer.GetErrorCount(), s32(c.messages.size()));
  destroyAll(serializer);
}

// The row's name becomes the test's name, so it must be unique in the table and use only letters,
// digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Rows, ConfigSerializerCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The caller supplies the root object, and the first definition outside Templates fills it. The
// object stays a cTestNode although both the template and the definition say cTestMid, takes Value
// = 4 from the template, and "Later" is not created.
TEST(ConfigSerializer, RootFilledFromTheFirstDefinitionOnly) {
  Rv::Config tree;
  Rv::TextFileMessages messages;
  ASSERT_TRUE(tree.load(Rv::PureString("Templates = { T = { Class = cTestMid Value = 4 } }\n"
                                       "Root = { Template = T Class = cTestMid Link = { Class = cTestNode } }\n"
                                       "Later = { Class = cTestNode }\n"),
                        messages));
  // The root lives on the stack, so destroyAll must not be used in this test.
  cTestNode root;
  cConfigSerializer serializer;
  serializer.SerializeRoot(tree, cObjectPtr(&root, &cTestNode::s_ClassRTI));
  EXPECT_EQ(guitest::DumpObjects(serializer), "Root cTestNode Value=4 Link=Root:Link\nRoot:Link cTestNode\n");
  // The inline child appears in the dump but not in this count, which covers the root alone.
  ASSERT_EQ(serializer.GetCreatedCount(), 1);
  EXPECT_EQ(serializer.GetCreatedObject(0).m_Object, &root);
  // The child is the one object the run allocated, and the root's destructor is not relied on to
  // free it.
  delete root.m_Link;
}

// Creates "m.cfg" of the file system with the loader installed.
void createWithLoader(cGUIConfigLoader& loader, Rv::SimpleMemoryFileSystem& fs, cConfigSerializer& serializer) {
  gGUIConfigLoader = &loader;
  serializer.SetFileSystem(&fs);
  serializer.Create(Rv::PureString("m.cfg"));
  // The loader is a local of the calling test, so the global pointer must not outlive the run.
  gGUIConfigLoader = nullptr;
}

TEST(ConfigSerializer, TheInstalledLoaderReadsTheFiles) {
  // Both overrides count and then forward to the default loader, so the run itself behaves as
  // usual.
  struct CountingLoader : cGUIDefaultConfigLoader {
    s32 TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs) override {
      ++loads;
      return cGUIDefaultConfigLoader::TryLoadConfig(path, out, fs);
    }
    void ReleaseConfig(Rv::Config& config) override {
      ++releases;
      cGUIDefaultConfigLoader::ReleaseConfig(config);
    }
    int loads = 0;
    int releases = 0;
  } loader;
  Rv::SimpleMemoryFileSystem fs;
  const std::string main = "Includes = { a = x.cfg }\n";
  const std::string x = "X = { Class = cTestNode }\n";
  fs.addFile(Rv::PureString("m.cfg"), main.data(), s32(main.size()));
  fs.addFile(Rv::PureString("x.cfg"), x.data(), s32(x.size()));
  cConfigSerializer serializer;
  createWithLoader(loader, fs, serializer);
  EXPECT_EQ(serializer.GetCreatedCount(), 1);
  // One load for m.cfg and one for the included x.cfg; the equal number of releases shows that
  // each tree goes back to the loader it came from.
  EXPECT_EQ(loader.loads, 2);
  EXPECT_EQ(loader.releases, 2);
  destroyAll(serializer);
}

// A loader whose parser reports messages (code 2): the run logs them with
// the file and the entry, and goes on.
TEST(ConfigSerializer, ParseMessagesAreLogged) {
  struct ComplainingLoader : cGUIDefaultConfigLoader {
    s32 TryLoadConfig(const Rv::PureString& path, Rv::Config*& out, Rv::FileSystem* fs) override {
      // Only the include is faked; m.cfg still goes through the default loader. Neither file has a
      // folder, so the path arrives as the bare name.
      if (path == Rv::PureString("noisy.cfg")) {
        // No tree comes with code 2 here, so the run has to carry on without one: X must still be
        // created and a single message logged.
        out = nullptr;
        return 2;
      }
      return cGUIDefaultConfigLoader::TryLoadConfig(path, out, fs);
    }
    Rv::PureString LastMessages() const override { return Rv::PureString("noisy.cfg:3: a stray brace"); }
  } loader;
  Rv::SimpleMemoryFileSystem fs;
  const std::string main = "Includes = { a = noisy.cfg }\nX = { Class = cTestNode }\n";
  fs.addFile(Rv::PureString("m.cfg"), main.data(), s32(main.size()));
  rvtest::LogCapture log(GUI::log_gui);
  cConfigSerializer serializer;
  createWithLoader(loader, fs, serializer);
  EXPECT_EQ(serializer.GetCreatedCount(), 1);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("m.cfg: a: the include \"noisy.cfg\" reported messages: noisy.cfg:3: a stray brace"),
            std::string::npos)
      << log.messages[0];
  destroyAll(serializer);
}

// The default loader's contract: 0 with a tree that the caller must release, or 1 with a null
// tree, for a missing file as well as for one that does not parse.
TEST(ConfigSerializer, LoaderCodes) {
  Rv::SimpleMemoryFileSystem fs;
  const std::string good = "A = 1\n";
  const std::string bad = "A = {\n";
  fs.addFile(Rv::PureString("good.cfg"), good.data(), s32(good.size()));
  fs.addFile(Rv::PureString("bad.cfg"), bad.data(), s32(bad.size()));
  cGUIDefaultConfigLoader loader;
  // A non-null start value that is never dereferenced. It lets the first null check show that a
  // failed load clears the pointer; starting from null, the check would pass even if the loader
  // left it alone.
  Rv::Config* config = reinterpret_cast<Rv::Config*>(&fs);
  EXPECT_EQ(loader.TryLoadConfig(Rv::PureString("none.cfg"), config, &fs), 1);
  EXPECT_EQ(config, nullptr);
  EXPECT_EQ(loader.TryLoadConfig(Rv::PureString("bad.cfg"), config, &fs), 1);
  EXPECT_EQ(config, nullptr);
  // Built from pointer and length, so the text needs no terminator. The message has to name the
  // file that failed.
  EXPECT_NE(std::string(loader.LastMessages().data(), std::size_t(loader.LastMessages().length())).find("bad.cfg:"),
            std::string::npos);
  // Fatal, like the next check, because the lines below dereference the tree.
  ASSERT_EQ(loader.TryLoadConfig(Rv::PureString("good.cfg"), config, &fs), 0);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->find(Rv::PureString("A"))->string(), Rv::PureString("1"));
  loader.ReleaseConfig(*config);
}

}  // namespace
