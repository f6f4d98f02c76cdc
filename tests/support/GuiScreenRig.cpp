#include "support/GuiScreenRig.h"

#include "GUI/GUI.h"
#include "GUI/GraphicsLib.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "support/GuiRig.h"

#include "rv/graphics/BitmapRepository.h"

GUI_REGISTER(rvtest::RecordingScreenHandler, "cGuiRigRecordingScreenHandler") {}
GUI_REGISTER(rvtest::GuiRigScreens, "cGuiRigScreens") {}
GUI_REGISTER(rvtest::RecordingComponent, "cGuiRigRecordingComponent") {}
GUI_REGISTER(rvtest::PixelTouchButton, "cGuiRigPixelTouchButton") {}

namespace rvtest {

// --- Handler.

void RecordingScreenHandler::note(const std::string& call) {
  const std::string name = m_Screen ? std::string(m_Screen->GetName().data(), size_t(m_Screen->GetName().length())) : "";
  calls.push_back(call);
  if (journal) journal->push_back(name + ":" + call);
}

bool RecordingScreenHandler::step(s32 frames, f32 dt, const char* done) {
  if (dt > 0) ++m_waited;
  if (frames > 0 && m_waited <= frames) return false;
  m_waited = 0;
  note(done);
  return true;
}

void RecordingScreenHandler::Activate(s32 param) {
  m_waited = 0;
  note("Activate " + std::to_string(param));
}

void RecordingScreenHandler::Deactivate(s32 param) {
  m_waited = 0;
  note("Deactivate " + std::to_string(param));
}

bool RecordingScreenHandler::OnDeactivate(f32 dt) {
  if (dt > 0) ++m_waited;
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

RecordingScreenHandler* GuiRigScreens::Handler(const char* name) const {
  GUI::cGUIScreen* screen = GetScreenByName(Rv::PureString(name));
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

// --- Component.

void RecordingComponent::Activate() {
  ++activations;
  SetFlag(kActive, true);
}

void RecordingComponent::Update(f32) {
  ++updates;
  if (IsBusy() && --m_left <= 0) SetFlag(kBusy, false);
}

void RecordingComponent::Deactivate() {
  ++deactivations;
  SetFlag(kActive, false);
  m_left = busyFrames;
  SetFlag(kBusy, busyFrames > 0);
}

void RecordingComponent::Deactivated() {
  ++finished;
  SetFlag(kBusy, false);
}

}  // namespace rvtest
