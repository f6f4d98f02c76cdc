/*
 * Runs the overlay shown over a played table: the launch button, plunger, notice window, score
 * counter text and mouse cursor. Initialize creates the movie and components, PostInitialize ties
 * the movie to the played table's model and scene, and Activate picks up the table's present
 * state. The table's calls mostly just store what they want; Process compares that with what is
 * shown and makes the change in the next frame. Notices and the counter share m_NotifyMode, while
 * m_WindowState follows the window's clips separately, so a window can still be closing after its
 * notice has ended.
 */
#include "QOM_GUI/Components/InGameGUILayer.h"

#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "Game/Applet.h"
#include "Game/Controller.h"
#include "QOM_GUI/Components/InGameControls.h"
#include "QOM_GUI/Components/InGamePlunger.h"
#include "QOM_GUI/Components/QOMChatDisplay.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"
#include "Table/TableEnvironment.h"
#include "Table/TableView.h"

#include "rv/EmbeddedString.h"
#include "rv/FileSystem.h"
#include "rv/scene/Model.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable_MaxRectangle.h"

GUI_REGISTER(cInGameGUILayer, "cInGameGUILayer") {}

namespace {

// Node paths in the layer's movie. The launch button is bound to the first; the others are looked
// up in PostInitialize once the movie shows.
const Rv::PureString kLaunchPath("Root.SelectionButton");
const Rv::PureString kCompTextPath("Root.CompText");
const Rv::PureString kNotifyWindowPath("Root.NotifyWindow");
const Rv::PureString kPlungerHelpPath("Root.PlungerHelp");
const Rv::PureString kNotifyTextPath("Root.NotifyText");

constexpr f32 kMinTextSize = 12.0f;
constexpr f32 kTextSpacing = 1.0f;

using eAlign = cRenderableTextObject::eAlign;

// The text node's object with its alignment and size, or null.
struct TextTarget {
  cRenderableTextObject* text = nullptr;
  eAlign vertical{};
  eAlign horizontal{};
  f32 size = 0;
};

// Returns a target with a null text when the node is missing, is no text node or has no text
// object, so callers test text before using the rest.
TextTarget TextOf(const cGUIRVMovieNodeOwner& owner) {
  TextTarget target;
  auto* node = dynamic_cast<cGUIRVTextNode*>(owner.GetNode());
  if (!node || !node->GetTextObject()) return target;
  target.text = node->GetTextObject();
  target.vertical = eAlign(node->m_VAlign);
  target.horizontal = eAlign(node->m_HAlign);
  target.size = node->m_FontSize;
  return target;
}

void SetScaleText(const cGUIRVMovieNodeOwner& owner, const Rv::PureUcs2& text) {
  const TextTarget target = TextOf(owner);
  if (!target.text) return;
  // The wanted size is never below the minimum passed with it: a node of size 8 asks for 12, one
  // of size 30 for 30.
  const f32 size = target.size > kMinTextSize ? target.size : kMinTextSize;
  target.text->SetScaleText(text, target.vertical, target.horizontal, size, kMinTextSize, kTextSpacing);
}

}  // namespace

cInGameGUILayer::cInGameGUILayer() {
  if (VTInterface* host = VTInterface::m_Instance) {
    // m_Registered remembers that the registration took place, so that the destructor does not
    // unregister a layer that was created without a host interface.
    host->RegisterComponentInterface(this);
    m_Registered = true;
  }
  Game::inGameLayerInfo = this;
}

cInGameGUILayer::~cInGameGUILayer() {
  HideCursor();
  if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
  // The instance is tested again because it may have gone since the constructor ran.
  if (m_Registered && VTInterface::m_Instance) VTInterface::m_Instance->UnregisterComponentInterface(this);
  // Cleared only while it still points here; a newer layer may have put itself in its place.
  if (Game::inGameLayerInfo == this) Game::inGameLayerInfo = nullptr;
}

// Null when no table is played. It is asked again at each use rather than stored, so no pointer to
// a closed table is kept.
Table::PlayTable* cInGameGUILayer::Host() {
  VTTable* table = QOMGui::playedTable(0);
  return table ? table->GetHost() : nullptr;
}

