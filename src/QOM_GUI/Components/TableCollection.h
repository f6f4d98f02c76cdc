#pragma once
// The table collection: the main menu's grid of table icons.
//
// cTableCollectionComponent takes the visible tables of the catalogue
// (gTableInfoHolder, at most 64; more are cut with a log line), lets its
// cCollectionLayoutCreator choose the grid and places one
// cCollectionIconComponent per cell inside the rectangle "IconArea" below
// its node. Each icon is its own copy of the movie "table_icon.cfg" and
// shows the table's icon with its badges: "UpdateIcon" (with "UpdateAnim"
// looping) for an update, "TournamentIcon", "FirstPlaceIcon" (first among
// friends), the trophies "Trophy01" ... "Trophy05" lit by the unlocked
// achievements and "Status" with "icon_status_play.rvt".
//
//   auto* matrix = new cTableCollectionComponent(&group, movie, "Root.Matrix", &creator, 9);
//   matrix->SetEmptyTexture(&emptyIcon);               // "gui_table_icon.rvt"
//   matrix->CreateIconComponents(loads, lib, scene, creator.GetMaxSize());
//   group.PostInitialize(); group.Activate();
//
// Events (to the collection's group, with the collection's id): 1 an icon
// or a group was selected, 2 the selection was cleared, 3 an icon took the
// focus, 1001 the focused icon was pressed (with the icon's id), 1002 the
// table list changed and the grid was rebuilt. The focus step plays
// "button_navigate2".
//
// An icon's selection states: 0 idle, 1 waiting for its delay, 2
// selecting ("select" on "Root.Anim"), 3 deselecting ("default"). While
// selecting or deselecting, its render priority is (base + counter) x 10;
// a focused idle icon flashes ("FlashAnim") every 5 s.
//
// A selection holds at most 4 icons (a larger group selects its first
// four); the tooltip holds at most 128 characters (a longer one is cut).
// Nothing is allocated per frame once the icons exist.
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVTexture.h"
#include "QOM_GUI/Components/CollectionLayoutCreator.h"
#include "QOM_GUI/Components/QOMAutoNavComponent.h"
#include "QOM_GUI/Components/TableMenuServices.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Matrix.h"
#include "rv/Vector3.h"

namespace Rv {
class LoadRepository;
namespace Fp {
class ParticleEmitter;
class Scene;
}  // namespace Fp
}  // namespace Rv

class cGraphicsLib;
class cGameGUIRVAnim;
class cGUIRVModelNode;

// The clip helpers of the table menus' players: a null player or a
// missing clip does nothing (the clip's index is -1).
s32 TableMenuClip(cGameGUIRVAnim* anim, const char* name);
void TableMenuJumpToEnd(cGameGUIRVAnim* anim, s32 clip);
void TableMenuPlay(cGameGUIRVAnim* anim, s32 clip, bool loop);
// A rectangle area's world matrix and size (identity and 0 without one).
Rv::Matrix_float TableMenuAreaMatrix(const cGUIRVMovieNodeOwner& area);
Rv::Vector2_float TableMenuAreaSize(const cGUIRVMovieNodeOwner& area);
// The first node of that name anywhere below node (depth first), or null.
cGUIRVMovieNode* TableMenuFindBelow(cGUIRVMovieNode* node, const Rv::PureString& name);
// The nearest model node at or above target in the tree under node (owner:
// the one to take when none is on the way), or null when target is not
// below node.
cGUIRVModelNode* TableMenuModelOwning(cGUIRVMovieNode* node, const cGUIRVMovieNode* target,
                                      cGUIRVModelNode* owner = nullptr);

// The grid's outer corners: world points first, then the same points in
// the IconArea's frame (top-left from, top-left to, bottom-right from,
// bottom-right to).
struct sTableCollectionClipArea {
  Rv::Point3_float m_World[4];
  Rv::Point3_float m_Local[4];
};

class cCollectionIconComponent : public cBasicNavComponent {
  GUI_CLASS(cCollectionIconComponent, cBasicNavComponent)

 public:
  enum eEvent : s32 { kEventPressed = 0, kEventFocused = 1, kEventFocusLost = 2 };
  enum eState : s8 { kIdle = 0, kWaiting = 1, kSelecting = 2, kDeselecting = 3 };
  static constexpr s32 kMaxTrophies = 5;
  static constexpr f32 kFlashInterval = 5.0f;
  // The friends' leaderboard is refreshed when older than this.
  static constexpr f32 kLBAge = 300.0f;
  // Bit 0 of the profile's table flags: first among friends.
  static constexpr u32 kFirstPlaceBit = 1;

