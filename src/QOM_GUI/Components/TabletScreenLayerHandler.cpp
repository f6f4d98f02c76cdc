/*
 * Runs the parts a tablet menu page shares between its screens: title, home and back buttons,
 * background, back key and online message. CreateScreen checks a configuration entry, has
 * MakeScreenHandler build its handler and passes both to the current screen factory. SetMovie
 * binds the nodes of the page's movie, Initialize builds the components on it, and Activate resets
 * them. Input from the back key and the buttons passes InputHeld, then goes to the handler found
 * by RunningScreen. The DJ variant also ties the page to the skin layer; the QB3 variant moves its
 * background with the tilt.
 */
#include "QOM_GUI/Components/TabletScreenLayerHandler.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIScreen.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Controller.h"
#include "Game/GameFlow.h"
#include "QOM_GUI/Components/GUIMsgBoxProcess.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMMenuServices.h"
#include "QOM_GUI/Components/TabletDJSkinLayer.h"

#include "rv/EmbeddedString.h"
#include "rv/FileSystem.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Scene.h"
#include "rv/scene/Space.h"

GUI_REGISTER(cPSScreenLayerHandler, "cPSScreenLayerHandler") {}

// The DJ and QB3 handlers override ComponentPaths with fixed paths, so the prefix has no effect on
// their components.
GUI_REGISTER(cTabletScreenLayerHandler, "cTabletScreenLayerHandler") { r.Prop("ComponentPrefix", &Self::m_ComponentPrefix); }

GUI_REGISTER(cTabletDJScreenLayerHandler, "cTabletDJScreenLayerHandler") {}

GUI_REGISTER(cTabletQB3ScreenLayerHandler, "cTabletQB3ScreenLayerHandler") {}

namespace {

using Rv::PureString;

// Orientations 1 and 3 count as portrait; any other value is treated as landscape.
bool isPortrait(s32 orientation) { return orientation == 1 || orientation == 3; }

GUI::cGUIScreen* plainScreen(GUI::cGUIScreenHandler* handler, const PureString& name, const PureString& movie,
                             const PureString& moviePortrait, cQOMScreenLayer* layer) {
  const bool portrait = isPortrait(GUI::gGUI.GetOrientation()) && !moviePortrait.isEmpty();
  return new GUI::cGUIScreen(handler, name, portrait ? moviePortrait : movie, layer);
}

void controllerTilt(f32& x, f32& y) {
  x = controller.current().m_acceleration[0];
  y = controller.current().m_acceleration[1];
}

// Two pointers, so that a temporary replacement can be undone: the default to return to, and the
// factory in use. Both have constant initialisers, so they are already set when another library
// calls SetDefaultScreenFactory during static initialisation. The setters replace null, so neither
// pointer is ever null.
cTabletScreenLayerHandler::tScreenFactory gDefaultScreenFactory = &plainScreen;
cTabletScreenLayerHandler::tScreenFactory gScreenFactory = &plainScreen;
cTabletQB3ScreenLayerHandler::tTiltSource gTiltSource = &controllerTilt;

// The refusal message in CreateScreen spells this limit out as text, so change both together.
constexpr s32 kMovieNameCapacity = 128;

// Binds the handle to the node of the movie when it has one (no message
// for a page without it).
void bindIfThere(cGUIRVMovieNodeOwner& owner, const Rv::SharedPointer<cGUIRVMovie>& movie, const PureString& path) {
  cGUIRVMovieNode* node = movie ? movie->GetNode(path) : nullptr;
  if (node) {
    owner.Set(movie, node);
  } else {
    // Without this the handle would keep pointing at a node of the previous movie.
    owner.Invalidate();
  }
}

// Places a scene node at (x, y) of its parent, keeping its depth.
void place(Rv::Fp::Space* space, f32 x, f32 y) {
  // Callers pass on the result of a node search unchecked, so a missing space is quietly skipped.
  if (!space || !space->localMatrix()) return;
  Rv::Matrix_float& local = *space->localMatrix();
  local[12] = x;
  local[13] = y;
  // The matrix was written directly, so the space has to be told that what was derived from it is
  // out of date.
  space->setDirty_(Rv::Fp::Space::kAllDirty);
}

// Null when the handle is unbound, its node is no model, or the model has no space of that name;
// place() accepts that null.
Rv::Fp::Space* modelSpace(const cGUIRVMovieNodeOwner& owner, const char* name) {
  Rv::Fp::Model* model = owner.IsValid() ? owner.AsModel() : nullptr;
  return model ? model->findSpaceByName(PureString(name)) : nullptr;
}

}  // namespace

