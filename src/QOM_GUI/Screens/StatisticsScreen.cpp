/*
 * Lists the running table's statistics and switches their values between all time and the last
 * reset. The screen owns the period and looks up the table, while cStatisticsData fills the
 * movie's row nodes through the list box's handler interface. A change of table or period is
 * written into the data source and m_ChangeCount is raised. OnInitialize has to create m_Data
 * first, because StartActivation and OnFilterChanged use it unchecked. Activate records whether a
 * table flow exists, and OnPreActivate goes back if there is none.
 */
#include "QOM_GUI/Screens/StatisticsScreen.h"

#include "Engine/VTUcs2.h"
#include "Game/StringTable.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAnimNode.h"
#include "GUI/GUIRVSpaceNodes.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/GUIChooser.h"
#include "QOM_GUI/Components/GUIEvents.h"
#include "QOM_GUI/Components/GUISFX.h"
#include "QOM_GUI/Components/MenuSetWidgets.h"
#include "QOM_GUI/Screens/InfoPane.h"
#include "QOM_GUI/Screens/ScreenNodes.h"
#include "Runtime/VTTable.h"
#include "TableFlow/GameFlowObject_Table.h"

#include "rv/EmbeddedString.h"
#include "rv/Format.h"
#include "rv/graphics/PlaneTexture.h"

GUI_REGISTER(cStatisticsScreen, "cStatisticsScreen") { r.Setter("ScrollBar", &Self::SetScrollBar); }

using Rv::PureString;
using Rv::PureUcs2;
using eAlign = GUI::cGUITextCreator::eAlign;

namespace {

// Event codes OnComponentEvent compares with: this one counts for the chooser, the one below for
// the filter button.
constexpr s32 kChangedEvent = 4;
constexpr s32 kPressedEvent = 0;

PureUcs2 EmptyText() {
  return StringTable::sInstance ? PureUcs2(StringTable::sInstance->emptyText()) : PureUcs2();
}

PureUcs2 TextOf(const char* key) {
  return StringTable::sInstance ? StringTable::sInstance->getData(PureString(key)) : PureUcs2();
}

VTTable* RunningTable() {
  TableFlow::GameFlowObject_Table* flow = TableFlow::GameFlowObject_Table::m_Instance;
  return flow ? flow->table(0) : nullptr;
}

}  // namespace

// --- The rows.

PureUcs2 cStatisticsData::ShownPart(const PureUcs2& text) {
  // A text of 200 units is cut to 128. If unit 127 is the first half of a surrogate pair, its
  // second half would be lost, so the cut moves back to 127 units. A text that fits is passed on
  // whole.
  s32 n = text.length() < kTextCapacity ? text.length() : kTextCapacity;
  if (n < text.length() && n > 0 && text.data()[n - 1] >= 0xD800 && text.data()[n - 1] <= 0xDBFF) --n;
  return PureUcs2(text.data(), n);
}

// No table counts as zero statistics. SetupRow then takes its blank branch for any index and does
// not touch m_Table.
int cStatisticsData::GetDataSize() const { return m_Table ? m_Table->GetStatsNum() : 0; }

int cStatisticsData::Initialize(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                                cGUIRVMovieNodeOwner& node) {
  // A first setup starts without a focused row, whereas a later movie change keeps the focus as
  // far as the new rows allow.
  m_FocusedRow = -1;
  return OnMovieChanged(rows, touches, node);
}

int cStatisticsData::OnMovieChanged(GUI::cGUIComponentGroup&, GUI::cGUITouchHandler&, cGUIRVMovieNodeOwner& node) {
  m_ClipArea.Invalidate();
  if (node.GetMovie()) m_ClipArea.Set(node.GetMovie(), PureString("Root.Leaderboard.ClipArea"));
  m_Rows.removeAll();
  // The order must match eHandle, since GetHandle computes the slot from it: the value of row 2
  // sits at 2 * 4 + 3 = 11.
  static constexpr const char* kChildren[kHandlesPerRow] = {"BackgroundOn", "BackgroundOff", "Name", "Value"};
  // Node numbers start at 1 and row indices at 0, so "Row01" is row 0. A gap in the numbering ends
  // the list there.
  for (s32 n = 1;; ++n) {
    Rv::EmbeddedString<16> name;
    name.format(PureString("Row%n"), Rv::fs32(2, Rv::alignZeros, n));
    cGUIRVMovieNode* rowNode = node.IsValid() ? node.FindNodeByName(name.view()) : nullptr;
    if (!rowNode) break;
    cGUIRVMovieNodeOwner row;
    row.Set(node.GetMovie(), rowNode);
    for (const char* child : kChildren) {
      // A slot is added even if the child is missing. Skipping it would shift the handles of the
      // rows after it, as the index relies on four slots a row.
      cGUIRVMovieNodeOwner& handle = m_Rows.add();
      if (cGUIRVMovieNode* found = row.GetNodeByName(PureString(child))) handle.Set(node.GetMovie(), found);
    }
  }
  const s32 rows = GetRowCount();
  // With focus on row 6 and only 5 rows in the new movie, the focus moves to row 4. With no rows
  // it becomes -1, meaning none.
  if (m_FocusedRow >= rows) m_FocusedRow = rows - 1;
  return rows;
}

