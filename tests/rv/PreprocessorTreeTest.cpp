// The preprocessor tree: resolving known names against unifdef -b on
// generated sources, line numbers, comments and strings, blocks that are
// never evaluated, parse errors, simplification and editing.
#include "rv/PreprocessorTree.h"

#include "support/Command.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns a null string into an empty one, so the text comparisons here can't tell the two apart.
std::string str(const Rv::PureString& s) { return s.isNull() ? std::string() : std::string(s.data(), std::size_t(s.length())); }

// Passes the length explicitly. The result refers to the characters of s, so s has to stay alive
// and unchanged while the view is in use.
Rv::PureString view(const std::string& s) { return Rv::PureString(s.data(), s32(s.size())); }

std::string text(const Rv::CppTree& tree) {
  Rv::String out;
  tree.get(out);
  return str(out);
}

using Names = std::vector<std::pair<const char*, bool>>;

// The names the effect compiler resolves (a subset of them).
const Names kPlatform = {{"RV_GLSL", true}, {"RV_OPENGL_ES", true}, {"RV_XBOX360", false}, {"RV_D3D11", false}};

// Runs the whole chain: parse, one resolving pass for each name in list order, an optional
// simplify, then writing the tree back as text. Parsing is checked with EXPECT because gtest's
// ASSERT macros can't be used in a function that returns a value; after a failed parse the chain
// still runs on, with the parser's messages attached to the failure.
std::string resolved(const std::string& source, const Names& names, bool keepLines, bool simplify = true) {
  Rv::CppTree tree;
  Rv::TextFileMessages messages("t.fx");
  EXPECT_TRUE(tree.parse(view(source), messages)) << str(messages.text());
  for (const auto& [name, defined] : names) tree.resolve_asDefUndef(name, defined, keepLines);
  if (simplify) tree.simplify();
  return text(tree);
}

// Effect-like sources made of conditional blocks with the names above and
// an unknown one, comments, strings and other directives.
class SourceGenerator {
 public:
  // The seed fixes the random sequence, but the standard leaves both the distribution's algorithm
  // and the order of some calls below to the implementation. A seed may therefore give different
  // sources on different toolchains; no test relies on a particular one.
  explicit SourceGenerator(unsigned seed) : m_random(seed) {}

  // Starts at nesting depth 0 with one to eight items, each of them a plain line or a complete
  // conditional block.
  std::string source() {
    std::string out;
    lines(out, 0, 8);
    return out;
  }

 private:
  // Both bounds of the distribution are inclusive, so the result lies in 0 to n - 1 and n has to
  // be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  // Counts up through the whole source, so numbered lines differ from each other and a wrongly
  // kept or dropped one shows up in the comparison.
  std::string number() { return std::to_string(++m_counter); }
  // Two times in three there is no indentation; otherwise it is one to three spaces or one to
  // three tabs, never a mix.
  std::string indent() { return pick(3) == 0 ? std::string(std::size_t(pick(3) + 1), pick(2) ? ' ' : '\t') : ""; }
  // Picks 3 to 5 share the default, so half of the directives end without anything after them.
  std::string trailing() {
    switch (pick(6)) {
      case 0: return " // " + number();
      case 1: return " /* " + number() + " */";
      case 2: return "\t";
      default: return "";
    }
  }
  // RV_UNKNOWN is missing from kPlatform, so its conditionals have to survive resolving. The
  // argument of pick must equal the number of names in the array.
  std::string name() {
    static const char* const names[] = {"RV_GLSL", "RV_OPENGL_ES", "RV_XBOX360", "RV_D3D11", "RV_UNKNOWN"};
    return names[pick(5)];
  }

