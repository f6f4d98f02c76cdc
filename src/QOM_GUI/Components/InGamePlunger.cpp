/*
 * Turns a finger's pull on a touch zone into the launch value of the played table's GUI controller
 * record, for one zone computed from the display size and another drawn by a movie. PostInitialize
 * collects the table's launch objects into m_Entries, and each Update of an active plunger then
 * follows game start and end, keeps m_Current on an enabled launcher and passes the touch through
 * ProcessPlunger to SetPlungerPressure. The two kinds share this path and replace how the zone is
 * shown and measured. m_Engaged marks a pull in progress, and m_HintState drives a help picture
 * that ends with the first pull.
 */
#include "QOM_GUI/Components/InGamePlunger.h"

#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNode.h"
#include "GUI/GUITouchHandler.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/Controller.h"
#include "Game/TableInfo.h"
#include "QOM_GUI/Components/QOMPlayedTables.h"
#include "Runtime/ControllerInterface.h"
#include "Runtime/VTTable.h"
#include "Table/PlayTable.h"

#include "rv/Matrix.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cSimplePlungerTouchArea, "cSimplePlungerTouchArea") {}

GUI_REGISTER(cInGamePlungerBase, "cInGamePlungerBase") {
  r.InterfaceCall<GUI::cGUITouchInputHandler, &Self::GetTouchInterface>();
}

GUI_REGISTER(cSimpleInGamePlunger, "cSimpleInGamePlunger") {}

GUI_REGISTER(cInGamePlunger, "cInGamePlunger") {}

namespace {

// The default zone: the lower three quarters of one half of the screen.
constexpr f32 kDefaultY = 0.25f;
constexpr f32 kDefaultWidth = 0.5f;
constexpr f32 kDefaultHeight = 0.75f;

// Zero when there is no parameter holder, which gives the simple zone no size.
s32 DisplayWidth() {
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  return params ? params->GetDisplayWidth() : 0;
}

s32 DisplayHeight() {
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  return params ? params->GetDisplayHeight() : 0;
}

// An unbound node gives null, which callers take as having no animation to play.
cGameGUIRVAnim* AnimOf(const cGUIRVMovieNodeOwner& owner) { return owner.IsValid() ? owner.AsAnim() : nullptr; }

// The owner is cleared first, so a movie lacking the name leaves it unbound instead of still
// holding the node of an earlier binding.
void Bind(cGUIRVMovieNodeOwner& owner, const cGUIRVMovieNodeOwner& parent, const char* name) {
  owner.Invalidate();
  if (!parent.IsValid()) return;
  if (cGUIRVMovieNode* child = parent.GetNodeByName(Rv::PureString(name))) owner.Set(parent.GetMovie(), child);
}

}  // namespace

// --- The simple zone.

void cSimplePlungerTouchArea::OnGesture(GUI::sGestureData& event) {
  cGUISimpleTouchArea::OnGesture(event);
  // The base handler has run by now, so this test sees the state it leaves. The flipper on the
  // pull's side is let go at the very start of the gesture, ahead of the clearing in the next
  // Update.
  if (event.m_Type == GUI::sGestureData::kStart && IsProcessing() && event.m_TouchId == m_CapturedTouch && m_Plunger) {
    m_Plunger->ClearFlipperInput();
  }
}

// --- The base.

cInGamePlungerBase::cInGamePlungerBase(GUI::cGUIComponentGroup* group, s32 id, bool secondTable)
    : cBasicGUIComponent(group, id), m_SecondTable(secondTable) {}

GUI::cGUITouchInputHandler* cInGamePlungerBase::GetTouchInterface() { return m_Area; }

bool cInGamePlungerBase::GameRunning() const { return m_Host && m_Host->gameRunning(); }

void cInGamePlungerBase::PostInitialize() {
  m_Engine = QOMGui::playedTable(m_SecondTable ? 1 : 0);
  m_Host = m_Engine ? m_Engine->GetHost() : nullptr;
  // Starting from false makes the first active Update report a game that is already running
  // through OnGameStarted.
  m_GameRunning = false;
  m_Current = kNoEntry;
  m_HintState = kHintNotShown;
  InitPlungers();
  SetupNodes();
}

