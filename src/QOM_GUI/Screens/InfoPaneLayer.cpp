/*
 * Builds a set of information panes from configuration blocks and runs the layer that shows one of
 * them at a time and turns between them. Setters and pane blocks come first, then the movies are
 * loaded, the components made and the nodes bound; opening relies on all of that. After this
 * Process drives everything through m_State: a request to open waits for the screen layer's spot,
 * plays the "in" clip, then shows and turns panes until "out" has played. The dial switch moves
 * the focus by calling back into the layer, which keeps the current pane apart from the other
 * panes still in motion. Input, the countdown and invalid pane data all lead to the same two
 * turning methods.
 */
#include "QOM_GUI/Screens/InfoPaneLayer.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Process/Net.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/GUIIndicators.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/InfoPaneDialSwitch.h"
#include "QOM_GUI/Screens/OrientedScreen.h"
#include "QOM_GUI/Screens/TableIconComponent.h"

#include "rv/scene/Animation.h"

GUI_REGISTER(cInfoPaneLayer, "cInfoPaneLayer") {
  GUI_PROP(SupportOrientationChange);
  r.Setter("LandscapeMovie", &Self::SetLandscapeMovie);
  r.Setter("PortraitMovie", &Self::SetPortraitMovie);
  r.Setter("Movie", &Self::SetMovie);
  r.Setter("Indicator", &Self::SetIndicatorClass);
  r.Setter("ScrollBar", &Self::SetScrollBarClass);
  r.Setter("DialSwitch", &Self::SetDialSwitchClass);
}

using Rv::PureString;

namespace {

constexpr const char* kDefaultDialSwitch = "cInfoPaneDefaultDialSwitch";

// The owner is invalidated first, so a node missing from the new movie leaves it invalid instead
// of pointing into the movie bound before. Users of these owners test IsValid for that reason.
void Bind(cGUIRVMovieNodeOwner& owner, const Rv::SharedPointer<cGUIRVMovie>& movie, const char* path) {
  owner.Invalidate();
  if (cGUIRVMovieNode* node = movie ? movie->GetNode(PureString(path)) : nullptr) owner.Set(movie, node);
}

// Null comes back for a null screen and also for a screen whose handler is no cInfoPane, so
// callers need one test for both.
cInfoPane* PaneOf(const GUI::cGUIScreen* screen) {
  return screen ? dynamic_cast<cInfoPane*>(screen->GetHandler()) : nullptr;
}

// Validity is tested first because the later calls need a bound node. A hidden area is never hit,
// and an intersection result of exactly 1.5 already counts as a miss.
bool Hit(const cGUIRVMovieNodeOwner& area, const GUI::sGestureData& gesture) {
  return area.IsValid() && area.IsVisible() && area.IntersectSegmentMin(gesture.m_Point, gesture.m_Vector) < 1.5f;
}

}  // namespace

// The default class is looked up here so that a configuration without a "DialSwitch" entry still
// has one to use; SetDialSwitchClass replaces it.
cInfoPaneLayer::cInfoPaneLayer() {
  m_DialSwitchClass = cClassRTIRegistry::GetInstance().GetClass(PureString(kDefaultDialSwitch));
}

// Destroy may already have run by now. It empties m_Panes after deleting the screens, so a second
// run finds nothing to delete.
cInfoPaneLayer::~cInfoPaneLayer() { Destroy(); }

// --- Configuration.

