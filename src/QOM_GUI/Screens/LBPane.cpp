/*
 * Fills and drives a leaderboard pane. LBPaneData holds the entries and binds row components to
 * the movie's numbered row nodes, and the list box draws its rows from it. An online pane runs a
 * small state machine through repeated ProcessPane calls, trying the friends' scores first and the
 * top list second, while a local pane reads the scores stored in the user profile. The row classes
 * turn one entry, or a loading or empty state, into text, colour and backgrounds. The board, the
 * table and the loading flag are shared between these steps, so a change of table or a lost
 * connection has to clear them together.
 */
#include "QOM_GUI/Screens/LBPane.h"

#include "GUI/Components/GUILabels.h"
#include "GUI/GUI.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUITouchHandler.h"
#include "GUI/RenderableTextObject.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/ScoreText.h"
#include "Game/TableInfoHolder.h"
#include "Process/GameCenter.h"
#include "Process/Net.h"
#include "Profile/UserProfile.h"
#include "QOM_GUI/Screens/InfoPaneLayer.h"
#include "QOM_GUI/Screens/ScreenNodes.h"
#include "TableFlow/LocalLeaderboardRefresh.h"

#include "rv/StaticUcs2.h"

#include <cstdio>

GUI_REGISTER(cLBPaneRowBase, "cLBPaneRowBase") {}
GUI_REGISTER(cLBPaneDefaultRow, "cLBPaneDefaultRow") {}
GUI_REGISTER(cPSLBPaneOnlineRow, "cPSLBPaneOnlineRow") {}
GUI_REGISTER(cPSLBPaneLocalRow, "cPSLBPaneLocalRow") {}

GUI_REGISTER(cLBPane, "cLBPane") {
  GUI_PROP(Type);
  GUI_PROP(SubType);
  r.Prop("Leaderboard", &Self::m_BoardID);
  r.Prop("Header", &Self::m_HeaderKey);
  GUI_PROP(SignInKey);
  GUI_PROP(OfflineKey);
  r.Setter("DataRow", &Self::SetDataRow);
  // This setter and the next write the same m_BoardID as the Leaderboard property, so whichever is
  // applied last decides the board.
  r.Setter("Superscore", &Self::SetSuperscore);
  r.Setter("Wizardscore", &Self::SetWizardscore);
}

using Rv::PureString;
using Rv::PureUcs2;
using Align = GUI::cGUITextCreator::eAlign;

namespace {

// The most entries a list takes (the friends cache's rows).
constexpr s32 kMaxEntries = FriendsLBInfoHolder::kMaxRows;
// Row nodes are numbered with two digits.
constexpr s32 kMaxRowNodes = 99;
constexpr f32 kMinTextSize = 12.0f;

// With no parameter holder or an empty key the result is an empty text, so callers may pass an
// unset property.
PureUcs2 Text(const PureString& key) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder && !key.isEmpty() ? holder->GetText(key) : PureUcs2();
}

const cGUIRVTextNode* TextNode(const cGUIRVMovieNodeOwner& owner) {
  return dynamic_cast<const cGUIRVTextNode*>(owner.GetNode());
}

// The text object of a text handle with its node, or null.
cRenderableTextObject* TextOf(const cGUIRVMovieNodeOwner& owner, const cGUIRVTextNode*& node) {
  // The node is handed back because callers need its alignment, size or colours. They read it only
  // after a non-null text object came back, which implies a non-null node.
  node = TextNode(owner);
  return node ? owner.AsText() : nullptr;
}

void SetPlainText(const cGUIRVMovieNodeOwner& owner, const PureUcs2& text) {
  const cGUIRVTextNode* node = nullptr;
  if (cRenderableTextObject* object = TextOf(owner, node)) {
    object->SetText(text, Align(node->m_VAlign), Align(node->m_HAlign), 1.0f);
  }
}

void SetScaledText(const cGUIRVMovieNodeOwner& owner, const PureUcs2& text) {
  const cGUIRVTextNode* node = nullptr;
  if (cRenderableTextObject* object = TextOf(owner, node)) {
    object->SetScaleText(text, Align(node->m_VAlign), Align(node->m_HAlign), node->m_FontSize, kMinTextSize, 1.0f);
  }
}

// Dropping the old node first matters when the path is missing in the new movie: the handle then
// ends up unbound instead of keeping a node of the previous movie.
void Bind(cGUIRVMovieNodeOwner& owner, const cGUIRVMovieNodeOwner& parent, const char* path) {
  owner.Invalidate();
  if (!parent.IsValid()) return;
  if (cGUIRVMovieNode* node = parent.GetNodeByName(PureString(path))) owner.Set(parent.GetMovie(), node);
}

}  // namespace

// --- The list data.

