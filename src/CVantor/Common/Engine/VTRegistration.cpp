/*
 * Turns registration patterns into names for numbered members, their groups and typed families.
 * Names pieced together around a placeholder grow in a stack buffer and are then formatted into
 * the global block allocator, so they outlive the call.
 */
#include "Engine/VTRegistration.h"

#include "rv/EmbeddedString.h"

namespace {

// A name being put together; longer names are cut at the capacity.
struct NameBuilder {
  char bytes[256];
  s32 count = 0;
  void add(char c) {
    if (count < static_cast<s32>(sizeof bytes)) bytes[count++] = c;
  }
  void add(const Rv::PureString& s) {
    for (s32 i = 0; i < s.length(); ++i) add(s[i]);
  }
  // The bytes carry no terminating zero, so the count has to travel with them.
  VTStr finish() const { return VTBlockAllocator::GetGlobalAllocator().Format("%n", Rv::PureString(bytes, count)); }
};

// The run of '#' in the pattern: its start and length (length 0: none).
void FindNumber(const Rv::PureString& pattern, s32& at, s32& length) {
  at = -1;
  length = 0;
  for (s32 i = 0; i < pattern.length(); ++i) {
    if (pattern[i] != '#') continue;
    at = i;
    while (i < pattern.length() && pattern[i] == '#') ++i, ++length;
    // Only the first run counts; any later '#' stays in the name as text.
    return;
  }
}

}  // namespace

VTStr VTNumberedName(const char* pattern, s32 number) {
  const Rv::PureString p(pattern);
  s32 at, length;
  FindNumber(p, at, length);
  if (length == 0) return VTBlockAllocator::GetGlobalAllocator().Format("%n%n", p, number);
  Rv::EmbeddedString<24> digits;
  digits.format("%n", number);
  NameBuilder name;
  // "Select_##" with 3 gives at 7 and length 2: "Select_", one '0', then "3". A number longer than
  // the run is written whole.
  for (s32 i = 0; i < at; ++i) name.add(p[i]);
  // "#" is the plain number, "##" and longer zero-fill to their length.
  for (s32 i = digits.length(); i < length && length > 1; ++i) name.add('0');
  name.add(digits.view());
  for (s32 i = at + length; i < p.length(); ++i) name.add(p[i]);
  return name.finish();
}

VTStr VTNumberedGroupName(const char* pattern) {
  const Rv::PureString p(pattern);
  s32 at, length;
  FindNumber(p, at, length);
  // Nothing to remove, so the name refers to the caller's pattern, which must outlive it.
  if (length == 0) return VTStr::Ref(pattern);
  NameBuilder name;
  for (s32 i = 0; i < p.length(); ++i) {
    // "possibility_#_state" becomes "possibility__state", with both underscores kept.
    if (i < at || i >= at + length) name.add(p[i]);
  }
  return name.finish();
}

VTStr VTFamilyMemberName(const char* prefix, const char* word) {
  const Rv::PureString p(prefix);
  NameBuilder name;
  bool replaced = false;
  for (s32 i = 0; i < p.length(); ++i) {
    // Only the first '@' is replaced: "Cast_@_INT" with "FLOAT" gives "Cast_FLOAT_INT".
    if (p[i] == '@' && !replaced) {
      name.add(Rv::PureString(word));
      replaced = true;
    } else {
      name.add(p[i]);
    }
  }
  if (!replaced) name.add(Rv::PureString(word));
  return name.finish();
}
