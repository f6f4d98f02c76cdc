/*
 * Runs a strip of table icons in which a few pooled movie nodes stand for a longer list of
 * options. SetupNodes fills the pool, InitOptions then builds the list with empty filler cells at
 * both ends, and each dial movement binds entries to the options in view and moves the selection
 * to the cell under the dial. InitOptions has to follow SetupNodes, because it reads the scale and
 * the clip indices from the first pool entry. The second class keeps the list but seats the icons
 * in fixed slots of a model and scrubs an animation between them.
 */
#include "QOM_GUI/Components/TableSwitch.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/TableInfoHolder.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/TableCollection.h"
#include "QOM_GUI/Components/TableMenuServices.h"

#include "rv/EmbeddedString.h"
#include "rv/graphics/PlaneTexture.h"
#include "rv/scene/Animation.h"
#include "rv/scene/Model.h"
#include "rv/scene/ParticleEmitter.h"
#include "rv/scene/Space.h"
#include "rv/scene/Transformable.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>
#include <cmath>

GUI_REGISTER(cTableSwitchComponent, "cTableSwitchComponent") {
  r.InterfacePart<GUI::cGUINavigationNode, &Self::m_NavPart>();
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}
GUI_REGISTER(cWIIUTableSwitchComponent, "cWIIUTableSwitchComponent") {}

namespace {

Rv::PureString Name(const char* text) { return Rv::PureString(text); }

// Gives null for an unbound node, which the TableMenu clip helpers accept, so callers can pass the
// result on unchecked.
cGameGUIRVAnim* AnimOf(const cGUIRVMovieNodeOwner& node) { return node.IsValid() ? node.AsAnim() : nullptr; }

// From one clip to the other at the mirrored point (from the start when
// the first is not playing).
void Turn(cGameGUIRVAnim* anim, s32 from, s32 to) {
  if (!anim || to < 0 || to >= anim->GetClipCount()) return;
  // When InvertClip returns false, the target clip is played from its start instead.
  if (from >= 0 && anim->IsPlaying() && anim->GetActiveClip() == from && anim->InvertClip(from, to)) return;
  TableMenuPlay(anim, to, false);
}

// Parks the player on the first frame of clip 0, stopped; used for the flash, whose only clip in
// use here is that one.
void ToStart(cGameGUIRVAnim* anim) {
  if (!anim || anim->GetClipCount() <= 0) return;
  anim->ActivateClip(0);
  anim->SetTime(anim->GetClipStart());
  anim->SetPlaying(false);
}

void SetShown(cGUIRVMovieNodeOwner& node, bool shown) {
  if (!node.IsValid()) return;
  if (shown) {
    node.Show();
  } else {
    node.Hide();
  }
}

void ResetParticle(cGUIRVMovieNodeOwner& node) {
  Rv::Fp::Space* space = node.IsValid() ? node.AsSpace() : nullptr;
  if (auto* emitter = space ? dynamic_cast<Rv::Fp::ParticleEmitter*>(space->renderable()) : nullptr) emitter->reset();
}

}  // namespace

cTableSwitchComponent::cTableSwitchComponent() : cTableSwitchComponent(nullptr, {}, Name(""), -1) {}

cTableSwitchComponent::cTableSwitchComponent(GUI::cGUIComponentGroup* group,
                                             const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path,
                                             s32 id)
    : cLinearSwitchBaseComponent(group, movie, path, id) {
  m_Orientation = kHorizontal;
  m_ButtonSpeed = 15.0f;
  m_Scroller.m_MaxSpeed = 15.0f;
  m_Scroller.m_Acceleration = 50.0f;
  m_Scroller.m_Deceleration = 50.0f;
  m_TouchArea.SetExclusive(true);
  SetFlag(kFocused, false);
  SetFlag(kAutoChange, true);
}

