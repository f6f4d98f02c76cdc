/*
 * Supplies the rows and contents of a leaderboard list box. cBasicLeaderboardData pairs row
 * components with the movie's row nodes, keeps the rank column aligned and handles focus, clipping
 * and the empty text. cOnlineHighscoreData fills those rows from a scoreboard viewer, and
 * cPSOnlineLBDataRow turns one entry into texts that its base class writes into the nodes.
 * Initialize or OnMovieChanged binds the rows before there is anything to fill. A new board or
 * filter goes through NewQuery, which returns the list to its top and lets Update look for the
 * player's own row.
 */
#include "QOM_GUI/Screens/LeaderboardData.h"

#include "Game/ScoreText.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUITextCreator.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "Process/Net.h"
#include "Profile/PinballSuperScore.h"

#include "rv/EmbeddedString.h"
#include "rv/StaticUcs2.h"
#include "rv/Unreachable.h"
#include "rv/Utf8Util.h"
#include "rv/scene/Transformable_MaxRectangle.h"

#include <algorithm>

GUI_REGISTER(cBasicLeaderboardDataRow, "cBasicLeaderboardDataRow") {}
GUI_REGISTER(cBasicLeaderboardDataDefaultRow, "cBasicLeaderboardDataDefaultRow") {}
GUI_REGISTER(cPSOnlineLBDataRow, "cPSOnlineLBDataRow") {}

using Rv::PureString;
using Rv::PureUcs2;
using eAlign = GUI::cGUITextCreator::eAlign;

namespace {

// Gives an empty text while there is no parameter holder, so callers need no test of their own.
PureUcs2 TextOfKey(const char* key) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetText(PureString(key)) : PureUcs2();
}

PureUcs2 EmptyText() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder ? holder->GetEmptyText() : PureUcs2();
}

cGUIRVTextNode* TextNodeOf(const cGUIRVMovieNodeOwner& owner) { return dynamic_cast<cGUIRVTextNode*>(owner.GetNode()); }

// The size a text node's text is laid out at: the node's font size, else
// the size its text object was set up with.
f32 TextSize(const cGUIRVTextNode& node) {
  if (node.m_FontSize > 0) return node.m_FontSize;
  const cRenderableTextObject* text = node.GetTextObject();
  return text ? text->Size() : 0.0f;
}

// "%n." of the number.
s32 FormatRank(s32 rank, u16* buffer, s32 capacity) {
  Rv::StaticUcs2 text(buffer, capacity);
  text.format(PureString("%n."), rank);
  return text.length();
}

}  // namespace

// --- Rows.

void cBasicLeaderboardDataRow::Activate() {
  SetFlag(kActive, true);
  if (m_Node.IsValid()) m_Node.Show();
}

// Only the flag drops here; the node stays as visible as it was until Deactivated hides it.
void cBasicLeaderboardDataRow::Deactivate() { SetFlag(kActive, false); }

void cBasicLeaderboardDataRow::Deactivated() {
  SetFlag(kActive, false);
  if (m_Node.IsValid() && m_Node.IsVisible()) m_Node.Hide();
}

// A null node detaches the row. The part nodes are invalidated along with it, as they would
// otherwise still refer to the old movie. BindRows uses this for rows that a new movie has no node
// for.
void cBasicLeaderboardDataDefaultRow::SetNode(const Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node) {
  if (node) {
    cBasicLeaderboardDataRow::SetNode(movie, node);
    return;
  }
  m_Node.Invalidate();
  for (cGUIRVMovieNodeOwner* owner : {&m_BackgroundOn, &m_BackgroundOff, &m_Rank, &m_Name, &m_Score}) {
    owner->Invalidate();
  }
}

