/*
 * Shows a table's trophies as a row of icons below a table switch, with the name and description
 * of the selected one. A change of table runs through m_ChangeState: the shown icons play out
 * (kLeaving), the row is rebuilt for the new table (kReady), plays in (kAppearing) and rests
 * (kSettled). OnTableChanged starts that path and OnUpdate carries it on through
 * ProcessTableChange. An icon takes its data from the social trophy group of the table id if there
 * is one, otherwise from the catalogue entry at the table index, so both values travel together.
 */
#include "QOM_GUI/Screens/TrophyScreen.h"

#include "Game/DisplayManager.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIScreen.h"
#include "GUI/Layout/GUIAreaLayoutComponent.h"
#include "GUI/Layout/GUILayoutContainer.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Process/PinballAchievementHandler.h"
#include "Process/PinballSocialTrophyGroup.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/TableCollection.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/ScreenNodes.h"

#include "rv/DataPath.h"
#include "rv/FileSystem.h"
#include "rv/graphics/BitmapRepository.h"

#include <cstddef>

GUI_REGISTER(cTrophyIconComponent, "cTrophyIconComponent") {
  r.InterfacePart<cQOMAutoNavInterfaceBase, &Self::m_AutoNav>();
}

GUI_REGISTER(cTrophyScreen, "cTrophyScreen") {
  GUI_PROP(UseLayout);
  GUI_PROP(UseFocusToSwitch);
  GUI_PROP(UseAnimatedChange);
  r.Setter("TableSwitch", &Self::SetTableSwitch);
}

using Rv::PureString;
using Rv::PureUcs2;

namespace {

constexpr s32 kClickEvent = 0;
constexpr s32 kFocusEvent = 1;
constexpr s32 kChangedEvent = 4;

PureUcs2 EmptyText() {
  return StringTable::sInstance ? PureUcs2(StringTable::sInstance->emptyText()) : PureUcs2();
}

// An empty key or a missing string table gives the empty text, so callers need not test for
// either.
PureUcs2 KeyText(const PureString& key) {
  if (key.isEmpty() || !StringTable::sInstance) return EmptyText();
  return StringTable::sInstance->getData(key);
}

// Letters a to z upper-cased; everything else as it stands.
template <std::size_t N>
void UpperCase(Rv::EmbeddedString<N>& text) {
  char buffer[N + 1];
  const PureString view = text.view();
  for (s32 i = 0; i < view.length(); ++i) {
    const char c = view.data()[i];
    buffer[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
  text.set(PureString(buffer, view.length()));
}

void PlaySound(s32 slot) {
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(slot));
}

cPinballAchievementHandler& Handler() { return *cPinballAchievementHandler::Get(); }

// Null when the table has no social group, or when the index is negative or past the group's last
// trophy. OnTableChanged and ChangeTrophyTexture take null as the sign to fall back to the
// catalogue entry.
const cPinballSocialTrophyGroup::sTrophyEntry* GroupTrophyOf(s32 tableId, s32 index) {
  cPinballAchievementHandler& handler = Handler();
  const s32 group = handler.FindSocialTrophyGrp(tableId);
  if (group < 0 || index < 0) return nullptr;
  const cPinballSocialTrophyGroup* found = handler.m_TrophyGroups[group];
  return found && found->m_Trophies.count() > index ? &found->m_Trophies[index] : nullptr;
}

Rv::SharedPointer<cGUIRVMovie>& NoMovie() {
  static Rv::SharedPointer<cGUIRVMovie> none;
  return none;
}

}  // namespace

// --- The icon.

cTrophyIconComponent::cTrophyIconComponent() : cTrophyIconComponent(nullptr, NoMovie(), PureString(""), -1, -1) {}

cTrophyIconComponent::cTrophyIconComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                                           const PureString& path, s32 id, s32 trophyIndex)
    : cGUIButtonComponent(group, movie, path, id), m_TrophyIndex(trophyIndex) {
  // The screen activates its icons itself.
  SetFlag(kEnabled, false);
  SetFlag(kNavigable, true);
}

cTrophyIconComponent::~cTrophyIconComponent() = default;

void cTrophyIconComponent::PostInitialize() {
  m_TableID = -1;
  // A clip index below 0 counts as absent: Activate and Deactivate then start no "in" or "out" and
  // do not set kAnimating.
  m_InClip = m_OutClip = m_SelectClip = m_DefaultClip = m_FocusSelectClip = m_FocusDefaultClip = -1;
  m_Selected = m_Unlocked = false;
  SetupNodes();
}