// Rebuilds the pool from the model nodes directly below "Icons", in their order there. Parts an
// icon lacks stay unbound, so later code has to test IsValid before using them. All entries start
// hidden and unused.
void cTableSwitchComponent::SetupNodes() {
  cLinearSwitchBaseComponent::SetupNodes();
  m_ClipArea.Invalidate();
  m_Pool.removeAll();
  if (!m_Node.IsValid()) return;
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  if (cGUIRVMovieNode* clip = m_Node.GetNodeByName(Name("ClipArea"))) m_ClipArea.Set(movie, clip);
  cGUIRVMovieNode* icons = m_Node.GetNodeByName(Name("Icons"));
  if (!icons) return;
  for (s32 i = 0; i < icons->GetNodeCount(); ++i) {
    cGUIRVMovieNode* child = icons->GetNodeAt(i);
    if (!cGUIRVModelNode::AsModelNode(child)) continue;
    sTableNode& entry = m_Pool.add();
    entry.m_Node.Set(movie, child);
    const auto bind = [&](cGUIRVMovieNodeOwner& owner, const char* name) {
      cGUIRVMovieNode* node = entry.m_Node.GetNodeByName(Name(name));
      if (node) owner.Set(movie, node);
    };
    bind(entry.m_Icon, "Icon");
    bind(entry.m_Anim, "Anim");
    bind(entry.m_FocusAnim, "FocusAnim");
    bind(entry.m_FlashAnim, "FlashAnim");
    bind(entry.m_Selection, "Selection");
    bind(entry.m_Flash, "Flash");
    bind(entry.m_Particle, "Particle");
    bind(entry.m_Area, "Area");
    for (s32 t = 0; t < 5; ++t) {
      Rv::EmbeddedString<16> name;
      // Builds a two-digit name, so t = 0 looks for "Trophy01" and t = 4 for "Trophy05". The first
      // missing name ends the search, which means m_TrophyCount covers an unbroken run from the
      // start of the array.
      name.format(Name("Trophy%n%n"), (t + 1) / 10, (t + 1) % 10);
      cGUIRVMovieNode* node = entry.m_Node.GetNodeByName(name.view());
      if (!node) break;
      entry.m_Trophies[t].Set(movie, node);
      node->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
      ++entry.m_TrophyCount;
    }
    if (entry.m_Particle.IsValid()) {
      entry.m_Particle.GetNode()->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
    }
    child->SetFlag(cGUIRVMovieNode::FLAG_NO_PARENT_VISIBILITY, true);
    entry.m_Node.Hide();
  }
}

void cTableSwitchComponent::SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) {
  cLinearSwitchBaseComponent::SetMovie(movie);
  if (!HasFlag(kAutoChange)) return;
  const s32 o = GUI::gGUI.GetOrientation();
  const s32 other = m_BaseOrientation == kHorizontal ? kVertical : kHorizontal;
  // Orientations 0 and 2 keep the base direction and the others swap it: a horizontal switch
  // becomes vertical in orientation 1.
  m_Orientation = (o == 0 || o == 2) ? m_BaseOrientation : other;
}

bool cTableSwitchComponent::MovieShown() const { return m_Node.GetMovie() && m_Node.GetMovie()->IsShown(); }

cDialSwitchBaseComponent::sOptionInfo cTableSwitchComponent::GetOptionInfo(s32 option) const {
  if (option < 0 || option >= m_Options.count()) return {};
  return {m_Options[option].m_Position, m_Options[option].m_Size};
}

// Counts the cells that fit into half the window, rounded, plus one spare, so that the first and
// last real options can stand in the middle with cells beside them. A window of 12 with cells of 2
// gives 12 / 4 + 1 = 4. The negated test also catches a size that is not a number.
s32 cTableSwitchComponent::GetFillerNum(f32 size) {
  if (!(size > 0)) return 1;
  return s32(std::nearbyint(m_Window / (2 * size))) + 1;
}

// Leaves the position unset; InitOptions assigns positions once the list is complete.
bool cTableSwitchComponent::AddOption(s32 tableId, Rv::Texture* texture, f32 size) {
  if (m_Options.count() >= kMaxOptions) return false;
  sOption& option = m_Options.add();
  option.m_TableID = tableId;
  option.m_Texture = texture;
  option.m_Size = size;
  return true;
}

