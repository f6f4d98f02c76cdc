// Effect materials on a headless context, with the OpenGL calls recorded:
// per-context pass records (counted uploads, the restore pass without a
// program, render states from the compiled passes), the pass protocol with
// a restore pass, the "alpha" switch, technique selection through the
// default technique's table, parameter uploads by kind and the per-surface
// matrices and culling.
#include "rv/graphics/EffectMaterial.h"

#include "platform/HeadlessGlContext.h"
#include "rv/graphics/BitmapManager.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Light.h"
#include "rv/graphics/PlaneTexture.h"
#include "support/EffectMaterialModel.h"
#include "support/EffectMaterialRenderer.h"
#include "support/GlCallRecorder.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using RvTools::EffectMaterialDesc;
using RvTools::EffectParameterDesc;

// The fs section feeds each of its uniforms into the colour, because a GLSL linker may drop an
// unused uniform and its location would then read -1. The white section declares none of them,
// which lets the tests tell a pass with parameters from one without. Pass restore of t0 names
// states but no shaders, and t5 has four passes so that pass 3 exists there and not in t0.
const char* const kEffect =
    "// RVBEGIN vs\n"
    "attribute vec3 pos;\n"
    "attribute vec3 normal;\n"
    "attribute vec2 tex0;\n"
    "uniform mat4 world;\n"
    "uniform mat4 worldViewProjection;\n"
    "uniform vec3 worldCameraPosition;\n"
    "varying vec4 v;\n"
    "void main() {\n"
    "  v = vec4(normal + worldCameraPosition, tex0.x) + world[3];\n"
    "  gl_Position = vec4(pos, 1.0) * worldViewProjection;\n"
    "}\n"
    "// RVEND\n"
    "// RVBEGIN fs\n"
    "precision mediump float;\n"
    "uniform vec4 tint;\n"
    "uniform float gain;\n"
    "uniform vec3 axis;\n"
    "uniform vec3 at;\n"
    "uniform vec3 light;\n"
    "uniform vec3 scaledLight;\n"
    "uniform vec2 offset;\n"
    "uniform sampler2D mapA;\n"
    "uniform sampler2D mapB;\n"
    "varying vec4 v;\n"
    "void main() {\n"
    "  gl_FragColor = tint * gain + vec4(axis + at + light + scaledLight, offset.x + offset.y)\n"
    "      + texture2D(mapA, v.xy) + texture2D(mapB, v.zw);\n"
    "}\n"
    "// RVEND\n"
    "// RVBEGIN white\n"
    "precision mediump float;\n"
    "varying vec4 v;\n"
    "void main() { gl_FragColor = vec4(1.0) + v * 0.0; }\n"
    "// RVEND\n"
    "technique t0 {\n"
    "  pass a { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); DepthMask = false; RvBlend = add; }\n"
    "  pass b { VertexShader = compile glsl vs(); PixelShader = compile glsl white(); DepthTestEnable = false; }\n"
    "  pass restore { DepthMask = true; RvBlend = none; CullFaceEnable = false; }\n"
    "}\n"
    "technique t1 { pass p { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); } }\n"
    "technique t2 { pass p { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); } }\n"
    "technique t3 { pass p { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); } }\n"
    "technique t4 { pass p { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); } }\n"
    "technique t5 {\n"
    "  pass p0 { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); }\n"
    "  pass p1 { VertexShader = compile glsl vs(); PixelShader = compile glsl white(); }\n"
    "  pass p2 { VertexShader = compile glsl vs(); PixelShader = compile glsl fs(); }\n"
    "  pass p3 { VertexShader = compile glsl vs(); PixelShader = compile glsl white(); }\n"
    "}\n";

// The values are indexes into the parameter list built in describe() and into parameterLocations
// of a pass record, so this order and that list must change together.
enum Parameter { kTint, kGain, kAxis, kAt, kLight, kScaledLight, kOffset, kMapA, kMapB, kAlpha };

