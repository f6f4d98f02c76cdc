/*
 * Deals the visible tables into a matrix of three rows and scrolls it sideways by showing, hiding
 * and moving a fixed set of icons. Activate deals the rows and picks the starting scroll and focus
 * columns; InitOptions turns them into a strip of column options. A dial movement goes through
 * OnDialPositionChanged, which wakes the icons of columns entering the window, places them and
 * derives m_ScrollColumn from the dial. Keys move the focused row and view column or start a
 * scroll; the focus is dropped while scrolling and given back by FocusViewIcon. Icon events come
 * back through m_Group to OnComponentEvent, which keeps the focus members in step.
 */
#include "QOM_GUI/Components/CTRTableCollection.h"

#include "GUI/GUI.h"
#include "GUI/GUILog.h"
#include "GUI/GUIParamHolder.h"
#include "GUI/GUIRVAreaNodes.h"
#include "GUI/GUIRVModelNode.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUITouchHandler.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "Game/TableInfo.h"
#include "Game/TableInfoHolder.h"
#include "QOM_GUI/Components/TableCollection.h"

#include "rv/Matrix.h"

#include <algorithm>

GUI_REGISTER(cCTRTableCollectionComponent, "cCTRTableCollectionComponent") {
  r.InterfacePart<GUI::cGUINavigationNode, &Self::m_NavPart>();
}

namespace {

Rv::PureString Name(const char* text) { return Rv::PureString(text); }

// -1 marks a table without a group. The mask keeps a real group within 0 to 127, so its s8 value
// can never turn negative and be taken for that mark.
s8 GroupOf(const cTableInfoBase& info) {
  return info.m_Group == cTableInfoBase::kNoGroup ? s8(-1) : s8(info.m_Group & 0x7F);
}

}  // namespace

cCTRTableCollectionComponent::cCTRTableCollectionComponent()
    : cCTRTableCollectionComponent(nullptr, {}, Name(""), -1) {}

cCTRTableCollectionComponent::cCTRTableCollectionComponent(GUI::cGUIComponentGroup* group,
                                                           const Rv::SharedPointer<cGUIRVMovie>& movie,
                                                           const Rv::PureString& path, s32 id)
    : cLinearSwitchBaseComponent(group, movie, path, id) {
  m_Orientation = kHorizontal;
  SetFlag(kFocused, false);
  // The member initializer leaves zeros, but 0 counts as a table id in this class; -1 is the empty
  // slot, so GetSlot answers correctly even before the first deal.
  for (auto& row : m_Matrix) std::fill(std::begin(row), std::end(row), -1);
  m_Group.SetEventDelegate(
      GUI::cGUIComponentGroup::EventDelegate::create<cCTRTableCollectionComponent,
                                                     &cCTRTableCollectionComponent::OnComponentEvent>(this));
}

// --- Set-up.

void cCTRTableCollectionComponent::Initialize() {
  cLinearSwitchBaseComponent::Initialize();
  m_EmptyTexture.Create(Name("gui_table_icon.rvt"), true);
  const Rv::SharedPointer<cGUIRVMovie>& own = m_Node.GetMovie();
  GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // The count check keeps a second Initialize from adding another set of icons. The movie is
  // loaded once: icon 0 uses it directly and the others get clones.
  if (m_Icons.count() == 0 && own && holder) {
    Rv::SharedPointer<cGUIRVMovie> movie(new cGUIRVMovie(Name("table_icon.cfg")));
    if (movie->Initialize(holder->GetLoadRepository(), own->GetGraphicsLib(), own->GetScene())) {
      m_IconMovie = movie;
      for (s32 i = 0; i < kIcons; ++i) {
        Rv::SharedPointer<cGUIRVMovie> copy = i == 0 ? m_IconMovie : Rv::SharedPointer<cGUIRVMovie>(m_IconMovie->Clone());
        // The id handed over is the icon's index in m_Icons; IconAt builds that index from row and
        // column, and OnComponentEvent splits it again.
        cCollectionIconComponent* icon = new cCollectionIconComponent(&m_Group, copy, i);
        icon->GetNavigationNode().m_Layout = &m_Layout;
        m_Icons.add(icon);
      }
    } else {
      // After a failed load m_Icons stays empty. IconAt then returns null for any slot, and the
      // row loops skip null icons, so the component runs on without pictures.
      GUI::log_gui.write(Rv::logError, "handheld table collection \"%n\": the icon movie table_icon.cfg cannot be loaded",
                         GetNodePath());
    }
  }
  m_Group.Initialize();
}