void cTrophyIconComponent::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie>& movie = m_Node.GetMovie();
  const auto bind = [&](cGUIRVMovieNodeOwner& handle, const char* child) {
    // Invalidated first, so that a child missing from the movie leaves an invalid handle and not
    // one to a node bound earlier.
    handle.Invalidate();
    if (cGUIRVMovieNode* node = m_Node.IsValid() ? m_Node.GetNodeByName(PureString(child)) : nullptr) {
      handle.Set(movie, node);
    }
  };
  bind(m_Area, "Area");
  bind(m_Anim, "Anim");
  bind(m_Icon, "Icon");
  bind(m_FocusAnim, "FocusAnim");
}

cGameGUIRVAnim* cTrophyIconComponent::Anim() const { return m_Anim.AsAnim(); }
cGameGUIRVAnim* cTrophyIconComponent::FocusAnim() const { return m_FocusAnim.IsValid() ? m_FocusAnim.AsAnim() : nullptr; }

void cTrophyIconComponent::ClearKeys() {
  m_NameKey.set(PureString(""));
  m_DescKey.set(PureString(""));
}

void cTrophyIconComponent::Activate() {
  if (IsActive()) return;
  SetFlag(kActive, true);
  m_Node.Show();
  cGameGUIRVAnim* anim = Anim();
  m_SelectClip = s16(TableMenuClip(anim, "select"));
  m_DefaultClip = s16(TableMenuClip(anim, "default"));
  // The default pose is set before "in" starts, so an icon without an "in" clip stands in its
  // normal look at once.
  TableMenuJumpToEnd(anim, m_DefaultClip);
  m_InClip = s16(TableMenuClip(anim, "in"));
  m_OutClip = s16(TableMenuClip(anim, "out"));
  if (m_InClip >= 0) {
    // kAnimating stays set until Update finds the clip stopped. Meanwhile SetSelected and the
    // focus handlers only store their flags, and Update then plays the select clips those flags
    // ask for.
    SetFlag(kAnimating, true);
    TableMenuPlay(anim, m_InClip, false);
  }
  if (cGameGUIRVAnim* focus = FocusAnim()) {
    m_FocusSelectClip = s16(TableMenuClip(focus, "select"));
    m_FocusDefaultClip = s16(TableMenuClip(focus, "default"));
    TableMenuJumpToEnd(focus, m_FocusDefaultClip);
  }
  // OnTableChanged has to run before Activate, since the picture is found through the ids it
  // stores.
  if (m_AchievementID != -1) ChangeTrophyTexture();
  ActivateTouch();
}

void cTrophyIconComponent::Update(f32) {
  if (m_AchievementID == -1) return;
  if (HasFlag(kAnimating)) {
    const cGameGUIRVAnim* anim = Anim();
    if (!anim || !anim->IsPlaying()) {
      SetFlag(kAnimating, false);
      // This point is also reached at the end of "out", when kActive is already off; a select clip
      // must not bring the icon back then.
      if (IsActive()) {
        if (m_Selected) TableMenuPlay(Anim(), m_SelectClip, false);
        if (FocusAnim() && IsFocused()) TableMenuPlay(FocusAnim(), m_FocusSelectClip, false);
      }
    }
  }
  cPinballAchievementHandler& handler = Handler();
  // The unlock state is asked for again only when the handler's version differs from the one last
  // seen. An inactive icon leaves m_Version alone and catches up in ChangeTrophyTexture.
  if (handler.m_Version != m_Version && IsActive()) {
    m_Version = handler.m_Version;
    m_Unlocked = handler.IsAchivementUnlocked(m_AchievementID);
    ShowPicture(m_Unlocked);
  }
}

// An unlocked trophy whose picture did not load still shows the default texture, with
// m_PictureShown false. The flag is set even when the icon has no plane node.
void cTrophyIconComponent::ShowPicture(bool unlocked) {
  cGUIRVPlaneNode* plane = m_Icon.AsPlane();
  m_PictureShown = unlocked && m_Texture.GetTexture() != nullptr;
  if (!plane) return;
  if (m_PictureShown) {
    plane->SetTexture(&m_Texture);
  } else {
    plane->SetDefaultTexture(true);
  }
}