void cTabletScreenLayerHandler::SetScreenFactory(tScreenFactory factory) {
  gScreenFactory = factory ? factory : gDefaultScreenFactory;
}

void cTabletScreenLayerHandler::SetDefaultScreenFactory(tScreenFactory factory) {
  // Must be read before the default changes. With both pointers at plainScreen, installing F gives
  // replaced = false and both become F. Compared after the assignment, the current factory would
  // look replaced and stay at plainScreen.
  const bool replaced = gScreenFactory != gDefaultScreenFactory;
  gDefaultScreenFactory = factory ? factory : &plainScreen;
  if (!replaced) gScreenFactory = gDefaultScreenFactory;
}

void cTabletScreenLayerHandler::ComponentPaths(Rv::String& title, Rv::String& home, Rv::String& back) const {
  // With the prefix "Root" the paths are "Root.Title.Text", "Root.Home" and "Root.Back".
  title.format(PureString("%n.Title.Text"), m_ComponentPrefix);
  home.format(PureString("%n.Home"), m_ComponentPrefix);
  back.format(PureString("%n.Back"), m_ComponentPrefix);
}

void cTabletScreenLayerHandler::Initialize(Rv::LoadRepository&, cGraphicsLib*) {
  // Without a group the three component pointers stay null, which is why the methods that use them
  // test for null first.
  if (!m_Group) return;
  Rv::String title, home, back;
  ComponentPaths(title, home, back);
  m_Title = new cDynamicTextComponent(m_Group, m_Movie, title, kTitle);
  m_Home = new cGUIMultiScreenButton(m_Group, m_Movie, home, kHome, kHomeAppearDelay);
  m_Back = new cGUIMultiScreenButton(m_Group, m_Movie, back, kBack, kBackAppearDelay);
  m_Title->SetFlag(GUI::cGUIComponent::kEnabled, false);
  for (cGUIMultiScreenButton* button : {m_Home, m_Back}) {
    button->SetFlag(GUI::cGUIComponent::kEnabled, false);
    button->SetFlag(cGUIButtonComponent::kClickSound, false);
    if (m_TouchHandler) button->AddTo(m_TouchHandler);
  }
}

void cTabletScreenLayerHandler::PostInitialize() {
  if (m_Group) {
    // From here on the group's component events reach OnComponentEvent with the ids given in
    // Initialize.
    m_Group->SetEventDelegate(GUI::cGUIComponentGroup::EventDelegate::create<
                              cTabletScreenLayerHandler, &cTabletScreenLayerHandler::OnComponentEvent>(this));
  }
}

void cTabletScreenLayerHandler::StartBackgroundAnim() {
  cGameGUIRVAnim* anim = m_BackgroundAnim.IsValid() ? m_BackgroundAnim.AsAnim() : nullptr;
  // The node may be bound without being an animation, or may hold no clip; activating clip 0 needs
  // both.
  if (!anim || anim->GetClipCount() == 0) return;
  anim->ActivateClip(0);
  anim->SetLoop(true);
  anim->SetPlaying(true);
}

void cTabletScreenLayerHandler::SetMovie(cGUIRVMovie* movie) {
  m_Movie = Rv::SharedPointer<cGUIRVMovie>(movie);
  bindIfThere(m_BackgroundAnim, m_Movie, PureString("Root.Background.Anim"));
  // A movie that is already showing, such as one swapped in while the page is up, gets its
  // background started at once. For a hidden one, Activate does it.
  if (m_Movie && m_Movie->IsShown()) StartBackgroundAnim();
}