EffectMaterialDesc describe() {
  EffectMaterialDesc d;
  std::string error;
  EXPECT_TRUE(RvTools::effectMaterialFromText(kEffect, d, error)) << error;
  d.name = "drawn";
  d.renderPriority = 5;
  d.techniques[0].flags = 3;    // restore pass, transparent
  // The selector is bits 4 to 7 of a render mode: 0x20 and 0x23 both read this entry and get
  // technique 5, while 0x13 reads entry 1 and stays with technique 0.
  d.techniques[0].table[2] = 5;  // selector 2: technique 5
  // The numbers after a node parameter's name are its kind and the index of a node in the model:
  // kind 9 yields the Z axis, 11 the position, 10 a light's colour times its intensity. Kind 12
  // takes one more index, here kTint, and multiplies the light by that parameter's values.
  d.parameters = {EffectParameterDesc::floats("tint", {0.5f, 0.25f, 0.125f, 1}),
                  EffectParameterDesc::floats("gain", {2}),
                  EffectParameterDesc::nodeKind("axis", 9, 0),
                  EffectParameterDesc::nodeKind("at", 11, 0),
                  EffectParameterDesc::nodeKind("light", 10, 1),
                  EffectParameterDesc::nodeKind("scaledLight", 12, 1, kTint),
                  EffectParameterDesc::floats("offset", {3, 4}),
                  EffectParameterDesc::texture("mapA", ""),
                  EffectParameterDesc::texture("mapB", ""),
                  EffectParameterDesc::floats("alpha", {1})};
  return d;
}

// Reads a uniform back from GL itself, past the recorder. glGetUniformfv writes as many floats as
// the uniform holds, so the buffer has room for a mat4 whatever n is, and is cut to n afterwards.
// With a location of -1 GL writes nothing and the -1 filling shows up in the comparison.
std::vector<float> uniform(GLuint program, const char* name, int n) {
  std::vector<float> values(16, -1.0f);
  glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
  values.resize(std::size_t(n));
  return values;
}

// Starts at -1 so that a sampler that could not be read is not mistaken for one set to unit 0.
GLint uniformInt(GLuint program, const char* name) {
  GLint value = -1;
  glGetUniformiv(program, glGetUniformLocation(program, name), &value);
  return value;
}

// Sets up one material, two nodes and a recorded context for each test. The tests upload the
// material themselves, because the number of uploads is part of what they check.
class EffectMaterialDraw : public rvtest::EffectMaterialTest {
 protected:
  void SetUp() override {
    rvtest::EffectMaterialTest::SetUp();
    ASSERT_TRUE(m_window.open()) << m_window.error();
    // The context gets the recorder's function table, so the GL calls it makes can be counted by
    // name and arguments.
    m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, m_recorder.functions());
    m_graphics = std::make_unique<Rv::Graphics>(*m_context);
    m_graphics->lock();
    m_context->syncCachedStates();

    m_model.read(describe());
    // Nodes are numbered in the order they are added: this one is node 0 and the light below
    // becomes node 1, the indexes used by the parameters in describe().
    m_model.addNodes(1);
    auto light = std::make_unique<Rv::Fp::DirectionalLight>();
    light->colour1.red = 1.0f;
    light->colour1.green = 0.5f;
    light->colour1.blue = 0.25f;
    // The intensity. With the colour above, the light parameter becomes (1, 0.5, 0.25) * 2 = (2,
    // 1, 0.5).
    light->value = 2.0f;
    m_model.addNode(std::move(light));
    // Node 0 turned a quarter about X and moved.
    Rv::Matrix_float m;
    // Rows hold the axes and the last row the position, so the Z axis is elements 8 to 10, now (0,
    // -1, 0), and the position is (7, 8, 9).
    m.m[5] = 0;
    m.m[6] = 1;
    m.m[9] = -1;
    m.m[10] = 0;
    m.m[12] = 7;
    m.m[13] = 8;
    m.m[14] = 9;
    m_model.nodes[0]->setMatrix(m);
    // Comes after both nodes are in the model, since the parameters refer to them by index.
    m_model.resolve();
  }
  // The materials go first, while the context still exists, because a material that is still
  // uploaded gives its records back to it. Graphics holds a reference to the context and is
  // therefore destroyed before it, and the static pointer is cleared so that the next test does
  // not find a dead object.
  void TearDown() override {
    m_model.meta.materials.removeAll();
    rvtest::EffectMaterialTest::TearDown();
    m_graphics.reset();
    Rv::Graphics::m_activeGraphics = nullptr;
    m_context.reset();
  }
  Rv::EffectMaterial& material() { return m_model.effect(); }

  // The window, recorder and display are declared before the context built from them, so they also
  // outlive it if SetUp stops halfway and members are destroyed in reverse order.
  Rv::Platform::HeadlessGlContext m_window;
  rvtest::GlCallRecorder m_recorder;
  Rv::Display m_display{Rv::DisplayConfig{64, 64}};
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  rvtest::EffectModel m_model;
};

}  // namespace