void cTrophyIconComponent::SetSelected(bool selected, bool immediately) {
  if (selected == m_Selected) return;
  m_Selected = selected;
  if (!IsActive() || HasFlag(kAnimating)) return;
  const s32 clip = selected ? m_SelectClip : m_DefaultClip;
  if (immediately) {
    TableMenuJumpToEnd(Anim(), clip);
    // A focus clip still running is cut to its end as well, so both animations come to rest in the
    // same call.
    if (cGameGUIRVAnim* focus = FocusAnim(); focus && focus->IsPlaying()) {
      focus->SetTime(focus->GetClipEnd());
      focus->SetPlaying(false);
    }
  } else {
    TableMenuPlay(Anim(), clip, false);
  }
}

// First half of hiding: touch ends and "out" plays while the node stays visible, and Deactivated
// does the rest. Without an "out" clip nothing is started, and the icon counts as gone as soon as
// kAnimating is off.
void cTrophyIconComponent::Deactivate() {
  SetFlag(kActive, false);
  DeactivateTouch();
  if (m_OutClip >= 0) {
    SetFlag(kAnimating, true);
    TableMenuPlay(Anim(), m_OutClip, false);
  }
}

// Puts the icon back to having no trophy and hides it without an animation. ActivateTableTrophies
// also calls it for positions the new table has no trophy for, so it must work on an icon that was
// not active.
void cTrophyIconComponent::Deactivated() {
  SetFlag(kActive | kAnimating | kFocused, false);
  m_Selected = m_Unlocked = m_PictureShown = false;
  m_AchievementID = -1;
  m_TableID = -1;
  if (m_Node.GetMovie() && m_Node.GetMovie()->IsShown()) {
    if (cGUIRVPlaneNode* plane = m_Icon.AsPlane()) plane->SetDefaultTexture(false);
  }
  DeactivateTouch();
  m_Node.Hide();
}

void cTrophyIconComponent::OnFocused() {
  if (HasFlag(kFocused)) return;
  SetFlag(kFocused, true);
  if (IsActive() && !HasFlag(kAnimating) && FocusAnim()) TableMenuPlay(FocusAnim(), m_FocusSelectClip, false);
  // The focus event lets the screen note that the trophies have the focus, the select event makes
  // this icon the selected one. The early return above keeps a repeated call from sending them
  // twice.
  GenerateEvent(kFocusEvent);
  GenerateEvent(kSelectEvent);
}

void cTrophyIconComponent::OnFocusLost() {
  SetFlag(kFocused, false);
  if (IsActive() && !HasFlag(kAnimating) && FocusAnim()) TableMenuPlay(FocusAnim(), m_FocusDefaultClip, false);
}

void cTrophyIconComponent::OnTouchEnter(s32) {
  PlaySound(cGUISFX::kButtonNavigate);
  GetNavigationNode().SetFocused();
}

const void* cTrophyIconComponent::GroupTrophy() const { return GroupTrophyOf(m_TableID, m_TrophyIndex); }

// Settles which trophy the icon stands for and where its texts come from: the group's own entry
// first, then nothing for table index -1, then the catalogue entry. If m_AchievementID is -1
// afterwards, ActivateTableTrophies leaves the icon out of the row.
void cTrophyIconComponent::OnTableChanged(s32 tableId, s32 tableIndex) {
  m_TableID = tableId;
  m_TableIndex = tableIndex;
  cGUIRVPlaneNode* plane = m_Icon.AsPlane();
  if (const cPinballSocialTrophyGroup::sTrophyEntry* trophy = GroupTrophyOf(tableId, m_TrophyIndex)) {
    m_AchievementID = trophy->m_SystemID;
    m_NameKey.set(trophy->m_Name.view());
    m_DescKey.set(trophy->m_Desc.view());
    UpperCase(m_NameKey);
    UpperCase(m_DescKey);
    return;
  }
  if (tableIndex == -1) {
    m_Texture.Destroy();
    if (plane) plane->SetDefaultTexture(false);
    m_AchievementID = -1;
    ClearKeys();
    return;
  }
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.GetTableInfo(tableIndex);
  m_AchievementID = entry ? entry->GetAchivementId(m_TrophyIndex) : -1;
  if (m_AchievementID == -1) {
    if (plane) plane->SetDefaultTexture(true);
    ClearKeys();
    return;
  }
  // The number in the key is one above the index: short name Abc and index 2 give TRP_Abc_03_NAME,
  // which UpperCase turns into TRP_ABC_03_NAME.
  m_NameKey.format(PureString("TRP_%n_0%n_NAME"), entry->GetShortName(), m_TrophyIndex + 1);
  m_DescKey.format(PureString("TRP_%n_0%n_DESC"), entry->GetShortName(), m_TrophyIndex + 1);
  UpperCase(m_NameKey);
  UpperCase(m_DescKey);
}

