/*
 * Loads a movie into a private scene, hangs a back and a filter button on its nodes and passes
 * their events to two delegates. SetMovie has to come before Initialize, which creates the buttons
 * and registers them for touch; PostInitialize then connects the group's events. In a frame,
 * Process advances touch handling and the group, PreRender advances the movie and the scene, and
 * OnRender draws. The button class with a second node selects that node's clip before calling its
 * base handler and lets it run when the state becomes kAnimating.
 */
#include "QOM_GUI/Components/WIIUBackButtonLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/QOMRenderFlags.h"

#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/scene/Animation.h"

GUI_REGISTER(cDoubleAnimatedButton, "cDoubleAnimatedButton") {}

GUI_REGISTER(cWIIUBackButtonLayer, "cWIIUBackButtonLayer") {
  r.Setter("Movie", &Self::SetMovie);
  r.Interface<cQOMGUIFlaggedRenderableLayerInterface>();
}

namespace {

Rv::PureString Name(const char* text) { return Rv::PureString(text); }

}  // namespace

// --- The button with a second animation.

cDoubleAnimatedButton::cDoubleAnimatedButton(GUI::cGUIComponentGroup* group,
                                             const Rv::SharedPointer<cGUIRVMovie>& movie,
                                             const Rv::PureString& buttonNode, const Rv::PureString& animNode, s32 id,
                                             f32 appearDelay)
    : cButtonSetButton(group, movie, buttonNode, id, appearDelay) {
  m_SecondName.set(animNode);
}

void cDoubleAnimatedButton::SetupNodes() {
  cButtonSetButton::SetupNodes();
  // Dropping the old handle first means that a movie without the node leaves it invalid;
  // SecondAnim then returns null and the second animation is skipped everywhere.
  m_Second.Invalidate();
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  cGUIRVMovieNode* node = movie ? movie->GetNode(m_SecondName.view()) : nullptr;
  // A node of another type at that path counts as missing and is logged; without a movie nothing
  // is bound and nothing is logged.
  if (node && dynamic_cast<cGUIRVAnimNode*>(node)) {
    m_Second.Set(movie, node);
  } else if (movie) {
    GUI::log_gui.write(Rv::logError, "button '%n': no animation node '%n'; only its own animation plays",
                       GetNodePath(), m_SecondName.view());
  }
}

cGameGUIRVAnim* cDoubleAnimatedButton::SecondAnim() const { return m_Second.IsValid() ? m_Second.AsAnim() : nullptr; }

// Selects the clip but leaves it stopped, so it waits until ChangeState sees kAnimating. A clip
// name that is not found changes nothing, and the clip that was active before stays active.
void cDoubleAnimatedButton::Prepare(const char* clip) {
  cGameGUIRVAnim* anim = SecondAnim();
  if (!anim || !anim->GetAnimation()) return;
  const s32 index = anim->GetAnimation()->findClipIndexByName(Name(clip));
  if (index < 0) return;
  anim->ActivateClip(index);
  anim->SetPlaying(false);
}

void cDoubleAnimatedButton::OnActivate() {
  // The clip is chosen before the base handler, because a state change made in there would
  // otherwise start whichever clip was active last.
  Prepare("in");
  cButtonSetButton::OnActivate();
}

void cDoubleAnimatedButton::OnDeactivate() {
  Prepare("out");
  cButtonSetButton::OnDeactivate();
}

void cDoubleAnimatedButton::Update(f32 dt) {
  cButtonSetButton::Update(dt);
  cGameGUIRVAnim* anim = SecondAnim();
  // The flag is only raised here, after the base update, so a busy state from the base is kept and
  // the second animation can prolong it.
  if (anim && anim->IsPlaying()) SetFlag(kBusy, true);
}

void cDoubleAnimatedButton::ChangeState(s32 state) {
  // Only kAnimating starts the second clip; another state is stored and leaves a running clip
  // alone.
  if (state == kAnimating) {
    if (cGameGUIRVAnim* anim = SecondAnim()) anim->SetPlaying(true);
  }
  m_State = state;
}

// --- The layer.

cWIIUBackButtonLayer::~cWIIUBackButtonLayer() = default;

void cWIIUBackButtonLayer::SetMovie(const Rv::PureString& file) {
  m_Movie = Rv::SharedPointer<cGUIRVMovie>(new cGUIRVMovie(file));
}

// The presence of the animation node decides the class. m_Movie is read without a test, so this
// may run only after the movie has been initialized. The layer stores no pointer to the result;
// GetButton finds it in the group by id.
cButtonSetButton* cWIIUBackButtonLayer::MakeButton(const char* name, s32 id) {
  Rv::EmbeddedString<64> anim, button;
  anim.format(Name("Root.%nAnim"), Name(name));
  if (m_Movie->GetNode(anim.view())) {
    button.format(Name("Root.%n.Button"), Name(name));
    return new cDoubleAnimatedButton(&m_Group, m_Movie, button.view(), anim.view(), id, kAppearDelay);
  }
  button.format(Name("Root.%n"), Name(name));
  return new cButtonSetButton(&m_Group, m_Movie, button.view(), id, kAppearDelay);
}

