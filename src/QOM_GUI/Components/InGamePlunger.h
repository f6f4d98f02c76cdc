#pragma once
// The touch plunger: the touch control of the table's ball launchers. The
// player puts a finger into the plunger zone and pulls; the pull is the
// analog launch value of the table's input record (kind 2), lifting the
// finger releases it to 0, and the table's launcher fires.
//
// The launchers are the table's controller objects (VTControllerInterfaceBase,
// in the engine's iteration order) whose LauncherMode is not 0 or whose
// name contains "Launch_control". The plunger serves the first of them
// that is enabled (the next when it is disabled), and only while a game
// runs; without one it is dead. A launcher's zone (screen fractions) is the
// first "plunger=" line of the table's description whose name is a prefix
// of the object's name (side 2, left, when its x < 0.5, else 1, right), or
// the lower three quarters of the left half (LauncherMode 1) or the right
// half (any other). While a pull is held the flipper input of the
// plunger's side is cleared.
//
// Pressure (the simple kind): the finger's height in the zone y (0 top, 1
// bottom) against the point where it went down s: (y - s) / (1 - s),
// then held to 0..1 (a drag above the start point pulls nothing). Above
// 0.8 the digital launch flag is set as well.
//
// The hint (the in-game layer hands "Root.PlungerHelp" over): state 0 not
// yet shown, 1 starting, 2 showing, 4 done for this table. It shows once
// per table load, the first time a launcher is available in a running
// game, loops until the first pull (or the launcher goes away) and is not
// shown again; a hint that ends, also when the layer comes back after its
// game ended, is left in its clip's end pose (the picture's "hidden").
//
// cSimpleInGamePlunger: an invisible rectangle of display pixels, laid out
// again when the screen turns (the in-game layer makes it, id 5).
// cInGamePlunger: a plunger drawn by its movie (made by configuration):
// its node's children "Area" (the pull area), "PlungerArea" (the pull is
// measured along its local y from its -y end: the first twentieth is 0,
// the last full, outside the rectangle's height 0), "Anim" (the plunger pulled, by time) and "VisibilityAnim" (clip 1
// appears, clip 0 disappears); a tap on "Area" while no game runs
// presses the launch control.
#include "GUI/GUIBasicComponent.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUITouchArea.h"
#include "GUI/GUITouchInputHandler.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

class VTControllerInterfaceBase;
class VTTable;
class cInGamePlungerBase;

namespace Table {
class PlayTable;
}

// The simple plunger's zone: clears the flipper input of the plunger's
// side at the touch-down it takes.
class cSimplePlungerTouchArea : public cGUISimpleTouchArea {
  GUI_CLASS(cSimplePlungerTouchArea, cGUISimpleTouchArea)

 public:
  void SetPlunger(cInGamePlungerBase* plunger) { m_Plunger = plunger; }
  void OnGesture(GUI::sGestureData& event) override;

 private:
  cInGamePlungerBase* m_Plunger = nullptr;
};

class cInGamePlungerBase : public cBasicGUIComponent {
  GUI_ABSTRACT_CLASS(cInGamePlungerBase, cBasicGUIComponent)

 public:
  enum eSide : u8 { kSideNone = 0, kSideRight = 1, kSideLeft = 2 };
  enum eHintState : u8 { kHintNotShown = 0, kHintStarting = 1, kHintShowing = 2, kHintDone = 4 };
  static constexpr u8 kNoEntry = 255;
  static constexpr f32 kDigitalLaunch = 0.8f;
  static constexpr const char* kLaunchControlName = "Launch_control";

  struct sPlungerEntry {
    VTControllerInterfaceBase* object = nullptr;
    f32 x = 0;
    f32 y = 0;
    f32 width = 0;
    f32 height = 0;
    u8 side = kSideNone;
  };

  cInGamePlungerBase() = default;
  // Binds no node (the simple kind).
  cInGamePlungerBase(GUI::cGUIComponentGroup* group, s32 id, bool secondTable);
  // Binds the node at the path (the drawn kind), first table.
  cInGamePlungerBase(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                     const Rv::PureString& path, s32 id)
      : cBasicGUIComponent(group, movie, path, id) {}

  virtual GUI::cGUITouchInputHandler* GetTouchInterface();
  virtual void OnResolutionChanged() {}
  virtual void ProcessPlunger();
  virtual void SetPlungerPressure(f32 pressure);
  virtual void ActivatePlunger(bool immediate);
  virtual void DeactivatePlunger(bool immediate);
  virtual void OnGameStarted() {}
  virtual void OnGameEnd() {}
  virtual void ActivateHelperIfNeeded(bool any);
  virtual void ProcessHelper();
  virtual void DeactivateHelperIfNeeded(bool immediate);

  void PostInitialize() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override {}

  // The hint's node (the in-game layer's "Root.PlungerHelp"); an invalid
  // handle unbinds the hint.
  void SetHelperNode(const cGUIRVMovieNodeOwner& node);
  // Clears the flipper input of the plunger's side in the table's record.
  void ClearFlipperInput();

