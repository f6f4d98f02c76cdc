#pragma once
// cGUIListBox: a long list of data rows shown through a fixed number of
// row components of a movie. The rows (their components, texts and touch
// areas) belong to a data handler that the screen supplies; the list box
// decides which data index each row shows, which row has the focus, how
// buttons, touches and flicks move through the list, and slides the rows
// with the movie's "RowScrollAnim" animation.
//
//   class cScores : public cGUIListBox::cHandlerInterface { ... };
//   cGUIListBox::sDescriptor d;                 // select 0, prev 7, next 4
//   d.m_UpperThreshold = 0.8f;
//   auto* list = new cGUIListBox(&group, d, new cScores(), movie, "Root.List", 3);
//   bar->SetTarget(&list->GetScrollBarTarget());
//
// An animated list keeps one extra row above and one below the visible
// ones: row 0 shows data index top - 1. Component events: 0 the focused
// item was chosen, 1 the list gained the focus, 2 it lost it, 3 the focus
// row, the top or the data changed.
//
// A handler that reports a negative item count is taken as empty (logged
// once per handler).
#include "GUI/Components/GUIScrollBar.h"
#include "GUI/Components/TouchScroller.h"
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchHandler.h"

#include "rv/SharedPointer.h"

class cGUIListBox;
class cRenderableTextObject;

template <>
f32 tBasicScrollBarTarget<cGUIListBox>::GetScrollRangeSize() const;
template <>
bool tBasicScrollBarTarget<cGUIListBox>::IsEnabled() const;

class cGUIListBox : public cBasicNavComponent {
  GUI_CLASS(cGUIListBox, cBasicNavComponent)

 public:
  enum eEvents : s32 { EVENT_SELECTED = 0, EVENT_FOCUSED = 1, EVENT_FOCUS_LOST = 2, EVENT_CHANGED = 3 };

  class cHandlerInterface : public Rv::ReferenceCounted {
   public:
    ~cHandlerInterface() override = default;
    virtual int GetDataSize() const = 0;
    // The number of row components created under the node.
    virtual int Initialize(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                           cGUIRVMovieNodeOwner& node) = 0;
    // The number of rows after a movie change.
    virtual int OnMovieChanged(GUI::cGUIComponentGroup& rows, GUI::cGUITouchHandler& touches,
                               cGUIRVMovieNodeOwner& node) = 0;
    virtual void PreUpdate() {}
    // Shows the data index in the row; an index outside [0, size) means an
    // empty row.
    virtual void SetupRow(GUI::cGUIComponentGroup& rows, int row, int dataIndex, bool focused) = 0;
    virtual void PostUpdate() {}
    virtual void SetFocused(GUI::cGUIComponentGroup& rows, int row, int dataIndex) = 0;
    virtual void OnFocused(GUI::cGUIComponentGroup&, int, int) {}
    virtual void OnFocusLost(GUI::cGUIComponentGroup&, int, int) {}
    virtual bool OnButtonEvent(GUI::sButtonEventData&) { return false; }

    // Changed by the handler whenever its rows must be rebuilt.
    s32 m_ChangeCount = 0;
    // Changed when the data set is replaced.
    s32 m_DataIdentity = 0;
  };

  struct sDescriptor {
    s32 m_SelectButton = 0;
    s32 m_PrevButton = 7;
    s32 m_NextButton = 4;
    bool m_Wrap = true;
    bool m_Animated = true;
    bool m_FocusOnlyWhenFocused = true;
    bool m_ScrollOnly = false;
    f32 m_UpperThreshold = 2.0f;
    f32 m_LowerThreshold = -1.0f;
  };

  cGUIListBox();
  cGUIListBox(GUI::cGUIComponentGroup* group, const sDescriptor& descriptor,
              const Rv::SharedPointer<cHandlerInterface>& handler, const Rv::SharedPointer<cGUIRVMovie>& movie,
              const Rv::PureString& path, s32 id);
  ~cGUIListBox() override;

