/*
 * Runs the bar of shortcut buttons as a state machine that Process moves on. Activate, Deactivate
 * and ChangeButtons mainly set the state and the borrowed set; showing the movie, building the
 * buttons and the final hide happen in Process. SetupButtons copies what it built into m_Shown,
 * against which ChangeButtons checks whether a rebuild is needed. A button's event comes back
 * through OnComponentEvent, which turns the entry's index into its button code for the set's
 * delegate. A rotation hides the bar, keeps the set and activates the bar again with the movie of
 * the new orientation.
 */
#include "QOM_GUI/Components/ButtonLayer.h"

#include "GUI/GUI.h"
#include "GUI/GUIInput.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/Layout/GUIAreaLayoutComponent.h"
#include "GUI/Layout/GUILayoutContainer.h"
#include "GUI/RTISystem/ConfigSerializer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "QOM_GUI/Components/GUIShortcutButton.h"
#include "QOM_GUI/Components/PauseMenuObject.h"
#include "QOM_GUI/Components/QOMGUIParamHolder.h"

#include "rv/Config.h"
#include "rv/EmbeddedString.h"
#include "rv/scene/Animation.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

GUI_REGISTER(cButtonLayer, "cButtonLayer") {
  GUI_PROP(SupportOrientationChange);
  GUI_PROP(UseDynamicArea);
  GUI_PROP(Padding);
  r.Setter("LandscapeMovie", &Self::SetLandscapeMovie);
  r.Setter("PortraitMovie", &Self::SetPortraitMovie);
  r.Setter("Movie", &Self::SetMovie);
}

namespace {

const Rv::PureString kAnim("Root.Anim");
const Rv::PureString kBackground("Root.ButtonBackground");
const Rv::PureString kArea("Root.ButtonSet.Area");

// A whole decimal number of the text, or false.
bool ParseInt(const Rv::PureString& text, s32& value) {
  // from_chars stops at the first character that does not fit the number, so the end is compared
  // too: "12" passes, "3x" and an empty text fail. The value may have been written even when the
  // result is false.
  const char* end = text.data() + text.length();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && text.length() > 0;
}

}  // namespace

// Leaves m_Count alone: the caller sets it, and entries at or past it are not shown. A caption of
// the full 64 bytes has no terminating zero, so m_CaptionLength has to go with it.
void cButtonLayer::cButtonSet::SetEntry(s32 i, s8 button, const Rv::PureString& caption, bool touch, bool noIcon) {
  if (i < 0 || i >= kButtonCount) return;
  sEntry& entry = m_Entries[i];
  entry.m_Button = button;
  entry.m_Touch = touch ? 1 : 0;
  entry.m_NoIcon = noIcon ? 1 : 0;
  entry.m_CaptionLength = std::min(caption.length(), kCaptionCapacity);
  std::memset(entry.m_Caption, 0, sizeof(entry.m_Caption));
  std::memcpy(entry.m_Caption, caption.data(), size_t(entry.m_CaptionLength));
}

cButtonLayer::cButtonLayer() = default;

cButtonLayer::~cButtonLayer() = default;

cGUIRVTexture* cButtonLayer::GetSlotTexture(s32 slot) const {
  return slot >= 0 && slot < kSlotCount ? m_SlotTextures[slot].get() : nullptr;
}

void cButtonLayer::SetLandscapeMovie(const Rv::PureString& name) { m_Landscape = new cGUIRVMovie(name); }

void cButtonLayer::SetPortraitMovie(const Rv::PureString& name) { m_Portrait = new cGUIRVMovie(name); }

void cButtonLayer::SetMovie(const Rv::PureString& name) {
  m_Current = new cGUIRVMovie(name);
  // Tells Initialize to keep this movie; without it m_Current becomes the landscape movie.
  m_MovieGiven = true;
}