int LBPaneData::GetDataSize() const {
  // While loading, the size comes from the row nodes and not from the entries: 10 row nodes give 8
  // loading rows, and 2 or fewer give none.
  if (m_ShowLoading) return m_Rows.count() > 2 ? m_Rows.count() - 2 : 0;
  return m_Entries.count();
}

int LBPaneData::Initialize(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touches,
                           cGUIRVMovieNodeOwner& owner) {
  // Rows are bound before the state is cleared, so a fresh start drops focus, player entry and
  // loading state, whereas a plain movie change keeps them.
  const int rows = OnMovieChanged(group, touches, owner);
  m_FocusedRow = -1;
  m_UserIndex = -1;
  m_ShowLoading = false;
  return rows;
}

int LBPaneData::OnMovieChanged(GUI::cGUIComponentGroup& group, GUI::cGUITouchHandler& touches,
                               cGUIRVMovieNodeOwner& owner) {
  // The row list is rebuilt from the group, which still holds rows made by earlier calls. Those
  // are reused in group order, and new ones are created only when the movie has more row nodes
  // than the group has rows.
  m_Rows.removeAll();
  for (s32 i = 0; i < group.GetComponentCount(); ++i) {
    if (auto* row = dynamic_cast<cLBPaneRowBase*>(group.GetComponentByIndex(i))) m_Rows.add(row);
  }
  s32 found = 0;
  while (found < kMaxRowNodes && owner.IsValid()) {
    char name[8];
    // Nodes count from one: found 0 looks for "Row01" and found 9 for "Row10". The first missing
    // name ends the search, so a gap in the numbering hides every row after it.
    std::snprintf(name, sizeof(name), "Row%02d", int(found + 1));
    cGUIRVMovieNode* node = owner.GetNodeByName(PureString(name));
    if (!node) break;
    cLBPaneRowBase* row = found < m_Rows.count() ? m_Rows[found] : nullptr;
    if (!row) {
      cObjectPtr object = m_RowClass ? m_RowClass->CreateObject() : cObjectPtr();
      row = object.IsNull() ? nullptr : object.GetInterface<cLBPaneRowBase>();
      // An object of a class that is not a row is deleted here, since nothing else has taken it
      // yet. The rows bound so far stay in use.
      if (!row) {
        if (!object.IsNull()) object.Delete();
        break;
      }
      row->SetId(found);
      // Bound to its node by the data, not by a path of the movie.
      row->SetFlag(GUI::cGUIComponent::kFollowsMovie, false);
      group.AddComponent(row);
      m_Rows.add(row);
      // Rows reused from an earlier call were registered when they were made, so only a new row is
      // added to the touch handler.
      touches.AddEventHandler(&row->GetTouchNode());
    }
    // The row's own node must be set before SetupNodes, which looks up the child nodes beneath it.
    row->SetNode(owner.GetMovie(), node);
    row->SetupNodes();
    row->SetFlag(GUI::cGUIComponent::kEnabled, true);
    ++found;
  }
  // Rows beyond the movie's nodes are unbound and disabled from the end. With 10 rows and 8 nodes,
  // the tenth and then the ninth go. They leave m_Rows but stay in the group, so a later movie
  // with more nodes can take them up again.
  while (m_Rows.count() > found) {
    cLBPaneRowBase* row = m_Rows[m_Rows.count() - 1];
    row->SetNode(owner.GetMovie(), static_cast<cGUIRVMovieNode*>(nullptr));
    row->SetFlag(GUI::cGUIComponent::kEnabled, false);
    m_Rows.remove();
  }
  // A focus on a row that is no longer there would point past the list, so it is forgotten.
  if (m_FocusedRow >= found) m_FocusedRow = -1;
  return found;
}

// row counts the visible row components and dataIndex counts the entries; the two differ once the
// list scrolls. Loading wins over entries, and an index outside the entries passes a null entry,
// which the row classes here answer by hiding their contents.
void LBPaneData::SetupRow(GUI::cGUIComponentGroup&, int row, int dataIndex, bool focused) {
  if (row < 0 || row >= m_Rows.count()) return;
  cLBPaneRowBase* shown = m_Rows[row];
  if (m_ShowLoading) {
    shown->SetData(nullptr, dataIndex, m_Superscore, focused, true);
  } else if (dataIndex < 0 || dataIndex >= m_Entries.count()) {
    shown->SetData(nullptr, dataIndex, m_Superscore, focused, false);
  } else {
    shown->SetData(&m_Entries[dataIndex], dataIndex, m_Superscore, focused, false);
  }
  if (focused) m_FocusedRow = row;
}

