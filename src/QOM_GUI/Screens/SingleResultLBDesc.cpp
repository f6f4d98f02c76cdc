/*
 * Lists a friends leaderboard around the player's row and lets that row climb when a new score
 * improves its place. CheckLB ranks the view with the old and the new score and fills m_Rows in
 * the order before the climb, but with the ranks that hold after it. MoveRow shifts the texts on
 * screen, and FinishPlaceChange then puts the rows into their final order. SetScoreboard fills the
 * rows without a climb. SetupRow writes rows into the movie's text nodes and must run before
 * PostUpdate, which lines them up by the widest rank.
 */
#include "QOM_GUI/Screens/SingleResultLBDesc.h"

#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"
#include "Game/ScoreText.h"
#include "Game/StringTable.h"
#include "Process/Net.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/StaticUcs2.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>
#include <cstdio>

namespace {

using Entry = SingleResultLBDesc::Entry;
using Align = GUI::cGUITextCreator::eAlign;

constexpr s64 kRowScoreLimit = 100000000;

// A copy of a board's friends view with the player's row at the given
// score (appended with the unlisted rank when the view lacks it).
struct Listing {
  Entry entries[FriendsLBInfoHolder::kMaxRows + 1];
  int count = 0;
  int player = -1;  // the player's index

  // Without sort, an appended player stays last whatever the score, which gives CheckLB the place
  // before a first entry.
  void Fill(const FriendsLBInfoHolder::FriendLBData& data, int own, const PlatformLib::OnlineID& ownId, s64 score,
            bool sort) {
    count = std::clamp(data.m_Count, 0, FriendsLBInfoHolder::kMaxRows);
    std::copy(data.m_Rows, data.m_Rows + count, entries);
    if (own < 0) {
      Entry& e = entries[count];
      e = Entry();
      e.m_ID = ownId;
      e.m_Score = score;
      e.m_Rank = SingleResultLBDesc::kUnlistedRank;
      e.m_Name.set(Rv::PureUcs2(net.GetUserOnlineName()));
      player = count++;
    } else {
      entries[own].m_Score = score;
      player = own;
    }
    if (!sort) return;
    // The player's entry is found again by its place in an index order.
    int order[FriendsLBInfoHolder::kMaxRows + 1];
    for (int i = 0; i < count; ++i) order[i] = i;
    // Entries that compare equal keep their order, so an appended player stays behind friends who
    // rank the same.
    std::stable_sort(order, order + count,
                     [&](int a, int b) { return FriendsLBInfoHolder::ByScore()(entries[a], entries[b]); });
    Entry sorted[FriendsLBInfoHolder::kMaxRows + 1];
    int at = -1;
    for (int i = 0; i < count; ++i) {
      sorted[i] = entries[order[i]];
      if (order[i] == player) at = i;
    }
    std::copy(sorted, sorted + count, entries);
    player = at;
  }
};

// The board's friends rows, null without them; own is the player's index
// (-1 when the view lacks the player).
const FriendsLBInfoHolder::FriendLBData* ViewOf(int leaderboard, int& own) {
  const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode> node =
      FriendsLBInfoHolder::Get()->GetLBData(leaderboard, -1.0f);
  const FriendsLBInfoHolder::FriendLBData* data = node ? node->m_Data.Get() : nullptr;
  if (!data) return nullptr;
  // The index counts only inside the clamped rows; with 5 rows, an index of 5 is treated as not
  // listed.
  own = data->m_UserIndex >= 0 && data->m_UserIndex < std::clamp(data->m_Count, 0, FriendsLBInfoHolder::kMaxRows)
            ? data->m_UserIndex
            : -1;
  return data;
}

Rv::PureUcs2 EmptyText() {
  static const Rv::Ucs2 none;
  return StringTable::sInstance ? Rv::PureUcs2(StringTable::sInstance->emptyText()) : Rv::PureUcs2(none);
}

const cGUIRVTextNode* TextNodeOf(const cGUIRVMovieNodeOwner& owner) {
  return dynamic_cast<const cGUIRVTextNode*>(owner.GetNode());
}

// Colour and alpha of a row text: the selection's for the player's row.
void Paint(const cGUIRVMovieNodeOwner& owner, bool selected) {
  const cGUIRVTextNode* node = TextNodeOf(owner);
  cRenderableTextObject* text = owner.AsText();
  if (!node || !text) return;
  text->SetColor(selected ? node->GetSelectionColor() : node->GetColor());
  // A negative selection alpha falls back to the normal one.
  const f32 alpha = selected && node->m_SelectionAlpha >= 0 ? node->m_SelectionAlpha : node->m_Alpha;
  text->SetAlpha(alpha);
}

}  // namespace