void cBasicLeaderboardDataDefaultRow::SetupNodes() {
  const struct {
    cGUIRVMovieNodeOwner* owner;
    const char* name;
  } nodes[] = {{&m_BackgroundOn, "BackgroundOn"},
               {&m_BackgroundOff, "BackgroundOff"},
               {&m_Rank, "NamePlate.Rank"},
               {&m_Name, "NamePlate.Name"},
               {&m_Score, "Score.Number"}};
  for (const auto& n : nodes) {
    // Invalidated before the lookup, so that a part this movie lacks does not keep the node of an
    // earlier one.
    n.owner->Invalidate();
    if (cGUIRVMovieNode* node = m_Node.GetNodeByName(PureString(n.name))) n.owner->Set(m_Node.GetMovie(), node);
  }
}

// This class only knows how to lay texts out. A row class that shows entries has to override both
// this and GetOnlineID, as cPSOnlineLBDataRow does.
void cBasicLeaderboardDataDefaultRow::SetData(const PlatformLib::ScoreboardEntry*, s32, s32, bool, bool) {
  Rv::unreachable("the default leaderboard row shows no entry");
}

PlatformLib::OnlineID cBasicLeaderboardDataDefaultRow::GetOnlineID() const {
  Rv::unreachable("the default leaderboard row shows no entry");
}

cRenderableTextObject* cBasicLeaderboardDataDefaultRow::TextOf(const cGUIRVMovieNodeOwner& owner) {
  const cGUIRVTextNode* node = TextNodeOf(owner);
  return node ? node->GetTextObject() : nullptr;
}

void cBasicLeaderboardDataDefaultRow::SetPlainText(const cGUIRVMovieNodeOwner& owner, const PureUcs2& text,
                                                   s32 vertical, s32 horizontal) {
  if (cRenderableTextObject* object = TextOf(owner)) object->SetText(text, eAlign(vertical), eAlign(horizontal), 1.0f);
}

void cBasicLeaderboardDataDefaultRow::SetFittedText(const cGUIRVMovieNodeOwner& owner, const PureUcs2& text,
                                                    s32 vertical, s32 horizontal) {
  const cGUIRVTextNode* node = TextNodeOf(owner);
  if (cRenderableTextObject* object = node ? node->GetTextObject() : nullptr) {
    object->SetScaleText(text, eAlign(vertical), eAlign(horizontal), TextSize(*node), 12.0f, 1.0f);
  }
}

void cBasicLeaderboardDataDefaultRow::SetRankText(s32 rank) {
  u16 buffer[kTextCapacity];
  // A rank of 0 or less gives length 0, so the unfilled buffer contributes no characters and the
  // rank is blank.
  const s32 n = rank > 0 ? FormatRank(rank, buffer, kTextCapacity) : 0;
  SetPlainText(m_Rank, PureUcs2(buffer, n), 2, 4);
}

void cBasicLeaderboardDataDefaultRow::SetRowData(s32 rank, const PureUcs2& name, s64 score) {
  SetRankText(rank);
  const cGUIRVTextNode* nameNode = TextNodeOf(m_Name);
  if (cRenderableTextObject* object = nameNode ? nameNode->GetTextObject() : nullptr) {
    object->SetPlayerName(name, eAlign(2), eAlign(4), TextSize(*nameNode), 12.0f, false, false, 1.0f);
  }
  u16 buffer[kTextCapacity];
  Rv::StaticUcs2 text(buffer);
  getScoreString(score, text, 1000000000);
  SetFittedText(m_Score, text, 2, 5);
}

// Hides both backgrounds, unlike SetFocused, which shows one of the two. A row that gets an entry
// again recovers its background because SetData ends in SetFocused.
void cBasicLeaderboardDataDefaultRow::SetEmpty() {
  for (const cGUIRVMovieNodeOwner* owner : {&m_Rank, &m_Name, &m_Score}) SetPlainText(*owner, EmptyText(), 1, 4);
  if (m_BackgroundOn.IsValid()) m_BackgroundOn.Hide();
  if (m_BackgroundOff.IsValid()) m_BackgroundOff.Hide();
}