void cButtonLayer::SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) {
  if (node.name != Rv::PureString("Buttons")) return;
  // The slots are emptied first, so a second list replaces the earlier one instead of mixing with
  // it.
  for (s32 slot = 0; slot < kSlotCount; ++slot) {
    m_SlotTextures[slot].reset();
    m_SlotSizes[slot] = 0;
  }
  const Rv::ConfigValue& list = node.value;
  const auto text = [serializer](const Rv::ConfigValue& value) {
    return serializer ? serializer->GetValueText(value) : value.string();
  };
  for (s32 i = 0; i < list.count(); ++i) {
    const Rv::Config* element = list[i].structure();
    if (!element) continue;
    const Rv::ConfigValue* button = (*element)["Button"];
    s32 slot = -1;
    if (!button || !ParseInt(text(*button), slot) || slot < 0 || slot >= kSlotCount) {
      GUI::log_gui.write(Rv::logError, "button layer '%n': Buttons: entry %n has no Button of 0 to 7 (\"%n\"); it is skipped",
                         GetLayerName(), i, button ? text(*button) : Rv::PureString(""));
      continue;
    }
    // Texture and Size are each optional. When two entries name the same slot, the later one
    // replaces just what it gives.
    if (const Rv::ConfigValue* texture = (*element)["Texture"]) {
      m_SlotTextures[slot] = std::make_unique<cGUIRVTexture>();
      m_SlotTextures[slot]->Create(text(*texture), true);
    }
    if (const Rv::ConfigValue* size = (*element)["Size"]) m_SlotSizes[slot] = text(*size).asFloat();
  }
}

void cButtonLayer::Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) {
  cQOMGUIParamHolder* holder = cQOMGUIParamHolder::Get();
  m_Scene = holder ? &holder->GetMenuScene() : nullptr;
  if (m_Landscape) m_Landscape->Initialize(repository, graphics, m_Scene);
  if (m_Portrait) m_Portrait->Initialize(repository, graphics, m_Scene);
  if (m_MovieGiven && m_Current) {
    m_Current->Initialize(repository, graphics, m_Scene);
  } else {
    m_Current = m_Landscape;
  }
  for (s32 i = 0; i < kButtonCount; ++i) {
    Rv::EmbeddedString<64> path;
    // Paths count from 1 and component ids from 0: entry 0 is "Root.ButtonSet.Button1" with id 0.
    // OnComponentEvent relies on the id being the entry's index.
    path.format(Rv::PureString("Root.ButtonSet.Button%n"), i + 1);
    m_Buttons[i] = new cGUIShortcutButton(&m_Group, m_Current, path.view(), i);
  }
  auto* param = new GUI::cGUILayoutParam();
  param->m_Weight = 1.0f;
  m_Layout = new GUI::cGUILayoutLinear();
  m_Layout->m_Params = param;
  m_Layout->m_Orientation = 0;
  m_Layout->m_VAlign = 1;
  m_Layout->m_HAlign = 1;
  m_Layout->m_Padding = m_Padding;
  m_Layout->m_FillParent = false;
  m_AreaLayout = new cGUIAreaLayoutComponent(&m_Group, m_Current, kArea, kAreaId, m_Layout);
  m_AreaLayout->SetFlag(GUI::cGUIComponent::kEnabled, false);
  m_Group.Initialize();
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  if (params && params->IsXOSwitch()) {
    // Picture and size trade places together. The entries keep their codes: code 0 then shows the
    // icon configured for slot 1 but still reports 0.
    std::swap(m_SlotTextures[0], m_SlotTextures[1]);
    std::swap(m_SlotSizes[0], m_SlotSizes[1]);
  }
}

void cButtonLayer::Upload(Rv::UploadRepository& repository) {
  for (const std::unique_ptr<cGUIRVTexture>& texture : m_SlotTextures) {
    if (texture) texture->Upload(repository);
  }
}

