/*
 * Shows one message-box request at a time as a modal window and writes the player's choice into
 * it. The handler's calls arrive through the interface object. Activation binds the request, fills
 * in text and buttons and starts the "in" clips; Process then moves the state on as the window's
 * clip ends. Touches, clicks, button codes and mapped keys can answer while the state is shown:
 * they set m_Result and call Close, which starts the way out. The request stays referenced until
 * that clip has ended, then the movie is hidden and the cursor, chat display and key handler are
 * put back.
 */
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "Game/Applet.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/QOMChatDisplay.h"
#include "QOM_GUI/Components/QOMRenderFlags.h"

#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Camera.h"
#include "rv/scene/Space.h"

GUI_REGISTER(cGUIDefaultMsgBoxHandlerInterface, "cGUIDefaultMsgBoxHandlerInterface") {}
GUI_REGISTER(cGUIMsgBoxButton, "cGUIMsgBoxButton") {}

GUI_REGISTER(cGUIMsgBoxLayerBase, "cGUIMsgBoxLayerBase") {
  GUI_PROP(SupportOrientationChange);
  GUI_PROP(AnimateOrientationChange);
  GUI_PROP(NewCameraSettings);
  GUI_PROP(FakeOrientationChange);
  GUI_PROP(AllowNavigation);
  GUI_PROP(Camera);
  r.Setter("LandscapeMovie", &Self::SetLandscapeMovie);
  r.Setter("PortraitMovie", &Self::SetPortraitMovie);
  r.Setter("Movie", &Self::SetMovie);
  r.Interface<cQOMGUIFlaggedRenderableLayerInterface>();
}

GUI_REGISTER(cGUIMsgBoxLayer, "cGUIMsgBoxLayer") {
  r.Setter("ButtonTextureA", &Self::SetButtonTextureA);
  r.Setter("ButtonTextureB", &Self::SetButtonTextureB);
  // The interface is answered by the member object, not by the layer itself; that object forwards
  // to the layer set in the constructor.
  r.InterfacePart<cGUIDefaultMsgBoxHandlerInterface, &Self::m_HandlerInterface>();
}

namespace {

// The keyboard dispatcher's id of the layer's handler.
constexpr s8 kKeyHandlerId = 77;
constexpr f32 kMinTextSize = 12.0f;
constexpr f32 kMissed = 1.5f;

Rv::PureString Name(const char* text) { return Rv::PureString(text); }

cGameGUIRVAnim* AnimOf(const cGUIRVMovieNodeOwner& handle) { return handle.IsValid() ? handle.AsAnim() : nullptr; }

// Gives -1 for a missing node, animation or clip, which callers take as "nothing to play", so a
// movie may leave clips out.
s32 ClipOf(const cGameGUIRVAnim* anim, const char* clip) {
  if (!anim || !anim->GetAnimation()) return -1;
  return anim->GetAnimation()->findClipIndexByName(Name(clip));
}

const cGUIRVTextNode* TextNodeOf(const cGUIRVMovieNodeOwner& handle) {
  return dynamic_cast<const cGUIRVTextNode*>(handle.GetNode());
}

void PlaySound(s32 slot) {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

// The node at the path, when the movie has it.
void Bind(cGUIRVMovieNodeOwner& handle, const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path) {
  // Cleared first, so a failed lookup leaves the handle unbound and not on a node of the movie
  // used before.
  handle.Invalidate();
  if (!movie) return;
  if (cGUIRVMovieNode* node = movie->GetNode(path)) handle.Set(movie, node);
}

void BindChild(cGUIRVMovieNodeOwner& handle, const cGUIRVMovieNodeOwner& parent, const char* child) {
  handle.Invalidate();
  if (!parent.IsValid()) return;
  if (cGUIRVMovieNode* node = parent.GetNodeByName(Name(child))) handle.Set(parent.GetMovie(), node);
}

// The window leaves from where it is: "in" inverted into "out".
void InvertInToOut(const cGUIRVMovieNodeOwner& handle) {
  cGameGUIRVAnim* anim = AnimOf(handle);
  const s32 in = ClipOf(anim, "in");
  const s32 out = ClipOf(anim, "out");
  if (in < 0 || out < 0) return;
  anim->InvertClip(in, out);
  anim->SetPlaying(true);
}

template <class Event>
void ConvertToCamera(Event& event, const Rv::Fp::Scene& scene) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  const Rv::Fp::Camera* camera = scene.activeCamera();
  if (holder && camera) {
    GUI::cGUIInput::ConvertTouchTo(event, *camera, holder->GetDisplayWidth(), holder->GetDisplayHeight());
  }
}

}  // namespace