void cCTRTableCollectionComponent::PostInitialize() {
  m_EmptyTexture.Upload();
  cLinearSwitchBaseComponent::PostInitialize();
  m_Group.PostInitialize();
  AttachIcons();
}

void cCTRTableCollectionComponent::SetupNodes() {
  cLinearSwitchBaseComponent::SetupNodes();
  AttachIcons();
}

void cCTRTableCollectionComponent::AttachIcons() {
  // Runs from both PostInitialize and SetupNodes; a repeated call just sets parent and dummy name
  // again. Without a valid Area rectangle the icons stay where they are.
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  if (!area || !m_Node.GetMovie()) return;
  cGUIRVModelNode* parent = TableMenuModelOwning(m_Node.GetMovie()->GetRoot(), m_Area.GetNode());
  for (cCollectionIconComponent* icon : m_Icons) {
    cGUIRVModelNode* root = cGUIRVModelNode::AsModelNode(icon->GetNodeOwner().GetNode());
    if (!root) continue;
    root->SetParent(parent);
    root->SetPositionDummyName(area->GetRectangleName());
    root->InvalidateWorldMatrix();
  }
}

// --- Dealing.

void cCTRTableCollectionComponent::CreateMatrix() {
  // Deals from scratch. The counts start at 1 because column 0 stays blank. Example: with tables
  // of groups A A B, one without a group, then C C, A goes to row 0 (count 3), B to row 1 (2), the
  // single table to row 2 (2), and C to row 1, the first of the two shortest rows. Invisible
  // tables are passed over and do not break a run.
  for (s32 r = 0; r < kRows; ++r) {
    std::fill(std::begin(m_Matrix[r]), std::end(m_Matrix[r]), -1);
    m_RowCount[r] = 1;
  }
  s32 dropped = 0;
  s32 runRow = -1;
  s8 runGroup = -1;
  for (s32 i = 0; i < gTableInfoHolder.GetCount(); ++i) {
    Rv::SharedPointer<cTableInfoBase> info = gTableInfoHolder.GetTableInfo(i);
    if (!info || !info->IsVisible()) continue;
    const s8 group = GroupOf(*info);
    // A run goes on in its row; a new one starts in the shortest.
    if (group == -1 || group != runGroup || runRow < 0) {
      runRow = 0;
      for (s32 r = 1; r < kRows; ++r) {
        if (m_RowCount[r] < m_RowCount[runRow]) runRow = r;
      }
    }
    runGroup = group;
    // runGroup is already set here, so the rest of a run that meets a full row is dropped as well;
    // it is not split over other rows.
    if (m_RowCount[runRow] >= kSlots) {
      ++dropped;
      continue;
    }
    m_Matrix[runRow][m_RowCount[runRow]++] = info->m_ContextID;
  }
  if (dropped > 0) {
    GUI::log_gui.write(Rv::logWarning,
                       "handheld table collection: %n visible tables find no slot (a row holds %n) and are left out",
                       dropped, kSlots - 1);
  }
  m_Largest = std::max({m_RowCount[0], m_RowCount[1], m_RowCount[2]});
  // The last scroll column is the one that still fills the view of four: a longest row of 11
  // entries gives 7, showing columns 7 to 10. Short rows give 1, so the range never falls below
  // m_FirstScroll.
  m_LastScroll = u8(std::max(m_Largest - kViewColumns, 1));
  m_FirstScroll = 1;
}