  void line(std::string& out) {
    switch (pick(8)) {
      case 0: out += "// line " + number() + "\n"; break;
      case 1: out += "/* block\n   comment " + number() + " */ float f" + number() + ";\n"; break;
      // The comment opener sits inside a string. A parser that didn't track strings would take the
      // following lines, directives included, for a comment.
      case 2: out += "const char* s" + number() + " = \"/* not a comment\";\n"; break;
      case 3: out += indent() + "#define X" + number() + " 1\n"; break;
      case 4: out += "\n"; break;
      case 5: out += "#pragma optimize(on)\n"; break;
      default: out += "vec4 v" + number() + " = vec4(" + number() + ".0); /* c */\n"; break;
    }
  }

  // Writes a balanced block: an opening directive, a body, perhaps an #elif part, perhaps an #else
  // part, and the #endif. The indentation is drawn once and shared by the directives of the block,
  // while the bodies draw their own.
  void block(std::string& out, int depth) {
    const std::string in = indent();
    // About one block in six opens with an #if, which resolving has to leave standing while still
    // working on the blocks nested in it.
    if (pick(6) == 0) {
      out += in + "#if OTHER_B > " + number() + trailing() + "\n";
    } else {
      out += in + (pick(2) ? "#ifdef " : "#ifndef ") + name() + trailing() + "\n";
    }
    lines(out, depth + 1, 3);
    // An #elif can follow an #ifdef too. When that #ifdef is false, the remainder of the block has
    // to live on as an #if.
    if (pick(4) == 0) {
      out += in + "#elif OTHER_C" + trailing() + "\n";
      lines(out, depth + 1, 3);
    }
    if (pick(2)) {
      out += in + "#else" + trailing() + "\n";
      lines(out, depth + 1, 3);
    }
    out += in + "#endif" + trailing() + "\n";
  }

  void lines(std::string& out, int depth, int most) {
    const int n = pick(most) + 1;
    for (int i = 0; i < n; ++i) {
      // Blocks open at depths 0 to 3, so at most four are nested and the mutual recursion with
      // block() ends: at depth 4 just plain lines are written.
      if (depth < 4 && pick(3) == 0) {
        block(out, depth);
      } else {
        line(out);
      }
    }
  }

  std::mt19937 m_random;
  int m_counter = 0;
};

}  // namespace

// Uses the unifdef tool as the reference. The -D and -U options have to name the same symbols,
// with the same states, as kPlatform. Option -b makes unifdef leave blank lines for removed ones,
// which is what keepLines does here.
TEST(PreprocessorTree, ResolvesLikeUnifdef) {
  const std::string dir = rvtest::testTempDir();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const std::string source = SourceGenerator(seed).source();
    const std::string path = dir + "/s" + std::to_string(seed) + ".fx";
    rvtest::writeFile(path, source);
    std::string expected;
    const int status = rvtest::runCommand(
        "unifdef -b -DRV_GLSL -DRV_OPENGL_ES -URV_XBOX360 -URV_D3D11 " + rvtest::shellQuote(path), expected);
    // unifdef exits with 0 when its output equals the input and with 1 when it differs; both are
    // successes. Higher values mean trouble, and the output would be no reference.
    ASSERT_TRUE(status == 0 || status == 1) << "unifdef failed on\n" << source;

    EXPECT_EQ(resolved(source, kPlatform, true), expected) << source;
    // Skipping simplify must give the same text: simplifying may change the shape of the tree but
    // not what it writes.
    EXPECT_EQ(resolved(source, kPlatform, true, false), expected) << source;
    // Unchanged when nothing is resolved.
    EXPECT_EQ(resolved(source, {}, true, false), source);
  }
}

