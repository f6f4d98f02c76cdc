// Effect-material records: a record built independently with Python's
// struct (mixed byte order) read field by field and resolved against its
// model's components, the writer giving the same bytes; the records the
// reader refuses and the indices resolution refuses; the texture names a
// record registers; tool-exported materials and their pass comments.
#include "rv/graphics/EffectMaterial.h"

#include "rv/FileSystem.h"
#include "rv/Log.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/graphics/ToolExportedEffectMaterial.h"
#include "support/Command.h"
#include "support/EffectMaterialModel.h"
#include "support/LoadErrors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rvtest::EffectModel;
using RvTools::EffectMaterialDesc;
using RvTools::EffectParameterDesc;

// A string with no data becomes an empty std::string. The "" stands in because std::string may not
// be built from a null pointer, and this relies on a null string having length 0.
std::string str(const Rv::PureString& s) { return std::string(s.data() ? s.data() : "", std::size_t(s.length())); }

// Takes two digits at a time and ignores a lone character left at the end. The script's last line
// relies on that: "02000000\n" has nine characters, gives four bytes, and its newline is dropped.
std::vector<u8> fromHex(const std::string& hex) {
  std::vector<u8> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(u8(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Two techniques with sections of their own; "technique" may not occur in
// the GLSL part.
const char* const kEffect =
    "// shared\n"
    "uniform vec4 tint;\n"
    "// RVBEGIN vs_main\n"
    "attribute vec3 pos;\n"
    "void main() { gl_Position = vec4(pos, 1.0); }\n"
    "// RVEND\n"
    "// RVBEGIN fs_main\n"
    "precision mediump float;\n"
    "void main() { gl_FragColor = tint; }\n"
    "// RVEND\n"
    "technique t0 {\n"
    "  pass p0 { VertexShader = compile glsl vs_main(); PixelShader = compile glsl fs_main(); RvBlend = add; }\n"
    "  pass p1 { VertexShader = compile glsl vs_main(); PixelShader = compile glsl fs_main(); DepthMask = false; }\n"
    "}\n"
    "technique t1 { pass q { } }\n";

// The record and components written by hand with struct: big-endian
// samplers, techniques and source index, little-endian words elsewhere.
const char* const kPythonRecord = R"PY(
import struct, sys
def n1(s):
    b = s.encode()
    return struct.pack('<B', len(b)) + b
effect = EFFECT
r = struct.pack('<I', 0x5048)
r += struct.pack('<I', 4) + b'mat1' + struct.pack('<IB', 7, 1)
r += b'\x00' * 4 + struct.pack('<4I', 0, 0, 0, 0)
r += struct.pack('>I', 1) + n1('diffuseMap') + struct.pack('>I', 2) + struct.pack('>4I', 5, 3, 4, 2)
r += struct.pack('>I', 3)
r += n1('t0') + bytes([2, 1] + [0] * 13) + b'\x00' + struct.pack('>II', 3, 2)
r += n1('p0') + struct.pack('>3I', 0, 1, 0)
r += n1('p1') + struct.pack('>3I', 0, 1, 1)
r += b'\xff'
r += n1('t2') + bytes([0] * 15) + b'\x00' + struct.pack('>II', 0, 0)
r += struct.pack('<I', 0)
r += struct.pack('<I', 6)
r += n1('tint') + struct.pack('<I', 0x80000002) + struct.pack('<4f', 0.25, 0.5, 0.75, 1.0)
r += n1('lamp') + struct.pack('<I', 12) + struct.pack('<I', 0)
r += n1('alpha') + struct.pack('<I', 0x80000000) + struct.pack('<f', 0.5)
r += n1('diffuseMap') + struct.pack('<I', 0x80000008) + n1('checker.rvt')
r += n1('up') + struct.pack('<I', 0x80000009) + struct.pack('<i', 1)
r += n1('on') + struct.pack('<I', 0x80000007)
r += struct.pack('>I', 2)
vs = b'VS code'
fs = b'FS code'
c = struct.pack('<I', 2)
c += struct.pack('<I', 0xB200) + struct.pack('<I', 2)
c += struct.pack('<I', len(vs)) + vs + struct.pack('<I', 1) + n1('wvp') + struct.pack('<8I', 1, 2, 3, 4, 5, 6, 0, 0) + struct.pack('<I', 0)
c += struct.pack('<I', len(fs)) + fs + struct.pack('<I', 0) + struct.pack('<I', 0)
states = struct.pack('<2I', 3, 0)
c += struct.pack('<I', 0xB0FF) + struct.pack('<I', 3)
c += struct.pack('<I', 0) + struct.pack('<I', len(states)) + states + struct.pack('<I', len(effect)) + effect.encode()
print(r.hex())
print(c.hex())
)PY";

// Describes the same material as the script above, so both must change together. Other tests start
// from this description too and count on its parameter order, for example index 3 for diffuseMap
// and 4 for up.
EffectMaterialDesc sameAsPython() {
  EffectMaterialDesc d;
  d.name = "mat1";
  d.renderPriority = 7;
  d.materialFlag = 1;
  d.samplers = {{"diffuseMap", {{5, 3}, {4, 2}}}};
  RvTools::EffectTechniqueDesc t0;
  t0.name = "t0";
  // The record stores 15 table bytes, for slots 1 to 15, so the script's [2, 1, 0, ...] starts at
  // slot 1 here. Slot 0 is not stored.
  t0.table[1] = 2;
  t0.table[2] = 1;
  t0.flags = 3;
  RvTools::EffectPassDesc p0;
  p0.name = "p0";
  p0.vertexCode = {'V', 'S', ' ', 'c', 'o', 'd', 'e'};
  p0.pixelCode = {'F', 'S', ' ', 'c', 'o', 'd', 'e'};
  // The script writes eight words after the name: these six and two zeros.
  p0.vertexParameters = {{"wvp", false, {1, 2, 3, 4, 5, 6}}};
  // Copying p0 gives both passes the same code bytes. The script therefore stores two programs for
  // four uses, and both passes carry the indices 0 and 1.
  RvTools::EffectPassDesc p1 = p0;
  p1.name = "p1";
  // With states of its own p1 needs a raw entry of its own: index 1, holding the eight bytes of
  // this pair. p0 has none and points at entry 0, which has length 0.
  p1.fileStates = {{3, 0}};
  t0.passes = {p0, p1};
  RvTools::EffectTechniqueDesc t1;
  // In the record this technique is the single byte 0xff where a name's length would stand; no
  // table, flags or passes follow it.
  t1.unnamed = true;
  RvTools::EffectTechniqueDesc t2;
  t2.name = "t2";
  d.techniques = {t0, t1, t2};
  EffectParameterDesc lamp = EffectParameterDesc::nodeKind("lamp", 12, -1, 0);
  // An absent value leaves the top bit of the type word clear: the script writes plain 12 for lamp
  // but 0x80000002 for tint. What follows the 12 is the other parameter's index, 0, and no node
  // index.
  lamp.present = false;
  d.parameters = {EffectParameterDesc::floats("tint", {0.25f, 0.5f, 0.75f, 1.0f}),
                  lamp,
                  EffectParameterDesc::floats("alpha", {0.5f}),
                  EffectParameterDesc::texture("diffuseMap", "checker.rvt"),
                  EffectParameterDesc::nodeKind("up", 9, 1),
                  EffectParameterDesc::flag("on", true)};
  // Must be the very text spliced into the script, since its length and bytes are part of the
  // components compared later.
  d.effectText = kEffect;
  return d;
}

// Adds nothing to the shared fixture; the subclass gives these tests a suite name of their own.
class EffectMaterialRecord : public rvtest::EffectMaterialTest {};

}  // namespace

// Runs in three stages: the script's bytes against the writer's, the fields as read, then what
// resolving makes of the indices. The fields are checked before resolve() so that a wrong index
// shows up as a reading error.
TEST_F(EffectMaterialRecord, MixedByteOrderRecordReadAndResolved) {
  std::string program = kPythonRecord;
  std::string effect = kEffect;
  std::string literal = "'";
  // A real line break would end a Python string in single quotes, so each one becomes a backslash
  // and an n. Other characters are copied as they are, so kEffect may hold neither a single quote
  // nor a backslash.
  for (char c : effect) literal += c == '\n' ? std::string("\\n") : std::string(1, c);
  literal += "'";
  // Replaces the first upper-case EFFECT, six characters long. The search is case-sensitive, so
  // the script's variable named effect is not touched.
  program.replace(program.find("EFFECT"), 6, literal);
  const std::string out = rvtest::runPython(program);
  const std::size_t newline = out.find('\n');
  // The script prints the record on one line and the components on the next. Without this check a
  // missing newline would go unnoticed: npos + 1 wraps to 0, and the components would be taken
  // from the start of the output.
  ASSERT_NE(newline, std::string::npos);
  const std::vector<u8> record = fromHex(out.substr(0, newline));
  const std::vector<u8> components = fromHex(out.substr(newline + 1));

  // The writer gives the same bytes.
  RvTools::EffectComponents written;
  std::vector<u8> writtenRecord;
  std::string error;
  ASSERT_TRUE(RvTools::writeEffectMaterial(sameAsPython(), written, writtenRecord, error)) << error;
  EXPECT_EQ(writtenRecord, record);
  EXPECT_EQ(written.componentsSection(), components);

  EffectModel model;
  model.read(rvtest::materialList({record}), components);
  // Two nodes make index 1, which the parameter "up" names, the last one inside the model.
  model.addNodes(2);
  Rv::EffectMaterial& m = model.effect();
  EXPECT_EQ(str(m.name), "mat1");
  EXPECT_EQ(m.renderPriority, 7u);
  EXPECT_EQ(m.materialFlag, 1);
  ASSERT_EQ(m.fileSamplers.count(), 1);
  EXPECT_EQ(str(m.fileSamplers[0].name), "diffuseMap");
  ASSERT_EQ(m.fileSamplers[0].states.count(), 2);
  EXPECT_EQ(m.fileSamplers[0].states[1].id, 4u);
  EXPECT_EQ(m.fileSamplers[0].states[1].value, 2u);

  ASSERT_EQ(m.techniques.count(), 3);
  const Rv::EffectMaterial::Technique& t0 = m.techniques[0];
  EXPECT_EQ(str(t0.name), "t0");
  EXPECT_EQ(t0.flags, 3u);
  // Slot 0 holds the technique's own index: 0 here, 1 in t1 and 2 in t2. Slots 1 and 2 are the
  // stored 2 and 1, and the slots not listed are zero.
  const u8 table0[16] = {0, 2, 1};
  EXPECT_EQ(std::memcmp(t0.table, table0, 16), 0);
  ASSERT_EQ(t0.passes.count(), 2);
  EXPECT_EQ(str(t0.passes[1].name), "p1");
  EXPECT_EQ(t0.passes[1].stateBlock, 1u);
  // The unnamed technique: nothing more was read.
  const Rv::EffectMaterial::Technique& t1 = m.techniques[1];
  EXPECT_TRUE(t1.name.isNull());
  EXPECT_EQ(t1.flags, 0u);
  EXPECT_TRUE(t1.passes.isEmpty());
  // With no table in the record, every slot falls back to the technique's own index, 1.
  for (u8 entry : t1.table) EXPECT_EQ(entry, 1);
  EXPECT_EQ(str(m.techniques[2].name), "t2");
  EXPECT_EQ(m.techniques[2].table[0], 2);

  ASSERT_EQ(m.parameters.count(), 6);
  // The top bit of the stored type word is taken off: 0x80000002 is read as kind 2.
  EXPECT_EQ(m.parameters[0].type, 2u);
  EXPECT_EQ(m.parameters[0].value[2], 0.75f);
  // Kind 12 without a value still took the other parameter's index.
  EXPECT_EQ(m.parameters[1].type, 12u);
  EXPECT_EQ(m.parameters[1].nodeIndex, -1);
  EXPECT_EQ(m.parameters[1].otherParameter, 0);
  EXPECT_EQ(str(m.parameters[2].name), "alpha");
  EXPECT_EQ(m.alphaParameter, 2);
  // The record says checker.rvt, but the name is looked up with its models/ folder.
  EXPECT_EQ(m.parameters[3].textureIndex, Rv::bitmapRepository.findTexture("models/checker.rvt"));
  // The equality above would also hold if both sides gave the same not-found answer; a positive
  // index rules out zero and negative ones.
  EXPECT_GT(m.parameters[3].textureIndex, 0);
  EXPECT_EQ(m.parameters[4].nodeIndex, 1);
  // A flag has no value word in the record. The top bit of 0x80000007 is itself the value, and it
  // is read as the float 1.0.
  EXPECT_EQ(m.parameters[5].value[0], 1.0f);
  EXPECT_EQ(m.sourceIndex, 2u);
  EXPECT_EQ(m.defaultTechnique, 0);
  // The record's priority sits above the two lowest bits: 7 << 2 is 28, and with the 2 it makes
  // 30.
  EXPECT_EQ(m.sceneRenderPriority(), (7u << 2) | 2u);

  // From here on the indices are replaced by what they name in the model. The references m and t0
  // taken earlier are used again, so resolving must leave the materials and techniques where they
  // are.
  model.resolve();
  const Rv::EffectMaterial::Pass& p0 = t0.passes[0];
  const Rv::EffectMaterial::Pass& p1 = t0.passes[1];
  // The code is compared over its seven bytes; nothing here relies on a terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p0.vertexCode.bytes().items()), 7), "VS code");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p0.pixelCode.bytes().items()), 7), "FS code");
  // One pooled copy for both passes.
  EXPECT_EQ(p0.vertexCode.bytes().items(), p1.vertexCode.bytes().items());
  ASSERT_EQ(p0.vertexParameters.count(), 1);
  EXPECT_EQ(str(p0.vertexParameters[0].name), "wvp");
  EXPECT_EQ(p0.vertexParameters[0].words[5], 6u);
  EXPECT_TRUE(p0.fileStates.isEmpty());
  ASSERT_EQ(p1.fileStates.count(), 1);
  EXPECT_EQ(p1.fileStates[0].id, 3u);
  EXPECT_EQ(str(m.sourceText), kEffect);
  // From the compiled effect: the code before the first technique, the
  // functions and the states of each pass.
  EXPECT_EQ(str(m.shaderCode).find("technique"), std::string::npos);
  EXPECT_NE(str(m.shaderCode).find("// RVBEGIN fs_main"), std::string::npos);
  EXPECT_EQ(str(p0.vertexFunction), "vs_main");
  EXPECT_EQ(str(p0.pixelProfile), "glsl");
  ASSERT_EQ(p0.states.count(), 2);  // RvBlend = add: blending on, source alpha and one
  // In OpenGL's numbering 0x302 is source alpha and 1 is one. The source factor sits in the high
  // half and the destination factor in the low half, giving 0x03020001.
  EXPECT_EQ(p0.states[1].value, (0x302u << 16) | 1u);
  ASSERT_EQ(p1.states.count(), 1);
  // Comes from DepthMask = false in the text; it has the same id as the pass's file state but is
  // kept in a separate list.
  EXPECT_EQ(p1.states[0].id, 3u);
  EXPECT_EQ(m.parameters[4].node, model.nodes[1].get());
  // The absent lamp value kept node index -1, which resolves to no node instead of failing.
  EXPECT_EQ(m.parameters[1].node, nullptr);
  EXPECT_GE(m.prototypeIndex, 0);
}

// Records the reader refuses, each a well-formed record with one thing
// wrong, written unchecked.
TEST_F(EffectMaterialRecord, RefusedRecords) {
  // The smallest description the cases build on: one technique without passes, no parameters and
  // no source. Each case then changes one thing, so the refusal can be put down to that change.
  const auto base = [] {
    EffectMaterialDesc d;
    d.name = "bad";
    RvTools::EffectTechniqueDesc t;
    t.name = "t";
    d.techniques = {t};
    d.hasSource = false;
    return d;
  };
  struct Case {
    const char* what;
    EffectMaterialDesc desc;
  };
  std::vector<Case> cases;
  {
    EffectMaterialDesc d = base();
    // The names p0 to p128 are all different, so that the count is what is wrong and not a
    // repeated name.
    for (int i = 0; i < 129; ++i) d.parameters.push_back(EffectParameterDesc::floats("p" + std::to_string(i), {1}));
    cases.push_back({"129 parameters", d});
  }
  {
    EffectMaterialDesc d = base();
    // All nine name the same file, so what counts is the number of texture parameters and not of
    // different textures.
    for (int i = 0; i < 9; ++i) d.parameters.push_back(EffectParameterDesc::texture("t" + std::to_string(i), "x.rvt"));
    cases.push_back({"9 texture parameters", d});
  }
  {
    EffectMaterialDesc d = base();
    // The list has one technique, so 1 is the first index outside it.
    d.defaultTechnique = 1;
    cases.push_back({"default technique beyond the list", d});
  }
  {
    EffectMaterialDesc d = base();
    d.techniques[0].table[5] = 1;
    cases.push_back({"table entry beyond the list", d});
  }
  {
    EffectMaterialDesc d = base();
    // The two parameters have the indices 0 and 1, so 2 is the first that names none. The node
    // index 0 is no part of the fault.
    d.parameters = {EffectParameterDesc::floats("a", {1}), EffectParameterDesc::nodeKind("l", 12, 0, 2)};
    cases.push_back({"kind 12 naming no parameter", d});
  }
  {
    EffectMaterialDesc d = base();
    // Uses -5 because -1 stands for no node in this file's other tests.
    d.parameters = {EffectParameterDesc::nodeKind("n", 11, -5)};
    cases.push_back({"negative node index", d});
  }
  {
    EffectMaterialDesc d = base();
    d.techniques.clear();
    cases.push_back({"no technique", d});
  }
  // Counted before any case is read. The case with nine textures names x.rvt, so a reader that
  // registered names before it had accepted the record would raise the count.
  const s32 textureEntries = Rv::bitmapRepository.nTextures();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RvTools::EffectComponents components;
    std::vector<u8> record;
    std::string error;
    // The final true makes the writer skip its own checks, so the faulty description reaches the
    // reader as bytes.
    ASSERT_TRUE(RvTools::writeEffectMaterial(c.desc, components, record, error, true));
    const std::vector<u8> list = rvtest::materialList({record});
    Rv::ModelMeta meta;
    Rv::MemoryInputStream stream(list.data(), s32(list.size()));
    EXPECT_EQ(rvtest::loadErrorOf(stream, [&] { meta.load_(stream); }).code(), Rv::SysError::CorruptData);
    // The failed material must not stay in the list half read.
    EXPECT_TRUE(meta.materials.isEmpty());
  }
  // No refused record left a texture name behind.
  EXPECT_EQ(Rv::bitmapRepository.nTextures(), textureEntries);
}

