#pragma once
// cInfoPaneLayer: the side layer of information panes ("InfoPane" in the
// GUI configuration). It draws its frame from its own movie ("Root.PaneBox"
// with header, arrows, page indicator and the dial's touch area, "Root.Anim"
// with the clips "in" and "out") and holds up to 32 panes, each a GUI
// screen with a cInfoPane handler (InfoPane.h). One pane is current and
// shown; the dial switch (InfoPaneDialSwitch.h) lays the panes side by side
// and turns between them.
//
//   InfoPane = { Class = cInfoPaneLayer Priority = 20
//                Movie = "infopane.cfg" Indicator = cIndicatorHandlerComponent
//                DialSwitch = cInfoPaneDefaultDialSwitch
//                LocalLBPane = { Handler = cLBPane Movie = "lbpane.cfg" MovieP = "lbpane_p.cfg" } }
//
// "SupportOrientationChange" follows the device: "LandscapeMovie" for 0 and
// 2, "PortraitMovie" for 1 and 3; otherwise "Movie" (the landscape movie
// when absent). With it the panes written after it are oriented screens
// (OrientedScreen.h) that show their "MovieP" in portrait.
//
// Components: 0 indicator ("Root.PaneBox.Indicator"), 1 dial switch
// ("Root.PaneBox.TouchArea"), 2 scroll bar ("Root.PaneBox.ScrollBar"),
// 3 table icon, 4 header, 5 and 6 the left and right arrows, 7 and 8 the
// filter buttons; 3 to 8 only when their node exists.
//
// States: 0 closed, 1 waiting for the info-pane spot of the screen layer
// "Screens", 2 opening, 3 shown, 5 turning, 6 closing. The layer turns to
// the next pane by itself 20 s after opening without input and every 120 s
// after each turn; a current pane whose data turns invalid makes it turn.
//
// Bad configuration: a pane block without "Movie", or whose "Handler" is no
// registered pane class, or whose handler names a fault of its
// configuration (cInfoPane::ConfigurationFault), is left out (logged
// once); a "DialSwitch" the
// registry does not know as an info-pane dial switch refuses the layer
// (logged; it never opens, the other layers run). GetPaneByName of a name
// no pane has is null (logged).
#include "GUI/GUIComponent.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUIRVMovie.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIScreen.h"
#include "GUI/GUITouchHandler.h"
#include "GUI/Components/GUIScrollBar.h"
#include "QOM_GUI/Components/QOMGUILayer.h"

#include "rv/DynamicArray.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/scene/Scene.h"
#include "rv/Types.h"

class cClassRTIBase;
class cConfigSerializer;
class cGUIRVMovie;
class cIndicatorInterface;
class cInfoPane;
class cInfoPaneDialSwitchBase;
class cQOMScreenLayer;

namespace Rv::Fp {
class Space;
}

class cInfoPaneLayer : public cQOMGUILayer {
  GUI_CLASS(cInfoPaneLayer, cQOMGUILayer)

 public:
  enum eState : s32 { kClosed = 0, kWaiting = 1, kOpening = 2, kShown = 3, kTurning = 5, kClosing = 6 };
  enum eComponent : s32 {
    kIndicatorId = 0,
    kDialSwitchId = 1,
    kScrollBarId = 2,
    kTableIconId = 3,
    kHeaderId = 4,
    kArrowLeftId = 5,
    kArrowRightId = 6,
    kFilter1Id = 7,
    kFilter2Id = 8,
  };
  static constexpr s32 kMovieNameCapacity = cGUIRVMovie::kPathCapacity;
  // The panes a layer holds at most (their indices make a 32-bit mask).
  static constexpr s32 kMaxPanes = 32;
  static constexpr f32 kFirstAdvance = 20.0f;
  static constexpr f32 kAdvance = 120.0f;
  static constexpr s32 kButtonPrevPane = 28;
  static constexpr s32 kButtonNextPane = 29;
  static constexpr s32 kButtonListUp = 30;
  static constexpr s32 kButtonListDown = 31;
  // Bit 1 of a button event's kind: held (sent every frame the button stays down).
  static constexpr u16 kHeldFlag = GUI::sButtonEventData::kHeld;

