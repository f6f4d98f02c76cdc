#pragma once
// cLBPane: the info pane of a short list of scores for the active table.
//
// An online pane ("Type" 0) shows the table's board among the player's
// friends, taken from the friends leaderboard cache (FriendsLBInfoHolder);
// when no friend has a score there it reads the top ten of the whole board
// once (cGetHighScoresProcess). "SubType" 0 takes the catalogue entry's
// all-time board, 2 its multi-ball board; "Leaderboard" (or "Superscore",
// "Wizardscore") fixes a board that no table change moves. A local pane
// ("Type" 1) shows the profile's local high scores of the table; the table
// host refreshes it after every game (Refresh, through the pane named
// "LocalLBPane").
//
//   LocalLBPane = { Handler = { Class = cLBPane Type = 1 Header = "LB_LOCAL" DataRow = cPSLBPaneLocalRow }
//                   Movie = "lbpane.cfg" MovieP = "lbpane_p.cfg" }
//
// The movie: under the content root the rows "Row01", "Row02", ... (each
// with "Rank", "NameScore.Name", "NameScore.Score", "BackgroundOn",
// "BackgroundOff"), the status text "OfflineText" and the list's
// "RowScrollAnim". The list box keeps one row above and one below the
// visible ones.
//
// Online load steps: 0 start, 1 waiting for the friends rows, 2 start the
// top ten, 3 waiting for it, 128 offline, 254 rows shown, 255 watching for
// newer friends data, 512 the table has no board yet. A top-ten answer is
// only taken for the read the pane started last (going offline or another
// table drops it).
//
// Configuration refused (the layer leaves the pane out, logged once): a
// "Type" other than 0 and 1, a "SubType" other than 0 and 2 (the weekly
// board is not offered), a "DataRow" that is no online or local row class.
#include "GUI/Components/GUIListBox.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchInputHandler.h"
#include "Process/FriendsLBInfoHolder.h"
#include "Process/LeaderboardReads.h"
#include "Process/PlatformLib/OnlineID.h"
#include "Process/PlatformLib/ReferenceCounting.h"
#include "Process/PlatformLib/ScoreboardCache.h"
#include "QOM_GUI/Screens/InfoPane.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedUcs2.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

class cClassRTIBase;
class cLBPaneRowBase;
class cSimpleLabelComponent;

class LBPaneData : public cGUIListBox::cHandlerInterface {
 public:
  struct sEntry {
    PlatformLib::OnlineID m_ID = PlatformLib::kNoOnlineID;
    s32 m_Rank = 0;
    s64 m_Score = 0;
    Rv::EmbeddedUcs2<32ul> m_Name;
  };

  // The list box's content version (m_ChangeCount) and query generation
  // (m_DataIdentity) are the base's.
  int GetDataSize() const override;
  int Initialize(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touches, cGUIRVMovieNodeOwner& owner) override;
  // The rows bound to "Row01", "Row02", ... of the list's node (made of
  // m_RowClass as needed); the number of row nodes.
  int OnMovieChanged(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touches,
                     cGUIRVMovieNodeOwner& owner) override;
  void SetupRow(GUI::cGUIComponentGroup& group, int row, int dataIndex, bool focused) override;
  void SetFocused(GUI::cGUIComponentGroup& group, int row, int dataIndex) override;

  void CreateLocalHighscoreEntries(int tableID);
  void CreateEntries(const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBData>& data);
  void CreateEntries(const PlatformLib::RCOReference<PlatformLib::ScoreboardCache>& cache);
  void AddEntry(const FriendsLBInfoHolder::sFriendLBEntry& row, int rank);
  void ClearEntries();

  Rv::DynamicArray<cLBPaneRowBase*> m_Rows;
  int m_FocusedRow = -1;
  const cClassRTIBase* m_RowClass = nullptr;
  Rv::DynamicArray<sEntry> m_Entries;
  int m_UserIndex = -1;
  bool m_Superscore = false;
  bool m_ShowLoading = false;
  int m_BoardID = -1;
};