// Each text takes its colours and alphas from its own node, so the three may look different when
// focused. A part without a text object is skipped and does not stop the backgrounds from
// changing.
void cBasicLeaderboardDataDefaultRow::SetFocused(bool on) {
  for (const cGUIRVMovieNodeOwner* owner : {&m_Rank, &m_Name, &m_Score}) {
    const cGUIRVTextNode* node = TextNodeOf(*owner);
    cRenderableTextObject* object = node ? node->GetTextObject() : nullptr;
    if (!object) continue;
    object->SetAlpha(on ? node->m_SelectionAlpha : node->m_Alpha);
    object->SetColor(on ? node->GetSelectionColor() : node->GetColor());
  }
  cGUIRVMovieNodeOwner& shown = on ? m_BackgroundOn : m_BackgroundOff;
  cGUIRVMovieNodeOwner& hidden = on ? m_BackgroundOff : m_BackgroundOn;
  if (shown.IsValid()) shown.Show();
  if (hidden.IsValid()) hidden.Hide();
}

void cBasicLeaderboardDataDefaultRow::UpdateClipArea(const cGUIRVMovieNodeOwner& clip) {
  if (!m_Node.IsValid() || !clip.IsValid()) return;
  for (cGUIRVMovieNodeOwner* owner : {&m_BackgroundOn, &m_BackgroundOff, &m_Rank, &m_Name, &m_Score}) {
    if (owner->IsValid()) owner->SetWorldBorder(clip, 0);
  }
}

// Measures "000." in the rank node's own font, which reserves room for three digits so that names
// do not shift as ranks grow from 9 to 10 or from 99 to 100. Without a font, text creator or text
// object the answer is 0.
f32 cBasicLeaderboardDataDefaultRow::GetMinRankWidth() const {
  const cGUIRVTextNode* node = TextNodeOf(m_Rank);
  GUI::cGUITextCreator* creator = GUI::gGUI.GetTextCreator();
  const GUI::cGUIBasicFont* font = node ? node->GetFont() : nullptr;
  const cRenderableTextObject* object = node ? node->GetTextObject() : nullptr;
  if (!font || !creator || !object) return 0.0f;
  static const u16 kWidest[] = {'0', '0', '0', '.'};
  GUI::sTextInfo info;
  // Measured on one line: the box is wide enough for any rank.
  creator->GetTextInfo(PureUcs2(kWidest, 4), *font, s32(TextSize(*node)), 1e6f, object->BoxHeight(),
                       GUI::cGUITextCreator::ALIGN_CENTER, GUI::cGUITextCreator::ALIGN_LEFT, 1.0f, info);
  return info.m_Width;
}

// An invisible rank counts as 0, so it cannot widen the column for the other rows.
f32 cBasicLeaderboardDataDefaultRow::GetRankWidth() const {
  const cRenderableTextObject* object = TextOf(m_Rank);
  return object && m_Rank.IsVisible() ? object->TextInfo().m_Width : 0.0f;
}

void cBasicLeaderboardDataDefaultRow::SetRankWidth(f32 width) {
  const cGUIRVTextNode* rankNode = TextNodeOf(m_Rank);
  cRenderableTextObject* rank = rankNode ? rankNode->GetTextObject() : nullptr;
  if (!rank || !m_Rank.IsVisible()) return;
  const f32 half = rank->BoxWidth() / 2;
  // Lines the ranks up at their right edge, with offsets counted from the middle of the box. For a
  // box 100 wide, a column of 40 and a text of 25, the offset is 40 - 25 - 50 = -35, so the text
  // ends at -10. The name starts kNameGap after that same edge, whatever the width of this row's
  // rank.
  rank->SetOffsetX(width - rank->TextInfo().m_Width - half);
  if (const Rv::Fp::Transformable_MaxRectangle* r = rankNode->GetRectangle()) rank->SetWorldMatrix(r->getWorldMatrix());
  const cGUIRVTextNode* nameNode = TextNodeOf(m_Name);
  if (cRenderableTextObject* name = nameNode ? nameNode->GetTextObject() : nullptr) {
    name->SetOffsetX(width - half + kNameGap);
    if (const Rv::Fp::Transformable_MaxRectangle* r = nameNode->GetRectangle()) name->SetWorldMatrix(r->getWorldMatrix());
  }
}