  cInfoPaneLayer();
  ~cInfoPaneLayer() override;

  // A block entry is a pane.
  void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void Upload(Rv::UploadRepository& repository) override;
  void PostInitialize() override;
  void Process(f32 dt) override;
  void PreRender() override;
  void Render() override;
  bool IsActive() const override { return m_State != kClosed; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override { return m_State == kWaiting; }
  void BeReadyForOrientationChangeNow() override;
  void ChangeOrientation(s32) override {}
  void SetOwner(cQOMMenuObject*) override {}

  // Opening and closing (the argument is not used).
  void Activate(u32 flags);
  void Deactivate(u32 flags);

  // The pane whose screen has that name (null, logged, when none has).
  GUI::cGUIScreen* GetPaneByName(const Rv::PureString& name) const;
  // The dial switch's calls.
  bool SetFocusedPane(GUI::cGUIScreen* screen);
  void ActivatePane(GUI::cGUIScreen* screen);
  void AddToActivePanes(GUI::cGUIScreen* screen);
  void RemoveFromActivePanes(GUI::cGUIScreen* screen);
  void OnScrollStarted(bool byUser);
  void OnScrollFinished();
  void OnPrevPane(bool byUser);
  void OnNextPane(bool byUser);
  // The panes' calls.
  void SetHeaderText(const Rv::PureUcs2& text, bool force);
  void HideScrollbar();
  void SetTableIcon(s32 tableID);
  Rv::Fp::Space* GetDummySpaceLeft() const;
  Rv::Fp::Space* GetDummySpaceMain() const;
  Rv::Fp::Space* GetDummySpaceRight() const;
  void OnComponentEvent(s32 event, s32 id);

  // A pane made from its parts: the handler (owned by its screen from now
  // on), named name, on its movies.
  void AddPane(const Rv::PureString& name, const Rv::PureString& movie, const Rv::PureString& moviePortrait,
               cInfoPane* handler);

  // Property setters.
  void SetLandscapeMovie(const Rv::PureString& file);
  void SetPortraitMovie(const Rv::PureString& file);
  void SetMovie(const Rv::PureString& file);
  void SetIndicatorClass(const Rv::PureString& name);
  void SetScrollBarClass(const Rv::PureString& name);
  void SetDialSwitchClass(const Rv::PureString& name);

  s32 GetState() const { return m_State; }
  s32 GetPaneCount() const { return m_Panes.count(); }
  GUI::cGUIScreen* GetPane(s32 index) const { return m_Panes[index]; }
  cInfoPane* GetPaneHandler(s32 index) const;
  const Rv::DynamicArray<GUI::cGUIScreen*>& GetPanes() const { return m_Panes; }
  const Rv::DynamicArray<GUI::cGUIScreen*>& GetAvailablePanes() const { return m_AvailablePanes; }
  const Rv::DynamicArray<GUI::cGUIScreen*>& GetActivePanes() const { return m_ActivePanes; }
  GUI::cGUIScreen* GetCurrentPane() const { return m_CurrentPane; }
  f32 GetAutoAdvanceTime() const { return m_AutoAdvanceTime; }
  s32 GetOrientation() const { return m_Orientation; }
  bool IsRefused() const { return m_Refused; }
  const Rv::SharedPointer<cGUIRVMovie>& GetMovie() const { return m_Movie; }
  const Rv::SharedPointer<cGUIRVMovie>& GetLandscapeMovie() const { return m_LandscapeMovie; }
  const Rv::SharedPointer<cGUIRVMovie>& GetPortraitMovie() const { return m_PortraitMovie; }
  const cGUIRVMovieNodeOwner& GetPaneBox() const { return m_PaneBox; }
  const cGUIRVMovieNodeOwner& GetContentClipArea() const { return m_ContentClipArea; }
  const cGUIRVMovieNodeOwner& GetHeaderClipArea() const { return m_HeaderClipArea; }
  GUI::cGUIComponentGroup& GetComponents() { return m_Components; }
  GUI::cGUITouchHandler& GetTouchHandler() { return m_TouchHandler; }
  cInfoPaneDialSwitchBase* GetDialSwitch() const { return m_DialSwitch; }
  cIndicatorInterface* GetIndicator() const { return m_Indicator; }
  cGUIScrollBar* GetScrollBar() const { return m_ScrollBar; }
  s32 GetTableID() const { return m_TableID; }
  Rv::Fp::Scene* GetScene() const { return m_Scene; }

  GUI_MEMBER(bool, SupportOrientationChange, false)

 private:
  void StartActivate();
  void UpdatePanes(f32 dt);
  void SetupNodes();
  void OnOrientationChanged();
  void StartOut();
  void DeactivateActivePanes(bool includeCurrent);
  cQOMScreenLayer* FindScreens() const;
  Rv::Fp::Space* DummySpace(const cGUIRVMovieNodeOwner& node, const char* modelSpace) const;
  void MakeComponents();
  bool AnimPlaying() const;
  void PlayAnim(const char* clip);
  void LogRefusedPane(const Rv::PureString& name, const char* why, const Rv::PureString& detail) const;
  cInfoPane* MakePaneHandler(const Rv::ConfigNode& node, const Rv::ConfigValue& value,
                             cConfigSerializer* serializer) const;

  Rv::DynamicArray<GUI::cGUIScreen*> m_Panes;
  Rv::DynamicArray<GUI::cGUIScreen*> m_AvailablePanes;
  Rv::DynamicArray<GUI::cGUIScreen*> m_ActivePanes;
  GUI::cGUIScreen* m_CurrentPane = nullptr;
  bool m_DialAnimsReady = false;
  u8 m_Orientation = 0;
  u8 m_StateAfterClose = 0;
  f32 m_AutoAdvanceTime = kFirstAdvance;
  Rv::Fp::Scene* m_Scene = nullptr;
  // The scene without the game's parameter holder.
  Rv::Fp::Scene m_OwnScene;
  Rv::SharedPointer<cGUIRVMovie> m_Movie;
  Rv::SharedPointer<cGUIRVMovie> m_LandscapeMovie;
  Rv::SharedPointer<cGUIRVMovie> m_PortraitMovie;
  Rv::SharedPointer<cGUIRVMovie> m_PlainMovie;
  cGUIRVMovieNodeOwner m_AnimNode;
  s32 m_State = kClosed;
  cGUIRVMovieNodeOwner m_PaneBox;
  cGUIRVMovieNodeOwner m_TouchArea;
  cGUIRVMovieNodeOwner m_LeftTouchArea;
  cGUIRVMovieNodeOwner m_RightTouchArea;
  cGUIRVMovieNodeOwner m_ContentClipArea;
  cGUIRVMovieNodeOwner m_HeaderClipArea;
  cGUIRVMovieNodeOwner m_ListBoxClipArea;
  cGUIRVMovieNodeOwner m_DummySpaceLeft;
  cGUIRVMovieNodeOwner m_DummySpaceMain;
  cGUIRVMovieNodeOwner m_DummySpaceRight;
  GUI::cGUIComponentGroup m_Components;
  GUI::cGUITouchHandler m_TouchHandler;
  s32 m_TableID = -1;
  cIndicatorInterface* m_Indicator = nullptr;
  cClassRTIBase* m_IndicatorClass = nullptr;
  cClassRTIBase* m_ScrollBarClass = nullptr;
  cClassRTIBase* m_DialSwitchClass = nullptr;
  cGUIScrollBar* m_ScrollBar = nullptr;
  cInfoPaneDialSwitchBase* m_DialSwitch = nullptr;
  bool m_Refused = false;
};