// --- cGUIDefaultMsgBoxHandlerInterface

void cGUIDefaultMsgBoxHandlerInterface::ActivateInstance(cGUIMsgBoxInstance* instance) {
  if (m_Layer) m_Layer->ActivateInstance(instance);
}

void cGUIDefaultMsgBoxHandlerInterface::DeactivateInstance(cGUIMsgBoxInstance* instance) {
  if (m_Layer) m_Layer->DeactivateInstance(instance);
}

bool cGUIDefaultMsgBoxHandlerInterface::IsVisible() { return m_Layer && m_Layer->IsActive(); }

// --- cGUIMsgBoxButton

cGUIMsgBoxButton::cGUIMsgBoxButton() { m_NavNode.m_Button = this; }

// Also serves to unbind: with a null movie the root and area are invalidated, and the children,
// looked up under the root, stay unbound too. Both flags are reset without telling the navigation
// layout, so SetupMsgBoxButtons has to run afterwards to show the buttons and set the focus again.
void cGUIMsgBoxButton::SetupNodes(const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path) {
  Rv::SharedPointer<cGUIRVMovie> shared = movie;
  cGUIRVMovieNode* root = movie ? movie->GetNode(path) : nullptr;
  if (root) {
    SetupNode(shared, root);
  } else {
    m_Node.Invalidate();
    m_Area.Invalidate();
  }
  BindChild(m_Caption, m_Node, "Caption");
  BindChild(m_Anim, m_Node, "Anim");
  BindChild(m_ButtonBG, m_Node, "ButtonBG");
  m_Visible = false;
  m_Focused = false;
}

void cGUIMsgBoxButton::Set(s32 keyCode, cGUIRVTexture*, const Rv::PureString& textKey, s32 index, s32 count) {
  SetButtonId(keyCode);
  const char* dummy = nullptr;
  if (count == 1) {
    dummy = "dummy_button02";
  } else if (count >= 2) {
    dummy = index == 0 ? "dummy_button01" : "dummy_button03";
  }
  // A count below 1 leaves dummy null and the placement untouched. For two buttons, index 0 gets
  // "dummy_button01" and index 1 "dummy_button03".
  if (dummy) {
    m_Dummy.set(Name(dummy));
    if (cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(m_Node.GetNode())) {
      model->SetPositionDummyName(Name(dummy));
      model->InvalidateWorldMatrix();
    }
  }
  cRenderableTextObject* caption = m_Caption.AsText();
  const cGUIRVTextNode* node = TextNodeOf(m_Caption);
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (!caption || !node || !holder) return;
  caption->SetColor(node->GetColor());
  caption->SetText(holder->GetText(textKey), GUI::cGUITextCreator::eAlign(node->m_VAlign),
                   GUI::cGUITextCreator::eAlign(node->m_HAlign), 1.0f);
}

void cGUIMsgBoxButton::PlayClip(const char* clip) {
  cGameGUIRVAnim* anim = AnimOf(m_Anim);
  const s32 index = ClipOf(anim, clip);
  if (index < 0) return;
  anim->ActivateClip(index);
  anim->SetPlaying(true);
}

void cGUIMsgBoxButton::CaptionColor(bool selection) {
  cRenderableTextObject* caption = m_Caption.AsText();
  const cGUIRVTextNode* node = TextNodeOf(m_Caption);
  if (caption && node) caption->SetColor(selection ? node->GetSelectionColor() : node->GetColor());
}

void cGUIMsgBoxButton::Show() {
  m_Visible = true;
  if (m_Node.IsValid()) m_Node.Show();
  if (cGameGUIRVAnim* anim = AnimOf(m_Anim)) {
    const s32 select = ClipOf(anim, "select");
    // A focused button takes the "select" pose, any other clip 0, which is also used when "select"
    // is missing. The clip is stopped and set to its end, so the button appears in its finished
    // pose without animating. An animation with no clips fails the count test below.
    const s32 pose = m_Focused && select >= 0 ? select : 0;
    if (anim->GetClipCount() > pose) {
      anim->ActivateClip(pose);
      anim->SetPlaying(false);
      anim->SetTime(anim->GetClipEnd());
    }
  }
  if (m_Node.IsValid()) m_Node.InvalidateWorldMatrix();
  Activate();
}