int SingleResultLBDesc::Initialize(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touches,
                                   cGUIRVMovieNodeOwner& node) {
  const int slots = OnMovieChanged(group, touches, node);
  m_PlayerRow = -1;
  m_WidestRank = 0;
  return slots;
}

void SingleResultLBDesc::ReleaseNodes() { m_RowNodes.removeAll(); }

// Collects Row01, Row02 and so on up to the first missing number, so a gap ends the list. Each row
// adds three handles even when a part is not found, because the other methods reach a slot's rank,
// name and score at slot * 3 and the two places after it.
int SingleResultLBDesc::OnMovieChanged(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner& node) {
  ReleaseNodes();
  static const char* const kParts[3] = {"Rank", "Name", "Score"};
  for (int n = 1;; ++n) {
    // "Row" and the number as two digits with a leading zero.
    char digits[16];
    const int length = snprintf(digits, sizeof digits, "Row%02d", n);
    cGUIRVMovieNode* row = node.FindNodeByName(Rv::PureString(digits, length));
    if (!row) break;
    cGUIRVMovieNodeOwner rowOwner;
    rowOwner.Set(node.GetMovie(), row);
    for (const char* part : kParts) {
      cGUIRVMovieNodeOwner& handle = m_RowNodes.add(cGUIRVMovieNodeOwner());
      handle.Set(node.GetMovie(), rowOwner.FindNodeByName(Rv::PureString(part)));
    }
  }
  return GetVisibleSlots();
}

// The rank passed in replaces the entry's own. A full list drops the entry and returns false. The
// row is noted as the player's only if someone is signed in and the ids match.
bool SingleResultLBDesc::AddEntry(const Entry& entry, int rank) {
  if (m_RowCount >= kMaxRows) return false;
  Entry& row = m_Rows[m_RowCount];
  row = entry;
  row.m_Rank = rank;
  if (net.GetUserID() != PlatformLib::kNoOnlineID && entry.m_ID == net.GetUserID()) m_PlayerRow = m_RowCount;
  ++m_RowCount;
  return true;
}

void SingleResultLBDesc::Reset() {
  m_RowCount = 0;
  m_PlaceChange = false;
  m_RowsMoved = false;
  m_ShownLeaderboard = -1;
  ++m_ChangeCount;
}

