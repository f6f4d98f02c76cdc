/*
 * Runs one menu page: it loads the movies, picks the one for the display's orientation, fits a
 * camera to it, and passes activation, input, drawing and rotation on to the current screen, the
 * component group and the handler. The setters and the scene come first, then Initialize,
 * PostInitialize and Activate; Process advances the page and works through a requested rotation
 * until ChangeOrientation starts it again. The shared state is m_Orientation and
 * m_BackgroundMovie: the orientation selects the movie, and the camera and components follow the
 * movie. A layer refused in Initialize takes no part in activation or drawing.
 */
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "QOM_GUI/Components/QOMMenuObject.h"
#include "QOM_GUI/Components/QOMRenderFlags.h"

#include "rv/scene/Camera.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Space.h"

GUI_REGISTER(cQOMScreenLayerHandler, "cQOMScreenLayerHandler") {}

GUI_REGISTER(cQOMScreenLayer, "cQOMScreenLayer") {
  GUI_PROP(SupportOrientationChange);
  GUI_PROP(PauseMenu);
  GUI_PROP(NewCameraSettings);
  GUI_PROP(RenderToPrimary);
  GUI_PROP(RenderToSecondary);
  r.Setter("Handler", &Self::SetHandler);
  r.Setter("NavigationInterface", &Self::SetNavigationInterface);
  r.Setter("LandscapeMovie", &Self::SetLandscapeMovie);
  r.Setter("PortraitMovie", &Self::SetPortraitMovie);
  r.Setter("BackgroundMovie", &Self::SetBackgroundMovie);
  GUI_PROP(Camera);
  r.Interface<cQOMScreenLayerInterface>();
  r.Interface<cQOMGUIFlaggedRenderableLayerInterface>();
}

// The group and touch handler are members of the layer, so these pointers hold for as long as the
// layer does; a null layer clears all three.
void cQOMScreenLayerHandler::SetLayer(cQOMScreenLayer* layer) {
  m_Layer = layer;
  m_Group = layer ? &layer->GetComponentGroup() : nullptr;
  m_TouchHandler = layer ? &layer->GetTouchHandler() : nullptr;
}

namespace {

// The scene node of that name in the movie's model (its root model node
// and the models above it), or null.
Rv::Fp::Space* findSpace(const cGUIRVMovie* movie, const Rv::PureString& name) {
  cGUIRVMovieNode* root = movie ? movie->GetRoot() : nullptr;
  // A null root passes through the cast as null, so an unloaded movie and a root of another kind
  // both end in a null result.
  auto* model = dynamic_cast<cGUIRVModelNode*>(root);
  return model ? model->FindSpaceByName(name) : nullptr;
}

// Any value other than 1 and 3 counts as landscape.
bool isPortrait(s32 orientation) { return orientation == 1 || orientation == 3; }

}  // namespace

// The default name stands until the configuration sets Camera.
cQOMScreenLayer::cQOMScreenLayer() { m_Camera.set(Rv::PureString("Cam_GUI")); }

cQOMScreenLayer::~cQOMScreenLayer() { delete m_Handler; }

// Setting the same handler again must return early, or the delete below would destroy the object
// about to be kept.
void cQOMScreenLayer::SetHandler(cQOMScreenLayerHandler* handler) {
  if (handler == m_Handler) return;
  delete m_Handler;
  m_Handler = handler;
  if (m_Handler) m_Handler->SetLayer(this);
}

// Null leaves the present navigator in place. The shared pointer takes ownership, so the caller
// must not delete the object.
void cQOMScreenLayer::SetNavigationInterface(GUI::cGUIScreenCollectionNavigationInterface* navigator) {
  if (!navigator) return;
  navigator->SetCollection(this);
  SetNavigator(Rv::SharedPointer<GUI::cGUIScreenCollectionNavigationInterface>(navigator));
}