// Brings the page to a bare state: background rewound, title empty, both buttons deactivated. A
// screen that wants a title or a button therefore has to show it after this call.
void cTabletScreenLayerHandler::Activate(u32 flags) {
  if (cGameGUIRVAnim* anim = m_BackgroundAnim.IsValid() ? m_BackgroundAnim.AsAnim() : nullptr) {
    anim->SetTime(0);
    StartBackgroundAnim();
  }
  if (m_Title) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    m_Title->SetText(holder ? holder->GetEmptyText() : Rv::PureUcs2());
  }
  if (m_Back) m_Back->Deactivated();
  if (m_Home) m_Home->Deactivated();
  // ChangeBGState is virtual, so a derived handler applies the stored state to its own nodes here.
  if (flags == cQOMScreenLayer::kNoActivation) ChangeBGState(m_BGState);
}

void cTabletScreenLayerHandler::SetTitle(const Rv::PureUcs2& text, s32) {
  if (!m_Title) return;
  m_Title->SetText(text);
  m_Title->Activate();
}

void cTabletScreenLayerHandler::HideTitle(bool force) {
  if (!m_Title) return;
  // Only a forced hide empties the text; otherwise the title is deactivated with its text still
  // set.
  if (force) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    m_Title->ForceText(holder ? holder->GetEmptyText() : Rv::PureUcs2());
  }
  m_Title->Deactivated();
}

namespace {

void showButton(cGUIMultiScreenButton* button, cGUIMultiScreenButton::cScreenNavNode* node) {
  if (!button) return;
  button->Activate();
  if (node) {
    button->SetScreenNavNode(node);
  } else {
    // A call without a node must drop the one set by an earlier screen, or the button would keep
    // that screen's navigation target.
    button->ClearScreenNavNode();
  }
}

void hideButton(cGUIMultiScreenButton* button) {
  if (!button) return;
  button->ClearScreenNavNode();
  button->Deactivated();
}

}  // namespace

void cTabletScreenLayerHandler::ShowBackButton(cGUIMultiScreenButton::cScreenNavNode* node) { showButton(m_Back, node); }
void cTabletScreenLayerHandler::HideBackButton() { hideButton(m_Back); }
void cTabletScreenLayerHandler::ShowHomeButton(cGUIMultiScreenButton::cScreenNavNode* node) { showButton(m_Home, node); }
void cTabletScreenLayerHandler::HideHomeButton() { hideButton(m_Home); }

bool cTabletScreenLayerHandler::InputHeld() const {
  // A missing layer counts as held. Callers rely on this: once InputHeld has returned false they
  // may use m_Layer without a test.
  return gameFlow.isChanging() || !m_Layer || m_Layer->GetOrientationState() != cQOMScreenLayer::kRunning;
}

cTabletScreenInterface* cTabletScreenLayerHandler::RunningScreen() const {
  GUI::cGUIScreen* screen = m_Layer ? m_Layer->GetCurrentScreen() : nullptr;
  if (!screen || screen->GetPhase() != GUI::cGUIScreen::kRunning) return nullptr;
  // The cast gives null for a screen whose handler does not implement cTabletScreenInterface, so
  // callers treat such a screen like no running screen.
  return dynamic_cast<cTabletScreenInterface*>(screen->GetHandler());
}

bool cTabletScreenLayerHandler::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Kind != GUI::sButtonEventData::kPressed) return false;
  if (event.m_Button != kBackKey && event.m_Button != kBackKeyAlternative) return false;
  if (InputHeld()) return false;
  // The screen decides what going back means; this handler does not navigate by itself.
  if (cTabletScreenInterface* screen = RunningScreen()) screen->OnDefaultBack();
  return true;
}