void cWIIUBackButtonLayer::Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) {
  if (!m_Movie || !m_Movie->Initialize(repository, graphics, &m_Scene)) {
    GUI::log_gui.write(Rv::logError, "layer \"%n\": no movie can be loaded; the layer has no buttons",
                       GetLayerName());
    // With the pointer null, the later tests of m_Movie turn hiding, pre-rendering and rendering
    // into no-ops, while the group simply stays empty.
    m_Movie = nullptr;
    return;
  }
  // The elements of a braced list are evaluated from left to right, so the back button is created
  // before the filter button.
  for (cButtonSetButton* button : {MakeButton("BackButton", kBack), MakeButton("FilterButton", kFilter)}) {
    button->SetFlag(GUI::cGUIComponent::kEnabled | cGUIButtonComponent::kClickSound, false);
  }
  m_Group.Initialize();
  for (s32 i = 0; i < m_Group.GetComponentCount(); ++i) {
    if (auto* component = dynamic_cast<cBasicNavComponent*>(m_Group.GetComponentByIndex(i))) {
      component->AddTo(&m_TouchHandler);
    }
  }
}

void cWIIUBackButtonLayer::PostInitialize() {
  m_Shown = false;
  m_Group.PostInitialize();
  // The delegate holds this object's address, so the layer must stay where it is once the group
  // can send events.
  m_Group.SetEventDelegate(
      GUI::cGUIComponentGroup::EventDelegate::create<cWIIUBackButtonLayer, &cWIIUBackButtonLayer::OnComponentEvent>(
          this));
  if (m_Movie) m_Movie->PostInitialize();
}

void cWIIUBackButtonLayer::HideMovie() {
  // Process comes here in each frame in which the group is idle; the IsShown test keeps it from
  // hiding a hidden movie again.
  if (m_Movie && m_Movie->IsShown()) m_Movie->Hide();
}

void cWIIUBackButtonLayer::Destroy() {
  // The components work on the movie's nodes, so the group is ended before the movie is hidden and
  // the layer's reference is dropped.
  m_Group.Deactivated();
  HideMovie();
  m_Movie = nullptr;
}

void cWIIUBackButtonLayer::Process(f32 dt) {
  m_TouchHandler.Update(dt);
  m_Group.Update(dt);
  // As long as a component is processing the layer stays up. After that it puts itself away, and
  // the cleared m_Shown makes the touch and gesture handlers ignore input.
  if (m_Group.IsProcessing()) return;
  m_Group.Deactivated();
  HideMovie();
  m_Shown = false;
}

void cWIIUBackButtonLayer::PreRender() {
  if (!m_Movie || !m_Movie->IsShown()) return;
  // The movie moves first, so that the scene update below already includes this frame's changes.
  m_Movie->Process(GUI::gGUI.GetFrameTime());
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (Rv::GraphicsContext* context = holder ? holder->GetGraphicsContext() : nullptr) m_Scene.updateOn(*context);
}

void cWIIUBackButtonLayer::OnRender(s32 flags) {
  const s32 secondaryAfterPost =
      QOMRenderFlags::kPassAfterPost | QOMRenderFlags::kPassSecondary | QOMRenderFlags::kSceneSecondary;
  // All three bits must be set. A pass with only two of them compares unequal and draws nothing,
  // whereas a plain test for nonzero would let it through.
  if ((flags & secondaryAfterPost) != secondaryAfterPost || !m_Movie || !m_Movie->IsShown()) return;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (Rv::Graphics* graphics = holder ? holder->GetGraphics() : nullptr) m_Scene.render(*graphics, Rv::RenderFlags{});
}

bool cWIIUBackButtonLayer::IsActive() const { return m_Shown || m_Group.IsProcessing(); }

bool cWIIUBackButtonLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  if (!m_Shown) return false;
  // The buttons live in the layer's own scene, so the touch is converted to that scene before the
  // handler tests it.
  GUI::cGUIInput::ConvertTouchToScene(event, &m_Scene);
  return m_TouchHandler.OnTouch(event);
}

void cWIIUBackButtonLayer::OnGestureEvent(GUI::sGestureData& event) {
  if (!m_Shown) return;
  GUI::cGUIInput::ConvertTouchToScene(event, &m_Scene);
  m_TouchHandler.OnGesture(event);
}

void cWIIUBackButtonLayer::OnComponentEvent(s32 event, s32 id) {
  if (id == kFilter) {
    if (m_Filter.isBound()) m_Filter(event, kFilter);
  } else if (id == kBack) {
    if (m_Back.isBound()) m_Back(event, kBack);
  }
}

cButtonSetButton* cWIIUBackButtonLayer::GetButton(s32 id) const {
  return dynamic_cast<cButtonSetButton*>(m_Group.GetComponent(id));
}
