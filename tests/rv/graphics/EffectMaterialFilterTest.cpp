// The section filter that cuts one shader out of an effect's GLSL code:
// shared lines and the requested section kept, other sections and the
// marker lines emptied, "#line" lines dropped, CR before LF dropped, one LF
// after every line written.
#include "rv/graphics/EffectMaterial.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string filtered(const std::string& code, const char* section, bool exclusive) {
  Rv::String out;
  const Rv::ConstString name = section ? Rv::ConstString(section) : Rv::ConstString();
  Rv::EffectMaterial::getFilteredShaderCode(Rv::ConstString(code.data(), s32(code.size())), name, exclusive, out);
  return std::string(out.data() ? out.data() : "", std::size_t(out.length()));
}

std::size_t lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

TEST(EffectSectionFilter, SectionsSharedLinesAndMarkers) {
  // Ten lines, one of them a "#line" line; the last has no LF.
  const std::string code =
      "shared 1\r\n"
      "// RVBEGIN A \t\r\n"
      "a1\n"
      "#line 7 \"effect.fx\"\n"
      "a2\r\n"
      "// RVEND\n"
      "// RVBEGIN B\n"
      "b1 x\ry\n"
      "// RVEND\n"
      "shared 2";
  struct Case {
    const char* section;
    bool exclusive;
    const char* expected;
  };
  const Case cases[] = {
      {"A", false, "shared 1\n\na1\na2\n\n\n\n\nshared 2\n"},
      {"A", true, "\n\na1\na2\n\n\n\n\n\n"},
      {"B", false, "shared 1\n\n\n\n\n\nb1 x\ry\n\nshared 2\n"},
      {nullptr, true, "shared 1\n\n\n\n\n\n\n\nshared 2\n"},
      {nullptr, false, "shared 1\n\n\n\n\n\n\n\nshared 2\n"},
      {"a", false, "shared 1\n\n\n\n\n\n\n\nshared 2\n"},  // names compare byte for byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + (c.exclusive ? " exclusive" : ""));
    const std::string out = filtered(code, c.section, c.exclusive);
    EXPECT_EQ(out, c.expected);
    // Line numbers stay those of the text, the "#line" line aside.
    EXPECT_EQ(lines(out), 9u);
  }
}

TEST(EffectSectionFilter, EdgesOfTheText) {
  EXPECT_EQ(filtered("", "A", false), "");
  EXPECT_EQ(filtered("a\n", "A", false), "a\n");
  EXPECT_EQ(filtered("\n\n", "A", false), "\n\n");
  EXPECT_EQ(filtered("#line 1\n", "A", false), "");
  // A section left open runs to the end of the text.
  EXPECT_EQ(filtered("// RVBEGIN A\nx\n", "A", true), "\nx\n");
  EXPECT_EQ(filtered("// RVBEGIN A\nx\n", "B", false), "\n\n");
}