TEST(PreprocessorTree, KeepLines) {
  const std::string source = "#ifdef RV_GLSL\nA\n#else\nB\n#endif\n";
  EXPECT_EQ(resolved(source, {{"RV_GLSL", true}}, true), "\nA\n\n\n\n");
  EXPECT_EQ(resolved(source, {{"RV_GLSL", false}}, true), "\n\n\nB\n\n");
  EXPECT_EQ(resolved(source, {{"RV_GLSL", true}}, false), "A\n");
  EXPECT_EQ(resolved(source, {{"RV_GLSL", false}}, false), "B\n");
  EXPECT_EQ(resolved("#ifndef RV_GLSL\nA\n#endif\nC\n", {{"RV_GLSL", true}}, false), "C\n");
  EXPECT_EQ(resolved("#ifndef RV_GLSL\nA\n#endif\nC\n", {{"RV_GLSL", false}}, true), "\nA\n\nC\n");

  // Comments in the condition count as spaces; other names are left.
  EXPECT_EQ(resolved("#ifdef RV_GLSL /* x */\nA\n#endif\n", {{"RV_GLSL", true}}, true), "\nA\n\n");
  // The empty comment is all that separates the directive from its name, and the line comment
  // directly after the name must not become part of it.
  EXPECT_EQ(resolved("#ifdef/**/RV_GLSL// x\nA\n#endif\n", {{"RV_GLSL", true}}, false), "A\n");
  // Names are compared as a whole: RV_GLSL is a prefix of RV_GLSL2 but doesn't resolve it.
  EXPECT_EQ(resolved("#ifdef RV_GLSL2\nA\n#endif\n", {{"RV_GLSL", true}}, true), "#ifdef RV_GLSL2\nA\n#endif\n");

  // A block comment that begins on a directive line belongs to it.
  EXPECT_EQ(resolved("#ifdef RV_D3D11 /* one\ntwo */\nA\n#else /* x\n */\nB\n#endif\n", {{"RV_D3D11", false}}, true),
            "\n\n\n\n\nB\n\n");

  // Indented directives leave empty lines.
  EXPECT_EQ(resolved("  #ifdef RV_GLSL\n  A\n\t#endif\n", {{"RV_GLSL", true}}, true), "\n  A\n\n");

  // Nested blocks of the same name.
  EXPECT_EQ(resolved("#ifdef A\n#ifdef A\nx\n#else\ny\n#endif\n#endif\n", {{"A", true}}, false), "x\n");
}

TEST(PreprocessorTree, BlocksThatAreNotEvaluated) {
  // #if stays; the #ifdef blocks inside it are resolved.
  EXPECT_EQ(resolved("#if defined(RV_GLSL)\n#ifdef RV_GLSL\nA\n#else\nB\n#endif\n#elif X\nC\n#else\nD\n#endif\n",
                     {{"RV_GLSL", true}}, true),
            "#if defined(RV_GLSL)\n\nA\n\n\n\n#elif X\nC\n#else\nD\n#endif\n");
  // A false #ifdef that goes on with #elif becomes an #if from there.
  EXPECT_EQ(resolved("#ifdef RV_D3D11\nA\n  #elif B // c\nC\n#else\nD\n#endif\n", {{"RV_D3D11", false}}, true),
            "\n\n  #if   B // c\nC\n#else\nD\n#endif\n");
  // The new #if is padded to the width of #elif, hence three spaces before B. The second #elif
  // needs no change, since it now continues that #if.
  EXPECT_EQ(resolved("#ifdef RV_D3D11\nA\n#elif B\nC\n#elif E\nF\n#endif\n", {{"RV_D3D11", false}}, false),
            "#if   B\nC\n#elif E\nF\n#endif\n");
  // Once the #ifdef is true, its #elif part can't be reached and goes away along with the
  // directives.
  EXPECT_EQ(resolved("#ifdef RV_GLSL\nA\n#elif B\nC\n#endif\n", {{"RV_GLSL", true}}, false), "A\n");

  // Comment and string states carry over lines; directives inside them are
  // text.
  const std::string quoted = "s = \"/* not\";\n#ifdef RV_GLSL\nA\n#endif\n/* \n#ifdef RV_GLSL\n*/ t = \"\\\" //\";\n";
  // The opener inside the first string starts no comment, so the first #ifdef is resolved. The
  // second one lies in a real comment and stays. The escaped quote keeps the last string open, so
  // the slashes in it are text.
  EXPECT_EQ(resolved(quoted, {{"RV_GLSL", true}}, false), "s = \"/* not\";\nA\n/* \n#ifdef RV_GLSL\n*/ t = \"\\\" //\";\n");

  // Other directives are written back as they were.
  const std::string directives =
      "#define A 1\n#undef A\n#warning w\n#error e\n#pragma p\n#line 7\n#version 100\n#include \"x\"\n#ifdefX\n";
  // The last line, #ifdefX, shows that a directive word has to end before other characters follow;
  // it passes through as it is.
  EXPECT_EQ(resolved(directives, kPlatform, true), directives);
  EXPECT_EQ(resolved("no directives /* at */ all\n// here", kPlatform, true), "no directives /* at */ all\n// here");
}