void cInfoPaneLayer::SetLandscapeMovie(const PureString& file) {
  // Only the movie object is made here; loading waits for Initialize, which has the repository and
  // the scene.
  m_LandscapeMovie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

void cInfoPaneLayer::SetPortraitMovie(const PureString& file) {
  m_PortraitMovie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

void cInfoPaneLayer::SetMovie(const PureString& file) {
  // Initialize uses this movie only while SupportOrientationChange is off; with it on, the
  // landscape and portrait movies are used instead.
  m_PlainMovie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

void cInfoPaneLayer::SetIndicatorClass(const PureString& name) {
  // The class is only remembered. MakeComponents creates the component later, when the movie that
  // holds its node is loaded.
  m_IndicatorClass = FindInfoPaneClass(name, &cBasicGUIComponent::s_ClassRTI, "Indicator");
}

void cInfoPaneLayer::SetScrollBarClass(const PureString& name) {
  m_ScrollBarClass = FindInfoPaneClass(name, &cGUIScrollBar::s_ClassRTI, "ScrollBar");
}

void cInfoPaneLayer::SetDialSwitchClass(const PureString& name) {
  cClassRTIBase* rti = cClassRTIRegistry::GetInstance().GetClass(name);
  // A class of the wrong kind is treated like an unknown name, and one that cannot be created is
  // refused as well. Nothing sets m_Refused back to false, so a single bad name keeps Activate
  // from opening the layer even if a later call finds a good class.
  m_DialSwitchClass = rti && rti->IsInstanceOf(&cInfoPaneDialSwitchBase::s_ClassRTI) ? rti : nullptr;
  if (!m_DialSwitchClass || !m_DialSwitchClass->IsCreatable()) {
    m_DialSwitchClass = nullptr;
    m_Refused = true;
    GUI::log_gui.write(Rv::logError, "layer \"%n\": no info-pane dial switch \"%n\"; the layer is not started",
                       GetLayerName(), name);
  }
}

// Only writes the message; the caller must drop the pane itself. The parts join into one sentence:
// why "no" with detail "Movie" reads: pane "LocalLBPane": no "Movie"; the pane is left out.
void cInfoPaneLayer::LogRefusedPane(const PureString& name, const char* why, const PureString& detail) const {
  GUI::log_gui.write(Rv::logError, "layer \"%n\": pane \"%n\": %n \"%n\"; the pane is left out", GetLayerName(), name,
                     PureString(why), detail);
}

// Accepts two forms of "Handler": a block, which the serializer turns into an object with its own
// settings, or plain text naming a registered class. Either way the new pane is asked for a
// configuration fault before it is handed out, and the caller receives null for a pane that must
// be left out.
cInfoPane* cInfoPaneLayer::MakePaneHandler(const Rv::ConfigNode& node, const Rv::ConfigValue& value,
                                           cConfigSerializer* serializer) const {
  const cClassRTIBase* paneClass = &cInfoPane::s_ClassRTI;
  if (value.isStruct()) {
    if (!serializer) return nullptr;
    cObjectPtr object = serializer->CreateObject(PureString("Handler"), value, nullptr, paneClass);
    auto* pane = object.IsNull() ? nullptr : object.GetInterface<cInfoPane>();
    if (!pane) {
      if (!object.IsNull()) serializer->Discard(object);
      LogRefusedPane(node.name, "its Handler block makes no pane", PureString(""));
    } else if (const char* fault = pane->ConfigurationFault()) {
      // An object the serializer made goes back through Discard, while one made from the registry
      // below is deleted directly. The fault text is logged after the object is gone, so
      // ConfigurationFault must return text that outlives the pane, such as a string literal.
      serializer->Discard(object);
      LogRefusedPane(node.name, fault, PureString(""));
      return nullptr;
    }
    return pane;
  }
  // Empty text skips the registry and is then refused like an unknown name.
  const PureString text = serializer ? serializer->GetValueText(value) : value.string();
  cClassRTIBase* rti = text.isEmpty() ? nullptr : cClassRTIRegistry::GetInstance().GetClass(text);
  if (!rti || !rti->IsInstanceOf(paneClass) || !rti->IsCreatable()) {
    LogRefusedPane(node.name, "no pane class", text);
    return nullptr;
  }
  cObjectPtr object = rti->CreateObject();
  auto* pane = object.IsNull() ? nullptr : object.GetInterface<cInfoPane>();
  const char* fault = pane ? pane->ConfigurationFault() : nullptr;
  // The fault was fetched before this point because the pane cannot be asked once it is deleted;
  // the text itself is still read below.
  if ((!pane || fault) && !object.IsNull()) object.Delete();
  if (fault) {
    LogRefusedPane(node.name, fault, PureString(""));
    return nullptr;
  }
  return pane;
}

// Every test that needs no handler comes before MakePaneHandler, so a block refused for its names
// or for lack of room leaves no handler to dispose of. An entry that is no structure is ignored
// without a message.
void cInfoPaneLayer::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  const Rv::Config* fields = node.value.structure();
  if (!fields) return;
  // A missing key and an empty value both give empty text. For "Movie" that refuses the pane; for
  // "MovieP" it is accepted and passed on.
  const auto text = [&](const char* key) {
    const Rv::ConfigValue* value = fields->find(PureString(key));
    if (!value) return PureString("");
    return serializer ? serializer->GetValueText(*value) : value->string();
  };
  const PureString movie = text("Movie");
  const PureString moviePortrait = text("MovieP");
  if (movie.isEmpty()) {
    LogRefusedPane(node.name, "no", PureString("Movie"));
    return;
  }
  for (const PureString& name : {movie, moviePortrait}) {
    // A name of exactly kMovieNameCapacity characters still passes. The number in the message is
    // written out by hand and has to change together with the constant, as does the 32 in the next
    // message.
    if (name.length() > kMovieNameCapacity) {
      LogRefusedPane(node.name, "a movie name is longer than 128 characters:", name);
      return;
    }
  }
  if (node.name.length() > GUI::cGUIScreen::kNameCapacity) {
    LogRefusedPane(node.name, "the name is longer than", PureString("32 characters"));
    return;
  }
  const Rv::ConfigValue* handlerValue = fields->find(PureString("Handler"));
  if (!handlerValue) {
    LogRefusedPane(node.name, "no", PureString("Handler"));
    return;
  }
  // Pane indices run from 0 to 31 to fit the mask in UpdatePanes: the 32nd block arrives at a
  // count of 31 and gets index 31, and the 33rd is refused. AddPane does not test this limit, so a
  // direct caller has to respect it.
  if (m_Panes.count() >= kMaxPanes) {
    GUI::log_gui.write(Rv::logError, "layer \"%n\": pane \"%n\" left out: a layer holds %n panes at most",
                       GetLayerName(), node.name, kMaxPanes);
    return;
  }
  cInfoPane* handler = MakePaneHandler(node, *handlerValue, serializer);
  if (handler) AddPane(node.name, movie, moviePortrait, handler);
}

void cInfoPaneLayer::AddPane(const PureString& name, const PureString& movie, const PureString& moviePortrait,
                             cInfoPane* handler) {
  // The count before the add is the position the screen is about to take, so the handler's index
  // and its place in m_Panes agree. They stay in step because panes are only appended here, or
  // removed all together in Destroy.
  handler->AttachToLayer(this, m_Panes.count());
  // The panes belong to no screen collection: their movies are their own,
  // linked to no layer movie.
  if (m_SupportOrientationChange) {
    m_Panes.add(new cOrientedScreen(handler, name, movie, moviePortrait, nullptr));
  } else {
    m_Panes.add(new GUI::cGUIScreen(handler, name, movie, nullptr));
  }
}

cInfoPane* cInfoPaneLayer::GetPaneHandler(s32 index) const {
  // The range is checked here, unlike in GetPane, so -1 or an index past the end gives null.
  return index >= 0 && index < m_Panes.count() ? PaneOf(m_Panes[index]) : nullptr;
}

GUI::cGUIScreen* cInfoPaneLayer::GetPaneByName(const PureString& name) const {
  // Names are not checked for duplicates when panes are added; with two equal names the pane
  // configured first is found.
  for (GUI::cGUIScreen* pane : m_Panes) {
    if (pane->GetName() == name) return pane;
  }
  GUI::log_gui.write(Rv::logWarning, "layer \"%n\": no pane \"%n\"", GetLayerName(), name);
  return nullptr;
}

// --- Life cycle.

void cInfoPaneLayer::Destroy() {
  // m_Panes owns the screens, while the current pane and the other two lists merely point at them.
  // Those pointers are dropped before the deletes so that none is left dangling.
  if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
  m_CurrentPane = nullptr;
  m_ActivePanes.removeAll();
  m_AvailablePanes.removeAll();
  for (GUI::cGUIScreen* pane : m_Panes) delete pane;
  m_Panes.removeAll();
  m_State = kClosed;
}

// Loads the movies, picks the one to start with, then prepares the panes and components. A refused
// layer still initializes its panes but gets no components, since MakeComponents reads m_Movie
// without a test.
void cInfoPaneLayer::Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) {
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  // The game's menu scene is shared when there is a parameter holder; otherwise the layer uses its
  // own scene, which PreRender then has to update itself.
  m_Scene = holder ? &holder->GetMenuScene() : &m_OwnScene;
  const auto start = [&](const Rv::SharedPointer<cGUIRVMovie>& movie) {
    // A failed load is only logged at this point. A portrait movie that fails does not refuse the
    // layer; that is decided below by whether m_Movie has a root.
    if (movie && !movie->Initialize(repository, graphics, m_Scene)) {
      GUI::log_gui.write(Rv::logError, "layer \"%n\": its movie \"%n\" cannot be loaded", GetLayerName(),
                         movie->GetPath());
    }
  };
  start(m_LandscapeMovie);
  start(m_PortraitMovie);
  if (m_PlainMovie && !m_SupportOrientationChange) {
    start(m_PlainMovie);
    m_Movie = m_PlainMovie;
  } else {
    // With orientation support the landscape movie is the starting choice even on a device held
    // upright; StartActivate swaps it when the layer opens. It also stands in when no plain movie
    // was given.
    m_Movie = m_LandscapeMovie;
  }
  if (!m_Movie || !m_Movie->GetRoot()) {
    m_Refused = true;
    GUI::log_gui.write(Rv::logError, "layer \"%n\": no movie; the layer is not started", GetLayerName());
  }
  m_CurrentPane = nullptr;
  for (GUI::cGUIScreen* pane : m_Panes) pane->Initialize(repository, graphics, m_Scene);
  if (!m_Refused) MakeComponents();
  m_Components.Initialize();
  for (s32 i = 0; i < m_Components.GetComponentCount(); ++i) {
    GUI::cGUIComponent* component = m_Components.GetComponentByIndex(i);
    // The cast to void* gives the address of the complete object, which is paired with its class
    // so that an interface outside the cGUIComponent base can be found. Components with the touch
    // interface join m_TouchHandler, which OnTouchEvent and OnGestureEvent feed.
    const cObjectPtr object(dynamic_cast<void*>(component), component->GetClass());
    if (auto* touch = object.GetInterface<GUI::cGUITouchInputHandler>()) touch->AddTo(&m_TouchHandler);
  }
}

// Most components here are not kept in a member: each gets the group and its id in the
// constructor, and later code finds it with m_Components.GetComponent and that id. The ids must
// therefore match eComponent. Nodes are looked up in the starting movie.
void cInfoPaneLayer::MakeComponents() {
  const auto has = [&](const char* path) { return m_Movie->GetNode(PureString(path)) != nullptr; };
  if (GUI::cGUIComponent* indicator = MakeInfoPaneComponent(m_IndicatorClass, m_Components, m_Movie,
                                                            PureString("Root.PaneBox.Indicator"), kIndicatorId)) {
    const cObjectPtr object(dynamic_cast<void*>(indicator), indicator->GetClass());
    m_Indicator = object.GetInterface<cIndicatorInterface>();
  }
  // The cast turns a component that was not made, or has another type, into null. Turning needs
  // the dial switch, so OnPrevPane and OnNextPane do nothing without it.
  m_DialSwitch = dynamic_cast<cInfoPaneDialSwitchBase*>(MakeInfoPaneComponent(
      m_DialSwitchClass, m_Components, m_Movie, PureString("Root.PaneBox.TouchArea"), kDialSwitchId));
  if (m_DialSwitch) m_DialSwitch->SetLayer(this);
  if (GUI::cGUIComponent* bar = MakeInfoPaneComponent(m_ScrollBarClass, m_Components, m_Movie,
                                                      PureString("Root.PaneBox.ScrollBar"), kScrollBarId)) {
    m_ScrollBar = dynamic_cast<cGUIScrollBar*>(bar);
    if (m_ScrollBar) m_ScrollBar->SetPlayAnimOnDeactivate(false);
  }
  if (has("Root.PaneBox.TableIcon")) {
    new cTableIconComponent(&m_Components, m_Movie, PureString("Root.PaneBox.TableIcon"), kTableIconId);
  }
  if (has("Root.PaneBox.Header")) {
    new cDynamicTextComponent(&m_Components, m_Movie, PureString("Root.PaneBox.Header"), kHeaderId);
  }
  if (has("Root.PaneBox.ArrowLeft")) {
    new cPressableGUIButton(&m_Components, m_Movie, PureString("Root.PaneBox.ArrowLeft"), kArrowLeftId, -0.5f);
  }
  if (has("Root.PaneBox.ArrowRight")) {
    new cPressableGUIButton(&m_Components, m_Movie, PureString("Root.PaneBox.ArrowRight"), kArrowRightId, -0.5f);
  }
  if (has("Root.PaneBox.ButtonFilter01")) {
    new cQB3ButtonSetButton(&m_Components, m_Movie, PureString("Root.PaneBox.ButtonFilter01"), kFilter1Id);
  }
  if (has("Root.PaneBox.ButtonFilter02")) {
    new cQB3ButtonSetButton(&m_Components, m_Movie, PureString("Root.PaneBox.ButtonFilter02"), kFilter2Id);
  }
}

void cInfoPaneLayer::Upload(Rv::UploadRepository& repository) {
  for (GUI::cGUIScreen* pane : m_Panes) pane->Upload(repository);
}

void cInfoPaneLayer::PostInitialize() {
  // Both movies are prepared here because StartActivate may switch to the other one much later, at
  // any opening.
  if (m_SupportOrientationChange) {
    for (const auto& movie : {m_LandscapeMovie, m_PortraitMovie}) {
      if (movie) movie->PostInitialize();
    }
  } else if (m_Movie) {
    m_Movie->PostInitialize();
  }
  m_Components.PostInitialize();
  m_Components.SetEventDelegate(
      GUI::cGUIComponentGroup::EventDelegate::create<cInfoPaneLayer, &cInfoPaneLayer::OnComponentEvent>(this));
  SetupNodes();
  m_AutoAdvanceTime = kFirstAdvance;
  for (GUI::cGUIScreen* pane : m_Panes) pane->PostInitialize();
  m_State = kClosed;
  m_DialAnimsReady = false;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // The mask keeps the value within 0 to 3, so 5 would become 1; without a holder it is 0.
  m_Orientation = u8(holder ? holder->GetOrientation() & 3 : 0);
  m_StateAfterClose = 0;
}

// Binds the members to nodes of the movie that is current now, so it must run again whenever
// m_Movie changes. A node the movie lacks is allowed and leaves its owner invalid.
void cInfoPaneLayer::SetupNodes() {
  Bind(m_PaneBox, m_Movie, "Root.PaneBox");
  Bind(m_AnimNode, m_Movie, "Root.Anim");
  Bind(m_TouchArea, m_Movie, "Root.PaneBox.TouchArea.Area");
  Bind(m_LeftTouchArea, m_Movie, "Root.PaneBox.LeftTouchArea.Area");
  Bind(m_RightTouchArea, m_Movie, "Root.PaneBox.RightTouchArea.Area");
  Bind(m_ContentClipArea, m_Movie, "Root.PaneBox.ContentClipArea");
  Bind(m_HeaderClipArea, m_Movie, "Root.PaneBox.HeaderClipArea");
  Bind(m_ListBoxClipArea, m_Movie, "Root.PaneBox.ListBoxClipArea");
  Bind(m_DummySpaceLeft, m_Movie, "Root.PaneBox.DummySpaceLeft");
  Bind(m_DummySpaceMain, m_Movie, "Root.PaneBox.DummySpaceMain");
  Bind(m_DummySpaceRight, m_Movie, "Root.PaneBox.DummySpaceRight");
  // The dial's animations were set up on the previous pane box; clearing the flag makes
  // StartActivate set them up again.
  m_DialAnimsReady = false;
}

// Expects m_Movie to be the new movie already. Components that do not handle a movie change
// automatically are skipped and keep what they have.
void cInfoPaneLayer::OnOrientationChanged() {
  SetupNodes();
  for (s32 i = 0; i < m_Components.GetComponentCount(); ++i) {
    auto* component = dynamic_cast<cBasicGUIComponent*>(m_Components.GetComponentByIndex(i));
    if (component && component->AutoHandleMovieChange()) component->SetMovie(m_Movie);
  }
}

// --- Nodes.

Rv::Fp::Space* cInfoPaneLayer::DummySpace(const cGUIRVMovieNodeOwner& node, const char* modelSpace) const {
  // A node of its own in the movie takes precedence; otherwise a space of the given name is sought
  // in the pane box's model. Null means neither exists.
  if (node.IsValid()) return node.AsSpace();
  cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(m_PaneBox.GetNode());
  return model ? model->FindSpaceByName(PureString(modelSpace)) : nullptr;
}

Rv::Fp::Space* cInfoPaneLayer::GetDummySpaceLeft() const { return DummySpace(m_DummySpaceLeft, "dummy_list_left"); }
Rv::Fp::Space* cInfoPaneLayer::GetDummySpaceMain() const { return DummySpace(m_DummySpaceMain, "dummy_list"); }
Rv::Fp::Space* cInfoPaneLayer::GetDummySpaceRight() const {
  return DummySpace(m_DummySpaceRight, "dummy_list_right");
}

// A movie without "Root.Anim" counts as not playing, so opening and closing then end at the next
// Process instead of waiting forever.
bool cInfoPaneLayer::AnimPlaying() const {
  cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  return anim && anim->IsPlaying();
}

// A missing node, animation or clip is passed over silently; the state change that started the
// clip goes on without it.
void cInfoPaneLayer::PlayAnim(const char* clip) {
  cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  if (!anim || !anim->GetAnimation()) return;
  const s32 index = anim->GetAnimation()->findClipIndexByName(PureString(clip));
  if (index < 0) return;
  anim->ActivateClip(index);
  anim->SetPlaying(true);
}

// Looked up by name at each use rather than kept. Null means there is no such layer or it has
// another type, and then the spot cannot be locked and the layer stays waiting.
cQOMScreenLayer* cInfoPaneLayer::FindScreens() const {
  return dynamic_cast<cQOMScreenLayer*>(GUI::gGUI.GetGUILayerByName(PureString("Screens")).get());
}

void cInfoPaneLayer::SetHeaderText(const Rv::PureUcs2& text, bool force) {
  auto* header = dynamic_cast<cDynamicTextComponent*>(m_Components.GetComponent(kHeaderId));
  if (!header) return;
  if (force) {
    header->ForceText(text);
  } else {
    header->SetText(text);
  }
}

void cInfoPaneLayer::HideScrollbar() {
  if (m_ScrollBar) m_ScrollBar->SetTarget(nullptr);
}

void cInfoPaneLayer::SetTableIcon(s32 tableID) {
  if (auto* icon = dynamic_cast<cTableIconComponent*>(m_Components.GetComponent(kTableIconId))) {
    icon->SetTableID(tableID);
  }
}

// --- Opening and closing.

void cInfoPaneLayer::Activate(u32) {
  // Nothing is opened here: the state becomes kWaiting and Process opens the layer once the spot
  // is free. A call during closing cuts the closing short, so the movie may still be shown when
  // StartActivate runs, which is why that method tests IsShown.
  if (m_Refused) return;
  if (m_State == kClosed || m_State == kClosing) m_State = kWaiting;
}

// A clip that is still running is inverted instead of replaced, so closing in the middle of "in"
// does not jump to the beginning of "out".
void cInfoPaneLayer::StartOut() {
  cGameGUIRVAnim* anim = m_AnimNode.IsValid() ? m_AnimNode.AsAnim() : nullptr;
  if (anim && anim->IsPlaying()) {
    anim->InvertClip(anim->GetActiveClip());
  } else {
    PlayAnim("out");
  }
}

// Ends the panes at once through Deactivated, with no closing phase. Passing false spares the
// current pane, which the caller lets finish together with the frame.
void cInfoPaneLayer::DeactivateActivePanes(bool includeCurrent) {
  for (GUI::cGUIScreen* pane : m_ActivePanes) {
    if (includeCurrent || pane != m_CurrentPane) pane->Deactivated();
  }
  m_ActivePanes.removeAll();
}

void cInfoPaneLayer::Deactivate(u32) {
  // Cleared before the state is tested on purpose: if the layer is closing for an orientation
  // change, this cancels the reopening that PrepareForOrientationChange asked for, and the layer
  // ends closed.
  m_StateAfterClose = 0;
  if (m_State == kClosed || m_State == kClosing) return;
  if (m_State == kWaiting) {
    // A waiting layer may hold the spot already, for example after Activate interrupted its
    // closing or while an orientation change is pending, so it has to be released here too.
    if (cQOMScreenLayer* screens = FindScreens()) screens->UnlockInfoPaneSpot(this);
    m_State = kClosed;
    return;
  }
  // The next opening starts with the full first interval, whatever was left of this one.
  m_AutoAdvanceTime = kFirstAdvance;
  DeactivateActivePanes(false);
  if (m_CurrentPane) m_CurrentPane->Deactivate(cInfoPane::kModeOpening);
  StartOut();
  m_Components.Deactivate();
  m_State = kClosing;
}

// Runs while m_State is still kWaiting. The order matters: the movie is chosen and shown first,
// then the pane list is filled and a current pane picked, and only then are the indicator,
// components and pane activated from it.
void cInfoPaneLayer::StartActivate() {
  if (m_SupportOrientationChange) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    m_Orientation = u8(holder ? holder->GetOrientation() & 3 : 0);
    const bool portrait = m_Orientation == 1 || m_Orientation == 3;
    const Rv::SharedPointer<cGUIRVMovie>& wanted = portrait && m_PortraitMovie ? m_PortraitMovie : m_LandscapeMovie;
    // The old movie is hidden before the swap, and the nodes and components are moved to the new
    // one right away, since they still refer to the old.
    if (wanted && wanted != m_Movie) {
      if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
      m_Movie = wanted;
      OnOrientationChanged();
    }
  }
  if (!m_Movie->IsShown()) m_Movie->Show();
  // Fills m_AvailablePanes for the choice below. In kWaiting it cannot start a turn or use up the
  // countdown.
  UpdatePanes(0);
  // The pane from the last opening is kept if there is one. Otherwise the first pane with valid
  // data is taken, or failing that the first pane of all, so the layer need not open empty.
  if (!m_CurrentPane) {
    if (m_AvailablePanes.count() > 0) {
      m_CurrentPane = m_AvailablePanes[0];
    } else if (m_Panes.count() > 0) {
      m_CurrentPane = m_Panes[0];
    }
  }
  if (m_DialSwitch) m_DialSwitch->CheckOptions(0);
  cInfoPane* current = PaneOf(m_CurrentPane);
  if (m_Indicator) {
    m_Indicator->SetSize(m_Panes.count());
    m_Indicator->SetSelected(current ? current->GetIndex() : -1);
  }
  m_Components.Activate();
  if (!m_DialAnimsReady && m_DialSwitch) {
    m_DialAnimsReady = true;
    m_DialSwitch->InitAnimations(m_PaneBox);
  }
  PlayAnim("in");
  m_Movie->Process(0);
  if (m_CurrentPane) {
    m_CurrentPane->Activate(cInfoPane::kModeOpening);
    if (current) current->OnFocused();
  }
  // The component may have been made from the other movie, so the node is looked for in the one
  // now in use before the button is touched.
  if (m_Movie->GetNode(PureString("Root.PaneBox.ButtonFilter01"))) {
    if (auto* filter = dynamic_cast<cQB3ButtonSetButton*>(m_Components.GetComponent(kFilter1Id))) {
      filter->SetSelected(true);
    }
  }
}