  cCollectionIconComponent() = default;
  // On the movie's root node; not activated with its group.
  cCollectionIconComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie, s32 id);

  void SetupNodes() override;
  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32) override {}
  bool OnTouchEvent(GUI::sTouchEventData& event) override { return TrackTouch(event); }
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  void OnFocused() override;
  void OnFocusLost() override;
  virtual void OnGainKeyboardFocus();
  virtual void OnLoseKeyboardFocus();

  // id -1: an empty cell (showing texture).
  void SetTableID(s32 id, cGUIRVTexture* icon, sTableCollectionClipArea* clip);
  // The icon's icon texture from the catalogue's plane texture (null: the
  // plane's default, e.g. the kit's empty icon).
  void SetTableID(s32 id, Rv::Texture* icon, cGUIRVTexture* fallback, sTableCollectionClipArea* clip);
  void OnSelect(s32 index, s32 groupSize);
  void OnDeselect(s32 index, s32 groupSize);
  void ResetToDefaultState();
  void UpdateAchis();
  void UpdateFirstPlaceMark();

  s32 GetTableID() const { return m_TableID; }
  // The handle on the table's icon the cell shows.
  const cGUIRVTexture& GetIconTexture() const { return m_IconTexture; }
  s8 GetState() const { return m_SelState; }
  s8 GetGroupSize() const { return m_GroupSize; }
  s32 GetRenderPriorityNow() const { return m_Priority; }
  f32 GetFlashTimer() const { return m_FlashTimer; }
  bool IsTrophyShown(s32 i) const;
  s32 GetTrophyCount() const { return m_TrophyCount; }
  cGUIRVMovieNodeOwner& Node(const char* name);
  cGUIRVRectangleAreaNode* Area() const;
  cGameGUIRVAnim* Anim() const;
  Rv::Fp::ParticleEmitter* Particle() const;

  // Auto-navigation.
  Rv::Matrix_float GetAutoNavMatrix() const;
  f32 GetWidth() const;
  f32 GetHeight() const;
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

 private:
  // The icon's plane, badges and status for the table (the icon texture
  // already held).
  void ShowTable(s32 id, sTableCollectionClipArea* clip);
  void Refresh();
  void StartSelection();
  void StartDeselection();
  void SetParticles(bool visible, bool reset);
  void SetShown(cGUIRVMovieNodeOwner& node, bool shown);
  void StartStatusClip(s32 clip, s32 mirrored);
  void ShowStatusTexture();

  s32 m_TableID = -1;
  cGUIRVTexture m_IconTexture;
  cGUIRVTexture m_StatusTexture;
  cGUIRVMovieNodeOwner m_Icon, m_Anim, m_Area;
  cGUIRVMovieNodeOwner m_FlashAnim, m_Selection, m_PackSelection, m_Particle, m_Flash, m_Background, m_DarkenPlane,
      m_Border, m_UpdateIcon, m_UpdateAnim, m_TournamentIcon, m_FirstPlaceIcon, m_StatusAnim, m_Status;
  cGUIRVMovieNodeOwner m_Trophies[kMaxTrophies];
  s32 m_TrophyCount = 0;
  s8 m_SelState = kIdle;
  s8 m_Counter = 0;
  s8 m_GroupSize = 0;
  s8 m_PriorityBase = 0;
  s32 m_Priority = 0;
  s32 m_TouchId = -1;
  u32 m_AchiStamp = 0;
  Rv::SharedPointer<cFriendsLBNode> m_LBNode;
  u32 m_LBStamp = 0;
  f32 m_FlashTimer = 0;
  bool m_CanFlash = true;
  sTableCollectionClipArea* m_Clip = nullptr;
  tQOMAutoNavInterface<cCollectionIconComponent> m_AutoNav{this};

  friend class cTableCollectionComponent;
};

class cTableCollectionComponent : public cBasicNavComponent {
  GUI_CLASS(cTableCollectionComponent, cBasicNavComponent)

 public:
  enum eEvent : s32 {
    kEventSelected = 1,
    kEventCleared = 2,
    kEventIconFocused = 3,
    kEventPressed = 1001,
    kEventRebuilt = 1002,
  };
  static constexpr s32 kMaxTables = 64;
  static constexpr s32 kMaxSelection = 4;
  static constexpr s32 kTooltipCapacity = 128;
  static constexpr f32 kGap = 0.1f;

  cTableCollectionComponent();
  cTableCollectionComponent(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                            const Rv::PureString& path, cCollectionLayoutCreator* creator, s32 id);
  ~cTableCollectionComponent() override;

  void SetupNodes() override;
  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  void OnFocused() override;
  void OnFocusLost() override;
  void AddTo(GUI::cGUITouchHandler* handler) override;
  Rv::PureUcs2 GetTooltip() override;
  virtual bool IsProcessing() const;
  virtual void OnGainKeyboardFocus();
  virtual void OnLoseKeyboardFocus();