TEST(PreprocessorTree, ParseErrors) {
  struct Case {
    const char* source;
    const char* messages;
  };
  const Case cases[] = {
      {"a\n#ifdef RV_GLSL\nb\n", "t.fx:4: error\n"},
      {"a\n#endif\n", "t.fx:2: error\n"},
      {"#else\n", "t.fx:1: error\n"},
      {"#ifdef A\n#else\n#else\n#endif\n", "t.fx:3: error\n"},
      {"#ifdef A\n#else\n#elif B\n#endif\n", "t.fx:3: error\n"},
      {"x\n#ifdef\n#endif\n", "t.fx:2: parameter expected\n"},
      {"#ifdef /* */ \n#endif\n", "t.fx:1: parameter expected\n"},
      {"#if A\n#elif\n#endif\n", "t.fx:2: parameter expected\n"},
      {"#define\n", "t.fx:1: parameter expected\n"},
      {"#line x\n", "t.fx:1: parameter expected\n"},
      {"#line 20 \"other.fx\"\n\n#pragma\n", "other.fx:21: parameter expected\n"},
  };
  for (const Case& c : cases) {
    Rv::CppTree tree;
    Rv::TextFileMessages messages("t.fx");
    EXPECT_FALSE(tree.parse(c.source, messages)) << c.source;
    // The whole message text is compared, so a second message for the same source would fail the
    // test as well.
    EXPECT_EQ(str(messages.text()), c.messages) << c.source;
  }

  // Deep nesting is refused, not recursed into.
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "#ifdef A\n";
  Rv::CppTree tree;
  Rv::TextFileMessages messages("t.fx");
  EXPECT_FALSE(tree.parse(view(deep), messages));
  EXPECT_EQ(str(messages.text()), "t.fx:65: nesting too deep\n");
  std::string limit;
  for (int i = 0; i < Rv::CppTree::kMaxNesting; ++i) limit += "#ifdef A\n";
  for (int i = 0; i < Rv::CppTree::kMaxNesting; ++i) limit += "#endif\n";
  // Exactly kMaxNesting levels still parse. The tree and the messages are reused after the failed
  // parse, so this also checks that parsing replaces the old content and that an earlier error
  // doesn't make it fail.
  EXPECT_TRUE(tree.parse(view(limit), messages));
  EXPECT_EQ(text(tree), limit);
}

