#pragma once
// The leaderboard screen's list data: a list box's data source over one
// leaderboard and the row components that show its entries.
//
// cBasicLeaderboardData builds the rows of a list from the list node's
// "Row01", "Row02" ... children (one row component of the row class each,
// in the list box's own group), keeps the list's rank column as wide as
// its widest rank (never narrower than "000."), and shows the list node's
// "EmptyText" with GetEmptyText while the list holds no entry.
//
// cOnlineHighscoreData reads one board through a scoreboard viewer with
// pages of 100: the screen sets the board, the filter (0 all players, 1
// the player's neighbourhood, 2 friends, 3 the player's country) and the
// country flag, enables the source while its list is in view and calls
// Update every frame. A new query puts the list back to its top; with the
// friends or the neighbourhood filter the list moves to the player's own
// row once the answer is there. While the viewer loads, every visible row
// shows "LOADING".
//
//   Rv::SharedPointer<cOnlineHighscoreData> data(new cOnlineHighscoreData(rowClass));
//   data->SetScoreboardID(978836);  data->SetFilter(0);
//   data->SetListBox(list);  list->SetLBData(data);  data->Enable();
//   ...each frame: data->Update();
//
// cPSOnlineLBDataRow fills a row from an entry: the rank as "17.", the
// name (UTF-8, whole characters only, at most 32), the score in digit
// groups and from 1,000,000,000 on in millions with the million unit. The
// signed-in player's own row is drawn with the text nodes' selection
// colours and alphas and "BackgroundOn"; every other row with the normal
// ones and "BackgroundOff". cBasicLeaderboardDataDefaultRow binds the
// nodes but shows no entry: a list's row class must fill rows
// (FillsRows), which the screen checks when it loads.
#include "GUI/Components/BasicTouchComponent.h"
#include "GUI/Components/GUIListBox.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchInputHandler.h"
#include "Process/PinballScoreboardViewer.h"
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/ScoreboardCache.h"

#include "rv/DynamicArray.h"
#include "rv/PureUcs2.h"
#include "rv/Types.h"

class cClassRTIBase;
class cRenderableTextObject;

// A row's touch part: registered with the list's touch handler, it never
// takes a touch (the list box scrolls the rows).
class cLeaderboardRowTouchNode : public GUI::cGUITouchInputHandler {
 public:
  template <class C>
  void SetComponent(C*) {}
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnTouchEnter(s32) override {}
  void OnTouchLeave(s32) override {}
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
};

class cBasicLeaderboardDataRow : public tBasicTouchComponent<cLeaderboardRowTouchNode> {
  GUI_ABSTRACT_CLASS(cBasicLeaderboardDataRow, cBasicGUIComponent)

 public:
  cBasicLeaderboardDataRow() : tBasicTouchComponent(nullptr, Rv::SharedPointer<cGUIRVMovie>(), Rv::PureString(""), -1) {}

  void Activate() override;
  void Deactivate() override;
  void Deactivated() override;

  // Shows the entry of that data index (null: none yet) on the board.
  virtual void SetData(const PlatformLib::ScoreboardEntry* entry, s32 index, s32 leaderboardId, bool focused,
                       bool loading) = 0;
  virtual void SetEmpty() = 0;
  virtual void SetFocused(bool on) = 0;
  virtual void UpdateClipArea(const cGUIRVMovieNodeOwner& clip) = 0;
  virtual f32 GetMinRankWidth() const = 0;
  virtual f32 GetRankWidth() const = 0;
  virtual void SetRankWidth(f32 width) = 0;
  virtual PlatformLib::OnlineID GetOnlineID() const = 0;
  // Whether SetData shows entries (a list's row class must).
  virtual bool FillsRows() const { return false; }
};

class cBasicLeaderboardDataDefaultRow : public cBasicLeaderboardDataRow {
  GUI_CLASS(cBasicLeaderboardDataDefaultRow, cBasicLeaderboardDataRow)

 public:
  // The rank and score texts' capacity, in UCS-2 units.
  static constexpr s32 kTextCapacity = 32;
  // The extra gap between the rank column and the name.
  static constexpr f32 kNameGap = 0.05f;

  void SetNode(const Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node) override;
  using cBasicGUIComponent::SetNode;
  void SetupNodes() override;

  // Programming errors: this row shows no entry.
  void SetData(const PlatformLib::ScoreboardEntry*, s32, s32, bool, bool) override;
  PlatformLib::OnlineID GetOnlineID() const override;

  void SetEmpty() override;
  void SetFocused(bool on) override;
  void UpdateClipArea(const cGUIRVMovieNodeOwner& clip) override;
  f32 GetMinRankWidth() const override;
  f32 GetRankWidth() const override;
  void SetRankWidth(f32 width) override;

  // "17." (nothing for a rank of 0 or less), the name, the score.
  void SetRowData(s32 rank, const Rv::PureUcs2& name, s64 score);

  const cGUIRVMovieNodeOwner& GetBackgroundOn() const { return m_BackgroundOn; }
  const cGUIRVMovieNodeOwner& GetBackgroundOff() const { return m_BackgroundOff; }
  const cGUIRVMovieNodeOwner& GetRank() const { return m_Rank; }
  const cGUIRVMovieNodeOwner& GetName() const { return m_Name; }
  const cGUIRVMovieNodeOwner& GetScore() const { return m_Score; }

