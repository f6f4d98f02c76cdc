/*
 * Builds and runs a grid of table icons: which table each cell shows, which icons are selected,
 * and how they animate. CreateMatrix collects the visible tables from gTableInfoHolder and asks
 * the layout creator for a grid; CreateLayout then places the icons and gives each one its table.
 * Icons report focus and presses to cTableCollectionComponent::OnComponentEvent, which turns them
 * into a selection of one icon or a whole group and calls OnSelect or OnDeselect back on the
 * icons. Each icon plays those changes as a small state machine stepped by Refresh.
 * CreateIconComponents has to run before PostInitialize and Activate, because both work on the
 * icons that exist by then.
 */
#include "QOM_GUI/Components/TableCollection.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUITouchHandler.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Components/GUISFX.h"

#include "rv/EmbeddedString.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Animation.h"
#include "rv/scene/ParticleEmitter.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cCollectionIconComponent, "cCollectionIconComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}
GUI_REGISTER(cTableCollectionComponent, "cTableCollectionComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}

namespace {

Rv::PureString Name(const char* text) { return Rv::PureString(text); }

// Silent when the GUI has no parameter holder, since the holder is what plays the sound.
void PlayStep() {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    holder->PlaySFX(gGUISFX.GetSfx(cGUISFX::kButtonNavigate2));
  }
}

// Two decimals, toward zero.
f32 Cut(f32 v) { return std::trunc(v * 100.0f) / 100.0f; }

}  // namespace

// Gives -1 when the animation is missing; TableMenuJumpToEnd and TableMenuPlay ignore a negative
// clip, so the result can be passed on unchecked.
s32 TableMenuClip(cGameGUIRVAnim* anim, const char* name) {
  if (!anim || !anim->GetAnimation()) return -1;
  return anim->GetAnimation()->findClipIndexByName(Name(name));
}

// Puts the animation in the final pose of a clip without showing the movement: the clip is
// activated, its time set to the end, and playback stopped.
void TableMenuJumpToEnd(cGameGUIRVAnim* anim, s32 clip) {
  if (!anim || clip < 0 || clip >= anim->GetClipCount()) return;
  anim->ActivateClip(clip);
  anim->SetTime(anim->GetClipEnd());
  anim->SetPlaying(false);
}

// Does nothing for a null animation or a clip out of range, so callers can pass the result of a
// failed lookup or cast.
void TableMenuPlay(cGameGUIRVAnim* anim, s32 clip, bool loop) {
  if (!anim || clip < 0 || clip >= anim->GetClipCount()) return;
  anim->ActivateClip(clip);
  anim->SetLoop(loop);
  anim->SetPlaying(true);
}

// An unbound area, or a node without a rectangle, yields a default matrix, so navigation code can
// ask before the movie's nodes are bound.
Rv::Matrix_float TableMenuAreaMatrix(const cGUIRVMovieNodeOwner& area) {
  const cGUIRVRectangleAreaNode* node = area.IsValid() ? area.AsArea() : nullptr;
  if (node && node->GetRectangle()) return node->GetRectangle()->getWorldMatrix();
  return Rv::Matrix_float();
}

Rv::Vector2_float TableMenuAreaSize(const cGUIRVMovieNodeOwner& area) {
  const cGUIRVRectangleAreaNode* node = area.IsValid() ? area.AsArea() : nullptr;
  return node ? Rv::Vector2_float{node->GetWidth(), node->GetHeight()} : Rv::Vector2_float{};
}

// The first node of that name anywhere below node (depth first).
cGUIRVMovieNode* TableMenuFindBelow(cGUIRVMovieNode* node, const Rv::PureString& name) {
  if (!node) return nullptr;
  for (s32 i = 0; i < node->GetNodeCount(); ++i) {
    cGUIRVMovieNode* child = node->GetNodeAt(i);
    // The name is tested on the child before the search goes below it, so a parent wins over its
    // own descendants of the same name. The starting node itself is not tested.
    if (child->GetName() == name) return child;
    if (cGUIRVMovieNode* found = TableMenuFindBelow(child, name)) return found;
  }
  return nullptr;
}

// The nearest model node at or above target in the tree under node (owner:
// the nearest one above node), or null when target is not below node.
cGUIRVModelNode* TableMenuModelOwning(cGUIRVMovieNode* node, const cGUIRVMovieNode* target, cGUIRVModelNode* owner) {
  if (!node) return nullptr;
  // owner is passed by value, so a model found in one branch does not leak into its siblings. A
  // target that is itself a model node becomes its own owner.
  if (cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(node)) owner = model;
  if (node == target) return owner;
  for (s32 i = 0; i < node->GetNodeCount(); ++i) {
    if (cGUIRVModelNode* found = TableMenuModelOwning(node->GetNodeAt(i), target, owner)) return found;
  }
  return nullptr;
}

// --- The icon.

cCollectionIconComponent::cCollectionIconComponent(GUI::cGUIComponentGroup* group,
                                                   const Rv::SharedPointer<cGUIRVMovie>& movie, s32 id)
    : cBasicNavComponent(group, movie, movie ? movie->GetRoot() : nullptr, id) {
  SetFlag(kEnabled, false);
}

// Maps a node name to the member that holds it, through a table of member pointers. A name outside
// the table falls back to m_Icon, so each name SetupNodes binds needs a row here, or its node
// would replace the icon's.
cGUIRVMovieNodeOwner& cCollectionIconComponent::Node(const char* name) {
  struct Entry {
    const char* name;
    cGUIRVMovieNodeOwner cCollectionIconComponent::*owner;
  };
  static constexpr Entry kNodes[] = {
      {"Icon", &cCollectionIconComponent::m_Icon},
      {"Anim", &cCollectionIconComponent::m_Anim},
      {"Area", &cCollectionIconComponent::m_Area},
      {"FlashAnim", &cCollectionIconComponent::m_FlashAnim},
      {"Selection", &cCollectionIconComponent::m_Selection},
      {"PackSelection", &cCollectionIconComponent::m_PackSelection},
      {"Particle", &cCollectionIconComponent::m_Particle},
      {"Flash", &cCollectionIconComponent::m_Flash},
      {"Background", &cCollectionIconComponent::m_Background},
      {"DarkenPlane", &cCollectionIconComponent::m_DarkenPlane},
      {"Border", &cCollectionIconComponent::m_Border},
      {"UpdateIcon", &cCollectionIconComponent::m_UpdateIcon},
      {"UpdateAnim", &cCollectionIconComponent::m_UpdateAnim},
      {"TournamentIcon", &cCollectionIconComponent::m_TournamentIcon},
      {"FirstPlaceIcon", &cCollectionIconComponent::m_FirstPlaceIcon},
      {"StatusAnim", &cCollectionIconComponent::m_StatusAnim},
      {"Status", &cCollectionIconComponent::m_Status},
  };
  for (const Entry& e : kNodes) {
    if (Rv::PureString(e.name) == Rv::PureString(name)) return this->*e.owner;
  }
  return m_Icon;
}

