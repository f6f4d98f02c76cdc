/*
 * Runs one screen through its phases: Activate enters pre-activation, Update moves on to
 * activation and running as the handler's callbacks return true, and Deactivate leads back to
 * idle. The constructor gives the handler pointers to the screen's group, layout and touch
 * handler. Initialize belongs before activation, since it supplies the movie's root. Input reaches
 * the handler first, and only while running.
 */
#include "GUI/GUIScreen.h"

#include "GUI/RTISystem/RTIProperties.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUITouchInputHandler.h"

GUI_REGISTER(GUI::cGUIScreenHandler, "cGUIScreenHandler") {}

namespace GUI {

// True tells Update that deactivation is over; this default waits until the group has stopped
// processing.
bool cGUIScreenHandler::OnDeactivate(f32) { return !m_Group || !m_Group->IsProcessing(); }

// --- Screen.

cGUIScreen::cGUIScreen(cGUIScreenHandler* handler, const Rv::PureString& name, const Rv::PureString& movieName,
                       cGUIScreenCollection* collection)
    : m_Handler(handler ? handler : new cGUIScreenHandler()), m_Collection(collection) {
  m_Name.set(name);
  m_Handler->m_Screen = this;
  m_Handler->m_Group = &m_Group;
  m_Handler->m_Layout = &m_Layout;
  m_Handler->m_TouchHandler = &m_TouchHandler;
  m_Handler->m_Collection = collection;
  m_Group.SetEventDelegate(
      cGUIComponentGroup::EventDelegate::create<cGUIScreenHandler, &cGUIScreenHandler::ComponentCallback>(m_Handler));
  Set(Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(movieName)), nullptr);
}

// The group is a member and so is destroyed after this body; its delegate is cleared before the
// handler it points at is deleted.
cGUIScreen::~cGUIScreen() {
  if (IsMovieShown()) GetMovie()->Hide();
  // The handler goes first: its components may still point at it.
  m_Group.SetEventDelegate(cGUIComponentGroup::EventDelegate());
  delete m_Handler;
  m_Handler = nullptr;
}

void cGUIScreen::SetCollection(cGUIScreenCollection* collection) {
  m_Collection = collection;
  m_Handler->m_Collection = collection;
}

bool cGUIScreen::IsMovieShown() const { return GetMovie() && GetMovie()->IsShown(); }

void cGUIScreen::Initialize(Rv::LoadRepository& load, cGraphicsLib* lib, Rv::Fp::Scene* scene) {
  const Rv::SharedPointer<cGUIRVMovie> movie = GetMovie();
  m_Loaded = movie->Initialize(load, lib, scene);
  if (!m_Loaded) {
    log_gui.write(Rv::logError, "screen \"%n\": its movie \"%n\" cannot be loaded; the screen cannot be shown",
                  GetName(), movie->GetPath());
  }
  // The constructor set a null root; the movie's own must be in place before the handler and the
  // components initialise.
  Set(movie, movie->GetRoot());
  m_Handler->OnInitialize(load);
  m_Group.Initialize();
}

void cGUIScreen::Upload(Rv::UploadRepository& upload) { m_Handler->OnUpload(upload); }

void cGUIScreen::PostInitialize() {
  GetMovie()->PostInitialize();
  m_Handler->OnPostInitialize();
  m_Group.PostInitialize();
}

void cGUIScreen::Activate(u32 param) {
  m_Active = 1;
  m_Phase = kPreActivation;
  m_Handler->Activate(s32(param));
  // A zero-time update lets a ready handler show the movie, and even reach running, within this
  // call.
  Update(0.0f);
}

void cGUIScreen::Deactivate(u32 param) {
  if (!m_Active) return;
  // Update has not activated the components yet in this phase, so there is no closing to wait for.
  if (m_Phase == kPreActivation) {
    Deactivated();
    return;
  }
  m_Group.Deactivate();
  m_Handler->Deactivate(s32(param));
  m_Phase = kDeactivation;
  Update(0.0f);
}

void cGUIScreen::Deactivated() {
  m_Handler->Deactivated();
  m_Group.Deactivated();
  m_Layout.OnDeactivate();
  m_Active = 0;
  m_Phase = kIdle;
  if (IsMovieShown()) GetMovie()->Hide();
}

void cGUIScreen::Update(f32 dt) {
  m_TouchHandler.Update(dt);
  m_Group.Update(dt);
  switch (m_Phase) {
    case kPreActivation:
      if (!m_Handler->OnPreActivate(dt)) break;
      // Show comes before the group's activation because text nodes have a text object only once
      // shown.
      if (!IsMovieShown()) GetMovie()->Show();
      m_Group.Activate();
      GetMovie()->Process(0.0f);
      m_Handler->StartActivation();
      m_Layout.OnActivate();
      m_Phase = kActivation;
      // OnActivate is asked in the same update, so a handler with nothing to wait for is running
      // without a lost frame.
      [[fallthrough]];
    case kActivation:
      if (m_Handler->OnActivate(dt)) {
        m_Phase = kRunning;
        m_Layout.CheckFocusedObject(false);
      }
      break;
    case kDeactivation:
      if (m_Handler->OnDeactivate(dt)) Deactivated();
      break;
    case kRunning:
      m_Handler->OnUpdate(dt);
      if (m_Layout.IsEnabled()) m_Layout.CheckFocusedObject(false);
      break;
    default:
      break;
  }
}

bool cGUIScreen::OnButtonEvent(sButtonEventData& event) {
  if (m_Phase != kRunning) return false;
  // A true from the handler keeps the event from the layout.
  return m_Handler->OnButtonEvent(event) || m_Layout.OnButtonEvent(event);
}

bool cGUIScreen::OnTouchEvent(sTouchEventData& event) {
  if (m_Phase != kRunning) return false;
  return m_Handler->OnTouchEvent(event) || m_TouchHandler.OnTouch(event);
}

void cGUIScreen::OnGestureEvent(sGestureData& event) {
  if (m_Phase != kRunning) return;
  m_Handler->OnGestureEvent(event);
  m_TouchHandler.OnGesture(event);
}

void cGUIScreen::PreRender() {
  if (!IsMovieShown()) return;
  // The movie advances here by the frame time; Update only processes it with zero time when
  // activating.
  GetMovie()->Process(gGUI.GetFrameTime());
  m_Handler->OnPreRender();
}

void cGUIScreen::Render() {
  if (!IsMovieShown()) return;
  m_Handler->OnRender();
}

void cGUIScreen::AutoRegisterTouchableComponents(bool clear) {
  if (clear) m_TouchHandler.Clear();
  for (s32 i = 0; i < m_Group.GetComponentCount(); ++i) {
    cGUIComponent* component = m_Group.GetComponentByIndex(i);
    // The descriptor's casts start from the most derived object.
    const cObjectPtr object(dynamic_cast<void*>(component), component->GetClass());
    // Components without the touch interface give null and are passed over.
    if (cGUITouchInputHandler* handler = object.GetInterface<cGUITouchInputHandler>()) handler->AddTo(&m_TouchHandler);
  }
}

}  // namespace GUI
