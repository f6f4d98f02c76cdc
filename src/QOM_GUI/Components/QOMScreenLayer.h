#pragma once
// cQOMScreenLayer: a screen collection made into a complete menu page. It
// owns the page's background movie (one for landscape and one for portrait
// when the layer follows the device's rotation), the camera taken from that
// movie ("Cam_GUI" unless Camera names another), a group of layer-wide
// components (title, home and back buttons), a touch handler, and a layer
// handler (cQOMScreenLayerHandler) that builds those components and turns
// every screen entry of the layer's configuration into a screen:
//
//   MainMenu = { Class = cQOMScreenLayer Priority = 10 RenderToPrimary = 1
//                SupportOrientationChange = 1
//                LandscapeMovie = "bg_l.cfg" PortraitMovie = "bg_p.cfg"
//                Handler = { Class = cTabletScreenLayerHandler }
//                main = { ... } options = { ... } }   // screen entries
//
// Orientation change, as the GUI root drives it (state in brackets):
// PrepareForOrientationChange (1) -> Process waits for a screen transition
// to end, then deactivates the screen, the components and the handler (2)
// -> once all have finished, Deactivated (3, ready) -> the root rotates and
// calls ChangeOrientation: the movie of the new orientation, the
// components, the handler and the same screen again (0). An Activate while
// the root's change is pending leaves the layer ready (3) until then.
//
// Drawing (the menu's flagged passes): a RenderToPrimary layer draws in
// exactly one pass per frame, the primary pass with the menu scene (flags
// 0x80 and 0x04) before the post effect when glow is off and the one after
// it (0x800 added) when glow is on; a RenderToSecondary layer in the
// secondary pass with its scene (0x100 and 0x08).
//
// Spots: the right-menu spot, the information-pane spot and the screen
// spot are each held by at most one owner (LockScreen(a) true, then
// LockScreen(b) false until UnlockScreen(a)).
//
// Bad configuration: a layer without Handler, or one that follows
// rotation and can load neither LandscapeMovie nor PortraitMovie, is
// refused with a message naming it (it stays inactive, the other layers
// run); when only one of the two loads, it serves both orientations (with
// a log line). A missing or non-camera Camera space is logged once; the
// scene's camera is then left as it is.
#include "GUI/GUIComponent.h"
#include "GUI/GUIScreenCollection.h"
#include "GUI/GUITouchHandler.h"
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"
#include "QOM_GUI/Components/QOMRenderCamera.h"

#include "rv/Config.h"
#include "rv/EmbeddedString.h"
#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cConfigSerializer;
class cGraphicsLib;
class cGUIRVMovie;
class cQOMScreenLayer;

namespace GUI {
struct sButtonEventData;
struct sGestureData;
struct sTouchEventData;
}  // namespace GUI

namespace Rv {
class LoadRepository;
namespace Fp {
class Space;
}
}  // namespace Rv

// The pluggable logic of a screen layer: the layer-wide components, the
// screens made from the layer's screen entries, and the page's own input.
class cQOMScreenLayerHandler {
  GUI_ABSTRACT_ROOT_CLASS(cQOMScreenLayerHandler)

 public:
  virtual ~cQOMScreenLayerHandler() = default;
  virtual void Initialize(Rv::LoadRepository&, cGraphicsLib*) {}
  virtual void PostInitialize() {}
  virtual void Activate(u32 /*flags*/) {}
  virtual void Deactivate(u32 /*flags*/) {}
  virtual void Deactivated() {}
  virtual void Destroy() {}
  virtual void Update(f32 /*dt*/) {}
  virtual bool OnButtonEvent(GUI::sButtonEventData&) { return false; }
  virtual bool OnTouchEvent(GUI::sTouchEventData&) { return false; }
  virtual void OnGestureEvent(GUI::sGestureData&) {}
  // The background movie now shown (the movie of the new orientation).
  virtual void SetMovie(cGUIRVMovie*) {}
  // One screen entry of the layer's configuration: the handler makes the
  // screen and adds it to the layer (AddScreen).
  virtual void CreateScreen(const Rv::ConfigNode& entry, cConfigSerializer* serializer) = 0;
  virtual void SetResolution() {}

  // Remembers the layer, its component group and its touch handler.
  void SetLayer(cQOMScreenLayer* layer);
  cQOMScreenLayer* GetLayer() const { return m_Layer; }
  GUI::cGUIComponentGroup* GetComponentGroup() const { return m_Group; }
  GUI::cGUITouchHandler* GetTouchHandler() const { return m_TouchHandler; }

 protected:
  cQOMScreenLayer* m_Layer = nullptr;
  GUI::cGUIComponentGroup* m_Group = nullptr;
  GUI::cGUITouchHandler* m_TouchHandler = nullptr;
};