// Binds the members to nodes of this icon's own movie. A node that is not found leaves its owner
// invalid, which the later code tests with IsValid, so an icon movie may leave out optional parts.
void cCollectionIconComponent::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  const auto bind = [&](cGUIRVMovieNodeOwner& owner, const Rv::PureString& name) {
    // "Icon", "Anim" and "Area" are the root's own; the rest may be anywhere.
    const bool own = name == Name("Icon") || name == Name("Anim") || name == Name("Area");
    cGUIRVMovieNode* node = own ? (m_Node.IsValid() ? m_Node.GetNodeByName(name) : nullptr)
                                : TableMenuFindBelow(m_Node.GetNode(), name);
    if (node) {
      owner.Set(movie, node);
    } else {
      owner.Invalidate();
    }
  };
  static const char* const kNames[] = {"Icon",       "Anim",       "Area",        "FlashAnim",      "Selection",
                                       "PackSelection", "Particle", "Flash",       "Background",     "DarkenPlane",
                                       "Border",     "UpdateIcon", "UpdateAnim",  "TournamentIcon", "FirstPlaceIcon",
                                       "StatusAnim", "Status"};
  for (const char* name : kNames) bind(Node(name), Name(name));
  // These three are reported as missing but do not stop the setup; Area(), Anim() and ShowTable
  // check for them again before use.
  if (!m_Icon.IsValid() || !m_Anim.IsValid() || !m_Area.IsValid()) {
    GUI::log_gui.write(Rv::logError, "table icon: the movie '%n' lacks Root.Icon, Root.Anim or Root.Area",
                       movie ? movie->GetPath() : Name(""));
  }
  m_TrophyCount = 0;
  for (s32 i = 0; i < kMaxTrophies; ++i) {
    Rv::EmbeddedString<16> name;
    name.format(Name("Trophy0%n"), i + 1);
    cGUIRVMovieNode* node = TableMenuFindBelow(m_Node.GetNode(), name.view());
    // The search stops at the first missing number, so slots 0 to m_TrophyCount - 1 are bound
    // without gaps. With Trophy01, Trophy02 and Trophy04 in the movie, the count is 2 and Trophy04
    // is not used.
    if (!node) break;
    m_Trophies[i].Set(movie, node);
    node->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
    ++m_TrophyCount;
  }
  // The badges are shown and hidden by the icon alone.
  for (cGUIRVMovieNodeOwner* badge : {&m_Selection, &m_PackSelection, &m_Particle, &m_DarkenPlane, &m_UpdateIcon,
                                      &m_TournamentIcon, &m_FirstPlaceIcon, &m_Status}) {
    if (badge->IsValid()) badge->GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
  }
}

// The movie is initialised before the base component. Zeroed stamps mark the achievement and
// leaderboard data as not yet read.
void cCollectionIconComponent::PostInitialize() {
  if (m_Node.GetMovie()) m_Node.GetMovie()->PostInitialize();
  cBasicNavComponent::PostInitialize();
  m_AchiStamp = 0;
  m_LBStamp = 0;
  m_CanFlash = true;
}

cGUIRVRectangleAreaNode* cCollectionIconComponent::Area() const { return m_Area.IsValid() ? m_Area.AsArea() : nullptr; }
cGameGUIRVAnim* cCollectionIconComponent::Anim() const { return m_Anim.IsValid() ? m_Anim.AsAnim() : nullptr; }

// Null when the space node is missing or draws something other than a particle emitter;
// SetParticles then skips the reset.
Rv::Fp::ParticleEmitter* cCollectionIconComponent::Particle() const {
  Rv::Fp::Space* space = m_Particle.IsValid() ? m_Particle.AsSpace() : nullptr;
  return space ? dynamic_cast<Rv::Fp::ParticleEmitter*>(space->renderable()) : nullptr;
}

bool cCollectionIconComponent::IsTrophyShown(s32 i) const {
  // The range check comes first, because slots from m_TrophyCount upward have no node to ask.
  return i >= 0 && i < m_TrophyCount && m_Trophies[i].GetNode()->IsVisible();
}

void cCollectionIconComponent::SetShown(cGUIRVMovieNodeOwner& node, bool shown) {
  if (!node.IsValid()) return;
  if (shown) {
    node.Show();
  } else {
    node.Hide();
  }
}

// The emitter is reset before it is shown, so a new selection does not start with particles left
// from the last one.
void cCollectionIconComponent::SetParticles(bool visible, bool reset) {
  if (reset) {
    if (Rv::Fp::ParticleEmitter* emitter = Particle()) emitter->reset();
  }
  SetShown(m_Particle, visible);
}

// Brings the icon to its resting look at once, without playing the way there. Activate and
// Deactivated both use it, so a reused icon carries over no particles, selection frame or draw
// priority.
void cCollectionIconComponent::ResetToDefaultState() {
  SetParticles(false, true);
  SetShown(m_Selection, false);
  SetShown(m_PackSelection, true);
  // Jumping to the end of the "default" clip gives the pose that a finished deselection leaves.
  TableMenuJumpToEnd(Anim(), TableMenuClip(Anim(), "default"));
  SetFlag(kNavigable, true);
  m_Priority = 0;
  m_Node.SetRenderPriority(0);
}

// Clears the selection state but leaves the table alone: CreateLayout activates the icons first
// and calls SetTableID afterwards, which also decides whether the status plane hidden here is
// shown again.
void cCollectionIconComponent::Activate() {
  if (m_Node.GetMovie() && !m_Node.GetMovie()->IsShown()) m_Node.GetMovie()->Show();
  SetFlag(kActive, true);
  ResetToDefaultState();
  m_SelState = kIdle;
  m_Counter = 0;
  m_GroupSize = 0;
  m_TouchId = -1;
  ActivateTouch();
  SetShown(m_Status, false);
}

// The icon has no closing phase of its own, so the request to deactivate completes immediately.
void cCollectionIconComponent::Deactivate() { Deactivated(); }

void cCollectionIconComponent::Deactivated() {
  SetFlag(kActive, false);
  SetFlag(kBusy, false);
  SetFlag(kFocused, false);
  ResetToDefaultState();
  if (m_Node.GetMovie() && m_Node.GetMovie()->IsShown()) m_Node.GetMovie()->Hide();
  DeactivateTouch();
  // The clip area belongs to the collection and is only borrowed. With a null pointer, Refresh
  // leaves the darken plane's border alone until the next SetTableID.
  m_Clip = nullptr;
}

void cCollectionIconComponent::ShowStatusTexture() {
  if (!m_Status.IsValid()) return;
  cGUIRVPlaneNode* plane = m_Status.AsPlane();
  if (!plane) return;
  // A negative id marks an empty cell, which gets no status picture.
  if (m_TableID < 0) {
    plane->SetDefaultTexture(true);
    m_Status.Hide();
    return;
  }
  // The texture is created and uploaded on first use and kept in the icon, so later table changes
  // only assign it again.
  if (!m_StatusTexture.IsLoaded()) {
    m_StatusTexture.Create(Name("icon_status_play.rvt"), true);
    m_StatusTexture.Upload();
  }
  plane->SetTexture(&m_StatusTexture);
  m_Status.Show();
}