void cButtonLayer::PostInitialize() {
  m_State = kHidden;
  for (const std::unique_ptr<cGUIRVTexture>& texture : m_SlotTextures) {
    if (texture) texture->Upload();
  }
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  m_Orientation = params ? params->GetOrientation() : 0;
  if (m_SupportOrientationChange) {
    if (m_Landscape) m_Landscape->PostInitialize();
    if (m_Portrait) m_Portrait->PostInitialize();
  } else if (m_Current) {
    m_Current->PostInitialize();
  }
  m_Group.PostInitialize();
  m_Set = nullptr;
  m_Group.SetEventDelegate(
      GUI::cGUIComponentGroup::EventDelegate::create<cButtonLayer, &cButtonLayer::OnComponentEvent>(this));
  SetupNodes();
}

// The owners refer to nodes of m_Current, so this has to run again when that movie changes, as
// OnOrientationChanged does.
void cButtonLayer::SetupNodes() {
  m_Anim.Set(m_Current, kAnim);
  m_Background.Set(m_Current, kBackground);
  m_Area.Set(m_Current, kArea);
}

void cButtonLayer::OnOrientationChanged() {
  if (!m_Current) return;
  SetupNodes();
  for (s32 i = 0; i < m_Group.GetComponentCount(); ++i) {
    auto* component = dynamic_cast<cBasicGUIComponent*>(m_Group.GetComponentByIndex(i));
    if (component && component->AutoHandleMovieChange()) component->SetMovie(m_Current);
  }
}

bool cButtonLayer::MovieShown() const { return m_Current && m_Current->IsShown(); }

void cButtonLayer::PlayClip(const char* name) {
  cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  if (!anim || !anim->GetAnimation()) return;
  const s32 clip = anim->GetAnimation()->findClipIndexByName(Rv::PureString(name));
  if (clip < 0) return;
  anim->ActivateClip(clip);
  // A looping clip would not stop, and kShowing and kHiding wait for the stop.
  anim->SetLoop(false);
  anim->SetPlaying(true);
}

bool cButtonLayer::AnimStopped() const {
  const cGameGUIRVAnim* anim = m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr;
  return !anim || !anim->IsPlaying();
}

s32 cButtonLayer::SetCount() const { return m_Set ? std::clamp(m_Set->m_Count, 0, s32(kButtonCount)) : 0; }

// Acts only from kHidden, so a call while "out" still plays has no effect. It shows nothing
// itself; the next Process that finds no rotation pending does.
void cButtonLayer::Activate(u32) {
  // The bar is the menus' own: over a table (while its pause menu is the
  // one a player sees) the screens' asks leave it hidden, so that it never
  // draws into the table's frame.
  if (m_State != kHidden || cGUIPauseMenuObject::GetPosted()) return;
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  m_Orientation = params ? params->GetOrientation() : 0;
  if (m_SupportOrientationChange) {
    const Rv::SharedPointer<cGUIRVMovie>& wanted =
        (m_Orientation == 1 || m_Orientation == 3) ? m_Portrait : m_Landscape;
    // Also true after BeReadyForOrientationChangeNow, which sets m_Current to null; the nodes and
    // components are then bound anew.
    if (wanted != m_Current) {
      if (MovieShown()) m_Current->Hide();
      m_Current = wanted;
      OnOrientationChanged();
    }
  }
  m_State = m_Current ? kWaiting : kActiveNoMovie;
}

void cButtonLayer::Deactivate(u32) {
  if (m_State == kHidden || m_State == kHiding) return;
  // A bar still in kWaiting has no shown movie either, so it goes back to kHidden through state 6
  // without an "out" clip.
  if (m_State == kActiveNoMovie || !MovieShown()) {
    m_State = kDeactivatedNoMovie;
    return;
  }
  m_Group.Deactivate();
  PlayClip("out");
  m_State = kHiding;
}

void cButtonLayer::Finish() {
  m_State = kHidden;
  // A rotation keeps the set for the reactivation; the flag stays until
  // the root's orientation change reaches the layer.
  if (!m_OrientationChangePending) m_Set = nullptr;
}