// Builds the list in a fixed order: leading fillers, the provider's options, the catalogue's
// tables, trailing fillers. The positions, the selectable range and the scroll range depend on the
// final count and come last.
void cTableSwitchComponent::InitOptions() {
  m_Options.removeAll();
  m_Selected = -1;
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  // Cells are square: their size is the area's extent across the scroll direction, its width when
  // vertical and its height when horizontal.
  f32 s = area ? (m_Orientation == kVertical ? area->GetWidth() : area->GetHeight()) : 0.0f;
  const cGUIRVRectangleAreaNode* first =
      m_Pool.count() > 0 && m_Pool[0].m_Area.IsValid() ? m_Pool[0].m_Area.AsArea() : nullptr;
  // Scales an icon so that its own area fills the cell; a cell of 3 and an icon width of 2 give
  // 1.5. This is taken before the gap is added below, so the gap stays free between icons.
  m_IconScale = first && first->GetWidth() > 0 ? s / first->GetWidth() : 1.0f;
  cGameGUIRVAnim* anim = m_Pool.count() > 0 ? AnimOf(m_Pool[0].m_Anim) : nullptr;
  m_SelectClip = TableMenuClip(anim, "select");
  m_DefaultClip = TableMenuClip(anim, "default");
  // Focus clips are either "select" and "default" on a separate FocusAnim or "focus_on" and
  // "focus_off" on the shared Anim. A switch that is not navigable keeps -1, which turns the focus
  // animations off.
  m_FocusOnClip = m_FocusOffClip = -1;
  if (m_Navigable && m_Pool.count() > 0) {
    if (cGameGUIRVAnim* focus = AnimOf(m_Pool[0].m_FocusAnim)) {
      m_FocusOnClip = TableMenuClip(focus, "select");
      m_FocusOffClip = TableMenuClip(focus, "default");
    } else {
      m_FocusOnClip = TableMenuClip(anim, "focus_on");
      m_FocusOffClip = TableMenuClip(anim, "focus_off");
    }
  }
  // The gap also keeps the cell size above zero when there is no area, and later code divides by
  // that size.
  s += 0.1f;
  m_OptionSize = s;
  const s32 fillers = std::clamp(GetFillerNum(s), 0, kMaxOptions / 2);
  bool dropped = false;
  for (s32 i = 0; i < fillers; ++i) AddOption(-1, nullptr, s);
  m_FirstReal = m_Options.count();
  if (m_Provider.isBound()) {
    const s32 before = m_Options.count();
    m_Provider(m_Options);
    // The provider fills the array itself, past the check in AddOption, so its surplus is cut
    // here. The limit keeps room for the trailing fillers.
    if (m_Options.count() > kMaxOptions - fillers) {
      dropped = true;
      m_Options.resize(std::max(before, kMaxOptions - fillers));
    }
    for (s32 i = before; i < m_Options.count(); ++i) {
      // Sizes set by the provider are overwritten, because the positions below assume one common
      // cell size.
      m_Options[i].m_Size = s;
      if (m_Options[i].m_TableID == m_WantedTable && m_WantedTable != -1) m_Selected = i;
    }
  }
  // Filter 2 leaves the catalogue out, so the list has just the provider's options; filter 1 takes
  // startable tables only.
  if (m_TableFilter != 2) {
    for (s32 i = 0; i < gTableInfoHolder.GetCount(); ++i) {
      Rv::SharedPointer<cTableInfoBase> info = gTableInfoHolder.GetTableInfo(i);
      if (!info || !info->IsVisible() || info->m_State <= 1 || info->m_State == cTableInfoBase::kStateNew) continue;
      if (m_TableFilter == 1 && !info->IsStartable()) continue;
      if (m_Options.count() >= kMaxOptions - fillers) {
        dropped = true;
        break;
      }
      AddOption(info->m_ContextID, nullptr, s);
      if (info->m_ContextID == m_WantedTable) m_Selected = m_Options.count() - 1;
    }
  }
  if (dropped) {
    GUI::log_gui.write(Rv::logWarning, "table switch \"%n\": more than %n options; the rest are dropped",
                       GetNodePath(), kMaxOptions);
  }
  m_RealOptions = s8(m_Options.count() - m_FirstReal);
  for (s32 i = 0; i < fillers; ++i) AddOption(-1, nullptr, s);
  m_StripLength = 0;
  for (s32 i = 0; i < m_Options.count(); ++i) {
    // Positions are cell centres: with a size of 2 they are 1, 3, 5 and so on, and the strip
    // length is the count times 2.
    m_Options[i].m_Position = s / 2 + f32(i) * s;
    m_StripLength += m_Options[i].m_Size;
  }
  m_StepThreshold = s * 1000.0f;
  const s32 last = m_FirstReal + m_RealOptions - 1;
  // Fillers stay outside the selectable range. With no real option last is one below m_FirstReal,
  // and the max keeps the range from being reversed.
  SetSelectable(s8(m_FirstReal), s8(std::max(m_FirstReal, last)));
  // When the wanted table is no longer listed, the first real option is selected. In an empty list
  // this index is the first trailing filler, whose table id is -1.
  if (m_Selected < m_FirstReal || m_Selected > last) m_Selected = m_FirstReal;
  if (m_Selected < m_Options.count()) m_DialPosition = m_Options[m_Selected].m_Position;
  m_FirstActivation = false;
  // The selected option has no posed icon yet. This flag lets UpdateSelection pose it and raise
  // the change event although the index stays the same.
  m_PendingSelection = true;
  if (m_RealOptions > 0) {
    const f32 low = m_Options[m_FirstReal].m_Position, high = m_Options[last].m_Position;
    // The outer limits lie half a cell beyond the centres of the first and last real options.
    // Without real options the range below shrinks to a single point.
    SetRange(low, low - s / 2, high, high + s / 2);
  } else {
    SetRange(m_DialPosition, m_DialPosition, m_DialPosition, m_DialPosition);
  }
}

s32 cTableSwitchComponent::GetSelectedTable() const {
  return m_Selected >= 0 && m_Selected < m_Options.count() ? m_Options[m_Selected].m_TableID : -1;
}

// Remembers the selected table by id, since option indices mean nothing in the new list. Entries
// are released before InitOptions because they hold old indices, and because the release clears
// m_PendingSelection, which InitOptions must set again.
void cTableSwitchComponent::RefreshList() {
  m_WantedTable = GetSelectedTable();
  DeactivateVisibleOptions(true);
  m_VisibleOptions.removeAll();
  InitOptions();
  // Position and target are set together, so the scroller is at rest on the new selection and does
  // not travel there from the old one.
  m_Scroller.m_Position = m_Scroller.m_Target = m_DialPosition;
  m_Scroller.m_Velocity = 0;
  OnDialPositionChanged();
}