s32 cCTRTableCollectionComponent::GetSlot(s32 row, s32 column) const {
  return row >= 0 && row < kRows && column >= 0 && column < kSlots ? m_Matrix[row][column] : -1;
}

// --- Activation.

void cCTRTableCollectionComponent::Activate() {
  // The columns are built anew: none of the last activation stays.
  DeactivateVisibleOptions(true);
  // OnDialPositionChanged reuses entries it finds here without setting them up again. Left-over
  // entries would keep their icons inactive and showing the previous deal.
  m_VisibleOptions.removeAll();
  m_Group.Activate();
  CreateMatrix();
  const s32 active = gActiveTableID;
  s32 row = -1, column = -1;
  // Blank slots hold -1, so a negative active id must not be searched for: it would match the
  // blank column 0.
  for (s32 r = 0; r < kRows && row < 0 && active >= 0; ++r) {
    for (s32 c = 0; c < m_RowCount[r]; ++c) {
      if (m_Matrix[r][c] == active) {
        row = r;
        column = c;
        break;
      }
    }
  }
  if (row < 0) {
    // Not among the visible tables: the first icon of the view.
    row = 0;
    column = m_FirstScroll;
  }
  m_FocusRow = s8(row);
  // Near the right end the view cannot start at the table's own column, so the remainder goes into
  // the focus. With m_LastScroll 7, column 9 gives scroll column 7 and view column 2.
  if (column > m_LastScroll) {
    m_ScrollColumn = s8(m_LastScroll);
    m_FocusColumn = s8(column - m_LastScroll);
  } else {
    m_ScrollColumn = s8(column);
    m_FocusColumn = 0;
  }
  m_ActiveTable = active;
  m_Layout.SetFocused(nullptr);
  m_Layout.OnActivate();
  m_Layout.Enable();
  // The deal and the scroll column have to be settled before the base class takes over, since
  // InitOptions builds the strip from m_LastScroll and m_ScrollColumn.
  cLinearSwitchBaseComponent::Activate();
  SetFlag(kActive, true);
}

void cCTRTableCollectionComponent::InitOptions() {
  m_Options.removeAll();
  m_StripLength = 0;
  // Column c becomes option c + 1, because the strip opens with a blank. For m_LastScroll 7 the
  // loop makes 14 options, columns -1 to 12, for a strip length of 9.8.
  for (s32 column = -1; column <= s32(m_LastScroll) + 5; ++column) {
    sOption& option = m_Options.add();
    option.m_Position = option.m_Left = kColumnSize * f32(m_Options.count() - 1);
    option.m_Size = kColumnSize;
    option.m_Right = option.m_Left + kColumnSize;
    option.m_Column = column;
    m_StripLength += kColumnSize;
  }
  // The closing option is blanked too, so the strip has an empty column at both ends, where the
  // dial position wraps.
  m_Options[m_Options.count() - 1].m_Column = -1;
  for (const sOption& option : m_Options) {
    if (option.m_Column == m_ScrollColumn) m_DialPosition = option.m_Position;
  }
  m_FirstActivation = false;
  // Column 1 is option 2 (after the blank and column 0).
  const f32 minTarget = m_Options[2].m_Position;
  // With m_LastScroll 7 the targets run from 1.4 to 1.4 + 6 * 0.7 = 5.6, the left edge of column
  // 7. The outer limits lie half a column beyond.
  const f32 maxTarget = minTarget + f32(m_LastScroll - m_FirstScroll) * kColumnSize;
  SetRange(minTarget, minTarget - kColumnSize / 2, maxTarget, maxTarget + kColumnSize / 2);
}

cDialSwitchBaseComponent::sOptionInfo cCTRTableCollectionComponent::GetOptionInfo(s32 option) const {
  if (option < 0 || option >= m_Options.count()) return {};
  return {m_Options[option].m_Position, m_Options[option].m_Size};
}

// --- The visible columns.

