// Shader programs on a headless Mesa window: parameters found by uniform
// name (a missing uniform adds nothing), uploads by component count and of
// matrices read back from OpenGL, texture parameters on the units of their
// entries, the limits of the tables, compile and link failures; effect
// parameter values uploaded by kind; the shader-program collection and the
// vertex-program records.
#include "rv/graphics/ShaderProgram.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/MemoryInputStream.h"
#include "rv/graphics/ModelComponentCollection_ShaderProgram.h"
#include "rv/graphics/ShaderParameter.h"
#include "rv/graphics/VertexProgram.h"
#include "support/GlCallRecorder.h"
#include "support/LoadErrors.h"
#include "support/ModelMetaStub.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each uniform feeds gl_Position, because a linker drops an unused uniform and its lookup by name
// then fails like a missing one. u has 13 elements, one more than the twelve float entries a
// program takes.
const char* const kVertex =
    "attribute vec3 pos;\n"
    "uniform mat4 m;\n"
    "uniform vec4 rows[3];\n"
    "uniform vec3 c3;\n"
    "uniform float f;\n"
    "uniform float u[13];\n"
    "void main() {\n"
    "  float s = 0.0;\n"
    "  for (int i = 0; i < 13; ++i) s += u[i];\n"
    "  gl_Position = m * vec4(pos, 1.0) + rows[0] + rows[1] + rows[2] + vec4(c3, f + s);\n"
    "}\n";
const char* const kFragment =
    "precision mediump float;\n"
    "uniform sampler2D a;\n"
    "uniform sampler2D b;\n"
    "uniform vec2 t;\n"
    "void main() { gl_FragColor = texture2D(a, t) + texture2D(b, t); }\n";

// Calls made through the context go to the recorder's function table and still reach Mesa, so a
// test can count them and also read the resulting state back with plain gl calls. Those plain
// calls bypass the table and do not show up in the counts.
class ShaderProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.open()) << m_window.error();
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    ASSERT_NE(m_context->view(), nullptr);
  }

  // Compiles both shaders and links them; false means that a compile or the link failed. The
  // shader objects are destroyed whether or not the link succeeds: OpenGL keeps what a linked
  // program needs after its shaders are deleted.
  bool build(Rv::ShaderProgram& program, const char* vertex = kVertex, const char* fragment = kFragment) {
    Rv::VertexShaderProgram v;
    Rv::FragmentShaderProgram f;
    if (!v.create(*m_context, vertex, int(std::strlen(vertex)), "test.vs")) return false;
    if (!f.create(*m_context, fragment, int(std::strlen(fragment)), "test.fs")) {
      v.destroy();
      return false;
    }
    const bool ok = program.create(v, f);
    v.destroy();
    f.destroy();
    return ok;
  }

  // Reads the value OpenGL holds, not the copy in the program's tables. A mat4 writes 16 floats,
  // so the buffer starts at full size and is cut to n afterwards. An unknown name gives location
  // -1, the read then changes nothing, and the -1 fill shows up in the comparison.
  std::vector<float> uniform(const Rv::ShaderProgram& program, const char* name, int n) {
    std::vector<float> values(16, -1.0f);
    glGetUniformfv(program.program(), glGetUniformLocation(program.program(), name), values.data());
    values.resize(size_t(n));
    return values;
  }
  GLint uniformInt(const Rv::ShaderProgram& program, const char* name) {
    GLint value = -1;
    glGetUniformiv(program.program(), glGetUniformLocation(program.program(), name), &value);
    return value;
  }

  // Members are destroyed in reverse order, so m_context goes first, while the window, recorder
  // and display it was built from still exist.
  Rv::Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
};

// Leaves the new texture bound on the active unit and sets no filter. OpenGL's defaults are
// GL_NEAREST_MIPMAP_LINEAR and GL_LINEAR, so a GL_NEAREST read back later was set by the shader
// program.
GLuint makeTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  const unsigned char texel[4] = {255, 0, 0, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  return name;
}

// Filter and wrap belong to the texture object, so it may be bound on any unit for the read. The
// previous binding is not put back.
GLint textureParameter(GLuint texture, GLenum name) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

}  // namespace

