/*
 * Looks up the table objects' texts in two global string tables, trying the current language, then
 * English, then falling back to the key itself. The U16 forms only convert their key to UTF-8 and
 * join the same path. Nothing here fills the tables, so answers depend on what they hold at the
 * time of the call.
 */
#include "Runtime/ORVInterface.h"

#include "Game/Applet.h"
#include "Game/Controller.h"

#include "rv/Utf8Util.h"

StringTable tableStringTable;
StringTable tableStringTable_eng;

namespace {

VTUcs2 Copy(const Rv::PureUcs2& text) {
  VTUcs2 copy;
  copy.Set(text);
  return copy;
}

// The key's UTF-8 form in buffer (whole characters up to its capacity).
Rv::PureString Utf8Key(const Rv::PureUcs2& key, char (&buffer)[ORVInterface::kMaxKeyBytes]) {
  const s32 n = Rv::Utf8Util::encodeWhole(key.data(), key.length(), buffer, ORVInterface::kMaxKeyBytes);
  // A result of zero or less gives an empty key, which the lookups answer with an empty text.
  return Rv::PureString(buffer, n > 0 ? n : 0);
}

}  // namespace

s32 ORVInterface::GetControlMethod() { return controller.current().m_controlMethod; }

bool ORVInterface::IsLocalizationEnabled() { return gApplet.IsEFIGS(); }

VTUcs2 ORVInterface::GetString(const Rv::PureString& key, bool english) {
  if (english) return GetEngString(key);
  if (key.length() <= 0) return VTUcs2();
  const s32 index = tableStringTable.getIndex(key);
  // Index 0 is a valid hit; only a negative one falls back to English. An entry that exists but is
  // empty is returned empty.
  return index >= 0 ? Copy(tableStringTable.getData(index)) : GetEngString(key);
}

VTUcs2 ORVInterface::GetEngString(const Rv::PureString& key) {
  if (key.length() <= 0) return VTUcs2();
  const s32 index = tableStringTable_eng.getIndex(key);
  if (index >= 0) return Copy(tableStringTable_eng.getData(index));
  VTUcs2 text;
  text.Set(key.data(), static_cast<u32>(key.length()));
  return text;
}

VTUcs2 ORVInterface::GetStringU16(const Rv::PureUcs2& key, bool english) {
  char buffer[kMaxKeyBytes];
  return GetString(Utf8Key(key, buffer), english);
}

VTUcs2 ORVInterface::GetEngStringU16(const Rv::PureUcs2& key) {
  char buffer[kMaxKeyBytes];
  return GetEngString(Utf8Key(key, buffer));
}
