#pragma once
// SingleResultLBDesc: the rows of the friends' list on the single-game
// result screen, the data handler of its list box. It compares the
// player's place among friends (FriendsLBInfoHolder's view of a board,
// read without a refresh) before and after the game and keeps up to 20
// rows so that the first places and the player's neighbourhood show. A
// player who moved up leaves a place change: the player's row climbs from
// the from row to the to row while the rows it passes slide down
// (MoveRow), and FinishPlaceChange puts the rows into their new order.
//
//   Rv::SharedPointer<SingleResultLBDesc> rows(new SingleResultLBDesc());
//   rows->SetShowTop(2);
//   rows->CheckLB(board, holder->m_UserID, oldScore, newScore);
//   if (rows->HasPlaceChange()) ... animate GetFromRow() -> GetToRow()
//
// The row slots are the list node's children "Row01", "Row02", ... (the
// first missing number ends them), each with the text nodes "Rank",
// "Name" and "Score". Slots beyond the 20 rows stay empty. The signed-in
// player's row is drawn in its text nodes' selection colour and alpha.
#include "GUI/Components/GUIListBox.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "Process/FriendsLBInfoHolder.h"
#include "Process/PlatformLib/OnlineID.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class SingleResultLBDesc : public cGUIListBox::cHandlerInterface {
 public:
  using Entry = FriendsLBInfoHolder::sFriendLBEntry;
  static constexpr int kMaxRows = 20;
  // The rank the player gets for the comparison when not on the list.
  static constexpr int kUnlistedRank = 101;
  // One row pitch in rank text heights.
  static constexpr f32 kRowPitch = 1.15f;

  SingleResultLBDesc() = default;
  ~SingleResultLBDesc() override = default;

  // --- The list box's handler.
  int GetDataSize() const override { return m_RowCount; }
  int Initialize(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touches, cGUIRVMovieNodeOwner& node) override;
  int OnMovieChanged(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touches,
                     cGUIRVMovieNodeOwner& node) override;
  void SetupRow(GUI::cGUIComponentGroup& group, int slot, int row, bool focused) override;
  void PostUpdate() override;
  void SetFocused(GUI::cGUIComponentGroup&, int, int) override {}

  // --- The rows.
  // Copies the entry into the next row with that rank; the signed-in
  // player's entry becomes the player row. False, adding nothing, when the
  // 20 rows are full.
  bool AddEntry(const Entry& entry, int rank);
  // The rows for a game that took the player on the board from oldScore
  // to newScore; false (nothing changed) without the board's friends data.
  bool CheckLB(int leaderboard, const PlatformLib::OnlineID& ownId, long long oldScore, long long newScore);
  // The board's rows as they stand (no place change).
  void SetScoreboard(int leaderboard, const PlatformLib::OnlineID& ownId);
  // No rows, no place change, no board; the list box refreshes.
  void Reset();
  // Moves the slot's texts down by `rows` row pitches.
  void MoveRow(int row, float rows);
  // The climbed row into its place, the texts back at rest.
  void FinishPlaceChange();

  void SetShowTop(int top) { m_ShowTop = top; }
  int GetShowTop() const { return m_ShowTop; }
  int GetVisibleSlots() const { return m_RowNodes.count() / 3; }
  const Entry& GetRow(int i) const { return m_Rows[i]; }
  int GetRowCount() const { return m_RowCount; }
  bool HasPlaceChange() const { return m_PlaceChange; }
  bool AreRowsMoved() const { return m_RowsMoved; }
  int GetFromRow() const { return m_FromRow; }
  int GetToRow() const { return m_ToRow; }
  int GetShownLeaderboard() const { return m_ShownLeaderboard; }
  int GetPlayerRow() const { return m_PlayerRow; }

 private:
  void ReleaseNodes();

  Entry m_Rows[kMaxRows];
  int m_RowCount = 0;
  bool m_PlaceChange = false;
  bool m_RowsMoved = false;
  int m_FromRow = 0;
  int m_ToRow = 0;
  int m_ShownLeaderboard = -1;
  int m_PlayerRow = -1;
  f32 m_WidestRank = 0;
  Rv::DynamicArray<cGUIRVMovieNodeOwner> m_RowNodes;
  int m_ShowTop = 3;
};