  void Initialize() override;
  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) override;
  void SetupNodes() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnFocused() override;
  void OnFocusLost() override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
  virtual bool IsProcessing() const;

  void SetLBData(const Rv::SharedPointer<cHandlerInterface>& handler);
  // Centres the item.
  void SetSelection(int index);
  void SetSelection(int top, int focusRow);
  // Brings the item into view with the least movement.
  void SetSelection_(int index);
  void MoveSelection(int row);
  void Refresh();
  void UpdateSelector();
  void ResetAnimPosition();
  void OnNext(bool repeat);
  void OnPrev(bool repeat);
  void OnComponentEvent(s32 event, s32 id);
  // For data handlers: the text object of the text node at the path below a
  // row's node; null, logged with the movie and the path, when the row's
  // movie lacks it (the row is then shown empty).
  static cRenderableTextObject* RowText(const cGUIRVMovieNodeOwner& row, const Rv::PureString& path);

  void ScrollBar_SetScrollPos(f32 position);
  f32 ScrollBar_GetScrollPos() const;
  void ScrollBar_OnNext();
  void ScrollBar_OnPrev();

  // The handler's item count; 0 without a handler or for a negative count.
  int GetDataSize() const;
  int GetVisibleRows() const { return m_VisibleRows; }
  int GetTop() const { return m_Top; }
  int GetFocusRow() const { return m_FocusRow; }
  int GetFocusedIndex() const { return m_Top + m_FocusRow; }
  const sDescriptor& GetDescriptor() const { return m_Descriptor; }
  cHandlerInterface* GetHandler() const { return m_Handler.get(); }
  GUI::cGUIComponentGroup& GetRows() { return m_Rows; }
  GUI::cGUITouchHandler& GetRowTouches() { return m_Touches; }
  cAbstractSelector& GetSelector() { return m_Selector; }
  const cAbstractSelector& GetSelector() const { return m_Selector; }
  tBasicScrollBarTarget<cGUIListBox>& GetScrollBarTarget() { return m_ScrollBarTarget; }
  const cGUIRVMovieNodeOwner& GetRowAnim() const { return m_RowAnim; }

 private:
  // Whether the focused row shows its highlight.
  bool Highlights() const;
  // The row component showing the focused item.
  int FocusedRowIndex() const { return m_Descriptor.m_Animated ? m_FocusRow + 1 : m_FocusRow; }
  void SetRowCount(int rows) { m_VisibleRows = m_Descriptor.m_Animated ? rows - 2 : rows; }
  void ClampTop();
  // The focus row limits while the rows slide at animation position a.
  int LowRow(f32 a) const { return a > m_Descriptor.m_UpperThreshold ? 1 : 0; }
  int HighRow(f32 a) const { return a < m_Descriptor.m_LowerThreshold ? m_VisibleRows - 2 : m_VisibleRows - 1; }
  void ApplyRowAnim(f32 a);
  void PlayStep() const;
  void InitSelector();

  s32 m_LastChangeCount = -1;
  s32 m_LastDataIdentity = -1;
  Rv::SharedPointer<cHandlerInterface> m_Handler;
  GUI::cGUIComponentGroup m_Rows;
  GUI::cGUITouchHandler m_Touches;
  sDescriptor m_Descriptor;
  s32 m_VisibleRows = 0;
  s32 m_FocusRow = 0;
  s32 m_Top = 0;
  bool m_ScrollThrough = false;
  cAbstractSelector m_Selector;
  tBasicScrollBarTarget<cGUIListBox> m_ScrollBarTarget{this};
  cGUIRVMovieNodeOwner m_RowAnim;
  cGUIRVMovieNodeOwner m_Node2;
  // The selector's selection when the rows last followed it.
  s32 m_SeenSelection = 1;
  // The selector was processing in the last update.
  bool m_Sliding = false;
  // The handler whose negative count was logged.
  mutable const cHandlerInterface* m_LoggedNegative = nullptr;
};