void LBPaneData::SetFocused(GUI::cGUIComponentGroup&, int row, int) {
  // The old row is released before the new one is set, so focusing the same row again leaves it
  // focused.
  if (m_FocusedRow >= 0 && m_FocusedRow < m_Rows.count()) m_Rows[m_FocusedRow]->SetFocused(false);
  m_FocusedRow = row;
  if (row >= 0 && row < m_Rows.count()) m_Rows[row]->SetFocused(true);
}

void LBPaneData::ClearEntries() {
  m_Entries.removeAll();
  // The count moves even if the list was already empty, so each clearing reads as a change.
  ++m_ChangeCount;
}

void LBPaneData::CreateLocalHighscoreEntries(int tableID) {
  ClearEntries();
  m_UserIndex = -1;
  // Table -1 stands for no table: the entries are already cleared by now, and the loading flag is
  // left as it was.
  if (tableID == -1) return;
  m_ShowLoading = false;
  // Read without marking the node changed: showing scores writes nothing.
  const sTableNodeBase* node = userProfile.m_TablesSection.PeekNode(tableID);
  if (!node) return;
  const s32 count = node->GetLocalHighScoreCount();
  for (s32 i = 0; i < count && i < sTableNodeBase::kMaxLocalHighScores; ++i) {
    const sTableLocalHighScoreEntry& score = node->GetLocalHighScore(i);
    sEntry& entry = m_Entries.add();
    // Local scores belong to no online account, and their rank is simply their place in the stored
    // list, starting at 1.
    entry.m_ID = PlatformLib::kNoOnlineID;
    entry.m_Rank = i + 1;
    entry.m_Score = score.m_Score;
    entry.m_Name.set(score.m_Name.view());
  }
}

void LBPaneData::AddEntry(const FriendsLBInfoHolder::sFriendLBEntry& row, int rank) {
  // A row with a score of zero makes no entry. The rank comes from the caller, so the rows after
  // it keep their own ranks.
  if (row.m_Score == 0) return;
  sEntry& entry = m_Entries.add();
  entry.m_ID = row.m_ID;
  entry.m_Rank = rank;
  entry.m_Score = row.m_Score;
  entry.m_Name = row.m_Name;
}

void LBPaneData::CreateEntries(const PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBData>& data) {
  m_ShowLoading = false;
  ClearEntries();
  m_UserIndex = -1;
  if (!data) return;
  // The identity changes only when another board's rows arrive; newer rows of the same board count
  // as a change of content alone.
  if (data->m_BoardID != m_BoardID) {
    ++m_DataIdentity;
    m_BoardID = data->m_BoardID;
  }
  const s32 count = data->m_Count < kMaxEntries ? data->m_Count : kMaxEntries;
  for (s32 i = 0; i < count; ++i) {
    // The count before adding tells whether the row was kept and where it landed. With scores 500,
    // 0 and 300 and the player in row 2, the entries have ranks 1 and 3 and m_UserIndex becomes 1.
    const s32 before = m_Entries.count();
    AddEntry(data->m_Rows[i], i + 1);
    // The player's entry: skipped rows move the entries against the rows.
    if (i == data->m_UserIndex && m_Entries.count() > before) m_UserIndex = before;
  }
}

void LBPaneData::CreateEntries(const PlatformLib::RCOReference<PlatformLib::ScoreboardCache>& cache) {
  m_ShowLoading = false;
  ++m_ChangeCount;
  // A null cache ends the loading state but leaves the existing entries and the player's index
  // untouched.
  if (!cache) return;
  m_UserIndex = -1;
  m_Entries.removeAll();
  for (s32 i = 0; i < cache->GetCount() && i < kMaxEntries; ++i) {
    const PlatformLib::ScoreboardEntry* row = cache->GetEntry(i);
    if (!row) break;
    sEntry& entry = m_Entries.add();
    entry.m_ID = row->m_ID;
    // Ranks are taken from the cache and not counted here, so a range that starts further down a
    // board keeps its true places. No entry is marked as the player's in this list.
    entry.m_Rank = row->m_Rank;
    entry.m_Score = row->m_Score;
    entry.m_Name.setAsUtf8(row->GetName());
  }
}

// --- Rows.

void cLBPaneRowBase::Activate() {
  SetFlag(kActive, true);
  if (m_Node.IsValid()) m_Node.Show();
}

void cLBPaneRowBase::Deactivated() {
  SetFlag(kActive, false);
  if (m_Node.IsValid() && m_Node.IsVisible()) m_Node.Hide();
}

void cLBPaneDefaultRow::SetupNodes() {
  Bind(m_Rank, m_Node, "Rank");
  Bind(m_Name, m_Node, "NameScore.Name");
  Bind(m_Score, m_Node, "NameScore.Score");
  Bind(m_BackgroundOn, m_Node, "BackgroundOn");
  Bind(m_BackgroundOff, m_Node, "BackgroundOff");
}