s32 cPSOnlineLBDataRow::DecodeName(const PlatformLib::ScoreboardEntry& entry, u16* out, s32 capacity) {
  // The stored length is capped at the size of the name array, so a larger value cannot lead the
  // loop past its end.
  const s32 bytes = s32(std::min<u32>(entry.m_NameLength, u32(PlatformLib::ScoreboardEntry::kNameBytes)));
  const char* p = entry.m_Name;
  const char* end = entry.m_Name + bytes;
  s32 n = 0;
  while (p < end && n < capacity) {
    const s32 c = Rv::Utf8Util::getAndAdvance(p, end);
    // The output holds one u16 per character, so a character above 0xFFFF is dropped rather than
    // split in two. Many emoji therefore vanish from names. The result has no terminator; the
    // returned count is its length.
    if (c < 0 || c > 0xFFFF) continue;
    out[n++] = u16(c);
  }
  return n;
}

void cPSOnlineLBDataRow::SetData(const PlatformLib::ScoreboardEntry* entry, s32 index, s32 leaderboardId, bool,
                                 bool loading) {
  // While the viewer is loading, even an entry that is already there is held back. The row shows
  // its place in the list as the rank, so index 0 reads "1.", and it carries no player's ID until
  // real data arrives.
  if (loading || !entry) {
    SetRankText(index + 1);
    SetFittedText(m_Name, TextOfKey("LOADING"), 2, 4);
    SetPlainText(m_Score, EmptyText(), 1, 4);
    m_OnlineID = PlatformLib::kNoOnlineID;
    SetFocused(false);
    return;
  }
  u16 name[kNameCapacity];
  const s32 length = DecodeName(*entry, name, kNameCapacity);
  // On kTotalScoreBoard the entry's number is a packed cPinballSuperScore, of which only the
  // public value is shown. Other boards hold the plain score.
  const s64 score = leaderboardId == kTotalScoreBoard ? cPinballSuperScore(entry->m_Score).GetPublicValue() : entry->m_Score;
  SetRowData(entry->m_Rank, PureUcs2(name, length), score);
  m_OnlineID = entry->m_ID;
  const PlatformLib::OnlineID me = net.GetUserID();
  // The highlight set here marks the player's own entry; the parameter for the focused row is
  // unnamed and has no effect. Without the kNoOnlineID test, a player with no ID would match
  // entries that have none either.
  SetFocused(me != PlatformLib::kNoOnlineID && entry->m_ID == me);
}

void cPSOnlineLBDataRow::SetEmpty() {
  cBasicLeaderboardDataDefaultRow::SetEmpty();
  m_OnlineID = PlatformLib::kNoOnlineID;
}

// --- The data source's rows.

int cBasicLeaderboardData::Initialize(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                                      cGUIRVMovieNodeOwner& node) {
  const int count = BindRows(rows, touches, node);
  // A first binding starts with no focused row, whereas OnMovieChanged keeps the old one as far as
  // the new movie reaches.
  m_FocusedRow = -1;
  m_RankWidth = -1.0f;
  return count;
}

int cBasicLeaderboardData::OnMovieChanged(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                                          cGUIRVMovieNodeOwner& node) {
  return BindRows(rows, touches, node);
}