void cCollectionIconComponent::SetTableID(s32 id, cGUIRVTexture* icon, sTableCollectionClipArea* clip) {
  // The old texture is let go even when icon is null. The handle is then empty, and ShowTable
  // falls back to the plane's default texture.
  m_IconTexture.Destroy();
  if (icon) m_IconTexture.Create(*icon);
  ShowTable(id, clip);
}

void cCollectionIconComponent::SetTableID(s32 id, Rv::Texture* icon, cGUIRVTexture* fallback,
                                          sTableCollectionClipArea* clip) {
  auto* plane = dynamic_cast<Rv::PlaneTexture*>(icon);
  // A null icon fails the cast as well, so a table without a picture of its own ends up with the
  // fallback texture.
  if (!plane) return SetTableID(id, fallback, clip);
  // The catalogue's icon is on no graphics context of its own: the handle
  // puts it there and holds it there while it shows (a handle's copy would
  // hold the texture without being uploaded).
  m_IconTexture.CreateRef(plane);
  ShowTable(id, clip);
}

// Shared end of both SetTableID overloads, run once m_IconTexture is settled. m_TableID has to be
// set first, since UpdateFirstPlaceMark, UpdateAchis and ShowStatusTexture read it rather than
// take the id as an argument.
void cCollectionIconComponent::ShowTable(s32 id, sTableCollectionClipArea* clip) {
  m_TableID = id;
  if (cGUIRVPlaneNode* plane = m_Icon.IsValid() ? m_Icon.AsPlane() : nullptr) {
    if (m_IconTexture.GetTexture()) {
      plane->SetTexture(&m_IconTexture);
    } else {
      plane->SetDefaultTexture(true);
    }
  }
  Rv::SharedPointer<cTableInfoBase> info = id >= 0 ? gTableInfoHolder.FindTableInfoPtrByContextID(id) : nullptr;
  cTableMenuServices& services = TableMenuServices();
  SetShown(m_TournamentIcon, id >= 0 && services.HasTournament(id));
  SetShown(m_FirstPlaceIcon, false);
  // The old leaderboard node is dropped before the new lookup, so an empty cell or an unknown
  // table does not keep the previous table's scores.
  m_LBNode = Rv::SharedPointer<cFriendsLBNode>();
  if (info) m_LBNode = services.GetLBData(info->m_AllTimeLBID, kLBAge);
  // Starting from 0 lets Update notice data that arrives later: a node stamp above this value
  // triggers UpdateFirstPlaceMark again.
  m_LBStamp = 0;
  UpdateFirstPlaceMark();
  m_Clip = clip;
  UpdateAchis();
  const bool update = info && info->IsUpdateAvailable();
  SetShown(m_UpdateIcon, update);
  if (update) TableMenuPlay(m_UpdateAnim.IsValid() ? m_UpdateAnim.AsAnim() : nullptr, 0, true);
  ShowStatusTexture();
}

void cCollectionIconComponent::UpdateAchis() {
  cTableMenuServices& services = TableMenuServices();
  // The stamp is stored before the early returns, so an empty cell does not ask for a refresh on
  // each Update.
  m_AchiStamp = services.GetAchievementStamp();
  for (s32 i = 0; i < m_TrophyCount; ++i) m_Trophies[i].Hide();
  if (m_TableID < 0) return;
  Rv::SharedPointer<cTableInfoBase> info = gTableInfoHolder.FindTableInfoPtrByContextID(m_TableID);
  if (!info) return;
  const s32 count = info->GetAchivementNum();
  // Achievement i normally lights slot i. When there are more slots than achievements, one or two
  // are moved toward the middle: with five slots, a single achievement uses index 2 (Trophy03),
  // and a pair uses indices 1 and 3 (Trophy02 and Trophy04). Locked achievements leave their slot
  // hidden.
  for (s32 i = 0; i < count; ++i) {
    if (!services.IsAchievementUnlocked(info->GetAchivementId(i))) continue;
    s32 slot = i;
    if (count < m_TrophyCount) {
      if (count == 1) slot = 2;
      if (count == 2) slot = i == 0 ? 1 : 3;
    }
    // A table may have more achievements than the movie has trophies; the surplus is not shown.
    if (slot < m_TrophyCount) m_Trophies[slot].Show();
  }
}

// Loaded leaderboard data decides the mark and is remembered as a bit in the user's profile. Until
// such data exists, the remembered bit decides, so the mark can appear before the scores have
// loaded.
void cCollectionIconComponent::UpdateFirstPlaceMark() {
  SetShown(m_FirstPlaceIcon, false);
  if (m_TableID < 0) return;
  sTableNodeBase* node = userProfile.m_TablesSection.GetNode(m_TableID);
  if (m_LBNode && m_LBNode->m_HasData) {
    // Being first needs someone to beat and a real score: a board with one entry, or a leading
    // score of 0, gives no mark.
    const bool first = m_LBNode->m_EntryCount >= 2 && m_LBNode->m_OwnIndex == 0 && m_LBNode->m_FirstScore > 0;
    SetShown(m_FirstPlaceIcon, first);
    // Only kFirstPlaceBit changes; the other flags of the profile node are kept.
    if (node) node->m_Flags = first ? (node->m_Flags | kFirstPlaceBit) : (node->m_Flags & ~kFirstPlaceBit);
    m_LBStamp = m_LBNode->m_Stamp;
    return;
  }
  SetShown(m_FirstPlaceIcon, node && (node->m_Flags & kFirstPlaceBit) != 0);
}

// index is the icon's place in the selection, not its cell. It staggers the start: the Refresh
// below already takes one step, so index 0 starts at once, index 1 after 6 more updates and index
// 2 after 12. The delay is stored in an s8, which limits index to 21.
void cCollectionIconComponent::OnSelect(s32 index, s32 groupSize) {
  SetFlag(kFocused, true);
  m_FlashTimer = kFlashInterval;
  m_CanFlash = true;
  m_Counter = s8(6 * index);
  // Earlier icons of the group get the higher base: in a group of three the bases are 3, 2 and 1.
  m_PriorityBase = s8(groupSize - index);
  m_GroupSize = s8(groupSize);
  m_SelState = kWaiting;
  // A lone icon and a member of a group use different frames. The other frame is hidden first,
  // because the previous selection may have been of the other kind.
  cGUIRVMovieNodeOwner& used = groupSize == 1 ? m_Selection : m_PackSelection;
  cGUIRVMovieNodeOwner& other = groupSize == 1 ? m_PackSelection : m_Selection;
  SetShown(other, false);
  SetShown(used, m_TableID >= 0);
  SetShown(m_DarkenPlane, groupSize == 1);
  Refresh();
}