void cLBPaneDefaultRow::SetNode(const Rv::SharedPointer<cGUIRVMovie>& movie, cGUIRVMovieNode* node) {
  // A null node is the way to unbind a row. The child handles are dropped with it, because they
  // would otherwise still refer to nodes of the old movie. With a real node they are renewed by
  // the SetupNodes call that follows.
  if (node) {
    cLBPaneRowBase::SetNode(movie, node);
    return;
  }
  m_Node.Invalidate();
  for (cGUIRVMovieNodeOwner* owner : {&m_Rank, &m_Name, &m_Score, &m_BackgroundOn, &m_BackgroundOff}) {
    owner->Invalidate();
  }
}

void cLBPaneDefaultRow::SetRankText(int rank) const {
  u16 buffer[16];
  Rv::StaticUcs2 text(buffer);
  // Rank 3 is written as "3."; a rank of zero or less leaves the text empty.
  if (rank > 0) text.format(PureString("%n."), rank);
  SetPlainText(m_Rank, text);
}

void cLBPaneDefaultRow::SetRowData(int rank, const PureUcs2& name, long long score) {
  // SetEmpty may have hidden these texts when the row last had no entry, so they are shown again.
  // The backgrounds are left to the caller, which sets them after this.
  for (cGUIRVMovieNodeOwner* owner : {&m_Rank, &m_Name, &m_Score}) {
    if (owner->IsValid()) owner->Show();
  }
  SetRankText(rank);
  const cGUIRVTextNode* node = nullptr;
  if (cRenderableTextObject* object = TextOf(m_Name, node)) {
    object->SetPlayerName(name, Align(node->m_VAlign), Align(node->m_HAlign), node->m_FontSize, kMinTextSize, false,
                          false, 1.0f);
  }
  u16 buffer[48];
  Rv::StaticUcs2 text(buffer);
  // Zero and negative scores are written as a single "0" without going through the score
  // formatter.
  if (score <= 0) {
    buffer[0] = u16('0');
    text.setLength(1);
  } else {
    getScoreString(score, text, 1000000000);
  }
  SetScaledText(m_Score, text);
}

// Alpha and colour are chosen separately. A negative selection alpha or a selection colour of -1
// means the node has none, and the normal value is used even when the selected look is asked for.
void cLBPaneDefaultRow::StyleTexts(bool selectionAlpha, bool selectionColor) const {
  for (const cGUIRVMovieNodeOwner* owner : {&m_Rank, &m_Name, &m_Score}) {
    const cGUIRVTextNode* node = nullptr;
    cRenderableTextObject* object = TextOf(*owner, node);
    if (!object) continue;
    const f32 alpha = selectionAlpha && node->m_SelectionAlpha >= 0 ? node->m_SelectionAlpha : node->m_Alpha;
    object->SetAlpha(alpha);
    object->SetColor(selectionColor && node->m_SelectionColor != -1 ? node->GetSelectionColor() : node->GetColor());
  }
}

void cLBPaneDefaultRow::SetFocused(bool on) {
  StyleTexts(on, on);
  if (on) {
    if (m_BackgroundOn.IsValid()) m_BackgroundOn.Show();
    if (m_BackgroundOff.IsValid()) m_BackgroundOff.Hide();
  } else {
    if (m_BackgroundOn.IsValid()) m_BackgroundOn.Hide();
    if (m_BackgroundOff.IsValid()) m_BackgroundOff.Show();
  }
}

void cLBPaneDefaultRow::SetEmpty() {
  // Only the children are hidden; the row keeps its node and binding. SetRowData brings the texts
  // back and SetFocused brings back one of the two backgrounds.
  for (cGUIRVMovieNodeOwner* owner : {&m_Rank, &m_Name, &m_Score, &m_BackgroundOn, &m_BackgroundOff}) {
    if (owner->IsValid()) owner->Hide();
  }
}

void cLBPaneDefaultRow::UpdateClipArea(const cGUIRVMovieNodeOwner& area) {
  if (!m_Node.IsValid() || !area.IsValid()) return;
  for (cGUIRVMovieNodeOwner* owner : {&m_Rank, &m_Name, &m_Score, &m_BackgroundOn, &m_BackgroundOff}) {
    if (owner->IsValid()) owner->SetWorldBorder(area, 0);
  }
}

void cPSLBPaneOnlineRow::SetData(LBPaneData::sEntry* entry, int index, bool, bool focused, bool loading) {
  if (loading) {
    for (cGUIRVMovieNodeOwner* owner : {&m_Rank, &m_Name, &m_Score}) {
      if (owner->IsValid()) owner->Show();
    }
    // There is no entry to take a rank from yet, so the place in the list serves: index 0 shows
    // "1.".
    SetRankText(index + 1);
    SetScaledText(m_Name, Text(PureString("LOADING")));
    SetPlainText(m_Score, PureUcs2());
    SetFocused(focused);
    return;
  }
  if (!entry) {
    SetEmpty();
    return;
  }
  // A super-score entry shows its public value, which is the score itself.
  SetRowData(entry->m_Rank, entry->m_Name, entry->m_Score);
  // Once real entries are shown, the highlight marks the signed-in player's row and the list's
  // focus is ignored. The check for kNoOnlineID keeps an entry without an ID from matching a user
  // who has none either.
  SetFocused(entry->m_ID != PlatformLib::kNoOnlineID && entry->m_ID == net.GetUserID());
}