// Collects the rows already in the group, then walks the movie's row nodes in order, reusing those
// rows first and creating more from the row class when they run out. It stops at the first missing
// number: with Row01, Row02 and Row04 it binds two rows and returns 2.
int cBasicLeaderboardData::BindRows(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                                    cGUIRVMovieNodeOwner& node) {
  // A negative width means not measured yet. PostUpdate then measures again, as the new nodes may
  // use another font.
  m_RankWidth = -1.0f;
  const Rv::SharedPointer<cGUIRVMovie>& movie = node.GetMovie();
  m_ClipArea.Invalidate();
  if (cGUIRVMovieNode* clip = movie ? movie->GetNode(PureString("Root.Leaderboards.ClipArea")) : nullptr) {
    m_ClipArea.Set(movie, clip);
  }
  m_Rows.removeAll();
  for (s32 i = 0; i < rows.GetComponentCount(); ++i) {
    if (auto* row = dynamic_cast<cBasicLeaderboardDataRow*>(rows.GetComponentByIndex(i))) m_Rows.add(row);
  }
  s32 found = 0;
  for (s32 n = 1;; ++n) {
    Rv::EmbeddedString<16> name;
    // Row numbers have two digits, so Row09 is followed by Row10.
    name.format(PureString(n < 10 ? "Row0%n" : "Row%n"), n);
    cGUIRVMovieNode* rowNode = node.GetNodeByName(name.view());
    if (!rowNode) break;
    cBasicLeaderboardDataRow* row = nullptr;
    if (n - 1 < m_Rows.count()) {
      row = m_Rows[n - 1];
    } else {
      cObjectPtr object = m_RowClass ? m_RowClass->CreateObject() : cObjectPtr();
      row = object.GetInterface<cBasicLeaderboardDataRow>();
      if (!row) {
        // Nothing has taken the object over yet, so one that turns out not to be a row is deleted
        // here.
        if (!object.IsNull()) object.Delete();
        GUI::log_gui.write(Rv::logError, "leaderboard list: the row class makes no leaderboard rows");
        break;
      }
      row->SetId(n - 1);
      // Membership in the group is what lets the next BindRows find this row again instead of
      // creating another.
      rows.AddComponent(row);
      m_Rows.add(row);
      row->AddTo(&touches);
    }
    row->SetNode(movie, rowNode);
    row->SetupNodes();
    row->SetFlag(GUI::cGUIComponent::kEnabled, true);
    ++found;
  }
  // Goes backwards so that removeAt does not shift rows still to be visited. With 10 rows and 8
  // nodes, indices 9 and 8 go. These rows leave m_Rows but stay in the group, disabled, and serve
  // again when a later movie has more row nodes.
  for (s32 i = m_Rows.count() - 1; i >= found; --i) {
    m_Rows[i]->SetNode(Rv::SharedPointer<cGUIRVMovie>(), static_cast<cGUIRVMovieNode*>(nullptr));
    m_Rows[i]->SetFlag(GUI::cGUIComponent::kEnabled, false);
    m_Rows.removeAt(i);
  }
  // With no rows found this becomes -1, which stands for no focused row.
  if (m_FocusedRow >= found) m_FocusedRow = found - 1;
  m_EmptyText.Invalidate();
  if (cGUIRVMovieNode* empty = node.GetNodeByName(PureString("EmptyText"))) m_EmptyText.Set(movie, empty);
  return found;
}

void cBasicLeaderboardData::PostUpdate() {
  if (m_Rows.count() > 0) {
    // The column is the widest of the reserved minimum and the ranks now shown. Two passes are
    // needed because each row must get the final width: a minimum of 40 with ranks of 25 and 52
    // puts every name after 52.
    if (m_RankWidth < 0) m_RankWidth = m_Rows[0]->GetMinRankWidth();
    f32 column = m_RankWidth;
    for (cBasicLeaderboardDataRow* row : m_Rows) column = std::max(column, row->GetRankWidth());
    for (cBasicLeaderboardDataRow* row : m_Rows) row->SetRankWidth(column);
  }
  if (!m_EmptyText.IsValid()) return;
  if (GetDataSize() != 0) {
    m_EmptyText.Hide();
    return;
  }
  m_EmptyText.Show();
  if (const auto* node = TextNodeOf(m_EmptyText)) {
    if (cRenderableTextObject* text = node->GetTextObject()) {
      text->SetText(GetEmptyText(), eAlign(node->m_VAlign), eAlign(node->m_HAlign), 1.0f);
    }
  }
}

