#include "support/GuiRig.h"

#include "Game/PlatformFunctions.h"
#include "GUI/RTISystem/RTIProperties.h"
#include "rv/ApplicationState.h"
#include "rv/ErrorHandler.h"
#include "rv/FileSystem.h"
#include "rv/graphics/GlFunctions.h"
#include "rv/SysError.h"
#include "platform/OffscreenTarget.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <SDL.h>

GUI_REGISTER(rvtest::GuiQuietLayer, "cGuiQuietLayer") {}

GUI_REGISTER(rvtest::GuiRigLayer, "cGuiRigLayer") {
  GUI_PROP(Active);
  GUI_PROP(HandleInput);
  GUI_PROP(TakesButtons);
  GUI_PROP(TakesTouches);
  GUI_PROP(ConsumesGestures);
  GUI_PROP(Ready);
  GUI_PROP(FailsToLoad);
}

namespace rvtest {

// Keeps two records: the layer's own list, which goes when the layer does, and the shared journal,
// which outlives it and shows the order across layers. A layer named "a" adds "a:Upload" to the
// journal and "Upload" to its own list.
void GuiRigLayer::note(const char* call) {
  calls.emplace_back(call);
  if (journal) journal->push_back(std::string(GetLayerName().data(), size_t(GetLayerName().length())) + ":" + call);
}

void GuiRigLayer::Initialize(Rv::LoadRepository&, cGraphicsLib*) {
  // Noted before the failure is raised, so the record has the call however the error handler ends
  // it.
  note("Initialize");
  if (m_FailsToLoad) {
    Rv::defaultInputStreamErrorHandler->fail(Rv::SysError(Rv::SysError::CorruptData, 0), Rv::PureString("rig layer"));
  }
}

bool GuiRigLayer::OnButtonEvent(GUI::sButtonEventData& event) {
  buttons.push_back(Button{event, GUI::gGUI.GetInput().GetRunningTime()});
  return m_TakesButtons;
}

bool GuiRigLayer::OnTouchEvent(GUI::sTouchEventData& event) {
  touches.push_back(event);
  return m_TakesTouches;
}

void GuiRigLayer::OnGestureEvent(GUI::sGestureData& event) {
  // The copy is taken before the consumed flag is set below, so the record shows the flags as they
  // arrived.
  gestures.push_back(event);
  if (m_ConsumesGestures) event.m_Flags |= GUI::sGestureData::kConsumed;
}

// Orientation 0 is noted as "Change0" and any other value as "Change1".
void GuiRigLayer::ChangeOrientation(s32 orientation) {
  note(orientation == 0 ? "Change0" : "Change1");
}

GuiRig::Holder::~Holder() {
  if (GuiRigLayer::journal) GuiRigLayer::journal->push_back("holder:deleted");
}

void GuiRig::Holder::PreDestroy() {
  GuiParamHolderDouble::PreDestroy();
  if (GuiRigLayer::journal) GuiRigLayer::journal->push_back("holder:PreDestroy");
}

// While following, the answer is the global that the constructor sets and a window resize updates
// in frame; otherwise it is the field the test sets.
s32 GuiRig::Holder::GetOrientation() const { return followWindow ? iOSOrientation : orientation; }

// Stops at the first context that will not open and leaves the reason in m_error, so a test has to
// look at error() before it uses the rig. The holder is a raw pointer because its ownership moves
// to the root in initialize.
GuiRig::GuiRig(const Options& options)
    : m_display(Rv::DisplayConfig{options.width, options.height}), m_holder(new Holder) {
  Rv::Platform::HeadlessGlConfig surface;
  if (options.sizedSurface) {
    surface.width = options.width;
    surface.height = options.height;
  }
  if (!m_gl.open(surface)) {
    m_error = m_gl.error();
    return;
  }
  m_context = std::make_unique<Rv::GraphicsContext>(m_display, m_gl, options.gl ? *options.gl : Rv::glFunctions());
  m_graphics = std::make_unique<Rv::Graphics>(*m_context);
  m_uploads.addGraphicsContext(*m_context);
  m_savedFileSystem = Rv::fileSystem;
  Rv::fileSystem = &m_files;
  m_holder->displayWidth = options.width;
  m_holder->displayHeight = options.height;
  m_holder->context = m_context.get();
  m_holder->graphics = m_graphics.get();
  m_holder->loadRepository = &m_loads;
  m_holder->uploadRepository = &m_uploads;
  m_savedSource = Rv::gamepadSource;
  Rv::gamepadSource = &m_source;
  m_savedTouches = eaglTouches;
  eaglTouches = &m_touches;
  m_touches.reserve(Rv::Gamepad::kMaxTouches);
  // 1280 x 720 gives 0 and 720 x 1280 gives 1; a square counts as landscape, as it does in
  // turnWindow.
  iOSOrientation = options.width >= options.height ? 0 : 1;
  if (options.window) {
    Rv::Platform::WindowConfig config;
    config.title = "gui";
    config.width = options.width;
    config.height = options.height;
    config.hidden = true;
    config.videoDriver = "offscreen";
    config.vsync = false;
    if (!m_window.open(config)) {
      m_error = m_window.error();
      return;
    }
    m_window.setControlListener(&m_controls);
    // Set before the listener is installed, since onTouch reads the window's size through this
    // pointer.
    m_windowTouches.rig = this;
    m_window.setInputListener(&m_windowTouches);
    // The GUI draws on the headless context.
    m_gl.makeCurrent();
  }
}

GuiRig::~GuiRig() {
  // The journal belongs to the test, which may have let it go.
  GuiRigLayer::journal = nullptr;
  // The root goes first, while the holder's graphics, repositories and files still exist: they are
  // members, destroyed after this body ends. With the journal already cleared, calls made during
  // this shutdown are not journalled.
  GUI::gGUI.Shutdown();
  // The rig deletes the holder only when initialize never gave it to the root.
  if (!m_holderGiven) delete m_holder;
  // The view's surface is freed on the window's context (it makes it
  // current itself).
  delete m_view;
  m_view = nullptr;
  if (m_pad) {
    SDL_JoystickClose(m_pad);
    SDL_JoystickDetachVirtual(m_padIndex);
  }
  m_window.close();
  Rv::gamepadSource = m_savedSource;
  eaglTouches = m_savedTouches;
  // Clears held buttons and touches so that they do not leak into the next test.
  Rv::gamepads = Rv::Gamepad();
  if (m_savedFileSystem) Rv::fileSystem = m_savedFileSystem;
}

void GuiRig::addFile(const std::string& path, const std::string& text) {
  // The map owns the bytes handed to the file system, and its nodes do not move when other files
  // are added.
  std::string& stored = m_fileData[path];
  stored = text;
  m_files.addFile(Rv::PureString(path.data(), s32(path.size())), stored.data(), s32(stored.size()));
}

void GuiRig::removeFile(const std::string& path) {
  // Unregistered first, so the file system never lists a file whose bytes are already gone.
  m_files.removeFile(Rv::PureString(path.data(), s32(path.size())));
  m_fileData.erase(path);
}

void GuiRig::initialize() {
  m_holderGiven = true;
  GUI::gGUI.Initialize(m_holder);
}

void GuiRig::frame(f32 dt) {
  if (m_window.isOpen()) {
    const Rv::Platform::WindowEvents events = m_window.pollEvents();
    if (events.resized) {
      const Rv::Platform::Size size = m_window.drawableSize();
      updateOrientation(size.width, size.height);
      m_holder->displayWidth = size.width;
      m_holder->displayHeight = size.height;
    }
    m_controls.publish(m_source);
    m_gl.makeCurrent();
  } else {
    m_source = m_injected;
  }
  // The gamepad is read before the root runs, so input set before a frame is seen in that same
  // frame.
  Rv::Gamepad::processAll(dt);
  // The default step of 1/64 is exact in binary, so 64 default frames add up to exactly 1.0.
  m_time += f64(dt);
  GUI::gGUI.Process(dt);
  GUI::gGUI.PreRender();
}

void GuiRig::frames(s32 n, f32 dt) {
  for (s32 i = 0; i < n; ++i) frame(dt);
}

s32 GuiRig::touchDown(f32 x, f32 y) {
  const s32 id = globalTouchId++;
  // The first field is the id plus one, so it is 1, not 0, for id 0.
  m_touches.add(Rv::EAGLTouch{u64(id) + 1, id, x, y});
  return id;
}

void GuiRig::touchMove(s32 id, f32 x, f32 y) {
  for (Rv::EAGLTouch& touch : m_touches) {
    if (touch.id == id) {
      touch.x = x;
      touch.y = y;
    }
  }
}

void GuiRig::touchUp(s32 id) {
  for (s32 i = 0; i < m_touches.count(); ++i) {
    if (m_touches[i].id == id) {
      m_touches.removeAt(i);
      return;
    }
  }
}

void GuiRig::pushKey(s32 scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.scancode = SDL_Scancode(scancode);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&event);
}