class cQOMScreenLayer : public GUI::cGUIScreenCollection,
                        public cQOMScreenLayerInterface,
                        public tQOMGUIFlaggedRenderable<cQOMScreenLayer> {
  GUI_CLASS(cQOMScreenLayer, GUI::cGUIScreenCollection)

 public:
  enum eOrientationState : u8 { kRunning = 0, kChangeRequested = 1, kWaitingForScreen = 2, kReady = 3 };
  // The activation flags when none are kept.
  static constexpr u32 kNoActivation = 255;
  static constexpr s32 kCameraNameCapacity = 64;

  cQOMScreenLayer();
  // Deletes the handler.
  ~cQOMScreenLayer() override;

  // A sub-configuration is a screen entry for the handler's CreateScreen.
  void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer* serializer) override;
  void Destroy() override;
  void Initialize(Rv::LoadRepository& load, cGraphicsLib* lib) override;
  void PostInitialize() override;
  void Process(f32 dt) override;
  bool IsActive() const override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override;
  bool IsReadyForOrientationChange() const override { return m_OrientationState == kReady; }
  void BeReadyForOrientationChangeNow() override;
  void ChangeOrientation(s32 orientation) override;
  void OnResolutionChanged() override;

  // Enters the named screen as the entry point (the collection's Activate)
  // after the background, the components and the handler are ready.
  void Activate(const Rv::PureString& name, u32 flags) override;
  // Ends the screens, the components and the handler; keeps the current
  // screen and the history (ChangeOrientation enters the same screen).
  void Deactivated() override;

  // cQOMScreenLayerInterface: the collection's scene becomes the menu's.
  void SetOwner(cQOMMenuObject* owner) override;
  void SetResolution() override {}
  bool IsMainScreenLayer() const override { return true; }
  Rv::Fp::Space* Get3DCameraSpace() const override { return m_3DCameraSpace; }
  // The flagged pass (tQOMGUIFlaggedRenderable).
  void OnRender(s32 flags);

  bool LockRightMenuSpot(const void* owner) { return Lock(m_RightMenuSpot, owner); }
  bool LockInfoPaneSpot(const void* owner) { return Lock(m_InfoPaneSpot, owner); }
  bool LockScreen(const void* owner) { return Lock(m_ScreenSpot, owner); }
  void UnlockRightMenuSpot(const void* owner) { Unlock(m_RightMenuSpot, owner); }
  void UnlockInfoPaneSpot(const void* owner) { Unlock(m_InfoPaneSpot, owner); }
  void UnlockScreen(const void* owner) { Unlock(m_ScreenSpot, owner); }

  // The property setters: the handler (owned from now on; SetLayer), the
  // navigator, and the movies made from their file names.
  void SetHandler(cQOMScreenLayerHandler* handler);
  void SetNavigationInterface(GUI::cGUIScreenCollectionNavigationInterface* navigator);
  void SetLandscapeMovie(const Rv::PureString& file);
  void SetPortraitMovie(const Rv::PureString& file);
  void SetBackgroundMovie(const Rv::PureString& file);

  cQOMScreenLayerHandler* GetHandler() const { return m_Handler; }
  GUI::cGUIComponentGroup& GetComponentGroup() { return m_ComponentGroup; }
  GUI::cGUITouchHandler& GetTouchHandler() { return m_TouchHandler; }
  cGUIRVMovie* GetBackgroundMovie() const { return m_BackgroundMovie.get(); }
  cGUIRVMovie* GetLandscapeMovie() const { return m_LandscapeMovie.get(); }
  cGUIRVMovie* GetPortraitMovie() const { return m_PortraitMovie.get(); }
  eOrientationState GetOrientationState() const { return eOrientationState(m_OrientationState); }
  s32 GetLayerOrientation() const { return m_Orientation; }
  u32 GetActivationFlags() const { return m_ActivationFlags; }
  bool IsPauseMenu() const { return m_PauseMenu; }
  // Initialize found the configuration unusable: the layer stays inactive.
  bool IsRefused() const { return m_Refused; }
  cQOMRenderCamera& GetRenderCamera() { return m_RenderCamera; }

  GUI_MEMBER(bool, SupportOrientationChange, false)
  GUI_MEMBER(bool, PauseMenu, false)
  GUI_MEMBER(bool, NewCameraSettings, false)
  GUI_MEMBER(bool, RenderToPrimary, false)
  GUI_MEMBER(bool, RenderToSecondary, false)
  Rv::EmbeddedString<kCameraNameCapacity> m_Camera;

 private:
  static bool Lock(const void*& spot, const void* owner);
  static void Unlock(const void*& spot, const void* owner);
  void FreeSpots();
  // Refuses the layer with the message (naming the layer).
  void Refuse(const char* why);
  bool InitializeMovies(Rv::LoadRepository& load, cGraphicsLib* lib);
  void SetupBackgroundMovie();
  void SetupCamera();
  void ChangeBackgroundOrientation();
  void ShowBackground();
  void ShowCursor();
  void HideCursor();

  Rv::SharedPointer<cGUIRVMovie> m_LandscapeMovie;
  Rv::SharedPointer<cGUIRVMovie> m_PortraitMovie;
  Rv::SharedPointer<cGUIRVMovie> m_BackgroundMovie;
  GUI::cGUIComponentGroup m_ComponentGroup;
  GUI::cGUITouchHandler m_TouchHandler;
  const void* m_RightMenuSpot = nullptr;
  const void* m_InfoPaneSpot = nullptr;
  const void* m_ScreenSpot = nullptr;
  cQOMScreenLayerHandler* m_Handler = nullptr;
  u8 m_OrientationState = kRunning;
  s32 m_Orientation = 0;
  bool m_CursorShown = false;
  u32 m_ActivationFlags = kNoActivation;
  cQOMRenderCamera m_RenderCamera;
  Rv::Fp::Space* m_3DCameraSpace = nullptr;
  bool m_Refused = false;
  bool m_Initialized = false;
  bool m_CameraReported = false;
};