void cTabletScreenLayerHandler::OnComponentEvent(s32 event, s32 id) {
  // InputHeld has to stay first in this condition, since it guards the m_Layer access that follows
  // it.
  if (InputHeld() || !m_Layer->IsActive() || event != cGUIButtonComponent::kEventClicked) return;
  cTabletScreenInterface* screen = RunningScreen();
  if (!screen) return;
  if (id == kBack) {
    screen->OnDefaultBack();
  } else if (id == kHome) {
    screen->OnDefaultHome();
  }
}

void cTabletScreenLayerHandler::Update(f32) {
  GUI::cGUIScreen* current = m_Layer ? m_Layer->GetCurrentScreen() : nullptr;
  // A new activation of a screen may tell again.
  if (!current || current != m_OnlineToldScreen || current->GetPhase() != GUI::cGUIScreen::kRunning) {
    m_OnlineToldScreen = nullptr;
  }
  cTabletScreenInterface* screen = RunningScreen();
  // After the reset above, a mark that is still set belongs to the current screen, so testing it
  // for non-null is enough.
  if (!screen || !screen->IsOnlineStateRequired() || QOMMenuServices().IsUserOnline() || m_OnlineToldScreen) return;
  // Set before the box opens, so later updates of the same activation do not open another. The
  // pointer is only compared, never dereferenced.
  m_OnlineToldScreen = current;
  // The process manager holds the process once the handle goes.
  const RCOReference<cGUIMsgBoxProcess> box(new cGUIMsgBoxProcess(PureString("GO_ONLINE"), 2, 1, 0, nullptr));
  // The button gets an empty function: the way back to the entry point is started below and does
  // not wait for the player's answer.
  box->AddFunction(PureString("MBOK"), 0, cGUIMsgBoxProcess::tFunction());
  m_Layer->NavBackToEntryPoint(0, 0);
}

// Only writes the message; the caller still has to return and clean up what it has made.
void cTabletScreenLayerHandler::Refuse(const Rv::ConfigNode& entry, const char* why, const PureString& detail) const {
  GUI::log_gui.write(Rv::logError, "layer \"%n\": screen \"%n\": %n \"%n\"; the screen is left out",
                     m_Layer ? m_Layer->GetLayerName() : PureString(""), entry.name, PureString(why), detail);
}

GUI::cGUIScreenHandler* cTabletScreenLayerHandler::MakeScreenHandler(const Rv::ConfigNode& entry,
                                                                     const Rv::ConfigValue& value,
                                                                     cConfigSerializer* serializer) const {
  const cClassRTIBase* handlerClass = &GUI::cGUIScreenHandler::s_ClassRTI;
  auto handlerOf = [&](cObjectPtr object) {
    // The object is asked for its cGUIScreenHandler interface first, so the pointer being cast
    // already has the type of the cast.
    return static_cast<GUI::cGUIScreenHandler*>(object.GetInterface(handlerClass).m_Object);
  };
  if (value.isStruct()) {
    if (!serializer) return nullptr;
    // Named after the screen: the layer's own Handler holds the path of
    // that name.
    cObjectPtr object = serializer->CreateObject(entry.name, value, nullptr, handlerClass);
    GUI::cGUIScreenHandler* handler = object.IsNull() ? nullptr : handlerOf(object);
    if (!handler) {
      // This object was made by the layer's serializer and is given back through it; the two forms
      // below delete their objects directly.
      if (!object.IsNull()) serializer->Discard(object);
      Refuse(entry, "its Handler builds no screen handler", PureString(""));
    }
    return handler;
  }
  // A serializer, when there is one, resolves the text; otherwise the raw string of the value is
  // used.
  const PureString text = serializer ? serializer->GetValueText(value) : value.string();
  if (text.endsWith(PureString(".cfg"))) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    Rv::EmbeddedString<cConfigSerializer::kPathCapacity> path;
    path.format(PureString("%n%n"), holder ? holder->GetConfigPath() : PureString(""), text);
    // Tested before the file is read, so that a wrong name is reported with its full path.
    if (!Rv::fileSystem || !Rv::fileSystem->exists(path.view())) {
      Refuse(entry, "no handler file", path.view());
      return nullptr;
    }
    cConfigSerializer file;
    file.Create(path.view());
    GUI::cGUIScreenHandler* handler = nullptr;
    // The first object is the handler; any others are not wanted.
    for (s32 i = 0; i < file.GetCreatedCount(); ++i) {
      cObjectPtr object = file.GetCreatedObject(i);
      if (i == 0) handler = handlerOf(object);
      // With three objects and a handler first, the first is kept and the other two are deleted.
      // If the first is no handler, handler stays null and all are deleted, even when a later
      // object would have fitted.
      if (i != 0 || !handler) object.Delete();
    }
    if (!handler) Refuse(entry, "the handler file makes no screen handler first", path.view());
    return handler;
  }
  cClassRTIBase* rti = text.isEmpty() ? nullptr : cClassRTIRegistry::GetInstance().GetClass(text);
  // The class is checked before an object is made, so a name registered for some other kind of
  // class never gets constructed.
  if (!rti || !rti->IsInstanceOf(handlerClass)) {
    Refuse(entry, "no screen handler class", text);
    return nullptr;
  }
  cObjectPtr object = rti->CreateObject();
  GUI::cGUIScreenHandler* handler = object.IsNull() ? nullptr : handlerOf(object);
  if (!handler) {
    if (!object.IsNull()) object.Delete();
    Refuse(entry, "the class cannot be made", text);
  }
  return handler;
}

