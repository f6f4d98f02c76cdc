#include "support/ScreenLayerDoubles.h"

#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/DisplayManager.h"

#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"

#include <GLES2/gl2.h>

#include <algorithm>

GUI_REGISTER(rvtest::PlaneScreenHandler, "cTestPlaneScreenHandler") {}
GUI_REGISTER(rvtest::RecordingMovieComponent, "cTestRecordingMovieComponent") {}
GUI_REGISTER(rvtest::RecordingScreenLayerHandler, "cTestRecordingScreenLayerHandler") {}

namespace rvtest {

std::vector<std::string>& screenLayerJournal() {
  static std::vector<std::string> journal;
  return journal;
}

int journalCount(const std::string& line) {
  const std::vector<std::string>& journal = screenLayerJournal();
  return int(std::count(journal.begin(), journal.end(), line));
}

namespace {

std::string text(const Rv::PureString& s) { return std::string(s.data(), size_t(s.length())); }

}  // namespace

void PlaneScreenHandler::OnRender() {
  ++renders;
  if (m_Plane) drawTranslucentPlane(m_Plane);
}

RecordingMovieComponent::RecordingMovieComponent(GUI::cGUIComponentGroup* group, s32 id)
    : cBasicGUIComponent(group, id) {
  SetFlag(kFollowsMovie, true);
}

void RecordingMovieComponent::Activate() {
  SetFlag(kActive, true);
  screenLayerJournal().push_back("component:Activate");
}

void RecordingMovieComponent::Deactivate() {
  SetFlag(kActive, false);
  screenLayerJournal().push_back("component:Deactivate");
}

void RecordingMovieComponent::Deactivated() {
  SetFlag(kActive, false);
  screenLayerJournal().push_back("component:Deactivated");
}

void RecordingMovieComponent::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  screenLayerJournal().push_back("component:SetMovie:" + (movie ? text(movie->GetPath()) : std::string()));
  cBasicGUIComponent::SetMovie(movie);
}

void RecordingScreenLayerHandler::note(const std::string& call) const { screenLayerJournal().push_back("layer:" + call); }

void RecordingScreenLayerHandler::Initialize(Rv::LoadRepository&, cGraphicsLib*) {
  note("Initialize");
  if (m_Group) new RecordingMovieComponent(m_Group, 1);
}

void RecordingScreenLayerHandler::SetMovie(cGUIRVMovie* movie) {
  note("SetMovie:" + (movie ? text(movie->GetPath()) : std::string()));
}

void RecordingScreenLayerHandler::CreateScreen(const Rv::ConfigNode& entry, cConfigSerializer* serializer) {
  const Rv::Config* fields = entry.value.structure();
  if (!fields || !m_Layer) return;
  auto number = [&](const char* key) -> u32 {
    const Rv::ConfigValue* value = fields->find(Rv::PureString(key));
    if (!value) return 0;
    return GuiValue::toNumber<u32>(serializer ? serializer->GetValueText(*value) : value->string());
  };
  const Rv::ConfigValue* movie = fields->find(Rv::PureString("Movie"));
  auto* handler = new PlaneScreenHandler;
  handler->preFrames = s32(number("PreActivateFrames"));
  handler->activateFrames = s32(number("ActivateFrames"));
  handler->deactivateFrames = s32(number("DeactivateFrames"));
  handler->m_Plane = number("Plane");
  screens.push_back(handler);
  m_Layer->AddScreen(new GUI::cGUIScreen(handler, entry.name, movie ? movie->string() : Rv::PureString(""), m_Layer));
  note("CreateScreen:" + text(entry.name));
}

PlaneScreenHandler* screenHandler(cQOMScreenLayer& layer, const char* name) {
  GUI::cGUIScreen* screen = layer.GetScreenByName(Rv::PureString(name));
  return screen ? dynamic_cast<PlaneScreenHandler*>(screen->GetHandler()) : nullptr;
}

void drawTranslucentPlane(u32 rgba) {
  const Rv::GlFunctions& gl = displayManager.context() ? displayManager.context()->gl() : Rv::glFunctions();
  const char* vertex =
      "attribute vec2 pos;\nattribute vec4 col;\nvarying vec4 v;\n"
      "void main() { v = col; gl_Position = vec4(pos, 0.0, 1.0); }\n";
  const char* fragment = "precision mediump float;\nvarying vec4 v;\nvoid main() { gl_FragColor = v; }\n";
  const auto compile = [&](GLenum kind, const char* source) {
    const GLuint shader = gl.createShader(kind);
    gl.shaderSource(shader, 1, &source, nullptr);
    gl.compileShader(shader);
    return shader;
  };
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
  const GLuint program = gl.createProgram();
  gl.attachShader(program, vs);
  gl.attachShader(program, fs);
  gl.bindAttribLocation(program, 0, "pos");
  gl.bindAttribLocation(program, 1, "col");
  gl.linkProgram(program);
  gl.useProgram(program);
  const f32 c[4] = {f32((rgba >> 24) & 0xff) / 255.0f, f32((rgba >> 16) & 0xff) / 255.0f,
                    f32((rgba >> 8) & 0xff) / 255.0f, f32(rgba & 0xff) / 255.0f};
  const f32 positions[12] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  f32 colours[24];
  for (int i = 0; i < 6; ++i) std::copy(c, c + 4, colours + 4 * i);
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
  gl.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
  gl.vertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, colours);
  gl.enableVertexAttribArray(0);
  gl.enableVertexAttribArray(1);
  gl.disable(GL_DEPTH_TEST);
  gl.disable(GL_CULL_FACE);
  gl.enable(GL_BLEND);
  gl.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.drawArrays(GL_TRIANGLES, 0, 6);
  gl.disable(GL_BLEND);
  gl.disableVertexAttribArray(0);
  gl.disableVertexAttribArray(1);
  gl.useProgram(0);
  gl.deleteProgram(program);
  gl.deleteShader(vs);
  gl.deleteShader(fs);
}

}  // namespace rvtest