// Without a table the last value seen stays in force, so the notice window does not switch just
// because the table is gone.
bool cInGameGUILayer::IgcOn() const {
  Table::PlayTable* host = Host();
  return host ? host->environment().arcadeSwitch(1) : m_LastIgc;
}

// The table's HUD layout is a packed value; it is unpacked through TableHudLayout to read the
// notice option. Without a table, notices count as on.
bool cInGameGUILayer::NotificationsOn() const {
  Table::PlayTable* host = Host();
  if (!host) return true;
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(host->environment().hudLayout()));
  return layout.m_option != 0;
}

// --- The layer's life.

void cInGameGUILayer::Destroy() {
  HideCursor();
  if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
}

void cInGameGUILayer::Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) {
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  Rv::EmbeddedString<256> path;
  path.format(Rv::PureString("%n%n"), params ? params->GetGFxPath() : Rv::PureString(), Rv::PureString(kAnimation));
  // A GUI package without it (damaged) leaves the notice window without
  // its clips; the table still loads.
  if (Rv::fileSystem && Rv::fileSystem->exists(path.view())) {
    // Only queued here: m_Animation is filled when the repository loads, which is why Activate
    // tests its clips and length before using it.
    repository.add(path.view(), m_Animation);
  } else {
    GUI::log_gui.write(Rv::logError, "in-game layer: '%n' is missing; the notice window shows without its clips",
                       path.view());
  }
  m_Movie = new cGUIRVMovie(Rv::PureString(kMovie));
  m_Movie->Initialize(repository, graphics, nullptr);
  // The button takes the movie, so the movie has to exist first.
  m_LaunchButton = new cInGamePlaneButton(&m_Group, m_Movie, kLaunchPath, kLaunchButtonId);
  // Only the layer shows it, by the table's state.
  m_LaunchButton->SetFlag(GUI::cGUIComponent::kEnabled, false);
  m_Plunger = new cSimpleInGamePlunger(&m_Group, kPlungerId, false);
  // The handler is emptied before the button and the plunger are added, so a second Initialize
  // does not leave entries of the earlier components in it.
  m_TouchHandler.Clear();
  m_LaunchButton->AddTo(&m_TouchHandler);
  m_Plunger->GetTouchInterface()->AddTo(&m_TouchHandler);
  // Comes after both components have joined the group.
  m_Group.Initialize();
}

// Needs a played table with a view. If something is missing, m_BoundModel stays null, and
// PostInitialize then leaves the movie hidden.
void cInGameGUILayer::BindMovie() {
  Table::PlayTable* host = Host();
  Table::TableView* view = QOMGui::playedTableView(0);
  auto* root = m_Movie ? dynamic_cast<cGUIModelInterfaceNode*>(m_Movie->GetRoot()) : nullptr;
  if (!root || !host || !view) {
    GUI::log_gui.write(Rv::logError, "in-game layer '%n': %n; nothing of it shows", GetLayerName(),
                       !root   ? Rv::PureString("the movie's root is no model interface node")
                       : !host ? Rv::PureString("no table is played")
                               : Rv::PureString("the played table has no view"));
    m_BoundModel = nullptr;
    return;
  }
  m_BoundModel = &host->guiModel();
  root->SetModel(m_BoundModel);
  // The touch conversion and the buttons' blank areas use this scene, so they depend on this
  // binding as much as the drawing does.
  m_Movie->SetScene(&view->guiScene());
}