void cStatisticsData::SetupRow(GUI::cGUIComponentGroup&, int row, int dataIndex, bool focused) {
  if (row < 0 || row >= GetRowCount()) return;
  cRenderableTextObject* name = GetHandle(row, kName).AsText();
  cRenderableTextObject* value = GetHandle(row, kValue).AsText();
  // Rows beyond the end of the data are blanked, so they don't keep the text of an earlier redraw.
  if (dataIndex < 0 || dataIndex >= GetDataSize()) {
    if (name) name->SetText(EmptyText(), eAlign(1), eAlign(4), 1.0f);
    if (value) value->SetText(EmptyText(), eAlign(1), eAlign(4), 1.0f);
  } else {
    u16 buffer[kTextCapacity];
    // Copies the shown units into buffer before the source text is cleared, so SetText reads
    // storage that Clear does not touch. ShownPart limits the length to kTextCapacity, which keeps
    // the loop inside the buffer.
    const auto show = [&](cRenderableTextObject* text, VTUcs2 from, eAlign horizontal) {
      const PureUcs2 cut = ShownPart(from);
      for (s32 i = 0; i < cut.length(); ++i) buffer[i] = cut.data()[i];
      from.Clear();
      if (text) text->SetText(PureUcs2(buffer, cut.length()), eAlign(2), horizontal, 1.0f);
    };
    show(name, m_Table->GetStatName(dataIndex), eAlign(4));
    show(value, m_Table->GetStatValue(dataIndex, m_AllTime), eAlign(5));
  }
  if (focused) m_FocusedRow = row;
  Style(row, focused);
}

// The old row loses its highlight before the new one gets it, so focusing the same row again
// leaves it highlighted. A row out of range, such as -1, only removes the highlight.
void cStatisticsData::SetFocused(GUI::cGUIComponentGroup&, int row, int) {
  if (m_FocusedRow >= 0 && m_FocusedRow < GetRowCount()) Style(m_FocusedRow, false);
  m_FocusedRow = row;
  if (row >= 0 && row < GetRowCount()) Style(row, true);
}

// Takes colour and alpha from the text node's own normal or selection settings. A missing name or
// value is skipped, and the backgrounds are still swapped. The row must be in range; the callers
// check it.
void cStatisticsData::Style(s32 row, bool focused) {
  for (eHandle which : {kName, kValue}) {
    const cGUIRVMovieNodeOwner& handle = GetHandle(row, which);
    auto* node = dynamic_cast<cGUIRVTextNode*>(handle.GetNode());
    cRenderableTextObject* text = handle.AsText();
    if (!node || !text) continue;
    text->SetAlpha(focused ? node->m_SelectionAlpha : node->m_Alpha);
    text->SetColor(focused ? node->GetSelectionColor() : node->GetColor());
  }
  cGUIRVMovieNodeOwner& on = m_Rows[row * kHandlesPerRow + kBackgroundOn];
  cGUIRVMovieNodeOwner& off = m_Rows[row * kHandlesPerRow + kBackgroundOff];
  if (focused) {
    off.Hide();
    on.Show();
  } else {
    off.Show();
    on.Hide();
  }
}

// Sets the clip area as the border of each bound row handle, on activation and again before
// rendering. Without a clip area the rows stay as they are.
void cStatisticsData::UpdateClipArea() {
  if (!m_ClipArea.IsValid()) return;
  for (cGUIRVMovieNodeOwner& handle : m_Rows) {
    if (handle.IsValid()) handle.SetWorldBorder(m_ClipArea, 0);
  }
}

// --- The screen.

cStatisticsScreen::cStatisticsScreen() { m_UseAutoNav = false; }

// Keeps only the class named by the screen's "ScrollBar" property. OnInitialize builds the
// component from it, so the property has to be set before that.
void cStatisticsScreen::SetScrollBar(const Rv::String& name) {
  m_ScrollBarClass = FindInfoPaneClass(PureString(name), &cGUIScrollBar::s_ClassRTI, "ScrollBar");
}