// Runs the stagger backwards, so the last icon leaves first. For a group of three the delays are
// 6, 3 and 0 for indices 0, 1 and 2. The focus flag must be cleared before Refresh, which reads it
// to choose between selection and deselection.
void cCollectionIconComponent::OnDeselect(s32 index, s32 groupSize) {
  SetFlag(kFocused, false);
  m_Counter = s8(3 * (groupSize - index) - 3);
  m_PriorityBase = s8(groupSize - index);
  m_SelState = kWaiting;
  Refresh();
}

// mirrored is the clip for the opposite movement. If it is still running, InvertClip is tried
// first, so a quick change of selection need not restart the status animation; otherwise clip
// starts afresh.
void cCollectionIconComponent::StartStatusClip(s32 clip, s32 mirrored) {
  cGameGUIRVAnim* anim = m_StatusAnim.IsValid() ? m_StatusAnim.AsAnim() : nullptr;
  if (!anim) return;
  if (anim->IsPlaying() && anim->GetActiveClip() == mirrored && anim->InvertClip(mirrored, clip)) {
    anim->SetLoop(false);
    return;
  }
  TableMenuPlay(anim, clip, false);
}

// Called by Refresh when the delay has run out. Particles are kept for a single selected table; a
// group or an empty cell gets none. The counter restarts at 0 and counts up from here.
void cCollectionIconComponent::StartSelection() {
  TableMenuPlay(Anim(), TableMenuClip(Anim(), "select"), false);
  m_SelState = kSelecting;
  TableMenuPlay(m_FlashAnim.IsValid() ? m_FlashAnim.AsAnim() : nullptr, 0, false);
  SetParticles(m_TableID >= 0 && m_GroupSize == 1, true);
  if (m_TableID < 0) {
    SetShown(m_Status, false);
    if (cGameGUIRVAnim* status = m_StatusAnim.IsValid() ? m_StatusAnim.AsAnim() : nullptr) status->SetPlaying(false);
  } else {
    SetShown(m_Status, true);
    // Status clip 0 plays on selection, clip 2 on deselection, and clip 1 loops in between once
    // Refresh sees the selection finished.
    StartStatusClip(0, 2);
  }
  m_Counter = 0;
}

void cCollectionIconComponent::StartDeselection() {
  TableMenuPlay(Anim(), TableMenuClip(Anim(), "default"), false);
  m_SelState = kDeselecting;
  SetParticles(false, true);
  SetShown(m_Selection, false);
  SetShown(m_PackSelection, false);
  if (m_TableID >= 0) StartStatusClip(2, 0);
  // Counts down from 5 while deselecting, so the icon's draw priority sinks as it shrinks back
  // into the row.
  m_Counter = 5;
}

// One step of the state machine: kWaiting counts down the stagger, kSelecting and kDeselecting
// follow the running clip, and kIdle does nothing. It runs once per Update, and once more straight
// from OnSelect and OnDeselect, so the delays count updates, not seconds.
void cCollectionIconComponent::Refresh() {
  cGameGUIRVAnim* anim = Anim();
  switch (m_SelState) {
    case kWaiting:
      SetFlag(kBusy, true);
      // Decrement comes before the test, so a counter of 0 starts in this very step. IsFocused is
      // read only when the wait ends, so the latest of OnSelect and OnDeselect decides the
      // direction.
      if (--m_Counter < 0) {
        if (IsFocused()) {
          StartSelection();
        } else {
          StartDeselection();
        }
      }
      break;
    case kSelecting:
    case kDeselecting:
      m_Counter = s8(m_SelState == kSelecting ? m_Counter + 1 : m_Counter - 1);
      if (anim && anim->IsPlaying()) {
        SetFlag(kBusy, true);
        // With a base of 3, a selection goes 40, 50, 60 and so on, while a deselection starts at
        // 70 and falls by 10 a step. The last value stays when the clip ends, until the next
        // change or reset.
        m_Priority = (m_PriorityBase + m_Counter) * 10;
        m_Node.SetRenderPriority(m_Priority);
      } else {
        // The state is saved before it becomes kIdle, because the status loop should start only
        // after a selection.
        const bool selecting = m_SelState == kSelecting;
        m_SelState = kIdle;
        SetFlag(kBusy, false);
        cGameGUIRVAnim* status = m_StatusAnim.IsValid() ? m_StatusAnim.AsAnim() : nullptr;
        if (selecting && m_TableID >= 0 && status && !status->IsPlaying()) TableMenuPlay(status, 1, true);
      }
      break;
    default:
      break;
  }
  // The plane's border below is set in world space, so the icon's matrix is marked stale first in
  // case the clip has moved it.
  m_Node.InvalidateWorldMatrix();
  if (m_Clip && m_DarkenPlane.IsValid()) {
    m_DarkenPlane.SetWorldBorder(m_DarkenPlane.GetNode(), m_Clip->m_World[0], m_Clip->m_World[1], m_Clip->m_World[2],
                                 m_Clip->m_World[3], 0);
  }
}

// State is stepped before the movie is processed, so a clip started here already advances in the
// same frame. Achievements and scores are re-read only when their stamps have changed.
void cCollectionIconComponent::Update(f32 dt) {
  // The repeated flash waits for the selection to settle, and stops while the collection lacks
  // keyboard focus, because m_CanFlash is then false.
  if (m_SelState == kIdle && IsFocused() && m_FlashAnim.IsValid() && m_CanFlash) {
    m_FlashTimer -= dt;
    if (m_FlashTimer < 0) {
      TableMenuPlay(m_FlashAnim.AsAnim(), 0, false);
      m_FlashTimer = kFlashInterval;
    }
  }
  Refresh();
  if (m_AchiStamp != TableMenuServices().GetAchievementStamp()) UpdateAchis();
  if (m_LBNode && m_LBNode->m_Stamp > m_LBStamp) UpdateFirstPlaceMark();
  if (m_Node.GetMovie()) m_Node.GetMovie()->Process(dt);
}

// Raises the event only on a real change. OnSelect sets the same flag, so a member of an already
// selected group that receives focus raises nothing and the group stays selected.
void cCollectionIconComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  GenerateEvent(kEventFocused);
}

void cCollectionIconComponent::OnFocusLost() {
  if (!IsFocused()) return;
  SetFlag(kFocused, false);
  GenerateEvent(kEventFocusLost);
}

// Restores the effects that OnLoseKeyboardFocus stops. The selection itself, with its frame and
// pose, is left alone in both.
void cCollectionIconComponent::OnGainKeyboardFocus() {
  SetParticles(m_TableID >= 0 && m_GroupSize == 1, true);
  m_CanFlash = IsFocused();
}

void cCollectionIconComponent::OnLoseKeyboardFocus() {
  SetParticles(false, true);
  m_CanFlash = false;
}