// The picture is loaded for a locked trophy too, so that an unlock noticed later in Update needs
// only ShowPicture. Until then the default texture stays on the plane.
void cTrophyIconComponent::ChangeTrophyTexture() {
  cGUIRVPlaneNode* plane = m_Icon.AsPlane();
  m_PicturePath.set(PureString(""));
  if (const cPinballSocialTrophyGroup::sTrophyEntry* trophy = GroupTrophyOf(m_TableID, m_TrophyIndex)) {
    m_PicturePath.set(trophy->m_Texture.view());
  } else if (m_TableIndex != -1 && m_AchievementID != -1) {
    const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.GetTableInfo(m_TableIndex);
    // The format puts no separator after the data path, so the path has to end with one:
    // tables/abc/ and index 0 give tables/abc/meta/achievement_01.rvt.
    if (entry) m_PicturePath.format(PureString("%nmeta/achievement_0%n.rvt"), entry->GetDataPath(), m_TrophyIndex + 1);
  } else {
    return;
  }
  // The plane was given the address of m_Texture, so it goes back to its default before the
  // texture is destroyed.
  if (plane) plane->SetDefaultTexture(true);
  m_PictureShown = false;
  m_Texture.Destroy();
  // The path can come from a group's data, so it is checked before the file system is asked. An
  // empty path and a missing file leave the default texture without a message.
  if (m_PicturePath.view().isEmpty()) {
    // No picture for this trophy.
  } else if (!Rv::isSafeDataPath(m_PicturePath.view())) {
    GUI::log_gui.write(Rv::logWarning, "trophy picture \"%n\" is absolute or leaves its folder; not shown",
                       m_PicturePath.view());
  } else if (Rv::fileSystem && Rv::fileSystem->exists(m_PicturePath.view())) {
    m_Texture.Create(m_PicturePath.view(), true);
    Rv::bitmapRepository.updateBitmapManagers();
    m_Texture.Upload();
  }
  cPinballAchievementHandler& handler = Handler();
  // Storing the version here keeps Update from reading the same unlock state again until the
  // handler changes.
  m_Version = handler.m_Version;
  m_Unlocked = handler.IsAchivementUnlocked(m_AchievementID);
  if (m_Unlocked) ShowPicture(true);
}

PureUcs2 cTrophyIconComponent::GetName() const { return KeyText(m_NameKey.view()); }
PureUcs2 cTrophyIconComponent::GetDescription() const { return KeyText(m_DescKey.view()); }

// --- The screen.

cTrophyScreen::cTrophyScreen() : m_SwitchClass(&cTableSwitchComponent::s_ClassRTI) { m_UseAutoNav = false; }

// The class matters only up to OnInitialize, which builds the switch from m_SwitchClass; a later
// change leaves the existing switch as it is.
void cTrophyScreen::SetTableSwitch(const Rv::String& name) {
  m_SwitchClass = FindInfoPaneClass(PureString(name), &cTableSwitchComponent::s_ClassRTI, "TableSwitch");
}

// Ids 0 to kIcons - 1 belong to the icons, as given out in OnInitialize. A component of another
// class gives null through the cast.
cTrophyIconComponent* cTrophyScreen::GetIcon(s32 i) const {
  return m_Group ? dynamic_cast<cTrophyIconComponent*>(m_Group->GetComponent(i)) : nullptr;
}

