/*
 * Makes small OBJ meshes and scene models in memory, and draws a table's view into a headless
 * window to read its pixels back. open() builds the window, the context and the Graphics in that
 * order, each resting on the one before. attach() then puts the host's models into that context,
 * and render() draws whatever host is attached. Teardown goes the other way, models first and
 * context last.
 */
#include "support/HostFrameRig.h"

#include "support/EffectMaterialModel.h"
#include "support/GoldenImage.h"
#include "support/ModelFiles.h"

#include "Table/Table.h"

#include "lib/ModelWriter.h"

#include "rv/Loadable.h"
#include "rv/MemoryInputStream.h"
#include "rv/TypeInfo.h"
#include "rv/graphics/BitmapRepository.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/MaterialRepository.h"
#include "rv/scene/Model.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace rvtest {

namespace {

std::string vertex(float x, float y, float z) {
  char line[96];
  // %g gives at most six significant digits, so three numbers fit well within the buffer.
  std::snprintf(line, sizeof line, "v %g %g %g\n", double(x), double(y), double(z));
  return line;
}

}  // namespace

std::string boxObj(float hx, float hy, float hz) {
  std::string obj;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: i = 5 gives (hx, -hy, hz), which is
    // vertex 6 because OBJ counts from 1.
    obj += vertex(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz);
  }
  // Two triangles on each face of the corners 1..8 (x the lowest bit).
  obj += "f 1 2 4\nf 1 4 3\nf 5 7 8\nf 5 8 6\nf 1 5 6\nf 1 6 2\n"
         "f 3 4 8\nf 3 8 7\nf 1 3 7\nf 1 7 5\nf 2 6 8\nf 2 8 4\n";
  return obj;
}

std::string ballObj(float r) {
  // Vertices 1 to 6 are +x, -x, +y, -y, +z, -z; each of the eight faces takes one from each pair,
  // one face per octant.
  std::string obj = vertex(r, 0, 0) + vertex(-r, 0, 0) + vertex(0, r, 0) + vertex(0, -r, 0) + vertex(0, 0, r) +
                    vertex(0, 0, -r);
  obj += "f 1 3 5\nf 5 3 2\nf 2 3 6\nf 6 3 1\nf 1 5 4\nf 5 2 4\nf 2 6 4\nf 6 1 4\n";
  return obj;
}

bool loadSceneModel(Rv::Loadable& target, const std::string& text, const std::map<std::string, std::string>& files,
                    std::string& error, const char* name) {
  registerEffectMaterials();
  RvTools::ModelDescription model;
  std::vector<u8> bytes;
  if (!RvTools::parseModelText(text, modelFilesReader(files), model, error) ||
      !RvTools::writeModel(model, bytes, error)) {
    return false;
  }
  Rv::MemoryInputStream in(bytes.data(), s32(bytes.size()));
  if (!target.loadableLoad(Rv::PureString(name), in, nullptr)) {
    error = std::string("the model reader refused ") + name;
    return false;
  }
  return true;
}

HostFrames::HostFrames(int width, int height)
    : m_width(width), m_height(height), m_display{Rv::DisplayConfig{width, height}} {}

HostFrames::~HostFrames() {
  // Has to come before the context goes, since the models are removed from it.
  detach();
  m_graphics.reset();
  // Clears the global pointer so that it cannot outlast the Graphics just destroyed.
  Rv::Graphics::m_activeGraphics = nullptr;
  m_context.reset();
  // What only the registries hold now goes (names left pending load as the
  // placeholder first).
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  Rv::materialRepository.cleanup();
  Rv::bitmapRepository.cleanup();
}

bool HostFrames::open() {
  registerEffectMaterials();
  Rv::Platform::HeadlessGlConfig config;
  config.width = m_width;
  config.height = m_height;
  if (!m_window.open(config)) {
    m_error = m_window.error();
    return false;
  }
  m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_window, Rv::glFunctions());
  if (!m_context->view()) {
    m_error = "the graphics context has no view";
    return false;
  }
  m_graphics = std::make_unique<Rv::Graphics>(*m_context);
  m_graphics->lock();
  return true;
}

// open() must have succeeded first, as the uploads use its context. A host still attached is let
// go before the new one is taken.
void HostFrames::attach(Table::Table& host) {
  detach();
  m_host = &host;
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  host.playfield().upload(*m_context, false);
  for (Rv::Fp::Model* ball : host.ballModels()) ball->upload(*m_context, false);
  m_view.attach(host);
}

void HostFrames::detach() {
  // With no host this does nothing, so the destructor may follow an explicit detach().
  if (!m_host) return;
  m_view.detach();
  if (m_context) {
    m_host->playfield().removeFrom(*m_context);
    for (Rv::Fp::Model* ball : m_host->ballModels()) ball->removeFrom(*m_context);
  }
  m_host = nullptr;
}

std::vector<u8> HostFrames::render() {
  if (!m_host || !m_context) {
    ADD_FAILURE() << "no host attached to the frames";
    return {};
  }
  m_context->setBackFrameBuffer();
  m_context->setDepthWriteEnabled(true);
  m_view.prerender(*m_context);
  // The casts keep the aspect ratio's fraction: 160 by 90 gives about 1.78, where whole numbers
  // would give 1.
  m_view.render(*m_graphics, 0, float(m_width) / float(m_height), false, m_width, m_height);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  return readPixels(m_width, m_height);
}

::testing::AssertionResult HostFrames::matchesGolden(const std::string& name) {
  return rvtest::matchesGolden(name, render(), m_width, m_height, 2);
}

}  // namespace rvtest