TEST_F(EffectMaterialDraw, RestorePassAndCountedUploads) {
  Rv::EffectMaterial& m = material();
  Rv::GraphicsContext& c = *m_context;
  m.upload(c, false);
  // Taken after the first upload, so the comparison below does not depend on how many programs the
  // six techniques need.
  const std::size_t programsMade = m_recorder.count("createProgram");
  m.upload(c, false);
  EXPECT_EQ(m_recorder.count("createProgram"), programsMade);  // the second upload only counts
  EXPECT_EQ(c.materialManager().node(m.repositoryIndex).uploadCount, 2);

  // The arguments after the context are technique and pass, so these are the three passes of t0.
  const Rv::PassParameters* a = m.passRecord(c, 0, 0);
  const Rv::PassParameters* b = m.passRecord(c, 0, 1);
  const Rv::PassParameters* restore = m.passRecord(c, 0, 2);
  ASSERT_TRUE(a && b && restore);
  EXPECT_NE(a->program, 0u);
  EXPECT_NE(b->program, 0u);
  EXPECT_NE(a->program, b->program);
  EXPECT_EQ(restore->program, 0u);
  EXPECT_EQ(restore->vertexShader, 0u);
  // The render states of the compiled passes.
  EXPECT_EQ(a->depthWrite, 0);
  // Blend is 1 when the pass turns it on, 0 when it turns it off and 255 when the pass does not
  // name it. Depth test uses -1 for the last case, as the lines below show for passes a and b.
  EXPECT_EQ(a->blend, 1);
  // Both factors share one word, source in the high half and destination in the low half: 0x0302
  // and 1 give 0x03020001 for additive blending.
  EXPECT_EQ(a->blendFunc, (u32(GL_SRC_ALPHA) << 16) | GL_ONE);
  EXPECT_EQ(a->depthTest, -1);
  EXPECT_EQ(b->depthTest, 0);
  EXPECT_EQ(b->blend, 255);
  EXPECT_EQ(restore->depthWrite, 1);
  EXPECT_EQ(restore->blend, 0);
  EXPECT_FALSE(restore->cullEnable);
  // Pass a does not name culling, so it is on by default; the restore pass has to turn it off
  // explicitly.
  EXPECT_TRUE(a->cullEnable);
  // Attribute and uniform locations of the program.
  EXPECT_GE(a->attributes[Rv::PassParameters::kPos], 0);
  EXPECT_GE(a->attributes[Rv::PassParameters::kTex0], 0);
  EXPECT_EQ(a->attributes[Rv::PassParameters::kColor], -1);
  EXPECT_GE(a->uniforms[Rv::PassParameters::kWorldViewProjection], 0);
  EXPECT_EQ(a->uniforms[Rv::PassParameters::kJointMatrices], -1);
  EXPECT_GE(a->parameterLocations[kTint], 0);
  // Locations belong to a program, not to the material: the same parameter has one in pass a and
  // none in pass b, whose white shader does not declare it.
  EXPECT_EQ(b->parameterLocations[kTint], -1);
  EXPECT_EQ(a->parameterLocations[kAlpha], -1);  // not in the shader

  // Three passes, the last one a restore pass: two run, end applies it.
  const std::vector<rvtest::MeshVertex> quad = rvtest::quadMesh(-1, -1, 1, 1);
  rvtest::MinimalRenderer renderer(*m_graphics);
  // Puts the depth mask into a known state before the recorder is cleared, so that the counts
  // below hold just the change made by pass a and the one made by the restore pass.
  c.setDepthWriteEnabled(true);
  m_recorder.clear();
  // The flag set in describe() takes the last pass out of the count: 3 - 1 = 2.
  EXPECT_EQ(m.begin(c, 0), 2);
  EXPECT_EQ(renderer.draw(m, 0, {{&quad}}), 2);
  EXPECT_EQ(m_recorder.count("useProgram"), 2u);
  EXPECT_TRUE(c.depthWriteEnabled());
  // Pass a turned blending on and pass b left it alone, so it is the restore pass that turned it
  // off.
  EXPECT_FALSE(c.blendEnabled());
  EXPECT_FALSE(c.cullFaceEnabled());
  EXPECT_FALSE(c.depthTestEnabled());  // left by pass b: the restore pass does not name it
  EXPECT_EQ(m_recorder.count("depthMask", {0}), 1u);
  EXPECT_EQ(m_recorder.count("depthMask", {1}), 1u);

  // One removal per upload; the last gives the GLSL objects back.
  m.removeFrom(c);
  // The count went from 2 to 1, so the records must still be there.
  EXPECT_NE(m.passRecord(c, 0, 0), nullptr);
  m.removeFrom(c);
  EXPECT_EQ(m.passRecord(c, 0, 0), nullptr);
  EXPECT_EQ(c.materialManager().node(m.repositoryIndex).contextData, nullptr);
  // The program nodes may stay listed in the manager; what counts is that no reference to them is
  // left.
  for (const auto& node : c.glslManager().programs()) EXPECT_EQ(node.refCount, 0);
  EXPECT_EQ(m.begin(c, 0), 2);  // counting passes needs no upload
  EXPECT_EQ(m.beginPass(c, 0), nullptr);
}