void cInGameGUILayer::PostInitialize() {
  m_NotifyDisabled = false;
  m_WindowState = kWindowHidden;
  m_NotifyMode = kNotifyNone;
  m_ShowCounter = false;
  m_Screens = GUI::gGUI.GetGUILayerByName(Rv::PureString("Screens"));
  if (m_Movie) {
    // The movie is prepared and bound before the group, whose components look up their nodes in
    // it.
    m_Movie->PostInitialize();
    BindMovie();
    if (m_BoundModel) m_Movie->Show();
  }
  m_Group.PostInitialize();
  m_Group.SetEventDelegate(
      GUI::cGUIComponentGroup::EventDelegate::create<cInGameGUILayer, &cInGameGUILayer::OnComponentEvent>(this));
  m_LastMode = -1;
  m_CursorCountdown = 0;
  m_PointerX = m_PointerY = -1;
  m_CursorShown = false;
  m_LaunchStateChanged = false;
  // Without a shown movie the node owners below stay invalid, and the functions that use them pass
  // over them.
  const bool shown = m_Movie && m_Movie->IsShown();
  m_CompText.Invalidate();
  m_NotifyWindow.Invalidate();
  m_PlungerHelp.Invalidate();
  m_NotifyTextNode.Invalidate();
  if (!shown) return;
  m_CompText.Set(m_Movie, kCompTextPath);
  m_NotifyWindow.Set(m_Movie, kNotifyWindowPath);
  m_PlungerHelp.Set(m_Movie, kPlungerHelpPath);
  m_NotifyTextNode.Set(m_Movie, kNotifyTextPath);
  // Hidden until a notification or the counter shows.
  HideNotifyWindow();
  if (m_NotifyTextNode.IsValid()) m_NotifyTextNode.Hide();
  if (m_PlungerHelp.IsValid()) m_PlungerHelp.Hide();
}

// Does nothing with the group's events; it is there as the target of the delegate set in
// PostInitialize.
void cInGameGUILayer::OnComponentEvent(s32, s32) {}

void cInGameGUILayer::SetResolution() {
  if (m_Plunger && m_Plunger->IsActive()) m_Plunger->OnResolutionChanged();
}

void cInGameGUILayer::SetTouchControls(bool on) {
  if (on) {
    controller.enableTouch();
  } else {
    controller.disableTouch();
  }
  // Reset in both directions, so touches ignored before the switch do not stay ignored after it.
  controller.resetIgnorList();
}

void cInGameGUILayer::Activate(u32) {
  if (IsActive()) return;
  m_Activity = 0;
  Table::PlayTable* host = Host();
  // An animation that was missing or came out empty is passed as null.
  const bool animation = m_Animation.clips().count() > 0 || m_Animation.length() > 0.0f;
  if (m_BoundModel) m_NotifyAnim.Init(*m_BoundModel, animation ? &m_Animation : nullptr);
  m_IconPause = m_BoundModel ? m_BoundModel->findSpaceByName(Rv::PureString("icon_pause")) : nullptr;
  // The animation, counter and mode must be set before the notice window is enabled or disabled
  // below, since both ways use them.
  m_Counter = host ? host->environment().scoreCounterView() : nullptr;
  m_LastMode = host ? host->operatorMenuMode() : 0;
  m_LastIgc = IgcOn();
  if (m_LastMode == 0 && m_LastIgc) {
    EnableNotifyWindow();
  } else {
    DisableNotifyWindow(false);
  }
  SetTouchControls(IsPlayMode(m_LastMode));
  m_ShowCounter = host && host->GetDMSize() > 1;
  if (m_Plunger) m_Plunger->SetHelperNode(m_PlungerHelp);
  m_Group.Activate();
  if (IsPlayMode(m_LastMode) && m_LaunchButton) {
    m_LaunchStateChanged = false;
    if (m_LaunchState.state) {
      // A state that arrived before activation is taken up here. The button is still inactive, so
      // SetVTState just stores it and Activate applies it once.
      m_LaunchButton->SetVTState(m_LaunchState);
      m_LaunchButton->Activate();
    }
  }
  if (cQOMChatDisplay* chat = cQOMChatDisplay::Get()) chat->EnableDisplay();
}

void cInGameGUILayer::Deactivate(u32) {
  if (!IsActive()) return;
  SetTouchControls(false);
  m_Activity = -1;
  m_LastMode = -1;
  HideCursor();
  // Both calls are needed: Deactivate would let the components play out, but Process stops
  // updating an inactive layer, so Deactivated ends them at once.
  m_Group.Deactivate();
  m_Group.Deactivated();
  HideNotifyWindow();
  if (cQOMChatDisplay* chat = cQOMChatDisplay::Get()) chat->DisableDisplay();
}