  // --- What it holds (tests).
  const Rv::DynamicArray<sPlungerEntry>& GetEntries() const { return m_Entries; }
  u8 GetCurrentIndex() const { return m_Current; }
  u8 GetSide() const { return m_Side; }
  bool IsEngaged() const { return m_Engaged; }
  u8 GetHintState() const { return m_HintState; }
  const cGUIRVMovieNodeOwner& GetHelperNode() const { return m_HelperNode; }
  cGUITouchAreaBase* GetArea() const { return m_Area; }

 protected:
  void InitPlungers();
  bool CheckPlungers();
  void SetPlungerAnim(f32 t);
  // The hint's clip at its end and stopped.
  void FinishHelperAnim();
  // The table's input record (the first or the second table's).
  bool HasTable() const { return m_Engine != nullptr; }
  bool GameRunning() const;

  VTTable* m_Engine = nullptr;
  Table::PlayTable* m_Host = nullptr;
  bool m_SecondTable = false;
  bool m_GameRunning = false;
  bool m_TapToStart = false;
  Rv::DynamicArray<sPlungerEntry> m_Entries;
  u8 m_Current = kNoEntry;
  u8 m_Side = kSideNone;
  bool m_Engaged = false;
  f32 m_PullStart = 0;
  cGUITouchAreaBase* m_Area = nullptr;
  cGUIRVMovieNodeOwner m_Anim;
  u8 m_HintState = kHintNotShown;
  cGUIRVMovieNodeOwner m_HelperNode;
  cGUIRVMovieNodeOwner m_HelperAnim;
  cGUIRVMovieNodeOwner m_HelperRoot;
};

class cSimpleInGamePlunger : public cInGamePlungerBase {
  GUI_CLASS(cSimpleInGamePlunger, cInGamePlungerBase)

 public:
  cSimpleInGamePlunger() : cSimpleInGamePlunger(nullptr, -1, false) {}
  cSimpleInGamePlunger(GUI::cGUIComponentGroup* group, s32 id, bool secondTable);

  void OnResolutionChanged() override;
  void ActivatePlunger(bool immediate) override;
  void Activate() override;
  void Update(f32 dt) override;

  const cSimplePlungerTouchArea& GetTouchArea() const { return m_TouchArea; }

 private:
  s32 m_Orientation = 0;
  cSimplePlungerTouchArea m_TouchArea;
};

class cInGamePlunger : public cInGamePlungerBase {
  GUI_CLASS(cInGamePlunger, cInGamePlungerBase)

 public:
  enum eVisibility : u8 { kHidden = 1, kAppearing = 2, kShown = 3, kDisappearing = 4 };
  // The pull along "PlungerArea" (0 its -y end, 1 its +y end): the first
  // and last twentieth are rest and full pull.
  static constexpr f32 kRestEnd = 0.05f;
  static constexpr f32 kFullStart = 0.95f;

  cInGamePlunger();
  cInGamePlunger(GUI::cGUIComponentGroup* group, const Rv::SharedPointer<cGUIRVMovie>& movie,
                 const Rv::PureString& path, s32 id);

  GUI::cGUITouchInputHandler* GetTouchInterface() override { return &m_StartTap; }
  void ProcessPlunger() override;
  void ActivatePlunger(bool immediate) override;
  void DeactivatePlunger(bool immediate) override;
  void OnGameStarted() override;
  void OnGameEnd() override;

  void PostInitialize() override;
  void SetupNodes() override;
  void Activate() override;
  void Update(f32 dt) override;
  void Deactivate() override;
  void Deactivated() override;

  u8 GetVisibility() const { return m_Visibility; }
  const cGUITouchArea& GetPullArea() const { return m_PullArea; }

 private:
  // The start tap: passes touches on only while the plunger is active and
  // no game runs; a tap, flick or drag end over "Area" presses the launch
  // control. Its AddTo adds the pull area too.
  class cStartTap final : public GUI::cGUITouchInputHandler {
   public:
    explicit cStartTap(cInGamePlunger* owner) : m_Owner(owner) {}
    bool OnTouchEvent(GUI::sTouchEventData& event) override;
    void OnTouchEnter(s32) override {}
    void OnTouchLeave(s32) override {}
    void OnGesture(GUI::sGestureData& event) override;
    bool CheckTouch(const GUI::sTouchEventData& event) const override;
    void AddTo(GUI::cGUITouchHandler* handler) override;

   private:
    bool Live() const;
    cInGamePlunger* m_Owner;
  };

  void ShowPlunger(bool immediate);
  void HidePlunger(bool immediate);
  // Sets "VisibilityAnim" to the end of the clip and stops it.
  void SetVisibilityPose(s32 clip);
  void PressLaunch();

  cGUITouchArea m_PullArea;
  cStartTap m_StartTap{this};
  cGUIRVMovieNodeOwner m_VisibilityAnim;
  cGUIRVMovieNodeOwner m_PlungerArea;
  cGUIRVMovieNodeOwner m_AreaNode;
  u8 m_Visibility = 0;
};
