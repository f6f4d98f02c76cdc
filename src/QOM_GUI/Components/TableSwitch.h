#pragma once
// cTableSwitchComponent: a strip of table icons with one selected table,
// on the linear dial (cLinearSwitchBaseComponent): one option per listed
// table of the catalogue (every visible one of source kind above 1; with
// filter 1 only startable ones; with filter 2 none), the options of an
// extra-option provider in front of them, and blank fillers at both ends
// so that the first and the last table can reach the window's centre. The
// visible options are drawn with the space children of the node "Icons"
// (the node pool; "Icon", "Anim", "FocusAnim", "FlashAnim", "Selection",
// "Flash", "Particle", "Area", "Trophy01" ... "Trophy05").
//
//   auto* tables = new cTableSwitchComponent(&group, movie, "Root.Switch", 3);
//   tables->m_Navigable = true;
//   tables->SetSelectedTable(gActiveTableID);
//   group.PostInitialize(); tables->Activate();       // event 4: the selection
//
// Events: 1 focused, 2 focus lost, 4 the selection changed (also once
// after every option build). Orientation 1 is horizontal (right steps
// forward), 2 vertical (up steps forward); with the automatic change on, a
// portrait GUI orientation turns the base orientation round.
//
// At most 127 options (fillers included): options beyond are dropped with
// a log line. Nothing is allocated per frame once the options are built.
//
// cWIIUTableSwitchComponent keeps its icons on the slot spaces
// "dummy_table_icon01", "dummy_table_icon02" ... of its model and drives
// its "Anim" from the dial position instead of moving them.
#include "GUI/Components/DialSwitch.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVTexture.h"
#include "QOM_GUI/Components/QOMAutoNavComponent.h"

#include "rv/Delegate.h"
#include "rv/DynamicArray.h"

namespace Rv {
class Texture;
}

class cGameGUIRVAnim;

class cTableSwitchComponent : public cLinearSwitchBaseComponent {
  GUI_CLASS(cTableSwitchComponent, cLinearSwitchBaseComponent)

 public:
  struct sOption {
    f32 m_Position = 0;
    f32 m_Size = 0;
    s32 m_TableID = -1;  // -1: a blank filler
    Rv::Texture* m_Texture = nullptr;
  };
  struct sTableNode {
    cGUIRVMovieNodeOwner m_Node, m_Icon, m_Anim, m_FocusAnim, m_FlashAnim, m_Selection, m_Flash, m_Particle, m_Area;
    cGUIRVMovieNodeOwner m_Trophies[5];
    s32 m_TrophyCount = 0;
    cGUIRVTexture m_Texture;
    s32 m_TableID = -1;
    s32 m_Option = -1;
    bool m_InUse = false;
    bool m_Selected = false;
    s8 m_AnimState = -1;
  };
  enum eAnimState : s8 { kRest = 0, kSelecting = 1, kSelectedAtOnce = 2, kDeselecting = 3, kFocusGained = 4, kFocusLost = 5 };
  enum eEvent : s32 { kEventFocused = 1, kEventFocusLost = 2, kEventChanged = 4 };
  static constexpr s32 kMaxOptions = 127;
  static constexpr u32 kAutoChange = 128;
  using OptionProvider = Rv::DelegateBaseVoid1<Rv::DynamicArray<sOption>&>;