bool cCollectionIconComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (event.m_Button != 0 || event.m_Kind != GUI::sButtonEventData::kPressed) return false;
  GenerateEvent(kEventPressed);
  return true;
}

void cCollectionIconComponent::OnTouchEnter(s32 touchId) {
  // A touch on an icon that already has focus is left unrecorded, so that its tap counts as a
  // press in OnGesture.
  if (touchId == -2 || IsFocused()) return;
  GetNavigationNode().SetFocused();
  // Covers the case where focusing the navigation node did not reach this icon, so the focus event
  // is still raised.
  if (!IsFocused()) OnFocused();
  m_TouchId = touchId;
  PlayStep();
}

// A tap presses the icon unless that same touch gave it focus. So the first tap on an icon selects
// it and a second one presses it. The end of a scroll counts like a tap, provided the touch is
// still over the icon.
void cCollectionIconComponent::OnGesture(GUI::sGestureData& event) {
  if ((event.m_Flags & GUI::sGestureData::kConsumed) != 0) return;
  if (event.m_Type != GUI::sGestureData::kTap && event.m_Type != GUI::sGestureData::kScrollEnd) return;
  if (event.m_TouchId == m_TouchId) {
    // The tap that focused the icon only focuses it.
    m_TouchId = -1;
    return;
  }
  if (!GetTouchInputHandler().IsTouchOver(event.m_TouchId)) return;
  event.m_Flags |= GUI::sGestureData::kConsumed;
  GenerateEvent(kEventPressed);
}

bool cCollectionIconComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  return m_Area.IsValid() && m_Area.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
}

Rv::Matrix_float cCollectionIconComponent::GetAutoNavMatrix() const { return TableMenuAreaMatrix(m_Area); }
f32 cCollectionIconComponent::GetWidth() const { return TableMenuAreaSize(m_Area).x; }
f32 cCollectionIconComponent::GetHeight() const { return TableMenuAreaSize(m_Area).y; }

// --- The collection.

cTableCollectionComponent::cTableCollectionComponent() : cTableCollectionComponent(nullptr, {}, Name(""), nullptr, -1) {}

cTableCollectionComponent::cTableCollectionComponent(GUI::cGUIComponentGroup* group,
                                                     const Rv::SharedPointer<cGUIRVMovie>& movie,
                                                     const Rv::PureString& path, cCollectionLayoutCreator* creator,
                                                     s32 id)
    : cBasicNavComponent(group, movie, path, id), m_Creator(creator) {
  // The holder keeps a pointer to this object, which is why the destructor has to unregister it.
  gTableInfoHolder.ChangedEvent()
      .RegisterEventHandler<cTableCollectionComponent, &cTableCollectionComponent::OnTIHDataStampEvent>(this);
  m_Group.SetEventDelegate(
      GUI::cGUIComponentGroup::EventDelegate::create<cTableCollectionComponent,
                                                     &cTableCollectionComponent::OnComponentEvent>(this));
}

cTableCollectionComponent::~cTableCollectionComponent() { gTableInfoHolder.ChangedEvent().UnregisterEventHandler(this); }

void cTableCollectionComponent::SetupNodes() {
  cGUIRVMovieNode* area = m_Node.IsValid() ? m_Node.GetNodeByName(Name("IconArea")) : nullptr;
  if (area) {
    m_IconArea.Set(m_Node.GetMovie(), area);
  } else {
    m_IconArea.Invalidate();
    if (m_Node.IsValid()) GUI::log_gui.write(Rv::logError, "table collection '%n': no IconArea", Rv::PureString(m_NodePath));
  }
}

// Null until SetupNodes has found IconArea; callers then skip the layout or use a square aspect
// ratio.
cGUIRVRectangleAreaNode* cTableCollectionComponent::IconArea() const {
  return m_IconArea.IsValid() ? m_IconArea.AsArea() : nullptr;
}

// Adds icons up to count and never removes any, so calling it again with a larger count only
// creates the difference. If the movie fails to load, m_IconMovie stays empty and a later call
// tries again.
bool cTableCollectionComponent::CreateIconComponents(Rv::LoadRepository& loads, cGraphicsLib* lib,
                                                     Rv::Fp::Scene* scene, s32 count) {
  count = std::clamp(count, 0, s32(kMaxTables));
  if (!m_IconMovie) {
    Rv::SharedPointer<cGUIRVMovie> movie(new cGUIRVMovie(Name("table_icon.cfg")));
    if (!movie->Initialize(loads, lib, scene)) return false;
    m_IconMovie = movie;
  }
  for (s32 i = m_Icons.count(); i < count; ++i) {
    Rv::SharedPointer<cGUIRVMovie> movie = m_IconMovie;
    // The first icon uses the loaded movie itself and the others use clones of it, so the
    // configuration is loaded once.
    if (i > 0) movie = Rv::SharedPointer<cGUIRVMovie>(m_IconMovie->Clone());
    m_Icons.add(new cCollectionIconComponent(&m_Group, movie, i));
  }
  return true;
}

void cTableCollectionComponent::PostInitialize() {
  cBasicNavComponent::PostInitialize();
  for (cCollectionIconComponent* icon : m_Icons) {
    icon->PostInitialize();
    icon->GetAutoNav().SetNavigationLayout(&m_Layout);
  }
  // Gives the layout the automatic navigation over m_NavList, which CreateLayout refills with each
  // new grid.
  m_Layout.SetNavigationFunction(&QOMAutoNavigate, &m_NavList);
  m_LastFocused = -1;
}

void cTableCollectionComponent::OnTIHDataStampEvent() {
  // An inactive collection only remembers the change; Update rebuilds once it is active, and
  // Activate rebuilds in any case.
  if (!IsActive()) {
    m_ChangedWhileInactive = true;
    return;
  }
  CreateMatrix();
  // The stored selection holds cell numbers of the old grid, which may now show other tables. It
  // is dropped without OnDeselect, because rebuilding has already reset the icons.
  m_SelectionCount = 0;
  ValidateSelection(true);
  GenerateEvent(kEventRebuilt);
}