// --- The frame.

void cInGameGUILayer::Process(f32 dt) {
  if (!IsActive()) return;
  // Touches come first, so the components see this frame's touches in their update. The notice
  // animation is moved on before ProcessNotifyWindow asks whether it still plays.
  m_TouchHandler.Update(dt);
  m_Group.Update(dt);
  if (m_Movie && m_Movie->IsShown()) m_Movie->Process(dt);
  m_NotifyAnim.Update(dt);

  // Without a table the mode stays as it was and the game counts as not running.
  s32 mode = m_LastMode;
  bool gameRunning = false;
  if (Table::PlayTable* host = Host()) {
    mode = host->operatorMenuMode();
    gameRunning = host->gameRunning();
    m_ShowCounter = host->GetDMSize() > 1;
  }
  const bool igc = IgcOn();
  m_LastIgc = igc;
  // Only a change of what is wanted (or of the mode) switches the window:
  // a table whose HUD has its notices off stays disabled without its
  // counter being reset every frame.
  const bool wanted = igc && mode == 0 && NotificationsOn();
  // Equal values mean the two disagree: disabled although wanted, or enabled although not wanted.
  // With notices off in the HUD, EnableNotifyWindow itself sets the disabled flag, so the next
  // frame finds true against false and leaves it alone.
  if (m_NotifyDisabled == wanted || mode != m_LastMode) {
    if (igc && mode == 0) {
      EnableNotifyWindow();
    } else {
      // In mode 0 an open window may close with its clip; in another mode it is cut off at once.
      DisableNotifyWindow(mode == 0);
    }
    m_LastMode = mode;
  }
  // A disabled window is still processed until it is hidden, otherwise the closing that was just
  // allowed would never finish.
  if ((!m_NotifyDisabled || m_WindowState != kWindowHidden) && IsActive()) {
    ProcessNotifyNode(dt);
    ProcessNotifyWindow();
  }
  if (m_LaunchButton) {
    if (IsPlayMode(mode)) {
      // The flag makes the button take each new state once. It is cleared in play modes only, so a
      // state that arrives in another mode waits for the return to play.
      if (m_LaunchStateChanged) {
        m_LaunchStateChanged = false;
        if (m_LaunchState.state) {
          m_LaunchButton->SetVTState(m_LaunchState);
          if (!m_LaunchButton->IsActive()) m_LaunchButton->Activate();
        } else if (m_LaunchButton->IsActive()) {
          m_LaunchButton->Deactivate();
        }
      }
    } else if (m_LaunchButton->IsActive()) {
      m_LaunchButton->Deactivate();
    }
  }
  // Tapping the table launches only where no launch button is switched on and no game is running
  // in a play mode.
  controller.setTapToLaunch(!m_LaunchState.state && IsPlayMode(mode) && !gameRunning);
  if (m_CursorCountdown != 0) {
    // Compared before the decrement, so the cursor is hidden in the frame in which the count goes
    // from 1 to 0.
    const s16 was = m_CursorCountdown--;
    if (was == 1) HideCursor();
  }
}

// Brings the world matrices of the movie's nodes up to date after the changes made in Process.
void cInGameGUILayer::PreRenderTableGUI() {
  if (!m_Movie || !m_Movie->IsShown()) return;
  if (cGUIRVMovieNode* root = m_Movie->GetRoot()) root->ValidateWorldMatrix();
}

// --- Input.

void cInGameGUILayer::ShowCursor() {
  if (m_CursorShown) return;
  gApplet.ShowCursor();
  m_CursorShown = true;
}

void cInGameGUILayer::HideCursor() {
  if (!m_CursorShown) return;
  gApplet.HideCursor();
  m_CursorShown = false;
}