// --- Every frame.

void cInfoPaneLayer::Process(f32 dt) {
  // Each frame first updates touch, components and panes, then advances the state, then refreshes
  // the pane list. Closing is left out of the updates: it only waits for its clip.
  if (m_State == kOpening || m_State == kShown || m_State == kTurning) {
    m_TouchHandler.Update(dt);
    m_Components.Update(dt);
    for (s32 i = 0; i < m_ActivePanes.count();) {
      GUI::cGUIScreen* pane = m_ActivePanes[i];
      if (pane->IsActive()) pane->Update(dt);
      // Asked again because Update itself can end a pane. The index stays put after a removal: if
      // A leaves [A, B, C] at 0, B moves to 0 and is updated next, so none is skipped.
      if (!pane->IsActive()) {
        m_ActivePanes.removeAt(i);
      } else {
        ++i;
      }
    }
    if (m_CurrentPane) {
      if (m_CurrentPane->IsActive()) {
        m_CurrentPane->Update(dt);
      } else {
        m_CurrentPane = nullptr;
      }
    }
  }
  switch (m_State) {
    case kWaiting: {
      cQOMScreenLayer* screens = FindScreens();
      // Tried again every frame until it succeeds. The spot is locked before the orientation test,
      // so the layer can already hold it while it waits for a pending change to finish.
      if (screens && screens->LockInfoPaneSpot(this) && !GUI::gGUI.IsOrientationChangePending()) {
        // Set before StartActivate so that the UpdatePanes call inside it sees no table change and
        // does not set the icon a second time.
        m_TableID = gActiveTableID;
        SetTableIcon(m_TableID);
        StartActivate();
        m_State = kOpening;
      }
      break;
    }
    case kOpening:
      if (m_CurrentPane) {
        // While the frame's clip runs, the pane's world matrix is marked stale each frame so that
        // it is worked out anew; PreRender does the same for drawing.
        if (auto* root = cGUIRVModelNode::AsModelNode(m_CurrentPane->GetNode())) root->InvalidateWorldMatrix();
      }
      if (!AnimPlaying()) m_State = kShown;
      break;
    case kTurning:
      if (m_Indicator && m_DialSwitch) {
        m_Indicator->SetPosition(m_DialSwitch->GetDialPosition(), m_DialSwitch->GetStripLength());
      }
      break;
    case kClosing:
      // Everything below waits for the clip to end. The next state is then kClosed, or kWaiting
      // when an orientation change asked for it, and the spot is released in both cases.
      if (AnimPlaying()) break;
      if (m_CurrentPane && m_CurrentPane->IsActive()) m_CurrentPane->Deactivated();
      m_Components.Deactivated();
      if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
      m_State = m_StateAfterClose;
      m_StateAfterClose = 0;
      if (cQOMScreenLayer* screens = FindScreens()) screens->UnlockInfoPaneSpot(this);
      return;
    case kClosed:
      return;
    default:
      break;
  }
  if (m_State == kWaiting || m_State == kOpening || m_State == kShown || m_State == kTurning) UpdatePanes(dt);
}