TEST_F(EffectMaterialDraw, AlphaBelowTheThresholdSkipsTheMaterial) {
  Rv::EffectMaterial& m = material();
  Rv::GraphicsContext& c = *m_context;
  // The material found the parameter by itself while it was read; the cases below write to it
  // through this index.
  ASSERT_EQ(m.alphaParameter, kAlpha);
  m.upload(c, false);
  struct Case {
    float alpha;
    bool drawn;
  };
  // The magnitude is compared, not the signed value: -0.5 draws while -0.0005 does not. The limit
  // of 0.001 itself still draws.
  const Case cases[] = {{0.0005f, false}, {-0.0005f, false}, {0.0f, false}, {0.001f, true}, {-0.5f, true}, {1.0f, true}};
  for (const Case& k : cases) {
    m.animatableSet(kAlpha, k.alpha);
    // Steps through all sixteen selectors with pass 0, since the switch must hold whichever
    // technique the mode picks.
    for (s32 mode = 0; mode < 0x100; mode += 0x10) {
      EXPECT_EQ(m.begin(c, mode) > 0, k.drawn) << "alpha " << k.alpha << " mode " << mode;
    }
  }
  // The same switch seen from the renderer: with no passes to run, not even a program may be
  // bound.
  m.animatableSet(kAlpha, 0.0005f);
  m_recorder.clear();
  rvtest::MinimalRenderer renderer(*m_graphics);
  const std::vector<rvtest::MeshVertex> quad = rvtest::quadMesh(-1, -1, 1, 1);
  EXPECT_EQ(renderer.draw(m, 0x20, {{&quad}}), 0);
  EXPECT_EQ(m_recorder.count("useProgram"), 0u);
  m.removeFrom(c);
}