void cInGamePlungerBase::InitPlungers() {
  m_Entries.removeAll();
  // m_Current indexes m_Entries, so it has to be reset whenever the list is emptied or
  // CheckPlungers could read past the end.
  m_Current = kNoEntry;
  if (!m_Engine) return;
  const TableInfo* info = m_Host ? m_Host->info() : nullptr;
  VTTypeManager::Iterator it = m_Engine->GetTypeManager().GetIterator(Rv::PureString("VTControllerInterfaceBase"));
  VTTarget* target = nullptr;
  while (it.GetNext(target)) {
    auto* object = dynamic_cast<VTControllerInterfaceBase*>(target);
    if (!object) continue;
    const Rv::PureString name = object->GetName();
    // An object counts when it declares itself a launcher or when its name contains
    // kLaunchControlName.
    if (!object->IsLauncher() && name.firstIndexOf(Rv::PureString(kLaunchControlName)) < 0) continue;
    // At most 255 entries: the index 255 means none.
    if (m_Entries.count() >= s32(kNoEntry)) break;
    sPlungerEntry entry;
    entry.object = object;
    bool placed = false;
    // The first line whose name is a prefix of the object's name wins, so order matters: a line
    // "Plunger" placed before "Plunger2" would take both objects.
    for (s32 i = 0; info && i < info->plungerCount && !placed; ++i) {
      const TableInfo::Plunger& line = info->plungers[i];
      if (!name.startsWith(Rv::PureString(line.name, line.nameLength))) continue;
      entry.x = line.values[0];
      entry.y = line.values[1];
      entry.width = line.values[2];
      entry.height = line.values[3];
      // The side follows the zone's left edge; an x of exactly 0.5 counts as right.
      entry.side = entry.x < 0.5f ? kSideLeft : kSideRight;
      placed = true;
    }
    // Without a matching line the launcher gets half the screen: the left half for kLauncherLeft,
    // the right half for every other mode.
    if (!placed) {
      const bool left = *object->GetLauncherMode() == VTControllerInterfaceBase::kLauncherLeft;
      entry.x = left ? 0.0f : 0.5f;
      entry.side = left ? kSideLeft : kSideRight;
      entry.y = kDefaultY;
      entry.width = kDefaultWidth;
      entry.height = kDefaultHeight;
    }
    m_Entries.add(entry);
  }
  m_Current = kNoEntry;
}

// Returns true when the choice changed, including a change to none. The current launcher is kept
// while it stays enabled, even if one earlier in the list becomes enabled, so a pull in progress
// does not jump to another zone.
bool cInGamePlungerBase::CheckPlungers() {
  if (m_Current != kNoEntry && m_Entries[m_Current].object->IsEnabled()) return false;
  for (s32 i = 0; i < m_Entries.count(); ++i) {
    if (m_Entries[i].object->IsEnabled()) {
      m_Current = u8(i);
      return true;
    }
  }
  const bool had = m_Current != kNoEntry;
  m_Current = kNoEntry;
  return had;
}

void cInGamePlungerBase::Activate() {
  if (IsActive()) return;
  SetFlag(kActive, true);
  m_Engaged = false;
  // Forgetting the launcher makes the next CheckPlungers report an enabled one as a change, and
  // that is what turns the touch area back on.
  m_Current = kNoEntry;
  m_Side = kSideNone;
  DeactivatePlunger(true);
  // A hint interrupted by a deactivation resumes here if a game is running; otherwise it ends for
  // good.
  ActivateHelperIfNeeded(false);
  SetPlungerAnim(0.0f);
}

// Clearing the flag stops Update, while the hint's picture stays until Deactivated hides it.
void cInGamePlungerBase::Deactivate() { SetFlag(kActive, false); }

void cInGamePlungerBase::Deactivated() {
  SetFlag(kActive, false);
  DeactivateHelperIfNeeded(false);
}

// Clears one flipper only, on the side where the zone lies, so the other hand can still play
// during a pull. With no side set it does nothing.
void cInGamePlungerBase::ClearFlipperInput() {
  Controller::Node& record = controller.guiNode(m_SecondTable ? 1 : 0);
  if (m_Side == kSideLeft) {
    record.m_leftButton = 0;
    record.m_leftPressure = 0.0f;
  } else if (m_Side == kSideRight) {
    record.m_rightButton = 0;
    record.m_rightPressure = 0.0f;
  }
}