// Asks each pane to refresh itself, rebuilds the list of panes with valid data in configuration
// order and tells the dial which indices it may use. It then reacts to a current pane that has
// lost its data and runs the countdown.
void cInfoPaneLayer::UpdatePanes(f32 dt) {
  if (gActiveTableID != m_TableID) {
    m_TableID = gActiveTableID;
    SetTableIcon(m_TableID);
  }
  m_AvailablePanes.removeAll();
  const bool online = net.IsUserOnline();
  const s32 tableIndex = gTableInfoHolder.FindTableInfoByContextID(gActiveTableID);
  u32 mask = 0;
  for (GUI::cGUIScreen* screen : m_Panes) {
    cInfoPane* pane = PaneOf(screen);
    if (!pane) continue;
    pane->ProcessPane(online, gActiveTableID, tableIndex);
    if (!pane->IsDataValid()) continue;
    m_AvailablePanes.add(screen);
    if (pane->GetIndex() >= 0 && pane->GetIndex() < 32) mask |= 1u << u32(pane->GetIndex());
  }
  cInfoPane* current = PaneOf(m_CurrentPane);
  // The current pane keeps its bit even when its data is invalid, so the dial still knows the pane
  // it is turning away from. With panes 0 and 2 valid and pane 1 current, the mask is 5 | 2 = 7.
  if (current && current->GetIndex() >= 0 && current->GetIndex() < 32) mask |= 1u << u32(current->GetIndex());
  if (m_Movie && m_Movie->IsShown() && m_DialSwitch && m_DialSwitch->IsActive()) m_DialSwitch->CheckOptions(mask);
  // Read again because the dial switch can change m_CurrentPane through SetFocusedPane during
  // CheckOptions; the same holds after OnNextPane below.
  current = PaneOf(m_CurrentPane);
  if (current && !current->IsDataValid()) OnNextPane(false);
  if (m_State != kShown) return;
  current = PaneOf(m_CurrentPane);
  if (current && m_Indicator) m_Indicator->SetLoading(current->IsLoading());
  if (m_AutoAdvanceTime > 0) {
    // Reached only in kShown because of the return above, so time spent opening or turning is not
    // counted. At 0.02 s a frame, the first 20 s take about 1000 frames.
    m_AutoAdvanceTime -= dt;
    if (m_AutoAdvanceTime <= 0) OnNextPane(false);
  }
}

