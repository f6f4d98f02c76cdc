#pragma once
// GUI::cGUITextCreator: turns a UCS-2 text into lines and the lines into
// glyph quads. A text is wrapped to a width (plain, Korean or Japanese
// line-breaking rules), its lines are placed in a box, measured, and one
// textured quad per visible glyph is written into a dynamic renderable.
//
// Units: a text of size s (font pixels) is drawn with one font pixel
// s / fontHeight * 0.01 * fontScale units wide. Inside the layout x grows
// to the right and y downward; vertices are written with y negated, the
// origin at the box's top-left corner.
//
// The creator is one shared object and keeps the lines of the last text it
// wrapped: wrap, align, measure and create one text before the next starts.
// Main thread only.
//
// Limits: at most kMaxQuads quads per text; a list text holds at most
// kMaxListChars characters once its keys are stripped and at most
// kMaxListKeys keys. What lies beyond is left out, with a log line.
#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/StaticUcs2.h"
#include "rv/Types.h"

namespace Rv {
class GraphicsContext;
class SimpleDynamicRenderable;
}  // namespace Rv

namespace GUI {

class cGUIBasicFont;
class cGUIParamHolder;

struct sTextLine {
  const u16* m_Text = nullptr;
  s32 m_Count = 0;
  f32 m_X = 0;
  f32 m_Y = 0;
  f32 m_Width = 0;
  f32 m_Height = 0;
  // The line had to be cut inside a word.
  bool m_Split = false;
};

struct sTextInfo {
  f32 m_Left = 0;
  f32 m_Top = 0;
  f32 m_Width = 0;
  f32 m_Height = 0;
  s32 m_LineCount = 0;
  bool m_Split = false;
};

struct sVertex {
  f32 x, y, z, u, v;
};
static_assert(sizeof(sVertex) == 20);

class cGUITextCreator {
 public:
  // Vertical codes: 0 none, 1 top, 2 centre, 3 bottom. Horizontal codes:
  // 0 none, 2 centre each line, 4 left, 5 right, 6 block centre (all lines
  // share one x), 7 list (lines after a key line are indented up to the
  // next empty line). Other codes leave the lines where they are.
  enum eAlign : s32 {
    ALIGN_NONE = 0,
    ALIGN_TOP = 1,
    ALIGN_CENTER = 2,
    ALIGN_BOTTOM = 3,
    ALIGN_LEFT = 4,
    ALIGN_RIGHT = 5,
    ALIGN_BLOCK_CENTER = 6,
    ALIGN_LIST = 7,
  };

  static constexpr s32 kMaxQuads = 1600;
  static constexpr s32 kMaxListChars = 2048;
  static constexpr s32 kMaxListKeys = 100;

  // Binds a dynamic renderable for one fill; the capacities come from and
  // go back to the renderable's owner. Buffers live on the GUI's graphics
  // context (the holder's); without one nothing is uploaded or written.
  class cRenderable {
   public:
    cRenderable(Rv::GraphicsContext* context, Rv::SimpleDynamicRenderable& renderable, s32 vertexCapacity,
                s32 indexCapacity);
    // Grows both capacities to exactly (vertices, indices) when either is
    // short, recreating the renderable's buffers; capacities never shrink.
    void resize(s32 vertices, s32 indices);
    // Moves the renderable to its next buffer set and maps both streams.
    void lock();
    // Unmaps both streams and sets the counts and the draw range.
    void unlock();

    sVertex* Vertices() const { return m_Vertices; }
    u16* Indices() const { return m_Indices; }
    void SetCounts(s32 vertices, s32 indices) {
      m_VertexCount = vertices;
      m_IndexCount = indices;
    }
    s32 VertexCapacity() const { return m_VertexCapacity; }
    s32 IndexCapacity() const { return m_IndexCapacity; }
    Rv::SimpleDynamicRenderable& Renderable() const { return m_Renderable; }

   private:
    Rv::GraphicsContext* m_Context;
    Rv::SimpleDynamicRenderable& m_Renderable;
    sVertex* m_Vertices = nullptr;
    u16* m_Indices = nullptr;
    s32 m_VertexCount = 0;
    s32 m_IndexCount = 0;
    s32 m_VertexCapacity;
    s32 m_IndexCapacity;
  };

  // The line-breaking rules start as the language set-up chose them.
  explicit cGUITextCreator(const cGUIParamHolder& holder)
      : m_Holder(holder), m_Japanese(s_JapaneseLanguage), m_Korean(s_KoreanLanguage) {}

