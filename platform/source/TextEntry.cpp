/*
 * Passes typed text from SDL to one consumer as 16-bit units. start() registers the consumer and
 * turns text input on, the two event handlers decode UTF-8 up to the consumer's limit, and stop()
 * ends it. Only the consumer's address is kept, so it must live until stop().
 */
#include "platform/TextEntry.h"

#include "rv/Utf8Util.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace Rv::Platform {

namespace {

// Stops at maxBytes as well, so an array filled to its end without a terminator is not read past.
s32 byteLength(const char* text, s32 maxBytes) {
  s32 n = 0;
  while (n < maxBytes && text[n]) ++n;
  return n;
}

}  // namespace

void TextEntry::start(TextEntryConsumer& consumer, const TextRect& rect) {
  m_consumer = &consumer;
  SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
  SDL_SetTextInputRect(&area);
  SDL_StartTextInput();
}

void TextEntry::stop() {
  if (m_consumer) {
    // The member is cleared before the call, so a consumer that calls stop() from onComposition()
    // is not called again. The empty composition removes unfinished text.
    TextEntryConsumer* consumer = m_consumer;
    m_consumer = nullptr;
    consumer->onComposition(nullptr, 0, 0);
  }
  SDL_StopTextInput();
}

s32 TextEntry::decode(const char* utf8, s32 bytes, u16* out, s32 capacity) {
  const char* p = utf8;
  const char* end = utf8 + bytes;
  s32 count = 0;
  while (p < end && count < capacity) {
    const char* sequence = p;
    const s32 code = Utf8Util::getAndAdvance(p, end);
    if (code < 0) {
      // Go on at the next byte that can start a sequence, so that a
      // broken sequence takes no good character with it.
      p = sequence + 1;
      while (p < end && (u8(*p) & 0xC0) == 0x80) ++p;
      continue;
    }
    // Characters that need a surrogate pair are dropped, so each unit is a whole code point:
    // U+00E9 is kept, U+1F600 is left out.
    if (code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) continue;
    out[count++] = u16(code);
  }
  return count;
}

void TextEntry::onTextEvent(const char* utf8, s32 maxBytes) {
  if (!m_consumer || !utf8) return;
  u16 units[kMaxUnits];
  s32 limit = m_consumer->textLimit();
  if (limit > kMaxUnits) limit = kMaxUnits;
  if (limit <= 0) return;
  const s32 count = decode(utf8, byteLength(utf8, maxBytes), units, limit);
  if (count > 0) m_consumer->onText(units, count);
}

void TextEntry::onEditingEvent(const char* utf8, s32 maxBytes, s32 cursor) {
  if (!m_consumer || !utf8) return;
  u16 units[kMaxUnits];
  s32 limit = m_consumer->textLimit();
  if (limit > kMaxUnits) limit = kMaxUnits;
  // Unlike in onTextEvent(), an empty result is still reported, so that the consumer can clear a
  // composition the user deleted.
  const s32 count = limit > 0 ? decode(utf8, byteLength(utf8, maxBytes), units, limit) : 0;
  if (cursor < 0) cursor = 0;
  // Decoding may shorten the text, so the cursor is held within it: 5 with 3 units becomes 3.
  m_consumer->onComposition(units, count, cursor < count ? cursor : count);
}

}  // namespace Rv::Platform