void cTrophyScreen::OnInitialize(Rv::LoadRepository&) {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  for (s32 i = 0; i < kIcons; ++i) {
    Rv::EmbeddedString<64> path;
    path.format(PureString("Root.TrophyPanel.Trophy0%n"), i + 1);
    // The loop index is passed twice: as the component id that events carry back, and as the
    // position of the trophy within its table.
    auto* icon = new cTrophyIconComponent(m_Group, movie, path.view(), i, i);
    // The icons navigate within the row's own layout, while m_Layout holds the row as a single
    // node; up and down therefore leave the row as a whole.
    icon->GetNavigationNode().m_Layout = &m_Row.GetLayout();
  }
  if (m_UseLayout) {
    GUI::cGUILayoutLinear* layout = NewLinearLayout(0, 2, 2, 0, false);
    m_AreaLayout = new cGUIAreaLayoutComponent(m_Group, movie, PureString("Root.TrophyPanel.Area"), kAreaId, layout);
  }
  m_Switch = dynamic_cast<cTableSwitchComponent*>(
      MakeInfoPaneComponent(m_SwitchClass, *m_Group, movie, PureString("Root.TrophyPanel.TableSwitch"), kSwitchId));
  if (m_Switch) {
    m_Switch->SetFilter(1);
    m_Switch->m_Provider =
        cTableSwitchComponent::OptionProvider::create<cTrophyScreen, &cTrophyScreen::AddSocialTrophiesOption>(this);
    m_Switch->m_TableFilter = 1;
    m_Switch->m_Trophies = true;
    // The switch stays disabled until StartActivation has given it its table, and Deactivate
    // disables it again.
    m_Switch->SetFlag(GUI::cGUIComponent::kEnabled, false);
    m_Switch->SetAutoChangeFilter(false);
    m_Switch->m_Navigable = m_UseFocusToSwitch;
    m_Switch->SetFlag(GUI::cGUIComponent::kNavigable, m_UseFocusToSwitch);
  }
  new cDynamicTextComponent(m_Group, movie, PureString("Root.TrophyPanel.TrophyName"), kNameId);
  new cDynamicTextComponent(m_Group, movie, PureString("Root.TrophyPanel.TrophyDesc"), kDescId);

  if (m_Layout) m_Layout->SetDefault(&m_Row);
  m_Row.m_Layout = m_Layout;
  if (cTrophyIconComponent* first = GetIcon(0)) m_Row.GetLayout().SetDefault(&first->GetNavigationNode());
  m_Screen->AutoRegisterTouchableComponents(true);

  // From top to bottom the order is switch, icon row, then the home or back button; with neither
  // button, row and switch link to each other. Without m_UseFocusToSwitch these links are not set,
  // because OnButtonEvent then takes up and down itself.
  if (m_UseFocusToSwitch && !m_UseAutoNav && m_Layout && m_Switch) {
    GUI::cGUINavigationNode* top = &m_Switch->GetNavigationNode();
    GUI::cGUINavigationNode* home = &GetHomeNode();
    GUI::cGUINavigationNode* back = &GetBackNode();
    if (m_UseHomeButton) {
      m_Layout->SetVLink(top, &m_Row);
      m_Layout->SetVLink(&m_Row, home);
      if (m_UseBackButton) {
        m_Layout->SetHLink(home, back);
        m_Layout->SetHLink(back, home);
        m_Layout->SetVPath(&m_Row, back, top);
      }
    } else if (m_UseBackButton) {
      m_Layout->SetVLink(top, &m_Row);
      m_Layout->SetVLink(&m_Row, back);
    } else {
      m_Layout->SetVLink(top, &m_Row);
      m_Layout->SetVLink(&m_Row, top);
    }
  }
}

void cTrophyScreen::OnPostInitialize() {
  cDelayedActivationScreen::OnPostInitialize();
  // True stands for the kButton directions as the group used last, false for buttons 28 to 31;
  // OnButtonEvent explains the use.
  m_SwitchParity = true;
}

void cTrophyScreen::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_ScreenAnim, movie, "Root.Anim");
  BindScreenNode(m_NoTrophyText, movie, "Root.TrophyPanel.NoTrophyText");
}

void cTrophyScreen::Activate(s32 param) {
  cDelayedActivationScreen::Activate(param);
  // A return with kKeepState goes on with the table and icon of the last visit. Deactivate leaves
  // the skin alone for the same value, so the two must agree.
  if (param != kKeepState) {
    m_SelectedID = gActiveTableID;
    m_TableIndex = gTableInfoHolder.FindTableInfoByContextID(m_SelectedID);
    m_SelectedIcon = nullptr;
  }
  m_InfoState = 0;
  m_ChangeState = kReady;
}

void cTrophyScreen::StartActivation() {
  ActivateButtonLayer();
  if (m_Switch) {
    m_Switch->SetSelectedTable(m_SelectedID);
    // The switch has its id by now. With -1 here, its first change event passes the comparison in
    // OnComponentEvent even if it names the same table.
    m_SelectedID = -1;
    m_Switch->SetFlag(GUI::cGUIComponent::kEnabled, true);
    m_Switch->Activate();
  }
  PlayScreenAnim(m_ScreenAnim, 0);
  // At 0 the first row is built without a delay: with animated change, ProcessTableChange counts
  // down to -1 and goes on within the same call.
  m_Countdown = 0;
  OnTableChanged();
  UpdateSelectedTrophyInfo();
}