TEST(PreprocessorTree, TreeShapeAndEditing) {
  const std::string source = "a /* c */ b\n#ifdef RV_GLSL\nA\n#else\nB\n#endif\n";
  Rv::CppTree tree;
  Rv::TextFileMessages messages("t.fx");
  ASSERT_TRUE(tree.parse(view(source), messages));
  ASSERT_EQ(tree.kind(), Rv::CppTree::kSequence);
  const Rv::CppTree* first = tree.firstChild();
  ASSERT_EQ(first->kind(), Rv::CppTree::kText);
  EXPECT_EQ(str(first->text()), "a ");
  EXPECT_EQ(first->next()->kind(), Rv::CppTree::kComment);
  EXPECT_EQ(str(first->next()->text()), "/* c */");
  const Rv::CppTree* block = tree.lastChild();
  ASSERT_EQ(block->kind(), Rv::CppTree::kIfdef);
  EXPECT_EQ(block->parent(), &tree);
  // Condition, body, else marker, its line, body, endif marker, its line.
  std::vector<s32> kinds;
  for (const Rv::CppTree* c = block->firstChild(); c; c = c->next()) kinds.push_back(c->kind());
  // These are raw values of the node kinds, so renumbering the enumeration breaks this line even
  // if the tree keeps its shape.
  EXPECT_EQ(kinds, (std::vector<s32>{1, 1, 9, 1, 1, 11, 1}));

  // A deep copy writes the same text.
  Rv::CppTree copy;
  // Taken before the original is edited; the later check of the copy proves that the two share no
  // nodes that the edits change.
  copy = tree;
  EXPECT_EQ(text(copy), source);

  // Simplified after resolving: a single text.
  tree.resolve_asDefUndef("RV_GLSL", true, true);
  tree.convertCommentsToSpace(true);
  tree.simplify();
  EXPECT_EQ(tree.kind(), Rv::CppTree::kText);
  // The comment becomes one space between the two already around it, which makes three. The
  // directives and the dropped B leave their line feeds behind.
  EXPECT_EQ(str(tree.text()), "a   b\n\nA\n\n\n\n");
  EXPECT_EQ(text(copy), source);

  // Comments to spaces: line feeds are kept, a comment on one line is a space.
  Rv::CppTree comments;
  ASSERT_TRUE(comments.parse("a/**/b // x\n/* 1\n2 */c", messages));
  Rv::CppTree spaced = comments;
  spaced.convertCommentsToSpace(false);
  // With false, the comment spanning two lines becomes a single space and its line feed is lost.
  // With true, below, it becomes just its line feed, without a space.
  EXPECT_EQ(text(spaced), "a b  \n c");
  comments.convertCommentsToSpace(true);
  EXPECT_EQ(text(comments), "a b  \n\nc");

  // removeContent keeps line feeds or nothing; #line stays.
  Rv::CppTree content;
  ASSERT_TRUE(content.parse("x\n#define A /* \n */\n#line 5\n#ifdef B\ny\n#endif\n", messages));
  Rv::CppTree blank = content;
  blank.removeContent(true);
  // x leaves one line feed and the #define two, because its comment runs onto a second line. After
  // #line come three more, for #ifdef, y and #endif.
  EXPECT_EQ(text(blank), "\n\n\n#line 5\n\n\n\n");
  content.removeContent(false);
  EXPECT_EQ(text(content), "#line 5\n");

  // Building by hand.
  Rv::CppTree built;
  built.addText("one ");
  built.addText("two");
  built.addComment("/* three */");
  EXPECT_EQ(built.kind(), Rv::CppTree::kSequence);
  // The two texts added in a row were joined into one node, so the children are that text and the
  // comment.
  EXPECT_EQ(built.childCount(), 2);
  Rv::CppTree* kept = built.lastChild();
  Rv::CppTree* added = built.add();
  EXPECT_EQ(added->kind(), Rv::CppTree::kEmpty);
  EXPECT_EQ(built.childCount(), 3);
  EXPECT_EQ(text(built), "one two/* three */");
  // The pointer taken before add() still identifies the comment node, so adding a sibling must not
  // move existing nodes.
  built.deleteChildrenExcept(kept);
  EXPECT_EQ(text(built), "/* three */");
  built.deleteChildren();
  EXPECT_EQ(built.childCount(), 0);

  // add() on a node that is not a sequence keeps the node as its first child.
  Rv::CppTree leaf;
  leaf.addText("x");
  // Reduces the sequence with its single text to a plain text node, the starting point that the
  // next step needs.
  leaf.simplify();
  ASSERT_EQ(leaf.kind(), Rv::CppTree::kText);
  leaf.add()->addText("y");
  EXPECT_EQ(leaf.kind(), Rv::CppTree::kSequence);
  EXPECT_EQ(text(leaf), "xy");
  // The second call runs just when the first returns false, so this asks that at least one of them
  // returns true for the neighbouring texts x and y.
  EXPECT_TRUE(leaf.mergeTextNodes() || leaf.removeUnnecessaryNodes());
}
