#pragma once
// cCTRTableCollectionComponent: the table matrix of the handheld layout.
// Three rows of table icons (cCollectionIconComponent, each on its own
// copy of the movie "table_icon.cfg") scroll sideways column by column on
// the linear dial (cLinearSwitchBaseComponent, options = columns, 0.7
// wide); the keys move the focus inside a view of four columns and scroll
// at its edges.
//
//   auto* matrix = new cCTRTableCollectionComponent(&group, movie, "Root.Matrix", 4);
//   group.Initialize();            // the icon movies and the empty-slot texture
//   ... load and upload ...
//   group.PostInitialize(); group.Activate();   // deals the catalogue's tables
//
// Dealing: every row starts with a blank column 0; each run of consecutive
// visible tables of one group (a table without a group is a run of its
// own) goes whole to the row with the fewest entries (the lowest on a
// tie). A row holds 20 slots, so at most 19 tables: the rest are dropped
// with a log line. Icon i shows row i / 20, column i mod 20. Every
// activation deals anew and starts on gActiveTableID's column (the first
// table's column when it is in no slot).
//
// Keys while the dial rests: 4 down / 7 up move the focused row (wrapping),
// 5 right / 6 left the focused view column, scrolling from view column 3
// or 0. Events: 3 an icon took the focus, 1001 an icon showing a table was
// pressed (GetFocusedTable names it). Touches go to the icons; the dial's
// area drags the strip.
//
// The "Area" child is the dial's window: the icons hang at its rectangle,
// rows a third of its height apart.
#include "GUI/Components/DialSwitch.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVTexture.h"

#include "rv/DynamicArray.h"
#include "rv/SharedPointer.h"

class cCollectionIconComponent;

class cCTRTableCollectionComponent : public cLinearSwitchBaseComponent {
  GUI_CLASS(cCTRTableCollectionComponent, cLinearSwitchBaseComponent)

 public:
  enum eEvent : s32 { kEventIconFocused = 3, kEventPressed = 1001 };
  static constexpr s32 kRows = 3;
  static constexpr s32 kSlots = 20;
  static constexpr s32 kIcons = kRows * kSlots;
  static constexpr s32 kViewColumns = 4;
  static constexpr f32 kColumnSize = 0.7f;
  static constexpr f32 kViewLead = 0.175f;
  static constexpr f32 kButtonVelocity = 15.0f;

  struct sOption {
    f32 m_Position = 0;  // its left edge on the strip
    f32 m_Size = kColumnSize;
    f32 m_Left = 0;
    f32 m_Right = 0;
    s32 m_Column = -1;  // -1: blank
  };

  cCTRTableCollectionComponent();
  cCTRTableCollectionComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                               const Rv::PureString& path, s32 id);

  void Initialize() override;
  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void AddTo(GUI::cGUITouchHandler* handler) override;
  void Next() override;
  void Prev() override;
  void OnScrollStarted() override;
  void OnScrollFinished() override;
  void OnDialPositionChanged() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGesture(GUI::sGestureData&) override {}
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  void OnTouchEnter(s32) override {}
  void OnTouchLeave(s32) override {}
  virtual bool CheckTouch(const GUI::sTouchEventData&) const { return false; }
  virtual void OnFocused();
  virtual void OnFocusLost();
  virtual bool IsProcessing() const;
  virtual bool IsNavigationActive() const { return IsActive(); }
  bool IsFocused() const { return HasFlag(kFocused); }

  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(s32 index) override;
  void SetupVisibleOption(sVisibleOption& option, f32 lapOffset) override;
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 reference) override;
  s32 GetOptionNum() const override { return m_Options.count(); }
  sOptionInfo GetOptionInfo(s32 option) const override;

  // The table of the icon that has the focus (the one event 1001 was
  // raised for), -1 without one.
  s32 GetFocusedTable() const;

  // The matrix and the view, for the screen and checks.
  s32 GetSlot(s32 row, s32 column) const;
  s32 GetRowCount(s32 row) const { return row >= 0 && row < kRows ? m_RowCount[row] : 0; }
  s32 GetLargestRow() const { return m_Largest; }
  s32 GetLastScrollColumn() const { return m_LastScroll; }
  s32 GetScrollColumn() const { return m_ScrollColumn; }
  s32 GetFocusedRow() const { return m_FocusRow; }
  s32 GetFocusedViewColumn() const { return m_FocusColumn; }
  s32 GetActiveTable() const { return m_ActiveTable; }
  cCollectionIconComponent* GetIcon(s32 i) const { return i >= 0 && i < m_Icons.count() ? m_Icons[i] : nullptr; }
  s32 GetIconCount() const { return m_Icons.count(); }
  const sOption& GetOption(s32 i) const { return m_Options[i]; }
  GUI::cGUINavigationLayout& GetNavigationLayout() { return m_Layout; }
  GUI::cGUINavigationNode& GetNavigationNode() { return m_NavPart; }
  cGUIRVTexture& GetEmptyTexture() { return m_EmptyTexture; }

 private:
  friend class GUI::tOwnerNavigationNode<cCTRTableCollectionComponent>;

  void CreateMatrix();
  // Next / Prev: the dial moves on by a column.
  void ScrollByKey(f32 velocity);
  void OnComponentEvent(s32 event, s32 id);
  // The icon at the focused row and view column gets the layout's focus.
  void FocusViewIcon();
  cCollectionIconComponent* IconAt(s32 row, s32 column) const;
  bool ShowsIcons(s32 column) const { return column >= 0 && column < kSlots; }
  // Hangs the icons at the Area's rectangle.
  void AttachIcons();

  s32 m_Matrix[kRows][kSlots] = {};
  s32 m_RowCount[kRows] = {};
  s32 m_Largest = 0;
  u8 m_LastScroll = 1;
  u8 m_FirstScroll = 1;
  s8 m_ScrollColumn = 1;
  s8 m_FocusRow = 0;
  s8 m_FocusColumn = 0;
  s32 m_ActiveTable = -1;
  Rv::DynamicArray<sOption> m_Options;
  GUI::cGUIComponentGroup m_Group;
  GUI::cGUINavigationLayout m_Layout;
  Rv::DynamicArray<cCollectionIconComponent*> m_Icons;  // owned by m_Group
  Rv::SharedPointer<cGUIRVMovie> m_IconMovie;
  cGUIRVTexture m_EmptyTexture;
  GUI::tOwnerNavigationNode<cCTRTableCollectionComponent> m_NavPart{this};
};