// Returns false only when the board has no friends view. Places are indices, so smaller is better:
// E is the place with the new score, e the one with the old. Without a climb, rows already listed
// stay as they are.
bool SingleResultLBDesc::CheckLB(int leaderboard, const PlatformLib::OnlineID& ownId, long long oldScore,
                                 long long newScore) {
  int own = -1;
  const FriendsLBInfoHolder::FriendLBData* data = ViewOf(leaderboard, own);
  if (!data) return false;
  Listing fresh, old;
  fresh.Fill(*data, own, ownId, newScore, true);
  // A player the view lacks is left unsorted at the end. With 5 friends, two of them above the new
  // score, e is 5 and E is 2, so a first entry counts as a climb.
  old.Fill(*data, own, ownId, oldScore, own >= 0);
  const int E = fresh.player;
  const int e = old.player;
  if (E < e) {
    m_PlaceChange = true;
  } else if (m_RowCount > 0) {
    return true;
  }

  m_RowCount = 0;
  m_ShownLeaderboard = leaderboard;
  m_PlayerRow = -1;
  const int V = GetVisibleSlots();
  const int C = V - 1;
  const int T = m_ShowTop;
  // T rows are pinned at the top, and H rows stand above the player in a cut list: 10 slots with 3
  // pinned give C = 9 and H = 3.
  const int H = (C - T) / 2;
  // The rows hold at most 20 entries: a list of more slots leaves the
  // rest empty, with room for the player's own row.
  const int CL = std::min(C, kMaxRows - 1);
  const auto addOld = [&](int j) { return AddEntry(old.entries[j], j + 1); };
  const auto addNew = [&](int j) { return AddEntry(fresh.entries[j], j + 1); };

  // Both places are visible. The rows keep the old order, but those the player passes already drop
  // one rank: for E = 1 and e = 3 the first four ranks read 1, 3, 4, 2, and the climb from row 3
  // to row 1 puts them in order.
  if (m_PlaceChange && E < V && e < V) {
    for (int j = 0; j < old.count && j < kMaxRows; ++j) {
      addOld(j);
      Entry& row = m_Rows[m_RowCount - 1];
      if (E + 1 <= row.m_Rank && row.m_Rank < e + 1) ++row.m_Rank;
    }
    if (m_RowCount > e) {
      m_Rows[e].m_Rank = E + 1;
      if (newScore > oldScore) m_Rows[e].m_Score = newScore;
      m_FromRow = e;
    } else {
      AddEntry(fresh.entries[E], E + 1);
      m_FromRow = m_RowCount - 1;
    }
    m_ToRow = E;
  } else if (m_PlaceChange && E < V) {
    if (C <= 0) {
      AddEntry(fresh.entries[E], E + 1);
    } else {
      // The old place is below the visible rows, so the player enters from the last slot. With 10
      // slots, E = 4 and e = 14, nine old rows show ranks 1 to 4 and 6 to 10, and the player waits
      // in row 9 with rank 5.
      for (int j = 0; j < old.count && j < CL; ++j) {
        addOld(j);
        Entry& row = m_Rows[m_RowCount - 1];
        if (row.m_Rank >= E + 1) ++row.m_Rank;
        if (m_RowCount > kMaxRows - 2) break;
      }
      AddEntry(fresh.entries[E], E + 1);
      m_FromRow = C;
      m_ToRow = E;
    }
  } else if (m_PlaceChange) {
    // Both places are below the visible rows: the pinned rows come first, then the H rows above
    // the new place, so the player lands on row T + H.
    for (int j = 0; j < T && j < fresh.count && m_RowCount < kMaxRows; ++j) addNew(j);
    if (C - T >= 2) {
      for (int k = 0; k < H && m_RowCount < CL; ++k) addNew(E - H + k);
    }
    // The old place is outside this window, so the player starts from its last row. With 10 slots,
    // 3 pinned, E = 12 and e = 18, the ranks can read 1, 2, 3, 10, 11, 12, 14, 15, 16, 13, with a
    // climb from row 9 to row 6.
    if (e > E + H) {
      for (int j = E + 1; j < fresh.count && m_RowCount < CL; ++j) addNew(j);
      AddEntry(fresh.entries[E], E + 1);
      m_FromRow = m_RowCount - 1;
    } else {
      // The old place is inside the window: the friends passed come before the player's row. Below
      // e both listings agree, so the old one supplies the rest.
      for (int j = E + 1; j <= e && j < fresh.count && m_RowCount < CL; ++j) addNew(j);
      AddEntry(fresh.entries[E], E + 1);
      m_FromRow = m_RowCount - 1;
      for (int j = e + 1; j < old.count && m_RowCount < kMaxRows; ++j) addOld(j);
    }
    m_ToRow = T + H;
  } else if (e < V) {
    // Without a climb the old order stands, and a lower new score leaves the player's row
    // unchanged.
    for (int j = 0; j < old.count && j < kMaxRows; ++j) addOld(j);
    const bool raise = newScore > oldScore && m_RowCount > e;
    if (m_RowCount == kMaxRows) {
      if (raise) m_Rows[e].m_Score = newScore;
    } else if (m_RowCount <= e) {
      AddEntry(fresh.entries[E], E + 1);
    } else if (raise) {
      m_Rows[e].m_Score = newScore;
    }
  } else {
    for (int j = 0; j < T && j < old.count && m_RowCount < kMaxRows; ++j) addOld(j);
    // Starting H places above the player puts the player at row T + H, where the next line raises
    // the score.
    for (int j = std::max(e - H, 0); j < old.count && m_RowCount < kMaxRows; ++j) addOld(j);
    if (newScore > oldScore && T + H >= 0 && T + H < m_RowCount) m_Rows[T + H].m_Score = newScore;
  }
  ++m_ChangeCount;
  return true;
}