void cInGamePlungerBase::Update(f32) {
  if (!IsActive()) return;
  const bool running = GameRunning();
  if (running != m_GameRunning) {
    m_GameRunning = running;
    if (running) {
      OnGameStarted();
    } else {
      OnGameEnd();
    }
  }
  // Launchers are looked for only while a game runs, so after the game ends m_Current keeps its
  // last value.
  if (m_GameRunning && CheckPlungers()) {
    if (m_Current == kNoEntry) {
      DeactivatePlunger(false);
    } else {
      ActivatePlunger(false);
    }
  }
  // Read after the launcher switch above, because switching drops the touch and ends the pull.
  const bool following = m_Area && m_Area->IsProcessing();
  if (m_Current == kNoEntry) {
    if (following) {
      m_Area->InvalidateTouch();
      m_Engaged = false;
    }
    SetPlungerAnim(0.0f);
  } else {
    if (m_Engaged && following) {
      ProcessPlunger();
    } else if (m_Engaged) {
      // The touch has ended, so the pull goes back to zero once. With m_Engaged then false, later
      // frames without a touch leave the launch value alone.
      Controller::Node& record = controller.guiNode(m_SecondTable ? 1 : 0);
      record.m_launchValue = 0.0f;
      record.m_launchSource = Controller::kLaunchAnalog;
      m_Engaged = false;
      SetPlungerAnim(0.0f);
    } else if (following) {
      ProcessPlunger();
    }
    // Repeated every frame, so that holding the pull does not also hold up the flipper on that
    // side.
    if (m_Engaged || (m_Area && m_Area->IsProcessing())) ClearFlipperInput();
  }
  ProcessHelper();
}

// The pull is measured from where the finger landed, not from the top of the zone, so touching
// down gives zero. With a start at 0.4 and the finger now at 0.7, the room is 0.6 and the pressure
// 0.3 / 0.6 = 0.5.
void cInGamePlungerBase::ProcessPlunger() {
  if (!m_Area) return;
  const f32 y = m_Area->GetValue().y;
  if (!m_Engaged) {
    m_Engaged = true;
    m_PullStart = y;
    SetPlungerPressure(0.0f);
    return;
  }
  // A pull that starts on the bottom edge has no way to go.
  const f32 room = 1.0f - m_PullStart;
  SetPlungerPressure(room > 0.0f ? (y - m_PullStart) / room : 0.0f);
}

void cInGamePlungerBase::SetPlungerPressure(f32 pressure) {
  // A drag above the start point gives a negative pull, which the table's
  // launcher must not get: the value is held to 0..1.
  const f32 p = std::isnan(pressure) ? 0.0f : std::clamp(pressure, 0.0f, 1.0f);
  Controller::Node& record = controller.guiNode(m_SecondTable ? 1 : 0);
  record.m_launchValue = p;
  record.m_launchSource = Controller::kLaunchAnalog;
  // A pull beyond kDigitalLaunch also presses the button; a shorter one leaves the button as it
  // was.
  if (p > kDigitalLaunch) record.m_launchButton = 1;
  SetPlungerAnim(p);
}

// Takes the pull as a fraction of the whole animation. Length over rate gives seconds: 60 frames
// at 30 a second and t = 0.5 set the time to 1.0. The rate test also keeps a zero rate out of the
// division.
void cInGamePlungerBase::SetPlungerAnim(f32 t) {
  cGameGUIRVAnim* anim = AnimOf(m_Anim);
  const Rv::Fp::Animation* animation = anim ? anim->GetAnimation() : nullptr;
  if (!animation || !(animation->rate() > 0.0f)) return;
  anim->SetTime(t * animation->length() / animation->rate());
}

void cInGamePlungerBase::ActivatePlunger(bool) {
  if (m_Area) {
    m_Area->InvalidateTouch();
    m_Area->Activate();
  }
  m_Engaged = false;
}

// Dropping m_Engaged along with the touch makes the next pull take a fresh start point.
void cInGamePlungerBase::DeactivatePlunger(bool) {
  if (m_Area) {
    m_Area->InvalidateTouch();
    m_Area->Deactivate();
  }
  m_Engaged = false;
}

// --- The hint.