void cTableCollectionComponent::CreateMatrix() {
  m_TableCount = 0;
  s32 visible = 0;
  for (s32 i = 0; i < gTableInfoHolder.GetCount(); ++i) {
    Rv::SharedPointer<cTableInfoBase> info = gTableInfoHolder.GetTableInfo(i);
    if (!info || !info->IsVisible()) continue;
    // Counting goes on after m_Tables is full, so that the warning below can name the real number.
    ++visible;
    if (m_TableCount >= kMaxTables) continue;
    sTableInfo& t = m_Tables[m_TableCount++];
    t.m_ContextID = info->m_ContextID;
    // Masking to seven bits keeps a real group from turning negative, so -1 can only mean no
    // group. Group 130 becomes 2, for example. SelectGroup and OnComponentEvent must use the same
    // mask, or groups would not match.
    t.m_GroupID = info->m_Group == cTableInfoBase::kNoGroup ? s8(-1) : s8(info->m_Group & 0x7F);
    t.m_Icon = info->GetIconTexture(false);
  }
  if (visible > kMaxTables) {
    GUI::log_gui.write(Rv::logWarning, "table collection: %n visible tables; the first %n are shown", visible,
                       kMaxTables);
  }
  if (!m_Creator) m_Creator = &m_DefaultCreator;
  const cGUIRVRectangleAreaNode* area = IconArea();
  const f32 w = area ? area->GetWidth() : 1.0f, h = area ? area->GetHeight() : 1.0f;
  // The creator gets the shape of the area, not its size, and falls back to 1 when there is no
  // usable height.
  m_Creator->Create(m_Tables, m_TableCount, GUI::gGUI.GetOrientation(), h > 0 ? w / h : 1.0f);
  m_Columns = m_Creator->GetX();
  m_RowNum = m_Creator->GetY();
  m_UsedIcons = std::min({m_Columns * m_RowNum, m_TableCount, s32(m_Icons.count())});
  CreateLayout();
}

// Restarts the icons, works out the grid in the local space of IconArea, then attaches each icon
// and gives it its table. The grid is centred on the origin of the area.
void cTableCollectionComponent::CreateLayout() {
  m_Group.Deactivate();
  m_Group.Deactivated();
  m_Group.Activate();
  // Includes cells without a table, and stays within both the icons that exist and the fixed
  // arrays m_CellMatrices and m_Tables.
  const s32 cells = std::min({m_Columns * m_RowNum, s32(m_Icons.count()), s32(kMaxTables)});
  if (m_Columns * m_RowNum > m_Icons.count()) {
    GUI::log_gui.write(Rv::logWarning, "table collection: the grid has %n cells but only %n icons exist",
                       m_Columns * m_RowNum, m_Icons.count());
  }
  for (s32 i = 0; i < cells; ++i) m_Icons[i]->Activate();
  m_CellCount = cells;
  const cGUIRVRectangleAreaNode* area = IconArea();
  if (!area || cells == 0 || m_Columns == 0 || m_RowNum == 0) return;
  const f32 W = area->GetWidth(), H = area->GetHeight();
  const f32 C = f32(m_Columns), R = f32(m_RowNum);
  // The tighter direction decides the size of the square cells. Cut never rounds a positive size
  // up, so the grid cannot outgrow the area.
  const f32 s = Cut(std::min((W - kGap * (C - 1)) / C, (H - kGap * (R - 1)) / R));
  const f32 p = s + kGap;
  // Centres of the first cell, at the top left. Leaving the gap out, a 4 by 2 grid in an 8 by 6
  // area gets s = min(2, 3) = 2, x0 = 1 - 4 = -3 and y0 = 2 - 1 = 1, so columns lie at -3, -1, 1
  // and 3 and rows at 1 and -1.
  const f32 x0 = Cut(s / 2 - (C * s + kGap * (C - 1)) / 2);
  const f32 y0 = Cut((R * s + kGap * (R - 1)) / 2 - s / 2);
  const f32 iconWidth = m_Icons[0]->GetWidth();
  // Icons are scaled from the width of the first one, which assumes they share a size, as clones
  // of one movie do.
  const f32 scale = iconWidth > 0 ? s / iconWidth : 1.0f;
  for (s32 r = 0, i = 0; r < m_RowNum; ++r) {
    for (s32 c = 0; c < m_Columns && i < cells; ++c, ++i) {
      Rv::Matrix_float m;
      m[0] = m[5] = m[10] = scale;
      m[12] = x0 + f32(c) * p;
      m[13] = y0 - f32(r) * p;
      m[14] = 0;
      m_CellMatrices[i] = m;
    }
  }
  const Rv::Matrix_float& first = m_CellMatrices[0];
  const Rv::Matrix_float& last = m_CellMatrices[cells - 1];
  const f32 xl = x0 + (C - 1) * p, yl = y0 - (R - 1) * p;
  // Corners of the whole grid, half a step beyond the outer cell centres: entries 0 and 2 are the
  // top left and bottom right, entries 1 and 3 the same corners pushed out by 0.01. In the example
  // above they run from (-4, 2) to (4, -2).
  m_ClipArea.m_Local[0] = {x0 - p / 2, y0 + p / 2, first[14]};
  m_ClipArea.m_Local[1] = {x0 - p / 2 - 0.01f, y0 + p / 2 + 0.01f, 0};
  m_ClipArea.m_Local[2] = {xl + p / 2, yl - p / 2, last[14]};
  m_ClipArea.m_Local[3] = {xl + p / 2 + 0.01f, yl - p / 2 - 0.01f, 0};
  UpdateClipArea();
  cGUIRVModelNode* parent =
      m_Node.GetMovie() ? TableMenuModelOwning(m_Node.GetMovie()->GetRoot(), m_IconArea.GetNode()) : nullptr;
  const Rv::PureString space = area->GetRectangleName();
  m_NavList.removeAll();
  for (s32 r = 0, i = 0; r < m_RowNum; ++r) {
    for (s32 c = 0; c < m_Columns && i < cells; ++c, ++i) {
      cCollectionIconComponent* icon = m_Icons[i];
      cGUIRVModelNode* root = cGUIRVModelNode::AsModelNode(icon->GetNodeOwner().GetNode());
      if (root) {
        // Hangs the icon's movie under the model that owns IconArea and positions it by the area's
        // rectangle, so the icons follow the menu when it moves. The cell matrix is then an offset
        // within that rectangle.
        root->SetParent(parent);
        root->SetPositionDummyName(space);
        root->InvalidateWorldMatrix();
        root->SetOffsetMatrix(m_CellMatrices[i]);
      }
      if (c < m_Creator->GetRowCount(r)) {
        // The creator's rows hold indices into m_Tables, not table ids.
        const sTableInfo& t = m_Tables[m_Creator->GetRow(r)[c]];
        icon->SetTableID(t.m_ContextID, t.m_Icon, m_EmptyTexture, &m_ClipArea);
      } else {
        // A row shorter than the grid is filled up with empty icons. They have id -1 but still
        // join the navigation list.
        icon->SetTableID(-1, m_EmptyTexture, &m_ClipArea);
      }
      if (root) root->ValidateWorldMatrix();
      QOMAutoNavAdd(m_NavList, &icon->GetAutoNav());
    }
  }
}

// Recomputed on each Update, since the area may move with the menu animation. Icons read m_World
// through the pointer from SetTableID, so they need no notice.
void cTableCollectionComponent::UpdateClipArea() {
  const cGUIRVRectangleAreaNode* area = IconArea();
  if (!area || !area->GetRectangle()) return;
  const Rv::Matrix_float& world = area->GetRectangle()->getWorldMatrix();
  for (s32 i = 0; i < 4; ++i) {
    const Rv::Point3_float& l = m_ClipArea.m_Local[i];
    // The translation is in elements 12 to 14, the same layout CreateLayout uses for the cell
    // matrices.
    m_ClipArea.m_World[i] = {world[0] * l.x + world[4] * l.y + world[8] * l.z + world[12],
                             world[1] * l.x + world[5] * l.y + world[9] * l.z + world[13],
                             world[2] * l.x + world[6] * l.y + world[10] * l.z + world[14]};
  }
}

