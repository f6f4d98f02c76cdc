// The preprocessor tree over arbitrary text: a parsed text is written back
// unchanged, and resolving the platform's names keeps every line feed.
#include "rv/PreprocessorTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Counts only '\n', so "a\r\nb\n" gives 2.
s32 lineFeeds(const Rv::PureString& text) {
  s32 n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const Rv::PureString text(reinterpret_cast<const char*>(data), static_cast<s32>(size));
  Rv::CppTree tree;
  Rv::TextFileMessages messages("fuzz.fx");
  if (!tree.parse(text, messages)) {
    // A refused text must come with at least one message.
    if (messages.isEmpty()) std::abort();
    return 0;
  }
  Rv::String out;
  tree.get(out);
  if (!(out == text)) std::abort();
  // Copied before anything is resolved, so the second round below starts from the tree as parsed.
  Rv::CppTree copy = tree;
  static const char* const defined[] = {"RV_OPENGL_ES", "RV_GLSL", "RV_CgRvMaterial"};
  static const char* const undefined[] = {"RV_XBOX360", "RV_WIIU", "RV_D3D11", "RV_PS3", "RV_PSP2", "RV_CTR"};
  // The last argument is true for this tree, whose line feeds are compared below, and false for
  // the copy, whose line count is not checked.
  for (const char* name : defined) tree.resolve_asDefUndef(name, true, true);
  for (const char* name : undefined) tree.resolve_asDefUndef(name, false, true);
  tree.simplify();
  tree.get(out);
  if (lineFeeds(out) != lineFeeds(text)) std::abort();
  for (const char* name : defined) copy.resolve_asDefUndef(name, true, false);
  copy.convertCommentsToSpace(false);
  copy.simplify();
  // The result is not compared; this round only has to finish.
  copy.get(out);
  return 0;
}
