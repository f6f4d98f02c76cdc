/*
 * Turns effect text into numeric sampler and pass states plus the shader code that stands before
 * the first technique. A request is first looked up among earlier results; a new text has its
 * platform conditions resolved and is then walked once by the declaration parser, which finds
 * state names in constant tables. The OpenGL and the general mode use different tables with their
 * own ids. Errors go to one message list, whose file and line follow the parser's position.
 * Results are views of stored nodes, failed ones included, and hold until destroy() empties the
 * list.
 */
#include "rv/graphics/EffectMaterialCompiler.h"

#include "rv/AtExit.h"
#include "rv/Hash.h"
#include "rv/Log.h"
#include "rv/PreprocessorTree.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace Rv {

Log log_effect(log_rv, "effect", logNotice);

bool EffectMaterialCompiler::useDiskCache = false;

EffectMaterialCompiler effectMaterialCompiler;

namespace {

// --- Names and values.

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only A to Z change, so matching does not depend on the locale, and other bytes compare as they
// are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool equalsNoCase(const PureString& a, const char* b) {
  const s32 n = static_cast<s32>(std::strlen(b));
  if (a.length() != n) return false;
  for (s32 i = 0; i < n; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

struct NamedValue {
  const char* name;
  u32 value;
};

// A view of a constant table, not a copy. The count comes from the array's type, so a new row is
// found without a change elsewhere. The default form has no rows and serves states whose value is
// a number.
struct Values {
  const NamedValue* items;
  s32 count;

  template <std::size_t N>
  constexpr Values(const NamedValue (&v)[N]) : items(v), count(static_cast<s32>(N)) {}
  constexpr Values() : items(nullptr), count(0) {}

  const NamedValue* find(const PureString& name) const {
    for (s32 i = 0; i < count; ++i)
      if (equalsNoCase(name, items[i].name)) return &items[i];
    return nullptr;
  }
};

constexpr NamedValue kBool[] = {{"false", 0}, {"true", 1}};
// Numbered from 1 in the order of the OpenGL comparisons, so value - 1 equals the OpenGL constant
// less 0x200: Greater is 5 here and 0x204 there, and both give 4. pass() relies on this when it
// packs the alpha test.
constexpr NamedValue kCmp[] = {{"Never", 1},   {"Less", 2},     {"Equal", 3},        {"LessEqual", 4},
                               {"Greater", 5}, {"NotEqual", 6}, {"GreaterEqual", 7}, {"Always", 8}};
constexpr NamedValue kBlendMode[] = {{"none", 0}, {"blend", 1}, {"add", 2}, {"sub", 3}, {"mul", 4}};
// The literal text <CullMode> is accepted as well and counts as Cw.
constexpr NamedValue kCullMode[] = {{"None", 1}, {"Cw", 2}, {"Ccw", 3}, {"<CullMode>", 2}};
// Gives an on/off state the values of the cull mode it is stored as: false is None (1) and true is
// Cw (2).
constexpr NamedValue kCullEnable[] = {{"false", 1}, {"true", 2}};
constexpr NamedValue kBlendFactor[] = {
    {"Zero", 1},          {"One", 2},          {"SrcColor", 3},        {"InvSrcColor", 4},      {"SrcAlpha", 5},
    {"InvSrcAlpha", 6},   {"DestAlpha", 7},    {"InvDestAlpha", 8},    {"DestColor", 9},        {"InvDestColor", 10},
    {"SrcAlphaSat", 11},  {"BothSrcAlpha", 12}, {"BothInvSrcAlpha", 13}, {"BlendFactor", 14},  {"InvBlendFactor", 15},
    {"SrcColor2", 16},    {"InvSrcColor2", 17}, {"ConstantAlpha", 18},  {"InvConstantAlpha", 19}};
constexpr NamedValue kBlendOp[] = {{"Add", 1}, {"Subtract", 2}, {"Min", 3}, {"Max", 4}, {"RevSubtract", 5}};
constexpr NamedValue kStencilOp[] = {{"Keep", 1},    {"Zero", 2},   {"Replace", 3}, {"IncrSat", 4},
                                     {"DecrSat", 5}, {"Invert", 6}, {"Incr", 7},    {"Decr", 8}};
constexpr NamedValue kAddress[] = {{"Wrap", 1},       {"Mirror", 2},     {"Clamp", 3},
                                   {"Border", 4},     {"MirrorOnce", 5}, {"BorderHalf", 6},
                                   {"MirrorOnceBorderHalf", 7}, {"MirrorOnceBorder", 8}};
constexpr NamedValue kFilter[] = {{"None", 1}, {"Point", 2}, {"Linear", 3}, {"Anisotropic", 4}};
// The OpenGL names of the special forms.
constexpr NamedValue kGlBlendFactor[] = {
    {"Zero", 0x0},         {"One", 0x1},           {"DstColor", 0x306},           {"OneMinusDestColor", 0x307},
    {"SrcAlpha", 0x302},   {"OneMinusSrcAlpha", 0x303}, {"DstAlpha", 0x304},      {"OneMinusDstAlpha", 0x305},
    {"SrcAlphaSaturate", 0x308}, {"SrcColor", 0x300},  {"OneMinusSrcColor", 0x301}, {"ConstantColor", 0x8001},
    {"OneMinusConstantColor", 0x8002}, {"ConstantAlpha", 0x8003}, {"OneMinusConstantAlpha", 0x8004}};
constexpr NamedValue kGlCompare[] = {{"Never", 0x200},   {"Less", 0x201},     {"LEqual", 0x203}, {"Equal", 0x202},
                                     {"Greater", 0x204}, {"NotEqual", 0x205}, {"GEqual", 0x206}, {"Always", 0x207}};

enum class Kind { Named, Integer, Float, Float255 };
// A state marked other than None is not stored as it stands; pass() turns it into something else.
// For Blend, AlphaRef and AlphaFunc the table's id is 0 and is not written out, while DepthTest
// writes id 2 with a changed value.
enum class Rewrite { None, Blend, AlphaRef, AlphaFunc, DepthTest };

struct StateDef {
  const char* name;
  u32 id;
  Kind kind;
  Values values;
  Rewrite rewrite = Rewrite::None;
};

// Several names may share an id, such as DepthMask and RvDepthWriteEnable with 3. Ids 6, 7 and 8
// have no row, because blendMode, blendFunc, depthFunc and the alpha test code build those values
// themselves.
constexpr StateDef kOpenGlStates[] = {
    {"CullFaceEnable", 1, Kind::Named, kBool},
    {"DepthTestEnable", 2, Kind::Named, kBool},
    {"DepthMask", 3, Kind::Named, kBool},
    {"BlendEnable", 4, Kind::Named, kBool},
    {"AlphaTestEnable", 5, Kind::Named, kBool},
    {"RvCullFaceEnable", 1, Kind::Named, kBool},
    {"RvDepthWriteEnable", 3, Kind::Named, kBool},
    {"RvDepthTestEnable", 2, Kind::Named, kBool},
    {"RvBlend", 0, Kind::Named, kBlendMode, Rewrite::Blend},
    {"RvAlphaRef", 0, Kind::Float, {}, Rewrite::AlphaRef},
    {"RvAlphaFunc", 0, Kind::Named, kCmp, Rewrite::AlphaFunc},
};

// An id means something only together with the mode: 4 is the cull mode here but BlendEnable in
// the OpenGL table. Whoever reads the states must know which mode made them.
constexpr StateDef kGeneralStates[] = {
    {"ZEnable", 1, Kind::Named, kBool},
    {"ZFunc", 2, Kind::Named, kCmp},
    {"ZWriteEnable", 3, Kind::Named, kBool},
    {"CullMode", 4, Kind::Named, kCullMode},
    {"AlphaBlendEnable", 5, Kind::Named, kBool},
    {"BlendFactor", 6, Kind::Integer, {}},
    {"SrcBlend", 7, Kind::Named, kBlendFactor},
    {"DestBlend", 8, Kind::Named, kBlendFactor},
    {"BlendOp", 9, Kind::Named, kBlendOp},
    {"SeparateAlphaBlendEnable", 10, Kind::Named, kBool},
    {"SrcBlendAlpha", 11, Kind::Named, kBlendFactor},
    {"DestBlendAlpha", 12, Kind::Named, kBlendFactor},
    {"BlendOpAlpha", 13, Kind::Named, kBlendOp},
    {"AlphaTestEnable", 14, Kind::Named, kBool},
    {"AlphaRef", 15, Kind::Integer, {}},
    {"AlphaFunc", 16, Kind::Named, kCmp},
    {"StencilEnable", 17, Kind::Named, kBool},
    {"TwoSidedStencilMode", 18, Kind::Named, kBool},
    {"StencilFail", 19, Kind::Named, kStencilOp},
    {"StencilZFail", 20, Kind::Named, kStencilOp},
    {"StencilPass", 21, Kind::Named, kStencilOp},
    {"StencilFunc", 22, Kind::Named, kCmp},
    {"StencilRef", 23, Kind::Integer, {}},
    {"StencilMask", 24, Kind::Integer, {}},
    {"StencilWriteMask", 25, Kind::Integer, {}},
    {"CcwStencilFail", 26, Kind::Named, kStencilOp},
    {"CcwStencilZFail", 27, Kind::Named, kStencilOp},
    {"CcwStencilPass", 28, Kind::Named, kStencilOp},
    {"CcwStencilFunc", 29, Kind::Named, kCmp},
    {"CcwStencilRef", 30, Kind::Integer, {}},
    {"CcwStencilMask", 31, Kind::Integer, {}},
    {"CcwStencilWriteMask", 32, Kind::Integer, {}},
    {"ColorWriteEnable", 33, Kind::Named, kBool},
    {"RvDepthWriteEnable", 3, Kind::Named, kBool},
    {"RvDepthTestEnable", 2, Kind::Named, kBool, Rewrite::DepthTest},
    {"RvCullFaceEnable", 4, Kind::Named, kCullEnable},
    {"RvBlend", 0, Kind::Named, kBlendMode, Rewrite::Blend},
    {"RvAlphaRef", 15, Kind::Float255, {}},
    {"RvAlphaFunc", 16, Kind::Named, kCmp},
};

// Used in both modes, since sampler() does not look at the mode.
constexpr StateDef kSamplerStates[] = {
    {"AddressU", 1, Kind::Named, kAddress},   {"AddressV", 2, Kind::Named, kAddress},
    {"AddressW", 3, Kind::Named, kAddress},   {"MagFilter", 4, Kind::Named, kFilter},
    {"MinFilter", 5, Kind::Named, kFilter},   {"MipFilter", 6, Kind::Named, kFilter},
    {"MipMapLodBias", 7, Kind::Float, {}},    {"MaxMipLevel", 8, Kind::Integer, {}},
    {"MaxAnisotropy", 9, Kind::Integer, {}},
};

template <std::size_t N>
const StateDef* findState(const StateDef (&table)[N], const PureString& name) {
  // The result points into the constant table. It is null for an unknown name, which tableValue()
  // reports.
  for (const StateDef& def : table)
    if (equalsNoCase(name, def.name)) return &def;
  return nullptr;
}

u32 floatBits(float f) { return std::bit_cast<u32>(f); }

// round(f * 255) as a word; out-of-range values saturate, NaN gives 0.
u32 scaled255(float f) {
  // 0.5 gives 127.5 and rounds to 128; -1 gives -255, stored as 0xFFFFFF01. The limits must be
  // applied before lround and the cast, because neither has a defined result for a value its type
  // cannot hold.
  double v = static_cast<double>(f) * 255.0;
  if (!(v == v)) return 0;
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  return static_cast<u32>(static_cast<s32>(std::lround(v)));
}

// --- The declaration parser.

class DeclarationParser {
 public:
  // A null text gets length 0, so atEnd() is true at once and no character is read. The lists and
  // messages are the caller's; file name and line must be set in the messages before run(), which
  // only counts on from there.
  DeclarationParser(EffectMaterialCompiler::ParseMode mode, ConstString text, DynamicArray<EffectSampler>& samplers,
                    DynamicArray<EffectTechnique>& techniques, TextFileMessages& messages)
      : m_mode(mode),
        m_text(text.data()),
        m_length(text.data() ? text.length() : 0),
        m_samplers(samplers),
        m_techniques(techniques),
        m_messages(messages) {}

  // Goes through the text token by token and passes over words it does not know, so shader code
  // goes by unparsed. A keyword counts only as a whole token between spaces, in upper or lower
  // case.
  bool run() {
    for (;;) {
      skipSpace();
      if (atEnd()) break;
      if (startsWith("#line ")) {
        lineDirective();
        continue;
      }
      // Taken after the spaces are skipped, so for a technique it is the index of the keyword's
      // first character, where compile() cuts the code.
      const s32 start = m_pos;
      const PureString word = token();
      if (equalsNoCase(word, "sampler") || equalsNoCase(word, "sampler2D") || equalsNoCase(word, "sampler3D") ||
          equalsNoCase(word, "samplerCUBE")) {
        if (!sampler()) return false;
      } else if (equalsNoCase(word, "technique")) {
        if (m_firstTechnique < 0) m_firstTechnique = start;
        if (!technique()) return false;
      }
    }
    if (m_techniques.isEmpty()) return fail("no techniques found");
    return true;
  }

  s32 firstTechnique() const { return m_firstTechnique; }

 private:
  // --- Characters and tokens.

  bool atEnd() const { return m_pos >= m_length; }
  char peek() const { return m_text[m_pos]; }

  // Line numbers stop at the largest s32 (a #line directive may set any).
  void nextLine() {
    if (m_messages.line() < 0x7FFFFFFF) ++m_messages.line();
  }

  void skipSpace() {
    while (m_pos < m_length && isSpace(m_text[m_pos])) {
      if (m_text[m_pos] == '\n') nextLine();
      ++m_pos;
    }
  }

  // Moves to `to`, counting the line feeds passed.
  void advanceTo(s32 to) {
    // Text that may hold line feeds has to be crossed here or in skipSpace(), or the lines in
    // later messages would be too small. lineDirective() does its own counting.
    for (; m_pos < to; ++m_pos)
      if (m_text[m_pos] == '\n') nextLine();
  }

  bool startsWith(const char* prefix) const {
    // Leaves m_pos where it is. The length is tested first, so that memcmp does not read past the
    // end of the text.
    const s32 n = static_cast<s32>(std::strlen(prefix));
    return m_length - m_pos >= n && std::memcmp(m_text + m_pos, prefix, static_cast<std::size_t>(n)) == 0;
  }

  // The next maximal run of non-space characters; empty at the end.
  PureString token() {
    // Punctuation is not split off: "Linear;" is one token and "Linear ;" is two, a difference
    // that endStatement() evens out. The result is a view of the text, and callers take an empty
    // one as a missing word.
    skipSpace();
    const s32 start = m_pos;
    while (m_pos < m_length && !isSpace(m_text[m_pos])) ++m_pos;
    return PureString(m_text + start, m_pos - start);
  }

  // The first index of c at or after m_pos, or -1.
  s32 find(char c) const {
    for (s32 i = m_pos; i < m_length; ++i)
      if (m_text[i] == c) return i;
    return -1;
  }

  // Ends a statement after its last token: a ';' at the token's end is
  // removed, otherwise a following ';' token is consumed.
  void endStatement(PureString& last) {
    if (last.endsWith(";")) {
      last = last.sub(0, last.length() - 1);
      return;
    }
    endStatement();
  }
  void endStatement() {
    // token() may cross line feeds before it turns out that the next word is no ';'. Position and
    // line both go back, or those line feeds would be counted twice. A missing ';' is therefore no
    // error.
    const s32 pos = m_pos;
    const s32 line = m_messages.line();
    if (!(token() == ";")) {
      m_pos = pos;
      m_messages.setLine(line);
    }
  }

  bool fail(const char* message) { return fail(PureString(message)); }
  // Returns false in every case, so a caller can report an error and leave in one statement.
  bool fail(const PureString& message) {
    // The messages end every entry with a line feed of their own.
    PureString text = message;
    if (text.endsWith("\n")) text = text.sub(0, text.length() - 1);
    m_messages.add(text);
    return false;
  }
  template <class... P>
  bool failf(const char* pattern, const P&... p) {
    String text;
    text.format(pattern, p...);
    return fail(text);
  }

  void lineDirective() {
    m_pos += 6;
    while (m_pos < m_length && (peek() == ' ' || peek() == '\t')) ++m_pos;
    s64 number = 0;
    bool hasNumber = false;
    while (m_pos < m_length && peek() >= '0' && peek() <= '9') {
      // Once the number has reached the s32 limit further digits are read but not added. It gets
      // no higher than 21474836469, so the s64 cannot overflow however long the number is.
      if (number < 0x7FFFFFFF) number = number * 10 + (peek() - '0');
      hasNumber = true;
      ++m_pos;
    }
    while (m_pos < m_length && (peek() == ' ' || peek() == '\t')) ++m_pos;
    s32 end = m_pos;
    while (end < m_length && m_text[end] != '\n') ++end;
    PureString name(m_text + m_pos, end - m_pos);
    while (!name.isEmpty() && isSpace(name[name.length() - 1])) name = name.sub(0, name.length() - 1);
    if (name.length() >= 2 && name[0] == '"') {
      // A quoted name ends at the second quote and the rest of the line is ignored. Without a
      // closing quote the rest is the name.
      const s32 close = name.sub(1).firstIndexOf('"');
      name = close >= 0 ? name.sub(1, close) : name.sub(1);
    }
    if (!name.isEmpty()) m_messages.setFileName(name);
    m_pos = end < m_length ? end + 1 : end;
    if (hasNumber) {
      m_messages.setLine(static_cast<s32>(number > 0x7FFFFFFF ? 0x7FFFFFFF : number));
    } else if (end < m_length) {
      nextLine();
    }
  }

  // --- Values of the state tables.

  bool readValue(const StateDef& def, const PureString& value, u32& out) {
    switch (def.kind) {
      case Kind::Named: {
        const NamedValue* v = def.values.find(value);
        if (!v) return failf("unknown value '%n'", value);
        out = v->value;
        return true;
      }
      case Kind::Integer:
        if (!value.isS32()) return fail("<integer> expected");
        // Negative numbers keep their bits: -1 becomes 0xFFFFFFFF.
        out = static_cast<u32>(value.asS32());
        return true;
      case Kind::Float:
        if (!value.isFloat()) return fail("<float> expected");
        out = floatBits(value.asFloat());
        return true;
      case Kind::Float255:
        if (!value.isFloat()) return fail("<float> expected");
        out = scaled255(value.asFloat());
        return true;
    }
    return false;
  }

  // "name = value" of a state table: the value token, the state and its
  // value. `def` is null for an unknown state.
  bool tableValue(const StateDef* def, const PureString& stateName, u32& out) {
    // A true result means that def is not null; sampler() and pass() use it afterwards without a
    // test of their own. The value is consumed first, so a missing value is reported ahead of an
    // unknown state.
    PureString value = token();
    if (value.isEmpty()) return fail("<value> expected");
    endStatement(value);
    if (!def) return failf("unknown state '%n'", stateName);
    return readValue(*def, value, out);
  }

  // After the state name: optional spaces, then '='.
  bool equalsSign() {
    skipSpace();
    if (atEnd() || peek() != '=') return fail("'=' expected");
    ++m_pos;
    return true;
  }

  // --- Samplers.

  bool sampler() {
    PureString name = token();
    if (name.isEmpty()) return fail("sampler name expected");
    // A plain declaration may have its ';' joined to the name or standing alone. Either way the
    // sampler is listed without states.
    if (name.endsWith(";")) {
      m_samplers.add().name = name.sub(0, name.length() - 1);
      return true;
    }
    const PureString next = token();
    if (next == ";") {
      m_samplers.add().name = name;
      return true;
    }
    if (!(next == "=")) return fail("'=' expected");
    if (!(token() == "sampler_state")) return fail("sampler_state expected");
    if (!(token() == "{")) return fail("'{' expected");
    // Built aside and added only once the closing brace is found, so an error inside leaves no
    // half-read sampler in the list. A ';' after the brace is left for run(), which passes over it
    // like an unknown word.
    EffectSampler result;
    result.name = name;
    for (;;) {
      skipSpace();
      if (atEnd()) return fail("<state> expected");
      if (peek() == '}') {
        ++m_pos;
        break;
      }
      // The name runs to the next space, so a space must stand before '='. After the sign it is
      // optional, since the value token starts right there.
      const PureString stateName = token();
      if (!equalsSign()) return false;
      // The texture must be named but the name is not kept, because the result holds only numeric
      // states.
      if (equalsNoCase(stateName, "texture")) {
        PureString value = token();
        if (value.isEmpty()) return fail("texture expected");
        endStatement(value);
        continue;
      }
      u32 value = 0;
      const StateDef* def = findState(kSamplerStates, stateName);
      if (!tableValue(def, stateName, value)) return false;
      result.states.add(EffectState{def->id, value});
    }
    m_samplers.add(std::move(result));
    return true;
  }

  // --- Techniques and passes.

  bool technique() {
    const PureString name = token();
    if (name.isEmpty()) return fail("technique name expected");
    if (m_techniques.count() >= EffectMaterialCompiler::kMaxTechniques) return fail("too many techniques");
    const s32 index = m_techniques.count();
    {
      EffectTechnique& t = m_techniques.add();
      t.name = name;
      t.flags = 0;
      // Points all entries at the technique itself: the third one has index 2 and gets a table
      // full of 2.
      for (u8& entry : t.table) entry = static_cast<u8>(index);
    }
    skipSpace();
    if (!atEnd() && peek() == '<') {
      // The annotation is skipped unread and ends at the first '>', so its content must not hold
      // one.
      const s32 close = find('>');
      if (close < 0) return fail("annotation parse error");
      advanceTo(close + 1);
    }
    if (!(token() == "{")) return fail("'{' expected");
    for (;;) {
      skipSpace();
      if (!atEnd() && peek() == '}') {
        ++m_pos;
        break;
      }
      if (atEnd() || !startsWith("pass")) return fail("pass or '}' expected");
      m_pos += 4;
      if (!pass(m_techniques[index])) {
        // A failed pass takes the good ones before it along, but the technique stays listed and
        // keeps its position. With no passes left, resolveReferences copies nothing into the
        // technique at that position.
        m_techniques[index].passes.removeAll();
        return false;
      }
    }
    if (m_techniques[index].passes.isEmpty()) return fail("no passes found");
    return true;
  }

  bool pass(EffectTechnique& technique) {
    const PureString name = token();
    if (name.isEmpty()) return fail("pass name expected");
    if (!(token() == "{")) return fail("'{' expected");
    EffectPass result;
    result.name = name;
    // Defaults for a pass that gives only one half of the alpha test: reference 0.5 and comparison
    // Greater. alphaGiven tells a default from a given value, so a pass that names neither half
    // gets no alpha state from them.
    u32 alphaRef = floatBits(0.5f);
    u32 alphaFunc = 5;  // Greater
    bool alphaGiven = false;
    for (;;) {
      skipSpace();
      if (atEnd()) return fail("<state> expected");
      if (peek() == '}') {
        ++m_pos;
        break;
      }
      const PureString stateName = token();
      if (!equalsSign()) return false;
      if (equalsNoCase(stateName, "VertexShader")) {
        if (!shader(result.vertexFunction, result.vertexProfile)) return false;
        continue;
      }
      if (equalsNoCase(stateName, "PixelShader")) {
        if (!shader(result.pixelFunction, result.pixelProfile)) return false;
        continue;
      }
      // These forms have a syntax or value names that the table cannot express, so they are tried
      // before findState. In the general mode the names go straight to the table, where AlphaFunc
      // is a plain state and the other two are unknown.
      if (m_mode == EffectMaterialCompiler::ParseMode_OpenGl) {
        if (equalsNoCase(stateName, "BlendFunc")) {
          if (!blendFunc(result)) return false;
          continue;
        }
        if (equalsNoCase(stateName, "DepthFunc")) {
          if (!depthFunc(result)) return false;
          continue;
        }
        if (equalsNoCase(stateName, "AlphaFunc")) {
          if (!alphaFuncForm(stateName, result)) return false;
          continue;
        }
      }
      const StateDef* def = m_mode == EffectMaterialCompiler::ParseMode_OpenGl ? findState(kOpenGlStates, stateName)
                                                                               : findState(kGeneralStates, stateName);
      u32 value = 0;
      if (!tableValue(def, stateName, value)) return false;
      switch (def->rewrite) {
        case Rewrite::None:
          append(result, def->id, value);
          break;
        case Rewrite::Blend:
          blendMode(result, value);
          break;
        case Rewrite::AlphaRef:
          alphaRef = value;
          alphaGiven = true;
          break;
        case Rewrite::AlphaFunc:
          alphaFunc = value;
          alphaGiven = true;
          break;
        case Rewrite::DepthTest:
          // Writes the depth comparison, ZFunc, and not ZEnable: true gives LessEqual (4), and
          // false gives Always (8), which lets every depth pass.
          append(result, 2, value ? 4 : 8);
          break;
      }
    }
    // Added after the loop, so that reference and comparison may come in either order. The
    // comparison less 1 takes the three lowest bits, which the reference gives up: 0.5 is
    // 0x3F000000 and Greater is 5, which together make 0x3F000004.
    if (alphaGiven) result.states.add(EffectState{8, (alphaFunc - 1) | (alphaRef & ~7u)});
    technique.passes.add(std::move(result));
    return true;
  }

  void append(EffectPass& pass, u32 id, u32 value) {
    pass.states.add(EffectState{id, value});
    // The general set keeps the cull mode first.
    if (m_mode == EffectMaterialCompiler::ParseMode_General && id == 4) {
      // Exchanges the first and the last state and does not shift those between: ids 7, 8, 4
      // become 4, 8, 7. If the cull mode is the first state to arrive, both are the same element
      // and nothing changes.
      EffectState& first = pass.states[0];
      EffectState& last = pass.states.last();
      const EffectState t = first;
      first = last;
      last = t;
    }
  }

  void blendMode(EffectPass& pass, u32 mode) {
    if (m_mode == EffectMaterialCompiler::ParseMode_OpenGl) {
      append(pass, 4, mode == 0 ? 0 : 1);
      switch (mode) {
        case 1:
          // The source factor goes into the upper half and the destination factor into the lower,
          // as in blendFunc(): 0x302 and 0x303 give 0x03020303. Mode 4 has the destination factor
          // Zero, so its lower half stays 0.
          append(pass, 6, 0x302u << 16 | 0x303u);
          break;
        case 2:
        case 3:
          append(pass, 6, 0x302u << 16 | 0x1u);
          break;
        case 4:
          append(pass, 6, 0x306u << 16);
          break;
        default:
          break;
      }
      return;
    }
    append(pass, 5, mode == 0 ? 0 : 1);
    // Source factor, destination factor and operation by blend mode. Row 0 only lets the mode
    // index the table directly and is not read. Row 1 is SrcAlpha (5), InvSrcAlpha (6) and Add
    // (1).
    static constexpr u32 kFactors[5][3] = {{0, 0, 0}, {5, 6, 1}, {5, 2, 1}, {5, 2, 5}, {9, 1, 1}};
    if (mode >= 1 && mode <= 4) {
      append(pass, 7, kFactors[mode][0]);
      append(pass, 8, kFactors[mode][1]);
      append(pass, 9, kFactors[mode][2]);
    }
  }

  bool shader(IString& function, IString& profile) {
    PureString word = token();
    if (equalsNoCase(word, "NULL;") || equalsNoCase(word, "NULL")) {
      // In "NULL;" the ';' is already part of the word, so only the bare form has to look for one.
      if (!word.endsWith(";")) endStatement();
      function = IString();
      profile = IString();
      return true;
    }
    if (!equalsNoCase(word, "compile")) return fail("'compile' or 'NULL' expected");
    const PureString profileToken = token();
    if (profileToken.isEmpty()) return fail("<profile> expected");
    PureString name = token();
    if (name.isEmpty()) return fail("<functionname> expected");
    // The ';' has to go first, or the brackets would not be at the end of the name: "main();"
    // becomes "main()" and then "main".
    endStatement(name);
    if (name.endsWith("()")) name = name.sub(0, name.length() - 2);
    function = IString(name);
    profile = IString(profileToken);
    return true;
  }

  // word "(" first "," second ")": the items as they stand between the
  // separators (spaces before the second are skipped).
  bool bracketPair(const char* word, PureString& first, PureString& second) {
    skipSpace();
    if (!startsWith(word)) return failf("'%n' expected", word);
    m_pos += static_cast<s32>(std::strlen(word));
    skipSpace();
    if (atEnd() || peek() != '(') return fail("'(' expected");
    ++m_pos;
    const s32 comma = find(',');
    if (comma < 0) return fail("',' expected");
    first = PureString(m_text + m_pos, comma - m_pos);
    advanceTo(comma + 1);
    skipSpace();
    const s32 close = find(')');
    if (close < 0) return fail("')' expected");
    second = PureString(m_text + m_pos, close - m_pos);
    advanceTo(close + 1);
    endStatement();
    return true;
  }

  bool blendFunc(EffectPass& pass) {
    PureString a, b;
    if (!bracketPair("int2", a, b)) return false;
    const NamedValue* source = Values(kGlBlendFactor).find(a);
    if (!source) return failf("invalid BlendFunc '%n'\n", a);
    const NamedValue* destination = Values(kGlBlendFactor).find(b);
    if (!destination) return failf("invalid BlendFunc '%n'\n", b);
    // Both names are checked before this, so a wrong one appends nothing. int2(SrcAlpha, One) is
    // stored as 0x302 << 16 | 0x1 = 0x03020001.
    append(pass, 6, source->value << 16 | destination->value);
    return true;
  }

  bool depthFunc(EffectPass& pass) {
    PureString name = token();
    if (name.isEmpty()) return fail("DepthFunc expected\n");
    endStatement(name);
    const NamedValue* v = Values(kGlCompare).find(name);
    if (!v) return failf("invalid DepthFunc '%n'\n", name);
    // The OpenGL comparisons run from 0x200 to 0x207, so the state holds 0 to 7: LEqual, 0x203, is
    // stored as 3.
    append(pass, 7, v->value - 0x200);
    return true;
  }

  bool alphaFuncForm(const PureString& stateName, EffectPass& pass) {
    PureString name, reference;
    if (!bracketPair("float2", name, reference)) return false;
    const NamedValue* v = Values(kGlCompare).find(name);
    if (!v) return failf("invalid %n '%n'\n", stateName, name);
    if (!reference.isFloat()) return failf("float expected instead of '%n'\n", reference);
    // Packed as at the end of pass(), so both spellings give the same state: float2(Greater, 0.5)
    // is 4 | 0x3F000000 = 0x3F000004. Clearing the low bits keeps the reference from changing the
    // comparison.
    append(pass, 8, (v->value - 0x200) | (floatBits(reference.asFloat()) & ~7u));
    return true;
  }

  EffectMaterialCompiler::ParseMode m_mode;
  const char* m_text;
  s32 m_length;
  s32 m_pos = 0;
  s32 m_firstTechnique = -1;
  DynamicArray<EffectSampler>& m_samplers;
  DynamicArray<EffectTechnique>& m_techniques;
  TextFileMessages& m_messages;
};

u32 hashOf(const PureString& text) {
  JenkinsHasher hasher;
  hasher.add(text.data(), text.length());
  return hasher.getValue();
}

// Nothing has to be prepared at start, as the list of results begins empty.
void startUp(void*) {}
// The pointer is cast back without a check, so it must be the compiler passed at registration.
void shutDown(void* compiler) { static_cast<EffectMaterialCompiler*>(compiler)->destroy(); }

// The names resolved for this platform, in this order.
struct PlatformName {
  const char* name;
  bool defined;
};
// Each name is settled as defined or undefined, so that conditions on it can be decided before the
// declarations are parsed.
constexpr PlatformName kPlatformNames[] = {
    {"RV_XBOX360", false}, {"RV_WIIU", false},        {"RV_D3D11", false}, {"RV_OPENGL_ES", true}, {"RV_GLSL", true},
    {"RV_CgRvMaterial", true}, {"RV_PS3", false}, {"RV_PSP2", false},  {"RV_CTR", false},
};

}  // namespace

EffectMaterialCompiler::EffectMaterialCompiler() = default;

// The program's compiler joins the start and exit lists.
static const bool registered = (addAtStart(&startUp, &effectMaterialCompiler, 200),
                                addAtExit(&shutDown, &effectMaterialCompiler, 200), true);

EffectMaterialCompiler::~EffectMaterialCompiler() { destroy(); }

void EffectMaterialCompiler::destroy() {
  // Runs from the exit hook and again from the destructor, so it must leave an empty list behind,
  // or the second call would delete the nodes twice. Views handed out by parse() end here.
  m_nodes.deleteAll();
  m_nodes = DynamicArray<ParserNode*>();
}

bool EffectMaterialCompiler::parse(ParseMode mode, ConstString code, DynamicArray<EffectSampler>& samplers,
                                   DynamicArray<EffectTechnique>& techniques, TextFileMessages& messages,
                                   s32* firstTechnique) {
  DeclarationParser parser(mode, code, samplers, techniques, messages);
  const bool ok = parser.run();
  // Passed on after a failure too. It stays -1 when no technique keyword was met.
  if (firstTechnique) *firstTechnique = parser.firstTechnique();
  return ok;
}

bool EffectMaterialCompiler::parse(ConstString source, ConstString, ConstString fileName, ConstString& code,
                                   StaticArray<const EffectSampler>& samplers,
                                   StaticArray<const EffectTechnique>& techniques) {
  // The hash rules out other texts cheaply and the full comparison settles a match, so two texts
  // with one hash get nodes of their own. The file name is not part of the key: a text found here
  // keeps the result and messages of its first compile.
  const u32 hash = hashOf(source);
  ParserNode* found = nullptr;
  for (ParserNode* node : m_nodes) {
    if (node->hash == hash && node->source == source) {
      found = node;
      break;
    }
  }
  ParserNode& node = found ? *found : compile(source, fileName, hash);
  // Without code the caller still gets a pointer to an empty text and not null. Sampler and
  // technique arrays are views of the node, so a caller copies what must outlive it, as
  // resolveReferences does.
  code = ConstString(node.code.data() ? node.code.data() : "", node.code.length());
  samplers = StaticArray<const EffectSampler>(node.samplers);
  techniques = StaticArray<const EffectTechnique>(node.techniques);
  return node.succeeded;
}

EffectMaterialCompiler::ParserNode& EffectMaterialCompiler::compile(ConstString source, ConstString fileName,
                                                                    u32 hash) {
  // Listed before the work starts and kept if it fails. A text with errors is thus compiled and
  // reported once, and later requests find the node with succeeded false.
  ParserNode* node = new ParserNode();
  m_nodes.add(node);
  node->source = source;
  node->hash = hash;

  TextFileMessages messages(fileName);
  CppTree tree;
  bool ok = tree.parse(source, messages);
  if (ok) {
    // The names must be settled before simplify() and get(), because the code is taken from the
    // reduced tree.
    for (const PlatformName& name : kPlatformNames) tree.resolve_asDefUndef(name.name, name.defined, true);
    tree.simplify();
    tree.get(node->code);
    // The resolved text keeps the source's lines.
    messages.setFileName(fileName);
    // The tree used the same messages, and the declaration parser counts on from whatever line it
    // finds there, so the count has to go back to the start.
    messages.setLine(1);
    s32 firstTechnique = -1;
    ok = parse(ParseMode_OpenGl, node->code, node->samplers, node->techniques, messages, &firstTechnique);
    // The cut is made after a failed parse too. With the first technique at index 120 the code
    // keeps characters 0 to 119. It is built as a text of its own first, since sub() may view the
    // very text that is being replaced.
    if (firstTechnique >= 0) {
      String cut(node->code.sub(0, firstTechnique));
      node->code = std::move(cut);
    }
  }
  node->succeeded = ok;
  node->messages = messages.text();
  if (!messages.isEmpty()) {
    // Messages alone are no failure: with ok set they go out as a notice, otherwise as a warning.
    log_effect.write(ok ? logNotice : logWarning, "%n %n:\n%n", ok ? "Effect compiled with messages"
                                                                  : "Effect failed to compile",
                     fileName, messages.text());
  }
  return *node;
}

}  // namespace Rv