// All checks that can refuse the entry for its name, its movies or a missing Handler come before
// the handler is made. A refusal there has nothing to free, and once a handler exists the screen
// is always made and added.
void cTabletScreenLayerHandler::CreateScreen(const Rv::ConfigNode& entry, cConfigSerializer* serializer) {
  const Rv::Config* fields = entry.value.structure();
  // An entry with a plain value instead of a structure is passed over without a message.
  if (!fields || !m_Layer) return;
  if (entry.name.length() > GUI::cGUIScreen::kNameCapacity) {
    Refuse(entry, "the name is longer than", PureString("32 characters"));
    return;
  }
  auto text = [&](const char* key) {
    const Rv::ConfigValue* value = fields->find(PureString(key));
    if (!value) return PureString("");
    return serializer ? serializer->GetValueText(*value) : value->string();
  };
  const PureString movie = text("Movie");
  const PureString moviePortrait = text("MovieP");
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  for (const PureString& name : {movie, moviePortrait}) {
    // A name of exactly 128 characters passes, one of 129 is refused.
    if (name.length() > kMovieNameCapacity) {
      Refuse(entry, "a movie name is longer than 128 characters:", name);
      return;
    }
    // An absent movie name is no error here: an empty MovieP is how the factory learns that there
    // is no portrait movie.
    if (name.isEmpty()) continue;
    Rv::EmbeddedString<cConfigSerializer::kPathCapacity> path;
    path.format(PureString("%n%n"), holder ? holder->GetConfigPath() : PureString(""), name);
    if (!Rv::fileSystem || !Rv::fileSystem->exists(path.view())) {
      Refuse(entry, "no movie", path.view());
      return;
    }
  }
  const Rv::ConfigValue* handlerValue = fields->find(PureString("Handler"));
  if (!handlerValue) {
    Refuse(entry, "no", PureString("Handler"));
    return;
  }
  GUI::cGUIScreenHandler* handler = MakeScreenHandler(entry, *handlerValue, serializer);
  if (!handler) return;
  // The factory takes the handler over and must return a screen, as the result is used without a
  // test.
  GUI::cGUIScreen* screen = gScreenFactory(handler, entry.name, movie, moviePortrait, m_Layer);
  if (fields->find(PureString("Independent"))) screen->SetIndependent(text("Independent").asS32() == 1);
  m_Layer->AddScreen(screen);
}

// --- The DJ variant.

void cTabletDJScreenLayerHandler::ComponentPaths(Rv::String& title, Rv::String& home, Rv::String& back) const {
  // Fixed paths: m_ComponentPrefix is not consulted here.
  title = PureString("Root.Background.Title.Text");
  home = PureString("Root.Background.Home");
  back = PureString("Root.Background.Back");
}

