// The effect language: samplers, techniques and passes with the render
// states of both parse modes and their rewrites, shader statements, the
// messages of malformed texts, the cut of the GLSL code at the first
// technique the parser met, preprocessing against unifdef, and the cache.
#include "rv/graphics/EffectMaterialCompiler.h"

#include "rv/Log.h"
#include "support/Command.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <utility>
#include <vector>

using Rv::EffectMaterialCompiler;
using Rv::EffectState;

namespace {

// A null string comes out as an empty one, so tests that care about the difference ask isNull()
// directly.
std::string str(const Rv::PureString& s) { return s.isNull() ? std::string() : std::string(s.data(), size_t(s.length())); }

// The result of one parser run. The messages are copied out because their collector is local to
// parse(), and firstTechnique starts at -1 so that an offset never written stands out.
struct Parsed {
  bool ok = false;
  Rv::DynamicArray<Rv::EffectSampler> samplers;
  Rv::DynamicArray<Rv::EffectTechnique> techniques;
  std::string messages;
  s32 firstTechnique = -1;
};

Parsed parse(const std::string& text, EffectMaterialCompiler::ParseMode mode = EffectMaterialCompiler::ParseMode_OpenGl) {
  Parsed p;
  Rv::TextFileMessages messages("test.fx");
  // Line counting starts at 1, which the line numbers in the expected messages rely on.
  messages.setLine(1);
  p.ok = EffectMaterialCompiler::parse(mode, Rv::ConstString(text.data(), s32(text.size())), p.samplers, p.techniques,
                                       messages, &p.firstTechnique);
  p.messages = str(messages.text());
  return p;
}

// One pass around the given statements.
std::string onePass(const std::string& statements) {
  return "technique t {\n pass p {\n" + statements + "\n }\n}\n";
}

// Flattens the states of one pass into id and value pairs, keeping their order and any repeats. A
// missing technique or pass gives an empty list, so after a failed parse the comparison fails
// instead of indexing out of range.
std::vector<std::pair<u32, u32>> states(const Parsed& p, s32 technique = 0, s32 pass = 0) {
  std::vector<std::pair<u32, u32>> out;
  if (technique >= p.techniques.count() || pass >= p.techniques[technique].passes.count()) return out;
  for (const EffectState& s : p.techniques[technique].passes[pass].states) out.emplace_back(s.id, s.value);
  return out;
}

using States = std::vector<std::pair<u32, u32>>;

// States hold floats as their raw bit pattern, so expected values are built the same way; -0.5f is
// 0xBF000000.
u32 bits(float f) { return std::bit_cast<u32>(f); }

class RecordingSink : public Rv::LogSink {
 public:
  // The text is copied, so it can still be checked once the event is gone.
  void receive(const Rv::LogEvent& event) override { texts.push_back({event.level, str(event.text)}); }
  std::vector<std::pair<int, std::string>> texts;
};

}  // namespace

TEST(EffectParser, Samplers) {
  const Parsed p = parse(
      "uniform sampler2D diffuseMap;\n"
      "uniform samplerCUBE envMap ;\n"
      "SAMPLER lightMap = sampler_state {\n"
      "  Texture = <lightTex>;\n"
      "  MinFilter = Linear; MagFilter =Point ;\n"
      "  AddressU = CLAMP;\n"
      "  MipMapLodBias = -0.5;\n"
      "  MaxAnisotropy = 8\n"
      "};\n" +
      onePass(""));
  ASSERT_TRUE(p.ok) << p.messages;
  ASSERT_EQ(p.samplers.count(), 3);
  EXPECT_EQ(str(p.samplers[0].name), "diffuseMap");
  EXPECT_TRUE(p.samplers[0].states.isEmpty());
  EXPECT_EQ(str(p.samplers[1].name), "envMap");
  EXPECT_EQ(str(p.samplers[2].name), "lightMap");
  std::vector<std::pair<u32, u32>> got;
  for (const EffectState& s : p.samplers[2].states) got.emplace_back(s.id, s.value);
  // Five states come from six statements: Texture is accepted but adds none. The others keep their
  // source order, and the last one needs no semicolon.
  EXPECT_EQ(got, (States{{5, 3}, {4, 2}, {1, 3}, {7, bits(-0.5f)}, {9, 8}}));
}

