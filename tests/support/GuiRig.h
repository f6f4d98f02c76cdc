#pragma once
// The GUI tests' rig: the GUI root (GUI::gGUI) on a headless context over a
// memory file system, stepped frame by frame at a fixed frame time, with
// the player's input injected: gamepad words, sticks and touches (as the
// rendering view publishes them, in fractions of the surface). With
// Options::window it also opens an SDL window on the offscreen video
// driver whose events go through the shell's controls (Game::ControlState)
// into the gamepad, so that injected SDL key and controller events reach
// the GUI as a player's do; a resize of that window sets the orientation
// as the application does. With attachView the window also gets the
// application's view (EAGLView), so that injected SDL mouse events reach
// the GUI as touches, as the player's mouse does.
//
//   rvtest::GuiRig rig;
//   rig.addFile("gui/preinit.cfg", "Layers = { a = { Class = cGuiRigLayer } }");
//   rig.initialize();
//   rig.setButtons(0x1);
//   rig.frame();
//   auto* a = rig.layer("a");   // its calls and events are recorded
//
// What the screen suites drive on it (a window rig, attachView for the
// touches): keys (pushKey), controller buttons (attachVirtualPad,
// padButton), the mouse (pushMouseButton) and fingers (pushFinger) as SDL
// events in the real event queue; both orientations by resizing the window
// (turnWindow: a portrait window and its landscape resize, stepped until
// the root has turned); and frames read back with glReadPixels
// (captureFrame) for support/GoldenImage.h. The GUI draws on the headless
// EGL context in every case, so a window rig and a headless one capture
// the same frame. The screens' own part (layers from configuration texts,
// per-frame records) is support/GuiScreenRig.h.
//
//   rvtest::GuiRig rig({.width = 90, .height = 160, .window = true});
//   rig.attachView();
//   rig.turnWindow(160, 90);                        // landscape, turned
//   rig.pushFinger(rvtest::GuiRig::kFingerDown, 0.5f, 0.5f);  rig.frame();
//   auto rgba = rig.captureFrame(160, 90, [&] { ...draw... });
//
// GuiRigLayer ("cGuiRigLayer") records its calls (into the rig's journal,
// as "name:Call") and events; switches make it inactive, deaf, a taker of
// buttons or touches, never ready for an orientation change, or a layer
// whose loading fails.
#include "GUI/GUI.h"
#include "GUI/GUIInputEvents.h"
#include "GUI/GUILayer.h"

#include "Game/Controls.h"
#include "platform/HeadlessGlContext.h"
#include "platform/WindowGlContext.h"
#include "rv/DynamicArray.h"
#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/Gamepad.h"
#include "rv/graphics/Graphics.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/LoadRepository.h"
#include "rv/SimpleMemoryFileSystem.h"
#include "rv/UploadRepository.h"
#include "support/GuiParamHolderDouble.h"
#include "support/GuiQuietLayer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct _SDL_Joystick;

namespace rvtest {

class GuiRigLayer : public GUI::cGUILayer {
  GUI_CLASS(GuiRigLayer, GUI::cGUILayer)

 public:
  struct Button {
    GUI::sButtonEventData event;
    f64 time;  // the GUI input's running time
  };

  ~GuiRigLayer() override { note("deleted"); }
  void Destroy() override { note("Destroy"); }
  void Initialize(Rv::LoadRepository&, cGraphicsLib*) override;
  void Upload(Rv::UploadRepository&) override { note("Upload"); }
  void PostInitialize() override { note("PostInitialize"); }
  void Process(f32) override { note("Process"); }
  void PreRender() override { note("PreRender"); }
  bool IsActive() const override { return m_Active; }
  bool HandleInput() const override { return m_HandleInput; }
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  bool OnTouchEvent(GUI::sTouchEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& event) override;
  void PrepareForOrientationChange() override { note("Prepare"); }
  bool IsReadyForOrientationChange() const override { return m_Ready; }
  void BeReadyForOrientationChangeNow() override { note("ReadyNow"); }
  void ChangeOrientation(s32 orientation) override;
  void OnResolutionChanged() override { note("Resolution"); }

  GUI_MEMBER(bool, Active, true)
  GUI_MEMBER(bool, HandleInput, true)
  GUI_MEMBER(bool, TakesButtons, false)
  GUI_MEMBER(bool, TakesTouches, false)
  GUI_MEMBER(bool, ConsumesGestures, false)
  GUI_MEMBER(bool, Ready, true)
  GUI_MEMBER(bool, FailsToLoad, false)

  std::vector<Button> buttons;
  std::vector<GUI::sTouchEventData> touches;
  std::vector<GUI::sGestureData> gestures;
  std::vector<std::string> calls;

  // Where every rig layer notes its calls too (null: nowhere).
  static inline std::vector<std::string>* journal = nullptr;

 private:
  void note(const char* call);
};

class GuiRig {
 public:
  struct Options {
    s32 width = 1280;
    s32 height = 720;
    bool window = false;  // an SDL window on the offscreen driver
    // The headless surface is width x height too (else 64 x 64), for
    // frames of that size.
    bool sizedSurface = false;
    // The OpenGL table of the context (null: the system's), e.g. a
    // GlCallRecorder's that outlives the rig.
    const Rv::GlFunctions* gl = nullptr;
  };
  static constexpr f32 kFrameTime = 1.0f / 64.0f;

  GuiRig() : GuiRig(Options()) {}
  explicit GuiRig(const Options& options);
  // Shuts the root down and puts back what the rig replaced.
  ~GuiRig();
  GuiRig(const GuiRig&) = delete;
  GuiRig& operator=(const GuiRig&) = delete;