  // The application's language set-up, before the GUI exists: "jap" turns
  // the Japanese rules on and "ko-kr" the Korean ones for every creator made
  // afterwards (the Japanese rules win when both are on); nothing turns
  // them off.
  static void ApplyLanguage(const Rv::PureString& language);

  // Wraps the text into lines no wider than maxWidth; spacing is the extra
  // advance after each glyph, in font pixels of the text's scale. height is
  // not used.
  void WrapText(const Rv::PureUcs2& text, const cGUIBasicFont& font, s32 size, f32 maxWidth, f32 height,
                f32 spacing);
  // Places the current lines in a width x height box; key and indent serve
  // the list code only.
  void SetAlign(eAlign vertical, eAlign horizontal, f32 width, f32 height, const Rv::PureUcs2& key, f32 indent);
  void GetTextInfo(sTextInfo& info) const;
  // Wrap in the box's width, align without key, measure. The lines stay,
  // so a following CreateRenderable draws what was measured.
  void GetTextInfo(const Rv::PureUcs2& text, const cGUIBasicFont& font, s32 size, f32 width, f32 height,
                   eAlign vertical, eAlign horizontal, f32 spacing, sTextInfo& info);
  // Writes the quads of the current lines into the renderable.
  void CreateRenderable(cRenderable& renderable, const cGUIBasicFont& font);
  // Lays out a list text whose items start with key, at the largest size
  // from largestSize down to smallestSize (steps of 2) that fits the box,
  // and writes its quads.
  void CreateListText(const Rv::PureUcs2& text, const Rv::PureUcs2& key, cRenderable& renderable,
                      const cGUIBasicFont& font, s32 largestSize, s32 smallestSize, f32 width, f32 height,
                      eAlign vertical, eAlign horizontal);
  // Upper-cases up to the target's capacity: U+00E0..U+00F6 and
  // U+00F8..U+00FD lose 0x20, a..z become A..Z, everything else stays (the
  // same in every locale).
  static void MakeUpper(const Rv::PureUcs2& source, Rv::StaticUcs2& target);
  // Cut toward zero to hundredths, which keeps glyph edges on whole font
  // pixels at a scale of 0.01.
  static f32 Trunc2(f32 v) { return f32(s32(v * 100.0f)) / 100.0f; }

  void SetJapaneseRules(bool on) { m_Japanese = on; }
  void SetKoreanRules(bool on) { m_Korean = on; }
  bool JapaneseRules() const { return m_Japanese; }
  bool KoreanRules() const { return m_Korean; }

  s32 LineCount() const { return m_Lines.count(); }
  const sTextLine& Line(s32 i) const { return m_Lines[i]; }
  f32 GlyphSpacing() const { return m_GlyphSpacing; }
  f32 SpaceWidth() const { return m_SpaceWidth; }
  f32 Scale() const { return m_Scale; }
  Rv::GraphicsContext* GraphicsContext() const;
  // The quads of the last CreateRenderable, as copied into the renderable.
  const sVertex* QuadVertices() const { return m_Vertices.items(); }
  const u16* QuadIndices() const { return m_Indices.items(); }

 private:
  f32 GlyphWidth(const cGUIBasicFont& font, u16 code) const;
  void CloseLine(sTextLine& line) const;
  sTextLine& BreakLine(const cGUIBasicFont& font);
  s32 FindBreak(const cGUIBasicFont& font, const sTextLine& line, f32& movedWidth) const;
  sTextLine& NewLine(const u16* text, f32 height);

  const cGUIParamHolder& m_Holder;
  Rv::DynamicArray<sTextLine> m_Lines;
  f32 m_GlyphSpacing = 0;
  f32 m_SpaceWidth = 0;
  f32 m_Scale = 0;
  f32 m_LineHeight = 0;
  bool m_Japanese = false;
  bool m_Korean = false;
  static inline bool s_JapaneseLanguage = false;
  static inline bool s_KoreanLanguage = false;
  // The quads of one text, assembled before they are copied into the
  // renderable (allocated on the first text, then reused).
  Rv::DynamicArray<sVertex> m_Vertices;
  Rv::DynamicArray<u16> m_Indices;
  // A list text without its keys; its lines point here until the next wrap.
  u16 m_ListBuffer[kMaxListChars] = {};
};

}  // namespace GUI