void cPSLBPaneLocalRow::SetData(LBPaneData::sEntry* entry, int, bool, bool, bool) {
  if (!entry) {
    SetEmpty();
    return;
  }
  SetRowData(entry->m_Rank, entry->m_Name, entry->m_Score);
  // Local rows take the selection alpha but keep the normal colour, and the focus passed in has no
  // effect on them here.
  StyleTexts(true, false);
  if (m_BackgroundOn.IsValid()) m_BackgroundOn.Hide();
  if (m_BackgroundOff.IsValid()) m_BackgroundOff.Show();
}

// --- The pane.

cLBPane::cLBPane() { m_DataValid = true; }

void cLBPane::SetDataRow(const Rv::String& name) {
  const cClassRTIBase* rti = name.isEmpty() ? nullptr : cClassRTIRegistry::GetInstance().GetClass(PureString(name));
  // The class must be creatable and be, or derive from, the online or the local row. An unknown or
  // unsuitable name leaves a null row class, which ConfigurationFault reports.
  const bool rows = rti && rti->IsCreatable() &&
                    (rti->IsInstanceOf(&cPSLBPaneOnlineRow::s_ClassRTI) || rti->IsInstanceOf(&cPSLBPaneLocalRow::s_ClassRTI));
  m_RowClass = rows ? rti : nullptr;
}

void cLBPane::SetSuperscore(bool on) {
  // False leaves the board alone, so switching this off does not undo a board set by another
  // property.
  if (on) m_BoardID = kSuperscoreBoard;
}

void cLBPane::SetWizardscore(bool on) {
  if (on) m_BoardID = kWizardscoreBoard;
}

// Returns the first problem found as a phrase for a message, or null when the pane can be used.
// The texts are literals, so the caller has nothing to free.
const char* cLBPane::ConfigurationFault() const {
  if (m_Type != kOnline && m_Type != kLocal) return "its Type is neither 0 (online) nor 1 (local)";
  if (m_SubType != kAllTime && m_SubType != kMulti) return "its SubType names no board of a table (0 or 2)";
  if (!m_RowClass) return "its DataRow names no row class that shows entries";
  return nullptr;
}

void cLBPane::OnInitialize(Rv::LoadRepository& repository) {
  // A board named by the properties makes the pane independent of the selected table. This has to
  // be settled here, before SetViewID starts writing table boards into the same field.
  if (m_Type == kOnline) m_FixedBoard = m_BoardID != -1;
  m_Data = Rv::SharedPointer<LBPaneData>(new LBPaneData());
  m_Data->m_RowClass = m_RowClass;
  m_Data->m_Superscore = m_BoardID == kSuperscoreBoard;
  // Starting at -1 makes the first rows of a real board count as a new identity in CreateEntries.
  m_Data->m_BoardID = -1;
  cInfoPane::OnInitialize(repository);
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  const PureString root = GetContentRoot();
  cGUIListBox::sDescriptor list;
  list.m_SelectButton = 0;
  list.m_PrevButton = 7;
  list.m_NextButton = 4;
  list.m_Wrap = true;
  list.m_Animated = true;
  list.m_FocusOnlyWhenFocused = false;
  list.m_ScrollOnly = true;
  list.m_UpperThreshold = 0.8f;
  list.m_LowerThreshold = -1.0f;
  m_ListBox = new cGUIListBox(m_Group, list, m_Data, movie, root, kListId);
  if (m_Layer && m_Layer->GetMovie()) m_TouchArea.Set(m_Layer->GetMovie(), PureString("Root.PaneBox.TouchArea.Area"));
  if (m_TouchArea.IsValid()) m_ListBox->GetSelector().Init(VerticalListTouch(&m_TouchArea, 0.7f));
  Rv::String label;
  label.format("%n.OfflineText", root);
  // The pane keeps no pointer to the label; GetLabel finds it again in the group by kLabelId.
  new cSimpleLabelComponent(m_Group, movie, PureString(label), kLabelId, true);
  if (m_Layout) m_Layout->SetDefault(&m_ListBox->GetNavigationNode());
  if (m_TouchHandler) m_TouchHandler->AddEventHandler(&m_ListBox->GetTouchInputHandler());
}

