/*
 * Screen-layer tests follow a layer through the lines its handler and component append to one
 * process-wide journal. For each screen entry the layer handler reads the fields into a new plane
 * handler and wraps it in a screen given to the layer; that handler then draws its plane when
 * rendered. The sound table fills the global GUI sound slots with silent waves for its lifetime,
 * so that recorded ids can be turned back into slot names. The event recorder subscribes to the
 * registry's emitters and writes what it hears as lines.
 */
#include "support/ScreenLayerDoubles.h"

#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/DisplayManager.h"
#include "Game/SfxManager.h"
#include "QOM_GUI/Components/GUISFX.h"

#include "rv/graphics/GlFunctions.h"
#include "rv/graphics/GraphicsContext.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <set>

GUI_REGISTER(rvtest::PlaneScreenHandler, "cTestPlaneScreenHandler") {}
GUI_REGISTER(rvtest::RecordingMovieComponent, "cTestRecordingMovieComponent") {}
GUI_REGISTER(rvtest::RecordingScreenLayerHandler, "cTestRecordingScreenLayerHandler") {}

namespace rvtest {

std::vector<std::string>& screenLayerJournal() {
  // Built on first use and kept until the process ends. The doubles here only append, so a count
  // covers everything since the journal was last cleared.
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
  // Plane 0, also the value when an entry has no Plane field, means nothing is drawn.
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

// Clears the active flag just as Deactivate does, so the flag ends up off whichever call arrives;
// the journal line tells the two apart.
void RecordingMovieComponent::Deactivated() {
  SetFlag(kActive, false);
  screenLayerJournal().push_back("component:Deactivated");
}

void RecordingMovieComponent::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  // Noted before the base class acts, so lines caused by the change follow this one. A null movie
  // leaves the part after the last colon empty.
  screenLayerJournal().push_back("component:SetMovie:" + (movie ? text(movie->GetPath()) : std::string()));
  cBasicGUIComponent::SetMovie(movie);
}

void RecordingScreenLayerHandler::note(const std::string& call) const { screenLayerJournal().push_back("layer:" + call); }

void RecordingScreenLayerHandler::Initialize(Rv::LoadRepository&, cGraphicsLib*) {
  note("Initialize");
  // The pointer isn't kept: the new component is tied to the layer through the group passed to its
  // constructor. Without a group, just the call is noted.
  if (m_Group) new RecordingMovieComponent(m_Group, 1);
}

void RecordingScreenLayerHandler::SetMovie(cGUIRVMovie* movie) {
  note("SetMovie:" + (movie ? text(movie->GetPath()) : std::string()));
}

void RecordingScreenLayerHandler::CreateScreen(const Rv::ConfigNode& entry, cConfigSerializer* serializer) {
  const Rv::Config* fields = entry.value.structure();
  // An entry that is not a structure, or a handler without a layer, makes no screen and leaves no
  // journal line.
  if (!fields || !m_Layer) return;
  // A missing field reads as 0: no frames to wait, or no plane. The result is unsigned because a
  // plane word such as 0xff000080 does not fit an s32.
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
  // The handler's fields are set before AddScreen, so anything that call triggers already sees
  // them. This list holds plain pointers and does not keep the handlers alive.
  screens.push_back(handler);
  m_Layer->AddScreen(new GUI::cGUIScreen(handler, entry.name, movie ? movie->string() : Rv::PureString(""), m_Layer));
  note("CreateScreen:" + text(entry.name));
}

PlaneScreenHandler* screenHandler(cQOMScreenLayer& layer, const char* name) {
  GUI::cGUIScreen* screen = layer.GetScreenByName(Rv::PureString(name));
  // Null also when the screen exists but its handler is of another class.
  return screen ? dynamic_cast<PlaneScreenHandler*>(screen->GetHandler()) : nullptr;
}

// Builds its program, draws and deletes the program again within the call, so no GL object has to
// be kept between frames or contexts.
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
  // Attribute locations take effect at link time, so they must be bound before linkProgram to
  // match the indices 0 and 1 used below.
  gl.bindAttribLocation(program, 0, "pos");
  gl.bindAttribLocation(program, 1, "col");
  gl.linkProgram(program);
  gl.useProgram(program);
  // Red is the top byte and alpha the lowest: 0xff000080 gives 1, 0, 0 and 128/255, about half
  // opaque.
  const f32 c[4] = {f32((rgba >> 24) & 0xff) / 255.0f, f32((rgba >> 16) & 0xff) / 255.0f,
                    f32((rgba >> 8) & 0xff) / 255.0f, f32(rgba & 0xff) / 255.0f};
  // Two triangles from -0.5 to 0.5 in clip space, which is half the viewport's width and height,
  // centred.
  const f32 positions[12] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  f32 colours[24];
  for (int i = 0; i < 6; ++i) std::copy(c, c + 4, colours + 4 * i);
  // With no buffer bound, the attribute pointers are read as client memory; with one bound they
  // would be taken as offsets into it. Both arrays must stay alive until drawArrays.
  gl.bindBuffer(GL_ARRAY_BUFFER, 0);
  gl.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
  gl.vertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, colours);
  gl.enableVertexAttribArray(0);
  gl.enableVertexAttribArray(1);
  // Neither earlier depth values nor the triangles' winding may hide the plane.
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

// --- The GUI sound table.