void cCTRTableCollectionComponent::OnDialPositionChanged() {
  if (!HasOptions()) return;
  const f32 length = m_StripLength;
  while (m_DialPosition < 0) m_DialPosition += length;
  while (m_DialPosition > length) m_DialPosition -= length;
  // The window opens a quarter of a column before the dial position, so at rest a strip of the
  // previous column is in view.
  f32 start = m_DialPosition - kViewLead;
  if (start < 0) start += length;
  const f32 end = start + m_Window;
  const auto overlaps = [&](const sOption& o) { return o.m_Right > start && o.m_Left < end; };
  // Goes backwards because removeAt shifts the later entries. The icons are switched off first, as
  // DeactivateVisibleOption looks the column up through the entry.
  for (s32 i = m_VisibleOptions.count() - 1; i >= 0; --i) {
    if (overlaps(m_Options[m_VisibleOptions[i].m_Option])) continue;
    DeactivateVisibleOption(i);
    m_VisibleOptions.removeAt(i);
  }
  m_Scratch.removeAll();
  // Rebuilds the list in strip order: entries still in view are copied as they are, new ones are
  // set up. The break relies on m_Options being sorted by left edge.
  for (s32 i = 0; i < m_Options.count(); ++i) {
    const sOption& o = m_Options[i];
    if (o.m_Right <= start) continue;
    if (o.m_Left >= end) break;
    const sVisibleOption* kept = nullptr;
    for (const sVisibleOption& visible : m_VisibleOptions) {
      if (visible.m_Option == i) kept = &visible;
    }
    if (kept) {
      m_Scratch.add(*kept);
    } else {
      sVisibleOption& added = m_Scratch.add();
      added.m_Option = i;
      SetupVisibleOption(added, 0);
    }
  }
  m_VisibleOptions.removeAll();
  for (const sVisibleOption& visible : m_Scratch) m_VisibleOptions.add(visible);
  for (const sVisibleOption& visible : m_VisibleOptions) {
    UpdateVisibleOption(visible, visible.m_Position - start, start + 2 * kViewLead);
  }
}

cCollectionIconComponent* cCTRTableCollectionComponent::IconAt(s32 row, s32 column) const {
  // Icon numbers follow the matrix, not the view: row 2, column 7 is icon 47. Blank options and
  // columns past the last slot yield null.
  if (row < 0 || row >= kRows || !ShowsIcons(column)) return nullptr;
  return GetIcon(row * kSlots + column);
}

void cCTRTableCollectionComponent::SetupVisibleOption(sVisibleOption& visible, f32 lapOffset) {
  const sOption& option = m_Options[visible.m_Option];
  visible.m_Position = lapOffset + option.m_Position;
  visible.m_Size = option.m_Size;
  if (!ShowsIcons(option.m_Column)) return;
  for (s32 r = 0; r < kRows; ++r) {
    cCollectionIconComponent* icon = IconAt(r, option.m_Column);
    if (!icon) continue;
    icon->Activate();
    const s32 id = m_Matrix[r][option.m_Column];
    Rv::SharedPointer<cTableInfoBase> info = id >= 0 ? gTableInfoHolder.FindTableInfoPtrByContextID(id) : nullptr;
    // Slots without a table, and ids the holder no longer finds, keep an active icon with the
    // empty texture and table id -1, so the focus can still rest on them.
    if (info) {
      icon->SetTableID(id, info->GetIconTexture(false), &m_EmptyTexture, nullptr);
    } else {
      icon->SetTableID(-1, &m_EmptyTexture, nullptr);
    }
  }
}