// --- Turning.

void cInfoPaneLayer::OnPrevPane(bool byUser) {
  // Ignored while opening, closing or waiting, without any available pane, or without a dial
  // switch. During a turn a further call only adds a step, so OnScrollStarted runs once per turn
  // and not once per step.
  if (m_AvailablePanes.count() == 0 || (m_State != kShown && m_State != kTurning) || !m_DialSwitch) return;
  if (m_State == kShown) OnScrollStarted(byUser);
  m_DialSwitch->StepOnce(false);
}

void cInfoPaneLayer::OnNextPane(bool byUser) {
  if (m_AvailablePanes.count() == 0 || (m_State != kShown && m_State != kTurning) || !m_DialSwitch) return;
  if (m_State == kShown) OnScrollStarted(byUser);
  m_DialSwitch->StepOnce(true);
}

void cInfoPaneLayer::OnScrollStarted(bool byUser) {
  HideScrollbar();
  // Only a turn made by the user sets the longer interval; an automatic one leaves the countdown
  // alone.
  if (byUser) m_AutoAdvanceTime = kAdvance;
  // From here until OnScrollFinished, SetFocusedPane leaves the indicator's selection alone, since
  // Process moves the indicator along with the dial.
  m_State = kTurning;
  if (m_CurrentPane) m_CurrentPane->Activate(cInfoPane::kModeDial);
}