void cGUIMsgBoxButton::Hide() {
  m_Visible = false;
  if (cRenderableTextObject* caption = m_Caption.AsText()) {
    caption->SetText(Rv::PureUcs2(), GUI::cGUITextCreator::eAlign(0), GUI::cGUITextCreator::eAlign(0), 1.0f);
  }
  CaptionColor(false);
  if (m_Node.IsValid()) m_Node.Hide();
  // Cleared directly, not through OnFocusLost, so no "default" clip starts on a button that is
  // being hidden.
  m_Focused = false;
  Deactivate();
}

// The flag changes even while the node is hidden; clip and colour are then skipped, and Show picks
// the pose from the flag later. The early return keeps a repeated call from restarting the clip.
void cGUIMsgBoxButton::OnFocused() {
  if (m_Focused) return;
  m_Focused = true;
  if (m_Node.IsValid() && m_Node.IsVisible()) {
    PlayClip("select");
    CaptionColor(true);
  }
}

void cGUIMsgBoxButton::OnFocusLost() {
  if (!m_Focused) return;
  m_Focused = false;
  if (m_Node.IsValid() && m_Node.IsVisible()) {
    PlayClip("default");
    CaptionColor(false);
  }
}

void cGUIMsgBoxButton::ClickWithSound() {
  PlaySound(cGUISFX::kButtonPress);
  Click();
}

// Takes nothing but a confirm press; for any other event it returns false, which leaves the event
// to the caller.
bool cGUIMsgBoxButton::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Kind != GUI::sButtonEventData::kPressed || event.m_Button != GUI::kButtonConfirm) return false;
  ClickWithSound();
  return true;
}

void cGUIMsgBoxButton::OnTouchEnter(s32 touchId) {
  if (touchId != -2) {
    // With a layout the focus is requested through the navigation node. When the layout is
    // disabled, or there is none, the button focuses itself. OnFocused ignores a second call, so
    // going both ways does no harm.
    if (GUI::cGUINavigationLayout* layout = m_NavNode.m_Layout) {
      m_NavNode.SetFocused();
      if (!layout->IsEnabled()) OnFocused();
    } else {
      OnFocused();
    }
  }
  cGUITouchButton::OnTouchEnter(touchId);
}

void cGUIMsgBoxButton::OnTouchLeave(s32 touchId) {
  if (touchId != -2) {
    const GUI::cGUINavigationLayout* layout = m_NavNode.m_Layout;
    // Under an enabled layout the focus stays on the button after the touch has left, so
    // navigation can go on from there.
    if (!layout || !layout->IsEnabled()) OnFocusLost();
  }
  cGUITouchButton::OnTouchLeave(touchId);
}

void cGUIMsgBoxButton::OnGesture(GUI::sGestureData& event) {
  if (event.m_Type != GUI::sGestureData::kTap && event.m_Type != GUI::sGestureData::kScrollEnd) return;
  // A tap that another button has already taken is ignored. The flag is set before the click, so
  // one gesture cannot click two buttons.
  if ((event.m_Flags & GUI::sGestureData::kConsumed) != 0 || !IsTouchOver(event.m_TouchId)) return;
  event.m_Flags |= GUI::sGestureData::kConsumed;
  ClickWithSound();
}

bool cGUIMsgBoxButton::CheckTouch(const GUI::sTouchEventData& event) const {
  if (m_ButtonBG.IsValid() && m_ButtonBG.IntersectSegmentMin(event.m_Point, event.m_Vector) < kMissed) return true;
  return m_Area.IsValid() && m_Area.IntersectSegmentMin(event.m_Point, event.m_Vector) <= kMissed;
}

// --- cGUIMsgBoxLayerBase

cGUIMsgBoxLayerBase::cGUIMsgBoxLayerBase() {
  PlatformLib::Singleton<cGUIMsgBoxHandler>::Get();
  m_TouchTarget.m_Layer = this;
  m_KeyHandler.m_Id = u8(kKeyHandlerId);
}

cGUIMsgBoxLayerBase::~cGUIMsgBoxLayerBase() = default;