// A record cut short anywhere fails the read.
TEST_F(EffectMaterialRecord, TruncatedRecords) {
  RvTools::EffectComponents components;
  std::vector<u8> record;
  std::string error;
  ASSERT_TRUE(RvTools::writeEffectMaterial(sameAsPython(), components, record, error)) << error;
  // Starting at 4 keeps the record's first word whole. Steps of 3 make the cuts fall at every
  // offset within a four-byte word: 4, 7, 10 and 13 leave remainders 0, 3, 2 and 1.
  for (std::size_t size = 4; size < record.size(); size += 3) {
    std::vector<u8> cut(record.begin(), record.begin() + std::ptrdiff_t(size));
    const std::vector<u8> list = rvtest::materialList({cut});
    Rv::ModelMeta meta;
    Rv::MemoryInputStream stream(list.data(), s32(list.size()));
    // Makes a read past the end throw, which is what the check below waits for.
    stream.setErrorHandler(&Rv::throwingErrorHandler);
    EXPECT_THROW(meta.load_(stream), Rv::LoadError) << size;
  }
}

// Indices into the model's tables are checked when the material resolves.
TEST_F(EffectMaterialRecord, ResolutionRefusesIndicesOutsideTheModel) {
  struct Case {
    const char* what;
    int nodes;
    bool dropComponents;
    s32 nodeIndex;
  };
  // Each case has one fault. With two nodes, index 2 is the first outside; in the second case
  // index 0 lies well inside three nodes, so the empty components are what must fail.
  const Case cases[] = {
      {"node index beyond the scene nodes", 2, false, 2},
      {"no shader-program and raw collections", 3, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectMaterialDesc d = sameAsPython();
    d.parameters[4].node = c.nodeIndex;
    RvTools::EffectComponents components;
    std::vector<u8> record;
    std::string error;
    // Here the writer checks as usual and still accepts the description, since the number of nodes
    // and the components belong to the model and not to the record.
    ASSERT_TRUE(RvTools::writeEffectMaterial(d, components, record, error)) << error;
    EffectModel model;
    // Four zero bytes are a components section with a count of 0; the full one begins with the
    // count 2.
    model.read(rvtest::materialList({record}), c.dropComponents ? std::vector<u8>(4, 0) : components.componentsSection());
    model.addNodes(c.nodes);
    EXPECT_THROW(model.resolve(), Rv::LoadError);
  }
}

TEST_F(EffectMaterialRecord, MissingParameterNameIsLoggedAndAnswersMinusOne) {
  struct Sink : Rv::LogSink {
    void receive(const Rv::LogEvent& event) override { texts.push_back(str(event.text)); }
    std::vector<std::string> texts;
  } sink;
  Rv::Log::update();
  Rv::log_effectMaterial.addSink(&sink);
  EffectModel model;
  model.read(sameAsPython());
  EXPECT_EQ(model.effect().getParameterIndexByName("diffuseMap"), 3);
  // A name that is found logs nothing, so the single text counted at the end comes from the failed
  // lookup.
  EXPECT_TRUE(sink.texts.empty());
  EXPECT_EQ(model.effect().getParameterIndexByName("specular"), -1);
  // The log holds a pointer to a local object, so the sink has to come off before the test
  // returns. This is done ahead of the ASSERT below, which would leave the function early on a
  // failure.
  for (s32 slot = 0; slot < Rv::Log::kSinkSlots; ++slot) {
    if (Rv::log_effectMaterial.sink(slot) == &sink) Rv::log_effectMaterial.setSink(slot, nullptr);
  }
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_NE(sink.texts[0].find("specular"), std::string::npos);
}

// --- Tool-exported materials.

namespace {

// The pass comments of the tests refer to these parameters by name and are checked by index:
// diffuse is 0, opacity 1 and map 2. Values are raw 32-bit words, hence the bit_cast for floats.
RvTools::ToolExportedMaterialDesc toolExported(const std::string& text) {
  RvTools::ToolExportedMaterialDesc d;
  d.name = "exported";
  d.renderPriority = 2;
  d.effectText = text;
  // Slot 1 of the table names technique 1 although the list holds one technique. The test below
  // expects the 1 to be read back as it is.
  d.techniques = {{"main", 9, {0, 1}}};
  d.defaultTechnique = 0;
  d.parameters = {
      {"diffuse", 2, {std::bit_cast<u32>(1.0f), 0, 0, std::bit_cast<u32>(1.0f)}, false, {}},
      {"opacity", 1, {std::bit_cast<u32>(0.5f)}, false, {}},
      {"map", 8, {}, false, "wood.rvt"},
      {"lit", 7, {}, true, {}},
      {"matrix", 3, {}, false, {}},  // kind 3 stores nothing
      {"offset", 13, {1, 2}, false, {}},
      {"pivot", 11, {u32(-1)}, false, {}},
  };
  return d;
}

// The reference points into the model, which must outlive it. The cast holds because the list has
// one record, written by the tool-exported writer. EXPECT is used since ASSERT cannot stand in a
// function that returns a value.
Rv::MaxDxEffectMaterial& readToolExported(EffectModel& model, const RvTools::ToolExportedMaterialDesc& desc) {
  std::vector<u8> record;
  std::string error;
  EXPECT_TRUE(RvTools::writeToolExportedMaterial(desc, record, error)) << error;
  model.read(rvtest::materialList({record}), std::vector<u8>(4, 0));
  return static_cast<Rv::MaxDxEffectMaterial&>(*model.meta.materials[0]);
}

}  // namespace

TEST_F(EffectMaterialRecord, ToolExportedRecordAndPassComments) {
  EffectModel model;
  Rv::MaxDxEffectMaterial& m = readToolExported(
      model, toolExported("float4 diffuse;\n"
                          "//RVPASS: color \"diffuse\" blendFunction_add\n"
                          "//RVPASS: colorAlpha \"opacity\" texture \"map\"\r\n"
                          "//RVPASS: colorAlpha \"diffuse\" blendFunction_none color \"nothere\"\n"
                          "//RVPASS: blendFunction_blend color \"diffuse"));
  EXPECT_EQ(str(m.name), "exported");
  ASSERT_EQ(m.techniques.count(), 1);
  EXPECT_EQ(str(m.techniques[0].name), "main");
  EXPECT_EQ(m.techniques[0].value, 9u);
  EXPECT_EQ(m.techniques[0].table[1], 1);
  ASSERT_EQ(m.parameters.count(), 7);
  EXPECT_EQ(m.parameters[1].value[0], std::bit_cast<u32>(0.5f));
  EXPECT_EQ(m.parameters[2].textureIndex, Rv::bitmapRepository.findTexture("wood.rvt"));
  // A set flag is the integer word 1 here, not the float 1.0 that the other material kind holds.
  EXPECT_EQ(m.parameters[3].value[0], 1u);
  EXPECT_EQ(m.parameters[4].value[0], 0u);
  EXPECT_EQ(m.parameters[5].value[1], 2u);
  EXPECT_EQ(m.parameters[6].nodeIndex, -1);

  struct Expected {
    s32 blendFunction, enabled, color, colorAlpha, texture;
  };
  // Columns follow Expected: 2 is add, 1 is blend and 0 is what stays when neither is named; -1
  // means no parameter. In the first row "diffuse" gives index 0, and in the second "opacity"
  // gives 1 and "map" 2.
  const Expected expected[] = {
      {2, 1, 0, -1, -1},
      {0, 1, -1, 1, 2},
      // A four-float parameter is no alpha; an unknown item switches the
      // pass off and skips its 18 characters; an unknown name gives -1.
      {0, 0, -1, -1, -1},
      // A name without its closing quote matches nothing.
      {1, 1, -1, -1, -1},
  };
  ASSERT_EQ(m.passes.count(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.passes[i].blendFunction, expected[i].blendFunction);
    EXPECT_EQ(m.passes[i].enabled, expected[i].enabled);
    EXPECT_EQ(m.passes[i].colorParameter, expected[i].color);
    EXPECT_EQ(m.passes[i].colorAlphaParameter, expected[i].colorAlpha);
    EXPECT_EQ(m.passes[i].textureParameter, expected[i].texture);
  }

  // A text without the marker has no passes.
  m.effectText = "// RVPASS: color \"diffuse\"\n";
  // Reading again replaces the list, so the four passes from before must be gone. The space after
  // the slashes is what keeps this line from being a marker.
  m.readPassComments();
  EXPECT_TRUE(m.passes.isEmpty());
}

TEST_F(EffectMaterialRecord, ToolExportedEqualityFollowsTextAndValues) {
  const std::string text = "//RVPASS: color \"diffuse\"\n";
  EffectModel a;
  EffectModel b;
  Rv::MaxDxEffectMaterial& x = readToolExported(a, toolExported(text));
  Rv::MaxDxEffectMaterial& y = readToolExported(b, toolExported(text));
  EXPECT_TRUE(x.equals_(y));
  y.passes[0].enabled = 0;  // pass descriptors take no part
  EXPECT_TRUE(x.equals_(y));
  // One more space before the line break is enough: the texts are compared as they stand, not by
  // the passes they describe.
  y.effectText = "//RVPASS: color \"diffuse\" \n";
  EXPECT_FALSE(x.equals_(y));
  // Each difference is undone before the next one is made, so that every check rests on a single
  // change.
  y.effectText = x.effectText;
  y.animatableSet(0, 0.25f);
  EXPECT_FALSE(x.equals_(y));
  y.parameters[0].value[0] = x.parameters[0].value[0];
  y.parameters[0].value[3] = 7;  // the fourth word of a four-float parameter
  EXPECT_FALSE(x.equals_(y));

  std::unique_ptr<Rv::Material> copy(x.clone());
  EXPECT_TRUE(copy->equals_(x));
  // The copy equals its source but has no place in the repository yet. The caller owns it, hence
  // the unique_ptr.
  EXPECT_EQ(copy->repositoryIndex, -1);
  EXPECT_EQ(static_cast<Rv::MaxDxEffectMaterial&>(*copy).passes.count(), 1);
}

// The mended fallback: a texture the registry cannot give draws as the
// placeholder. The file system has no such file, so the name was entered
// as given, and the registry's load pass gave it the placeholder.
TEST_F(EffectMaterialRecord, ToolExportedMissingTextureFallsBackToThePlaceholder) {
  Rv::SimpleMemoryFileSystem files;
  // The file system is a global shared with other tests, so the old one is kept and put back at
  // the end. The inner block lets the model go while the replacement is still in place.
  Rv::FileSystem* saved = Rv::fileSystem;
  Rv::fileSystem = &files;
  {
    EffectModel model;
    Rv::MaxDxEffectMaterial& m = readToolExported(model, toolExported(""));
    // Resolution before the registry loaded anything, then after.
    m.resolveBitmapReferences();
    EXPECT_EQ(m.parameters[2].texture.get(), Rv::bitmapRepository.missingTexture());
    // Clearing the flag by hand shows that the load pass resolves the parameter by itself, as
    // resolveBitmapReferences is not called a second time.
    m.parameters[2].resolved = false;
    Rv::bitmapRepository.loadTextures_(nullptr, false);
    EXPECT_TRUE(m.parameters[2].resolved);
    EXPECT_EQ(m.parameters[2].texture.get(), Rv::bitmapRepository.missingTexture());
  }
  Rv::fileSystem = saved;
}
