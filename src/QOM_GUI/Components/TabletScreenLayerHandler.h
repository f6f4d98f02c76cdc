#pragma once
// The touch devices' screen-layer handlers: the page-wide title, home and
// back components of a cQOMScreenLayer, its screens made from the screen
// entries of the layer's configuration, the page's back key and the
// online message of a screen that needs the online state.
//
//   Menu = { Class = cQOMScreenLayer ...
//            Handler = { Class = cTabletScreenLayerHandler ComponentPrefix = "Root" }
//            CollectionScreen = { Handler = cCollectionHandler       // a class name
//                                 Movie = "collection.cfg" MovieP = "collection_p.cfg" }
//            Options = { Handler = "options_handler.cfg" Movie = "options.cfg" }  // a file
//            About = { Handler = { Class = cAboutHandler Page = 2 }  // built in place
//                      Movie = "about.cfg" Independent = 0 } }
//
// Components of the layer's group (id: node under the prefix):
//   0 the title (a dynamic text, "%n.Title.Text"), 1 the home button
//   ("%n.Home", appears after 0.05 s), 2 the back button ("%n.Back", after
//   0.1 s). None is started with the group (the handler shows and hides
//   each); the buttons make no press sound of their own.
//
// Screen entries: Handler (a sub-configuration built in place, a ".cfg"
// file under the GUI configuration folder whose first object is the
// handler, or a registered class name made with its defaults), Movie,
// MovieP (the portrait movie; the landscape one when absent), Independent
// (1: independent; any other number: dependent; absent: independent). An
// entry whose handler cannot be made or whose movie file is missing is
// refused with a message naming it; the layer starts its other screens.
//
// Back key (GUI codes 1 and 12, pressed): not taken during a flow change or
// while the layer changes orientation; taken without effect while no screen
// runs; otherwise the running screen's OnDefaultBack. The back and home
// buttons do the same (OnDefaultBack, OnDefaultHome).
//
// A running screen whose handler needs the online state while the player is
// offline (QOMMenuServices) opens one "GO_ONLINE" box per activation of
// that screen and goes back to the entry point.
//
// cTabletDJScreenLayerHandler: the title, home and back below
// "Root.Background", a title background that ChangeBGState bit 0x2 hides,
// the "Skin" layer shown under the page, and the resolution dummies
// ("dummy_resolution_top"/"_bottom") placed at the view's corners.
// cTabletQB3ScreenLayerHandler: the nodes below "Root" and the space
// "background" following the device's smoothed tilt (horizontally 0.9/0.1,
// vertically 0.8/0.1: it settles at half the tilt).
#include "GUI/GUIRVMovieNodeOwner.h"
#include "QOM_GUI/Components/GUIButtonComponents.h"
#include "QOM_GUI/Components/QOMScreenLayer.h"

#include "rv/PureString.h"
#include "rv/PureUcs2.h"
#include "rv/SharedPointer.h"
#include "rv/String.h"
#include "rv/Types.h"

class cDynamicTextComponent;

namespace GUI {
class cGUIScreen;
class cGUIScreenHandler;
}  // namespace GUI

// What the tablet layer handlers ask of the handler of a running screen
// (the game screens' handlers implement it).
class cTabletScreenInterface {
 public:
  virtual ~cTabletScreenInterface() = default;
  virtual void OnDefaultBack() = 0;
  virtual void OnDefaultHome() = 0;
  virtual void OnResolutionChanged() = 0;
  virtual bool IsOnlineStateRequired() const = 0;
};

// The common parent of the touch devices' layer handlers; no behaviour.
class cPSScreenLayerHandler : public cQOMScreenLayerHandler {
  GUI_ABSTRACT_CLASS(cPSScreenLayerHandler, cQOMScreenLayerHandler)
};

class cTabletScreenLayerHandler : public cPSScreenLayerHandler {
  GUI_CLASS(cTabletScreenLayerHandler, cPSScreenLayerHandler)

 public:
  enum eComponent : s32 { kTitle = 0, kHome = 1, kBack = 2 };
  static constexpr f32 kHomeAppearDelay = 0.05f;
  static constexpr f32 kBackAppearDelay = 0.1f;
  // The GUI codes of the page's back key.
  static constexpr s32 kBackKey = 1;
  static constexpr s32 kBackKeyAlternative = 12;

  // Makes the screen of an entry (the handler is taken). The default one
  // is the one a library of screens installs (SetDefaultScreenFactory, at
  // static initialisation), else a GUI screen of the movie for the GUI's
  // orientation at the time. SetScreenFactory(null) returns to the default.
  using tScreenFactory = GUI::cGUIScreen* (*)(GUI::cGUIScreenHandler* handler, const Rv::PureString& name,
                                              const Rv::PureString& movie, const Rv::PureString& moviePortrait,
                                              cQOMScreenLayer* layer);
  static void SetScreenFactory(tScreenFactory factory);
  // The default factory from now on (null: the plain GUI screen); the
  // current one too unless a test has replaced it.
  static void SetDefaultScreenFactory(tScreenFactory factory);

