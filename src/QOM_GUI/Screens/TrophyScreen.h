#pragma once
// cTrophyScreen ("cTrophyScreen"): the trophies of one table at a time, up
// to five icons in a row with the selected one's name and description
// below; a table switch at the top chooses the table, and after the tables
// it offers the achievement handler's social trophy groups.
//
//   TrophyScreen = { Handler = { Class = cTrophyScreen UseFocusToSwitch = 1 }
//                    Movie = trophies.cfg MovieP = trophies_p.cfg }
//
// Nodes: "Root.TrophyPanel.Trophy01" ... "Trophy05" (the icons: "Anim"
// with "in", "out", "select", "default", "Icon" the picture's plane,
// "Area", optional "FocusAnim" with "select" and "default"),
// "Root.TrophyPanel.Area" (the row's layout area), "TableSwitch",
// "TrophyName", "TrophyDesc", "NoTrophyText"; "Root.Anim" (optional) plays
// clip 0 in and clip 1 out.
//
// Keys (defaults): UseLayout (1), UseFocusToSwitch (1; off: the screen
// takes the pad's buttons itself), UseAnimatedChange (0: the icons follow
// the switch 45 frames after it rests; 1: they leave at once and the new
// ones come 45 frames later), TableSwitch (cTableSwitchComponent).
//
// A table's trophy n (1 to 5) is its catalogue's achievement id n; its
// texts are the keys TRP_<SHORT NAME>_0<n>_NAME and _DESC, its picture
// <data path>meta/achievement_0<n>.rvt once unlocked (a locked trophy, or
// one whose picture is missing, shows the icon's default picture). A
// social group's trophies take their keys from their "Name" and "Desc",
// upper-cased. Picture paths that are absolute or leave their folder are
// refused (no picture).
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/QOMAutoNavComponent.h"
#include "QOM_GUI/Components/TableSwitch.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureUcs2.h"
#include "rv/String.h"

class cClassRTIBase;
class cGUIAreaLayoutComponent;

class cTrophyIconComponent : public cGUIButtonComponent {
  GUI_CLASS(cTrophyIconComponent, cGUIButtonComponent)

 public:
  static constexpr s32 kKeyCapacity = 128;
  // Sent with event 1 by an icon that takes the focus.
  static constexpr s32 kSelectEvent = 1001;
  // Bit 2: an "in" or "out" clip runs.
  static constexpr u32 kAnimating = kBusy;

  cTrophyIconComponent();
  cTrophyIconComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                       const Rv::PureString& path, s32 id, s32 trophyIndex);
  ~cTrophyIconComponent() override;

  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;
  void OnFocused() override;
  void OnFocusLost() override;
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32) override {}

  void SetSelected(bool selected, bool immediately);
  void OnTableChanged(s32 tableId, s32 tableIndex);
  void ChangeTrophyTexture();
  Rv::PureUcs2 GetName() const;
  Rv::PureUcs2 GetDescription() const;

  s32 GetTrophyIndex() const { return m_TrophyIndex; }
  s32 GetAchievementId() const { return m_AchievementID; }
  Rv::PureString GetNameKey() const { return m_NameKey.view(); }
  Rv::PureString GetDescKey() const { return m_DescKey.view(); }
  Rv::PureString GetPicturePath() const { return m_PicturePath.view(); }
  bool IsSelected() const { return m_Selected; }
  bool IsUnlocked() const { return m_Unlocked; }
  bool IsAnimating() const { return HasFlag(kAnimating); }
  // The picture shown: the trophy's own (true) or the default one.
  bool ShowsPicture() const { return m_PictureShown; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

 private:
  friend class cTrophyScreen;
  // The social group trophy this icon shows, or null.
  const void* GroupTrophy() const;
  void ShowPicture(bool unlocked);
  cGameGUIRVAnim* Anim() const;
  cGameGUIRVAnim* FocusAnim() const;
  void ClearKeys();

  s32 m_TrophyIndex = -1;
  s32 m_AchievementID = -1;
  s32 m_Version = 0;
  s32 m_TableID = -1;
  s32 m_TableIndex = -1;
  s16 m_InClip = -1, m_OutClip = -1, m_SelectClip = -1, m_DefaultClip = -1;
  s16 m_FocusSelectClip = -1, m_FocusDefaultClip = -1;
  cGUIRVMovieNodeOwner m_Anim, m_FocusAnim, m_Icon;
  cGUIRVTexture m_Texture;
  Rv::EmbeddedString<kKeyCapacity> m_NameKey;
  Rv::EmbeddedString<kKeyCapacity> m_DescKey;
  Rv::EmbeddedString<256> m_PicturePath;
  tQOMAutoNavInterface<cTrophyIconComponent> m_AutoNav{this};
  bool m_Selected = false;
  bool m_Unlocked = false;
  bool m_PictureShown = false;
};