void cCTRTableCollectionComponent::UpdateVisibleOption(const sVisibleOption& visible, f32 offset, f32 reference) {
  const sOption& option = m_Options[visible.m_Option];
  // Returning here also leaves m_ScrollColumn alone, so a blank option never becomes the scroll
  // column.
  if (option.m_Column == -1) return;
  const cGUIRVRectangleAreaNode* area = m_Area.IsValid() ? m_Area.AsArea() : nullptr;
  const f32 rowStep = area ? area->GetHeight() / 3 : 0.0f;
  static constexpr f32 kRowFactor[kRows] = {1, 0, -1};
  // Both offsets are measured from the middle of the area: x is the column's centre less half the
  // window, and the rows lie at plus a third of the height, zero and minus a third.
  const f32 x = offset + (visible.m_Size / 2 + option.m_Left - visible.m_Position) - m_Window / 2;
  for (s32 r = 0; r < kRows; ++r) {
    cCollectionIconComponent* icon = IconAt(r, option.m_Column);
    cGUIRVModelNode* root = icon ? cGUIRVModelNode::AsModelNode(icon->GetNodeOwner().GetNode()) : nullptr;
    if (!root) continue;
    Rv::Matrix_float placement;
    placement[12] = x;
    placement[13] = rowStep * kRowFactor[r];
    root->SetOffsetMatrix(placement);
    root->InvalidateWorldMatrix();
    root->ValidateWorldMatrix();
  }
  // The reference is the dial position plus 0.175, and the column containing it becomes the scroll
  // column. Column 1 starts at 1.4: at dial 1.4 d is 0.175, while at 1.95 column 2 (left edge 2.1)
  // takes over with d 0.025.
  const f32 d = reference - option.m_Left - (visible.m_Position - option.m_Position);
  if (d > 0.01f && d < option.m_Size) m_ScrollColumn = s8(std::clamp(option.m_Column, 0, m_Largest));
}

void cCTRTableCollectionComponent::DeactivateVisibleOption(s32 index) {
  if (index < 0 || index >= m_VisibleOptions.count()) return;
  const s32 column = m_Options[m_VisibleOptions[index].m_Option].m_Column;
  for (s32 r = 0; r < kRows; ++r) {
    if (cCollectionIconComponent* icon = IconAt(r, column)) icon->Deactivate();
  }
}

void cCTRTableCollectionComponent::DeactivateVisibleOptions(bool) {
  // Goes through the whole icon set instead of m_VisibleOptions, so it works even when that list
  // does not match the icons that are on.
  for (cCollectionIconComponent* icon : m_Icons) icon->Deactivate();
}

// --- Keys and scrolling.

void cCTRTableCollectionComponent::FocusViewIcon() {
  if (cCollectionIconComponent* icon = IconAt(m_FocusRow, m_ScrollColumn + m_FocusColumn)) {
    m_Layout.SetFocused(&icon->GetNavigationNode());
  }
}

bool cCTRTableCollectionComponent::OnButtonEvent(GUI::sButtonEventData& event) {
  if (m_State != STATE_IDLE) return false;
  if (event.m_Kind == GUI::sButtonEventData::kHeld) return m_Layout.OnButtonEvent(event);
  switch (event.m_Button) {
    case GUI::kButtonDown:
      m_FocusRow = s8((m_FocusRow + 1) % kRows);
      break;
    case GUI::kButtonUp:
      m_FocusRow = s8((m_FocusRow + kRows - 1) % kRows);
      break;
    case GUI::kButtonRight:
      // At the edge the view column stays at 3 and the strip moves instead. The focus is not set
      // here: scrolling clears it, and OnScrollFinished puts it on the icon that has come under
      // view column 3.
      if (m_FocusColumn >= kViewColumns - 1) {
        Next();
        return true;
      }
      ++m_FocusColumn;
      break;
    case GUI::kButtonLeft:
      if (m_FocusColumn <= 0) {
        Prev();
        return true;
      }
      --m_FocusColumn;
      break;
    default:
      return m_Layout.OnButtonEvent(event);
  }
  FocusViewIcon();
  return true;
}

void cCTRTableCollectionComponent::Next() { ScrollByKey(kButtonVelocity); }

void cCTRTableCollectionComponent::Prev() { ScrollByKey(-kButtonVelocity); }