bool cTrophyScreen::OnActivate(f32) {
  if (!ScreenAnimDone(m_ScreenAnim)) return false;
  if (m_Layout) m_Layout->Enable();
  m_Row.OnActivate();
  m_Row.GetLayout().Enable();
  if (m_Switch) m_Switch->RefreshList();
  return true;
}

void cTrophyScreen::OnUpdate(f32) {
  // Without animated change, each newly chosen table sets the countdown again, so turning quickly
  // through several tables rebuilds the row once. A delay of 3 is seen as 3, 2 and 1 by three
  // updates; the third one starts the change and leaves 0.
  if (!m_UseAnimatedChange && m_Countdown != 0) {
    if (m_Countdown == 1) OnTableChanged();
    --m_Countdown;
  }
  UpdateSelectedTrophyInfo();
  ProcessTableChange();
}

void cTrophyScreen::OnTableChanged() {
  // Icons that are still playing "in" can be sent out too. In kLeaving they are on their way
  // already, and the rebuild will simply use the newest table values.
  if (m_ChangeState == kAppearing || m_ChangeState == kSettled) {
    for (s32 i = 0; i < m_ActiveCount; ++i) m_Active[i]->Deactivate();
    m_ChangeState = kLeaving;
  }
  if (m_UseAnimatedChange) {
    // Cleared so that the focus has no leaving icon to fall back on; ActivateTableTrophies sets
    // the first new icon as default.
    m_Row.GetLayout().SetDefault(nullptr);
  } else {
    // Here the skin changes at once, whereas with animated change it waits in ProcessTableChange
    // until the old icons are gone.
    ActivateGUISkinByIndex(m_TableIndex);
  }
  ProcessTableChange();
}

void cTrophyScreen::ProcessTableChange() {
  switch (m_ChangeState) {
    case kAppearing: {
      bool animating = false;
      for (s32 i = 0; i < m_ActiveCount; ++i) animating = animating || m_Active[i]->IsAnimating();
      if (!animating) m_ChangeState = kSettled;
      return;
    }
    case kLeaving: {
      for (s32 i = 0; i < m_ActiveCount; ++i) {
        // An icon's Update clears kAnimating when "out" has ended, so one icon still playing holds
        // back the whole row.
        if (m_Active[i]->IsActive() || m_Active[i]->IsAnimating()) return;
      }
      m_ChangeState = kReady;
      [[fallthrough]];
    }
    case kReady:
      if (m_UseAnimatedChange) {
        // The delay is counted in kReady only, so it begins after the old icons have left. With a
        // countdown of 2 the first call returns at 1 and the second one builds the row.
        --m_Countdown;
        if (m_Countdown > 0) return;
        ActivateGUISkinByIndex(m_TableIndex);
      }
      // This has to come before the new table's data, since Deactivated sets the icon's ids to -1.
      // The count then restarts at 0 because ActivateTableTrophies appends to m_Active.
      for (s32 i = 0; i < m_ActiveCount; ++i) m_Active[i]->Deactivated();
      m_ActiveCount = 0;
      ActivateTableTrophies();
      return;
    default:
      return;
  }
}