void cInGamePlungerBase::SetHelperNode(const cGUIRVMovieNodeOwner& node) {
  // Unbinding all three nodes makes the other hint methods do nothing.
  if (!node.IsValid()) {
    m_HelperNode.Invalidate();
    m_HelperAnim.Invalidate();
    m_HelperRoot.Invalidate();
    return;
  }
  m_HelperNode.Set(node.GetMovie(), node.GetNode());
  Bind(m_HelperAnim, m_HelperNode, "Anim");
  Bind(m_HelperRoot, m_HelperNode, "Root");
  m_HelperNode.GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
}

// Restarts the looping clip of a hint that is under way in a running game, and in other cases
// hides it. The state moves only forward, to kHintShowing and then kHintDone, so the hint comes
// once per PostInitialize.
void cInGamePlungerBase::ActivateHelperIfNeeded(bool) {
  if (!m_HelperNode.IsValid()) return;
  cGameGUIRVAnim* anim = AnimOf(m_HelperAnim);
  if (GameRunning() && (m_HintState == kHintStarting || m_HintState == kHintShowing)) {
    m_HelperNode.Show();
    if (anim) {
      anim->ActivateClip(0);
      anim->SetLoop(true);
      anim->SetPlaying(true);
    }
    m_HintState = kHintShowing;
    return;
  }
  m_HelperNode.Hide();
  // A hint that was showing ends in its clip's end pose, which shows
  // nothing: the hint's node is made visible again every frame, so a clip
  // stopped where it stood would leave the picture on screen for good.
  if (m_HintState == kHintStarting || m_HintState == kHintShowing) {
    FinishHelperAnim();
  } else if (anim) {
    anim->SetPlaying(false);
  }
  // A hint that was never shown keeps its state, so it can still appear later.
  if (m_HintState != kHintNotShown) m_HintState = kHintDone;
}

void cInGamePlungerBase::FinishHelperAnim() {
  cGameGUIRVAnim* anim = AnimOf(m_HelperAnim);
  if (!anim) return;
  // The clip is chosen first so that GetClipEnd answers for clip 0.
  anim->ActivateClip(0);
  anim->SetTime(anim->GetClipEnd());
  anim->SetPlaying(false);
}

// Without immediate only the picture is hidden and the state stays, so a later activation can
// resume the hint. With it, a hint under way is finished for good.
void cInGamePlungerBase::DeactivateHelperIfNeeded(bool immediate) {
  if (!m_HelperNode.IsValid()) return;
  if (!immediate) {
    if (m_HelperRoot.IsValid()) m_HelperRoot.Hide();
    return;
  }
  if (m_HintState == kHintStarting || m_HintState == kHintShowing) {
    FinishHelperAnim();
    m_HintState = kHintDone;
  } else if (m_HelperRoot.IsValid()) {
    m_HelperRoot.Hide();
  }
}

void cInGamePlungerBase::ProcessHelper() {
  if (!m_HelperNode.IsValid()) return;
  if (auto* root = dynamic_cast<Rv::Fp::Transformable*>(m_HelperRoot.IsValid() ? m_HelperRoot.AsSpace() : nullptr)) {
    // Turned into the GUI camera's view and placed by the display's size.
    const f32 w = f32(DisplayWidth());
    const f32 h = f32(DisplayHeight());
    Rv::Matrix_float local;
    // The last row is the translation: half the display in units of a hundred pixels, so 1920 by
    // 1080 gives (0, -5.4, -9.6). The rows above send local x to -z, y to -x and z to y.
    const f32 rows[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, -h / 200.0f, -w / 200.0f, 1};
    for (s32 i = 0; i < 16; ++i) local[i] = rows[i];
    // Also undoes the hiding done by DeactivateHelperIfNeeded once the plunger is active again.
    root->setVisible(true);
    root->setMatrix(local);
  }
  cGameGUIRVAnim* anim = AnimOf(m_HelperAnim);
  switch (m_HintState) {
    case kHintNotShown:
      // The hint waits for a running game with an enabled launcher that nobody is pulling yet.
      if (GameRunning() && m_Current != kNoEntry && !m_Engaged) {
        m_HintState = kHintStarting;
        ActivateHelperIfNeeded(true);
      }
      break;
    case kHintStarting:
      if (m_Engaged && m_Current == kNoEntry) {
        DeactivateHelperIfNeeded(true);
      } else if (!anim || !anim->IsPlaying()) {
        if (anim) {
          anim->ActivateClip(0);
          anim->SetLoop(true);
          anim->SetPlaying(true);
        }
        m_HintState = kHintShowing;
      }
      break;
    case kHintShowing:
      // The first pull ends the hint, and so does the launcher becoming disabled.
      if (m_Engaged || m_Current == kNoEntry) DeactivateHelperIfNeeded(true);
      break;
    default:
      break;
  }
}