// While the "Screens" layer is active, touches are left to it. The pointer's own events never
// reach the controls: they wake the cursor and return false, so others can still use them.
bool cInGameGUILayer::OnTouchEvent(GUI::sTouchEventData& event) {
  if (m_Screens && m_Screens->IsActive()) return false;
  if (event.m_TouchId == kPointerTouch) {
    // A pointer that reports the same place again does not restart the countdown, so a resting
    // cursor disappears.
    if (event.m_X == m_PointerX && event.m_Y == m_PointerY) return false;
    ShowCursor();
    m_CursorCountdown = kCursorFrames;
    m_PointerX = s16(event.m_X);
    m_PointerY = s16(event.m_Y);
    return false;
  }
  // The components test hits against the scene, so the point and direction must be converted
  // before the event is handed on.
  GUI::cGUIInput::ConvertTouchToScene(event, m_Movie ? m_Movie->GetScene() : nullptr);
  return m_TouchHandler.OnTouch(event);
}

void cInGameGUILayer::OnGestureEvent(GUI::sGestureData& event) {
  GUI::cGUIInput::ConvertTouchToScene(event, m_Movie ? m_Movie->GetScene() : nullptr);
  m_TouchHandler.OnGesture(event);
}

// --- The on-screen buttons.

void cInGameGUILayer::SetOSBComponentState(VTEngine*, OSBComponent component, const OSBState& state) {
  if (component != kLaunchComponent) return;
  m_LaunchState.state = state.state;
  m_LaunchState.enabled = state.enabled;
  m_LaunchState.position = state.position;
  m_LaunchState.texture.Set(state.texture);
  m_LaunchState.disabledTexture.Set(state.disabledTexture);
  m_LaunchStateChanged = true;
}

void cInGameGUILayer::GetOSBComponentState(VTEngine*, OSBComponent component, OSBState& state) {
  if (component != kLaunchComponent) {
    // Components this layer does not keep are reported as off, with empty textures.
    state = OSBState(false, false, 0, VTStr(), VTStr());
    return;
  }
  state.state = m_LaunchState.state;
  state.enabled = m_LaunchState.enabled;
  state.position = m_LaunchState.position;
  state.texture.Set(m_LaunchState.texture);
  state.disabledTexture.Set(m_LaunchState.disabledTexture);
}

void cInGameGUILayer::OnResetTable() {
  // The button is stopped directly and the changed flag dropped, so a state stored before the
  // reset is not brought back by Process. The stored textures stay, but the state is off.
  m_Group.DeactivateComponent(kLaunchButtonId, false);
  m_LaunchStateChanged = false;
  m_LaunchState.state = false;
}

// --- The notify window.

void cInGameGUILayer::ResetCounter() {
  if (m_Counter) m_Counter->resetCounter();
}

void cInGameGUILayer::SetCompText() { SetScaleText(m_CompText, m_NotifyText.view()); }

// The text object has its own world matrix, so it must be copied from the node's rectangle again
// while the window's clips move the node.
void cInGameGUILayer::RefreshTextMatrix() {
  const TextTarget target = TextOf(m_CompText);
  if (!target.text) return;
  cGUIRVMovieNode* node = m_CompText.GetNode();
  // Without this the matrix read below could be that of an earlier frame.
  node->ValidateWorldMatrix();
  auto* text = dynamic_cast<cGUIRVTextNode*>(node);
  if (const Rv::Fp::Transformable_MaxRectangle* rectangle = text ? text->GetRectangle() : nullptr) {
    target.text->SetWorldMatrix(rectangle->getWorldMatrix());
  }
}

// Jumps without playing: open puts the window on the last frame of clip 0, the opening clip, and
// closed puts it back to time 0.
void cInGameGUILayer::SetWindowTime(bool open) {
  if (!open) {
    m_NotifyAnim.SetTime(0.0f);
    return;
  }
  m_NotifyAnim.ActivateClip(0);
  m_NotifyAnim.SetTime(m_NotifyAnim.GetClipEnd());
  m_NotifyAnim.SetPlaying(false);
}

// Clip 0 opens the window and clip 1 closes it; each plays once, and its end is what moves
// m_WindowState on.
void cInGameGUILayer::PlayWindowClip(s32 clip) {
  m_NotifyAnim.ActivateClip(clip);
  m_NotifyAnim.SetLoop(false);
  m_NotifyAnim.SetPlaying(true);
}

