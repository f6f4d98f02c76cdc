#pragma once
// cStatisticsScreen ("cStatisticsScreen"): the running table's statistics
// (the operator-menu audits its runtime ranks as statistics), one row a
// statistic with its name and value, for all time or since the operator's
// last reset. Opened from the pause menu.
//
//   StatisticsScreen = { Handler = { Class = cStatisticsScreen ScrollBar = cGUIScrollBar }
//                        Movie = statistics.cfg MovieP = statistics_p.cfg }
//
// Nodes below "Root.Leaderboard": "ListBox" (its rows "Row01", "Row02" ...
// up to the first missing one, each with "BackgroundOn", "BackgroundOff",
// "Name" and "Value"; two of them are the list's scroll rows), "ClipArea",
// "TouchScrollArea", "TableIcon", and the optional "ScrollBar",
// "FilterBtn" (toggles the period silently), "FilterChooser" (the
// periods "STATISTICS_ALL_TIME" and "STATISTICS_LAST_RESET") and
// "FilterText" (the period's name). "Root.Anim" (optional) plays clip 0
// in and clip 1 out.
//
// Button 3 toggles the period (with the sound "settings_onoff"); a held
// button is not taken. The period chosen stays for later visits. Without a
// running table the screen does not open: it logs and goes back.
#include "GUI/Components/GUIListBox.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"
#include "QOM_GUI/Screens/DelayedActivationScreen.h"

#include "rv/DynamicArray.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"

class VTTable;
class cGUIChooser;
class cGUIScrollBar;
class cClassRTIBase;

// The list's rows: plain nodes of the movie filled from the engine table
// at every redraw (nothing is cached).
class cStatisticsData : public cGUIListBox::cHandlerInterface {
 public:
  // Handles per row: both backgrounds, the name and the value.
  enum eHandle : s32 { kBackgroundOn = 0, kBackgroundOff = 1, kName = 2, kValue = 3, kHandlesPerRow = 4 };
  // The longest text a row shows (longer ones are cut between characters).
  static constexpr s32 kTextCapacity = 128;
  // The part of a text a row shows: at most kTextCapacity units, never
  // ending inside a surrogate pair.
  static Rv::PureUcs2 ShownPart(const Rv::PureUcs2& text);

  int GetDataSize() const override;
  int Initialize(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches, cGUIRVMovieNodeOwner& node) override;
  int OnMovieChanged(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                     cGUIRVMovieNodeOwner& node) override;
  void SetupRow(GUI::cGUIComponentGroup& rows, int row, int dataIndex, bool focused) override;
  void SetFocused(GUI::cGUIComponentGroup& rows, int row, int dataIndex) override;
  virtual void OnActivate() { UpdateClipArea(); }
  void UpdateClipArea();

  s32 GetRowCount() const { return m_Rows.count() / kHandlesPerRow; }
  const cGUIRVMovieNodeOwner& GetHandle(s32 row, eHandle handle) const { return m_Rows[row * kHandlesPerRow + handle]; }
  s32 GetHandleCount() const { return m_Rows.count(); }
  s32 GetFocusedRow() const { return m_FocusedRow; }

  VTTable* m_Table = nullptr;
  bool m_AllTime = true;

 private:
  void Style(s32 row, bool focused);

  Rv::DynamicArray<cGUIRVMovieNodeOwner> m_Rows;
  cGUIRVMovieNodeOwner m_ClipArea;
  s32 m_FocusedRow = -1;
};

class cStatisticsScreen : public cDelayedActivationScreen {
  GUI_CLASS(cStatisticsScreen, cDelayedActivationScreen)

 public:
  enum eComponent : s32 { kListId = 0, kScrollBarId = 1, kFilterButtonId = 2, kChooserId = 3 };
  static constexpr s32 kToggleButton = 3;

  cStatisticsScreen();

  void OnInitialize(Rv::LoadRepository& load) override;
  void OnPostInitialize() override;
  void SetupNodes() override;
  void Activate(s32 param) override;
  bool OnPreActivate(f32 dt) override;
  void StartActivation() override;
  bool OnActivate(f32 dt) override;
  void Deactivate(s32 param) override;
  bool OnDeactivate(f32 dt) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnComponentEvent(s32 event, s32 id) override;
  void OnPreRender() override;
  void TriggerActivationEvent() override;

  void OnFilterChanged(bool fromChooser);
  void SetScrollBar(const Rv::String& name);

  bool IsAllTime() const { return m_AllTime; }
  cStatisticsData* GetData() const { return m_Data.get(); }
  cGUIListBox* GetListBox() const { return m_ListBox; }
  cGUIScrollBar* GetScrollBarComponent() const { return m_ScrollBar; }
  s32 GetTableIndex() const { return m_TableIndex; }

 private:
  cGUIChooser* Chooser() const;
  // Points the data source at the running table's engine table.
  void TakeTable();

  Rv::SharedPointer<cStatisticsData> m_Data;
  cGUIListBox* m_ListBox = nullptr;
  cGUIRVMovieNodeOwner m_TouchScrollArea;
  cGUIRVMovieNodeOwner m_TableIcon;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_FilterText;
  cGUIRVTexture m_IconTexture;
  s32 m_TableID = -1;
  s32 m_TableIndex = -1;
  bool m_AllTime = false;
  cClassRTIBase* m_ScrollBarClass = nullptr;
  cGUIScrollBar* m_ScrollBar = nullptr;
  // Activated without a running table: it goes back at once.
  bool m_NoTable = false;
};