TEST(EffectParser, TechniquesPassesAndShaderStatements) {
  const Parsed p = parse(
      "void vs_main() {}\n"
      "Technique first <string note = \"a\"; > {\n"
      "  pass p0 {\n"
      "    VertexShader = compile glsl vs_main();\n"
      "    pixelshader = COMPILE glsl fs_main ;\n"
      "  }\n"
      "  pass p1 { VertexShader = NULL; PixelShader = null }\n"
      "}\n"
      "technique second { pass only { } }\n");
  ASSERT_TRUE(p.ok) << p.messages;
  ASSERT_EQ(p.techniques.count(), 2);
  const Rv::EffectTechnique& first = p.techniques[0];
  EXPECT_EQ(str(first.name), "first");
  // The annotation after the name is skipped and leaves no trace in the flags.
  EXPECT_EQ(first.flags, 0u);
  ASSERT_EQ(first.passes.count(), 2);
  EXPECT_EQ(str(first.passes[0].name), "p0");
  EXPECT_EQ(str(first.passes[0].vertexFunction), "vs_main");
  EXPECT_EQ(str(first.passes[0].vertexProfile), "glsl");
  EXPECT_EQ(str(first.passes[0].pixelFunction), "fs_main");
  EXPECT_EQ(str(first.passes[0].pixelProfile), "glsl");
  // Tested with isNull() because str() would make a null name and an empty one look alike.
  EXPECT_TRUE(first.passes[1].vertexFunction.isNull());
  EXPECT_TRUE(first.passes[1].pixelProfile.isNull());
  // Each table is filled with the technique's own index: 0 throughout the first, 1 throughout the
  // second.
  for (u8 entry : first.table) EXPECT_EQ(entry, 0);
  for (u8 entry : p.techniques[1].table) EXPECT_EQ(entry, 1);
  EXPECT_EQ(str(p.techniques[1].passes[0].name), "only");
  // The offset counts characters from the start of the text: "void vs_main() {}" has 17 and its
  // newline is the 18th, so the keyword starts at 18.
  EXPECT_EQ(p.firstTechnique, 18);

  // NULL clears what an earlier statement set.
  const Parsed cleared = parse(onePass("VertexShader = compile a b(); VertexShader = NULL;"));
  ASSERT_TRUE(cleared.ok) << cleared.messages;
  EXPECT_TRUE(cleared.techniques[0].passes[0].vertexFunction.isNull());
  EXPECT_TRUE(cleared.techniques[0].passes[0].vertexProfile.isNull());
}

