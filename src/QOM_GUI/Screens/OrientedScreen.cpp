/*
 * Gives a screen two movies and swaps them according to the orientation found when it is
 * activated. The constructor creates or shares the movies, Initialize and PostInitialize prepare
 * both, and Activate makes the wanted one current before the base activation runs. On a swap the
 * oriented handler re-binds its nodes and passes the new movie to the components that follow it. A
 * static initializer installs the factory through which screen layers create these screens.
 */
#include "QOM_GUI/Screens/OrientedScreen.h"

#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Components/TabletScreenLayerHandler.h"

GUI_REGISTER(cOrientedScreenHandler, "cOrientedScreenHandler") {}

namespace {

GUI::cGUIScreen* makeOrientedScreen(GUI::cGUIScreenHandler* handler, const Rv::PureString& name,
                                    const Rv::PureString& movie, const Rv::PureString& moviePortrait,
                                    cQOMScreenLayer* layer) {
  return new cOrientedScreen(handler, name, movie, moviePortrait, layer);
}

// The game's screen layers make oriented screens wherever this library is
// linked (it is linked whole).
const bool gOrientedScreensInstalled = [] {
  // The bool exists only to give this call a static initializer to run in.
  cTabletScreenLayerHandler::SetDefaultScreenFactory(&makeOrientedScreen);
  return true;
}();

}  // namespace

// --- Handler.

void cOrientedScreenHandler::OnOrientationChanged(s32) {
  // Nodes are bound again before any component gets the new movie, and even when there is no group
  // to update.
  SetupNodes();
  if (!m_Group || !m_Screen) return;
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Screen->GetMovie();
  for (s32 i = 0; i < m_Group->GetComponentCount(); ++i) {
    auto* component = dynamic_cast<cBasicGUIComponent*>(m_Group->GetComponentByIndex(i));
    if (component && component->AutoHandleMovieChange()) component->SetMovie(movie);
  }
}

s32 cOrientedScreenHandler::GetOrientation() const {
  // The info panes' screens belong to no collection.
  return m_Collection ? m_Collection->GetOrientation() : GUI::gGUI.GetOrientation();
}

// --- Screen.

cOrientedScreen::cOrientedScreen(GUI::cGUIScreenHandler* handler, const Rv::PureString& name,
                                 const Rv::PureString& movieName, const Rv::PureString& moviePortraitName,
                                 GUI::cGUIScreenCollection* collection)
    : GUI::cGUIScreen(handler, name, movieName, collection),
      m_LandscapeMovie(GetMovie()),
      m_PortraitMovie(moviePortraitName.isEmpty() ? GetMovie()
                                                  : Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(moviePortraitName))),
      m_OrientedHandler(dynamic_cast<cOrientedScreenHandler*>(m_Handler)) {}

bool cOrientedScreen::InitializeMovie(const Rv::SharedPointer<cGUIRVMovie>& movie, Rv::LoadRepository& load,
                                      cGraphicsLib* lib, Rv::Fp::Scene* scene) {
  // Failure is returned and not acted on here, so Initialize still tries the other movie and each
  // one that fails gets its own log line.
  if (movie->Initialize(load, lib, scene)) return true;
  GUI::log_gui.write(Rv::logError, "screen \"%n\": its movie \"%n\" cannot be loaded; the screen cannot be shown",
                     GetName(), movie->GetPath());
  return false;
}

void cOrientedScreen::Initialize(Rv::LoadRepository& load, cGraphicsLib* lib, Rv::Fp::Scene* scene) {
  // With an empty portrait name both pointers hold the same movie, which must then be linked and
  // initialised only once.
  const bool shared = m_PortraitMovie == m_LandscapeMovie;
  if (auto* layer = dynamic_cast<cQOMScreenLayer*>(m_Collection)) {
    // The link movies are set before either movie is initialised.
    m_LandscapeMovie->SetLinkMovie(layer->GetLandscapeMovie());
    if (!shared) m_PortraitMovie->SetLinkMovie(layer->GetPortraitMovie());
  }
  const bool landscape = InitializeMovie(m_LandscapeMovie, load, lib, scene);
  const bool portrait = shared ? landscape : InitializeMovie(m_PortraitMovie, load, lib, scene);
  // One failed movie marks the whole screen as not loaded, even if the other orientation would
  // work.
  m_Loaded = landscape && portrait;
  m_Handler->OnInitialize(load);
  m_Group.Initialize();
  Set(GetMovie(), GetMovie()->GetRoot());
}

void cOrientedScreen::PostInitialize() {
  m_LandscapeMovie->PostInitialize();
  if (m_PortraitMovie != m_LandscapeMovie) m_PortraitMovie->PostInitialize();
  m_Handler->OnPostInitialize();
  m_Group.PostInitialize();
}

s32 cOrientedScreen::CurrentOrientation() const {
  // The handler is asked first because GetOrientation is virtual and a derived handler may answer
  // differently from the collection.
  if (m_OrientedHandler) return m_OrientedHandler->GetOrientation();
  return m_Collection ? m_Collection->GetOrientation() : GUI::gGUI.GetOrientation();
}

void cOrientedScreen::Activate(u32 param) {
  const s32 orientation = CurrentOrientation();
  // The reference is to a member, not to the current movie, so it stays valid when Set replaces
  // the current one below.
  const Rv::SharedPointer<cGUIRVMovie>& wanted = IsPortrait(orientation) ? m_PortraitMovie : m_LandscapeMovie;
  if (wanted != GetMovie()) {
    // A movie left shown would stay on the page with nobody to hide it.
    if (IsMovieShown()) GetMovie()->Hide();
    // Set must come before OnOrientationChanged, because the handler reads the screen's current
    // movie to re-bind. Going from 0 to 1 swaps movies, while 1 to 3 finds the portrait movie
    // already current and skips this block.
    Set(wanted, wanted->GetRoot());
    if (m_OrientedHandler) m_OrientedHandler->OnOrientationChanged(orientation);
  }
  GUI::cGUIScreen::Activate(param);
}

void cOrientedScreen::Update(f32 dt) {
  if (IsActive()) GUI::cGUIScreen::Update(dt);
}

void cOrientedScreen::Deactivated() {
  m_Handler->Deactivated();
  m_Group.Deactivated();
  m_Active = 0;
  m_Phase = kIdle;
  if (IsMovieShown()) GetMovie()->Hide();
}
