#pragma once
// The message-box layer: a modal window with a text and at most two
// buttons over a dimmed screen, drawn above every other GUI layer in the
// menus' pass after the post effect (flags with 0x800). The message-box
// handler (GUIMsgBoxHandler.h) shows its requests through the layer's
// cGUIDefaultMsgBoxHandlerInterface.
//
//   MsgBoxLayer = { Class = cGUIMsgBoxLayer Priority = 100 AllowNavigation = 1 }
//
// Its movie ("msgbox_screen.cfg" when no Movie is set) has the nodes
// "Root.Anim" (the window's clips "in" and "out"), "Root.Blackness.Anim"
// (the backdrop's), "Root.Window", "Root.Window.Msg" (the text),
// "Root.Window.Area" (the window's touch area), "Root.ButtonLine", and the
// buttons "Root.Window.Button00" and "Root.Window.Button01" (model nodes
// with "Caption", "Area", "Anim" and "ButtonBG"), placed at the dummies
// "dummy_button02" (one button) or "dummy_button01" and "dummy_button03"
// (two) of the window's model.
//
//   state: 0 hidden -> ActivateInstance -> 1 opening ("in") -> 2 shown
//          -> answer / DeactivateInstance -> 3 closing ("out") -> 0
//
// Answers while shown: a button by touch (tap) or, when focused, by
// confirm; the GUI button code of an entry; code 12 takes the last
// button; a touch that ends outside "Root.Window.Area" closes with 6.
// Keys of the keyboard dispatcher map to button codes (left 6, right 5,
// up 7, down 4, confirm 0, back 1). The pointer is shown and the chat
// display hidden while a box is up.
//
// A layer whose movie cannot be loaded is refused (logged once): every
// request it is given is closed with 6, its key logged.
#include "GUI/GUIKeyboardEvents.h"
#include "GUI/GUILayer.h"
#include "GUI/GUINavigation.h"
#include "GUI/GUIRVMovieNodeOwner.h"
#include "GUI/GUIRVTexture.h"
#include "GUI/GUITouchButton.h"
#include "GUI/GUITouchHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"
#include "QOM_GUI/Components/QOMRenderCamera.h"

#include "rv/EmbeddedArray.h"
#include "rv/EmbeddedString.h"
#include "rv/SharedPointer.h"
#include "rv/scene/Scene.h"

#include <memory>

class cGUIMsgBoxLayerBase;
class cGUIMsgBoxLayer;
class cGUIDefaultMsgBoxInstance;

// The handler's view of a message-box layer.
class cGUIDefaultMsgBoxHandlerInterface : public cGUIMsgBoxHandlerInterface {
  GUI_CLASS(cGUIDefaultMsgBoxHandlerInterface, cGUIMsgBoxHandlerInterface)

 public:
  void SetLayer(cGUIMsgBoxLayerBase* layer) { m_Layer = layer; }
  cGUIMsgBoxLayerBase* GetLayer() const { return m_Layer; }
  void ActivateInstance(cGUIMsgBoxInstance* instance) override;
  void DeactivateInstance(cGUIMsgBoxInstance* instance) override;
  bool IsVisible() override;

 private:
  cGUIMsgBoxLayerBase* m_Layer = nullptr;
};

class cGUIMsgBoxButton : public cGUITouchButton {
  GUI_CLASS(cGUIMsgBoxButton, cGUITouchButton)

 public:
  class cNavNode final : public GUI::cGUINavigationNode {
   public:
    bool IsNavigationActive() const override { return m_Button && m_Button->m_Visible; }
    bool IsFocused() const override { return m_Button && m_Button->m_Focused; }
    bool OnButtonEvent(GUI::sButtonEventData& event) override { return m_Button && m_Button->OnButtonEvent(event); }
    void OnFocused() override {
      if (m_Button) m_Button->OnFocused();
    }
    void OnFocusLost() override {
      if (m_Button) m_Button->OnFocusLost();
    }
    void OnActivate() override {}
    void OnDeactivate() override {}

    cGUIMsgBoxButton* m_Button = nullptr;
  };

  cGUIMsgBoxButton();