TEST(EffectParser, BlendStatesOfTheOpenGlSet) {
  struct Case {
    const char* statements;
    States expected;
  };
  // State 6 packs both blend factors into one word, source in the upper half and destination in
  // the lower. For example, 0x302 (GL_SRC_ALPHA) with 0x303 (GL_ONE_MINUS_SRC_ALPHA) gives
  // 0x03020303. In this set add and Sub produce the same words. A state set twice stays in the
  // list twice, as DepthFunc shows.
  const Case cases[] = {
      {"RvBlend = none;", {{4, 0}}},
      {"RvBlend = blend;", {{4, 1}, {6, 0x302u << 16 | 0x303}}},
      {"RvBlend = add;", {{4, 1}, {6, 0x302u << 16 | 0x1}}},
      {"RvBlend = Sub ;", {{4, 1}, {6, 0x302u << 16 | 0x1}}},
      {"RvBlend = mul;", {{4, 1}, {6, 0x306u << 16}}},
      {"BlendFunc = int2(SrcAlpha,OneMinusSrcAlpha);", {{6, 0x302u << 16 | 0x303}}},
      {"BlendFunc = int2(DstColor, zero)", {{6, 0x306u << 16}}},
      {"BlendEnable = TRUE; DepthMask = false; CullFaceEnable = true; RvDepthTestEnable = false;",
       {{4, 1}, {3, 0}, {1, 1}, {2, 0}}},
      {"DepthFunc = LEqual; DepthFunc = always ;", {{7, 3}, {7, 7}}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(onePass(c.statements));
    EXPECT_TRUE(p.ok) << c.statements << ": " << p.messages;
    EXPECT_EQ(states(p), c.expected) << c.statements;
  }
}

TEST(EffectParser, AlphaReferenceAndFunction) {
  struct Case {
    const char* statements;
    States expected;
  };
  // Function and reference share one word: the function takes the low three bits, and the float
  // gives up its own low three bits for it. 0.1f is 0x3DCCCCCD; masked it is 0x3DCCCCC8, and with
  // GEqual (6) it becomes 0x3DCCCCCE. RvAlphaRef and RvAlphaFunc merge into a single state 8,
  // which the third case finds behind the blend states although RvAlphaFunc was written first.
  const Case cases[] = {
      // Defaults: reference 0.5, Greater.
      {"RvAlphaRef = 0.25;", {{8, 4 | (bits(0.25f) & ~7u)}}},
      {"RvAlphaFunc = LessEqual;", {{8, 3 | (bits(0.5f) & ~7u)}}},
      {"RvAlphaFunc = Always; RvBlend = add; RvAlphaRef = 0.75;",
       {{4, 1}, {6, 0x302u << 16 | 0x1}, {8, 7 | (bits(0.75f) & ~7u)}}},
      {"AlphaFunc = float2(GEqual, 0.1);", {{8, 6 | (bits(0.1f) & ~7u)}}},
      {"AlphaTestEnable = true;", {{5, 1}}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(onePass(c.statements));
    EXPECT_TRUE(p.ok) << c.statements << ": " << p.messages;
    EXPECT_EQ(states(p), c.expected) << c.statements;
  }
}

TEST(EffectParser, GeneralStateSet) {
  struct Case {
    const char* statements;
    States expected;
  };
  // This mode has its own ids and keeps alpha reference and function as separate states, with 0.5
  // stored as the integer 128. RvDepthTestEnable is rewritten to the depth function, state 2: true
  // gives 4, the value of ZFunc = LessEqual, and false gives 8. A negative StencilRef wraps, so -3
  // is stored as 0xFFFFFFFD.
  const Case cases[] = {
      {"ZEnable = true; ZFunc = LessEqual; SrcBlend = InvSrcAlpha; StencilRef = -3;",
       {{1, 1}, {2, 4}, {7, 6}, {23, u32(-3)}}},
      {"RvDepthTestEnable = true; RvDepthTestEnable = false;", {{2, 4}, {2, 8}}},
      {"RvBlend = sub;", {{5, 1}, {7, 5}, {8, 2}, {9, 5}}},
      {"RvBlend = mul;", {{5, 1}, {7, 9}, {8, 1}, {9, 1}}},
      {"RvAlphaRef = 0.5; RvAlphaFunc = Greater;", {{15, 128}, {16, 5}}},
      // The cull mode is kept first.
      {"ZEnable = true; ZWriteEnable = false; CullMode = Ccw;", {{4, 3}, {3, 0}, {1, 1}}},
      {"ZEnable = true; RvCullFaceEnable = false;", {{4, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(onePass(c.statements), EffectMaterialCompiler::ParseMode_General);
    EXPECT_TRUE(p.ok) << c.statements << ": " << p.messages;
    EXPECT_EQ(states(p), c.expected) << c.statements;
  }
  // The special forms belong to the OpenGL set only.
  const Parsed p = parse(onePass("BlendFunc = int2(One,One);"), EffectMaterialCompiler::ParseMode_General);
  EXPECT_FALSE(p.ok);
  // The name is refused as unknown before its int2 value is looked at, and each message ends with
  // a newline.
  EXPECT_EQ(p.messages, "test.fx:3: unknown state 'BlendFunc'\n");
}

TEST(EffectParser, MessagesOfMalformedTexts) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {onePass("ZEnable= true;"), "test.fx:3: '=' expected"},
      {onePass("DepthMask true;"), "test.fx:3: '=' expected"},
      {"technique t {\n Pass p { }\n}\n", "test.fx:2: pass or '}' expected"},
      {"TECHNIQUE t { }", "test.fx:1: no passes found"},
      {"technique", "test.fx:1: technique name expected"},
      {"technique t", "test.fx:1: '{' expected"},
      {"technique t <x", "test.fx:1: annotation parse error"},
      {"technique t { pass", "test.fx:1: pass name expected"},
      {"technique t { pass p {", "test.fx:1: <state> expected"},
      {"technique t { pass p { RvBlend =", "test.fx:1: <value> expected"},
      {onePass("Bogus = 1;"), "test.fx:3: unknown state 'Bogus'"},
      {onePass("RvBlend = maybe;"), "test.fx:3: unknown value 'maybe'"},
      {onePass("RvAlphaRef = half;"), "test.fx:3: <float> expected"},
      {onePass("VertexShader = main;"), "test.fx:3: 'compile' or 'NULL' expected"},
      {"technique t { pass p { VertexShader = compile", "test.fx:1: <profile> expected"},
      {"technique t { pass p { VertexShader = compile glsl", "test.fx:1: <functionname> expected"},
      {onePass("BlendFunc = int3(One,One);"), "test.fx:3: 'int2' expected"},
      {onePass("BlendFunc = int2 One,One);"), "test.fx:3: '(' expected"},
      {onePass("BlendFunc = int2(One One);"), "test.fx:3: ',' expected"},
      {"technique t { pass p { BlendFunc = int2(One, One", "test.fx:1: ')' expected"},
      {onePass("BlendFunc = int2(One, Half);"), "test.fx:3: invalid BlendFunc 'Half'"},
      {"technique t { pass p { DepthFunc =", "test.fx:1: DepthFunc expected"},
      {onePass("DepthFunc = LessEqual;"), "test.fx:3: invalid DepthFunc 'LessEqual'"},
      {onePass("AlphaFunc = float2(Sometimes, 0.5);"), "test.fx:3: invalid AlphaFunc 'Sometimes'"},
      {onePass("AlphaFunc = float2(Less, x);"), "test.fx:3: float expected instead of 'x'"},
      {"sampler", "test.fx:1: sampler name expected"},
      {"sampler s x", "test.fx:1: '=' expected"},
      {"sampler s = Sampler_State {}", "test.fx:1: sampler_state expected"},
      {"sampler s = sampler_state\n(", "test.fx:2: '{' expected"},
      {"sampler s = sampler_state { Texture =", "test.fx:1: texture expected"},
      {"sampler s = sampler_state { MaxMipLevel = 1.5; }", "test.fx:1: <integer> expected"},
      {"void main() {}\n", "test.fx:2: no techniques found"},
      {"#line 40 \"other.fx\"\n\n" + onePass("Bogus = 1;"), "other.fx:43: unknown state 'Bogus'"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    EXPECT_FALSE(p.ok) << c.text;
    // The whole text is compared, so a second message would fail the case: parsing stops at the
    // first error.
    EXPECT_EQ(p.messages, c.message + "\n") << c.text;
  }
  // What was complete before the error stays: the sampler and the first
  // technique; the failed technique keeps its name and loses its passes.
  const Parsed partial = parse("sampler2D a;\ntechnique one { pass p { } }\ntechnique two { pass q { } pass r { X = 1; } }");
  EXPECT_FALSE(partial.ok);
  EXPECT_EQ(partial.samplers.count(), 1);
  ASSERT_EQ(partial.techniques.count(), 2);
  EXPECT_EQ(partial.techniques[0].passes.count(), 1);
  EXPECT_EQ(str(partial.techniques[1].name), "two");
  EXPECT_EQ(partial.techniques[1].passes.count(), 0);
}

TEST(EffectCompiler, PreprocessesLikeUnifdefAndCutsAtTheFirstTechnique) {
  // The source mixes symbols that are defined, undefined and unknown to the preprocessor. RV_PS3
  // is undefined, so only the technique in its #else branch survives, while the block on OTHER
  // must pass through with its directives.
  const std::string source =
      "// RVBEGIN vs\n"
      "#ifdef RV_GLSL\n"
      "attribute vec3 pos; // the techniques below choose one\n"
      "#else\n"
      "float4 pos : POSITION;\n"
      "#endif\n"
      "#ifndef RV_D3D11\n"
      "uniform mat4 worldViewProjection;\n"
      "#ifdef RV_XBOX360\n"
      "xbox only\n"
      "#endif\n"
      "#endif\n"
      "#if defined(OTHER)\n"
      "kept as it is\n"
      "#endif\n"
      "void main() { gl_Position = worldViewProjection * vec4(pos, 1.0); }\n"
      "// RVEND\n"
      "#ifdef RV_CgRvMaterial\n"
      "uniform sampler2D diffuseMap;\n"
      "#endif\n"
      "#ifdef RV_PS3\n"
      "technique ps3 { pass p { } }\n"
      "#else\n"
      "technique gl { pass p { VertexShader = compile glsl vs(); } }\n"
      "#endif\n";
  const std::string dir = rvtest::testTempDir();
  const std::string path = dir + "/effect.fx";
  rvtest::writeFile(path, source);
  std::string resolved;
  // The -D and -U options state which symbols are set and unset; a conditional on a symbol not
  // listed is left alone. With -b removed lines become blank ones instead of vanishing, so the
  // compiler has to keep the line count as well to match.
  const int status = rvtest::runCommand(
      "unifdef -b -URV_XBOX360 -URV_WIIU -URV_D3D11 -DRV_OPENGL_ES -DRV_GLSL -DRV_CgRvMaterial -URV_PS3 -URV_PSP2 "
      "-URV_CTR " +
          rvtest::shellQuote(path),
      resolved);
  // unifdef exits with 0 when its output equals the input and with 1 when it differs; higher
  // values mean trouble.
  ASSERT_TRUE(status == 0 || status == 1) << resolved;
  // Searching for the keyword with its name passes over the word "techniques" in the comment and
  // finds the real declaration.
  const size_t technique = resolved.find("technique gl");
  ASSERT_NE(technique, std::string::npos) << resolved;

  EffectMaterialCompiler compiler;
  Rv::ConstString code;
  Rv::StaticArray<const Rv::EffectSampler> samplers;
  Rv::StaticArray<const Rv::EffectTechnique> techniques;
  ASSERT_TRUE(compiler.parse(Rv::ConstString(source.data(), s32(source.size())), "material", "effect.fx", code,
                             samplers, techniques))
      << str(compiler.node(0).messages);
  // The comment's "techniques" does not cut the code; the technique keyword
  // the parser met does.
  EXPECT_EQ(str(code), resolved.substr(0, technique));
  ASSERT_EQ(samplers.count(), 1);
  EXPECT_EQ(str(samplers[0].name), "diffuseMap");
  ASSERT_EQ(techniques.count(), 1);
  EXPECT_EQ(str(techniques[0].name), "gl");
  EXPECT_EQ(str(techniques[0].passes[0].vertexFunction), "vs");
}

TEST(EffectCompiler, CacheAndFailures) {
  Rv::Log::update();
  RecordingSink sink;
  // The log is global and the sink is a local, so it has to be taken out again before the test
  // returns.
  Rv::log_effect.addSink(&sink);

  EffectMaterialCompiler compiler;
  const std::string good = "uniform sampler2D s;\n" + onePass("RvBlend = add;");
  Rv::ConstString code1, code2;
  Rv::StaticArray<const Rv::EffectSampler> samplers1, samplers2;
  Rv::StaticArray<const Rv::EffectTechnique> techniques1, techniques2;
  const std::string copy = good;  // other bytes, same text
  EXPECT_TRUE(compiler.parse(Rv::ConstString(good.data(), s32(good.size())), "a", "a.fx", code1, samplers1,
                             techniques1));
  // The second call differs in buffer, material name and file name, so a hit shows that the cache
  // goes by the text alone.
  EXPECT_TRUE(compiler.parse(Rv::ConstString(copy.data(), s32(copy.size())), "b", "b.fx", code2, samplers2,
                             techniques2));
  EXPECT_EQ(compiler.nodeCount(), 1);
  // Equal pointers, not just equal contents, show that both calls were answered from one cached
  // node.
  EXPECT_EQ(code1.data(), code2.data());
  EXPECT_EQ(samplers1.items(), samplers2.items());
  EXPECT_EQ(techniques1.items(), techniques2.items());
  EXPECT_EQ(str(code1), "uniform sampler2D s;\n");
  EXPECT_TRUE(sink.texts.empty());

  // A failed parse is reported, logged and cached as failed; what was read
  // before the error is kept.
  const std::string bad = "void f() {}\n" + onePass("RvBlend = add;\nZEnable= true;");
  // The first round parses and fails; the second is answered from the cache. Both must return
  // false and still fill the outputs.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(compiler.parse(Rv::ConstString(bad.data(), s32(bad.size())), "m", "bad.fx", code1, samplers1,
                                techniques1));
    ASSERT_EQ(techniques1.count(), 1);
    // The pass is dropped with its technique's failure, even though its RvBlend statement was read
    // without error.
    EXPECT_EQ(techniques1[0].passes.count(), 0);
    EXPECT_EQ(str(code1), "void f() {}\n");
  }
  EXPECT_EQ(compiler.nodeCount(), 2);
  EXPECT_EQ(str(compiler.node(1).messages), "bad.fx:5: '=' expected\n");
  // Two failing calls leave one entry: the warning is logged when the text is parsed, not when the
  // cached failure is returned.
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_EQ(sink.texts[0].first, Rv::logWarning);
  EXPECT_NE(sink.texts[0].second.find("bad.fx:5: '=' expected"), std::string::npos) << sink.texts[0].second;

  // An unclosed conditional block fails before the declarations.
  const std::string unclosed = "#ifdef RV_GLSL\n" + onePass("");
  // The text does contain a technique, so an empty list shows that the declarations were never
  // reached. As a new text it logs its own failure, the second entry in the sink.
  EXPECT_FALSE(compiler.parse(Rv::ConstString(unclosed.data(), s32(unclosed.size())), "m", "open.fx", code1,
                              samplers1, techniques1));
  EXPECT_EQ(techniques1.count(), 0);
  EXPECT_EQ(sink.texts.size(), 2u);

  compiler.destroy();
  // Nodes of failed parses are dropped as well as good ones.
  EXPECT_EQ(compiler.nodeCount(), 0);
  // The slot that addSink chose is not known here, so all slots are searched and only the one
  // holding this sink is emptied.
  for (s32 slot = 0; slot < Rv::Log::kSinkSlots; ++slot)
    if (Rv::log_effect.sink(slot) == &sink) Rv::log_effect.setSink(slot, nullptr);
}