// --- The simple kind.

cSimpleInGamePlunger::cSimpleInGamePlunger(GUI::cGUIComponentGroup* group, s32 id, bool secondTable)
    : cInGamePlungerBase(group, id, secondTable) {
  m_TouchArea.SetPlunger(this);
  // Points into this object, so a plain copy would drive the touch area of the original.
  m_Area = &m_TouchArea;
}

void cSimpleInGamePlunger::Activate() {
  if (IsActive()) return;
  // Noted before activation so that the first Update does not take the present orientation for a
  // change.
  m_Orientation = controller.node(m_SecondTable ? 1 : 0).m_orientation;
  cInGamePlungerBase::Activate();
}

void cSimpleInGamePlunger::Update(f32 dt) {
  const s32 orientation = controller.node(m_SecondTable ? 1 : 0).m_orientation;
  if (orientation != m_Orientation) {
    m_Orientation = orientation;
    // The zone is held in pixels, so a turned display needs it computed again from the new width
    // and height.
    if (IsActive()) ActivatePlunger(true);
  }
  cInGamePlungerBase::Update(dt);
}

void cSimpleInGamePlunger::OnResolutionChanged() {
  if (IsActive()) ActivatePlunger(true);
}

// Also serves to lay the zone out again, which drops a pull in progress. With no launcher chosen
// it only switches the area off.
void cSimpleInGamePlunger::ActivatePlunger(bool) {
  m_TouchArea.InvalidateTouch();
  m_Engaged = false;
  if (m_Current == kNoEntry) {
    m_TouchArea.Deactivate();
    return;
  }
  m_TouchArea.Activate();
  const sPlungerEntry& entry = m_Entries[m_Current];
  // ClearFlipperInput depends on this side.
  m_Side = entry.side;
  const f32 w = f32(DisplayWidth());
  const f32 h = f32(DisplayHeight());
  // The entry holds fractions of the display. The default right zone on a 1000 by 800 display
  // becomes x 500, y 200, width 500 and height 600.
  m_TouchArea.Init(s32(w * entry.x), s32(h * entry.y), s32(w * entry.width), s32(h * entry.height),
                   cGUITouchAreaBase::kFilterAny, cGUITouchAreaBase::kTypePosition);
}

// --- The drawn kind.

cInGamePlunger::cInGamePlunger() { m_Area = &m_PullArea; }

cInGamePlunger::cInGamePlunger(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                               const Rv::PureString& path, s32 id)
    : cInGamePlungerBase(group, movie, path, id) {
  m_Area = &m_PullArea;
}

void cInGamePlunger::PostInitialize() {
  m_Visibility = 0;
  m_TapToStart = true;
  cInGamePlungerBase::PostInitialize();
}

void cInGamePlunger::SetupNodes() {
  m_Anim.Invalidate();
  m_VisibilityAnim.Invalidate();
  m_PlungerArea.Invalidate();
  m_AreaNode.Invalidate();
  if (!m_Node.IsValid()) return;
  Bind(m_Anim, m_Node, "Anim");
  Bind(m_VisibilityAnim, m_Node, "VisibilityAnim");
  Bind(m_PlungerArea, m_Node, "PlungerArea");
  Bind(m_AreaNode, m_Node, "Area");
  Rv::SharedPointer<cGUIRVMovie> movie = m_Node.GetMovie();
  m_PullArea.Init(movie, m_AreaNode.GetNode(), cGUITouchAreaBase::kFilterAny, cGUITouchAreaBase::kTypePoint);
  // Stays hidden until ActivatePlunger shows it for an enabled launcher.
  m_Node.Hide();
  m_Node.GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
}