// A row of the list: a component on a row node whose touch node is
// registered but takes no touches.
class cLBPaneRowBase : public cBasicGUIComponent {
  GUI_ABSTRACT_CLASS(cLBPaneRowBase, cBasicGUIComponent)

 public:
  class cTouchNode final : public GUI::cGUITouchInputHandler {
   public:
    void OnTouchEnter(s32) override {}
    void OnTouchLeave(s32) override {}
    void OnGesture(GUI::sGestureData&) override {}
    bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
  };

  void Activate() override;
  void Deactivate() override { SetFlag(kActive, false); }
  void Deactivated() override;

  // entry null: an empty row, or (loading) a loading row of index.
  virtual void SetData(LBPaneData::sEntry* entry, int index, bool superscore, bool focused, bool loading) = 0;
  virtual void SetEmpty() = 0;
  virtual void SetFocused(bool on) = 0;
  virtual void UpdateClipArea(const cGUIRVMovieNodeOwner& area) = 0;

  cTouchNode& GetTouchNode() { return m_TouchNode; }

 private:
  cTouchNode m_TouchNode;
};

class cLBPaneDefaultRow : public cLBPaneRowBase {
  GUI_CLASS(cLBPaneDefaultRow, cLBPaneRowBase)

 public:
  // The five handles under the row's node.
  void SetupNodes() override;
  void SetNode(const Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node) override;
  using cBasicGUIComponent::SetNode;
  // Not usable: the row classes are its two subclasses.
  void SetData(LBPaneData::sEntry*, int, bool, bool, bool) override {}
  void SetEmpty() override;
  void SetFocused(bool on) override;
  void UpdateClipArea(const cGUIRVMovieNodeOwner& area) override;

  void SetRowData(int rank, const Rv::PureUcs2& name, long long score);

  const cGUIRVMovieNodeOwner& GetRank() const { return m_Rank; }
  const cGUIRVMovieNodeOwner& GetName() const { return m_Name; }
  const cGUIRVMovieNodeOwner& GetScore() const { return m_Score; }
  const cGUIRVMovieNodeOwner& GetBackgroundOn() const { return m_BackgroundOn; }
  const cGUIRVMovieNodeOwner& GetBackgroundOff() const { return m_BackgroundOff; }

 protected:
  // The three texts in their node's normal or selection alpha and colour.
  void StyleTexts(bool selectionAlpha, bool selectionColor) const;
  void SetRankText(int rank) const;

  cGUIRVMovieNodeOwner m_Rank;
  cGUIRVMovieNodeOwner m_Name;
  cGUIRVMovieNodeOwner m_Score;
  cGUIRVMovieNodeOwner m_BackgroundOn;
  cGUIRVMovieNodeOwner m_BackgroundOff;
};

// Loading rows, the entries with the signed-in player's highlighted.
class cPSLBPaneOnlineRow : public cLBPaneDefaultRow {
  GUI_CLASS(cPSLBPaneOnlineRow, cLBPaneDefaultRow)

 public:
  void SetData(LBPaneData::sEntry* entry, int index, bool superscore, bool focused, bool loading) override;
};

// The entries in plain style; never highlighted.
class cPSLBPaneLocalRow : public cLBPaneDefaultRow {
  GUI_CLASS(cPSLBPaneLocalRow, cLBPaneDefaultRow)

 public:
  void SetData(LBPaneData::sEntry* entry, int index, bool superscore, bool focused, bool loading) override;
  void SetFocused(bool) override {}
};

class cLBPane : public cInfoPane {
  GUI_CLASS(cLBPane, cInfoPane)

