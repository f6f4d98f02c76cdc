/*
 * Fills a table of GL entry points once, on first use, linking core functions directly and looking
 * extensions up by name, and searches extension lists.
 */
#include "rv/graphics/GlFunctions.h"

#include "platform/GlContext.h"

namespace Rv {

namespace {

GlFunctions makeSystemTable() {
  GlFunctions table{};
#define RV_GL_CORE_ENTRY(field, name) table.field = &::name;
#define RV_GL_EXTENSION_ENTRY(field, name, type) table.field = reinterpret_cast<type>(Platform::glProcAddress(#name));
  RV_GL_CORE_FUNCTIONS(RV_GL_CORE_ENTRY)
  RV_GL_EXTENSION_FUNCTIONS(RV_GL_EXTENSION_ENTRY)
#undef RV_GL_CORE_ENTRY
#undef RV_GL_EXTENSION_ENTRY
  return table;
}

}  // namespace

const GlFunctions& glFunctions() {
  static const GlFunctions table = makeSystemTable();
  return table;
}

bool hasGlExtension(const char* list, const PureString& token) {
  if (!list) return false;
  const char* p = list;
  for (;;) {
    const char* end = p;
    while (*end && *end != ' ') ++end;
    // Whole words are compared, so a token does not match a longer name that merely starts with
    // it.
    if (PureString(p, s32(end - p)) == token) return true;
    if (!*end) return false;
    p = end + 1;
  }
}

}  // namespace Rv