void SingleResultLBDesc::SetScoreboard(int leaderboard, const PlatformLib::OnlineID&) {
  m_RowCount = 0;
  m_PlayerRow = -1;
  int own = -1;
  const FriendsLBInfoHolder::FriendLBData* data = ViewOf(leaderboard, own);
  if (data) {
    m_ShownLeaderboard = leaderboard;
    m_PlaceChange = false;
    const int count = std::clamp(data->m_Count, 0, FriendsLBInfoHolder::kMaxRows);
    const int V = GetVisibleSlots();
    const int H = (V - 1 - m_ShowTop) / 2;
    // Adds entries from..; false at the first one without a score.
    const auto addFrom = [&](int from, int until) {
      for (int j = std::max(from, 0); j < until && j < count && m_RowCount < kMaxRows; ++j) {
        if (data->m_Rows[j].m_Score <= 0) return false;
        AddEntry(data->m_Rows[j], j + 1);
      }
      return true;
    };
    // A player below the visible rows who has a score gets the pinned rows and then those around
    // the own place. The first entry without a score ends the list, even among the pinned ones.
    if (own >= V && data->m_Rows[own].m_Score != 0) {
      if (addFrom(0, m_ShowTop)) addFrom(own - H, count);
    } else {
      addFrom(0, kMaxRows);
    }
  }
  ++m_ChangeCount;
}

void SingleResultLBDesc::SetupRow(GUI::cGUIComponentGroup&, int slot, int row, bool) {
  if (slot < 0 || slot >= GetVisibleSlots()) return;
  const cGUIRVMovieNodeOwner& rank = m_RowNodes[slot * 3];
  const cGUIRVMovieNodeOwner& name = m_RowNodes[slot * 3 + 1];
  const cGUIRVMovieNodeOwner& score = m_RowNodes[slot * 3 + 2];
  cRenderableTextObject* texts[3] = {rank.AsText(), name.AsText(), score.AsText()};
  // A slot without a row gets empty texts, so nothing of an earlier list stays in it.
  if (row < 0 || row >= m_RowCount) {
    for (cRenderableTextObject* text : texts) {
      if (text) text->SetText(EmptyText(), Align(1), Align(4), 1.0f);
    }
    return;
  }
  const Entry& entry = m_Rows[row];
  const bool selected = row == m_PlayerRow;
  const auto settings = [](const cGUIRVMovieNodeOwner& owner, Align& v, Align& h) {
    const cGUIRVTextNode* node = TextNodeOf(owner);
    v = Align(node ? node->m_VAlign : 0);
    h = Align(node ? node->m_HAlign : 0);
  };
  Align v, h;
  if (texts[0]) {
    Rv::EmbeddedUcs2<16> text;
    text.format(Rv::PureString("%n."), entry.m_Rank);
    settings(rank, v, h);
    texts[0]->SetScaleText(text, v, h, 12.0f, 12.0f, 1.0f);
    m_WidestRank = std::max(m_WidestRank, texts[0]->TextInfo().m_Width);
  }
  Paint(rank, selected);
  Paint(name, selected);
  Paint(score, selected);
  if (texts[1]) {
    Rv::EmbeddedUcs2<32> text;
    entry.GetName(text);
    settings(name, v, h);
    texts[1]->SetPlayerName(text, v, h, 12.0f, 12.0f, false, false, 1.0f);
  }
  if (texts[2]) {
    u16 buffer[32];
    Rv::StaticUcs2 text(buffer);
    getScoreString(entry.m_Score, text, kRowScoreLimit);
    settings(score, v, h);
    texts[2]->SetScaleText(text, v, h, 12.0f, 12.0f, 1.0f);
  }
}

