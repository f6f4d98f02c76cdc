#pragma once
// cLBScreen ("cLBScreen"): the leaderboard screen. A table switch picks the
// table; below it a horizontal dial carries one list per category:
//
//   0 single  "LBMODESINGLE"  the table's all-time board (catalogue)
//   1 arcade  "LBMODEARCADE"  board 978836, the same for every table
//   2 wizard  "LBMODEWIZARD"  board 978876, the same for every table
//
// Each list shows the whole board ("SCOREBOARD_OVERALL") or the player's
// friends ("LBFRIENDS"); the filter button and button 3 step between the
// two (with "settings_onoff"), the filter chooser picks one. The dial
// turns by swiping, with the arrows and with the shoulder buttons 28 and
// 29, and by itself 20 s after the screen opens or after its last
// automatic turn (120 s after a filter, table or hand turn or a list
// scroll). The table switch has to rest on a table for 45 frames before
// the boards follow it. Returning with the parameter 255 comes back to
// the table, the category and each list's first row and cursor offset
// left (clamped to the board's size then).
//
//   LBScreen = { Handler = { Class = cLBScreen DataRow = cPSOnlineLBDataRow
//                            ScrollBar = cGUIScrollBar Indicator = cDotIndicator }
//                Movie = "leaderboards.cfg" }
//
// The movie: "Root.Anim" (clips "in", "out"), "Root.Leaderboards" (a model
// with the spaces "dummy_list", "dummy_list_left", "dummy_list_right") and
// under it "TableSwitch", "CategorySwitch" (with its "Area"), the list
// nodes "Leaderboard01", "Leaderboard02" ... (numbered in plain decimal:
// the tenth is "Leaderboard010"), each with "Row01", "Row02" ..., a
// "Category", a "Filter" and an "EmptyText" node, "LBScrollArea",
// "CategoryNameClipArea", "ClipArea" and the optional "Filter",
// "FilterBtn", "FilterChooser", "Category", "Indicator", "ScrollBar",
// "ArrowLeft", "ArrowRight".
//
// Refused at load, with one log line, and left out of its layer: a "Type"
// other than 1, a "DataRow" class that fills no rows, a "TableSwitch" that
// names no table switch, a movie with fewer than three list nodes (the dial
// shows up to three categories at once) or with a list without "Row01".
#include "GUI/Components/DialSwitch.h"
#include "GUI/Components/GUIListBox.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"
#include "QOM_GUI/Screens/LeaderboardData.h"

#include "rv/DynamicArray.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cClassRTIBase;
class cGUIChooserBase;
class cGUIScrollBar;
class cIndicatorInterface;
class cLBScreen;
class cTableSwitchComponent;

class cLBScreenDialSwitch : public cDialSwitchBaseComponent {
  GUI_CLASS(cLBScreenDialSwitch, cDialSwitchBaseComponent)

 public:
  struct sOption {
    f32 m_Position = 0;
    f32 m_Width = 0;
    s32 m_Category = 0;
  };
  static constexpr f32 kButtonSpeed = 25.0f;
  static constexpr f32 kMaxSpeed = 15.0f;
  static constexpr f32 kAcceleration = 50.0f;
  static constexpr f32 kDeceleration = 50.0f;
  // The page turn sounds above this speed.
  static constexpr f32 kSoundSpeed = 20.0f;

  cLBScreenDialSwitch();
  cLBScreenDialSwitch(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                      const Rv::PureString& path, s32 id, cLBScreen* screen);

  void OnScrollStarted() override;
  void OnSwitchAnimStart() override;
  void OnScrollFinished() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(s32 index) override;
  void SetupVisibleOption(sVisibleOption& option, f32 lapOffset) override;
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 dialPosition) override;
  s32 GetOptionNum() const override { return m_Options.count(); }
  sOptionInfo GetOptionInfo(s32 option) const override;

  void SetStartOption(s32 option) { m_StartOption = option; }
  s32 GetStartOption() const { return m_StartOption; }
  f32 GetVelocity() const { return m_Scroller.m_Velocity; }

 private:
  cLBScreen* m_Screen = nullptr;
  Rv::DynamicArray<sOption> m_Options;
  s32 m_StartOption = -1;
};

class cLBScreen : public cDelayedActivationScreen {
  GUI_CLASS(cLBScreen, cDelayedActivationScreen)

 public:
  static constexpr s32 kCategoryCount = 3;
  static constexpr s32 kArcadeBoard = 978836;
  static constexpr s32 kWizardBoard = 978876;
  static constexpr s32 kTableSettleFrames = 45;
  static constexpr f32 kAutoTurnDelay = 20.0f;
  static constexpr f32 kQuietDelay = 120.0f;
  static constexpr s32 kFilterCapacity = 5;
  static constexpr s32 kFirstListId = 128;
  // Component identifiers.
  enum eId : s32 {
    kTableSwitchId = 0,
    kDialId = 1,
    kScrollBarId = 2,
    kChooserId = 3,
    kIndicatorId = 4,
    kCategoryTextId = 5,
    kFilterButtonId = 6,
    kArrowLeftId = 7,
    kArrowRightId = 8,
  };

  struct sLBComponent {
    cGUIListBox* m_ListBox = nullptr;
    cGUIBasicModelAnimation* m_Anim = nullptr;  // owned by the screen
    cGUIRVMovieNodeOwner m_Node;
    cGUIRVMovieNodeOwner m_Category;
    cGUIRVMovieNodeOwner m_Filter;
    Rv::SharedPointer<cBasicLeaderboardData> m_Data;
    bool m_Active = false;
  };
  struct sActiveLB {
    s32 m_Category = -1;
    sLBComponent* m_Component = nullptr;
  };