  // Empty when the context (and the window, if asked for) opened.
  const std::string& error() const { return m_error; }

  // The holder the root is initialised with (owned by the root from then
  // on; valid until the rig goes).
  GuiParamHolderDouble& holder() { return *m_holder; }
  // A file of the rig's file system (the global one while the rig lives).
  void addFile(const std::string& path, const std::string& text);
  void removeFile(const std::string& path);
  // GUI::gGUI.Initialize with the holder.
  void initialize();

  // One frame: window events, controls and injected input into the
  // gamepad, then the root's Process and PreRender.
  void frame(f32 dt = kFrameTime);
  void frames(s32 n, f32 dt = kFrameTime);
  // The sum of the frame times so far.
  f64 time() const { return m_time; }

  // Injected input, held until changed. Buttons and sticks are ignored
  // while a window is open (its controls publish them).
  void setButtons(u32 buttons) { m_injected.buttons = buttons; }
  void setStick(s32 axis, f32 value) { m_injected.sticks[axis] = value; }
  // Touches in fractions of the surface; down gives the touch a new id
  // (as the view does), which it returns.
  s32 touchDown(f32 x, f32 y);
  void touchMove(s32 id, f32 x, f32 y);
  void touchUp(s32 id);
  // The raw list the gamepad reads (ids may be set by hand).
  Rv::DynamicArray<Rv::EAGLTouch>& touchList() { return m_touches; }

  // The window (Options::window).
  Rv::Platform::WindowGlContext& window() { return m_window; }
  Game::ControlState& controls() { return m_controls; }
  void pushKey(s32 scancode, bool down);
  // Resizes the window (its resize event is taken in the next frame).
  void resizeWindow(s32 width, s32 height);
  // The holder's orientation follows the window's shape (as the game's).
  void orientationFromWindow(bool follow) { m_holder->followWindow = follow; }
  // A virtual game controller (SDL_JoystickAttachVirtual); false when
  // SDL refuses it.
  bool attachVirtualPad();
  void padButton(s32 button, bool down);
  void padAxis(s32 axis, f32 value);
  // The window's view, its input listener as in the application: from
  // then on the touches the GUI sees are the view's (the window's mouse
  // and fingers), not the injected ones. False when it cannot be made.
  // Without it the window's mouse is a touch of the rig's list
  // (Options::window).
  bool attachView();
  // The left mouse button down or up, or the mouse moved, at the window
  // point (x, y) (taken in the next frame; one event a frame keeps every
  // step visible to the GUI).
  void pushMouseButton(s32 x, s32 y, bool down);
  void pushMouseMotion(s32 x, s32 y);
  // A finger of the window's touch device at (x, y) in fractions of the
  // window (taken in the next frame; with attachView it reaches the GUI
  // as a touch, as a player's finger does).
  enum FingerPhase : s32 { kFingerDown = 0, kFingerMove = 1, kFingerUp = 2 };
  void pushFinger(FingerPhase phase, f32 x, f32 y, s64 finger = 1);
  // Resizes the window to width x height with the holder following its
  // shape, and steps frames until the root has turned to it (portrait when
  // taller than wide) and no change is pending; false when that has not
  // happened within maxFrames.
  bool turnWindow(s32 width, s32 height, s32 maxFrames = 256);

  // One frame drawn by draw into a width x height frame buffer of the
  // headless context (cleared to opaque black, bound with its viewport),
  // read back with glReadPixels top row first, as matchesGolden takes it.
  // The graphics are locked around draw. Empty (the test failed) when the
  // frame buffer cannot be made or OpenGL reports an error.
  std::vector<u8> captureFrame(s32 width, s32 height, const std::function<void()>& draw);

  // The root's layer of that name as a rig layer (null when none is).
  GuiRigLayer* layer(const std::string& name) const;

 private:
  struct Holder final : GuiParamHolderDouble {
    ~Holder() override;
    void PreDestroy() override;
    s32 GetOrientation() const override;
    bool followWindow = false;
  };

  // The window's touches into the rig's list, in fractions of its size.
  struct WindowTouches final : Rv::Platform::InputListener {
    void onTouch(const Rv::Platform::Touch& touch) override;
    void onAcceleration(const Rv::Platform::Acceleration&) override {}
    void onResize() override {}
    GuiRig* rig = nullptr;
    s32 id = -1;
  };

  std::string m_error;
  Rv::Platform::HeadlessGlContext m_gl;
  Rv::Display m_display;
  std::unique_ptr<Rv::GraphicsContext> m_context;
  std::unique_ptr<Rv::Graphics> m_graphics;
  Rv::LoadRepository m_loads;
  Rv::UploadRepository m_uploads;
  Rv::SimpleMemoryFileSystem m_files;
  std::map<std::string, std::string> m_fileData;
  Rv::FileSystem* m_savedFileSystem = nullptr;
  Holder* m_holder;
  bool m_holderGiven = false;
  Rv::GamepadSource m_injected;
  Rv::GamepadSource m_source;
  Rv::GamepadSource* m_savedSource = nullptr;
  Rv::DynamicArray<Rv::EAGLTouch> m_touches;
  Rv::DynamicArray<Rv::EAGLTouch>* m_savedTouches = nullptr;
  Rv::Platform::WindowGlContext m_window;
  Game::ControlState m_controls;
  EAGLView* m_view = nullptr;
  WindowTouches m_windowTouches;
  _SDL_Joystick* m_pad = nullptr;
  s32 m_padIndex = -1;
  f64 m_time = 0;
};

}  // namespace rvtest