class cTrophyScreen : public cDelayedActivationScreen {
  GUI_CLASS(cTrophyScreen, cDelayedActivationScreen)

 public:
  static constexpr s32 kIcons = 5;
  enum eComponent : s32 { kAreaId = 5, kSwitchId = 6, kNameId = 7, kDescId = 8, kBackId = 9 };
  enum eChange : s32 { kAppearing = 0, kSettled = 1, kLeaving = 2, kReady = 3 };
  static constexpr s32 kChangeDelay = 45;

  cTrophyScreen();

  void OnInitialize(Rv::LoadRepository& load) override;
  void OnUpload(Rv::UploadRepository&) override {}
  void OnPostInitialize() override;
  void Activate(s32 param) override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void OnUpdate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void OnComponentEvent(s32 event, s32 id) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupNodes() override;

  void OnTableChanged();
  void ProcessTableChange();
  void ActivateTableTrophies();
  void UpdateSelectedTrophyInfo();
  void OnSwitchFocus(bool toggle);
  void OnPrevTable();
  void OnNextTable();
  void AddSocialTrophiesOption(Rv::DynamicArray<cTableSwitchComponent::sOption>& options);
  void SetTableSwitch(const Rv::String& name);

  GUI_MEMBER(bool, UseLayout, true)
  GUI_MEMBER(bool, UseFocusToSwitch, true)
  GUI_MEMBER(bool, UseAnimatedChange, false)

  s32 GetSelectedId() const { return m_SelectedID; }
  s32 GetTableIndex() const { return m_TableIndex; }
  s32 GetChangeState() const { return m_ChangeState; }
  s32 GetCountdown() const { return m_Countdown; }
  s32 GetActiveCount() const { return m_ActiveCount; }
  cTrophyIconComponent* GetActiveIcon(s32 i) const { return m_Active[i]; }
  cTrophyIconComponent* GetIcon(s32 i) const;
  cTrophyIconComponent* GetSelectedIcon() const { return m_SelectedIcon; }
  cTableSwitchComponent* GetSwitch() const { return m_Switch; }
  bool IsFocusOnTrophies() const { return m_FocusOnTrophies; }
  GUI::cGUIEmbeddedNavigationLayout& GetTrophyRow() { return m_Row; }

 private:
  void ShowInfo(const Rv::PureUcs2& name, const Rv::PureUcs2& description) const;

  cClassRTIBase* m_SwitchClass = nullptr;
  s32 m_SelectedID = -1;
  s32 m_TableIndex = -1;
  s32 m_InfoState = 0;
  s32 m_Countdown = 0;
  cTrophyIconComponent* m_SelectedIcon = nullptr;
  bool m_FocusOnTrophies = false;
  bool m_SwitchParity = false;
  cGUIRVMovieNodeOwner m_ScreenAnim;
  cGUIRVMovieNodeOwner m_NoTrophyText;
  s32 m_ChangeState = kReady;
  cTrophyIconComponent* m_Active[kIcons] = {};
  s32 m_ActiveCount = 0;
  GUI::cGUIEmbeddedNavigationLayout m_Row;
  cTableSwitchComponent* m_Switch = nullptr;
  cGUIAreaLayoutComponent* m_AreaLayout = nullptr;
};