void cQOMScreenLayer::SetLandscapeMovie(const Rv::PureString& file) {
  m_LandscapeMovie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

void cQOMScreenLayer::SetPortraitMovie(const Rv::PureString& file) {
  m_PortraitMovie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

void cQOMScreenLayer::SetBackgroundMovie(const Rv::PureString& file) {
  m_BackgroundMovie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

// Plain values are skipped without a message; only structs are screen entries. The handler builds
// the screen at once, which is why Handler has to precede the entries in the configuration.
void cQOMScreenLayer::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  if (!node.value.isStruct()) return;
  if (m_Handler) {
    m_Handler->CreateScreen(node, serializer);
  } else if (serializer) {
    serializer->Error(node.name, Rv::PureString("a screen entry needs the layer's Handler before it; ignored"));
  }
}

void cQOMScreenLayer::Refuse(const char* why) {
  m_Refused = true;
  GUI::log_gui.write(Rv::logError, "layer \"%n\": %n; the layer is not started", GetLayerName(),
                     Rv::PureString(why));
}

// Returns false only when a layer that follows rotation has no movie at all. With a fixed
// orientation a background that fails to load is tolerated, and the page runs without it.
bool cQOMScreenLayer::InitializeMovies(Rv::LoadRepository& load, cGraphicsLib* lib) {
  auto start = [&](const Rv::SharedPointer<cGUIRVMovie>& movie) {
    return movie && movie->Initialize(load, lib, m_Scene);
  };
  if (!m_SupportOrientationChange) {
    start(m_BackgroundMovie);
    return true;
  }
  // Both movies are started before either result is tested, so that a failure of the first does
  // not keep the second from loading.
  const bool landscape = start(m_LandscapeMovie);
  const bool portrait = start(m_PortraitMovie);
  if (!landscape && !portrait) {
    Refuse("it follows rotation and neither LandscapeMovie nor PortraitMovie can be loaded");
    return false;
  }
  if (!landscape || !portrait) {
    const Rv::SharedPointer<cGUIRVMovie>& failed = landscape ? m_PortraitMovie : m_LandscapeMovie;
    GUI::log_gui.write(Rv::logWarning, "layer \"%n\": %n \"%n\" cannot be loaded; %n is used in every orientation",
                       GetLayerName(), Rv::PureString(landscape ? "PortraitMovie" : "LandscapeMovie"),
                       failed ? failed->GetPath() : Rv::PureString(""),
                       Rv::PureString(landscape ? "LandscapeMovie" : "PortraitMovie"));
    // Both pointers now share one movie object. SetupBackgroundMovie then finds nothing to swap on
    // rotation, and PostInitialize compares the pointers to avoid preparing the object twice.
    if (landscape) {
      m_PortraitMovie = m_LandscapeMovie;
    } else {
      m_LandscapeMovie = m_PortraitMovie;
    }
  }
  start(m_BackgroundMovie);
  return true;
}

// The orientation is read before the background is chosen from it, and the handler learns the
// movie before its own Initialize, so it can look up nodes there. Returning early leaves m_Refused
// set, which PostInitialize and Activate test.
void cQOMScreenLayer::Initialize(Rv::LoadRepository& load, cGraphicsLib* lib) {
  m_Initialized = true;
  if (!m_Handler) {
    Refuse("it has no Handler");
    return;
  }
  m_Orientation = GUI::gGUI.GetOrientation();
  if (!InitializeMovies(load, lib)) return;
  SetupBackgroundMovie();
  m_Handler->SetMovie(m_BackgroundMovie.get());
  GUI::cGUIScreenCollection::Initialize(load, lib);
  m_Handler->Initialize(load, lib);
  m_ComponentGroup.Initialize();
}

void cQOMScreenLayer::PostInitialize() {
  if (m_Refused || !m_Initialized) return;
  GUI::cGUIScreenCollection::PostInitialize();
  if (m_SupportOrientationChange) {
    // Neither pointer can be null here: InitializeMovies has refused the layer or filled both.
    m_LandscapeMovie->PostInitialize();
    if (m_PortraitMovie != m_LandscapeMovie) m_PortraitMovie->PostInitialize();
  } else if (m_BackgroundMovie) {
    m_BackgroundMovie->PostInitialize();
  }
  m_ComponentGroup.PostInitialize();
  m_Handler->PostInitialize();
  FreeSpots();
  m_OrientationState = kRunning;
}

// Has to run before Initialize, which starts the movies in m_Scene.
void cQOMScreenLayer::SetOwner(cQOMMenuObject* owner) {
  if (owner) SetScene(owner->GetScene());
}

// Hides the outgoing movie but does not show the new one; ShowBackground does that, so Initialize
// can choose a movie without displaying it.
void cQOMScreenLayer::SetupBackgroundMovie() {
  if (!m_SupportOrientationChange) return;
  const Rv::SharedPointer<cGUIRVMovie>& wanted = isPortrait(m_Orientation) ? m_PortraitMovie : m_LandscapeMovie;
  if (wanted == m_BackgroundMovie) return;
  if (m_BackgroundMovie && m_BackgroundMovie->IsShown()) m_BackgroundMovie->Hide();
  m_BackgroundMovie = wanted;
}

void cQOMScreenLayer::ShowBackground() {
  if (m_BackgroundMovie && !m_BackgroundMovie->IsShown()) m_BackgroundMovie->Show();
}

// Depends on m_BackgroundMovie and m_Orientation being up to date. It runs on each activation,
// rotation or resolution change that needs a refit, hence the flag that limits the warning to one.
void cQOMScreenLayer::SetupCamera() {
  Rv::Fp::Space* space = findSpace(m_BackgroundMovie.get(), m_Camera.view());
  if (!space || !space->isKindOf<Rv::Fp::Camera>()) {
    if (!m_CameraReported) {
      GUI::log_gui.write(Rv::logWarning, "layer \"%n\": the background movie has no camera \"%n\"", GetLayerName(),
                         m_Camera.view());
      m_CameraReported = true;
    }
    return;
  }
  // The scene is given a camera that lives inside m_RenderCamera, not the movie's own, so the
  // fitted field of view or extent leaves the movie's camera unchanged.
  Rv::Fp::Camera* camera = m_RenderCamera.Setup(*static_cast<Rv::Fp::Camera*>(space), m_SupportOrientationChange,
                                                m_NewCameraSettings, m_Orientation);
  if (m_Scene) m_Scene->setActiveCamera(camera);
}

// The order matters: the new movie is selected and shown first, then handed to the components that
// accept a change and to the handler, and the camera is taken from it last. The caller sets
// m_Orientation beforehand.
void cQOMScreenLayer::ChangeBackgroundOrientation() {
  SetupBackgroundMovie();
  ShowBackground();
  for (s32 i = 0; i < m_ComponentGroup.GetComponentCount(); ++i) {
    auto* component = dynamic_cast<cBasicGUIComponent*>(m_ComponentGroup.GetComponentByIndex(i));
    if (component && component->AutoHandleMovieChange()) component->SetMovie(m_BackgroundMovie);
  }
  m_Handler->SetMovie(m_BackgroundMovie.get());
  SetupCamera();
}

// The flag keeps calls to the applet paired: Activate and ChangeOrientation may both ask for the
// cursor, yet one HideCursor undoes it.
void cQOMScreenLayer::ShowCursor() {
  if (m_CursorShown) return;
  gApplet.ShowCursor();
  m_CursorShown = true;
}

void cQOMScreenLayer::HideCursor() {
  if (!m_CursorShown) return;
  gApplet.HideCursor();
  m_CursorShown = false;
}

// Catches up with any rotation that happened while the layer was inactive. Example: the layer last
// ran at 0 and the display is now at 1; the movie, components and camera are switched before the
// screen is entered. If the root still has a change pending, the components stay down and the
// state becomes kReady, leaving ChangeOrientation to start them.
void cQOMScreenLayer::Activate(const Rv::PureString& name, u32 flags) {
  if (m_Refused || !m_Initialized) return;
  m_ActivationFlags = flags;
  ShowCursor();
  bool prepared = false;
  if (m_SupportOrientationChange) {
    const s32 previous = m_Orientation;
    m_Orientation = GUI::gGUI.GetOrientation();
    if (m_Orientation != previous) {
      m_ComponentGroup.Deactivated();
      ChangeBackgroundOrientation();
      if (GUI::gGUI.IsOrientationChangePending()) {
        m_OrientationState = kReady;
      } else {
        m_OrientationState = kRunning;
        m_ComponentGroup.Activate();
        m_Handler->Activate(flags);
      }
      prepared = true;
    } else if (GUI::gGUI.IsOrientationChangePending()) {
      m_ComponentGroup.Deactivated();
      m_OrientationState = kReady;
      prepared = true;
    }
  }
  // The ordinary case, with the orientation unchanged or not followed. The background is shown and
  // the components are started before the handler, which may rely on both.
  if (!prepared) {
    m_OrientationState = kRunning;
    ShowBackground();
    m_ComponentGroup.Activate();
    SetupCamera();
    m_Handler->Activate(flags);
  }
  // Looked up after the movie has been settled, as a rotation may have replaced it; null when the
  // movie has no such node.
  m_3DCameraSpace = findSpace(m_BackgroundMovie.get(), Rv::PureString("3D_Cam_GUI"));
  GUI::cGUIScreenCollection::Activate(name, flags);
}

bool cQOMScreenLayer::IsActive() const { return !m_Refused && GUI::cGUIScreenCollection::IsActive(); }

void cQOMScreenLayer::Process(f32 dt) {
  GUI::cGUIScreenCollection::Process(dt);
  if (m_Refused || !m_Initialized) return;
  if (!IsActive() && m_ActivationFlags != kNoActivation) return;
  m_Handler->Update(dt);
  m_TouchHandler.Update(dt);
  m_ComponentGroup.Update(dt);
  if (m_BackgroundMovie) m_BackgroundMovie->Process(dt);
  // A screen in the middle of a transition is left to finish, and the request is tried again on
  // the next call. Otherwise the screen, components and handler are told to leave, and the next
  // block is tested in the same call.
  if (m_OrientationState == kChangeRequested) {
    if (m_Current) {
      const GUI::cGUIScreen::ePhase phase = m_Current->GetPhase();
      if (phase == GUI::cGUIScreen::kPreActivation || phase == GUI::cGUIScreen::kActivation ||
          phase == GUI::cGUIScreen::kDeactivation) {
        return;
      }
      m_Current->Deactivate(kNoActivation);
    }
    m_ComponentGroup.Deactivate();
    m_Handler->Deactivate(0);
    m_OrientationState = kWaitingForScreen;
  }
  // Ready only when the screen is inactive and the components have finished their exits. The kept
  // flags are reset first, so ChangeOrientation restarts the page with kNoActivation.
  if (m_OrientationState == kWaitingForScreen) {
    if ((m_Current && m_Current->IsActive()) || m_ComponentGroup.IsProcessing()) return;
    m_OrientationState = kReady;
    m_ActivationFlags = kNoActivation;
    Deactivated();
  }
}

// Ends everything at once, without waiting for exit animations. The handler is tested because
// Destroy also comes here for a layer that was refused for having none.
void cQOMScreenLayer::Deactivated() {
  m_ComponentGroup.Deactivated();
  if (m_Current && m_Current->IsActive()) m_Current->Deactivated();
  for (GUI::cGUIScreen* screen : m_Deactivating) screen->Deactivated();
  m_Deactivating.removeAll();
  if (m_Handler) m_Handler->Deactivated();
  HideCursor();
}

void cQOMScreenLayer::PrepareForOrientationChange() {
  if (!m_Refused) m_OrientationState = kChangeRequested;
}

// The immediate route to kReady: it skips both waits in Process and releases the spots as well.
void cQOMScreenLayer::BeReadyForOrientationChangeNow() {
  if (m_Refused) return;
  Deactivated();
  m_ActivationFlags = kNoActivation;
  m_OrientationState = kReady;
  FreeSpots();
}

// The orientation is stored first because the movie choice and the camera fit read it. The
// components and handler run again before the screen is entered, and kRunning is set once all are
// back.
void cQOMScreenLayer::ChangeOrientation(s32 orientation) {
  if (m_Refused || !m_Initialized) return;
  m_Orientation = orientation;
  ChangeBackgroundOrientation();
  m_ComponentGroup.Activate();
  m_Handler->Activate(m_ActivationFlags);
  if (m_Current) m_Current->Activate(m_ActivationFlags);
  ShowCursor();
  m_OrientationState = kRunning;
}

// Deactivated comes first, while the screens still exist. The handler is only told here; the
// destructor deletes it.
void cQOMScreenLayer::Destroy() {
  Deactivated();
  GUI::cGUIScreenCollection::Destroy();
  if (m_BackgroundMovie && m_BackgroundMovie->IsShown()) m_BackgroundMovie->Hide();
  if (m_Handler) m_Handler->Destroy();
}

// The screen has first claim; the handler sees only what the screen did not use.
bool cQOMScreenLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  if (m_Current && m_Current->OnButtonEvent(event)) return true;
  return m_Handler && m_Handler->OnButtonEvent(event);
}

bool cQOMScreenLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  // Converted before anyone sees it, so the screen and the layer's touch handler test the same
  // coordinates.
  ConvertToCamera(event);
  if (m_Current && m_Current->OnTouchEvent(event)) return true;
  return m_TouchHandler.OnTouch(event);
}