void cGUIMsgBoxLayerBase::SetLandscapeMovie(const Rv::PureString& file) {
  m_Landscape = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

void cGUIMsgBoxLayerBase::SetPortraitMovie(const Rv::PureString& file) {
  m_Portrait = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

void cGUIMsgBoxLayerBase::SetMovie(const Rv::PureString& file) {
  m_Movie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

void cGUIMsgBoxLayerBase::Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) {
  const auto start = [&](Rv::SharedPointer<cGUIRVMovie>& movie) {
    // A movie that fails to initialize is dropped, so later code can test the pointer alone.
    if (movie && !movie->Initialize(repository, graphics, &m_Scene)) movie = nullptr;
  };
  start(m_Landscape);
  start(m_Portrait);
  if (!m_Movie && m_FakeOrientationChange) m_Movie = new cGUIRVMovie(Name("msgbox_screen.cfg"));
  // A movie shared with either orientation was started above and must not be started twice. If no
  // movie is left after this, the landscape one is the fallback, then the portrait one; with none
  // of the three the layer is refused.
  if (m_Movie != m_Landscape && m_Movie != m_Portrait) start(m_Movie);
  if (!m_Movie) m_Movie = m_Landscape ? m_Landscape : m_Portrait;
  m_State = kHidden;
  m_Revision = -1;
  m_Refused = !m_Movie;
  if (m_Refused) {
    GUI::log_gui.write(Rv::logError, "layer \"%n\": no message-box movie can be loaded; message boxes are closed "
                       "unanswered", GetLayerName());
  }
}

void cGUIMsgBoxLayerBase::PostInitialize() {
  m_KeyHandler.SetOwner(this);
  if (m_Landscape) m_Landscape->PostInitialize();
  if (m_Portrait && m_Portrait != m_Landscape) m_Portrait->PostInitialize();
  if (m_Movie && m_Movie != m_Landscape && m_Movie != m_Portrait) m_Movie->PostInitialize();
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  SetupMovie(holder ? holder->GetOrientation() : 0);
  SetupNodes();
}

void cGUIMsgBoxLayerBase::Destroy() {
  // The box may still be open here, so the cursor, chat display and key handler are put back
  // before the state and the movies are dropped.
  RestoreCursor();
  RemoveKeyHandler();
  m_Instance.Set(nullptr);
  m_State = kHidden;
  if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
  for (cGUIRVMovieNodeOwner* handle : {&m_Anim, &m_BlacknessAnim, &m_Window, &m_Msg, &m_Area, &m_ButtonLine}) {
    handle->Invalidate();
  }
  m_Movie = nullptr;
  m_Landscape = nullptr;
  m_Portrait = nullptr;
}

// A true result means the handles still point into the old movie, so the caller has to run
// SetupNodes before using them. Orientations 1 and 3 select the portrait movie, other values the
// landscape one. With fake orientation change on, as it is by default, the movie is never switched
// here.
bool cGUIMsgBoxLayerBase::SetupMovie(s32 orientation) {
  if (!m_SupportOrientationChange || m_FakeOrientationChange) return false;
  const Rv::SharedPointer<cGUIRVMovie>& selected = (orientation == 1 || orientation == 3) ? m_Portrait : m_Landscape;
  if (!selected || selected == m_Movie) return false;
  if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
  m_Movie = selected;
  return true;
}

void cGUIMsgBoxLayerBase::SetupNodes() {
  Bind(m_Anim, m_Movie, Name("Root.Anim"));
  Bind(m_BlacknessAnim, m_Movie, Name("Root.Blackness.Anim"));
  Bind(m_Window, m_Movie, Name("Root.Window"));
  Bind(m_Msg, m_Movie, Name("Root.Window.Msg"));
  Bind(m_Area, m_Movie, Name("Root.Window.Area"));
  Bind(m_ButtonLine, m_Movie, Name("Root.ButtonLine"));
}

// Looks for the configured camera name, or "Cam_GUI" when none is set. If the space is missing or
// is no camera, the scene keeps the active camera it had.
void cGUIMsgBoxLayerBase::SetRenderCamera(s32 orientation) {
  cGUIRVModelNode* model = m_Movie ? cGUIRVModelNode::AsModelNode(m_Movie->GetRoot()) : nullptr;
  Rv::Fp::Space* space =
      model ? model->FindSpaceByName(m_Camera.count() > 0 ? m_Camera.view() : Name("Cam_GUI")) : nullptr;
  if (!space || !space->isKindOf<Rv::Fp::Camera>()) return;
  m_Scene.setActiveCamera(m_RenderCamera.Setup(*static_cast<Rv::Fp::Camera*>(space), m_SupportOrientationChange,
                                               m_NewCameraSettings, orientation));
}

void cGUIMsgBoxLayerBase::PlayClip(const cGUIRVMovieNodeOwner& handle, const char* clip) {
  cGameGUIRVAnim* anim = AnimOf(handle);
  const s32 index = ClipOf(anim, clip);
  if (index < 0) return;
  anim->ActivateClip(index);
  anim->SetPlaying(true);
}

bool cGUIMsgBoxLayerBase::IsPlaying(const cGUIRVMovieNodeOwner& handle) {
  const cGameGUIRVAnim* anim = AnimOf(handle);
  return anim && anim->IsPlaying();
}

void cGUIMsgBoxLayerBase::RemoveKeyHandler() {
  if (!m_KeyHandlerAdded) return;
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    if (GUI::cGUIKeyboardEventDispatcher* root = holder->GetKeyEventHandlersRoot()) root->RemoveHandler(kKeyHandlerId);
  }
  m_KeyHandlerAdded = false;
}

void cGUIMsgBoxLayerBase::RestoreCursor() {
  // The flag makes this safe to call from both Process and Destroy: chat display and cursor are
  // put back once per opening.
  if (!m_CursorShown) return;
  if (cQOMChatDisplay* chat = cQOMChatDisplay::Get()) chat->EnableDisplay();
  gApplet.HideCursor();
  m_CursorShown = false;
}

void cGUIMsgBoxLayerBase::RefuseInstance(cGUIMsgBoxInstance* instance) {
  // An answer that is already there, 0 or 1, is kept; just "no answer" and "pre-empted" turn into
  // "closed".
  if (instance->m_Result == kMsgBoxNoAnswer || instance->m_Result == kMsgBoxPreempted) {
    instance->m_Result = kMsgBoxClosed;
  }
  GUI::log_gui.write(Rv::logWarning, "message box \"%n\" closed unanswered: layer \"%n\" has no movie",
                     instance->GetLogName(), GetLayerName());
}

void cGUIMsgBoxLayerBase::ActivateInstance(cGUIMsgBoxInstance* instance) {
  if (!instance) return;
  if (m_Refused || !m_Movie) {
    RefuseInstance(instance);
    return;
  }
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // This set-up belongs to a box that comes up from hidden. A request that arrives while another
  // is open or still closing takes over the movie, cursor and key handler already in place, and
  // goes straight to the steps below.
  if (m_State == kHidden) {
    const s32 orientation = holder ? holder->GetOrientation() : 0;
    if (SetupMovie(orientation)) SetupNodes();
    if (!m_Movie->IsShown()) m_Movie->Show();
    SetRenderCamera(orientation);
    if (!m_CursorShown) {
      if (cQOMChatDisplay* chat = cQOMChatDisplay::Get()) chat->DisableDisplay();
      gApplet.ShowCursor();
      m_CursorShown = true;
    }
    GUI::cGUIKeyboardEventDispatcher* root = holder ? holder->GetKeyEventHandlersRoot() : nullptr;
    if (root && !m_KeyHandlerAdded) {
      root->AddHandler(&m_KeyHandler, true);
      m_KeyHandlerAdded = true;
    }
  }
  // Runs before SetupMsgBox, which sets the focus in this layout.
  if (m_AllowNavigation) m_Navigation.OnActivate();
  m_Instance.Set(instance);
  m_State = kOpening;
  SetupMsgBox(true);
  PlayClip(m_Anim, "in");
  PlayClip(m_BlacknessAnim, "in");
}

void cGUIMsgBoxLayerBase::DeactivateInstance(cGUIMsgBoxInstance* instance) {
  // Requests other than the one held are ignored, so a late call for a replaced request cannot
  // close its successor. A box already closing is left alone, which keeps its "out" clip from
  // starting over.
  if (!instance || instance != m_Instance.Get() || m_State == kHidden || m_State == kClosing) return;
  m_State = kClosing;
  if (m_AllowNavigation) {
    m_Navigation.SetFocused(nullptr);
    m_Navigation.OnDeactivate();
  }
  InvertInToOut(m_Anim);
  PlayClip(m_BlacknessAnim, "out");
}

void cGUIMsgBoxLayerBase::Close() {
  if (m_Instance) DeactivateInstance(m_Instance.Get());
}

void cGUIMsgBoxLayerBase::HideMsgBox() {
  if (m_ButtonLine.IsValid()) m_ButtonLine.Show();
  if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
}

// The window's clip drives the state: opening becomes shown, and closing becomes hidden, once it
// no longer plays. The clip itself is advanced by PreRender, through the movie. Without
// "Root.Anim" nothing counts as playing, so the next call moves the state on at once.
void cGUIMsgBoxLayerBase::Process(f32) {
  if (m_State == kOpening) {
    if (!IsPlaying(m_Anim)) m_State = kShown;
  } else if (m_State == kShown) {
    // A request can be changed while its box is up by giving it a new m_Revision. If the layer
    // last set up revision 2 and the request now has 3, text and buttons are filled again and 3 is
    // remembered. A change made during opening is picked up once the state is shown.
    if (m_Instance && m_Instance->m_Revision != m_Revision) SetupMsgBox(false);
  } else if (m_State == kClosing) {
    if (IsPlaying(m_Anim)) return;
    HideMsgBox();
    // Until this point the layer keeps its reference, because the text and buttons stay on screen
    // during the "out" clip.
    m_Instance.Set(nullptr);
    m_State = kHidden;
    RestoreCursor();
    RemoveKeyHandler();
  }
}

bool cGUIMsgBoxLayerBase::OnButtonEvent(GUI::sButtonEventData&) { return true; }

bool cGUIMsgBoxLayerBase::OnKeyEvent(GUI::sButtonEventData& event) {
  if (!m_Instance || m_State != kShown) return false;
  // Indexed by the key code in the event: 0 to 3 are left, right, up and down, 5 is confirm and 6
  // is back. Code 4 has no button; its -1 is turned away below.
  static constexpr s32 kKeyToButton[] = {GUI::kButtonLeft, GUI::kButtonRight, GUI::kButtonUp, GUI::kButtonDown,
                                         -1, GUI::kButtonConfirm, GUI::kButtonBack};
  if (event.m_Button < 0 || event.m_Button >= s32(sizeof(kKeyToButton) / sizeof(kKeyToButton[0]))) return false;
  const s32 button = kKeyToButton[event.m_Button];
  if (button < 0) return false;
  // A copy is passed on, so the caller's event keeps its original key code.
  GUI::sButtonEventData mapped = event;
  mapped.m_Button = button;
  return OnButtonEvent(mapped);
}

bool cGUIMsgBoxLayerBase::OnTouchEvent(GUI::sTouchEventData& event) {
  // Returns true even when the touch is not used, during the opening and closing clips as well,
  // because the box is modal.
  if (!m_Instance || m_State != kShown) return true;
  ConvertToCamera(event, m_Scene);
  m_TouchHandler.OnTouch(event);
  // OnTouch may just have clicked a button and started closing, so state and request are tested
  // again; otherwise the answer could be overwritten with kMsgBoxClosed. A result of kMissed or
  // more from the area counts as outside the window.
  if (event.m_Phase == GUI::sTouchEventData::kEnded && m_Area.IsValid() &&
      m_Area.IntersectSegmentMin(event.m_Point, event.m_Vector) >= kMissed && m_State == kShown && m_Instance) {
    m_Instance->m_Result = kMsgBoxClosed;
    Close();
  }
  return true;
}

void cGUIMsgBoxLayerBase::OnGestureEvent(GUI::sGestureData& event) {
  if (m_Instance && m_State == kShown) {
    ConvertToCamera(event, m_Scene);
    m_TouchHandler.OnGesture(event);
  }
  // Marked after the buttons have seen the gesture, since they skip one that is already consumed.
  event.m_Flags |= GUI::sGestureData::kConsumed;
}

// First step of an animated change: the window plays its way out, IsReadyForOrientationChange
// reports false until that has ended, and ChangeOrientation brings the window in again on the new
// movie. Without AnimateOrientationChange nothing plays and the layer is ready at once.
void cGUIMsgBoxLayerBase::PrepareForOrientationChange() {
  if (!m_SupportOrientationChange || !m_AnimateOrientationChange || !m_Movie || !m_Movie->IsShown()) return;
  InvertInToOut(m_Anim);
}

bool cGUIMsgBoxLayerBase::IsReadyForOrientationChange() const {
  if (m_SupportOrientationChange && m_AnimateOrientationChange && m_Movie && m_Movie->IsShown()) {
    return !IsPlaying(m_Anim);
  }
  return true;
}

void cGUIMsgBoxLayerBase::ChangeOrientation(s32 orientation) {
  // A hidden box needs nothing here, since ActivateInstance selects the movie and camera for the
  // current orientation when it next opens.
  if (!m_Movie || !m_Movie->IsShown() || !m_SupportOrientationChange) return;
  if (SetupMovie(orientation)) {
    m_Movie->Show();
    SetupNodes();
    if (cGameGUIRVAnim* anim = AnimOf(m_Anim)) {
      const s32 in = ClipOf(anim, "in");
      if (in >= 0) {
        anim->ActivateClip(in);
        anim->SetPlaying(m_AnimateOrientationChange);
        // Without animation the "in" clip is put at its end, so the window stands fully open
        // straight away.
        if (!m_AnimateOrientationChange) anim->SetTime(anim->GetClipEnd());
      }
    }
    if (m_Window.IsValid()) m_Window.InvalidateWorldMatrix();
  }
  // The nodes may belong to another movie now, with no text or buttons set for this request, so
  // both are filled in again. This also runs when the movie stayed the same.
  SetupMsgBox(false);
  SetRenderCamera(orientation);
}

void cGUIMsgBoxLayerBase::OnResolutionChanged() {
  if (m_Movie && m_Movie->IsShown()) SetRenderCamera(GUI::gGUI.GetOrientation());
}

void cGUIMsgBoxLayerBase::PreRender() {
  if (m_Movie && m_Movie->IsShown()) m_Movie->Process(GUI::gGUI.GetFrameTime());
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (Rv::GraphicsContext* context = holder ? holder->GetGraphicsContext() : nullptr) m_Scene.updateOn(*context);
}

void cGUIMsgBoxLayerBase::Render() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (Rv::Graphics* graphics = holder ? holder->GetGraphics() : nullptr) m_Scene.render(*graphics, Rv::RenderFlags{});
}