// The old row is released before the index moves. A row past the end of the data is still
// remembered as focused but is not highlighted, as happens when a board has fewer entries than the
// list has rows.
void cBasicLeaderboardData::SetFocused(GUI::cGUIComponentGroup&, int row, int dataIndex) {
  if (m_FocusedRow >= 0 && m_FocusedRow < m_Rows.count()) m_Rows[m_FocusedRow]->SetFocused(false);
  m_FocusedRow = row;
  if (row >= 0 && row < m_Rows.count() && dataIndex >= 0 && dataIndex < GetDataSize()) m_Rows[row]->SetFocused(true);
}

void cBasicLeaderboardData::UpdateClipArea() {
  for (cBasicLeaderboardDataRow* row : m_Rows) row->UpdateClipArea(m_ClipArea);
  if (m_EmptyText.IsValid() && m_ClipArea.IsValid()) m_EmptyText.SetWorldBorder(m_ClipArea, 0);
}

// --- One board through the viewer.

cOnlineHighscoreData::cOnlineHighscoreData(cClassRTIBase* rowClass)
    : cBasicLeaderboardData(rowClass), m_Viewer(cPinballScoreboardViewerBase::Create(kPageSize)) {}

// A query may still be running when the list goes away, so it is cancelled before the members are
// destroyed.
cOnlineHighscoreData::~cOnlineHighscoreData() {
  if (m_Viewer) m_Viewer->Cancel();
}

int cOnlineHighscoreData::GetDataSize() const {
  if (!m_Viewer) return 0;
  const int size = m_Viewer->GetScoreboardSize();
  // While loading, the size is at least the number of visible rows: an empty viewer and 10 visible
  // rows give 10. SetupRow then puts the loading text in those rows, and PostUpdate keeps the
  // empty text hidden until the real size is known.
  if (m_Viewer->IsLoading() && m_ListBox) return std::max(size, m_ListBox->GetVisibleRows());
  return size;
}

void cOnlineHighscoreData::SetupRow(GUI::cGUIComponentGroup&, int row, int dataIndex, bool focused) {
  if (row < 0 || row >= m_Rows.count()) return;
  cBasicLeaderboardDataRow* shown = m_Rows[row];
  if (m_Viewer && dataIndex >= 0 && dataIndex < GetDataSize()) {
    // The viewer counts entries from 1 and the list from 0, so data index 0 asks for entry 1.
    shown->SetData(m_Viewer->GetEntry(dataIndex + 1), dataIndex, m_ScoreboardID, focused, m_Viewer->IsLoading());
  } else {
    shown->SetEmpty();
  }
  if (focused) m_FocusedRow = row;
}

// Only answers whether this is a press of button 2 with a bound row in focus; it changes nothing
// itself.
bool cOnlineHighscoreData::OnButtonEvent(GUI::sButtonEventData& event) {
  return event.m_Button == 2 && event.m_Kind == GUI::sButtonEventData::kPressed && m_FocusedRow >= 0 &&
         m_FocusedRow < m_Rows.count();
}

// Run after the viewer has its new settings. It arms the single jump to the player's row that
// Update makes, and the raised identity marks the data as a different set, even if its size
// happens to be the same.
void cOnlineHighscoreData::NewQuery() {
  m_SelectOwnRank = true;
  ++m_DataIdentity;
  if (m_ListBox) m_ListBox->SetSelection(0);
}

void cOnlineHighscoreData::Activate(s32 param) {
  // With 255, the return to a screen left earlier, the viewer's data and the selection are kept.
  // Any other value starts afresh.
  if (!m_Viewer || param == 255) return;
  m_SelectOwnRank = true;
  if (m_ListBox) m_ListBox->SetSelection(0);
  m_Viewer->Reset();
}