namespace {

// A RIFF WAVE of one silent 16-bit mono frame.
std::string silentWave() {
  // Writes the lowest byte first, as RIFF requires: le(22050, 4) gives the bytes 22 56 00 00 in
  // hex.
  const auto le = [](u32 v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 255);
    return out;
  };
  // PCM, one channel, 22050 frames a second; at 2 bytes a frame that makes 44100 bytes a second.
  std::string body = "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2);
  body += "data" + le(2, 4) + le(0, 2);
  // The RIFF size leaves out its own 8-byte header: 28 bytes up to the end of the format fields
  // plus 10 for the data chunk give 38, in a file of 46 bytes.
  return "RIFF" + le(u32(body.size()), 4) + body;
}

// Fills the table from the current file system, the waves waiting in
// repository.
void fillGuiSounds(Rv::LoadRepository& repository) {
  // The repository is set just for the filling and reset afterwards, since the sound manager
  // outlives the table that owns it.
  Game::sfxManager.setLoadRepository(&repository);
  gGUISFX.Initialize();
  Game::sfxManager.setLoadRepository(nullptr);
}

}  // namespace

// The wave files must be in the rig before the table is filled, because filling looks them up
// there.
GuiSoundTable::GuiSoundTable(GuiRig& rig) : m_rig(rig) {
  for (s32 slot = 0; slot < cGUISFX::kSlotCount; ++slot) {
    const Rv::PureString name = cGUISFX::SlotName(slot);
    // The slingshot is a table's sample, a member of a package.
    if (name.isEmpty() || name.firstIndexOf('|') >= 0) continue;
    m_files.push_back(std::string(name.data(), size_t(name.length())) + ".wav");
    rig.addFile(m_files.back(), silentWave());
  }
  fillGuiSounds(m_waves);
}

GuiSoundTable::~GuiSoundTable() {
  gGUISFX.Release();
  std::set<s32> sounds;
  // A set, because slots may share a sound: the copies 5 and 16 repeat slot 4's id, which is to be
  // destroyed once.
  for (s32 slot = 0; slot < cGUISFX::kSlotCount; ++slot) sounds.insert(gGUISFX.GetSfx(slot));
  for (s32 sound : sounds) Game::sfxManager.destroyWave(sound);
  for (const std::string& file : m_files) m_rig.removeFile(file);
  // Without the waves every slot is empty again (logged once).
  fillGuiSounds(m_waves);
}

// Searches the slots from 0 up and returns the first name found for the id. Any negative id gives
// "-1"; an id without a named slot, say 40, gives "#40".
std::string GuiSoundTable::Name(s32 id) {
  if (id < 0) return "-1";
  for (s32 slot = 0; slot < cGUISFX::kSlotCount; ++slot) {
    if (gGUISFX.GetSfx(slot) != id) continue;
    // The copies have no name of their own; their original comes first.
    const Rv::PureString name = cGUISFX::SlotName(slot);
    if (!name.isEmpty()) return std::string(name.data(), size_t(name.length()));
  }
  return "#" + std::to_string(id);
}

std::vector<std::string> GuiSoundTable::Names(const std::vector<s32>& ids) {
  std::vector<std::string> names;
  for (s32 id : ids) names.push_back(Name(id));
  return names;
}

// --- GUI events.

GuiEventRecorder::GuiEventRecorder(GuiFrameLog* log) : m_log(log) {
  // Subscribes to the emitters registered at this moment; a class added later is not heard. The
  // list kept here lets the destructor unsubscribe from exactly these, as the events would
  // otherwise still refer to a destroyed recorder.
  cClassRTIRegistry& registry = cClassRTIRegistry::GetInstance();
  for (s32 i = 0; i < registry.GetClassCount(); ++i) {
    auto* emitter = dynamic_cast<tEventEmitterRTIClass*>(registry.GetClassAt(i));
    if (!emitter) continue;
    emitter->GetEvent().RegisterEventHandler<GuiEventRecorder, &GuiEventRecorder::OnEvent>(this);
    m_classes.push_back(emitter);
  }
}

GuiEventRecorder::~GuiEventRecorder() {
  for (tEventEmitterRTIClass* emitter : m_classes) emitter->GetEvent().UnregisterEventHandler(this);
}

void GuiEventRecorder::OnEvent(cObjectPtr event) {
  std::string line(event.m_Class->GetName().data(), size_t(event.m_Class->GetName().length()));
  // The two checks are independent, so an event that is an instance of both classes gets its
  // screen first and then its parameter, as in "class main param 3".
  if (event.IsInstanceOf(&cPinballOnEnterScreenEvent::s_ClassRTI)) {
    const Rv::String screen = static_cast<cPinballOnEnterScreenEvent*>(event.m_Object)->GetScreenName();
    line += ' ';
    line.append(screen.data(), size_t(screen.length()));
  }
  if (event.IsInstanceOf(&cPinballOnEnterScreenWithParamEvent::s_ClassRTI)) {
    const Rv::String param = static_cast<cPinballOnEnterScreenWithParamEvent*>(event.m_Object)->GetParam();
    line += " param ";
    line.append(param.data(), size_t(param.length()));
  }
  lines.push_back(line);
  if (m_log) m_log->note(line);
}

// --- Layer states.

std::string screenLayerState(const cQOMScreenLayer& layer) {
  // A layer "Menu" with orientation 0 and state 1, whose screen "main" is in phase 2, gives "Menu
  // o0 s1 main/2"; without a current screen the line ends after "s1".
  std::string state(layer.GetLayerName().data(), size_t(layer.GetLayerName().length()));
  state += " o" + std::to_string(layer.GetLayerOrientation()) + " s" + std::to_string(s32(layer.GetOrientationState()));
  if (const GUI::cGUIScreen* current = layer.GetCurrentScreen()) {
    state += ' ';
    state.append(current->GetName().data(), size_t(current->GetName().length()));
    state += '/' + std::to_string(s32(current->GetPhase()));
  }
  return state;
}

}  // namespace rvtest