// Dropped while notices are disabled. The window keeps its old text here; SetCompText puts in the
// new one when the window opens.
void cInGameGUILayer::SetNotify(const Rv::PureUcs2& text, int mode) {
  if (m_NotifyDisabled) return;
  // A notice that is already up is sent away first: the window closes from where it is, reaches
  // kWindowHidden and then opens again with the new text, as the mode is still a timed one.
  if (m_NotifyMode == kNotifyTimed || m_NotifyMode == kNotifyHost) {
    m_NotifyAnim.InvertClip(0, 1);
    m_NotifyAnim.SetPlaying(true);
    m_WindowState = kWindowClosing;
  }
  m_NotifyMode = u8(mode);
  m_NotifyText.set(text);
  // The time runs from here, so it includes the closing of an earlier notice and the opening of
  // this one.
  m_NotifyTimer = kNotifySeconds;
  ResetCounter();
  UpdateScoreCounter(true);
}

void cInGameGUILayer::ResetNotify() {
  m_NotifyMode = kNotifyNone;
  // Only an opening window is turned round here. An open one is closed by ProcessNotifyWindow,
  // which finds that the mode is no longer timed.
  if (m_WindowState == kWindowOpening && m_Movie && m_Movie->IsShown()) {
    m_NotifyAnim.InvertClip(0, 1);
    m_NotifyAnim.SetPlaying(true);
    m_WindowState = kWindowClosing;
  }
  UpdateScoreCounter(true);
}

// A timed notice outranks the counter: the counter is taken up only from kNotifyNone, so it waits
// until the notice's time is over.
void cInGameGUILayer::ProcessNotifyNode(f32 dt) {
  const bool counterActive = m_Counter && m_Counter->counterActive();
  switch (m_NotifyMode) {
    case kNotifyTimed:
    case kNotifyHost:
      m_NotifyTimer -= dt;
      if (m_NotifyTimer <= 0.0f) m_NotifyMode = kNotifyNone;
      break;
    case kNotifyNone:
      if (counterActive) {
        m_NotifyMode = kNotifyCounter;
        UpdateScoreCounter(true);
      }
      break;
    case kNotifyCounter:
      if (counterActive) {
        // Without force the text is rebuilt only when the counter reports a new update; starting
        // and ending are forced so that the node is shown or hidden.
        UpdateScoreCounter(false);
      } else {
        m_NotifyMode = kNotifyNone;
        UpdateScoreCounter(true);
      }
      break;
    default:
      break;
  }
}

// Takes one step per frame along hidden, opening, open, closing and back to hidden.
void cInGameGUILayer::ProcessNotifyWindow() {
  if (m_CompText.IsValid()) {
    // Without a pause icon in the GUI model the text is not tied to it.
    if (!m_IconPause || m_IconPause->isVisible()) {
      // The node may be shown here while the window is hidden: HideNotifyWindow also replaced its
      // text with the empty one.
      m_CompText.Show();
    } else {
      m_CompText.Hide();
    }
  }
  const bool timed = m_NotifyMode == kNotifyTimed || m_NotifyMode == kNotifyHost;
  switch (m_WindowState) {
    case kWindowHidden:
      if (timed) {
        if (m_CompText.IsValid()) m_CompText.Show();
        if (m_NotifyWindow.IsValid()) m_NotifyWindow.Show();
        PlayWindowClip(0);
        SetCompText();
        m_WindowState = kWindowOpening;
      }
      break;
    case kWindowOpening:
      RefreshTextMatrix();
      if (!m_NotifyAnim.IsPlaying()) m_WindowState = kWindowOpen;
      break;
    case kWindowOpen:
      RefreshTextMatrix();
      // The notice has run out or was reset; this also closes the window after
      // DisableNotifyWindow(true).
      if (!timed) {
        PlayWindowClip(1);
        m_WindowState = kWindowClosing;
      }
      break;
    case kWindowClosing:
      RefreshTextMatrix();
      if (!m_NotifyAnim.IsPlaying()) {
        m_WindowState = kWindowHidden;
        HideNotifyWindow();
      }
      break;
    default:
      break;
  }
}