void cTabletDJScreenLayerHandler::SetMovie(cGUIRVMovie* movie) {
  // Has to run first: it sets m_Movie, which both bindings below read.
  cTabletScreenLayerHandler::SetMovie(movie);
  bindIfThere(m_TitleBackground, m_Movie, PureString("Root.Background.Title.BG"));
  bindIfThere(m_Background, m_Movie, PureString("Root.Background"));
}

void cTabletDJScreenLayerHandler::ChangeBGState(s32 state) {
  // Stored before the node test, so GetBGState gives the requested state even on a page without a
  // title background.
  m_BGState = state;
  if (!m_TitleBackground.IsValid()) return;
  // Only this bit counts: states 2 and 3 hide the title background, 0, 1 and 4 show it.
  if (state & 0x2) {
    m_TitleBackground.Hide();
  } else {
    m_TitleBackground.Show();
  }
}

namespace {

// Looks among the GUI's layers by name, whereas defaultSkinLayer searches the parameter holder's
// default layers by type. The first serves to activate and release the skin, the second to link
// its movies.
cTabletDJSkinLayer* skinLayer() {
  return dynamic_cast<cTabletDJSkinLayer*>(GUI::gGUI.GetGUILayerByName(PureString("Skin")).get());
}

// The skin layer among the default layers, or null.
Rv::SharedPointer<cTabletDJSkinLayer> defaultSkinLayer() {
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  return holder ? holder->GetDefaultLayers().FindLayer<cTabletDJSkinLayer>() : nullptr;
}

}  // namespace

void cTabletDJScreenLayerHandler::PostInitialize() {
  m_DJBGState = 0;
  // The skin's movies graft themselves into this layer's movies.
  Rv::SharedPointer<cTabletDJSkinLayer> skin = defaultSkinLayer();
  if (skin && m_Layer) {
    // Linked by orientation, landscape to landscape and portrait to portrait, so each skin movie
    // has its partner whichever way the device is turned.
    if (cGUIRVMovie* movie = skin->GetLandscapeMovie()) movie->SetLinkMovie(m_Layer->GetLandscapeMovie());
    if (cGUIRVMovie* movie = skin->GetPortraitMovie()) movie->SetLinkMovie(m_Layer->GetPortraitMovie());
  }
  cTabletScreenLayerHandler::PostInitialize();
}

void cTabletDJScreenLayerHandler::Activate(u32 flags) {
  cTabletScreenLayerHandler::Activate(flags);
  // The base call has just applied m_BGState through the same virtual method; this second call
  // comes later, so m_DJBGState is the state that remains.
  if (flags == cQOMScreenLayer::kNoActivation) ChangeBGState(m_DJBGState);
  // A skin layer that is already active keeps its scene. Otherwise the scene is set before
  // Activate, so that it is in place when the layer starts.
  if (cTabletDJSkinLayer* skin = skinLayer(); skin && !skin->IsActive()) {
    skin->SetScene(m_Movie ? m_Movie->GetScene() : nullptr);
    skin->Activate();
  }
  SetResolution();
}

void cTabletDJScreenLayerHandler::ReleaseSkinLayer() {
  if (cTabletDJSkinLayer* skin = skinLayer()) {
    // The reverse of Activate: the layer is deactivated while it still has its scene. The scene is
    // then cleared, because the skin layer holds it as a plain pointer that must not outlast this
    // page's use of it.
    skin->Deactivate();
    skin->SetScene(nullptr);
  }
}

void cTabletDJScreenLayerHandler::Deactivated() { ReleaseSkinLayer(); }