// Looks up the entry bound to an option, or null when it has none. The m_InUse test matters
// because a partly released entry still carries its old option index.
cTableSwitchComponent::sTableNode* cTableSwitchComponent::EntryOf(s32 option) {
  for (sTableNode& entry : m_Pool) {
    if (entry.m_InUse && entry.m_Option == option) return &entry;
  }
  return nullptr;
}

// True when the focus clips share one player with the selection clips. Only one of them can show
// at a time then, so the pose methods have to choose between them.
bool cTableSwitchComponent::FocusClipsOnAnim(const sTableNode& entry) const {
  return m_FocusOnClip != -1 && !entry.m_FocusAnim.IsValid();
}

// Records the selection even while the movie is hidden and skips only the clips. With a shared
// player and no focus, the selected look is the end of the "focus_off" clip instead of the
// "select" clip.
void cTableSwitchComponent::SelectPose(sTableNode& entry, bool animated) {
  entry.m_Selected = true;
  if (!MovieShown()) return;
  cGameGUIRVAnim* anim = AnimOf(entry.m_Anim);
  cGameGUIRVAnim* focus = AnimOf(entry.m_FocusAnim);
  const bool onAnim = FocusClipsOnAnim(entry);
  if (animated) {
    if (!IsFocused() && onAnim) {
      TableMenuJumpToEnd(anim, m_FocusOffClip);
    } else {
      Turn(anim, m_DefaultClip, m_SelectClip);
    }
    if (IsFocused() && focus) Turn(focus, m_FocusOffClip, m_FocusOnClip);
    TableMenuPlay(AnimOf(entry.m_FlashAnim), 0, false);
    entry.m_AnimState = kSelecting;
    if (IsFocused()) SetShown(entry.m_Particle, true);
  } else {
    TableMenuJumpToEnd(anim, !IsFocused() && onAnim ? m_FocusOffClip : m_SelectClip);
    if (IsFocused() && focus) TableMenuJumpToEnd(focus, m_FocusOnClip);
    ToStart(AnimOf(entry.m_FlashAnim));
    entry.m_AnimState = kSelectedAtOnce;
  }
}

// Hides the particles before the movie check, so they go even when no clip is touched. Fillers
// have a negative table id and skip the animated way.
void cTableSwitchComponent::DeselectPose(sTableNode& entry, bool animated) {
  entry.m_Selected = false;
  SetShown(entry.m_Particle, false);
  if (!MovieShown()) return;
  cGameGUIRVAnim* anim = AnimOf(entry.m_Anim);
  cGameGUIRVAnim* focus = AnimOf(entry.m_FocusAnim);
  if (animated) {
    if (entry.m_TableID < 0) return;
    if (!IsFocused() && FocusClipsOnAnim(entry)) {
      TableMenuJumpToEnd(anim, m_DefaultClip);
    } else {
      Turn(anim, m_SelectClip, m_DefaultClip);
    }
    if (IsFocused() && focus) Turn(focus, m_FocusOnClip, m_FocusOffClip);
    entry.m_AnimState = kDeselecting;
  } else {
    TableMenuJumpToEnd(anim, m_DefaultClip);
    if (IsFocused() && focus) TableMenuJumpToEnd(focus, m_FocusOffClip);
    entry.m_AnimState = kRest;
  }
}

void cTableSwitchComponent::ResetAnimState(sTableNode& entry) {
  entry.m_AnimState = kRest;
  TableMenuJumpToEnd(AnimOf(entry.m_Anim), m_DefaultClip);
  if (entry.m_FocusAnim.IsValid()) TableMenuJumpToEnd(AnimOf(entry.m_FocusAnim), m_FocusOffClip);
  ToStart(AnimOf(entry.m_FlashAnim));
  ResetParticle(entry.m_Particle);
  SetShown(entry.m_Particle, false);
}

// Binds a pool entry to an option and brings it to the resting pose; a selected look has to be
// applied again afterwards by UpdateSelection.
void cTableSwitchComponent::SetupTableNode(sTableNode& entry, s32 option) {
  const sOption& o = m_Options[option];
  entry.m_Node.Show();
  entry.m_InUse = true;
  entry.m_Option = option;
  entry.m_TableID = o.m_TableID;
  // Stays null for fillers and for ids the catalogue does not know; such entries show no trophies.
  Rv::SharedPointer<cTableInfoBase> info =
      o.m_TableID >= 0 ? gTableInfoHolder.FindTableInfoPtrByContextID(o.m_TableID) : nullptr;
  for (s32 t = 0; t < entry.m_TrophyCount; ++t) entry.m_Trophies[t].Hide();
  if (m_Trophies && info) {
    cTableMenuServices& services = TableMenuServices();
    // Achievement j lights trophy j, so the shorter of the two lists ends the loop.
    for (s32 j = 0; j < info->GetAchivementNum() && j < entry.m_TrophyCount; ++j) {
      if (services.IsAchievementUnlocked(info->GetAchivementId(j))) entry.m_Trophies[j].Show();
    }
  }
  DeselectPose(entry, false);
  ResetAnimState(entry);
  entry.m_Texture.Destroy();
  // A texture supplied with the option wins over the catalogue's icon. Anything that is not a
  // PlaneTexture, null included, ends in the plane's default texture below.
  Rv::Texture* texture = o.m_Texture ? o.m_Texture : (info ? info->GetIconTexture(false) : nullptr);
  cGUIRVPlaneNode* plane = entry.m_Icon.IsValid() ? entry.m_Icon.AsPlane() : nullptr;
  if (!plane) return;
  if (auto* planeTexture = dynamic_cast<Rv::PlaneTexture*>(texture)) {
    entry.m_Texture.CreateRef(planeTexture);
    plane->SetTexture(&entry.m_Texture);
  } else {
    plane->SetDefaultTexture(true);
  }
}