void cTableCollectionComponent::UpdateIconsWorldMatrix() {
  for (s32 i = 0; i < m_CellCount; ++i) {
    if (cGUIRVModelNode* root = cGUIRVModelNode::AsModelNode(m_Icons[i]->GetNodeOwner().GetNode())) {
      root->InvalidateWorldMatrix();
      root->ValidateWorldMatrix();
    }
  }
}

s32 cTableCollectionComponent::FindIconOfTable(s32 contextId) const {
  // Empty cells carry -1, so a search for -1 would otherwise find one of them.
  if (contextId < 0) return -1;
  for (s32 i = 0; i < m_CellCount; ++i) {
    if (m_Icons[i]->GetTableID() == contextId) return i;
  }
  return -1;
}

bool cTableCollectionComponent::InSelection(s32 id) const {
  for (s32 i = 0; i < m_SelectionCount; ++i) {
    if (m_Selection[i] == id) return true;
  }
  return false;
}

// Passes each icon its place in the selection, on which the staggered deselection depends. With
// raise set, kEventCleared is sent even if nothing was selected.
void cTableCollectionComponent::ClearSelection(bool raise) {
  const s32 n = m_SelectionCount;
  for (s32 i = 0; i < n; ++i) {
    cCollectionIconComponent* icon = GetIcon(m_Selection[i]);
    if (!icon) continue;
    icon->Enable();
    icon->OnDeselect(i, n);
  }
  m_SelectionCount = 0;
  if (raise) GenerateEvent(kEventCleared);
}

// id is a cell number, while group is a masked group or -1 for that icon alone. Choosing an icon
// already in the selection changes nothing, so moving within a group does not restart its
// animation.
void cTableCollectionComponent::SelectGroup(s8 group, s32 id) {
  if (id >= 0 && InSelection(id)) return;
  ClearSelection(false);
  if (id < 0) {
    GenerateEvent(kEventCleared);
    return;
  }
  s32 chosen[kMaxTables];
  s32 n = 0;
  if (group != -1) {
    for (s32 i = 0; i < m_CellCount; ++i) {
      Rv::SharedPointer<cTableInfoBase> info = gTableInfoHolder.FindTableInfoPtrByContextID(m_Icons[i]->GetTableID());
      const s8 g = !info || info->m_Group == cTableInfoBase::kNoGroup ? s8(-1) : s8(info->m_Group & 0x7F);
      // Members are collected in cell order, which becomes the order of the stagger. The array
      // cannot overflow, as m_CellCount is at most kMaxTables.
      if (g == group) chosen[n++] = i;
    }
  }
  // Applies to an icon without a group, and to a group for which no cell was found.
  if (n == 0) chosen[n++] = id;
  if (n > kMaxSelection) {
    GUI::log_gui.write(Rv::logWarning, "table collection: a group of %n tables; its first %n are selected", n,
                       kMaxSelection);
    n = kMaxSelection;
  }
  for (s32 i = 0; i < n; ++i) {
    m_Selection[i] = chosen[i];
    m_Icons[chosen[i]]->OnSelect(i, n);
  }
  m_SelectionCount = n;
  GenerateEvent(kEventSelected);
}

// Central handler for the icons' events; id is the icon's number, which equals its cell.
void cTableCollectionComponent::OnComponentEvent(s32 event, s32 id) {
  cCollectionIconComponent* icon = GetIcon(id);
  if (!icon) return;
  switch (event) {
    case cCollectionIconComponent::kEventFocused: {
      m_LastFocused = id;
      s8 group = -1;
      Rv::SharedPointer<cTableInfoBase> info = gTableInfoHolder.FindTableInfoPtrByContextID(icon->GetTableID());
      // Only a table that cannot be started pulls in its whole group. A startable table is
      // selected alone, even if it belongs to one.
      if (info && !info->IsStartable() && info->m_Group != cTableInfoBase::kNoGroup) group = s8(info->m_Group & 0x7F);
      SelectGroup(group, id);
      if (!IsFocused()) GetNavigationNode().SetFocused();
      GenerateEvent(kEventIconFocused);
      break;
    }
    case cCollectionIconComponent::kEventFocusLost:
      if (InSelection(id)) ClearSelection(true);
      break;
    case cCollectionIconComponent::kEventPressed:
      // A press on a selected icon goes to the owner, while a press on another icon only moves the
      // focus there. Any member of a selected group counts as selected.
      if (icon->IsFocused() || InSelection(id)) {
        if (m_Owner) m_Owner->OnComponentEvent(kEventPressed, id);
      } else {
        SetFocused(&icon->GetNavigationNode());
      }
      break;
    default:
      break;
  }
}

void cTableCollectionComponent::SetFocused(GUI::cGUINavigationNode* node) {
  if (!node) return;
  // No sound when the icon already has the focus and the collection does too, since nothing would
  // move.
  if (!(IsFocused() && node->IsFocused())) PlayStep();
  m_Layout.SetFocused(node);
}

void cTableCollectionComponent::SetSelectedTable(s32 contextId) {
  // The choice is stored even when the collection is inactive; ValidateSelection in Activate then
  // picks it up.
  gActiveTableID = contextId;
  if (!IsActive()) return;
  const s32 i = FindIconOfTable(contextId);
  if (i < 0) return;
  // Focus is dropped before it is set, so choosing the icon that already has it takes the same
  // path as choosing another one.
  m_Layout.SetFocused(nullptr);
  m_Layout.SetFocused(&m_Icons[i]->GetNavigationNode());
}

// Moves the focus to the icon of gActiveTableID. Without focus on the collection it does nothing,
// so a rebuild in the background does not take the focus away from another component.
void cTableCollectionComponent::ValidateSelection(bool useDefault) {
  if (!IsFocused()) return;
  if (useDefault && gActiveTableID == -1 && tableInfo.count() > 0) gActiveTableID = tableInfo[0].contextId;
  const s32 i = FindIconOfTable(gActiveTableID);
  if (i < 0) return;
  m_Layout.SetFocused(nullptr);
  m_Layout.SetFocused(&m_Icons[i]->GetNavigationNode());
}

void cTableCollectionComponent::CheckNavigationLayout() {
  if (m_Layout.GetFocused()) return;
  ValidateSelection(false);
}

