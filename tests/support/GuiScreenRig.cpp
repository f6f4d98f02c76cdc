/*
 * Builds GUI layers and screens for tests, steps them frame by frame and keeps what they were
 * asked as text and counts to compare. Layers come either from code, one screen at a time, or from
 * a configuration text; both ways join the root layer list of the global GUI and share the global
 * graphics library and bitmap repository. Loading goes in a fixed order: layers initialize, the
 * library and the pending textures load, the library uploads, then the layers upload and
 * post-initialize. The handlers and components count down their own delays, so a test can hold a
 * transition open for a chosen number of steps. The frame log runs the rig first and reads the
 * layer states afterwards, so a record shows the result of its frame.
 */
#include "support/GuiScreenRig.h"

#include "GUI/GUI.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "support/GuiRig.h"
#include "support/Command.h"
#include "support/TestPaths.h"

#include "rv/graphics/BitmapRepository.h"

GUI_REGISTER(rvtest::RecordingScreenHandler, "cGuiRigRecordingScreenHandler") {}
GUI_REGISTER(rvtest::GuiRigScreens, "cGuiRigScreens") {}
GUI_REGISTER(rvtest::RecordingComponent, "cGuiRigRecordingComponent") {}
GUI_REGISTER(rvtest::PixelTouchButton, "cGuiRigPixelTouchButton") {}

namespace rvtest {

// --- Handler.

void RecordingScreenHandler::note(const std::string& call) {
  // A handler without a screen yet notes an empty name, so its journal line starts with the colon.
  const std::string name = m_Screen ? std::string(m_Screen->GetName().data(), size_t(m_Screen->GetName().length())) : "";
  calls.push_back(call);
  // The journal is static, so the calls of several screens land in one list in the order they
  // happened, such as "a:Deactivate 0" before "b:Activate 0".
  if (journal) journal->push_back(name + ":" + call);
}

// With frames = 2, the first two calls with dt > 0 answer false and the third answers true; a call
// with dt = 0 leaves the count alone. With frames = 0 the first call finishes, whatever its dt.
bool RecordingScreenHandler::step(s32 frames, f32 dt, const char* done) {
  if (dt > 0) ++m_waited;
  if (frames > 0 && m_waited <= frames) return false;
  // Pre-activation and activation share this counter, so the next step must start from zero or it
  // would finish early.
  m_waited = 0;
  note(done);
  return true;
}

void RecordingScreenHandler::Activate(s32 param) {
  // Drops the count of a step that was cut short, so the new activation waits its full number of
  // frames.
  m_waited = 0;
  note("Activate " + std::to_string(param));
}

void RecordingScreenHandler::Deactivate(s32 param) {
  m_waited = 0;
  note("Deactivate " + std::to_string(param));
}

bool RecordingScreenHandler::OnDeactivate(f32 dt) {
  if (dt > 0) ++m_waited;
  // The base class is not asked until the handler's own frames have passed. While it still answers
  // false the counter stays above the limit, so each later call asks it again.
  if ((deactivateFrames > 0 && m_waited <= deactivateFrames) || !GUI::cGUIScreenHandler::OnDeactivate(dt)) return false;
  m_waited = 0;
  return true;
}

bool RecordingScreenHandler::OnButtonEvent(GUI::sButtonEventData&) {
  ++buttons;
  return takesButtons;
}

bool RecordingScreenHandler::OnTouchEvent(GUI::sTouchEventData&) {
  ++touches;
  return takesTouches;
}

void RecordingScreenHandler::OnGestureEvent(GUI::sGestureData& event) {
  ++gestures;
  // A gesture has no return value to claim it with, so the claim goes into the event; the other
  // flags are kept.
  if (consumesGestures) event.m_Flags |= GUI::sGestureData::kConsumed;
}

// --- Collection.

GuiRigScreens* GuiRigScreens::Make(const char* name, s16 priority) {
  auto* screens = new GuiRigScreens();
  screens->SetLayerName(Rv::String(name));
  screens->SetPriority(priority);
  GUI::gGUI.AddGUILayer(screens);
  return screens;
}

RecordingScreenHandler* GuiRigScreens::Add(const char* name, const char* movie) {
  auto* handler = new RecordingScreenHandler();
  Add(name, movie, handler);
  return handler;
}

GUI::cGUIScreen* GuiRigScreens::Add(const char* name, const char* movie, GUI::cGUIScreenHandler* handler) {
  auto* screen = new GUI::cGUIScreen(handler, Rv::PureString(name), Rv::PureString(movie), this);
  AddScreen(screen);
  return screen;
}

void GuiRigScreens::Load(GuiRig& rig) {
  cGraphicsLib* lib = GUI::gGUI.GetGraphicsLib();
  Initialize(rig.holder().GetLoadRepository(), lib);
  lib->Initialize(false);
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  lib->Upload();
  Upload(rig.holder().GetUploadRepository());
  PostInitialize();
}

void GuiRigScreens::Drop() {
  Destroy();
  // The root's hold on the collection ends here, so nothing may touch this object afterwards.
  GUI::gGUI.RemoveGUILayer(this);
}

RecordingScreenHandler* GuiRigScreens::Handler(const char* name) const {
  GUI::cGUIScreen* screen = GetScreenByName(Rv::PureString(name));
  // Null both for an unknown name and for a screen whose handler is of another class.
  return screen ? dynamic_cast<RecordingScreenHandler*>(screen->GetHandler()) : nullptr;
}

namespace {
std::string Names(const GUI::cGUIScreenCollection::tScreenList& list) {
  std::string text;
  for (s32 i = 0; i < list.count(); ++i) {
    if (!text.empty()) text += ' ';
    text.append(list[i]->GetName().data(), size_t(list[i]->GetName().length()));
  }
  return text;
}
}  // namespace

std::string GuiRigScreens::History() const { return Names(GetHistory()); }
std::string GuiRigScreens::Deactivating() const { return Names(GetDeactivatingScreens()); }

// --- Layers from a configuration text.

s32 GuiLayerSet::Load(const std::string& text, const std::string& file) {
  // The two parts are joined without a separator, so configPath has to bring its own.
  const std::string path = m_rig.holder().configPath + file;
  m_rig.addFile(path, text);
  return LoadPath(path);
}

std::string GuiLayerSet::KitSource(const std::string& name) {
  return readFile(std::string(sourceDir()) + "/data/gui/cfg/" + name);
}

s32 GuiLayerSet::LoadPath(const std::string& path) {
  GUI::tGUILayerList made;
  GUI::cGUILayer::CreateLayersFrom(Rv::PureString(path.data(), s32(path.size())), made);
  cGraphicsLib* lib = GUI::gGUI.GetGraphicsLib();
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : made) {
    // The scene is set before Initialize, so it is already in place while the screens are built.
    if (auto* screens = dynamic_cast<GUI::cGUIScreenCollection*>(layer.get())) screens->SetScene(&m_scene);
    layer->Initialize(m_rig.holder().GetLoadRepository(), lib);
  }
  // Runs once after all the layers have initialized, so one pass serves the whole set.
  lib->Initialize(false);
  Rv::bitmapRepository.loadTextures_(nullptr, false);
  lib->Upload();
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : made) {
    layer->Upload(m_rig.holder().GetUploadRepository());
    layer->PostInitialize();
    GUI::gGUI.AddGUILayer(layer.get());
    // Repeated loads add up in this list, and Unload takes them all down together; the return
    // value counts this call's layers alone.
    m_layers.add(layer);
  }
  return made.count();
}