// Reuses the entry already bound to the option, else takes the first free one. When the pool is
// used up the option keeps its position but gets no icon, which is why callers of EntryOf check
// for null.
void cTableSwitchComponent::SetupVisibleOption(sVisibleOption& option, f32 lapOffset) {
  option.m_Position = m_Options[option.m_Option].m_Position + lapOffset;
  option.m_Size = m_Options[option.m_Option].m_Size;
  sTableNode* entry = EntryOf(option.m_Option);
  if (!entry) {
    for (sTableNode& candidate : m_Pool) {
      if (!candidate.m_InUse) {
        entry = &candidate;
        break;
      }
    }
  }
  if (!entry) return;
  SetupTableNode(*entry, option.m_Option);
}

void cTableSwitchComponent::UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 dialPosition) {
  sTableNode* entry = EntryOf(option.m_Option);
  if (entry) {
    Rv::Matrix_float placement;
    // The diagonal carries the scale, and elements 12 and 13 the shift in x and y. A vertical
    // strip negates it: an offset of 2 becomes -2 in y.
    placement[0] = placement[5] = placement[10] = m_IconScale;
    placement[m_Orientation == kVertical ? 13 : 12] = m_Orientation == kVertical ? -offset : offset;
    Rv::Fp::Model* model = entry->m_Node.AsModel();
    Rv::Fp::Space* dummy = model ? model->findSpaceByName(Name("dummy_table_icon")) : nullptr;
    auto* movable = dynamic_cast<Rv::Fp::Transformable*>(dummy);
    const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
    // With a "dummy_table_icon" in the icon's model, that dummy is placed in the world relative to
    // the area. Otherwise the same placement becomes the model node's offset.
    if (movable && area && area->GetRectangle()) {
      Rv::Matrix_float world;
      Rv::Fp::multiplyAffine(world, area->GetRectangle()->getWorldMatrix(), placement);
      movable->setWorldMatrix(world);
    } else if (cGUIRVModelNode* node = cGUIRVModelNode::AsModelNode(entry->m_Node.GetNode())) {
      node->SetOffsetMatrix(placement);
      node->ValidateWorldMatrix();
    }
    if (m_ClipArea.IsValid()) {
      if (entry->m_Icon.IsValid()) {
        entry->m_Icon.SetWorldBorder(m_ClipArea, 0);
        entry->m_Icon.SetWorldBorder(m_ClipArea, 1);
      }
      if (entry->m_Flash.IsValid()) entry->m_Flash.SetWorldBorder(m_ClipArea, 0);
      if (entry->m_Selection.IsValid()) entry->m_Selection.SetWorldBorder(m_ClipArea, 0);
    }
  }
  f32 distance = std::fabs(option.m_Position - dialPosition);
  // An option shown one lap further on counts as its original: with a strip length of 20, position
  // 21 and dial 1 the distance 20 becomes 0.
  if (distance >= m_StripLength) distance -= m_StripLength;
  // The strict comparison leaves the selection alone exactly between two cells: with size 2 and
  // centres 5 and 7, a dial at 6 is 1 away from both and selects neither.
  if (distance < option.m_Size / 2) UpdateSelection(option.m_Option);
}

// Moves the selection to an option, with an animation, an event and a sound. For the option
// already selected it acts only when a pending selection is set, and then poses the icon at once
// and raises the event without the sound.
void cTableSwitchComponent::UpdateSelection(s32 index) {
  if (index == m_Selected) {
    if (!m_PendingSelection) return;
    m_PendingSelection = false;
    if (sTableNode* entry = EntryOf(index)) SelectPose(*entry, false);
    GenerateEvent(kEventChanged);
    return;
  }
  // While a tapped icon travels to the middle, m_TouchSelection stops the cells passing the dial
  // from taking the selection. Fillers can't be selected at all.
  if (m_TouchSelection || index < 0 || index >= m_Options.count() || m_Options[index].m_TableID == -1) return;
  // The old entry is found through m_Selected, so it must be deselected before the index changes.
  if (sTableNode* old = EntryOf(m_Selected)) DeselectPose(*old, true);
  m_Selected = index;
  if (sTableNode* entry = EntryOf(index)) SelectPose(*entry, true);
  GenerateEvent(kEventChanged);
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    holder->PlaySFX(gGUISFX.GetSfx(cGUISFX::kButtonNavigate));
  }
}