void cTrophyScreen::ActivateTableTrophies() {
  GUI::cGUINavigationLayout& row = m_Row.GetLayout();
  for (s32 i = 0; i < kIcons; ++i) {
    cTrophyIconComponent* icon = GetIcon(i);
    if (!icon) continue;
    icon->OnTableChanged(m_SelectedID, m_TableIndex);
    if (icon->GetAchievementId() == -1) {
      icon->Deactivated();
      continue;
    }
    // m_Active holds no gaps: with trophies at positions 0, 1 and 3 it has three entries, and the
    // links, the layout and the wrap-around follow it, not the positions.
    m_Active[m_ActiveCount++] = icon;
    icon->Activate();
  }
  for (s32 i = 1; i < m_ActiveCount; ++i) {
    row.SetHLink(&m_Active[i - 1]->GetNavigationNode(), &m_Active[i]->GetNavigationNode());
  }
  if (m_UseLayout && m_AreaLayout && m_ActiveCount > 0) {
    GUI::cGUILayoutContainer* container = m_AreaLayout->GetLayout();
    // Emptied first, or the new icons would be added behind those of the last table.
    container->m_Objects.removeAll();
    for (s32 i = 0; i < m_ActiveCount; ++i) container->AddObject(&m_Active[i]->GetLayoutObject());
    m_AreaLayout->UpdateLayout();
  }
  if (m_ActiveCount > 0) {
    row.Enable();
    row.SetDefault(&m_Active[0]->GetNavigationNode());
    // Joins both ends into a ring; a single icon would only be linked to itself.
    if (m_ActiveCount >= 2) {
      row.SetHLink(&m_Active[m_ActiveCount - 1]->GetNavigationNode(), &m_Active[0]->GetNavigationNode());
    }
    m_NoTrophyText.Hide();
    // The earlier icon stays selected if its position has a trophy in this table too; otherwise
    // the selection moves to the first icon.
    if (!m_SelectedIcon || !m_SelectedIcon->IsActive()) m_SelectedIcon = m_Active[0];
    // The texts are due again even if the icon is the same, because its keys now belong to another
    // table.
    m_InfoState = 0;
    if (m_FocusOnTrophies) row.SetFocused(&m_SelectedIcon->GetNavigationNode());
  } else {
    row.Disable();
    m_NoTrophyText.Show();
    if (m_Layout) {
      m_Layout->SetDefault(m_UseFocusToSwitch && m_Switch ? &m_Switch->GetNavigationNode() : nullptr);
      m_Layout->SetFocused(nullptr);
    }
    m_SelectedIcon = nullptr;
    ShowInfo(EmptyText(), EmptyText());
  }
  if (m_Layout) m_Layout->CheckFocusedObject(false);
  // While "in" plays this only stores the selection, and the icon's Update plays the select clip
  // afterwards. Without an "in" clip the icon jumps to its selected pose now.
  if (m_SelectedIcon) m_SelectedIcon->SetSelected(true, true);
  m_ChangeState = kAppearing;
}

void cTrophyScreen::ShowInfo(const PureUcs2& name, const PureUcs2& description) const {
  if (!m_Group) return;
  if (auto* text = dynamic_cast<cDynamicTextComponent*>(m_Group->GetComponent(kNameId))) text->SetText(name);
  if (auto* text = dynamic_cast<cDynamicTextComponent*>(m_Group->GetComponent(kDescId))) text->SetText(description);
}

void cTrophyScreen::UpdateSelectedTrophyInfo() {
  // m_InfoState is 0 while the texts are due and 2 once they are written, which keeps the string
  // lookups out of the other updates.
  if (!m_SelectedIcon || m_InfoState != 0) return;
  ShowInfo(m_SelectedIcon->GetName(), m_SelectedIcon->GetDescription());
  m_InfoState = 2;
}

void cTrophyScreen::OnComponentEvent(s32 event, s32 id) {
  if (event == cTrophyIconComponent::kSelectEvent) {
    cTrophyIconComponent* icon = GetIcon(id);
    // An icon without a trophy in the row is never the selected one.
    if (icon && icon->IsActive() && icon != m_SelectedIcon && id >= 0 && id < kIcons) {
      if (m_SelectedIcon) m_SelectedIcon->SetSelected(false, false);
      m_SelectedIcon = icon;
      icon->SetSelected(true, false);
      m_InfoState = 0;
    }
    return;
  }
  if (event == kClickEvent) {
    if (id == kBackId) {
      OnDefaultBack();
    } else if (id >= 0 && id < kIcons) {
      // Focus is set on two levels: the row within the screen's layout, then the icon within the
      // row.
      if (m_Layout) m_Layout->SetFocused(&m_Row);
      if (cTrophyIconComponent* icon = GetIcon(id)) m_Row.GetLayout().SetFocused(&icon->GetNavigationNode());
      if (m_UseFocusToSwitch) m_FocusOnTrophies = true;
    }
    return;
  }
  if (event == kFocusEvent) {
    if (m_UseFocusToSwitch) m_FocusOnTrophies = id >= 0 && id < kIcons;
    return;
  }
  if (event == kChangedEvent && id == kSwitchId && m_Switch) {
    const s32 chosen = m_Switch->GetSelectedTable();
    // The table already shown is ignored, so that a repeated event does not send the icons out and
    // in again.
    if (chosen == -1 || chosen == m_SelectedID) return;
    m_SelectedID = chosen;
    m_TableIndex = gTableInfoHolder.FindTableInfoByContextID(chosen);
    // With animated change the icons leave now and the delay follows; otherwise the old row stays
    // until OnUpdate has counted the delay down and calls OnTableChanged.
    m_Countdown = kChangeDelay;
    if (m_UseAnimatedChange) OnTableChanged();
  }
}