void cTabletDJScreenLayerHandler::Destroy() {
  // Repeated here for a page that is destroyed without having been deactivated.
  ReleaseSkinLayer();
  // Only the links this layer made: a later menu may already have its own.
  Rv::SharedPointer<cTabletDJSkinLayer> skin = defaultSkinLayer();
  if (!skin || !m_Layer) return;
  const auto unlink = [](cGUIRVMovie* movie, cGUIRVMovie* linked) {
    if (movie && linked && movie->GetLinkMovie().get() == linked) movie->SetLinkMovie(nullptr);
  };
  unlink(skin->GetLandscapeMovie(), m_Layer->GetLandscapeMovie());
  unlink(skin->GetPortraitMovie(), m_Layer->GetPortraitMovie());
}

void cTabletDJScreenLayerHandler::SetResolution() {
  const bool shown = m_Movie && m_Movie->IsShown();
  Rv::Fp::Scene* scene = m_Layer ? m_Layer->GetScene() : nullptr;
  Rv::Fp::Camera* camera = scene ? scene->activeCamera() : nullptr;
  if (shown && camera) {
    const Rv::Point3_float top = camera->unproject(Rv::Point3_float{-1, 1, -1});
    const Rv::Point3_float bottom = camera->unproject(Rv::Point3_float{1, -1, -1});
    place(modelSpace(m_Background, "dummy_resolution_top"), top.x, top.y);
    // The x of the right edge is negated. In a view centred on 0 with corners (-4, 3) and (4, -3),
    // the dummies go to (-4, 3) and (-4, -3), both on the left edge.
    place(modelSpace(m_Background, "dummy_resolution_bottom"), -bottom.x, bottom.y);
  }
  if (m_Layer && m_Layer->IsActive()) {
    GUI::cGUIScreen* current = m_Layer->GetCurrentScreen();
    auto* screen = current && current->IsActive() ? dynamic_cast<cTabletScreenInterface*>(current->GetHandler()) : nullptr;
    // Told after the dummies have moved, so a screen that reads their positions gets the new ones.
    if (screen) screen->OnResolutionChanged();
  }
  if (shown && m_Movie->GetRoot()) {
    cGUIRVMovieNodeOwner root;
    root.Set(m_Movie, m_Movie->GetRoot());
    // Invalidated from the root, so that world matrices are worked out again with the moved
    // dummies.
    root.InvalidateWorldMatrix();
  }
}

// --- The QB3 variant.

void cTabletQB3ScreenLayerHandler::SetTiltSource(tTiltSource source) {
  gTiltSource = source ? source : &controllerTilt;
}

void cTabletQB3ScreenLayerHandler::ComponentPaths(Rv::String& title, Rv::String& home, Rv::String& back) const {
  title = PureString("Root.Title.Text");
  home = PureString("Root.Home");
  back = PureString("Root.Back");
}

void cTabletQB3ScreenLayerHandler::Update(f32 dt) {
  cTabletScreenLayerHandler::Update(dt);
  f32 x = 0, y = 0;
  gTiltSource(x, y);
  auto smooth = [](f32 stored, f32 tilt, f32 keep) {
    // The absolute distance between the stored value and the tilt; within kSettled the tilt is
    // taken over exactly, which ends the endless approach.
    const f32 difference = tilt > stored ? tilt - stored : stored - tilt;
    return difference > kSettled ? keep * stored + 0.1f * tilt : tilt;
  };
  // The weights add up to 1, so this offset approaches the full tilt. From 0 with a steady tilt of
  // 1, the calls give 0.1, 0.19, 0.271. The vertical offset below gives 0.1, 0.18, 0.244 and nears
  // 0.5.
  m_TiltX = smooth(m_TiltX, x, 0.9f);
  // Vertically 0.8 of the old value: the offset settles at half the tilt.
  m_TiltY = smooth(m_TiltY, y, 0.8f);
  // The smoothing above runs even without a movie, so a movie set later starts from the current
  // offsets and does not jump from 0.
  if (!m_Movie || !m_Movie->GetRoot()) return;
  auto* root = dynamic_cast<cGUIRVModelNode*>(m_Movie->GetRoot());
  place(root ? root->FindSpaceByName(PureString("background")) : nullptr, m_TiltX, m_TiltY);
}