void GuiLayerSet::Unload() {
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : m_layers) {
    // The set's own shared pointer keeps the layer alive after the root lets go, so Destroy can
    // follow the removal.
    GUI::gGUI.RemoveGUILayer(layer.get());
    layer->Destroy();
  }
  m_layers.removeAll();
}

// --- Frame records.

GuiFrameLog::GuiFrameLog(GuiRig& rig) : m_rig(rig), m_soundsSeen(rig.holder().sounds.size()) {}

std::vector<std::string> GuiFrameLog::LayerStates() {
  std::vector<std::string> states;
  for (const Rv::SharedPointer<GUI::cGUILayer>& layer : GUI::gGUI.GetLayers()) {
    std::string state(layer->GetLayerName().data(), size_t(layer->GetLayerName().length()));
    state += layer->IsActive() ? ":on" : ":off";
    // Layers that are not screen collections, and collections with no current screen, end at ":on"
    // or ":off".
    if (auto* screens = dynamic_cast<GUI::cGUIScreenCollection*>(layer.get())) {
      if (const GUI::cGUIScreen* current = screens->GetCurrentScreen()) {
        state += ' ';
        state.append(current->GetName().data(), size_t(current->GetName().length()));
        state += '/' + std::to_string(s32(current->GetPhase()));
      }
    }
    states.push_back(std::move(state));
  }
  return states;
}

void GuiFrameLog::frame(f32 dt) {
  m_rig.frame(dt);
  Record record;
  // Taken before the record is added, so the number is also its index in the records.
  record.frame = s32(m_records.size());
  const std::vector<s32>& sounds = m_rig.holder().sounds;
  // A test may have cleared the holder's list in between.
  if (m_soundsSeen > sounds.size()) m_soundsSeen = 0;
  // Copies just the sounds added since the last record: with 3 seen and 5 in the list, those at
  // index 3 and 4.
  record.sounds.assign(sounds.begin() + std::ptrdiff_t(m_soundsSeen), sounds.end());
  m_soundsSeen = sounds.size();
  record.notes = std::move(m_notes);
  // A moved-from vector has no promised content, so it is emptied before the next frame's notes.
  m_notes.clear();
  record.states = LayerStates();
  for (const std::function<std::string()>& probe : m_probes) record.states.push_back(probe());
  m_records.push_back(std::move(record));
}

void GuiFrameLog::frame() { frame(GuiRig::kFrameTime); }

void GuiFrameLog::frames(s32 n) {
  for (s32 i = 0; i < n; ++i) frame();
}

std::vector<s32> GuiFrameLog::framesNoting(const std::string& text) const {
  std::vector<s32> found;
  for (const Record& record : m_records) {
    for (const std::string& line : record.notes) {
      if (line.find(text) != std::string::npos) {
        found.push_back(record.frame);
        // One match is enough, so a frame is listed once however many of its notes hold the text.
        break;
      }
    }
  }
  return found;
}

// --- Component.

void RecordingComponent::Activate() {
  ++activations;
  SetFlag(kActive, true);
}

void RecordingComponent::Update(f32) {
  ++updates;
  // With busyFrames = 2, the first update lowers the count to 1 and the second to 0, which ends
  // the busy state. The count stands still while the component is not busy.
  if (IsBusy() && --m_left <= 0) SetFlag(kBusy, false);
}

void RecordingComponent::Deactivate() {
  ++deactivations;
  SetFlag(kActive, false);
  m_left = busyFrames;
  // With busyFrames = 0 the flag is cleared instead, so the component does not hold up the
  // deactivation.
  SetFlag(kBusy, busyFrames > 0);
}

void RecordingComponent::Deactivated() {
  ++finished;
  SetFlag(kBusy, false);
}

}  // namespace rvtest