void cCTRTableCollectionComponent::ScrollByKey(f32 velocity) {
  if (m_State != STATE_IDLE || !HasOptions()) return;
  m_Scroller.m_Velocity = velocity;
  OnScrollStarted();
  FinishTouchSwitch();
  // The scroller never passes its target: from rest on a column the
  // nearest one is that column, so the motion heads for the next one.
  const f32 direction = velocity > 0 ? 1.0f : -1.0f;
  // Steps on when the target lies less than half a column ahead. At rest on column 1 the target is
  // 1.4, the distance 0, and the new target 2.1. The clamp holds it at the last column, and the
  // inner max keeps its bounds in order.
  if ((m_Scroller.m_Target - m_DialPosition) * direction < kColumnSize / 2) {
    m_Scroller.m_Target = std::clamp(m_Scroller.m_Target + direction * kColumnSize, m_MinTarget,
                                     std::max(m_MinTarget, m_MaxTarget));
    m_StepRequested = true;
  }
}

void cCTRTableCollectionComponent::OnScrollStarted() { m_Layout.SetFocused(nullptr); }

void cCTRTableCollectionComponent::OnScrollFinished() {
  m_State = STATE_IDLE;
  FocusViewIcon();
}

void cCTRTableCollectionComponent::OnFocused() {
  SetFlag(kFocused, true);
  // During a scroll the focus has to wait, since the scroll column is still changing;
  // OnScrollFinished sets it then.
  if (m_State == STATE_IDLE) FocusViewIcon();
}

void cCTRTableCollectionComponent::OnFocusLost() {
  SetFlag(kFocused, false);
  m_Layout.SetFocused(nullptr);
}

// --- The icons' events.

void cCTRTableCollectionComponent::OnComponentEvent(s32 event, s32 id) {
  cCollectionIconComponent* icon = GetIcon(id);
  if (!icon) return;
  switch (event) {
    case cCollectionIconComponent::kEventFocused:
      // Icon 47 with scroll column 5 gives row 2 and view column 7 - 5 = 2. This keeps the key
      // focus in line when a touch or the layout picked the icon.
      m_FocusRow = s8(id / kSlots);
      m_FocusColumn = s8(id % kSlots - m_ScrollColumn);
      icon->OnSelect(0, 1);
      if (!IsFocused()) m_NavPart.SetFocused();
      GenerateEvent(kEventIconFocused);
      break;
    case cCollectionIconComponent::kEventFocusLost:
      if (icon->IsActive()) icon->OnDeselect(0, 1);
      break;
    case cCollectionIconComponent::kEventPressed:
      // The focus moves before the event goes out because GetFocusedTable finds the pressed table
      // by looking for the focused icon. An empty slot takes the focus but raises no press event.
      m_Layout.SetFocused(&icon->GetNavigationNode());
      if (icon->GetTableID() != -1) GenerateEvent(kEventPressed);
      break;
    default:
      break;
  }
}

s32 cCTRTableCollectionComponent::GetFocusedTable() const {
  // The result is -1 both when no active icon is focused and when the focused one shows an empty
  // slot.
  for (const cCollectionIconComponent* icon : m_Icons) {
    if (icon->IsActive() && icon->IsFocused()) return icon->GetTableID();
  }
  return -1;
}

// --- Frame and leaving.

void cCTRTableCollectionComponent::Update(f32 dt) {
  cLinearSwitchBaseComponent::Update(dt);
  m_Group.Update(dt);
}

void cCTRTableCollectionComponent::Deactivate() {
  m_Group.Deactivate();
  cLinearSwitchBaseComponent::Deactivate();
}

void cCTRTableCollectionComponent::Deactivated() {
  m_Group.Deactivated();
  cLinearSwitchBaseComponent::Deactivated();
}

// Leaving is finished only when the dial is idle and the icon group has gone inactive too.
bool cCTRTableCollectionComponent::IsProcessing() const { return IsBusy() || m_Group.IsActive(); }

void cCTRTableCollectionComponent::AddTo(GUI::cGUITouchHandler* handler) {
  if (!handler) return;
  handler->AddEventHandler(&m_TouchArea);
  for (cCollectionIconComponent* icon : m_Icons) icon->AddTo(handler);
}