  // Loads the icon movie once; icon 0 on it, the others on clones.
  bool CreateIconComponents(Rv::LoadRepository& loads, cGraphicsLib* lib, Rv::Fp::Scene* scene, s32 count);
  // The table of the icon focused last while it is active, else -1.
  s32 GetSelected() const;
  // Makes the table the active one and focuses its icon (at the next
  // activation when inactive).
  void SetSelectedTable(s32 contextId);
  void UpdateIconsWorldMatrix();
  void SetEmptyTexture(cGUIRVTexture* texture) { m_EmptyTexture = texture; }
  void SetLayoutCreator(cCollectionLayoutCreator* creator) { m_Creator = creator; }
  cCollectionLayoutCreator* GetLayoutCreator() const { return m_Creator; }

  // The grid and the selection, for the screen and checks.
  s32 GetColumns() const { return m_Columns; }
  s32 GetRows() const { return m_RowNum; }
  s32 GetTableCount() const { return m_TableCount; }
  s32 GetIconCount() const { return m_Icons.count(); }
  s32 GetUsedIcons() const { return m_UsedIcons; }
  cCollectionIconComponent* GetIcon(s32 i) const { return i >= 0 && i < m_Icons.count() ? m_Icons[i] : nullptr; }
  const Rv::Matrix_float& GetCellMatrix(s32 i) const { return m_CellMatrices[i]; }
  s32 GetSelectionCount() const { return m_SelectionCount; }
  s32 GetSelection(s32 i) const { return m_Selection[i]; }
  const sTableCollectionClipArea& GetClipArea() const { return m_ClipArea; }
  GUI::cGUINavigationLayout& GetNavigationLayout() { return m_Layout; }
  cQOMAutoNavInterfaceBase& GetAutoNav() { return m_AutoNav; }

  // The navigation group's side.
  Rv::Matrix_float GetAutoNavMatrix() const;
  f32 GetWidth() const;
  f32 GetHeight() const;
  void GetSubNodes(tQOMAutoNavList& list, bool outer);
  cQOMAutoNavInterfaceBase* GetFocusedItem(const Rv::Vector2_float& direction);
  void SetFocused(GUI::cGUINavigationNode* node);

 private:
  class cNavGroup final : public cQOMAutoNavInterfaceGroupBase {
   public:
    explicit cNavGroup(cTableCollectionComponent* owner) : m_Owner(owner) {}
    GUI::cGUINavigationNode* GetNavNode() override { return &m_Owner->GetNavigationNode(); }
    void SetNavigationLayout(GUI::cGUINavigationLayout* layout) override {
      m_Owner->GetNavigationNode().m_Layout = layout;
    }
    void GetSubNodes(tQOMAutoNavList& list, bool outer) override { m_Owner->GetSubNodes(list, outer); }
    cQOMAutoNavInterfaceBase* GetFocused(const Rv::Vector2_float& direction) override {
      return m_Owner->GetFocusedItem(direction);
    }
    void SetFocused(GUI::cGUINavigationNode* node) override { m_Owner->SetFocused(node); }
    Rv::Matrix_float GetWorldMatrix() const override { return m_Owner->GetAutoNavMatrix(); }
    Rv::Vector2_float GetSize() const override { return {m_Owner->GetWidth(), m_Owner->GetHeight()}; }

   private:
    cTableCollectionComponent* m_Owner;
  };

  void OnComponentEvent(s32 event, s32 id);
  void OnTIHDataStampEvent();
  void CreateMatrix();
  void CreateLayout();
  void UpdateClipArea();
  void SelectGroup(s8 group, s32 id);
  void ClearSelection(bool raise);
  void ValidateSelection(bool useDefault);
  void CheckNavigationLayout();
  s32 FindIconOfTable(s32 contextId) const;
  bool InSelection(s32 id) const;
  cGUIRVRectangleAreaNode* IconArea() const;

  GUI::cGUIComponentGroup m_Group;
  GUI::cGUINavigationLayout m_Layout;
  tQOMAutoNavList m_NavList;
  cNavGroup m_AutoNav{this};
  cGUIRVMovieNodeOwner m_IconArea;
  cCollectionLayoutCreator* m_Creator = nullptr;
  cCollectionLayoutCreator m_DefaultCreator;
  Rv::SharedPointer<cGUIRVMovie> m_IconMovie;
  Rv::DynamicArray<cCollectionIconComponent*> m_Icons;
  s32 m_Columns = 0;
  s32 m_RowNum = 0;
  sTableInfo m_Tables[kMaxTables];
  s32 m_TableCount = 0;
  s32 m_UsedIcons = 0;
  sTableCollectionClipArea m_ClipArea;
  Rv::Matrix_float m_CellMatrices[kMaxTables];
  s32 m_CellCount = 0;
  s32 m_Selection[kMaxSelection] = {};
  s32 m_SelectionCount = 0;
  s32 m_LastFocused = -1;
  bool m_ChangedWhileInactive = false;
  cGUIRVTexture* m_EmptyTexture = nullptr;
  Rv::EmbeddedUcs2<kTooltipCapacity> m_Tooltip;
};