// Entries are made by uniform name and uploaded in begin(); until end() a changed entry goes to
// OpenGL at once, and after end() it is just stored again. The recorder is cleared before a stage
// so that the counts cover that stage alone.
TEST_F(ShaderProgramTest, FloatAndMatrixParameters) {
  Rv::ShaderProgram program;
  ASSERT_TRUE(build(program)) << program.infoLog().data();
  EXPECT_EQ(glGetAttribLocation(program.program(), "pos"), 0);

  // A uniform the program lacks: false and no entry.
  EXPECT_FALSE(program.setParameterw("missing", 1.0f));
  EXPECT_FALSE(program.setParameterw("missing", Rv::Matrix_float()));
  EXPECT_EQ(program.floatParameterCount(), 0);
  EXPECT_EQ(program.matrixParameterCount(), 0);

  Rv::Matrix_float m;
  // Sixteen different values from -3 to 4.5: a transposed or shifted upload would show, and floats
  // hold these steps of a half exactly.
  for (int i = 0; i < 16; ++i) m.m[i] = float(i) * 0.5f - 3;
  EXPECT_TRUE(program.setParameterw("f", 2.0f));
  EXPECT_TRUE(program.setParameterw("c3", 1, 2, 3));
  EXPECT_TRUE(program.setParameterw("rows[1]", 4, 5, 6, 7));
  EXPECT_TRUE(program.setParameterw("m", m));
  EXPECT_TRUE(program.setParameterw("f", 2.5f));  // the same entry again
  // f, c3 and rows[1]: the second f replaced 2 by 2.5 in its existing entry.
  EXPECT_EQ(program.floatParameterCount(), 3);
  EXPECT_EQ(program.matrixParameterCount(), 1);
  EXPECT_EQ(m_recorder.count("uniform1fv") + m_recorder.count("uniformMatrix4fv"), 0u);  // nothing until begin

  m_recorder.clear();
  program.begin();
  EXPECT_TRUE(program.isBegun());
  // glUniform calls write to the program in use, so begin() has to make this one current before it
  // uploads.
  EXPECT_EQ(m_context->currentProgram(), program.program());
  EXPECT_EQ(m_recorder.count("uniform1fv"), 1u);
  EXPECT_EQ(m_recorder.count("uniform3fv"), 1u);
  EXPECT_EQ(m_recorder.count("uniform4fv"), 1u);
  EXPECT_EQ(m_recorder.count("uniformMatrix4fv"), 1u);
  EXPECT_EQ(uniform(program, "f", 1), std::vector<float>{2.5f});
  EXPECT_EQ(uniform(program, "c3", 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(uniform(program, "rows[1]", 4), (std::vector<float>{4, 5, 6, 7}));
  EXPECT_EQ(uniform(program, "m", 16), std::vector<float>(m.m, m.m + 16));

  // While begun, a change is uploaded at once.
  m_recorder.clear();
  m.m[5] = 42;
  EXPECT_TRUE(program.setParameterw("m", m));
  EXPECT_TRUE(program.setParameterw("f", 9.0f));
  EXPECT_EQ(m_recorder.count("uniformMatrix4fv"), 1u);
  EXPECT_EQ(m_recorder.count("uniform1fv"), 1u);
  EXPECT_EQ(uniform(program, "m", 16)[5], 42.0f);
  EXPECT_EQ(uniform(program, "f", 1)[0], 9.0f);
  program.end();
  m_recorder.clear();
  EXPECT_TRUE(program.setParameterw("f", 1.0f));
  EXPECT_EQ(m_recorder.count("uniform1fv"), 0u);

  // Twelve float parameters at most.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(program.setParameterw(("u[" + std::to_string(i) + "]").c_str(), 1.0f));
  // The three entries from above and u[0] to u[8] fill the table: 3 + 9 = 12.
  EXPECT_EQ(program.floatParameterCount(), 12);
  // u[9] is a real uniform of the program, so this refusal comes from the full table and not from
  // the lookup.
  EXPECT_FALSE(program.setParameterw("u[9]", 1.0f));
  EXPECT_EQ(program.floatParameterCount(), 12);
  program.destroy();
  EXPECT_EQ(program.program(), 0u);
  // OpenGL may give a deleted name to a new program, so the context must not go on holding the old
  // one as current.
  EXPECT_EQ(m_context->currentProgram(), 0u);
}

// An entry's position in the table is its texture unit: begin() writes that number to the sampler
// and binds the texture there. The filter and wrap setters change the entry of the named sampler
// and add none.
TEST_F(ShaderProgramTest, TextureParametersUseTheUnitsOfTheirEntries) {
  Rv::ShaderProgram program;
  ASSERT_TRUE(build(program)) << program.infoLog().data();
  const GLuint texA = makeTexture();
  const GLuint texB = makeTexture();
  EXPECT_FALSE(program.setTextureParameterw("none", GL_TEXTURE_2D, texA));
  EXPECT_FALSE(program.setClampWrapw("none"));
  EXPECT_EQ(program.textureParameterCount(), 0);
  // b goes in first although the shader declares a first, so the units expected below follow from
  // the order of entry.
  EXPECT_TRUE(program.setTextureParameterw("b", GL_TEXTURE_2D, texB));
  EXPECT_TRUE(program.setTextureParameterw("a", GL_TEXTURE_2D, texA));
  EXPECT_TRUE(program.setLinearFilterw("a"));
  EXPECT_EQ(program.textureParameterCount(), 2);
  EXPECT_EQ(program.textureParameter(0).wrap, GLenum(GL_REPEAT));
  EXPECT_EQ(program.textureParameter(0).filter, GLenum(GL_NEAREST));

  m_recorder.clear();
  program.begin();
  // b was entered first: unit 0; a: unit 1.
  EXPECT_EQ(uniformInt(program, "b"), 0);
  EXPECT_EQ(uniformInt(program, "a"), 1);
  EXPECT_EQ(m_recorder.count("activeTexture", {GL_TEXTURE0}), 1u);
  EXPECT_EQ(m_recorder.count("activeTexture", {GL_TEXTURE1}), 1u);
  EXPECT_EQ(m_recorder.count("bindTexture", {GL_TEXTURE_2D, double(texB)}), 1u);
  EXPECT_EQ(textureParameter(texA, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(textureParameter(texA, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(textureParameter(texB, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(textureParameter(texB, GL_TEXTURE_WRAP_S), GL_REPEAT);
  // While begun, the wrap change reaches the bound texture at once.
  EXPECT_TRUE(program.setClampWrapw("b"));
  EXPECT_EQ(textureParameter(texB, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(textureParameter(texB, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  program.destroy();
  glDeleteTextures(1, &texA);
  glDeleteTextures(1, &texB);
}

TEST_F(ShaderProgramTest, CompileAndLinkFailuresAreReported) {
  Rv::VertexShaderProgram v;
  // 24 is the length of the source without its terminating null.
  EXPECT_FALSE(v.create(*m_context, "void main() { nonsense }", 24, "bad.vs"));
  EXPECT_EQ(v.m_shader, 0u);
  EXPECT_GT(v.m_infoLog.length(), 0);
  // The fragment shader reads a varying the vertex shader does not have.
  Rv::ShaderProgram program;
  // Each shader compiles by itself; the link fails because no vertex shader output feeds uv. The
  // message is therefore in the program's log, not in a shader's.
  EXPECT_FALSE(build(program, "attribute vec3 pos; void main() { gl_Position = vec4(pos, 1.0); }",
                     "precision mediump float; varying vec2 uv; void main() { gl_FragColor = vec4(uv, 0.0, 1.0); }"));
  EXPECT_EQ(program.program(), 0u);
  EXPECT_GT(program.infoLog().length(), 0);
  EXPECT_FALSE(program.setParameterw("f", 1.0f));
  program.begin();
  EXPECT_FALSE(program.isBegun());
}

// The kind number picks the OpenGL call and how many floats are read from the pointer: here 5
// reads 16, 3 reads 12 for three vec4, 14 reads 3, 13 reads 2 and 0 reads 1.
TEST_F(ShaderProgramTest, EffectParameterValuesByKind) {
  Rv::ShaderProgram program;
  ASSERT_TRUE(build(program)) << program.infoLog().data();
  // uploadEffectParameterValue gets a location but no program, so the program has to be in use
  // before the uploads.
  m_context->useProgram(program.program());
  const GLuint p = program.program();
  float value[16];
  for (int i = 0; i < 16; ++i) value[i] = float(i + 1);
  const Rv::GlFunctions& gl = m_context->gl();

  m_recorder.clear();
  EXPECT_TRUE(Rv::uploadEffectParameterValue(gl, glGetUniformLocation(p, "m"), 5, value));
  EXPECT_EQ(uniform(program, "m", 16), std::vector<float>(value, value + 16));
  EXPECT_TRUE(Rv::uploadEffectParameterValue(gl, glGetUniformLocation(p, "rows"), 3, value));
  // rows[2] is the last of three vec4 and gets value[8] to value[11], which hold 9 to 12.
  EXPECT_EQ(uniform(program, "rows[2]", 4), (std::vector<float>{9, 10, 11, 12}));
  EXPECT_TRUE(Rv::uploadEffectParameterValue(gl, glGetUniformLocation(p, "c3"), 14, value));
  EXPECT_EQ(uniform(program, "c3", 3), (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(Rv::uploadEffectParameterValue(gl, glGetUniformLocation(p, "t"), 13, value + 4));
  EXPECT_EQ(uniform(program, "t", 2), (std::vector<float>{5, 6}));
  EXPECT_TRUE(Rv::uploadEffectParameterValue(gl, glGetUniformLocation(p, "f"), 0, value + 6));
  EXPECT_EQ(uniform(program, "f", 1), (std::vector<float>{7}));
  // Compares the whole log, so an extra or reordered call fails too. After the location come the
  // element count, the transpose flag for the matrix, and 0 in the place of the data pointer. A
  // single float goes by value through uniform1f, where the program's own table uses uniform1fv.
  EXPECT_EQ(m_recorder.lines(),
            (std::vector<std::string>{"uniformMatrix4fv(" + std::to_string(glGetUniformLocation(p, "m")) + ", 1, 0, 0)",
                                      "uniform4fv(" + std::to_string(glGetUniformLocation(p, "rows")) + ", 3, 0)",
                                      "uniform3fv(" + std::to_string(glGetUniformLocation(p, "c3")) + ", 1, 0)",
                                      "uniform2fv(" + std::to_string(glGetUniformLocation(p, "t")) + ", 1, 0)",
                                      "uniform1f(" + std::to_string(glGetUniformLocation(p, "f")) + ", 7)"}));
  EXPECT_FALSE(Rv::uploadEffectParameterValue(gl, 0, 8, value));
  EXPECT_FALSE(Rv::uploadEffectParameterValue(gl, 0, 12, value));
  program.destroy();
}

namespace {

// Appends the low byte first, whatever the host's byte order: 0xB200 becomes 00 B2 00 00.
void putU32(std::string& out, u32 v) {
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

// Builds a collection of two entries in 109 bytes. An entry is a code length and the code, a
// parameter count, then for each parameter a name length byte, the name and eight words, and at
// the end one more word.
std::string collectionRecord() {
  std::string out;
  putU32(out, 0xB200);
  putU32(out, 2);
  putU32(out, 4);
  out += "abcd";
  putU32(out, 1);
  out += char(3);
  out += "tex";
  for (u32 w = 1; w <= 8; ++w) putU32(out, w);
  putU32(out, 0);  // after the parameters
  putU32(out, 0);  // no code
  putU32(out, 1);
  out += char(0xFF);  // no name
  for (u32 w = 0; w < 8; ++w) putU32(out, 100 + w);
  putU32(out, 0);
  return out;
}

}  // namespace

TEST(ShaderProgramCollection, RecordsAndDistinctEntries) {
  // The loading tests call update() before their first tiCreate, which picks the class by the id
  // at the front of the record.
  Rv::TypeInfo::update();
  Rv::ModelMeta& meta = rvtest::unusedModelMeta();
  const std::string bytes = collectionRecord();
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  std::unique_ptr<Rv::Fp::ModelComponent> component(Rv::Fp::ModelComponent::tiCreate(stream, meta));
  auto* collection = dynamic_cast<Rv::ModelComponentCollection_ShaderProgram*>(component.get());
  ASSERT_NE(collection, nullptr);
  EXPECT_EQ(stream.position(), s64(bytes.size()));
  ASSERT_EQ(collection->entries().count(), 2);
  const Rv::ModelComponent_ShaderProgram& first = collection->entries()[0];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.code.items()), 4), "abcd");
  ASSERT_EQ(first.parameters.count(), 1);
  EXPECT_EQ(std::string(first.parameters[0].name.data(), 3), "tex");
  EXPECT_EQ(first.parameters[0].words[5], 6u);
  EXPECT_EQ(collection->entries()[1].code.count(), 0);
  EXPECT_TRUE(collection->entries()[1].parameters[0].name.isNull());

  // The same code and an equal parameter list (words 3 and 4 do not count)
  // are not added again.
  Rv::ShaderParameter parameter = first.parameters[0];
  // words[2] is the third word, one of the two that equality skips, so add returns index 0 of the
  // existing entry. words[4], changed below, is compared, so that entry is new and lands after the
  // two loaded ones, at index 2.
  parameter.words[2] = 77;
  const u8 code[] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(collection->add(Rv::StaticArray<const u8>(code, 4), Rv::StaticArray<const Rv::ShaderParameter>(&parameter, 1)),
            0);
  parameter.words[4] = 77;
  EXPECT_EQ(collection->add(Rv::StaticArray<const u8>(code, 4), Rv::StaticArray<const Rv::ShaderParameter>(&parameter, 1)),
            2);
  EXPECT_EQ(collection->add(Rv::StaticArray<const u8>(code, 3), {}), 3);
  EXPECT_EQ(collection->add(Rv::StaticArray<const u8>(code, 3), {}), 3);

  // Truncated records and corrupt counts fail on the stream.
  for (size_t cut : {size_t(6), size_t(14), size_t(40), bytes.size() - 1}) {
    // The cuts fall in the entry count, in the middle of the code, after three of the first
    // parameter's words, and one byte before the end. The delete in the lambda frees the object if
    // a load should succeed.
    Rv::MemoryInputStream shorter(bytes.data(), s32(cut));
    EXPECT_EQ(rvtest::loadErrorOf(shorter, [&] { delete Rv::Fp::ModelComponent::tiCreate(shorter, meta); }).code(),
              Rv::SysError::EndOfData)
        << cut;
  }
  // Read as signed numbers, the entry count is -1 and the code length is the largest 32-bit value,
  // with no bytes behind them. The load has to report the end of the data and not fail while
  // reserving memory for such counts.
  std::string huge = bytes.substr(0, 4);
  putU32(huge, 0xFFFFFFFF);
  putU32(huge, 0x7FFFFFFF);
  Rv::MemoryInputStream corrupt(huge.data(), s32(huge.size()));
  EXPECT_EQ(rvtest::loadErrorOf(corrupt, [&] { delete Rv::Fp::ModelComponent::tiCreate(corrupt, meta); }).code(),
            Rv::SysError::EndOfData);
}

TEST(ShaderParameter, HashOfNameAndWords) {
  Rv::ShaderParameter a;
  a.name = Rv::PureString("gloss");
  for (u32 i = 0; i < 6; ++i) a.words[i] = i * 3;
  Rv::JenkinsHasher h1, h2;
  Rv::add(h1, a);
  // The hash takes the name's five characters without a length or terminator, then the words in
  // order.
  h2.add("gloss", 5);
  for (u32 w : a.words) h2.add_u32(w);
  EXPECT_EQ(h1.getValue(), h2.getValue());
}

TEST(VertexProgram, RecordsOfEachKind) {
  Rv::TypeInfo::update();
  Rv::ModelMeta& meta = rvtest::unusedModelMeta();
  std::string bytes;
  putU32(bytes, 0xF002);
  putU32(bytes, 1234);
  putU32(bytes, 0xF003);
  putU32(bytes, 7);
  // This id ends the stream with no word after it. CorruptData instead of EndOfData shows that the
  // id is refused before a word is read.
  putU32(bytes, 0xF000);
  Rv::MemoryInputStream stream(bytes.data(), s32(bytes.size()));
  std::unique_ptr<Rv::VertexProgram> a(Rv::VertexProgram::tiCreate(stream, meta));
  ASSERT_NE(dynamic_cast<Rv::VertexProgram_ModelSpacePush*>(a.get()), nullptr);
  EXPECT_EQ(a->m_word, 1234u);
  std::unique_ptr<Rv::VertexProgram> b(Rv::VertexProgram::tiCreate(stream, meta));
  ASSERT_NE(dynamic_cast<Rv::VertexProgram_CartoonPush*>(b.get()), nullptr);
  EXPECT_EQ(b->m_word, 7u);
  EXPECT_EQ(rvtest::loadErrorOf(stream, [&] { delete Rv::VertexProgram::tiCreate(stream, meta); }).code(),
            Rv::SysError::CorruptData);
}