void cTableSwitchComponent::ReleaseEntry(sTableNode& entry, bool all) {
  // The plane was given the address of the entry's texture handle, so it goes back to its default
  // before the handle is destroyed.
  if (cGUIRVPlaneNode* plane = entry.m_Icon.IsValid() ? entry.m_Icon.AsPlane() : nullptr) plane->SetDefaultTexture(true);
  entry.m_Texture.Destroy();
  entry.m_Node.Hide();
  entry.m_InUse = false;
  // A partial release keeps the ids and the selected flag; clearing m_InUse is enough to hide the
  // entry from EntryOf and free it for another option.
  if (all) {
    entry.m_TableID = -1;
    entry.m_Option = -1;
    entry.m_Selected = false;
  }
  ResetAnimState(entry);
}

void cTableSwitchComponent::DeactivateVisibleOption(s32 index) {
  if (index < 0 || index >= m_VisibleOptions.count()) return;
  if (sTableNode* entry = EntryOf(m_VisibleOptions[index].m_Option)) ReleaseEntry(*entry, false);
}

// With all false the icons are merely hidden and keep their bindings, and the pending flag makes
// the next selection update pose and announce the current option again. With all true everything
// is unbound and the flag is cleared.
void cTableSwitchComponent::DeactivateVisibleOptions(bool all) {
  for (sTableNode& entry : m_Pool) {
    if (all) {
      ReleaseEntry(entry, true);
    } else {
      entry.m_Node.Hide();
    }
  }
  m_PendingSelection = !all;
}

// Returns entries whose option is absent from m_VisibleOptions, as the default handling left it,
// so the pool can serve the next options to come into view.
void cTableSwitchComponent::OnDialPositionChanged() {
  DefaultOnDialPositionChanged();
  for (sTableNode& entry : m_Pool) {
    if (!entry.m_InUse) continue;
    bool visible = false;
    for (const sVisibleOption& o : m_VisibleOptions) visible |= o.m_Option == entry.m_Option;
    if (!visible) ReleaseEntry(entry, true);
  }
}

void cTableSwitchComponent::Next() {
  if (m_RealOptions > 0) cLinearSwitchBaseComponent::Next();
}

void cTableSwitchComponent::Prev() {
  if (m_RealOptions > 0) cLinearSwitchBaseComponent::Prev();
}

bool cTableSwitchComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (m_RealOptions <= 0 || event.m_Kind == GUI::sButtonEventData::kHeld) return false;
  // Buttons act only at rest or during a button motion; in other states the event is reported as
  // unhandled.
  if (m_State != STATE_IDLE && m_State != STATE_BUTTON) return false;
  const bool vertical = m_Orientation == kVertical;
  void (cTableSwitchComponent::*step)() = nullptr;
  if (event.m_Button == (vertical ? GUI::kButtonUp : GUI::kButtonRight)) step = &cTableSwitchComponent::Next;
  if (event.m_Button == (vertical ? GUI::kButtonDown : GUI::kButtonLeft)) step = &cTableSwitchComponent::Prev;
  if (!step) return false;
  // From rest the first call starts the button motion, the second steps.
  (this->*step)();
  if (m_State == STATE_BUTTON && !m_StepRequested) (this->*step)();
  return true;
}

void cTableSwitchComponent::OnGesture(GUI::sGestureData& event) {
  if ((event.m_Flags & GUI::sGestureData::kConsumed) != 0 || m_RealOptions <= 0) return;
  const bool tap = event.m_Type == GUI::sGestureData::kTap || event.m_Type == GUI::sGestureData::kScrollEnd;
  // A scroll end at rest counts as a tap too. Everything else goes to the base class.
  if (!tap || m_State != STATE_IDLE) {
    cLinearSwitchBaseComponent::OnGesture(event);
    return;
  }
  for (sTableNode& entry : m_Pool) {
    if (!entry.m_InUse || entry.m_TableID < 0 || !entry.m_Area.IsValid()) continue;
    // The negated comparison makes a result that is not a number count as a miss.
    if (!(entry.m_Area.IntersectSegmentMin(event.m_Point, event.m_Vector) < 1.5f)) continue;
    event.m_Flags |= GUI::sGestureData::kConsumed;
    if (!IsFocused()) m_NavPart.SetFocused();
    // A tap on the icon already selected takes the focus and consumes the gesture, but starts no
    // motion.
    if (entry.m_Option != m_Selected) {
      const s32 option = entry.m_Option;
      // The selection has to change before m_TouchSelection is set, because that flag makes
      // UpdateSelection refuse a new index. The strip then settles from the current dial position
      // onto the option.
      UpdateSelection(option);
      m_TouchSelection = true;
      m_StepRequested = true;
      m_Scroller.m_Position = m_DialPosition;
      m_Scroller.m_Target = m_Options[option].m_Position;
      m_Scroller.m_Velocity = 0;
      m_State = STATE_SETTLE;
    }
    return;
  }
}

