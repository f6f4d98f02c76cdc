/*
 * Breaks text into lines that fit a width, places the lines and turns them into textured quads.
 * WrapText comes first: it fills m_Lines and sets the scale, spacing and line height that the
 * later steps read. SetAlign then gives each line its position, GetTextInfo measures the result
 * and CreateRenderable writes the quads to the graphics buffers. The lines point into the text
 * instead of copying it, so the text must stay alive and unchanged until the quads are made.
 * CreateListText runs the whole chain for texts with item marks and shrinks the font until the
 * text fits.
 */
#include "GUI/GUITextCreator.h"

#include "GUI/Font/GUIBasicFont.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "rv/scene/SimpleDynamicRenderable.h"

#include <cstring>

namespace GUI {

namespace {

constexpr u16 kLineFeed = 10;
constexpr u16 kBlank = 32;
// Counts as a blank when lines are trimmed and drawn, but FindBreak never breaks at it.
constexpr u16 kNoBreakSpace = 160;
// Codes from here up count as wide East Asian characters, next to which a line may break without a
// blank.
constexpr u16 kWide = 0x3000;

bool IsBlank(u16 c) { return c == kBlank || c == kNoBreakSpace; }

template <std::size_t N>
bool In(const u16 (&list)[N], u16 c) {
  for (u16 x : list) {
    if (x == c) return true;
  }
  return false;
}

// Korean: characters that may not end a line, and those that may not begin one.
constexpr u16 kKoreanNoEnd[] = {0x0024, 0x0028, 0x005B, 0x005C, 0x007B, 0x00A3, 0x00A5, 0x2018,
                                0x201C, 0x3005, 0x3007, 0x3009, 0x300B, 0x300D, 0x3014, 0xFF04,
                                0xFF08, 0xFF3B, 0xFF5B, 0xFF60, 0xFFE5, 0xFFE6, 0x0020, 0x0023};
constexpr u16 kKoreanNoBegin[] = {0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D,
                                  0x007D, 0x00A2, 0x00B0, 0x2019, 0x201D, 0x2020, 0x2021, 0x2103, 0x3006,
                                  0x3008, 0x300A, 0x300C, 0x300E, 0x3015, 0xFF01, 0xFF05, 0xFF09, 0xFF0C,
                                  0xFF0E, 0xFF1A, 0xFF1B, 0xFF1E, 0xFF3D, 0xFF5D};
// Japanese: the same two lists, and the characters that never part.
constexpr u16 kJapaneseNoEnd[] = {0x0028, 0x005B, 0xFF5B, 0x3014, 0x3008, 0x300A, 0x300C, 0x300E,
                                  0x3010, 0x3018, 0x3016, 0x301D, 0x2018, 0x201C, 0xFF5F, 0x00AB};
constexpr u16 kJapaneseNoBegin[] = {
    0x0029, 0x005D, 0xFF5D, 0x3015, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3019, 0x3017, 0x301F, 0x2019,
    0x201D, 0xFF60, 0x00BB, 0x30FD, 0x30FE, 0x30FC, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,
    0x308E, 0x3095, 0x3096, 0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6, 0x31F7, 0x31F8, 0x31F9,
    0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF, 0x3005, 0x2010, 0x30A0, 0x2013, 0x301C, 0x003F, 0x0021,
    0x203C, 0x2047, 0x2048, 0x2049, 0x30FB, 0x3001, 0x003A, 0x003B, 0x002C, 0x3002, 0x002E, 0x30C3};
constexpr u16 kJapaneseInseparable[] = {0x2014, 0x2026, 0x2025, 0x3033, 0x3034, 0x3035};
// Pins the table sizes, so an entry lost or added by accident stops the build.
static_assert(sizeof(kKoreanNoEnd) / 2 == 24 && sizeof(kKoreanNoBegin) / 2 == 33);
static_assert(sizeof(kJapaneseNoEnd) / 2 == 16 && sizeof(kJapaneseNoBegin) / 2 == 77);

// Tells whether a line may end with b and the next begin with a. The forbidden characters are
// tested first and win over the width rule. Two narrow characters part just where a is a blank; a
// blank as b is in the no-end list, so there is no break after it.
bool KoreanAllows(u16 b, u16 a) {
  if (In(kKoreanNoBegin, a) || In(kKoreanNoEnd, b)) return false;
  return b >= kWide || a >= kWide || a == kBlank;
}

// Takes the same pair as KoreanAllows. Two narrow characters part at a blank on either side, so
// Latin words stay whole, while a wide character next to a narrow one always permits a break
// unless a list forbids it.
bool JapaneseAllows(u16 b, u16 a) {
  if (In(kJapaneseNoBegin, a) || In(kJapaneseNoEnd, b)) return false;
  const bool wideB = b >= kWide;
  const bool wideA = a >= kWide;
  if (!wideB && !wideA) return b == kBlank || a == kBlank;
  if (wideB != wideA) return true;
  return !In(kJapaneseInseparable, b) && !In(kJapaneseInseparable, a);
}

// A key of length zero matches every line.
bool StartsWith(const sTextLine& line, const Rv::PureUcs2& key) {
  if (line.m_Count < key.length()) return false;
  for (s32 i = 0; i < key.length(); ++i) {
    if (line.m_Text[i] != key[i]) return false;
  }
  return true;
}

}  // namespace

// --- cRenderable

cGUITextCreator::cRenderable::cRenderable(Rv::GraphicsContext* context, Rv::SimpleDynamicRenderable& renderable,
                                          s32 vertexCapacity, s32 indexCapacity)
    : m_Context(context), m_Renderable(renderable), m_VertexCapacity(vertexCapacity), m_IndexCapacity(indexCapacity) {}

// The buffers grow and never shrink, so a shorter text reuses them. Growing builds them anew, so
// the streams have to be written after this call.
void cGUITextCreator::cRenderable::resize(s32 vertices, s32 indices) {
  if (vertices <= m_VertexCapacity && indices <= m_IndexCapacity) return;
  // The old buffers leave the context before the counts change; with a capacity of zero there are
  // none to remove.
  if (m_Context && m_VertexCapacity > 0) m_Renderable.removeFrom(*m_Context);
  if (vertices > m_VertexCapacity) m_VertexCapacity = vertices;
  if (indices > m_IndexCapacity) m_IndexCapacity = indices;
  // The renderable's counts are its buffer sizes; what is drawn is the
  // draw range set by unlock.
  m_Renderable.setVertexCount(m_VertexCapacity);
  m_Renderable.setIndexCount(m_IndexCapacity);
  if (m_Context) m_Renderable.upload(*m_Context, false);
}

// Starts a new fill. It has to come before SetCounts, because it sets both counts to zero.
void cGUITextCreator::cRenderable::lock() {
  m_VertexCount = 0;
  m_IndexCount = 0;
  m_Renderable.setCurrent(m_Renderable.current() + 1);
}

void cGUITextCreator::cRenderable::unlock() {
  m_Renderable.clearBatches();
  // The draw range covers what was written and not the capacity, so leftovers of a longer text
  // stay out of the picture. A count of zero draws nothing.
  const s32 count = m_Renderable.indexFormat() != 0 ? m_IndexCount : m_VertexCount;
  m_Renderable.addBatch(Rv::SimpleDynamicRenderable::kTriangles, 0, count);
}

// --- Layout

Rv::GraphicsContext* cGUITextCreator::GraphicsContext() const { return m_Holder.GetGraphicsContext(); }

// Uses the scale of the last WrapText. A character the font lacks has no width, in step with
// CreateRenderable, which skips it without moving the pen.
f32 cGUITextCreator::GlyphWidth(const cGUIBasicFont& font, u16 code) const {
  const sGlyphInfo* glyph = font.GetGlyphInfo(code);
  return glyph ? glyph->m_Width * m_Scale : 0.0f;
}

// Adding a line can move the array, so references to earlier lines must not be used after this
// call.
sTextLine& cGUITextCreator::NewLine(const u16* text, f32 height) {
  sTextLine& line = m_Lines.add();
  line = sTextLine{};
  line.m_Text = text;
  line.m_Height = height;
  return line;
}

// Drops blanks at the end and turns the plain sum of glyph widths into the final width. Five
// glyphs get four gaps of spacing. It must run once per line, as a second call would add the gaps
// again.
void cGUITextCreator::CloseLine(sTextLine& line) const {
  while (line.m_Count > 0) {
    const u16 c = line.m_Text[line.m_Count - 1];
    if (c == kLineFeed) {
      --line.m_Count;
    } else if (IsBlank(c)) {
      --line.m_Count;
      line.m_Width -= m_SpaceWidth;
    } else {
      line.m_Width += f32(line.m_Count - 1) * m_GlyphSpacing;
      return;
    }
  }
  // Nothing but blanks was left; the width is set outright, so no rounding remainder stays.
  line.m_Width = 0;
}

// Looks backwards for the last place where the line may break. It returns the index of the first
// character for the next line, or -1 when there is none, and adds up in moved the widths that go
// along.
s32 cGUITextCreator::FindBreak(const cGUIBasicFont& font, const sTextLine& line, f32& moved) const {
  moved = 0;
  const u16* t = line.m_Text;
  if (!m_Japanese && !m_Korean) {
    for (s32 i = line.m_Count - 1; i >= 0; --i) {
      // The blank stays on the old line, where CloseLine trims it. For "ab cd" overflowing at d
      // the result is 3 and the widths of c and d move. If the blank itself overflows, nothing
      // moves and the next line starts empty.
      if (t[i] == kBlank) return i + 1;
      moved += GlyphWidth(font, t[i]);
    }
    return -1;
  }
  // Pairs are tested here, so the scan starts at the last but one character. If three wide
  // characters overflow and the third is a full stop, the stop may not begin a line: the second
  // character moves down with it and the result is 1.
  for (s32 i = line.m_Count - 2; i >= 0; --i) {
    const u16 b = t[i];
    const u16 a = t[i + 1];
    const bool allowed = m_Japanese ? JapaneseAllows(b, a) : KoreanAllows(b, a);
    if (!allowed) {
      moved += GlyphWidth(font, a);
      continue;
    }
    if (a != kBlank) moved += GlyphWidth(font, a);
    return i + 1;
  }
  return -1;
}

sTextLine& cGUITextCreator::BreakLine(const cGUIBasicFont& font) {
  sTextLine& line = m_Lines.last();
  f32 moved = 0;
  const s32 p = FindBreak(font, line, moved);
  s32 movedCount;
  // No break is allowed anywhere, so just the character that overflowed moves down, and m_Split
  // records that a word was cut.
  if (p < 0) {
    moved = GlyphWidth(font, line.m_Text[line.m_Count - 1]);
    line.m_Count -= 1;
    line.m_Width -= moved;
    line.m_Split = true;
    movedCount = 1;
  } else {
    movedCount = line.m_Count - p;
    line.m_Count = p;
    line.m_Width -= moved;
  }
  // Has to be taken before CloseLine, which lowers m_Count for trimmed blanks; the next line would
  // otherwise begin with them.
  const u16* start = line.m_Text + line.m_Count;
  CloseLine(line);
  sTextLine& next = NewLine(start, m_LineHeight);  // may move the array: `line` is not used after this
  next.m_Count = movedCount;
  next.m_Width = moved;
  return next;
}

void cGUITextCreator::WrapText(const Rv::PureUcs2& text, const cGUIBasicFont& font, s32 size, f32 maxWidth, f32,
                               f32 spacing) {
  m_Lines.removeAll();
  // Maps the font's height to size hundredths of a unit. With size 50, font height 25 and a font
  // scale of 1 the scale is 0.02, so a glyph 10 wide measures 0.2. A font without height gives
  // scale 0 and thus no widths.
  m_Scale = font.m_Height > 0 ? f32(size) * 0.01f / font.m_Height * m_Holder.GetFontScale() : 0.0f;
  m_GlyphSpacing = Trunc2(m_Scale * spacing);
  m_SpaceWidth = Trunc2(GlyphWidth(font, kBlank));
  m_LineHeight = m_Scale * f32(s32(font.m_Height));
  // The metrics above are set even for a null text, which gets no lines.
  if (text.isNull()) return;
  NewLine(text.data(), m_LineHeight);
  for (s32 i = 0; i < text.length(); ++i) {
    const u16 c = text[i];
    sTextLine& line = m_Lines.last();
    if (c == kLineFeed) {
      CloseLine(line);
      NewLine(text.data() + i + 1, m_LineHeight);
      continue;
    }
    line.m_Width += GlyphWidth(font, c);
    const s32 n = line.m_Count;
    line.m_Count = n + 1;
    // While a line is open its width holds glyphs alone, so the gaps are added for the test: n
    // gaps for n + 1 glyphs. An exact fit stays. Each character causes at most one break, so the
    // loop ends even when one glyph is wider than maxWidth.
    if (line.m_Width + f32(n) * m_GlyphSpacing > maxWidth) BreakLine(font);
  }
  // An empty last line is dropped, and one only. "a" with one line feed after it gives one line,
  // with two it gives two. An empty text gives none.
  if (m_Lines.last().m_Count == 0) {
    m_Lines.resize(m_Lines.count() - 1);
  } else {
    CloseLine(m_Lines.last());
  }
}

void cGUITextCreator::SetAlign(eAlign vertical, eAlign horizontal, f32 width, f32 height, const Rv::PureUcs2& key,
                               f32 indent) {
  const s32 n = m_Lines.count();
  if (vertical == ALIGN_TOP || vertical == ALIGN_CENTER || vertical == ALIGN_BOTTOM) {
    f32 total = 0;
    for (s32 i = 0; i < n; ++i) total += m_Lines[i].m_Height;
    // A text taller than the box gets a negative start when centred or set to the bottom, so it
    // sticks out above.
    f32 y = vertical == ALIGN_TOP ? 0.0f : (vertical == ALIGN_CENTER ? (height - total) * 0.5f : height - total);
    for (s32 i = 0; i < n; ++i) {
      m_Lines[i].m_Y = y;
      y += m_Lines[i].m_Height;
    }
  }
  switch (horizontal) {
    case ALIGN_CENTER:
      for (s32 i = 0; i < n; ++i) m_Lines[i].m_X = (width - m_Lines[i].m_Width) * 0.5f;
      break;
    case ALIGN_LEFT:
      for (s32 i = 0; i < n; ++i) m_Lines[i].m_X = 0;
      break;
    case ALIGN_RIGHT:
      for (s32 i = 0; i < n; ++i) m_Lines[i].m_X = width - m_Lines[i].m_Width;
      break;
    case ALIGN_BLOCK_CENTER: {
      // All lines share one left edge, and the widest of them is centred. With width 10 and a
      // widest line of 6, each starts at 2.
      f32 widest = 0;
      for (s32 i = 0; i < n; ++i) widest = m_Lines[i].m_Width > widest ? m_Lines[i].m_Width : widest;
      for (s32 i = 0; i < n; ++i) m_Lines[i].m_X = (width - widest) * 0.5f;
      break;
    }
    case ALIGN_LIST: {
      bool inItem = false;
      // A line that begins with the key starts an item at the left edge, and the lines after it
      // are indented until an empty line ends the item. Lines before the first key are not
      // indented.
      for (s32 i = 0; i < n; ++i) {
        sTextLine& line = m_Lines[i];
        if (StartsWith(line, key)) {
          line.m_X = 0;
          // The key's width was not in the wrapped width, so it is added here. This changes the
          // line, so a list layout must be applied once per WrapText.
          line.m_Width += indent;
          inItem = true;
        } else {
          inItem = inItem && line.m_Count != 0;
          line.m_X = inItem ? indent : 0.0f;
        }
      }
      break;
    }
    default:
      break;
  }
}

void cGUITextCreator::GetTextInfo(sTextInfo& info) const {
  info = sTextInfo{};
  const s32 n = m_Lines.count();
  if (n == 0) return;
  f32 left = m_Lines[0].m_X;
  for (s32 i = 1; i < n; ++i) left = m_Lines[i].m_X < left ? m_Lines[i].m_X : left;
  info.m_Left = left;
  info.m_Top = m_Lines[0].m_Y;
  for (s32 i = 0; i < n; ++i) {
    const sTextLine& line = m_Lines[i];
    info.m_Height += line.m_Height;
    // Right edges are measured from the leftmost line, so the width is that of the box around all
    // lines and can exceed the widest line.
    const f32 right = line.m_X + line.m_Width - left;
    if (right > info.m_Width) info.m_Width = right;
    info.m_Split = info.m_Split || line.m_Split;
  }
  info.m_LineCount = n;
}

// Leaves its layout in m_Lines, replacing the one that was there.
void cGUITextCreator::GetTextInfo(const Rv::PureUcs2& text, const cGUIBasicFont& font, s32 size, f32 width,
                                  f32 height, eAlign vertical, eAlign horizontal, f32 spacing, sTextInfo& info) {
  WrapText(text, font, size, width, height, spacing);
  SetAlign(vertical, horizontal, width, height, Rv::PureUcs2(), 0);
  GetTextInfo(info);
}

// --- Quads

void cGUITextCreator::CreateRenderable(cRenderable& renderable, const cGUIBasicFont& font) {
  // The work arrays are made at first use for the largest text and then kept. Indices are 16 bits
  // wide, so kMaxQuads times 4 must not pass 65536.
  if (m_Vertices.count() == 0) {
    m_Vertices.resize(kMaxQuads * 4);
    m_Indices.resize(kMaxQuads * 6);
  }
  sVertex* v = m_Vertices.items();
  u16* ix = m_Indices.items();
  s32 quads = 0;
  bool cut = false;
  const f32 cellHeight = font.m_Height * m_Scale;
  for (s32 l = 0; l < m_Lines.count() && !cut; ++l) {
    const sTextLine& line = m_Lines[l];
    f32 pen = Trunc2(line.m_X);
    const f32 top = Trunc2(line.m_Y);
    const f32 bottom = top + cellHeight;
    for (s32 i = 0; i < line.m_Count; ++i) {
      const u16 c = line.m_Text[i];
      if (IsBlank(c)) {
        // Advances by the same space width that CloseLine subtracts. Blanks take no quad and do
        // not count towards the limit.
        pen += m_SpaceWidth + m_GlyphSpacing;
        continue;
      }
      const sGlyphInfo* glyph = font.GetGlyphInfo(c);
      if (!glyph) continue;
      // The break leaves just this line; cut also stops the outer loop, and the quads made so far
      // are still drawn.
      if (quads == kMaxQuads) {
        cut = true;
        break;
      }
      const f32 w = glyph->m_Width * m_Scale;
      const s32 base = quads * 4;
      // Layout heights grow downwards and the scene's upwards, hence the minus signs. The corners
      // run top left, bottom left, bottom right, top right.
      v[base + 0] = {pen, -top, 0, glyph->m_U0, glyph->m_V0};
      v[base + 1] = {pen, -bottom, 0, glyph->m_U0, glyph->m_V1};
      v[base + 2] = {pen + w, -bottom, 0, glyph->m_U1, glyph->m_V1};
      v[base + 3] = {pen + w, -top, 0, glyph->m_U1, glyph->m_V0};
      u16* q = ix + quads * 6;
      // Two triangles share the diagonal from bottom right to top left. The third quad has base 8
      // and gets 9, 10, 8 and 10, 11, 8.
      q[0] = u16(base + 1);
      q[1] = u16(base + 2);
      q[2] = u16(base);
      q[3] = u16(base + 2);
      q[4] = u16(base + 3);
      q[5] = u16(base);
      ++quads;
      pen += w + m_GlyphSpacing;
    }
  }
  if (cut) log_gui.write(Rv::logWarning, "A text needs more than %n glyphs; the rest is not drawn", kMaxQuads);
  renderable.resize(quads * 4, quads * 6);
  renderable.lock();
  Rv::GraphicsContext* context = GraphicsContext();
  Rv::SimpleDynamicRenderable& target = renderable.Renderable();
  bool written = false;
  if (context) {
    // One stream at a time: without buffer mapping both streams are
    // written through the context's one scratch area.
    if (void* out = target.lockVertexStream(*context, 0)) {
      std::memcpy(out, v, std::size_t(quads) * 4 * sizeof(sVertex));
      target.unlockVertexStream(*context, 0);
      if (void* outIndices = target.lockIndexStream(*context)) {
        std::memcpy(outIndices, ix, std::size_t(quads) * 6 * sizeof(u16));
        target.unlockIndexStream(*context);
        written = true;
      }
    }
  }
  // The counts are set only if both streams were written. Without a context or after a failed lock
  // they are zero, so the text is missing and no stale buffer content is drawn.
  renderable.SetCounts(written ? quads * 4 : 0, written ? quads * 6 : 0);
  renderable.unlock();
}

// --- List texts

void cGUITextCreator::CreateListText(const Rv::PureUcs2& text, const Rv::PureUcs2& key, cRenderable& renderable,
                                     const cGUIBasicFont& font, s32 largestSize, s32 smallestSize, f32 width,
                                     f32 height, eAlign vertical, eAlign horizontal) {
  // The text is copied without the keys except for their last character, wrapped at the reduced
  // width, and the lines that begin an item are then pointed back at the full text. The copy is a
  // member because the other lines keep pointing into it until the quads are made.
  const s32 k = key.length();
  s32 keyPositions[kMaxListKeys];
  s32 keys = 0;
  s32 n = 0;
  bool tooLong = false;
  bool tooManyKeys = false;
  auto copy = [&](u16 c) {
    if (n < kMaxListChars) {
      m_ListBuffer[n++] = c;
    } else {
      tooLong = true;
    }
  };
  for (s32 i = 0; i < text.length();) {
    bool isKey = k > 0 && i + k <= text.length();
    for (s32 j = 0; isKey && j < k; ++j) isKey = text[i + j] == key[j];
    if (isKey && keys == kMaxListKeys) {
      tooManyKeys = true;
      isKey = false;
    }
    if (!isKey) {
      copy(text[i]);
      ++i;
      continue;
    }
    // Holds the place of the key's last character in the original text. With the key "- " and the
    // text "- ab" it is 1, and the copy reads " ab".
    keyPositions[keys++] = i + k - 1;
    // The scan goes on at the key's last character, which is kept; a
    // one-character key is that character, so it is copied here.
    if (k == 1) {
      copy(text[i]);
      ++i;
    } else {
      i += k - 1;
    }
  }
  if (tooLong) log_gui.write(Rv::logWarning, "A list text is longer than %n characters; the rest is left out", kMaxListChars);
  if (tooManyKeys) log_gui.write(Rv::logWarning, "A list text has more than %n items; the rest are plain text", kMaxListKeys);
  const Rv::PureUcs2 stripped(m_ListBuffer, n);

  f32 keyWidth = 0;
  s32 size = largestSize;
  // The largest size is tried even when it is below the smallest, so that
  // the lines always belong to this text.
  do {
    const f32 s = font.m_Height > 0 ? f32(size) * 0.01f / font.m_Height : 0.0f;
    // Room for the key plus two font units, taken off the wrap width so that indented lines still
    // fit.
    keyWidth = 2.0f * s;
    for (s32 j = 0; j < k; ++j) {
      const sGlyphInfo* glyph = font.GetGlyphInfo(key[j]);
      if (glyph) keyWidth += glyph->m_Width * s;
    }
    WrapText(stripped, font, size, width - keyWidth, 0, 0);
    SetAlign(ALIGN_TOP, ALIGN_LEFT, width, height, Rv::PureUcs2(), 0);
    sTextInfo info;
    GetTextInfo(info);
    if (info.m_Left >= 0 && info.m_Top >= 0 && info.m_Left + info.m_Width - 0.01f < width &&
        info.m_Top + info.m_Height - 0.01f < height) {
      break;
    }
    // From 20 down to a smallest size of 15 the sizes 20, 18 and 16 are tried. If none fits, the
    // lines of the last try are used.
    size -= 2;
  } while (size >= smallestSize);

  // Keys and lines both run in text order, so the search goes on after the last match and no line
  // is given two keys.
  s32 next = 0;
  for (s32 p = 0; p < keys; ++p) {
    const s32 at = keyPositions[p];
    while (next < m_Lines.count()) {
      sTextLine& line = m_Lines[next++];
      // An empty line would match any key, and the length test keeps the comparison inside the
      // text.
      if (line.m_Count == 0 || at + line.m_Count > text.length()) continue;
      if (std::memcmp(line.m_Text, text.data() + at, std::size_t(line.m_Count) * sizeof(u16)) != 0) continue;
      // Moves the start back over the rest of the key: " ab" becomes "- ab", read from the
      // caller's text. SetAlign can then recognise the item by its key.
      line.m_Text = text.data() + at - (k - 1);
      line.m_Count += k - 1;
      break;
    }
  }
  SetAlign(vertical, horizontal, width, height, key, keyWidth - m_GlyphSpacing);
  CreateRenderable(renderable, font);
}

// Any other language leaves both flags as they are.
void cGUITextCreator::ApplyLanguage(const Rv::PureString& language) {
  if (language == Rv::PureString("jap")) s_JapaneseLanguage = true;
  if (language == Rv::PureString("ko-kr")) s_KoreanLanguage = true;
}

// --- Upper case

void cGUITextCreator::MakeUpper(const Rv::PureUcs2& source, Rv::StaticUcs2& target) {
  // A source longer than the target is cut at its capacity.
  const s32 n = source.length() < target.capacity() ? source.length() : target.capacity();
  u16* out = target.buffer();
  for (s32 i = 0; i < n; ++i) {
    const u16 c = source[i];
    // Accented Latin letters lie 0x20 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is left out
    // because it is the division sign and would turn into the multiplication sign.
    out[i] = (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFD) ? u16(c - 0x20) : c;
  }
  // The length has to be set before toUpperCase, which works on the target's own text.
  target.setLength(n);
  target.toUpperCase();
}

}  // namespace GUI