// Does not go through the base's Activate, so it sets the flag and resets the pull itself.
void cInGamePlunger::Activate() {
  if (IsActive()) return;
  SetFlag(kActive, true);
  m_Current = kNoEntry;
  m_Engaged = false;
  if (!GameRunning() && m_TapToStart) m_StartTap.Activate();
  // Claiming to be shown is deliberate: HidePlunger returns early on kHidden, and without this the
  // hidden pose would not be applied by the call below.
  m_Visibility = kShown;
  DeactivatePlunger(true);
  SetPlungerAnim(0.0f);
}

void cInGamePlunger::Deactivate() {
  m_StartTap.Deactivate();
  cInGamePlungerBase::Deactivate();
}

void cInGamePlunger::Deactivated() {
  m_StartTap.Deactivate();
  // Hidden without animation, since Update no longer runs to see the clip finish.
  if (m_Node.IsValid() && m_Node.GetNode()->IsVisible()) HidePlunger(true);
  SetFlag(kActive, false);
  DeactivateHelperIfNeeded(false);
}

void cInGamePlunger::Update(f32 dt) {
  cInGamePlungerBase::Update(dt);
  const cGameGUIRVAnim* anim = AnimOf(m_VisibilityAnim);
  const bool finished = !anim || !anim->IsPlaying();
  // The pull area opens only once the appearing clip has ended, so a plunger still coming into
  // view cannot be pulled.
  if (m_Visibility == kAppearing && finished) {
    m_PullArea.Activate();
    m_Visibility = kShown;
  } else if (m_Visibility == kDisappearing && finished) {
    m_Visibility = kHidden;
    // The node is hidden only now, so that the disappearing clip can be seen to its end.
    if (m_Node.IsValid()) m_Node.Hide();
  }
}

// Unlike the base's relative pull, this one is absolute: the finger's place along "PlungerArea" is
// the pressure. The touch point goes from the "Area" node's space to world space and from there
// into the space of "PlungerArea".
void cInGamePlunger::ProcessPlunger() {
  m_Engaged = true;
  const cGUIRVRectangleAreaNode* area = m_AreaNode.IsValid() ? m_AreaNode.AsArea() : nullptr;
  const cGUIRVRectangleAreaNode* pull = m_PlungerArea.IsValid() ? m_PlungerArea.AsArea() : nullptr;
  const Rv::Fp::Transformable_MaxRectangle* from = area ? area->GetRectangle() : nullptr;
  const Rv::Fp::Transformable_MaxRectangle* to = pull ? pull->GetRectangle() : nullptr;
  // A non-null rectangle in "to" implies a non-null "pull", so the height can be read here. A
  // height that is not positive must not reach the division below.
  if (!from || !to || !(pull->GetHeight() > 0.0f)) {
    SetPlungerPressure(0.0f);
    return;
  }
  // Both world matrices are brought up to date before they are read below, as the animations may
  // have moved the nodes.
  m_AreaNode.GetNode()->ValidateWorldMatrix();
  m_PlungerArea.GetNode()->ValidateWorldMatrix();
  const Rv::Point2_float& point = m_PullArea.GetValue();
  const Rv::Point3_float world = from->getWorldMatrix().transformPoint(Rv::Point3_float(point.x, point.y, 0.0f));
  Rv::Matrix_float inverse;
  to->getWorldMatrix().getInverse(inverse);
  const Rv::Point3_float local = inverse.transformPoint(world);
  const f32 v = local.y / pull->GetHeight();
  f32 pressure = 0.0f;
  // v runs from -0.5 to 0.5 over the strip. With height 2 and local y 0.5, v is 0.25 and p is
  // 0.75. Below kRestEnd the pull snaps to 0, above kFullStart to 1, and a point beyond either end
  // of the strip gives 0.
  if (std::fabs(v) <= 0.5f) {
    const f32 p = v + 0.5f;
    pressure = p < kRestEnd ? 0.0f : p > kFullStart ? 1.0f : p;
  }
  SetPlungerPressure(pressure);
}

void cInGamePlunger::ActivatePlunger(bool immediate) {
  m_Engaged = false;
  m_PullArea.InvalidateTouch();
  // Shown before the clip starts, which would otherwise play on a hidden node.
  if (m_Node.IsValid()) m_Node.Show();
  ShowPlunger(immediate);
}

void cInGamePlunger::DeactivatePlunger(bool immediate) {
  m_Engaged = false;
  m_PullArea.InvalidateTouch();
  // Closed at once, although the plunger may stay in view until its clip ends.
  m_PullArea.Deactivate();
  HidePlunger(immediate);
}