  cLBScreen();
  ~cLBScreen() override;

  // --- Screen steps.
  void OnInitialize(Rv::LoadRepository& load) override;
  void OnPostInitialize() override;
  void Activate(s32 param) override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void OnUpdate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  void Deactivated() override;
  void OnComponentEvent(s32 event, s32 id) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnPreRender() override;
  void OnOrientationChanged(s32 orientation) override;
  void SetupNodes() override;

  // --- The dial's lists.
  void ActivateLB(s32 category);
  void DeactivateLB(s32 category);
  void DeactivateLBByIndex(s32 index);
  void SetLBPosition(s32 category, f32 t);
  void SetActiveLB(s32 category);
  void OnScrollFinished();
  // The dial started moving: switching, the scroll bar detached, the quiet
  // delay.
  void SwitchStarted();
  void SwitchCategoryLeft();
  void SwitchCategoryRight();
  void OnTableChanged();
  void OnFilterChanged(bool fromChooser);
  Rv::PureUcs2 GetCategoryName(s32 category) const;
  Rv::PureUcs2 GetFilterName(s32 filter) const;
  void SetupLBs();
  void SetupLBAnim();

  // The chooser's step: index + step, wrapping over the filter list.
  static s32 OnFilterStep(void* screen, s32 index, s32 step, cGUIChooserBase* chooser);

  // --- Properties.
  void SetDataRow(const Rv::PureString& name);
  void SetIndicator(const Rv::PureString& name);
  void SetScrollBar(const Rv::PureString& name);
  void SetTableSwitch(const Rv::PureString& name);
  GUI_MEMBER(s32, Type, 1)

  // --- State.
  bool IsRefused() const { return m_Refused; }
  bool IsSwitching() const { return m_Switching != 0; }
  f32 GetAutoTurnTimer() const { return m_AutoTurnTimer; }
  s32 GetActiveCategory() const { return m_ActiveCategory; }
  s32 GetFilter() const { return m_Filter; }
  s32 GetSelectedTable() const { return m_SelectedTable; }
  s32 GetTableChangeCountdown() const { return m_TableChangeCountdown; }
  s32 GetLBComponentCount() const { return m_LBComponents.count(); }
  const sLBComponent& GetLBComponent(s32 i) const { return m_LBComponents[i]; }
  s32 GetActiveLBCount() const { return m_ActiveCount; }
  const sActiveLB& GetActiveLB(s32 i) const { return m_ActiveLBs[i]; }
  cBasicLeaderboardData* GetData(s32 category) const { return m_Data[category].get(); }
  // The list box showing the category (null while it has none).
  cGUIListBox* GetListOf(s32 category) const;
  s32 GetSavedTop(s32 category) const { return m_SavedTop[category]; }
  s32 GetSavedCursor(s32 category) const { return m_SavedCursor[category]; }
  cLBScreenDialSwitch* GetDial() const { return m_Dial; }
  cTableSwitchComponent* GetTableSwitch() const { return m_TableSwitchComponent; }
  cGUIScrollBar* GetScrollBarComponent() const { return m_ScrollBar; }
  cIndicatorInterface* GetIndicatorInterface() const { return m_Indicator; }
  cClassRTIBase* GetDataRowClass() const { return m_DataRowClass; }

 private:
  // Logs once and takes the screen out of its layer.
  void Refuse(const char* why, const Rv::PureString& detail);
  bool CheckDataRowClass();
  sActiveLB* FindActive(s32 category);
  // The filter that precedes the current one in the list (wrapping).
  void StepFilterBack();
  void StartAnim(const char* clip);
  bool AnimPlaying() const;
  Rv::SharedPointer<cGUIRVMovie> Movie() const;
  void ClipTexts(const sLBComponent& lb) const;
  void SetNodeText(const cGUIRVMovieNodeOwner& node, const Rv::PureUcs2& text) const;
  void DetachScrollBar();

  cClassRTIBase* m_DataRowClass = nullptr;
  cClassRTIBase* m_IndicatorClass = nullptr;
  cClassRTIBase* m_ScrollBarClass = nullptr;
  cClassRTIBase* m_TableSwitchClass = nullptr;
  bool m_Refused = false;

  cGUIRVMovieNodeOwner m_LeaderboardsNode;
  cGUIRVMovieNodeOwner m_AnimNode;
  cGUIRVMovieNodeOwner m_ScrollArea;
  cGUIRVMovieNodeOwner m_CategoryClipArea;
  cGUIRVMovieNodeOwner m_FilterNode;

  s32 m_SelectedTable = -1;
  s32 m_SelectedTableIndex = -1;
  s32 m_TableChangeCountdown = 0;
  s32 m_ActiveCategory = 0;
  s32 m_Filter = 0;
  s32 m_Filters[kFilterCapacity] = {};
  s32 m_FilterCount = 0;
  cIndicatorInterface* m_Indicator = nullptr;
  cGUIScrollBar* m_ScrollBar = nullptr;
  cTableSwitchComponent* m_TableSwitchComponent = nullptr;
  cLBScreenDialSwitch* m_Dial = nullptr;
  Rv::DynamicArray<sLBComponent> m_LBComponents;
  sActiveLB m_ActiveLBs[kCategoryCount];
  s32 m_ActiveCount = 0;
  Rv::SharedPointer<cBasicLeaderboardData> m_Data[kCategoryCount];
  s32 m_SavedTop[kCategoryCount] = {};
  s32 m_SavedCursor[kCategoryCount] = {};
  s32 m_Switching = 0;
  f32 m_AutoTurnTimer = 0;
  bool m_AnimPlaying = false;
};