void cLBPane::OnPostInitialize() {
  SetupNodes();
  m_PaneState = -1;
  // No table is taken as shown, so the first ProcessPane call with a real table sees a change and
  // sets up header, icon and data.
  m_TableID = -1;
  m_State = kStart;
  m_ShowFriends = false;
  m_LastUpdate = 0;
}

void cLBPane::SetupNodes() {
  cInfoPane::SetupNodes();
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  m_OfflineText.Invalidate();
  cGUIRVMovieNodeOwner root;
  if (movie) root.Set(movie, GetContentRoot());
  Bind(m_OfflineText, root, "OfflineText");
}

cSimpleLabelComponent* cLBPane::GetLabel() const {
  return m_Group ? dynamic_cast<cSimpleLabelComponent*>(m_Group->GetComponent(kLabelId)) : nullptr;
}

void cLBPane::SetLabel(const PureString& key) {
  // The key is remembered even when there is no label component to show it.
  m_LabelKey = key;
  if (cSimpleLabelComponent* label = GetLabel()) {
    if (key.isEmpty()) {
      label->SetText(PureUcs2());
    } else {
      label->SetText(key);
    }
  }
}

PureString cLBPane::OfflineKey() const {
  return cAppleRankingSystemHandler::IsUserConnected() ? PureString(m_SignInKey) : PureString(m_OfflineKey);
}

void cLBPane::ClearData() {
  m_Data->m_ShowLoading = false;
  m_Data->ClearEntries();
}

void cLBPane::ProcessPane(bool online, s32 tableID, s32 tableIndex) {
  if (m_Type == kOnline) {
    ProcessOnlineLBPane(online, tableID, tableIndex);
  } else {
    ProcessLocalLBPane(tableID, tableIndex);
  }
}

// Each call deals with a lost connection and a changed table first, then advances the state. The
// usual path is kStart, kFriendsFetched, kShown, kDone; with too few friends it goes through
// kStartTopTen and kWaitingTopTen before kShown.
void cLBPane::ProcessOnlineLBPane(bool online, int tableID, int tableIndex) {
  if (!online && m_State != kOffline) {
    if (m_Active) SetLabel(OfflineKey());
    ClearData();
    // A read that runs on is not taken: its answer may be for a player
    // who is gone.
    m_Process = PlatformLib::RCOReference<cGetHighScoresProcess>();
    m_Loading = false;
    m_State = kOffline;
  }
  // A pane that follows the table has nothing to show without one, so it is held in its reset
  // state until an index arrives.
  if (!m_FixedBoard && tableIndex == -1) {
    Reset();
    return;
  }
  if (tableID != m_TableID) {
    // SetViewID resets the pane, which sets m_TableID to -1, and stores the table again only if
    // its entry exists. The icon below therefore reads the member and not the argument. While
    // offline the board is not looked up; the Reset on coming back online clears m_TableID, so the
    // next call does it.
    if (tableIndex != -1) m_TableID = tableID;
    if (!m_FixedBoard && online) SetViewID(tableID, tableIndex);
    SetHeaderText();
    SetTableIcon(m_TableID);
  }
  switch (m_State) {
    case kStart:
      if (m_BoardID == -1) break;
      m_Node = FriendsLBInfoHolder::Get()->GetLBData(m_BoardID, kFriendsAge);
      m_DataValid = true;
      m_Loading = true;
      // The list shows its loading rows from here until an answer arrives. The old entries go, and
      // the new identity tells the list that this is different data.
      m_Data->m_ShowLoading = true;
      m_Data->ClearEntries();
      ++m_Data->m_DataIdentity;
      m_State = kFriendsFetched;
      [[fallthrough]];
    case kFriendsFetched: {
      // The friends' rows may not be there yet; the state then stays and the next call looks
      // again.
      if (!m_Node || !m_Node->m_Data) break;
      m_LastUpdate = m_Node->m_Time;
      const FriendsLBInfoHolder::FriendLBData& rows = *m_Node->m_Data;
      // A friends list is worth showing only with two or more rows and a top score above zero. A
      // player alone in the list has a count of 1 and gets the top list instead.
      if (rows.m_Count >= 2 && rows.m_Rows[0].m_Score > 0) {
        m_Data->CreateEntries(m_Node->m_Data);
        m_Loading = false;
        m_ShowFriends = true;
        m_DataValid = true;
        SetHeaderText();
        if (m_Active && m_Data->m_UserIndex != -1) m_ListBox->SetSelection(m_Data->m_UserIndex);
        m_State = kShown;
      } else {
        m_State = kStartTopTen;
      }
      break;
    }
    case kStartTopTen:
      m_Process = PlatformLib::RCOReference<cGetHighScoresProcess>(cGetHighScoresProcess::Create(m_BoardID, 1, kTopTenCount));
      m_State = kWaitingTopTen;
      break;
    case kWaitingTopTen:
      // A process that could not be created is not waited for; it passes on to the failure branch
      // below.
      if (m_Process && !m_Process->IsFinished()) break;
      m_Loading = false;
      if (!m_Process || m_Process->HasError()) {
        // A failed read keeps whatever entries there are. The loading flag has to be off before
        // GetDataSize is asked below, or it would count loading rows as data.
        m_Data->m_ShowLoading = false;
        ++m_Data->m_ChangeCount;
      } else {
        m_Data->CreateEntries(m_Process->m_Cache);
        // At most the rows asked for.
        if (m_Data->m_Entries.count() > kTopTenCount) m_Data->m_Entries.resize(kTopTenCount);
      }
      if (m_Data->GetDataSize() > 0) {
        m_ShowFriends = false;
        m_DataValid = true;
        SetHeaderText();
        if (m_Active) SetLabel(PureString());
      } else if (m_Active) {
        SetLabel(PureString("LBNOTRANKEDYET"));
      }
      m_Process = PlatformLib::RCOReference<cGetHighScoresProcess>();
      m_State = kShown;
      break;
    case kOffline:
      if (online) Reset();
      break;
    case kShown:
      m_Loading = false;
      m_State = kDone;
      break;
    case kDone:
      m_Loading = false;
      if (!m_Node) break;
      // m_LastUpdate holds the time of the rows last taken, so only newer rows are built again.
      // Otherwise the node is requested anew, but just while the pane is active.
      if (m_Node->m_Time > m_LastUpdate) {
        m_State = kFriendsFetched;
      } else if (m_Active) {
        m_Node = FriendsLBInfoHolder::Get()->GetLBData(m_Node->m_BoardID, kInViewAge);
      }
      break;
    // kNoBoard takes no step of its own; it is left through Reset, as on a table change, or
    // through the offline branch above.
    default:
      break;
  }
}