void cTableSwitchComponent::OnScrollStarted() {
  m_TouchSelection = false;
  // A scroll that interrupts a settling or button motion re-arms the pending selection, so the
  // current option is posed and announced again even if it stays selected.
  if (m_State == STATE_SETTLE || m_State == STATE_BUTTON) m_PendingSelection = true;
}

void cTableSwitchComponent::OnScrollFinished() {
  m_TouchSelection = false;
  m_PendingSelection = false;
  m_State = STATE_IDLE;
}

// The guard keeps repeated calls from replaying the clip or raising the event twice. The flag is
// set first and the event raised last, so listeners already see the switch as focused.
void cTableSwitchComponent::OnFocused() {
  if (IsFocused()) return;
  SetFlag(kFocused, true);
  if (sTableNode* entry = EntryOf(m_Selected); entry && entry->m_TableID >= 0) {
    SetShown(entry->m_Particle, true);
    if (m_FocusOnClip != -1) {
      TableMenuPlay(entry->m_FocusAnim.IsValid() ? AnimOf(entry->m_FocusAnim) : AnimOf(entry->m_Anim), m_FocusOnClip, false);
      entry->m_AnimState = kFocusGained;
    }
  }
  GenerateEvent(kEventFocused);
}

void cTableSwitchComponent::OnFocusLost() {
  if (!IsFocused()) return;
  SetFlag(kFocused, false);
  // Particles are hidden on every used entry, not only on the selected one.
  for (sTableNode& entry : m_Pool) {
    if (entry.m_InUse) SetShown(entry.m_Particle, false);
  }
  if (sTableNode* entry = EntryOf(m_Selected); entry && m_FocusOffClip != -1) {
    TableMenuPlay(entry->m_FocusAnim.IsValid() ? AnimOf(entry->m_FocusAnim) : AnimOf(entry->m_Anim), m_FocusOffClip, false);
    entry->m_AnimState = kFocusLost;
  }
  GenerateEvent(kEventFocusLost);
}

// Replays the look of the selected icon without changing the selection or raising an event.
void cTableSwitchComponent::RefreshSelection() {
  sTableNode* entry = EntryOf(m_Selected);
  if (!entry || entry->m_TableID < 0) return;
  cGameGUIRVAnim* anim = AnimOf(entry->m_Anim);
  // This is the opposite of being unfocused with a shared player; in that one case the icon jumps
  // to the end of "focus_off", as in SelectPose.
  if (IsFocused() || m_FocusOnClip == -1 || entry->m_FocusAnim.IsValid()) {
    Turn(anim, m_DefaultClip, m_SelectClip);
  } else {
    TableMenuJumpToEnd(anim, m_FocusOffClip);
  }
  TableMenuPlay(AnimOf(entry->m_FlashAnim), 0, false);
  if (IsFocused()) {
    ResetParticle(entry->m_Particle);
    SetShown(entry->m_Particle, true);
  }
}

bool cTableSwitchComponent::IsNavigationActive() const { return m_Navigable && IsEnabled() && IsActive(); }

Rv::Matrix_float cTableSwitchComponent::GetAutoNavMatrix() const { return TableMenuAreaMatrix(m_Area); }
f32 cTableSwitchComponent::GetWidth() const { return TableMenuAreaSize(m_Area).x; }
f32 cTableSwitchComponent::GetHeight() const { return TableMenuAreaSize(m_Area).y; }

// --- The slot variant.

void cWIIUTableSwitchComponent::SetupNodes() {
  cTableSwitchComponent::SetupNodes();
  m_SwitchAnim.Invalidate();
  // The "Anim" node is optional: without it the icons still change slots, but there is no motion
  // in between.
  if (cGUIRVMovieNode* anim = m_Node.IsValid() ? m_Node.GetNodeByName(Name("Anim")) : nullptr) {
    m_SwitchAnim.Set(m_Node.GetMovie(), anim);
  }
}

void cWIIUTableSwitchComponent::Activate() {
  // No centre is known after this, so the next dial update rebuilds the slot assignment even if
  // the dial has not moved.
  m_Centre = -1;
  m_Slots.removeAll();
  // The component's model node, or the one its group node lies in.
  cGUIRVMovieNode* node = m_Node.GetNode();
  cGUIRVModelNode* model = cGUIRVModelNode::AsModelNode(node);
  if (!model && node && m_Node.GetMovie()) model = TableMenuModelOwning(m_Node.GetMovie()->GetRoot(), node);
  for (s32 i = 1; model && i < 100; ++i) {
    Rv::EmbeddedString<32> name;
    // Slots are named "dummy_table_icon01", "dummy_table_icon02" and so on, and the first missing
    // number ends the list. They are collected before the base activation, so a dial update during
    // it would already find them.
    name.format(Name("dummy_table_icon%n%n"), i / 10, i % 10);
    Rv::Fp::Space* slot = model->FindSpaceByName(name.view());
    if (!slot) break;
    m_Slots.add(slot);
  }
  cTableSwitchComponent::Activate();
}