void cStatisticsScreen::OnInitialize(Rv::LoadRepository&) {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen->GetMovie();
  const auto has = [&](const char* path) { return movie && movie->GetNode(PureString(path)) != nullptr; };
  m_Data = new cStatisticsData();

  cGUIListBox::sDescriptor list;
  list.m_SelectButton = 0;
  list.m_PrevButton = 30;
  list.m_NextButton = 31;
  list.m_Wrap = true;
  list.m_Animated = true;
  list.m_FocusOnlyWhenFocused = true;
  list.m_ScrollOnly = false;
  list.m_UpperThreshold = 0.8f;
  list.m_LowerThreshold = -1.0f;
  m_ListBox = new cGUIListBox(m_Group, list, m_Data, movie, PureString("Root.Leaderboard.ListBox"), kListId);
  m_TouchScrollArea.Invalidate();
  if (has("Root.Leaderboard.TouchScrollArea")) m_TouchScrollArea.Set(movie, PureString("Root.Leaderboard.TouchScrollArea"));
  // The touch setup is given the address of the member, and SetupNodes later rebinds that same
  // object.
  m_ListBox->GetSelector().Init(VerticalListTouch(&m_TouchScrollArea, 0.25f));

  m_ScrollBar = dynamic_cast<cGUIScrollBar*>(
      MakeInfoPaneComponent(m_ScrollBarClass, *m_Group, movie, PureString("Root.Leaderboard.ScrollBar"), kScrollBarId));
  // The cast gives null if no component was made or it is not a scroll bar, and the list then goes
  // without one. The target belongs to the list box, which is why the list is created first.
  if (m_ScrollBar) {
    m_ScrollBar->SetPlayAnimOnDeactivate(false);
    m_ScrollBar->SetTarget(&m_ListBox->GetScrollBarTarget());
  }
  if (has("Root.Leaderboard.FilterBtn")) {
    new cMenuButtonComponent(m_Group, movie, PureString("Root.Leaderboard.FilterBtn"), kFilterButtonId, -1.0f,
                             cGUIRVMovieNodeOwner(), true);
  }
  if (has("Root.Leaderboard.FilterChooser")) {
    cGUIChooserBase::sDescriptor d;
    d.m_NextKey = 5;
    d.m_PrevKey = 6;
    d.m_NoConfirm = false;
    auto* chooser = new cGUIChooser(m_Group, movie, PureString("Root.Leaderboard.FilterChooser"), d, kChooserId, -1.0f);
    // The numbers are the options' data: 1 for all time, 0 for the last reset. OnFilterChanged and
    // OnComponentEvent depend on the same values.
    chooser->AddOption(PureString("STATISTICS_ALL_TIME"), 1);
    chooser->AddOption(PureString("STATISTICS_LAST_RESET"), 0);
  }
  if (m_Layout) m_Layout->SetDefault(&m_ListBox->GetNavigationNode());
  m_Screen->AutoRegisterTouchableComponents(true);
}

void cStatisticsScreen::OnPostInitialize() {
  cDelayedActivationScreen::OnPostInitialize();
  // Set here and not on activation, so a period chosen on one visit is still there on the next.
  m_AllTime = true;
  TakeTable();
  SetupNodes();
}

void cStatisticsScreen::SetupNodes() {
  const Rv::SharedPointer<cGUIRVMovie> movie = m_Screen ? m_Screen->GetMovie() : Rv::SharedPointer<cGUIRVMovie>();
  BindScreenNode(m_TouchScrollArea, movie, "Root.Leaderboard.TouchScrollArea");
  BindScreenNode(m_TableIcon, movie, "Root.Leaderboard.TableIcon");
  BindScreenNode(m_Anim, movie, "Root.Anim");
  BindScreenNode(m_FilterText, movie, "Root.Leaderboard.FilterText");
}

void cStatisticsScreen::TakeTable() {
  if (!m_Data) return;
  m_Data->m_Table = RunningTable();
  ++m_Data->m_ChangeCount;
}

void cStatisticsScreen::Activate(s32 param) {
  cDelayedActivationScreen::Activate(param);
  // Tests only for the flow object. With a flow whose table 0 is null this check still passes, and
  // the list simply has no statistics.
  m_NoTable = TableFlow::GameFlowObject_Table::m_Instance == nullptr;
  if (m_NoTable) {
    GUI::log_gui.write(Rv::logError, "statistics: no table is running; the screen goes back");
  }
  m_TableID = gActiveTableID;
  m_TableIndex = gTableInfoHolder.FindTableInfoByContextID(m_TableID);
  TakeTable();
}