void cLBPane::Reset() {
  m_State = kStart;
  // Forgetting the table makes the next call with a real table set the pane up again. A fixed
  // board survives the reset, while a table's board is cleared and looked up anew.
  m_TableID = -1;
  if (!m_FixedBoard) m_BoardID = -1;
  m_Node = PlatformLib::RCOReference<FriendsLBInfoHolder::FriendLBNode>();
  m_Process = PlatformLib::RCOReference<cGetHighScoresProcess>();
  m_DataValid = true;
  m_Loading = false;
  m_ShowFriends = false;
  SetHeaderText();
  ClearData();
  if (m_Active) SetLabel(PureString());
}

void cLBPane::SetViewID(int tableID, int tableIndex) {
  Reset();
  // Leaving at this point keeps m_TableID at -1 from the Reset, so the lookup is tried again on
  // the next call.
  if (tableIndex < 0 || tableIndex >= gTableInfoHolder.GetCount()) return;
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.GetTableInfo(tableIndex);
  if (!entry) return;
  m_TableID = tableID;
  m_BoardID = m_SubType == kMulti ? entry->m_MultiLBID : entry->m_AllTimeLBID;
  // The state is compared as a signed byte, so a stored 255 reads as -1 and also falls under the
  // limit.
  if (static_cast<s8>(entry->m_State) <= 1) {
    m_State = kNoBoard;
    if (m_Active) SetLabel(PureString("COMING_SOON_MESSAGE"));
  } else if (m_BoardID == -1) {
    // No board to read: nothing is asked for.
    m_State = kNoBoard;
    if (m_Active) SetLabel(PureString("LBNOTRANKEDYET"));
  }
}

void cLBPane::ProcessLocalLBPane(int tableID, int tableIndex) {
  // Local scores are built here when the table changes. New scores for the table already shown
  // come in through Refresh or through Activate.
  if (tableID == m_TableID) return;
  m_TableID = tableID;
  SetHeaderText();
  SetTableIcon(m_TableID);
  if (tableIndex == -1) return;
  m_Data->CreateLocalHighscoreEntries(m_TableID);
  m_ListBox->SetLBData(m_Data);
  if (m_Active) SetLabel(m_Data->m_Entries.count() > 0 ? PureString() : PureString("LBNOTRANKEDYET"));
}

void cLBPane::Refresh(int tableID) {
  // Another table's scores need no work now: they are read from the profile when that table is
  // selected.
  if (tableID != m_TableID) return;
  m_Data->CreateLocalHighscoreEntries(tableID);
  m_DataValid = m_Data->m_Entries.count() > 0;
}

void cLBPane::SetSelection(bool force) {
  if (!m_ListBox) return;
  // The player's entry is preferred. Without one the selection moves to the top only when forced,
  // and otherwise stays where it was.
  if (m_Data->m_UserIndex != -1) {
    m_ListBox->SetSelection(m_Data->m_UserIndex);
  } else if (force) {
    m_ListBox->SetSelection(0);
  }
}