void cGUIMsgBoxLayerBase::OnRender(s32 flags) {
  if ((flags & QOMRenderFlags::kPassAfterPost) && m_Movie && m_Movie->IsShown()) Render();
}

// --- cGUIMsgBoxLayer

cGUIMsgBoxLayer::cGUIMsgBoxLayer() { m_HandlerInterface.SetLayer(this); }

cGUIMsgBoxLayer::~cGUIMsgBoxLayer() {
  // The interface object is a member and goes away with the layer, so the handler, if there is
  // one, is told first.
  if (cGUIMsgBoxHandler* handler = PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek()) {
    handler->OnInterfaceDestroyed(&m_HandlerInterface);
  }
}

void cGUIMsgBoxLayer::SetButtonTextureA(const Rv::PureString& file) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  std::unique_ptr<cGUIRVTexture>& slot = m_Textures[holder && holder->IsXOSwitch() ? 1 : 0];
  slot = std::make_unique<cGUIRVTexture>();
  slot->Create(file, false);
}

void cGUIMsgBoxLayer::SetButtonTextureB(const Rv::PureString& file) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  std::unique_ptr<cGUIRVTexture>& slot = m_Textures[holder && holder->IsXOSwitch() ? 0 : 1];
  slot = std::make_unique<cGUIRVTexture>();
  slot->Create(file, false);
}