// Returns false when the focus does not change. The pane losing focus goes to the active list so
// that it is still updated and drawn while it slides away, and the new one leaves that list
// because the current pane is handled separately. A null screen is allowed and gives the empty
// header text.
bool cInfoPaneLayer::SetFocusedPane(GUI::cGUIScreen* screen) {
  if (screen == m_CurrentPane) return false;
  if (cInfoPane* old = PaneOf(m_CurrentPane)) {
    AddToActivePanes(m_CurrentPane);
    old->OnFocusLost();
  }
  m_CurrentPane = screen;
  if (cInfoPane* pane = PaneOf(screen)) {
    RemoveFromActivePanes(screen);
    pane->OnFocused();
    if (m_State != kTurning && m_Indicator) {
      m_Indicator->SetSelected(pane->GetIndex());
      m_Indicator->SetLoading(pane->IsLoading());
    }
  } else {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    if (holder) SetHeaderText(holder->GetEmptyText(), false);
    if (m_State != kTurning && m_Indicator) {
      m_Indicator->SetSelected(-1);
      m_Indicator->SetLoading(false);
    }
  }
  return true;
}

// The current pane is activated but not listed; in the list it would be updated and drawn twice a
// frame.
void cInfoPaneLayer::ActivatePane(GUI::cGUIScreen* screen) {
  if (!screen) return;
  screen->Activate(cInfoPane::kModeDial);
  if (screen != m_CurrentPane) AddToActivePanes(screen);
}