void cLBPane::Activate(s32 mode) {
  ActivatePane(u32(mode));
  if (m_Layout && m_ListBox) m_Layout->SetFocused(&m_ListBox->GetNavigationNode());
  // A finished friends list is asked for again when the pane opens. If rows are at hand the state
  // steps back to kFriendsFetched, so the next ProcessPane call rebuilds the entries from them.
  if (m_State == kDone && m_BoardID != -1 && m_ShowFriends) {
    m_Node = FriendsLBInfoHolder::Get()->GetLBData(m_BoardID, kInViewAge);
    if (m_Node && m_Node->m_Data) m_State = kFriendsFetched;
    SetSelection(true);
  }
  if (m_Type == kLocal) {
    m_Data->CreateLocalHighscoreEntries(m_TableID);
    SetLabel(m_Data->GetDataSize() == 0 ? PureString("LBNOTRANKEDYET") : PureString());
    return;
  }
  // Changes made while the pane was inactive did not set the label, so it is chosen afresh from
  // the state.
  switch (m_State) {
    case kNoBoard:
      SetLabel(m_BoardID == -1 ? PureString("LBNOTRANKEDYET") : PureString("COMING_SOON_MESSAGE"));
      break;
    case kOffline:
      SetLabel(OfflineKey());
      break;
    default:
      // During loading the label stays empty, so the pane does not claim that nobody is ranked
      // before the answer has come.
      SetLabel(!m_Loading && m_Data->m_Entries.count() == 0 ? PureString("LBNOTRANKEDYET") : PureString());
      break;
  }
}

void cLBPane::Activated() {
  if (m_ListBox) SetScrollbarTarget(&m_ListBox->GetScrollBarTarget());
  SetHeaderText();
}

void cLBPane::SetHeaderText() {
  if (m_HeaderKey.isEmpty()) {
    m_Header.setCount(0);
  } else if (m_ShowFriends && m_Type == kOnline) {
    // The friends' text follows the header in brackets, as in "Header (Friends)". Code that
    // changes m_ShowFriends calls this method afterwards to keep the two in step.
    m_Header.format(PureString("%n (%n)"), Text(m_HeaderKey), Text(PureString("LBFRIENDS")));
  } else {
    m_Header.set(Text(m_HeaderKey));
  }
  // An inactive pane still stores its header; Activated calls this method again to put it on
  // screen.
  if (!m_Active) return;
  if (m_HeaderLabel) {
    m_HeaderLabel->SetText(m_Header.view());
  } else if (m_Layer && m_Layer->GetCurrentPane() == m_Screen) {
    // The layer's header is shared between panes, so it is written only while this pane's screen
    // is the current one.
    m_Layer->SetHeaderText(m_Header, true);
  }
}

void cLBPane::OnPreRender() {
  const cGUIRVMovieNodeOwner& area = GetContentClipArea();
  if (!area.IsValid() || !m_Data) return;
  // The border is applied again before each render, to the rows and to the offline text, so both
  // stay clipped to the pane's content area.
  for (cLBPaneRowBase* row : m_Data->m_Rows) row->UpdateClipArea(area);
  if (m_OfflineText.IsValid()) m_OfflineText.SetWorldBorder(area, 0);
}

// --- The table host's refresh after a game.

bool RefreshLocalLBPane(s32 tableID) {
  // The pane is found by name, and any missing link gives false. True means that the pane was
  // reached, even if it shows another table and Refresh left it unchanged.
  const Rv::SharedPointer<GUI::cGUILayer> layer = GUI::gGUI.GetGUILayerByName(PureString("InfoPane"));
  auto* panes = dynamic_cast<cInfoPaneLayer*>(layer.get());
  GUI::cGUIScreen* screen = panes ? panes->GetPaneByName(PureString("LocalLBPane")) : nullptr;
  auto* pane = screen ? dynamic_cast<cLBPane*>(screen->GetHandler()) : nullptr;
  if (!pane) return false;
  pane->Refresh(tableID);
  return true;
}

namespace {

class LocalLBPaneRefresh final : public TableFlow::LocalLeaderboardRefresh {
 public:
  // Whether a pane was found is of no interest to the caller, so the result is dropped.
  void refreshLocalLeaderboard(s32 contextId) override { RefreshLocalLBPane(contextId); }
};

// Its address is handed out below, so it must live as long as the program. It stands before the
// flag because objects in one source file are initialised in the order of their definition.
LocalLBPaneRefresh s_localRefresh;
// Put in place with the program's start (the library is linked whole).
const bool s_localRefreshInstalled = (TableFlow::setLocalLeaderboardRefresh(&s_localRefresh), true);

}  // namespace