// Leaves m_WindowState alone, so callers that really end the window set it themselves. After
// Deactivate the old state stays, and the next Activate settles it.
void cInGameGUILayer::HideNotifyWindow() {
  if (const TextTarget target = TextOf(m_CompText); target.text) {
    const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
    target.text->SetText(params ? params->GetEmptyText() : Rv::PureUcs2(), eAlign(1), eAlign(4), kTextSpacing);
  }
  if (m_CompText.IsValid()) m_CompText.Hide();
  if (m_NotifyWindow.IsValid()) m_NotifyWindow.Hide();
}

// Also settles a window left in the middle of its course, for example by Deactivate, which keeps
// the mode, the remaining time and the window state.
void cInGameGUILayer::EnableNotifyWindow() {
  if (!NotificationsOn()) {
    m_NotifyDisabled = true;
    m_NotifyMode = kNotifyNone;
    ResetCounter();
    UpdateScoreCounter(true);
    return;
  }
  m_NotifyDisabled = false;
  const bool timed = m_NotifyMode == kNotifyTimed || m_NotifyMode == kNotifyHost;
  const auto showBoth = [this] {
    if (m_CompText.IsValid()) m_CompText.Show();
    if (m_NotifyWindow.IsValid()) m_NotifyWindow.Show();
  };
  switch (m_WindowState) {
    case kWindowClosing:
      // A window that was on its way out is not played further: it jumps to closed, and its notice
      // is dropped.
      SetWindowTime(false);
      HideNotifyWindow();
      m_NotifyMode = kNotifyNone;
      m_WindowState = kWindowHidden;
      break;
    case kWindowOpen:
      if (timed) {
        // A notice with time left comes back fully open, without playing the opening again; the
        // text and its matrix must be set anew because hiding emptied it.
        SetWindowTime(true);
        SetCompText();
        RefreshTextMatrix();
        showBoth();
      } else {
        SetWindowTime(false);
        m_WindowState = kWindowHidden;
        HideNotifyWindow();
      }
      break;
    case kWindowOpening:
      if (timed) {
        // An interrupted opening starts again from the beginning of the clip.
        PlayWindowClip(0);
        showBoth();
        SetCompText();
      } else {
        m_WindowState = kWindowHidden;
        HideNotifyWindow();
      }
      break;
    default:
      // Hidden: a timed notice keeps its mode, so ProcessNotifyWindow opens it in the normal way.
      SetWindowTime(false);
      HideNotifyWindow();
      break;
  }
  UpdateScoreCounter(true);
}

// With keep, the window state stays as it is and Process lets the window close with its clip;
// without it, the window is hidden at once.
void cInGameGUILayer::DisableNotifyWindow(bool keep) {
  m_NotifyDisabled = true;
  if (!keep) {
    SetWindowTime(false);
    m_NotifyAnim.SetPlaying(false);
    HideNotifyWindow();
    m_WindowState = kWindowHidden;
  }
  // Ends the notice in both cases. The flag set above makes the forced update below hide the
  // counter node too.
  m_NotifyMode = kNotifyNone;
  ResetCounter();
  UpdateScoreCounter(true);
}

// With force the node is hidden or its text rebuilt in any case; without it, an inactive counter
// changes nothing.
void cInGameGUILayer::UpdateScoreCounter(bool force) {
  if (!m_NotifyTextNode.IsValid()) return;
  const bool active = m_Counter && m_Counter->counterActive();
  if (force) {
    if (!active || m_NotifyDisabled) {
      m_NotifyTextNode.Hide();
      return;
    }
  } else if (!active) {
    return;
  }
  // m_Counter is not null here, since both branches above return unless the counter is active.
  const s32 update = m_Counter->counterUpdate();
  if (update != m_CounterUpdate || force) {
    m_CounterUpdate = update;
    m_CounterText.set(m_Counter->counterText());
    SetScaleText(m_NotifyTextNode, m_CounterText.view());
  }
  // Decided last and on each call, so a change of m_ShowCounter takes effect even when the text is
  // unchanged.
  if (m_ShowCounter) {
    m_NotifyTextNode.Show();
  } else {
    m_NotifyTextNode.Hide();
  }
}