void SingleResultLBDesc::PostUpdate() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  if (holder && holder->IsMirrored()) return;
  for (int slot = 0; slot < GetVisibleSlots(); ++slot) {
    const cGUIRVMovieNodeOwner& rank = m_RowNodes[slot * 3];
    const cGUIRVMovieNodeOwner& name = m_RowNodes[slot * 3 + 1];
    const cGUIRVTextNode* rankNode = TextNodeOf(rank);
    const cGUIRVTextNode* nameNode = TextNodeOf(name);
    cRenderableTextObject* rankText = rank.AsText();
    cRenderableTextObject* nameText = name.AsText();
    if (!rankNode || !rankText || !rankNode->GetRectangle()) continue;
    const f32 half = rankNode->GetRectangle()->width * 0.5f;
    // Lines the ranks up on the right: offset plus width comes to m_WidestRank - half in each row.
    // For a widest rank of 3, a width of 1 and a half of 5, the offset is -3.
    rankText->SetOffsetX(m_WidestRank - rankText->TextInfo().m_Width - half);
    rankText->SetWorldMatrix(rankNode->GetRectangle()->getWorldMatrix());
    if (nameText && nameNode && nameNode->GetRectangle()) {
      nameText->SetOffsetX(m_WidestRank - half + 0.05f);
      nameText->SetWorldMatrix(nameNode->GetRectangle()->getWorldMatrix());
    }
  }
  // Cleared so that the next pass of SetupRow measures only its own rows.
  m_WidestRank = 0;
}

// Shifts a slot's three texts by a number of rows, fractions included, on top of their present
// offset, so calls add up. All three use the rank text's height, which keeps them level.
void SingleResultLBDesc::MoveRow(int row, float rows) {
  m_RowsMoved = true;
  if (row < 0 || row >= GetVisibleSlots()) return;
  const cRenderableTextObject* rankText = m_RowNodes[row * 3].AsText();
  const f32 pitch = rankText ? rankText->TextInfo().m_Height * kRowPitch : 0.0f;
  for (int part = 0; part < 3; ++part) {
    const cGUIRVMovieNodeOwner& owner = m_RowNodes[row * 3 + part];
    const cGUIRVTextNode* node = TextNodeOf(owner);
    cRenderableTextObject* text = owner.AsText();
    if (!node || !text || !node->GetRectangle()) continue;
    text->SetOffsetY(text->OffsetY() + rows * pitch);
    text->SetWorldMatrix(node->GetRectangle()->getWorldMatrix());
  }
}

void SingleResultLBDesc::FinishPlaceChange() {
  if (!m_PlaceChange) return;
  m_PlaceChange = false;
  if (m_FromRow >= 0 && m_FromRow < m_RowCount && m_ToRow >= 0 && m_ToRow < m_RowCount && m_ToRow < m_FromRow) {
    // Copied first, as the loop overwrites its place. From row 3 to row 1, A B C P becomes A P B
    // C, which brings the ranks given by CheckLB into order.
    const Entry climbed = m_Rows[m_FromRow];
    for (int i = m_FromRow; i > m_ToRow; --i) m_Rows[i] = m_Rows[i - 1];
    m_Rows[m_ToRow] = climbed;
  }
  if (m_RowsMoved) {
    for (int i = 0; i < m_RowNodes.count(); ++i) {
      const cGUIRVTextNode* node = TextNodeOf(m_RowNodes[i]);
      cRenderableTextObject* text = m_RowNodes[i].AsText();
      if (!node || !text || !node->GetRectangle()) continue;
      // The offsets still hold the shifts from MoveRow; they go back to rest now that the rows
      // themselves have changed places.
      text->SetOffsetY(node->GetRectangle()->length * 0.5f);
      text->SetWorldMatrix(node->GetRectangle()->getWorldMatrix());
    }
    m_RowsMoved = false;
  }
  // The signed-in player's row is the climbed one; without a signed-in
  // player no row is highlighted.
  if (m_PlayerRow >= 0) m_PlayerRow = m_ToRow;
  ++m_ChangeCount;
}