void cInfoPaneLayer::AddToActivePanes(GUI::cGUIScreen* screen) {
  // Keeps the list free of duplicates, which is also why RemoveFromActivePanes can stop at the
  // first match.
  for (GUI::cGUIScreen* pane : m_ActivePanes) {
    if (pane == screen) return;
  }
  m_ActivePanes.add(screen);
}

void cInfoPaneLayer::RemoveFromActivePanes(GUI::cGUIScreen* screen) {
  for (s32 i = 0; i < m_ActivePanes.count(); ++i) {
    if (m_ActivePanes[i] == screen) {
      m_ActivePanes.removeAt(i);
      return;
    }
  }
}

void cInfoPaneLayer::OnScrollFinished() {
  // The dial reports its rest when it is activated too: that is no turn.
  if (m_State != kTurning && m_State != kShown) return;
  m_State = kShown;
  // Done before the loop so that the pane just turned to is not shut down with those that slid
  // away. With no current pane it simply finds nothing.
  RemoveFromActivePanes(m_CurrentPane);
  for (GUI::cGUIScreen* pane : m_ActivePanes) {
    pane->Deactivate(cInfoPane::kModeDial);
    pane->Deactivated();
  }
  if (m_CurrentPane && !m_CurrentPane->IsActive()) m_CurrentPane->Activate(cInfoPane::kModeDial);
  m_ActivePanes.removeAll();
  if (cInfoPane* current = PaneOf(m_CurrentPane)) current->TouchActivationFinished();
  // The dial is settled on the current pane first, because the indicator below reads its position
  // from it.
  if (m_DialSwitch) m_DialSwitch->UpdateDialPos_Silent(m_CurrentPane, false);
  if (m_Indicator && m_DialSwitch) {
    m_Indicator->SetPosition(m_DialSwitch->GetDialPosition(), m_DialSwitch->GetStripLength());
    if (cInfoPane* current = PaneOf(m_CurrentPane)) m_Indicator->SetLoading(current->IsLoading());
  }
}

// --- Input.

bool cInfoPaneLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Button == kButtonPrevPane || event.m_Button == kButtonNextPane) {
    // Repeats of a held button are reported as not handled, so holding it down does not keep
    // turning panes.
    if (event.m_Kind & kHeldFlag) return false;
    if (event.m_Button == kButtonPrevPane) {
      OnPrevPane(true);
    } else {
      OnNextPane(true);
    }
    return true;
  }
  if (event.m_Button == kButtonListUp || event.m_Button == kButtonListDown) {
    if (m_State == kShown && m_CurrentPane) {
      // A copy is changed so that the caller's event keeps its own button. The list buttons count
      // as handled in every state, but only a shown pane receives them and restarts the countdown.
      GUI::sButtonEventData passed = event;
      passed.m_Button = event.m_Button == kButtonListUp ? GUI::kButtonUp : GUI::kButtonDown;
      m_CurrentPane->OnButtonEvent(passed);
      m_AutoAdvanceTime = kAdvance;
    }
    return true;
  }
  return false;
}