// Half the pool plus one keeps the shown window inside the list around any real option. A pool of
// 5 gives 3 fillers, so the first real option, index 3, shows options 1 to 5.
s32 cWIIUTableSwitchComponent::GetFillerNum(f32) { return m_Pool.count() / 2 + 1; }

void cWIIUTableSwitchComponent::OnDialPositionChanged() {
  const s32 count = m_Options.count();
  const auto holds = [&](s32 i) {
    return i >= 0 && i < count && std::fabs(m_Options[i].m_Position - m_DialPosition) <= m_Options[i].m_Size / 2;
  };
  s32 centre = m_Centre;
  // The previous centre is tried first. Exactly between two cells both hold the dial, and keeping
  // the old one stops the centre from flipping.
  if (!holds(centre)) {
    for (s32 i = 0; i < count; ++i) {
      if (holds(i)) {
        centre = i;
        break;
      }
    }
  }
  if (centre < 0 || centre >= count) return;
  if (cGameGUIRVAnim* anim = AnimOf(m_SwitchAnim); anim && anim->GetClipCount() >= 2) {
    const sOption& o = m_Options[centre];
    // The signed distance from the dial in cells, from -0.5 to 0.5. Position 5, size 2 and dial
    // 5.5 give -0.25, which sets clip 0 a quarter of its length in; positive values use clip 1.
    const f32 c = (o.m_Position - m_DialPosition) / o.m_Size;
    anim->ActivateClip(0);
    // The start and end belong to the active clip, so each clip must be activated before they are
    // read.
    const f32 start0 = anim->GetClipStart(), length0 = anim->GetClipEnd() - anim->GetClipStart();
    if (c > 0) {
      anim->ActivateClip(1);
      const f32 start1 = anim->GetClipStart();
      anim->SetTime(start1 + c * length0);
    } else {
      anim->SetTime(start0 - c * length0);
    }
    anim->SetPlaying(false);
  }
  // Scrubbing the animation can move the slots, so the icons' matrices are dropped even when the
  // centre stays the same; this must stay ahead of the return below.
  for (sTableNode& entry : m_Pool) entry.m_Node.InvalidateWorldMatrix();
  if (centre == m_Centre) return;
  m_Centre = centre;
  const s32 pool = m_Pool.count();
  // Keeps the window within the list. With a pool of 5 and 12 options, centre 4 shows options 2 to
  // 6, and centre 1 is raised to 2 and shows 0 to 4. The max keeps the bounds in order when the
  // list is shorter than the pool.
  const s32 clamped = std::clamp(centre, pool / 2, std::max(pool / 2, count - pool / 2));
  const s32 firstShown = clamped - pool / 2;
  const auto shown = [&](s32 option) { return option >= firstShown && option < firstShown + pool && option < count; };
  // The options that leave give their entries back first.
  for (const sVisibleOption& visible : m_VisibleOptions) {
    if (shown(visible.m_Option)) continue;
    if (sTableNode* entry = EntryOf(visible.m_Option)) ReleaseEntry(*entry, true);
  }
  m_Scratch.removeAll();
  for (s32 option = std::max(firstShown, 0); shown(option); ++option) {
    sVisibleOption* kept = nullptr;
    for (sVisibleOption& visible : m_VisibleOptions) {
      if (visible.m_Option == option) kept = &visible;
    }
    if (kept) {
      // Options that remain in view keep their entry untouched, so a running animation is not
      // reset.
      m_Scratch.add(*kept);
    } else {
      sVisibleOption& added = m_Scratch.add();
      added.m_Option = option;
      SetupVisibleOption(added, 0);
    }
  }
  m_VisibleOptions.removeAll();
  for (const sVisibleOption& visible : m_Scratch) m_VisibleOptions.add(visible);
  // The list was rebuilt in ascending order, so index m is also the slot number. Options beyond
  // the last slot have no place and are hidden.
  for (s32 m = 0; m < m_VisibleOptions.count(); ++m) {
    sTableNode* entry = EntryOf(m_VisibleOptions[m].m_Option);
    if (!entry) continue;
    if (m >= m_Slots.count()) {
      entry->m_Node.Hide();
      continue;
    }
    if (cGUIRVModelNode* node = cGUIRVModelNode::AsModelNode(entry->m_Node.GetNode())) {
      node->SetPositionDummyName(m_Slots[m]->name());
      node->InvalidateWorldMatrix();
    }
  }
  // The centre can equal m_Selected, for example after Activate has reset m_Centre; without the
  // pending flag UpdateSelection would then leave the icon unposed.
  m_PendingSelection = true;
  UpdateSelection(centre);
}