void cGUIMsgBoxLayer::Destroy() {
  // The handler is told before the base class drops the request and the movies, while the layer is
  // still whole.
  if (cGUIMsgBoxHandler* handler = PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek()) {
    handler->OnInterfaceDestroyed(&m_HandlerInterface);
  }
  for (cGUIMsgBoxButton& button : m_Buttons) {
    button.Deactivate();
    button.SetupNodes(Rv::SharedPointer<cGUIRVMovie>(), Name(""));
  }
  m_Textures[0].reset();
  m_Textures[1].reset();
  cGUIMsgBoxLayerBase::Destroy();
}

void cGUIMsgBoxLayer::Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) {
  cGUIMsgBoxLayerBase::Initialize(repository, graphics);
  for (cGUIMsgBoxButton& button : m_Buttons) {
    button.AddTo(&m_TouchHandler);
    button.SetTarget(&m_TouchTarget);
  }
}

void cGUIMsgBoxLayer::PostInitialize() {
  // Buttons get a null layout when navigation is off, which sends their touch focus down the
  // direct path in OnTouchEnter and OnTouchLeave.
  for (cGUIMsgBoxButton& button : m_Buttons) button.SetNavigationLayout(m_AllowNavigation ? &m_Navigation : nullptr);
  cGUIMsgBoxLayerBase::PostInitialize();
}