  // Binds the root node at the path of the movie and its children.
  void SetupNodes(const Rv::SharedPointer<cGUIRVMovie>& movie, const Rv::PureString& path);
  // The entry's key code, its text key, its index and the button count.
  void Set(s32 keyCode, cGUIRVTexture* unused, const Rv::PureString& textKey, s32 index, s32 count);
  void Show();
  void Hide();
  void OnFocused();
  void OnFocusLost();
  // A confirm press on the focused button clicks it.
  bool OnButtonEvent(GUI::sButtonEventData& event);
  void OnTouchEnter(s32 touchId) override;
  void OnTouchLeave(s32 touchId) override;
  void OnGesture(GUI::sGestureData& event) override;
  bool CheckTouch(const GUI::sTouchEventData& event) const override;

  // The layout the navigation node joins (null: navigation off).
  void SetNavigationLayout(GUI::cGUINavigationLayout* layout) { m_NavNode.m_Layout = layout; }
  cNavNode& GetNavNode() { return m_NavNode; }
  bool IsVisible() const { return m_Visible; }
  bool IsFocused() const { return m_Focused; }
  const cGUIRVMovieNodeOwner& GetCaption() const { return m_Caption; }
  const cGUIRVMovieNodeOwner& GetRoot() const { return m_Node; }
  // The dummy the root was last placed at (empty: none).
  Rv::PureString GetDummy() const { return m_Dummy.view(); }

 private:
  void ClickWithSound();
  void PlayClip(const char* clip);
  void CaptionColor(bool selection);

  cNavNode m_NavNode;
  cGUIRVMovieNodeOwner m_Caption;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_ButtonBG;
  Rv::EmbeddedString<32> m_Dummy;
  bool m_Visible = false;
  bool m_Focused = false;
};

class cGUIMsgBoxLayerBase : public GUI::cGUILayer, public tQOMGUIFlaggedRenderable<cGUIMsgBoxLayerBase> {
  GUI_CLASS(cGUIMsgBoxLayerBase, GUI::cGUILayer)

 public:
  enum eState : s32 { kHidden = 0, kOpening = 1, kShown = 2, kClosing = 3 };
  static constexpr s32 kCameraNameCapacity = 64;