// Jumps to the end of a clip without playing it: the end of clip 1 is the shown pose, the end of
// clip 0 the hidden one.
void cInGamePlunger::SetVisibilityPose(s32 clip) {
  cGameGUIRVAnim* anim = AnimOf(m_VisibilityAnim);
  if (!anim) return;
  anim->ActivateClip(clip);
  anim->SetTime(anim->GetClipEnd());
  anim->SetPlaying(false);
  if (m_Node.IsValid()) m_Node.GetNode()->ValidateWorldMatrix();
}

void cInGamePlunger::ShowPlunger(bool immediate) {
  // Repeated calls do not restart a running clip; a plunger that is disappearing is turned back.
  if (m_Visibility == kAppearing || m_Visibility == kShown) return;
  cGameGUIRVAnim* anim = AnimOf(m_VisibilityAnim);
  if (anim && !immediate) {
    anim->InvertClip(0, 1);
    anim->SetPlaying(true);
    m_Visibility = kAppearing;
    return;
  }
  // Also taken when the movie has no visibility animation, so the plunger works without one.
  SetVisibilityPose(1);
  m_PullArea.Activate();
  m_Visibility = kShown;
}

void cInGamePlunger::HidePlunger(bool immediate) {
  // An immediate hide may cut short a clip that is already disappearing; a normal one lets it go
  // on.
  if (m_Visibility == kHidden || (m_Visibility == kDisappearing && !immediate)) return;
  cGameGUIRVAnim* anim = AnimOf(m_VisibilityAnim);
  if (anim && !immediate) {
    anim->InvertClip(1, 0);
    anim->SetPlaying(true);
    m_Visibility = kDisappearing;
    return;
  }
  SetVisibilityPose(0);
  if (m_Node.IsValid()) m_Node.Hide();
  m_Visibility = kHidden;
}

// The start tap counts only between games; Update calls this and OnGameEnd once at each change.
void cInGamePlunger::OnGameStarted() { m_StartTap.Deactivate(); }

void cInGamePlunger::OnGameEnd() {
  if (m_TapToStart) m_StartTap.Activate();
}

// Sends a full pull together with a button press. The pressed bit is added with OR, so other bits
// already set in the record survive.
void cInGamePlunger::PressLaunch() {
  Controller::Node& record = controller.guiNode(m_SecondTable ? 1 : 0);
  record.m_pressed |= Controller::kLaunchBit;
  record.m_launchValue = 1.0f;
  record.m_launchSource = Controller::kLaunchAnalog;
  record.m_launchButton = 1;
}

// --- The start tap.

bool cInGamePlunger::cStartTap::Live() const { return m_Owner->IsActive() && !m_Owner->GameRunning(); }

bool cInGamePlunger::cStartTap::OnTouchEvent(GUI::sTouchEventData& event) {
  // Returning false leaves the touch to other handlers during a game.
  if (!Live()) return false;
  return GUI::cGUITouchInputHandler::OnTouchEvent(event);
}

bool cInGamePlunger::cStartTap::CheckTouch(const GUI::sTouchEventData& event) const {
  const cGUIRVMovieNodeOwner& area = m_Owner->m_AreaNode;
  // The result is a fraction of the touch segment, so a value below 1 means the area is hit within
  // it.
  return area.IsValid() && area.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.0f;
}

void cInGamePlunger::cStartTap::OnGesture(GUI::sGestureData& event) {
  if (!Live() || !IsTouchOver(event.m_TouchId)) return;
  // Each gesture over the area is consumed, but the launch waits for one that ends it. Flick and
  // scroll ends count too, so a finger that slid a little still starts the game.
  event.m_Flags |= GUI::sGestureData::kConsumed;
  if (event.m_Type == GUI::sGestureData::kTap || event.m_Type == GUI::sGestureData::kFlickEnd ||
      event.m_Type == GUI::sGestureData::kScrollEnd) {
    m_Owner->PressLaunch();
  }
}

void cInGamePlunger::cStartTap::AddTo(GUI::cGUITouchHandler* handler) {
  if (!handler) return;
  // The handler is given pointers to members of the plunger, so the plunger must outlive their use
  // there.
  handler->AddEventHandler(this);
  handler->AddEventHandler(&m_Owner->m_PullArea);
}