void GuiRig::resizeWindow(s32 width, s32 height) {
  // SDL_GL_GetCurrentWindow below finds the window through the current context, so the window's
  // has to be current first; the headless one is put back afterwards for drawing.
  if (!m_window.makeCurrent()) return;
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), width, height);
  m_gl.makeCurrent();
}

bool GuiRig::attachVirtualPad() {
  // The hidden window never has the focus, without which SDL drops
  // controller events.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "rig pad";
  m_padIndex = SDL_JoystickAttachVirtualEx(&desc);
  if (m_padIndex < 0) return false;
  m_pad = SDL_JoystickOpen(m_padIndex);
  return m_pad != nullptr;
}

void GuiRig::padButton(s32 button, bool down) {
  if (m_pad) SDL_JoystickSetVirtualButton(m_pad, button, down ? 1 : 0);
}

// Follows one touch at a time: a second Began lifts the first, and any phase other than those
// listed lifts the touch and forgets it. In a 160 x 90 window a touch at (40, 45) becomes (0.25,
// 0.5); a size of zero gives 0 instead of a division by zero.
void GuiRig::WindowTouches::onTouch(const Rv::Platform::Touch& touch) {
  const Rv::Platform::Size size = rig->m_window.drawableSize();
  const f32 x = size.width > 0 ? touch.x / f32(size.width) : 0;
  const f32 y = size.height > 0 ? touch.y / f32(size.height) : 0;
  switch (touch.phase) {
    case Rv::Platform::TouchPhase::Began:
      if (id >= 0) rig->touchUp(id);
      id = rig->touchDown(x, y);
      break;
    case Rv::Platform::TouchPhase::Moved:
    case Rv::Platform::TouchPhase::Stationary:
      if (id >= 0) rig->touchMove(id, x, y);
      break;
    default:
      if (id >= 0) rig->touchUp(id);
      id = -1;
      break;
  }
}

