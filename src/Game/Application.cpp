#include "Game/Application.h"

#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/GameLog.h"
#include "Game/InitAppObject.h"
#include "Game/PlatformFunctions.h"
#include "Game/SfxManager.h"
#include "Game/Services.h"

#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/Time.h"

#include <SDL.h>

#include <cstdlib>

namespace Game {

namespace {

// The device's screen in pixels, portrait.
constexpr s32 kPhoneSize[2] = {640, 1136};
constexpr s32 kTabletSize[2] = {768, 1024};
// The window of a phone or tablet on a desktop screen, in screen units.
constexpr s32 kPhoneWindow[2] = {450, 800};
constexpr s32 kTabletWindow[2] = {768, 1024};

constexpr u64 kScriptTouchHandle = 1;

}  // namespace

Application::Application() = default;

Application::~Application() {
  if (m_launched) terminate();
  controller.setVibrationSink(nullptr);
}

int Application::run(const Options& options) {
  if (options.headless) {
    if (!launchHeadless(options)) {
      std::fprintf(stderr, "pinball: %s\n", m_error.c_str());
      return m_error.find("bad input line") != std::string::npos ? kExitUsage : kExitFailed;
    }
    return runHeadless(options);
  }
  if (!launchWindowed(options)) {
    std::fprintf(stderr, "pinball: %s\n", m_error.c_str());
    return kExitFailed;
  }
  while (windowFrame()) {
  }
  return terminate();
}

bool Application::launch(Rv::Platform::GlContext& window, const Options& options) {
  Rv::graphicsServices = &Rv::graphicsServices_rendering;
  applePlatform = options.tablet ? 0 : 1;
  services.online->resetOrientationSetting();
  Rv::gWindow = &window;
  const Rv::Platform::Size size = window.drawableSize();
  updateOrientation(size.width, size.height);
  InitAppObject::resetDirectStart();
  InitAppObject::setDirectStartTable(options.table);
  setDebugKeyControls(options.debugKeys ? &m_controls : nullptr);
  Rv::gamepadSource = &m_source;
  Rv::initialize(size.width, size.height);
  m_launched = true;
  if (!displayManager.context() || !displayManager.context()->view()) {
    m_error = "cannot make the display's frame buffer";
    return false;
  }
  displayManager.context()->view()->setAutoresizesEAGLSurface(true);
  services.online->initRanking();
  const char* key = std::getenv("PINBALL_ANALYTICS_KEY");
  services.online->startAnalytics(Rv::PureString(key ? key : ""));
  m_timer = FrameTimer();
  m_ticks = 0;
  m_tickSourcesMade = 0;
  m_tickSource = false;
  startTickSource();
  return true;
}

bool Application::launchWindowed(const Options& options, const char* videoDriver, bool hidden) {
  Rv::Platform::WindowConfig config;
  config.title = "Pinball";
  const s32* window = options.tablet ? kTabletWindow : kPhoneWindow;
  config.width = options.width > 0 ? options.width : window[0];
  config.height = options.height > 0 ? options.height : window[1];
  config.hidden = hidden;
  config.videoDriver = videoDriver;
  // The arrow keys nudge; the left stick does not tilt.
  for (s32& key : config.tiltKeys) key = -1;
  config.stickTilts = false;
  if (!m_window.open(config)) {
    m_error = m_window.error();
    return false;
  }
  m_window.setControlListener(&m_controls);
  controller.setVibrationSink(&m_rumble);
  m_frameLimit = options.frames;
  m_quitPushed = false;
  m_lastFrameEnd = FrameTimer::uptime();
  if (!launch(m_window, options)) return false;
  applyCursor();
  return true;
}

void Application::startTickSource() {
  if (m_tickSource) return;
  m_tickSource = true;
  ++m_tickSourcesMade;
  // However long the game slept, the next frame time is at most the
  // maximum.
}

void Application::handleWindowEvents(const Rv::Platform::WindowEvents& events) {
  if (events.focusLost) {
    m_controls.releaseAll();
    gameFlow.onPauseRequest();
  }
  if (events.hidden && !events.visible) m_tickSource = false;
  if (events.shown && events.visible) startTickSource();
  if (events.resized) {
    const Rv::Platform::Size size = m_window.drawableSize();
    if (size.width > 0 && size.height > 0 && rotate_enabled) {
      updateOrientation(size.width, size.height);
      displayManager.onDisplayResized(size.width, size.height);
    }
  }
}

bool Application::windowFrame() {
  const Rv::Platform::WindowEvents events = m_window.pollEvents();
  if (events.quit) return false;
  handleWindowEvents(events);
  if (!m_tickSource) {
    // Nothing to draw: look for the window's return 50 times a second.
    Rv::sleep(Rv::BigTime::fromSeconds(0.02));
    return true;
  }
  tick(m_timer.measure());
  applyCursor();
  pace();
  if (m_frameLimit >= 0 && m_ticks >= m_frameLimit && !m_quitPushed) {
    // As if the window had been closed.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    m_quitPushed = true;
  }
  return true;
}

void Application::applyControls() {
  m_controls.publish(m_source);
  if (m_controls.takePauseRequest()) gameFlow.onPauseRequest();
  if (m_controls.takeStartRequest()) {
    if (auto* table = dynamic_cast<RestartableFlowObject*>(gameFlow.current())) table->Restart();
  }
}

void Application::tick(float dt) {
  applyControls();
  Rv::step(dt);
  if (Rv::GraphicsContext* context = displayManager.context()) context->swap();
  ++m_ticks;
}

void Application::pace() {
  double refresh = m_window.refreshRate();
  if (refresh <= 0) refresh = 60;
  // A swap that waits for the refresh has used most of the period already.
  const double period = (m_window.vsyncActive() ? 0.95 : 1.0) / refresh;
  const double now = FrameTimer::uptime();
  const double wait = m_lastFrameEnd + period - now;
  if (wait > 0 && wait <= period) {
    Rv::sleep(Rv::BigTime::fromSeconds(wait));
    m_lastFrameEnd += period;
  } else {
    m_lastFrameEnd = now;
  }
}

void Application::applyCursor() {
  const int shown = gApplet.cursorVisible() ? 1 : 0;
  if (shown == m_cursorShown) return;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  m_cursorShown = shown;
}

bool Application::launchHeadless(const Options& options) {
  if (!options.input.empty() && !m_script.load(options.input.c_str())) {
    m_error = options.input + ": " + std::string(m_script.error().data(), std::size_t(m_script.error().length()));
    return false;
  }
  Rv::Platform::HeadlessGlConfig config;
  const s32* device = options.tablet ? kTabletSize : kPhoneSize;
  config.width = options.width > 0 ? options.width : device[0];
  config.height = options.height > 0 ? options.height : device[1];
  if (!m_headless.open(config)) {
    m_error = m_headless.error();
    return false;
  }
  return launch(m_headless, options);
}

int Application::runHeadless(const Options& options) {
  const float dt = clampFrameTime(options.fixedDt);
  const Rv::DynamicArray<InputEvent>& events = m_script.events();
  for (s64 frame = 0; frame < options.frames; ++frame) {
    for (s32 i = 0; i < events.count(); ++i) {
      const InputEvent& event = events[i];
      if (event.frame != frame) continue;
      if (!event.touch) {
        m_controls.setControl(event.control, event.down);
      } else if (Rv::Platform::InputListener* listener = m_headless.inputListener()) {
        listener->onTouch(Rv::Platform::Touch{
            kScriptTouchHandle, event.down ? Rv::Platform::TouchPhase::Began : Rv::Platform::TouchPhase::Ended,
            event.x, event.y});
      }
    }
    waitForLoader();
    tick(dt);
  }
  int code = kExitOk;
  if (!options.screenshot.empty()) {
    EAGLView* view = displayManager.context() ? displayManager.context()->view() : nullptr;
    if (!view || !view->saveScreenshot(options.screenshot.c_str())) {
      std::fprintf(stderr, "pinball: cannot write the screenshot %s\n", options.screenshot.c_str());
      code = kExitFailed;
    }
  }
  if (InitAppObject::directStartFailed()) {
    std::fprintf(stderr, "pinball: the table %d could not be started; the menus took over\n", options.table);
    code = kExitFailed;
  } else if (gameFlow.failedChanges() > 0) {
    std::fprintf(stderr, "pinball: a game state could not be started\n");
    code = kExitFailed;
  }
  const int terminated = terminate();
  return code != kExitOk ? code : terminated;
}

void Application::waitForLoader() {
  const double deadline = FrameTimer::uptime() + 60.0;
  for (;;) {
    const Rv::FlowManager& manager = gameFlow.manager();
    const s32 state = manager.state();
    if (!manager.isChanging() || (state != 0 && state != 1 && state != 5)) return;
    if (FrameTimer::uptime() > deadline) return;
    Rv::sleep(Rv::BigTime::fromSeconds(0.0002));
  }
}

int Application::terminate() {
  if (!m_launched) return kExitOk;
  m_launched = false;
  services.online->destroyRanking();
  gameFlow.shutdown();
  services.online->terminateProfile();
  sfxManager.shutdown();
  openALDevice.close();
  displayManager.deactivate();
  Rv::gamepadSource = nullptr;
  setDebugKeyControls(nullptr);
  Rv::gWindow = nullptr;
  m_tickSource = false;
  m_window.close();
  m_headless.close();
  return kExitOk;
}

}  // namespace Game
