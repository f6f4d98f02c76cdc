/*
 * Converts player numbers to and from their "G:" text. Parsing takes the whole text or nothing,
 * and since failure is reported as -1, "G:-1" cannot be told from a malformed identifier.
 */
#include "Process/PlatformLib/OnlineID.h"

#include <charconv>

namespace PlatformLib {

OnlineID OnlineIDFromIdentifier(const Rv::PureString& identifier) {
  if (identifier.length() < 3 || identifier[0] != 'G' || identifier[1] != ':') return kNoOnlineID;
  const char* first = identifier.data() + 2;
  const char* last = identifier.data() + identifier.length();
  const char* digits = *first == '-' ? first + 1 : first;
  if (digits == last) return kNoOnlineID;
  for (const char* c = digits; c != last; ++c) {
    if (*c < '0' || *c > '9') return kNoOnlineID;
  }
  OnlineID id = 0;
  const auto result = std::from_chars(first, last, id, 10);
  // Catches numbers beyond 64 bits, which pass the digit check above.
  if (result.ec != std::errc() || result.ptr != last) return kNoOnlineID;
  return id;
}

Rv::String IdentifierFromOnlineID(OnlineID id) {
  // The longest value, -9223372036854775808, takes 20 characters; to_chars writes no terminator,
  // so the length is passed on.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, id);
  Rv::String out("G:");
  out += Rv::PureString(text, static_cast<s32>(result.ptr - text));
  return out;
}

}  // namespace PlatformLib