void GuiRig::padAxis(s32 axis, f32 value) {
  // Expects -1 to 1. The cast drops the fraction: 0.5 gives 16383, and -1 gives -32767.
  if (m_pad) SDL_JoystickSetVirtualAxis(m_pad, axis, Sint16(value * 32767.0f));
}

bool GuiRig::attachView() {
  if (!m_view) m_view = EAGLView::initWithFrame(m_window, Rv::glFunctions());
  // The view follows the window's size as the game's does (its touches
  // are fractions of the window's current size, also after a turn).
  if (m_view) m_view->setAutoresizesEAGLSurface(true);
  // The GUI draws on the headless context.
  m_gl.makeCurrent();
  return m_view != nullptr;
}

void GuiRig::pushMouseButton(s32 x, s32 y, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void GuiRig::pushMouseMotion(s32 x, s32 y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  // The motion carries the left button as held, which makes it a drag.
  event.motion.state = SDL_BUTTON_LMASK;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

void GuiRig::pushFinger(FingerPhase phase, f32 x, f32 y, s64 finger) {
  SDL_Event event{};
  event.type = phase == kFingerDown ? SDL_FINGERDOWN : phase == kFingerUp ? SDL_FINGERUP : SDL_FINGERMOTION;
  event.tfinger.touchId = 1;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  event.tfinger.pressure = phase == kFingerUp ? 0.0f : 1.0f;
  SDL_PushEvent(&event);
}

// Leaves the holder following the window after it returns.
bool GuiRig::turnWindow(s32 width, s32 height, s32 maxFrames) {
  orientationFromWindow(true);
  resizeWindow(width, height);
  const s32 wanted = height > width ? 1 : 0;
  for (s32 i = 0; i < maxFrames; ++i) {
    frame();
    // The root alone is not enough: it may already have the wanted orientation while the holder
    // still reports another, or be in the middle of a change.
    if (GUI::gGUI.GetOrientation() == wanted && m_holder->GetOrientation() == wanted &&
        !GUI::gGUI.IsOrientationChangePending()) {
      return true;
    }
  }
  return false;
}

std::vector<u8> GuiRig::captureFrame(s32 width, s32 height, const std::function<void()>& draw) {
  m_gl.makeCurrent();
  Rv::Platform::OffscreenTarget target;
  if (!target.create(width, height)) {
    ADD_FAILURE() << "no " << width << " x " << height << " frame buffer";
    return {};
  }
  // Remembered here and put back after the unlock, so a capture leaves the active graphics as it
  // found them.
  Rv::Graphics* active = Rv::Graphics::m_activeGraphics;
  m_graphics->lock();
  m_context->setBackFrameBuffer();
  // Bound after the back frame buffer is set, so that drawing lands in the target.
  target.bind();
  m_graphics->setViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (draw) draw();
  // An OpenGL error skips the read, which leaves pixels empty and fails the test below; a failed
  // read ends the same way, with error 0 in the message.
  const GLenum error = glGetError();
  Rv::DynamicArray<u8> read;
  std::vector<u8> pixels;
  if (error == GL_NO_ERROR && target.readPixels(read)) pixels.assign(read.items(), read.items() + read.count());
  m_graphics->unlock();
  Rv::Graphics::m_activeGraphics = active;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  target.destroy();
  if (pixels.empty()) ADD_FAILURE() << "the captured frame cannot be read (OpenGL error " << error << ")";
  return pixels;
}

// Null both for an unknown name and for a layer of another class. The shared pointer is dropped on
// return, so the result does not keep the layer alive.
GuiRigLayer* GuiRig::layer(const std::string& name) const {
  Rv::SharedPointer<GUI::cGUILayer> found =
      GUI::gGUI.GetGUILayerByName(Rv::PureString(name.data(), s32(name.size())));
  return dynamic_cast<GuiRigLayer*>(found.get());
}

}  // namespace rvtest