void cGUIMsgBoxLayer::SetupNodes() {
  for (s32 i = 0; i < m_Buttons.count(); ++i) {
    Rv::EmbeddedString<32> path;
    path.format(Name("Root.Window.Button0%n"), i);
    m_Buttons[i].SetupNodes(m_Movie, path.view());
  }
  cGUIMsgBoxLayerBase::SetupNodes();
}

void cGUIMsgBoxLayer::Process(f32 dt) {
  for (cGUIMsgBoxButton& button : m_Buttons) button.Update(dt);
  cGUIMsgBoxLayerBase::Process(dt);
}

// The layer does not choose the layout itself: it calls the request, whose type either calls back
// into SetupMsgBoxText and SetupMsgBoxButtons below or writes to the node directly. Storing the
// revision here is what stops Process from repeating the set-up on every call.
void cGUIMsgBoxLayer::SetupMsgBox(bool first) {
  if (m_ButtonLine.IsValid()) m_ButtonLine.Hide();
  if (!m_Instance) return;
  m_Revision = m_Instance->m_Revision;
  m_Instance->SetupMsgBoxText(this, m_Msg, first);
  m_Instance->SetupMsgBoxButtons(this, m_Buttons, first);
}

void cGUIMsgBoxLayer::HideMsgBox() {
  for (cGUIMsgBoxButton& button : m_Buttons) button.Hide();
  cGUIMsgBoxLayerBase::HideMsgBox();
}