// Moves the focus between the table switch and the trophies. With toggle set, the parity flips
// too, which records that the other button group has taken over. Without m_UseFocusToSwitch no
// layout focus moves to the switch; it refreshes its selection instead.
void cTrophyScreen::OnSwitchFocus(bool toggle) {
  if (toggle) m_SwitchParity = !m_SwitchParity;
  const bool was = m_FocusOnTrophies;
  m_FocusOnTrophies = !m_FocusOnTrophies;
  if (m_UseFocusToSwitch) {
    if (!m_Layout) return;
    if (was && m_Switch) {
      m_Layout->SetFocused(&m_Switch->GetNavigationNode());
    } else if (!was && m_SelectedIcon) {
      m_Layout->SetFocused(&m_Row);
    }
  } else if (was) {
    if (m_Switch) m_Switch->RefreshSelection();
  } else if (m_SelectedIcon) {
    m_SelectedIcon->OnFocused();
  }
}

// Two button groups drive the screen here: the kButton directions and buttons 28 to 31. Left and
// right of a group keep to one target. If Right changes the table, a press of 29 flips parity and
// focus and moves along the trophies, and the next Right flips both back and changes the table
// again. Up or down in the group used last swaps the targets.
bool cTrophyScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  if (m_UseFocusToSwitch) return false;
  if (event.m_Kind & GUI::sButtonEventData::kHeld) return false;
  const auto along = [&](bool next) {
    if (m_FocusOnTrophies) {
      if (m_Layout) m_Layout->OnButtonEvent(event);
    } else if (next) {
      OnNextTable();
    } else {
      OnPrevTable();
    }
  };
  switch (event.m_Button) {
    case GUI::kButtonDown:
    case GUI::kButtonUp:
      // The focus moves at each press, but the parity flips only if the other group was used last.
      OnSwitchFocus(!m_SwitchParity);
      PlaySound(cGUISFX::kButtonNavigate);
      return true;
    case 30:
    case 31:
      OnSwitchFocus(m_SwitchParity);
      PlaySound(cGUISFX::kButtonNavigate);
      return true;
    case GUI::kButtonRight:
    case GUI::kButtonLeft:
      if (!m_SwitchParity) OnSwitchFocus(true);
      along(event.m_Button == GUI::kButtonRight);
      return true;
    case 29:
    case 28: {
      if (m_SwitchParity) OnSwitchFocus(true);
      const bool next = event.m_Button == 29;
      // Rewritten because along hands the event itself to m_Layout when the trophies have the
      // focus, so both groups reach the layout as Left or Right.
      event.m_Button = next ? GUI::kButtonRight : GUI::kButtonLeft;
      along(next);
      return true;
    }
    default:
      return false;
  }
}

void cTrophyScreen::OnNextTable() {
  if (m_Switch && m_Switch->IsActive()) m_Switch->Next();
}

void cTrophyScreen::OnPrevTable() {
  if (m_Switch && m_Switch->IsActive()) m_Switch->Prev();
}

void cTrophyScreen::Deactivate(s32 param) {
  // The skin may be that of a table browsed here, so it returns to the active table's; kKeepState
  // leaves it for the return.
  if (param != kKeepState) ActivateGUISkin(gActiveTableID);
  PlayScreenAnim(m_ScreenAnim, 1);
  m_Row.OnDeactivate();
  m_Row.GetLayout().Disable();
  // The group has started the icons' "out" already; the rest follow.
  for (s32 i = 0; i < m_ActiveCount; ++i) {
    // An icon already sent out is no longer active, so its clip is not started a second time.
    if (m_Active[i]->IsActive()) m_Active[i]->Deactivate();
  }
  if (m_Switch) m_Switch->SetFlag(GUI::cGUIComponent::kEnabled, false);
  cDelayedActivationScreen::Deactivate(param);
}

// Only the screen's own clip is waited for, not the icons' "out" clips.
bool cTrophyScreen::OnDeactivate(f32) { return ScreenAnimDone(m_ScreenAnim); }

// The switch calls this through m_Provider, set in OnInitialize, to get one more option per social
// trophy group. The group's id then serves as the table id, and OnTableChanged of the icons asks
// the groups before it looks at the table index, so a group needs no catalogue entry to show its
// trophies.
void cTrophyScreen::AddSocialTrophiesOption(Rv::DynamicArray<cTableSwitchComponent::sOption>& options) {
  for (const cPinballSocialTrophyGroup* group : Handler().m_TrophyGroups) {
    if (!group) continue;
    cTableSwitchComponent::sOption& option = options.add();
    option.m_TableID = group->m_ID;
    option.m_Texture = group->GetTexture();
  }
}