 public:
  enum eType : s32 { kOnline = 0, kLocal = 1 };
  enum eSubType : s8 { kAllTime = 0, kWeekly = 1, kMulti = 2 };
  enum eState : s32 {
    kStart = 0,
    kFriendsFetched = 1,
    kStartTopTen = 2,
    kWaitingTopTen = 3,
    kOffline = 128,
    kShown = 254,
    kDone = 255,
    kNoBoard = 512,
  };
  enum eComponent : s32 { kListId = 0, kLabelId = 1 };
  static constexpr s32 kSuperscoreBoard = 978836;
  static constexpr s32 kWizardscoreBoard = 978876;
  static constexpr f32 kFriendsAge = 300.0f;
  static constexpr f32 kInViewAge = 30.0f;
  static constexpr s32 kTopTenCount = 10;
  static constexpr s32 kHeaderCapacity = 128;

  cLBPane();

  const char* ConfigurationFault() const override;
  void OnInitialize(Rv::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void SetupNodes() override;
  void ProcessPane(bool online, s32 tableID, s32 tableIndex) override;
  void Activate(s32 mode) override;
  void Activated() override;
  void Deactivate(s32 mode) override { DeActivatePane(u32(mode)); }
  void OnPreRender() override;
  Rv::PureUcs2 GetHeaderText() override { return m_Header; }

  // After a game on tableID: the local scores taken again (only for the
  // pane's table); the pane is offered while it has some.
  void Refresh(int tableID);
  void SetHeaderText();
  void SetSelection(bool force);
  void Reset();
  void SetViewID(int tableID, int tableIndex);
  void ProcessOnlineLBPane(bool online, int tableID, int tableIndex);
  void ProcessLocalLBPane(int tableID, int tableIndex);

  // Configuration setters.
  void SetDataRow(const Rv::String& name);
  void SetSuperscore(bool on);
  void SetWizardscore(bool on);

  s32 GetState() const { return m_State; }
  s32 GetBoardID() const { return m_BoardID; }
  s32 GetTableID() const { return m_TableID; }
  bool ShowsFriends() const { return m_ShowFriends; }
  bool HasFixedBoard() const { return m_FixedBoard; }
  const Rv::SharedPointer<LBPaneData>& GetData() const { return m_Data; }
  cGUIListBox* GetListBox() const { return m_ListBox; }
  cSimpleLabelComponent* GetLabel() const;
  // The key the label was last given (empty: emptied).
  Rv::PureString GetLabelKey() const { return m_LabelKey; }
  const PlatformLib::RCOReference<cGetHighScoresProcess>& GetProcess() const { return m_Process; }

  GUI_MEMBER(s32, Type, 0)
  GUI_MEMBER(s8, SubType, 0)
  // "Leaderboard" is m_BoardID, "Header" m_HeaderKey.
  GUI_MEMBER(s32, BoardID, -1)
  GUI_MEMBER(Rv::String, HeaderKey)
  GUI_MEMBER(Rv::String, SignInKey, Rv::PureString("SR_SIGN_IN_SCOREBOARD"))
  GUI_MEMBER(Rv::String, OfflineKey, Rv::PureString("SR_OFFLINE_SCOREBOARD"))

 private:
  // The label shows the key's text (empty: nothing).
  void SetLabel(const Rv::PureString& key);
  // The sign-in key while the platform's player is authenticated, else
  // the offline key.
  Rv::PureString OfflineKey() const;
  void ClearData();

  Rv::SharedPointer<LBPaneData> m_Data;
  Rv::EmbeddedUcs2<kHeaderCapacity> m_Header;
  PlatformLib::RCOReference<cGetHighScoresProcess> m_Process;
  PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> m_Node;
  f32 m_LastUpdate = 0;
  s32 m_State = kStart;
  cGUIRVMovieNodeOwner m_OfflineText;
  cGUIRVMovieNodeOwner m_TouchArea;
  cGUIListBox* m_ListBox = nullptr;
  const cClassRTIBase* m_RowClass = nullptr;
  s32 m_TableID = -1;
  bool m_FixedBoard = false;
  bool m_ShowFriends = false;
  Rv::String m_LabelKey;
};

// The local pane of the layer "InfoPane" ("LocalLBPane") refreshed for the
// table; false when the game has no such pane. The table host's
// refreshLocalLeaderboard comes here.
bool RefreshLocalLBPane(s32 tableID);