void cButtonLayer::Process(f32 dt) {
  if (MovieShown()) {
    m_Current->Process(dt);
    m_Group.Update(dt);
  }
  switch (m_State) {
    case kWaiting: {
      if (GUI::gGUI.IsOrientationChangePending()) break;
      m_State = kShowing;
      m_Current->Show();
      // The group is taken down, the buttons are filled, the root's world matrix is made valid,
      // and only then is the group activated.
      m_Group.Deactivated();
      SetupButtons();
      PlayClip("in");
      if (cGUIRVMovieNode* root = m_Current->GetRoot()) {
        if (cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(root)) model->InvalidateWorldMatrix();
        root->ValidateWorldMatrix();
      }
      m_Group.Activate();
      break;
    }
    case kShowing:
      if (AnimStopped()) m_State = kShown;
      break;
    case kRebuilding:
      // Waits until the group has finished deactivating, then builds from m_Set, so a set handed
      // over meanwhile is the one shown. The movie stays up and no clip plays.
      if (!m_Group.IsProcessing()) {
        m_Group.Deactivated();
        SetupButtons();
        m_Group.Activate();
        m_State = kShown;
      }
      break;
    case kDeactivatedNoMovie:
      Finish();
      break;
    case kHiding:
      if (AnimStopped()) {
        m_Group.Deactivated();
        m_Current->Hide();
        Finish();
      }
      break;
    default:
      break;
  }
}

void cButtonLayer::SetupButtons() {
  // Emptied first so that buttons of the earlier set no longer get touches; the ones with m_Touch
  // are added again below.
  m_TouchHandler.Clear();
  m_ShownCount = 0;
  if (m_Background.IsValid()) m_Background.Hide();
  if (!m_Set) return;
  m_Layout->m_Objects.removeAll();
  const s32 count = SetCount();
  for (s32 i = 0; i < count; ++i) {
    const cButtonSet::sEntry& entry = m_Set->m_Entries[i];
    // A copy, not a pointer: the screen may alter its set in place and pass it again, and
    // SameAsShown has to notice.
    sShown& shown = m_Shown[m_ShownCount++];
    shown.m_Button = entry.m_Button;
    shown.m_CaptionLength = std::clamp(entry.m_CaptionLength, 0, s32(kCaptionCapacity));
    std::memcpy(shown.m_Caption, entry.m_Caption, sizeof(shown.m_Caption));
    // A code that is no slot shows no icon.
    cGUIRVTexture* icon = entry.m_NoIcon ? nullptr : GetSlotTexture(entry.m_Button);
    cGUIShortcutButton* button = m_Buttons[i];
    button->Setup(icon, Rv::PureString(entry.m_Caption, shown.m_CaptionLength), GetSlotSize(entry.m_Button),
                  entry.m_Touch != 0);
    m_Layout->AddObject(&button->GetLayoutObject());
    if (!button->IsActive()) button->Activate();
    if (entry.m_Touch) button->AddTo(&m_TouchHandler);
  }
  // Comes after the shown buttons are in the row and before the background reads the row's
  // measured size.
  m_AreaLayout->Activate();
  if (m_Background.IsValid()) {
    m_Background.Show();
    const GUI::sGUILayoutSize& measured = m_Layout->GetMeasuredSize();
    // Half the measured width, at 100 layout units to one unit of the border. A row of 400 by 60
    // gives w = 2 and h = 0.3: the inner edge runs from -2 to 2 across, the outer from -2.3 to
    // 2.3, and the outer height from -0.4 to 0.4.
    const f32 w = f32(measured.width) / 200.0f;
    const f32 h = f32(measured.height) / 200.0f;
    m_Background.SetBorder(m_Background.GetNode(), {-0.3f - w, -0.1f - h}, {-w, -h}, {w, h}, {w + 0.3f, h + 0.1f}, 0);
  }
}