// The grid must be built before any focus is set, because FindIconOfTable searches the cells.
// Clearing the change flag first is enough, since CreateMatrix reads the current table list
// anyway.
void cTableCollectionComponent::Activate() {
  if (!m_Creator) m_Creator = &m_DefaultCreator;
  m_ChangedWhileInactive = false;
  m_Group.Activate();
  m_LastFocused = -1;
  m_SelectionCount = 0;
  m_Layout.SetFocused(nullptr);
  CreateMatrix();
  CheckNavigationLayout();
  m_Layout.OnActivate();
  m_Layout.Enable();
  ActivateTouch();
  ValidateSelection(true);
  SetFlag(kActive, true);
  SetFlag(kNavigable, true);
}

void cTableCollectionComponent::Update(f32 dt) {
  // The flag is cleared before the rebuild, so one change leads to one rebuild.
  if (m_ChangedWhileInactive && IsActive()) {
    m_ChangedWhileInactive = false;
    OnTIHDataStampEvent();
  }
  // Comes before the group's update, so the icons clip their darken planes against this frame's
  // corners.
  UpdateClipArea();
  m_Group.Update(dt);
  // Ends the closing phase that Deactivate began, once the icons have nothing left to play.
  if (!m_Group.IsProcessing() && !IsActive()) SetFlag(kBusy, false);
  if (IsFocused()) m_Layout.CheckFocusedObject(nullptr);
}

// Starts closing: input stops now, but the component stays busy until Update sees the group
// finished. Deactivated is the hard end and clears the busy flag at once.
void cTableCollectionComponent::Deactivate() {
  SetFlag(kActive, false);
  SetFlag(kBusy, true);
  m_Group.Deactivate();
  DeactivateTouch();
  m_Layout.SetFocused(nullptr);
  ClearSelection(true);
}

void cTableCollectionComponent::Deactivated() {
  SetFlag(kActive, false);
  m_Layout.SetFocused(nullptr);
  ClearSelection(false);
  m_Group.Deactivated();
  DeactivateTouch();
  SetFlag(kBusy, false);
}

bool cTableCollectionComponent::IsProcessing() const { return IsBusy() || m_Group.IsActive(); }

bool cTableCollectionComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (!IsActive()) return false;
  return m_Layout.OnButtonEvent(event);
}

bool cTableCollectionComponent::OnTouchEvent(GUI::sTouchEventData& event) {
  if (!IsActive()) return false;
  // A new touch inside the area only gives the collection focus.
  if (event.m_Phase == GUI::sTouchEventData::kBegan && CheckTouch(event) && !IsFocused()) {
    GetNavigationNode().SetFocused();
  }
  // The icons are in the touch handler themselves and take the touch.
  return false;
}

bool cTableCollectionComponent::CheckTouch(const GUI::sTouchEventData& event) const {
  return m_IconArea.IsValid() && m_IconArea.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f;
}

// Registers the collection and each existing icon, so icons created afterwards are not covered by
// an earlier call.
void cTableCollectionComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (!handler) return;
  handler->AddEventHandler(&GetTouchInputHandler());
  for (cCollectionIconComponent* icon : m_Icons) icon->AddTo(handler);
}

// An existing selection gets its particles and flash back; without one, the active table's icon is
// focused.
void cTableCollectionComponent::OnFocused() {
  SetFlag(kFocused, true);
  if (m_SelectionCount > 0) {
    OnGainKeyboardFocus();
  } else {
    CheckNavigationLayout();
  }
}

void cTableCollectionComponent::OnFocusLost() {
  SetFlag(kFocused, false);
  OnLoseKeyboardFocus();
}

void cTableCollectionComponent::OnGainKeyboardFocus() {
  for (s32 i = 0; i < m_SelectionCount; ++i) m_Icons[m_Selection[i]]->OnGainKeyboardFocus();
}

void cTableCollectionComponent::OnLoseKeyboardFocus() {
  for (s32 i = 0; i < m_SelectionCount; ++i) m_Icons[m_Selection[i]]->OnLoseKeyboardFocus();
}

// Gives the table of the last focused icon, or -1 if there is none or it is inactive. An empty
// cell gives -1 as well.
s32 cTableCollectionComponent::GetSelected() const {
  const cCollectionIconComponent* icon = GetIcon(m_LastFocused);
  return icon && icon->IsActive() ? icon->GetTableID() : -1;
}

// The returned view lies over m_Tooltip, so the next call overwrites it. A startable table gets
// the formatted selection text, a table in a package the package's text, and any other its own
// name.
Rv::PureUcs2 cTableCollectionComponent::GetTooltip() {
  m_Tooltip.setCount(0);
  const s32 id = GetSelected();
  Rv::SharedPointer<cTableInfoBase> info = id >= 0 ? gTableInfoHolder.FindTableInfoPtrByContextID(id) : nullptr;
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (!info || !holder) return m_Tooltip.view();
  if (info->IsStartable()) {
    m_Tooltip.format(holder->GetText(Name("TOOLTIP_SELECTED_TABLE")), info->GetName());
  } else if (!info->GetPackageName().isEmpty()) {
    m_Tooltip.set(holder->GetText(info->GetPackageName()));
  } else {
    m_Tooltip.set(info->GetName());
  }
  // Never half a surrogate pair at the cut.
  if (m_Tooltip.count() == kTooltipCapacity) {
    const u16 last = m_Tooltip.data()[m_Tooltip.count() - 1];
    if (last >= 0xD800 && last <= 0xDBFF) m_Tooltip.setCount(m_Tooltip.count() - 1);
  }
  return m_Tooltip.view();
}

// --- The navigation group.

Rv::Matrix_float cTableCollectionComponent::GetAutoNavMatrix() const { return TableMenuAreaMatrix(m_IconArea); }
f32 cTableCollectionComponent::GetWidth() const { return TableMenuAreaSize(m_IconArea).x; }
f32 cTableCollectionComponent::GetHeight() const { return TableMenuAreaSize(m_IconArea).y; }

// With outer set, focused icons are left out, and that covers each member of a selected group,
// since OnSelect marks them all as focused.
void cTableCollectionComponent::GetSubNodes(tQOMAutoNavList& list, bool outer) {
  for (s32 i = 0; i < m_CellCount; ++i) {
    cCollectionIconComponent* icon = m_Icons[i];
    if (!icon->IsNavigationActive()) continue;
    if (outer && icon->IsFocused()) continue;
    QOMAutoNavAdd(list, &icon->GetAutoNav());
  }
}

// Picks the icon from which a move starts. Sideways moves leave a group from its edge: with cells
// 2, 3 and 4 selected, left starts at 2 and right at 4. Vertical moves start at the last focused
// icon. Null when the chosen icon has no focus.
cQOMAutoNavInterfaceBase* cTableCollectionComponent::GetFocusedItem(const Rv::Vector2_float& direction) {
  cCollectionIconComponent* icon = nullptr;
  if (direction.x == 0 || m_SelectionCount == 0) {
    icon = GetIcon(m_LastFocused);
  } else {
    icon = GetIcon(m_Selection[direction.x < 0 ? 0 : m_SelectionCount - 1]);
  }
  return icon && icon->IsFocused() ? &icon->GetAutoNav() : nullptr;
}