bool cInfoPaneLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  if (m_State == kClosed || m_State == kWaiting) return false;
  GUI::cGUIInput::ConvertTouchToScene(event, m_Scene);
  bool handled = m_CurrentPane && m_CurrentPane->OnTouchEvent(event);
  // The touch handler is called on the left of the || so that it sees the event even when the pane
  // has handled it; the other way round, short-circuiting would skip it.
  handled = m_TouchHandler.OnTouch(event) || handled;
  return handled;
}

void cInfoPaneLayer::OnGestureEvent(GUI::sGestureData& event) {
  // A gesture reaches the layers in window coordinates: the turn areas and
  // the panes hit-test it in the layer's scene.
  if (!(event.m_Flags & GUI::sGestureData::kConverted)) GUI::cGUIInput::ConvertTouchToScene(event, m_Scene);
  // The side areas are tested before the components and the pane, which therefore do not see a
  // gesture that turns. The state needs no test here, as the turning methods check it themselves.
  if (Hit(m_LeftTouchArea, event)) {
    OnPrevPane(true);
    return;
  }
  if (Hit(m_RightTouchArea, event)) {
    OnNextPane(true);
    return;
  }
  if (m_State == kClosed || m_State == kWaiting) return;
  m_TouchHandler.OnGesture(event);
  if (!m_CurrentPane) return;
  // Taken after the touch handler has run, so a gesture consumed by a component does not count.
  // Only one that the pane itself consumes restarts the countdown.
  const bool before = (event.m_Flags & GUI::sGestureData::kConsumed) != 0;
  m_CurrentPane->OnGestureEvent(event);
  if (!before && (event.m_Flags & GUI::sGestureData::kConsumed)) m_AutoAdvanceTime = kAdvance;
}

void cInfoPaneLayer::OnComponentEvent(s32 event, s32 id) {
  if (event != 0) return;
  switch (id) {
    case kArrowLeftId:
      OnPrevPane(true);
      break;
    case kArrowRightId:
      OnNextPane(true);
      break;
    case kFilter1Id:
    case kFilter2Id: {
      auto* pressed = dynamic_cast<cQB3ButtonSetButton*>(m_Components.GetComponent(id));
      // The two filter buttons exclude each other: pressing id 7 selects 7 and clears 8, and the
      // reverse. A movie may have just one of them, so each is tested by itself.
      auto* other = dynamic_cast<cQB3ButtonSetButton*>(m_Components.GetComponent(id == kFilter1Id ? kFilter2Id : kFilter1Id));
      if (pressed) pressed->SetSelected(true);
      if (other) other->SetSelected(false);
      break;
    }
    default:
      break;
  }
}

// --- Orientation.

void cInfoPaneLayer::PrepareForOrientationChange() {
  // A waiting layer is already ready for the change and stays in its state; it only gives up the
  // spot.
  if (m_State == kWaiting) {
    if (cQOMScreenLayer* screens = FindScreens()) screens->UnlockInfoPaneSpot(this);
    return;
  }
  if (m_State == kClosed) return;
  // Closes much as Deactivate does but keeps the countdown, and ends in kWaiting, not kClosed.
  // That state makes IsReadyForOrientationChange true, and from it Process reopens the layer with
  // the movie for the new orientation. The current pane is ended by Process when the clip is over.
  DeactivateActivePanes(false);
  StartOut();
  m_Components.Deactivate();
  m_State = kClosing;
  m_StateAfterClose = kWaiting;
}

void cInfoPaneLayer::BeReadyForOrientationChangeNow() {
  // Does at once what Process would do at the end of closing, without waiting for the clip, and
  // ends the other active panes too. The spot is not released; Process asks for it again while
  // waiting.
  m_Components.Deactivated();
  if (m_CurrentPane && m_CurrentPane->IsActive()) m_CurrentPane->Deactivated();
  DeactivateActivePanes(true);
  if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
  m_State = kWaiting;
}

// --- Drawing.

void cInfoPaneLayer::PreRender() {
  // The frame's movie advances before the panes are prepared, so they follow the frame's position
  // of this frame and not of the last one.
  if (m_Movie && m_Movie->IsShown()) m_Movie->Process(GUI::gGUI.GetFrameTime());
  const bool moving = AnimPlaying();
  const auto prepare = [&](GUI::cGUIScreen* pane) {
    if (moving) {
      if (auto* root = cGUIRVModelNode::AsModelNode(pane->GetNode())) {
        if (root->IsVisible()) root->InvalidateWorldMatrix();
      }
    }
    pane->PreRender();
  };
  for (GUI::cGUIScreen* pane : m_ActivePanes) prepare(pane);
  if (m_CurrentPane) prepare(m_CurrentPane);
  if (m_Scene) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    if (Rv::GraphicsContext* context = holder ? holder->GetGraphicsContext() : nullptr) {
      // Only the layer's own scene is updated here; the menu scene is shared through the parameter
      // holder and is left alone.
      if (m_Scene == &m_OwnScene) m_Scene->updateOn(*context);
    }
  }
}

void cInfoPaneLayer::Render() {
  // The current pane is drawn last, after the panes that are sliding away or in.
  for (GUI::cGUIScreen* pane : m_ActivePanes) pane->Render();
  if (m_CurrentPane) m_CurrentPane->Render();
}