  void Initialize(Rv::LoadRepository& load, cGraphicsLib* lib) override;
  void PostInitialize() override;
  void Activate(u32 flags) override;
  void Update(f32 dt) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void SetMovie(cGUIRVMovie* movie) override;
  void CreateScreen(const Rv::ConfigNode& entry, cConfigSerializer* serializer) override;

  virtual void SetTitle(const Rv::PureUcs2& text, s32 unused);
  virtual void HideTitle(bool force);
  virtual void SetTooltip(const Rv::PureUcs2&) {}
  virtual void HideTooltip(bool) {}
  virtual void ShowBackButton(cGUIMultiScreenButton::cScreenNavNode* node);
  virtual void HideBackButton();
  virtual void ShowHomeButton(cGUIMultiScreenButton::cScreenNavNode* node);
  virtual void HideHomeButton();
  virtual void ShowDarkenScreen() {}
  virtual void HideDarkenScreen() {}
  virtual void ChangeBGState(s32 state) { m_BGState = state; }
  virtual void OnStartLoad() {}
  virtual void OnLoadEnd() {}

  void OnComponentEvent(s32 event, s32 id);

  cDynamicTextComponent* GetTitle() const { return m_Title; }
  cGUIMultiScreenButton* GetHomeButton() const { return m_Home; }
  cGUIMultiScreenButton* GetBackButton() const { return m_Back; }
  const cGUIRVMovieNodeOwner& GetBackgroundAnim() const { return m_BackgroundAnim; }
  s32 GetBGState() const { return m_BGState; }

  Rv::String m_ComponentPrefix{Rv::PureString("Root")};

 protected:
  // The node paths of the three components.
  virtual void ComponentPaths(Rv::String& title, Rv::String& home, Rv::String& back) const;
  // The running screen's handler, when it is a game screen's.
  cTabletScreenInterface* RunningScreen() const;
  // The flow is changing or the layer is not in its running orientation
  // state: the page's input waits.
  bool InputHeld() const;

  Rv::SharedPointer<cGUIRVMovie> m_Movie;
  cGUIRVMovieNodeOwner m_BackgroundAnim;
  cGUIRVMovieNodeOwner m_TitleBackground;
  s32 m_BGState = 0;
  cDynamicTextComponent* m_Title = nullptr;
  cGUIMultiScreenButton* m_Home = nullptr;
  cGUIMultiScreenButton* m_Back = nullptr;

 private:
  // The entry's screen handler by the three forms of Handler, or null
  // (logged with the entry's name).
  GUI::cGUIScreenHandler* MakeScreenHandler(const Rv::ConfigNode& entry, const Rv::ConfigValue& value,
                                            cConfigSerializer* serializer) const;
  void Refuse(const Rv::ConfigNode& entry, const char* why, const Rv::PureString& detail) const;
  void StartBackgroundAnim();

  // The screen whose online message was shown in its current activation.
  const GUI::cGUIScreen* m_OnlineToldScreen = nullptr;
};

class cTabletDJScreenLayerHandler : public cTabletScreenLayerHandler {
  GUI_CLASS(cTabletDJScreenLayerHandler, cTabletScreenLayerHandler)

 public:
  void PostInitialize() override;
  void Activate(u32 flags) override;
  void Deactivated() override;
  void Destroy() override;
  void SetMovie(cGUIRVMovie* movie) override;
  void ChangeBGState(s32 state) override;
  void SetResolution() override;

  const cGUIRVMovieNodeOwner& GetBackgroundNode() const { return m_Background; }

 protected:
  void ComponentPaths(Rv::String& title, Rv::String& home, Rv::String& back) const override;

 private:
  void ReleaseSkinLayer();

  cGUIRVMovieNodeOwner m_Background;
  s32 m_DJBGState = 0;
};

class cTabletQB3ScreenLayerHandler : public cTabletScreenLayerHandler {
  GUI_CLASS(cTabletQB3ScreenLayerHandler, cTabletScreenLayerHandler)

 public:
  static constexpr f32 kSettled = 0.001f;

  void Update(f32 dt) override;

  f32 GetTiltX() const { return m_TiltX; }
  f32 GetTiltY() const { return m_TiltY; }

  // Where the tilt comes from (the controller's by default).
  using tTiltSource = void (*)(f32& x, f32& y);
  static void SetTiltSource(tTiltSource source);

 protected:
  void ComponentPaths(Rv::String& title, Rv::String& home, Rv::String& back) const override;

 private:
  f32 m_TiltX = 0;
  f32 m_TiltY = 0;
};