// A render mode holds the pass in its low four bits and the selector in the next four, so 0x23
// means selector 2, pass 3.
TEST_F(EffectMaterialDraw, RenderModeSelectsTechniqueAndPassThroughTheTable) {
  Rv::EffectMaterial& m = material();
  Rv::GraphicsContext& c = *m_context;
  m.upload(c, false);
  // Selector 2 is entry 2 of the default technique's table: technique 5.
  EXPECT_EQ(m.techniqueOf(0x23), 5);
  // Technique 5 has no restore flag, so all four of its passes count.
  EXPECT_EQ(m.begin(c, 0x20), 4);
  Rv::PassParameters* record = m.beginPass(c, 0x23);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record, m.passRecord(c, 5, 3));
  EXPECT_EQ(c.currentProgram(), record->program);
  EXPECT_EQ(m.sortHint(c, 0x23), record->program);
  // Passes 2 and 3 of t5 use different fragment shaders, hence different programs and different
  // hints.
  EXPECT_NE(m.sortHint(c, 0x22), m.sortHint(c, 0x23));
  // Other selectors keep the default technique (entries are its own index).
  EXPECT_EQ(m.techniqueOf(0x13), 0);
  EXPECT_EQ(m.beginPass(c, 0x13), nullptr);  // technique 0 has no pass 3
  EXPECT_EQ(m.sortHint(c, 0x13), 0u);
  // Priority: renderPriority and the transparent flag of the default
  // technique.
  EXPECT_EQ(m.sceneRenderPriority(), (5u << 2) | 2u);
  // Index -1 addresses the render priority instead of a parameter. The value is rounded to the
  // nearest integer, so 2.6 becomes 3 and the result is 3 * 4 + 2 = 14; truncation would give 10.
  m.animatableSet(-1, 2.6f);
  EXPECT_EQ(m.sceneRenderPriority(), (3u << 2) | 2u);
  m.removeFrom(c);
}