 protected:
  // The text object of a bound text node (null otherwise).
  static cRenderableTextObject* TextOf(const cGUIRVMovieNodeOwner& owner);
  // Plain text with the row's alignment codes.
  static void SetPlainText(const cGUIRVMovieNodeOwner& owner, const Rv::PureUcs2& text, s32 vertical, s32 horizontal);
  static void SetFittedText(const cGUIRVMovieNodeOwner& owner, const Rv::PureUcs2& text, s32 vertical,
                            s32 horizontal);
  void SetRankText(s32 rank);

  cGUIRVMovieNodeOwner m_BackgroundOn;
  cGUIRVMovieNodeOwner m_BackgroundOff;
  cGUIRVMovieNodeOwner m_Rank;
  cGUIRVMovieNodeOwner m_Name;
  cGUIRVMovieNodeOwner m_Score;
};

class cPSOnlineLBDataRow : public cBasicLeaderboardDataDefaultRow {
  GUI_CLASS(cPSOnlineLBDataRow, cBasicLeaderboardDataDefaultRow)

 public:
  // The most name characters shown.
  static constexpr s32 kNameCapacity = 32;
  // The board whose values are total scores kept in millions.
  static constexpr s32 kTotalScoreBoard = 978836;

  void SetData(const PlatformLib::ScoreboardEntry* entry, s32 index, s32 leaderboardId, bool focused,
               bool loading) override;
  void SetEmpty() override;
  PlatformLib::OnlineID GetOnlineID() const override { return m_OnlineID; }
  bool FillsRows() const override { return true; }

  // The entry's UTF-8 name as UCS-2: whole characters of the bytes the
  // entry holds (its length checked against them), malformed sequences and
  // characters beyond 16 bits left out, at most capacity units.
  static s32 DecodeName(const PlatformLib::ScoreboardEntry& entry, u16* out, s32 capacity);

 private:
  PlatformLib::OnlineID m_OnlineID = PlatformLib::kNoOnlineID;
};

class cBasicLeaderboardData : public cGUIListBox::cHandlerInterface {
 public:
  explicit cBasicLeaderboardData(cClassRTIBase* rowClass) : m_RowClass(rowClass) {}
  ~cBasicLeaderboardData() override = default;

  int Initialize(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches, cGUIRVMovieNodeOwner& node) override;
  int OnMovieChanged(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                     cGUIRVMovieNodeOwner& node) override;
  void PostUpdate() override;
  void SetFocused(GUI::cGUIComponentGroup& rows, int row, int dataIndex) override;

  virtual void Activate(s32) {}
  virtual void Update() {}
  virtual void Enable() {}
  virtual void Disable() {}
  virtual void Refresh() {}
  virtual Rv::PureUcs2 GetEmptyText() const = 0;
  // The rows and the empty text clipped to "Root.Leaderboards.ClipArea".
  void UpdateClipArea();

  void SetListBox(cGUIListBox* list) { m_ListBox = list; }
  cGUIListBox* GetListBox() const { return m_ListBox; }
  cClassRTIBase* GetRowClass() const { return m_RowClass; }
  s32 GetRowCount() const { return m_Rows.count(); }
  cBasicLeaderboardDataRow* GetRow(s32 i) const { return m_Rows[i]; }
  s32 GetFocusedRow() const { return m_FocusedRow; }
  f32 GetMinRankWidth() const { return m_RankWidth; }
  const cGUIRVMovieNodeOwner& GetEmptyTextNode() const { return m_EmptyText; }
  const cGUIRVMovieNodeOwner& GetClipArea() const { return m_ClipArea; }

 protected:
  // Rebinds the rows to the list node's "Row01".. nodes; their count.
  int BindRows(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches, cGUIRVMovieNodeOwner& node);

  Rv::DynamicArray<cBasicLeaderboardDataRow*> m_Rows;
  cGUIRVMovieNodeOwner m_ClipArea;
  cGUIRVMovieNodeOwner m_EmptyText;
  s32 m_FocusedRow = -1;
  cGUIListBox* m_ListBox = nullptr;
  cClassRTIBase* m_RowClass = nullptr;
  f32 m_RankWidth = -1.0f;
};

class cOnlineHighscoreData : public cBasicLeaderboardData {
 public:
  static constexpr s32 kPageSize = 100;
  enum eFilter : s32 { kOverall = 0, kMyself = 1, kFriends = 2, kMyCountry = 3 };

  explicit cOnlineHighscoreData(cClassRTIBase* rowClass);
  ~cOnlineHighscoreData() override;

  int GetDataSize() const override;
  void SetupRow(GUI::cGUIComponentGroup& rows, int row, int dataIndex, bool focused) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void Activate(s32 param) override;
  void Update() override;
  void Enable() override;
  void Disable() override { m_Enabled = false; }
  void Refresh() override {}
  Rv::PureUcs2 GetEmptyText() const override;
  void SetFilter(s32 filter);
  void SetScoreboardID(s32 id);
  void SetMyCountry(bool myCountry);

  s32 GetFilter() const { return m_Filter; }
  s32 GetScoreboardID() const { return m_ScoreboardID; }
  bool GetMyCountry() const { return m_MyCountry; }
  bool IsEnabled() const { return m_Enabled; }
  bool IsSelectingOwnRank() const { return m_SelectOwnRank; }
  cPinballScoreboardViewerBase* GetViewer() const { return m_Viewer.Get(); }

 private:
  // A new query: the list back to its top, the own row looked for again.
  void NewQuery();

  s32 m_Filter = -1;
  s32 m_ScoreboardID = -1;
  bool m_MyCountry = false;
  bool m_Enabled = false;
  bool m_SelectOwnRank = false;
  PlatformLib::RCOReference<cPinballScoreboardViewerBase> m_Viewer;
};