  cTableSwitchComponent();
  cTableSwitchComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                        const Rv::PureString& path, s32 id);

  void SetupNodes() override;
  void SetMovie(const Rv::SharedPointer<cGUIRVMovie>& movie) override;
  void Next() override;
  void Prev() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGesture(GUI::sGestureData& event) override;
  virtual void OnFocused();
  virtual void OnFocusLost();
  void OnScrollStarted() override;
  void OnScrollFinished() override;
  void OnDialPositionChanged() override;
  virtual bool IsNavigationActive() const;
  virtual void RefreshSelection();
  virtual s32 GetFillerNum(f32 size);

  void InitOptions() override;
  void DeactivateVisibleOptions(bool all) override;
  void DeactivateVisibleOption(s32 index) override;
  void SetupVisibleOption(sVisibleOption& option, f32 lapOffset) override;
  void UpdateVisibleOption(const sVisibleOption& option, f32 offset, f32 dialPosition) override;
  s32 GetOptionNum() const override { return m_Options.count(); }
  sOptionInfo GetOptionInfo(s32 option) const override;

  void SetFilter(s32 orientation) { m_Orientation = orientation; }
  void SetAutoChangeFilter(bool on) { SetFlag(kAutoChange, on); }
  void SetSelectedTable(s32 id) { m_WantedTable = id; }
  s32 GetSelectedTable() const;
  void RefreshList();

  s32 GetOrientation() const { return m_Orientation; }
  s32 GetSelectedIndex() const { return m_Selected; }
  s32 GetRealOptionNum() const { return m_RealOptions; }
  s32 GetFirstRealOption() const { return m_FirstReal; }
  const sOption& GetOption(s32 i) const { return m_Options[i]; }
  s32 GetPoolSize() const { return m_Pool.count(); }
  sTableNode& GetPoolEntry(s32 i) { return m_Pool[i]; }
  f32 GetIconScale() const { return m_IconScale; }
  GUI::cGUINavigationNode& GetNavigationNode() { return m_NavPart; }
  bool IsFocused() const { return HasFlag(kFocused); }

  // Auto-navigation: the dial's Area.
  Rv::Matrix_float GetAutoNavMatrix() const;
  f32 GetWidth() const;
  f32 GetHeight() const;

  // Set by the screens before activation.
  s8 m_TableFilter = 0;  // 0 every listed table, 1 startable only, 2 none
  bool m_Navigable = false;
  bool m_Trophies = false;
  OptionProvider m_Provider;

 protected:
  friend class GUI::tOwnerNavigationNode<cTableSwitchComponent>;

  bool AddOption(s32 tableId, Rv::Texture* texture, f32 size);
  void UpdateSelection(s32 index);
  sTableNode* EntryOf(s32 option);
  void SelectPose(sTableNode& entry, bool animated);
  void DeselectPose(sTableNode& entry, bool animated);
  void ResetAnimState(sTableNode& entry);
  void SetupTableNode(sTableNode& entry, s32 option);
  void ReleaseEntry(sTableNode& entry, bool all);
  bool FocusClipsOnAnim(const sTableNode& entry) const;
  bool MovieShown() const;

  Rv::DynamicArray<sOption> m_Options;
  s8 m_RealOptions = 0;
  s32 m_FirstReal = 0;
  s32 m_Selected = -1;
  s32 m_WantedTable = -1;
  s32 m_SelectClip = -1, m_DefaultClip = -1, m_FocusOnClip = -1, m_FocusOffClip = -1;
  bool m_TouchSelection = false;
  bool m_PendingSelection = false;
  f32 m_IconScale = 1.0f;
  f32 m_OptionSize = 0;
  s32 m_BaseOrientation = kHorizontal;
  cGUIRVMovieNodeOwner m_ClipArea;
  Rv::DynamicArray<sTableNode> m_Pool;
  GUI::tOwnerNavigationNode<cTableSwitchComponent> m_NavPart{this};
  tQOMAutoNavInterface<cTableSwitchComponent> m_AutoNav{this};
};

class cWIIUTableSwitchComponent : public cTableSwitchComponent {
  GUI_CLASS(cWIIUTableSwitchComponent, cTableSwitchComponent)

 public:
  using cTableSwitchComponent::cTableSwitchComponent;

  void SetupNodes() override;
  void Activate() override;
  s32 GetFillerNum(f32 size) override;
  void UpdateVisibleOption(const sVisibleOption&, f32, f32) override {}
  void OnDialPositionChanged() override;

  s32 GetCentreIndex() const { return m_Centre; }
  s32 GetSlotCount() const { return m_Slots.count(); }

 private:
  cGUIRVMovieNodeOwner m_SwitchAnim;
  Rv::DynamicArray<Rv::Fp::Space*> m_Slots;
  s32 m_Centre = -1;
};