TEST_F(EffectMaterialDraw, ParametersByKindAndPerSurfaceSettings) {
  Rv::EffectMaterial& m = material();
  Rv::GraphicsContext& c = *m_context;
  // Two textures of the registry, on the context.
  Rv::SharedPointer<Rv::PlaneTexture> textures[2] = {new Rv::PlaneTexture, new Rv::PlaneTexture};
  for (auto& t : textures) {
    ASSERT_TRUE(t->createPixels(2, 2, Rv::PixelFormat::R8G8B8A8, 1));
    // Registration comes before the upload, as the texture's index is what later finds its entry
    // in the context's bitmap manager.
    Rv::bitmapRepository.add(*t, true);
    t->upload(c, false);
  }
  m.setParameterValue(kMapA, textures[0].get());
  m.setParameterValue(kMapB, textures[1].get());
  m.upload(c, false);

  // Drops the calls made by the texture and material uploads, so that the binds counted below come
  // from beginPass alone.
  m_recorder.clear();
  Rv::PassParameters* record = m.beginPass(c, 0x20);  // technique 5, pass 0
  ASSERT_NE(record, nullptr);
  const GLuint program = record->program;
  EXPECT_EQ(uniform(program, "tint", 4), (std::vector<float>{0.5f, 0.25f, 0.125f, 1}));
  EXPECT_EQ(uniform(program, "gain", 1), std::vector<float>{2});
  EXPECT_EQ(uniform(program, "offset", 2), (std::vector<float>{3, 4}));
  // Node 0: its world Z axis and position; node 1, a light: colour times
  // intensity, and that times tint's first three values.
  EXPECT_EQ(uniform(program, "axis", 3), (std::vector<float>{0, -1, 0}));
  EXPECT_EQ(uniform(program, "at", 3), (std::vector<float>{7, 8, 9}));
  EXPECT_EQ(uniform(program, "light", 3), (std::vector<float>{2, 1, 0.5f}));
  // Component by component: 2 * 0.5 = 1, 1 * 0.25 = 0.25 and 0.5 * 0.125 = 0.0625. Tint's fourth
  // value is not used.
  EXPECT_EQ(uniform(program, "scaledLight", 3), (std::vector<float>{1, 0.25f, 0.0625f}));
  // Texture parameters on units 0 and 1 in parameter order.
  EXPECT_EQ(uniformInt(program, "mapA"), 0);
  EXPECT_EQ(uniformInt(program, "mapB"), 1);
  const auto binds = m_recorder.callsNamed("bindTexture");
  ASSERT_EQ(binds.size(), 2u);
  // Argument 0 of the call is the target and argument 1 the texture name; the cast matches the
  // recorder's numeric arguments.
  EXPECT_EQ(binds[0].args[1], double(c.bitmapManager().node(textures[0]->m_index).m_glTexture));
  EXPECT_EQ(binds[1].args[1], double(c.bitmapManager().node(textures[1]->m_index).m_glTexture));
  EXPECT_EQ(m_recorder.count("activeTexture", {GL_TEXTURE1}), 1u);

  // Per surface: the world and world-view-projection matrices transposed,
  // the camera position, the culled face by the mirrored flag.
  Rv::Matrix_float world;
  // Sixteen different values, so that a missing transposition or a swapped element cannot go
  // unnoticed.
  for (int i = 0; i < 16; ++i) world.m[i] = float(i + 1);
  m_graphics->m_cameraWorld.m[12] = -1;
  m_graphics->m_cameraWorld.m[13] = -2;
  m_graphics->m_cameraWorld.m[14] = -3;
  // Three 4 x 4 matrices in a row: world at 0, world-view-projection at 32. The middle one stays
  // zero because this shader has no uniform for it. The value ranges 1 to 16 and 100 to 115 do not
  // overlap, so mixing up the two matrices would show.
  float matrices[48] = {};
  for (int i = 0; i < 16; ++i) {
    matrices[i] = world.m[i];
    matrices[32 + i] = float(100 + i);
  }
  std::vector<float> worldTransposed(16);
  std::vector<float> wvpTransposed(16);
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      // Element (r, k) moves to (k, r): the 2 at index 1 ends up at index 4. The shader multiplies
      // the vector from the left, so each GLSL column must hold a column of the row-ordered
      // matrix.
      worldTransposed[std::size_t(k * 4 + r)] = world.m[r * 4 + k];
      wvpTransposed[std::size_t(k * 4 + r)] = float(100 + r * 4 + k);
    }
  }
  m_recorder.clear();
  // Bit 18 of the mode is the mirrored flag. Mirroring reverses the winding of the triangles, so
  // the front face has to be culled instead of the back.
  m.setPass(*m_graphics, record, matrices, 0x20 | (0x4u << 16));
  EXPECT_EQ(c.cullFaceMode(), u32(GL_FRONT));
  EXPECT_EQ(uniform(program, "world", 16), worldTransposed);
  EXPECT_EQ(uniform(program, "worldViewProjection", 16), wvpTransposed);
  EXPECT_EQ(uniform(program, "worldCameraPosition", 3), (std::vector<float>{-1, -2, -3}));
  // Repeats the mirrored setting, which must not reach GL again; the next call goes back to the
  // normal side. Three calls thus make two cullFace calls.
  m.setPass(*m_graphics, record, matrices, 0x20 | (0x4u << 16));
  m.setPass(*m_graphics, record, matrices, 0x20);
  EXPECT_EQ(c.cullFaceMode(), u32(GL_BACK));
  EXPECT_EQ(m_recorder.count("cullFace"), 2u);  // on change only

  m.removeFrom(c);
  // The material lets go of the textures before they leave the context and the registry.
  m.setParameterValue(kMapA, nullptr);
  m.setParameterValue(kMapB, nullptr);
  for (auto& t : textures) {
    t->removeFrom(c);
    Rv::bitmapRepository.remove(*t);
  }
}

// A material that goes while still on a context gives its records back, so
// the next material in its slot starts with a fresh upload.
TEST_F(EffectMaterialDraw, DestroyedWhileUploaded) {
  Rv::GraphicsContext& c = *m_context;
  material().upload(c, false);
  // Read now, because the material cannot be asked for it once it has been removed.
  const s32 slot = material().repositoryIndex;
  m_model.meta.materials.removeAll();
  Rv::materialRepository.cleanup();
  EXPECT_EQ(c.materialManager().node(slot).contextData, nullptr);
  // The upload count is cleared too, although removeFrom was never called; a count left at 1 would
  // make the next material in this slot skip its real upload.
  EXPECT_EQ(c.materialManager().node(slot).uploadCount, 0);
  for (const auto& node : c.glslManager().programs()) EXPECT_EQ(node.refCount, 0);
}