// Unlike a touch, a gesture goes to both the screen and the touch handler.
void cQOMScreenLayer::OnGestureEvent(GUI::sGestureData& event) {
  ConvertToCamera(event);
  if (m_Current) m_Current->OnGestureEvent(event);
  m_TouchHandler.OnGesture(event);
}

void cQOMScreenLayer::OnResolutionChanged() {
  if (m_Refused || !m_Initialized) return;
  // The fit depends on the display's aspect ratio. With the background hidden there is nothing to
  // refit yet.
  if (m_BackgroundMovie && m_BackgroundMovie->IsShown()) SetupCamera();
  m_Handler->SetResolution();
}

void cQOMScreenLayer::OnRender(s32 flags) {
  if (m_Refused) return;
  using namespace QOMRenderFlags;
  // One pass per frame: with glow on, the layer waits for the pass after
  // the post effect (drawn in both, every translucent element would be
  // blended twice).
  const bool afterPost = (flags & kPassAfterPost) != 0;
  // With glow off, flags 0x84 draw and 0x884 do not; with glow on it is the reverse, since
  // afterPost must equal the glow setting. The secondary test below ignores glow and needs 0x108.
  if (m_RenderToPrimary && (flags & kPassPrimary) && (flags & kScenePrimary) &&
      afterPost == displayManager.glowEnabled()) {
    GUI::cGUIScreenCollection::Render();
  }
  if (m_RenderToSecondary && (flags & kPassSecondary) && (flags & kSceneSecondary)) {
    GUI::cGUIScreenCollection::Render();
  }
}

// The holder may lock again and gets true, but locks are not counted: a single Unlock frees the
// spot.
bool cQOMScreenLayer::Lock(const void*& spot, const void* owner) {
  if (!spot) {
    spot = owner;
    return true;
  }
  return spot == owner;
}

// A call from anyone but the holder changes nothing.
void cQOMScreenLayer::Unlock(const void*& spot, const void* owner) {
  if (spot == owner) spot = nullptr;
}

// Clears the spots whoever holds them; the holders are not told.
void cQOMScreenLayer::FreeSpots() {
  m_RightMenuSpot = nullptr;
  m_InfoPaneSpot = nullptr;
  m_ScreenSpot = nullptr;
}