void cGUIMsgBoxLayer::SetupMsgBoxText(cGUIDefaultMsgBoxInstance* instance) {
  cRenderableTextObject* text = m_Msg.AsText();
  const cGUIRVTextNode* node = TextNodeOf(m_Msg);
  if (!text || !node || !instance) return;
  // The largest size is the node's font size without its fraction, so 18.5 goes in as 18;
  // kMinTextSize is the lower limit.
  text->SetScaleText(instance->m_Text, GUI::cGUITextCreator::eAlign(node->m_VAlign),
                     GUI::cGUITextCreator::eAlign(node->m_HAlign), f32(s32(node->m_FontSize)), kMinTextSize, 1.0f);
  text->SetAlpha(1.0f);
}

void cGUIMsgBoxLayer::SetupMsgBoxButtons(cGUIDefaultMsgBoxInstance* instance, bool) {
  const s32 n = instance ? instance->GetButtonCount() : 0;
  for (s32 i = 0; i < n; ++i) {
    m_Buttons[i].Show();
    const cGUIDefaultMsgBoxInstance::sButton& entry = instance->GetButton(i);
    m_Buttons[i].Set(entry.m_KeyCode, nullptr, entry.m_TextKey.view(), i, n);
  }
  // Hides the buttons the request does not use: with one entry that is button 1, with none both.
  // It has to come before the focus test below, because Hide clears m_Focused and a hidden button
  // must not count as the focused one.
  for (s32 i = m_Buttons.count() - 1; i >= n; --i) m_Buttons[i].Hide();
  if (!m_AllowNavigation) return;
  if (n >= 2) {
    // For two buttons the pairs are (0, 1) and, through the remainder, (1, 0), so the row closes
    // into a ring.
    for (s32 i = 0; i < n; ++i) m_Navigation.SetHLink(&m_Buttons[i].GetNavNode(), &m_Buttons[(i + 1) % n].GetNavNode());
  }
  for (s32 i = 0; i < n; ++i) {
    // A focused button keeps its focus when the text or buttons are merely refreshed.
    if (m_Buttons[i].IsFocused()) return;
  }
  // The layout can still hold a button whose own flag was reset by SetupNodes or Hide, so its
  // focus is cleared before the first button is chosen.
  m_Navigation.SetFocused(nullptr);
  if (n >= 1) m_Navigation.SetFocused(&m_Buttons[0].GetNavNode());
}

void cGUIMsgBoxLayer::Answer(s32 index, s32 sound) {
  // Needs a held request; OnButtonEvent has checked for one before it calls this.
  m_Instance->m_Result = s8(index);
  PlaySound(sound);
  Close();
}

// Reached through the touch target with the button's id, which Set made the entry's key code. It
// does not go through Answer because ClickWithSound has already played the sound. If two entries
// share a code, the first one wins.
void cGUIMsgBoxLayer::OnClicked(s32 keyCode) {
  auto* instance = dynamic_cast<cGUIDefaultMsgBoxInstance*>(m_Instance.Get());
  if (!instance || m_State != kShown) return;
  for (s32 i = 0; i < instance->GetButtonCount(); ++i) {
    if (instance->GetButton(i).m_KeyCode == keyCode) {
      instance->m_Result = s8(i);
      Close();
      return;
    }
  }
}

bool cGUIMsgBoxLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  auto* instance = dynamic_cast<cGUIDefaultMsgBoxInstance*>(m_Instance.Get());
  if (!instance || m_State != kShown) return true;
  // Navigation gets the event first; the entries' own codes are compared just for events it does
  // not take. The result is true on every path, so a modal box lets no button event through.
  if (m_AllowNavigation && m_Navigation.OnButtonEvent(event)) return true;
  if (event.m_Kind != GUI::sButtonEventData::kPressed || m_State != kShown) return true;
  const s32 n = instance->GetButtonCount();
  for (s32 i = 0; i < n; ++i) {
    if (instance->GetButton(i).m_KeyCode == event.m_Button) {
      Answer(i, cGUISFX::kButtonPress);
      return true;
    }
  }
  // Reached when no entry has this code itself. With two buttons the result is 1, with one it is
  // 0, and with none the press does nothing.
  if (event.m_Button == 12 && n > 0) Answer(n - 1, cGUISFX::kFailed);
  return true;
}
