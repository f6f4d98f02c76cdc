/*
 * Builds an analytics event in fixed-size buffers and passes it on as standard strings. The
 * constructor and AddParam put their texts through CutUtf8 before storing them, so Send converts
 * and logs what is already within bounds.
 */
#include "Events/AppleKorvelEvent.h"

#include "platform/Analytics.h"

#include "rv/StdString.h"
#include "rv/String.h"
#include "rv/Utf8Util.h"

#include <string>

// A text that fits comes back unchanged. Otherwise the byte just past the cut is inspected: with
// capacity 4, "abcé" has five bytes, byte 4 is a continuation byte, so end drops to 3 and "abc"
// remains.
Rv::PureString CutUtf8(const Rv::PureString& text, s32 capacity) {
  if (text.length() <= capacity) return text;
  s32 end = capacity;
  // Back over the continuation bytes of a sequence the cut would split.
  while (end > 0 && (static_cast<u8>(text.data()[end]) & 0xC0) == 0x80) --end;
  return Rv::PureString(text.data(), end);
}

AppleKorvelEvent::AppleKorvelEvent(const Rv::PureString& name, bool) {
  m_Name.set(CutUtf8(name, m_Name.capacity()));
}

void AppleKorvelEvent::AddParam(const Rv::PureString& name, const Rv::FormatParameter& value) {
  if (m_Count >= kMaxParams) return;
  sParam& param = m_Params[m_Count++];
  param.m_Name.set(CutUtf8(name, param.m_Name.capacity()));
  Rv::String text;
  text.formatArray(Rv::PureString("%n"), 1, &value);
  param.m_Value.set(CutUtf8(text, param.m_Value.capacity()));
}

void AppleKorvelEvent::Send() const {
  Rv::Platform::Analytics::Params params;
  for (s32 i = 0; i < m_Count; ++i) {
    params.emplace_back(Rv::toStdString(m_Params[i].m_Name), Rv::toStdString(m_Params[i].m_Value));
  }
  Rv::Platform::Analytics::instance().logEvent(Rv::toStdString(m_Name), params);
}