// SetScoreboardID and SetFilter only store their values while the list is disabled; this hands
// them over together. If the viewer already has the same board and filter, nothing is queried and
// the list keeps its place. A board or filter of -1 is not set yet, so there is nothing to ask
// for.
void cOnlineHighscoreData::Enable() {
  if (m_Enabled) return;
  m_Enabled = true;
  if (!m_Viewer || m_ScoreboardID == -1 || m_Filter == -1) return;
  if (m_Viewer->GetScoreboardID() == m_ScoreboardID && m_Viewer->GetFilter() == m_Filter) return;
  m_Viewer->SetScoreboardID(m_ScoreboardID);
  m_Viewer->SetFilter(m_Filter);
  m_Viewer->SetMyCountry(m_MyCountry);
  NewQuery();
}

void cOnlineHighscoreData::SetScoreboardID(s32 id) {
  // The same board again (the table switch settling on the table shown)
  // keeps the list where it is.
  if (id == m_ScoreboardID) return;
  m_ScoreboardID = id;
  if (!m_Enabled || !m_Viewer) return;
  m_Viewer->SetScoreboardID(id);
  NewQuery();
}

// Unlike SetScoreboardID, this does not skip a repeated value: on an enabled list, choosing the
// current filter again still runs NewQuery and returns to the top.
void cOnlineHighscoreData::SetFilter(s32 filter) {
  m_Filter = filter;
  if (!m_Enabled || !m_Viewer) return;
  m_Viewer->SetFilter(filter);
  NewQuery();
}

// Reaches the viewer even while the list is disabled, and leaves the selection where it is.
void cOnlineHighscoreData::SetMyCountry(bool myCountry) {
  m_MyCountry = myCountry;
  ++m_DataIdentity;
  if (m_Viewer) m_Viewer->SetMyCountry(myCountry);
}

void cOnlineHighscoreData::Update() {
  if (!m_Viewer || !m_ListBox) return;
  const s32 version = m_Viewer->GetVersion();
  if (version == m_ChangeCount) return;
  // Recorded even while loading, so each version is looked at once and the jump waits for a later
  // version that arrives with loading done.
  m_ChangeCount = version;
  if (m_Viewer->IsLoading() || !m_SelectOwnRank) return;
  const s32 rank = m_Viewer->GetUserRank();
  const auto select = [&](s32 r) {
    // The list takes the new query first (it starts a new query at its
    // top), then moves to the row.
    if (m_ListBox->IsActive()) m_ListBox->Refresh();
    // Ranks count from 1 and selections from 0, so rank 5 selects row 4.
    m_ListBox->SetSelection(r - 1);
  };
  if (m_Filter == kFriends) {
    // Among friends there is one try per query: a player without a usable rank leaves the list at
    // its top.
    m_SelectOwnRank = false;
    if (rank >= 1 && rank - 1 < GetDataSize()) select(rank);
  } else if (m_Filter == kMyself) {
    // Rank 0 ends the search. A rank beyond the present data, such as 120 with 100 entries, leaves
    // m_SelectOwnRank set, so the next version tries again. Under the remaining filters the list
    // does not jump.
    if (rank == 0) {
      m_SelectOwnRank = false;
    } else if (rank >= 1 && rank - 1 < GetDataSize()) {
      select(rank);
      m_SelectOwnRank = false;
    }
  }
}

// PostUpdate asks for this again on each pass while the board is empty, so the wording follows a
// change of filter without a further call.
PureUcs2 cOnlineHighscoreData::GetEmptyText() const {
  // A table without a board has nobody ranked, friends or not.
  return TextOfKey(m_Filter == kFriends && m_ScoreboardID != -1 ? "SBNOFRIENDS" : "LBNOTRANKEDYET");
}