  // Makes sure the message-box handler exists.
  cGUIMsgBoxLayerBase();
  ~cGUIMsgBoxLayerBase() override;

  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void Upload(Rv::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(f32 dt) override;
  void PreRender() override;
  // The layer's scene (cGUILayer); Render(flags) is the flagged pass.
  void Render() override;
  using tQOMGUIFlaggedRenderable<cGUIMsgBoxLayerBase>::Render;
  bool IsActive() const override { return m_State != kHidden; }
  bool HandleInput() const override { return true; }
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override;
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(s32 orientation) override;
  void OnResolutionChanged() override;
  // The flagged pass: drawn in the pass after the post effect.
  void OnRender(s32 flags);

  virtual void ActivateInstance(cGUIMsgBoxInstance* instance);
  virtual void DeactivateInstance(cGUIMsgBoxInstance* instance);
  virtual void SetupNodes();
  virtual bool OnKeyEvent(GUI::sButtonEventData& event);
  virtual void OnClicked(s32) {}
  virtual void SetupMsgBox(bool) {}
  virtual void HideMsgBox();

  void SetLandscapeMovie(const Rv::PureString& file);
  void SetPortraitMovie(const Rv::PureString& file);
  void SetMovie(const Rv::PureString& file);

  s32 GetState() const { return m_State; }
  cGUIMsgBoxInstance* GetInstance() const { return m_Instance.Get(); }
  cGUIRVMovie* GetCurrentMovie() const { return m_Movie.get(); }
  Rv::Fp::Scene& GetScene() { return m_Scene; }
  // Initialize could load no movie: requests are closed with 6.
  bool IsRefused() const { return m_Refused; }
  GUI::cGUINavigationLayout& GetNavigationLayout() { return m_Navigation; }
  GUI::cGUITouchHandler& GetTouchHandler() { return m_TouchHandler; }
  const cGUIRVMovieNodeOwner& GetMsgNode() const { return m_Msg; }

  GUI_MEMBER(bool, SupportOrientationChange, true)
  GUI_MEMBER(bool, AnimateOrientationChange, false)
  GUI_MEMBER(bool, NewCameraSettings, false)
  GUI_MEMBER(bool, FakeOrientationChange, true)
  GUI_MEMBER(bool, AllowNavigation, false)
  Rv::EmbeddedString<kCameraNameCapacity> m_Camera;

 protected:
  class cTouchButtonInterface final : public cGUIBasicTouchButton::cGUITouchButtonTarget {
   public:
    void OnClick(s32 buttonId) override {
      if (m_Layer) m_Layer->OnClicked(buttonId);
    }
    bool IsEnabled() const override { return true; }
    cGUIMsgBoxLayerBase* m_Layer = nullptr;
  };

  // Selects the movie of the orientation; true when it replaced the
  // current one.
  bool SetupMovie(s32 orientation);
  void SetRenderCamera(s32 orientation);
  // Plays the clip of the animation node (when it has one).
  static void PlayClip(const cGUIRVMovieNodeOwner& anim, const char* clip);
  static bool IsPlaying(const cGUIRVMovieNodeOwner& anim);
  void Close();
  // Closes the request at once with 6, its key logged.
  void RefuseInstance(cGUIMsgBoxInstance* instance);
  void RemoveKeyHandler();
  // The pointer hidden and the chat display back, when the box showed them.
  void RestoreCursor();

  Rv::Fp::Scene m_Scene;
  cQOMRenderCamera m_RenderCamera;
  GUI::cGUINavigationLayout m_Navigation;
  GUI::cGUITouchHandler m_TouchHandler;
  cTouchButtonInterface m_TouchTarget;
  RCOReference<cGUIMsgBoxInstance> m_Instance;
  s32 m_Revision = -1;
  s32 m_State = kHidden;
  GUI::tGUIKeyboardEventHandler<cGUIMsgBoxLayerBase> m_KeyHandler;
  bool m_KeyHandlerAdded = false;
  Rv::SharedPointer<cGUIRVMovie> m_Landscape;
  Rv::SharedPointer<cGUIRVMovie> m_Portrait;
  Rv::SharedPointer<cGUIRVMovie> m_Movie;
  cGUIRVMovieNodeOwner m_Anim;
  cGUIRVMovieNodeOwner m_BlacknessAnim;
  cGUIRVMovieNodeOwner m_Window;
  cGUIRVMovieNodeOwner m_Msg;
  cGUIRVMovieNodeOwner m_Area;
  cGUIRVMovieNodeOwner m_ButtonLine;
  bool m_Refused = false;
  bool m_CursorShown = false;
};

class cGUIMsgBoxLayer : public cGUIMsgBoxLayerBase {
  GUI_CLASS(cGUIMsgBoxLayer, cGUIMsgBoxLayerBase)

 public:
  cGUIMsgBoxLayer();
  ~cGUIMsgBoxLayer() override;

  void Destroy() override;
  void Initialize(Rv::LoadRepository& repository, cGraphicsLib* graphics) override;
  void PostInitialize() override;
  void Process(f32 dt) override;
  void SetupNodes() override;
  void OnClicked(s32 keyCode) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetupMsgBox(bool first) override;
  void HideMsgBox() override;

  // The request's text on the text node, shrunk to fit (minimum size 12).
  void SetupMsgBoxText(cGUIDefaultMsgBoxInstance* instance);
  void SetupMsgBoxButtons(cGUIDefaultMsgBoxInstance* instance, bool first);

  // The confirm and cancel textures: "ButtonTextureA" goes to slot 0 and
  // "ButtonTextureB" to slot 1, the other way round where the parameter
  // holder swaps the confirm and cancel buttons. Held until Destroy; the
  // buttons do not show them.
  void SetButtonTextureA(const Rv::PureString& file);
  void SetButtonTextureB(const Rv::PureString& file);
  // Slot 0 or 1; null while none is held.
  const cGUIRVTexture* GetButtonTexture(s32 slot) const { return m_Textures[slot & 1].get(); }

  cGUIMsgBoxButton& GetButton(s32 i) { return m_Buttons[i]; }
  cGUIDefaultMsgBoxHandlerInterface& GetHandlerInterface() { return m_HandlerInterface; }

 private:
  // Answers with the entry's index and closes the box.
  void Answer(s32 index, s32 sound);

  Rv::EmbeddedArray<cGUIMsgBoxButton, 2> m_Buttons;
  std::unique_ptr<cGUIRVTexture> m_Textures[2];
  cGUIDefaultMsgBoxHandlerInterface m_HandlerInterface;
};