bool cStatisticsScreen::OnPreActivate(f32 dt) {
  if (m_NoTable) {
    // Going back needs two history entries, this screen and one to return to. With fewer the call
    // is left out, and the result is false either way.
    if (m_Collection && m_Collection->GetHistory().count() >= 2) m_Collection->NavBack(1, 0, 0);
    return false;
  }
  return cDelayedActivationScreen::OnPreActivate(dt);
}

void cStatisticsScreen::StartActivation() {
  ActivateButtonLayer();
  if (cGUIRVPlaneNode* plane = m_TableIcon.AsPlane()) {
    // Index -1 means the table ID was not found in the table info, so the plane gets its default
    // texture.
    if (m_TableIndex == -1) {
      plane->SetDefaultTexture(false);
    } else {
      const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.GetTableInfo(m_TableIndex);
      // The old reference goes first. If the entry has no usable icon, the texture stays empty
      // instead of showing the table of an earlier visit.
      m_IconTexture.Destroy();
      if (auto* icon = dynamic_cast<Rv::PlaneTexture*>(entry ? entry->GetIconTexture(false) : nullptr)) {
        m_IconTexture.CreateRef(icon);
      }
      plane->SetTexture(&m_IconTexture);
    }
  }
  OnFilterChanged(false);
  m_Data->OnActivate();
  m_Data->m_AllTime = m_AllTime;
  ++m_Data->m_ChangeCount;
  PlayScreenAnim(m_Anim, 0);
  if (m_Layout) m_Layout->SetFocused(&m_ListBox->GetNavigationNode());
}

bool cStatisticsScreen::OnActivate(f32) { return ScreenAnimDone(m_Anim); }

void cStatisticsScreen::Deactivate(s32 param) {
  // Starts the closing clip that OnDeactivate then waits for.
  PlayScreenAnim(m_Anim, 1);
  cDelayedActivationScreen::Deactivate(param);
}

bool cStatisticsScreen::OnDeactivate(f32) { return ScreenAnimDone(m_Anim); }

cGUIChooser* cStatisticsScreen::Chooser() const {
  return m_Group ? dynamic_cast<cGUIChooser*>(m_Group->GetComponent(kChooserId)) : nullptr;
}

// Brings the data source, the period label and the chooser in line with m_AllTime. With
// fromChooser set the chooser is left alone, because the new value came from it.
void cStatisticsScreen::OnFilterChanged(bool fromChooser) {
  m_Data->m_AllTime = m_AllTime;
  ++m_Data->m_ChangeCount;
  if (cRenderableTextObject* text = m_FilterText.AsText()) {
    const auto* node = dynamic_cast<cGUIRVTextNode*>(m_FilterText.GetNode());
    text->SetText(TextOf(m_AllTime ? "STATISTICS_ALL_TIME" : "STATISTICS_LAST_RESET"), eAlign(node->m_VAlign),
                  eAlign(node->m_HAlign), 1.0f);
  }
  if (!fromChooser) {
    if (cGUIChooser* chooser = Chooser()) chooser->SetSelectedByData(m_AllTime ? 1 : 0);
  }
}

bool cStatisticsScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  // Held events are refused, otherwise keeping the button down could flip the period again and
  // again.
  if (event.m_Kind & GUI::sButtonEventData::kHeld) return false;
  if (event.m_Button != kToggleButton) return false;
  m_AllTime = !m_AllTime;
  if (GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) holder->PlaySFX(gGUISFX.GetSfx(cGUISFX::kSettingsOnOff));
  OnFilterChanged(false);
  return true;
}

void cStatisticsScreen::OnComponentEvent(s32 event, s32 id) {
  if (event == kChangedEvent && id == kChooserId) {
    cGUIChooser* chooser = Chooser();
    // Only data 1 selects all time; any other value, or no chooser, gives the period since the
    // last reset.
    m_AllTime = chooser && chooser->GetSelectedData() == 1;
    OnFilterChanged(true);
  } else if (event == kPressedEvent && id == kFilterButtonId) {
    m_AllTime = !m_AllTime;
    OnFilterChanged(false);
  }
}

void cStatisticsScreen::OnPreRender() {
  // m_Data is checked because it is null until OnInitialize has run.
  if (m_Data) m_Data->UpdateClipArea();
}

void cStatisticsScreen::TriggerActivationEvent() {
  cPinballOnEnterScreenWithTableNameEvent event(m_Screen ? m_Screen->GetName() : PureString());
  event.Trigger();
}