// Count, codes and captions are compared in order. The count and lengths are clamped as in
// SetupButtons, so a set of 6 matches its four shown entries and does not cause a rebuild each
// time.
bool cButtonLayer::SameAsShown(const cButtonSet& set) const {
  const s32 count = std::clamp(set.m_Count, 0, s32(kButtonCount));
  if (count != m_ShownCount) return false;
  for (s32 i = 0; i < count; ++i) {
    const cButtonSet::sEntry& entry = set.m_Entries[i];
    const sShown& shown = m_Shown[i];
    const s32 length = std::clamp(entry.m_CaptionLength, 0, s32(kCaptionCapacity));
    if (entry.m_Button != shown.m_Button || length != shown.m_CaptionLength ||
        std::memcmp(entry.m_Caption, shown.m_Caption, size_t(length)) != 0) {
      return false;
    }
  }
  return true;
}

void cButtonLayer::ChangeButtons(cButtonSet& set, cGUIRVMovieNodeOwner* area) {
  // Taken over even when nothing has to be rebuilt, as the events then go to the new set's
  // delegate.
  m_Set = &set;
  if (set.m_Count > kButtonCount) {
    GUI::log_gui.write(Rv::logWarning, "button layer '%n': a set of %n buttons; the first %n are shown",
                       GetLayerName(), set.m_Count, kButtonCount);
  }
  if (m_UseDynamicArea && m_AreaLayout) {
    m_AreaLayout->SetArea(area && area->IsValid() ? *area : m_Area);
  }
  // In the other states storing the set is enough: kWaiting and kRebuilding build from m_Set
  // later.
  if (m_State != kShowing && m_State != kShown) return;
  if (SameAsShown(set)) return;
  m_Group.Deactivate();
  m_State = kRebuilding;
}

void cButtonLayer::OnComponentEvent(s32 event, s32 index) {
  // The area layout shares the group, but its id of 128 is past the last entry. For an entry at
  // index 1 with button code 5 the delegate gets 5, not 1.
  if (!m_Set || index < 0 || index >= SetCount() || !m_Set->m_Delegate.isBound()) return;
  m_Set->m_Delegate(event, m_Set->m_Entries[index].m_Button);
}

bool cButtonLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  GUI::cGUIInput::ConvertTouchToScene(event, m_Scene);
  // Outside kShown the buttons may be moving or about to be rebuilt, so touches pass by.
  if (m_State != kShown) return false;
  return m_TouchHandler.OnTouch(event);
}

void cButtonLayer::OnGestureEvent(GUI::sGestureData& event) {
  GUI::cGUIInput::ConvertTouchToScene(event, m_Scene);
  if (m_State == kShown) m_TouchHandler.OnGesture(event);
}

void cButtonLayer::PrepareForOrientationChange() {
  if (m_State == kHidden || !m_SupportOrientationChange) return;
  // Finish keeps the set only while this flag is up, so it is raised before the hide begins. A
  // hidden bar gets no flag, as there is nothing to bring back.
  m_OrientationChangePending = true;
  Deactivate(0);
}

bool cButtonLayer::IsReadyForOrientationChange() const {
  return !m_SupportOrientationChange || m_State == kHidden;
}

// Does not wait for "out": the movie goes at once, but the set and the pending flag stay for
// ChangeOrientation.
void cButtonLayer::BeReadyForOrientationChangeNow() {
  if (!m_SupportOrientationChange) return;
  if (MovieShown()) {
    m_Group.Deactivated();
    m_Current->Hide();
  }
  m_Current = nullptr;
  m_State = kHidden;
}

// The argument is not used: Activate asks the param holder for the orientation. A set still held
// means that the bar is to come back.
void cButtonLayer::ChangeOrientation(s32) {
  if (!m_SupportOrientationChange) return;
  m_OrientationChangePending = false;
  if (m_Set) Activate(0);
}

void cButtonLayer::Destroy() {
  if (MovieShown()) m_Current->Hide();
  m_Current = nullptr;
  m_Set = nullptr;
  for (std::unique_ptr<cGUIRVTexture>& texture : m_SlotTextures) texture.reset();
}
