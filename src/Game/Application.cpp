#include "Game/Application.h"

#include "platform/KeyboardOverlay.h"

#include "Game/Applet.h"
#include "Game/DisplayManager.h"
#include "Game/GameFlow.h"
#include "Game/GameLog.h"
#include "Game/InitAppObject.h"
#include "Game/PlatformFunctions.h"
#include "Game/SfxManager.h"
#include "Game/Services.h"
#include "Process/PlatformLib/ProcessManager.h"

#include "GUI/GUI.h"

#include "rv/graphics/Display.h"
#include "rv/graphics/EAGLView.h"
#include "rv/graphics/GraphicsContext.h"
#include "rv/graphics/GraphicsServices_Rendering.h"
#include "rv/FileOutputStream.h"
#include "rv/Sha256.h"
#include "rv/StdString.h"
#include "rv/Time.h"

#include <SDL.h>

#include <charconv>
#include <cstdlib>
#include <string>

namespace Game {

namespace {

// The device's screen in pixels, portrait.
constexpr s32 kPhoneSize[2] = {640, 1136};
constexpr s32 kTabletSize[2] = {768, 1024};
// The window of a phone or tablet on a desktop screen, in screen units.
constexpr s32 kPhoneWindow[2] = {450, 800};
constexpr s32 kTabletWindow[2] = {768, 1024};

constexpr u64 kScriptTouchHandle = 1;

// How long a headless run waits for its table to load (and a resumed one
// for its game to run), in frames.
constexpr s32 kResumeLoadFrames = 3600;

HeadlessTable* g_headlessTable = nullptr;

// The frame clock of a headless run: the frames ticked before the current
// one times --fixed-dt (as given, before the frame time's clamp). The
// online layer's processes and timers run on it there, so a run
// does the same in the same frames whatever the wall time.
bool g_frameClockOn = false;
double g_frameClock = 0.0;
double g_frameClockStep = 0.0;
double frameClock() { return g_frameClock; }

u32 runFramesOf(HeadlessTable& table) {
  TableReport report;
  table.report(report);
  return report.runFrames;
}

std::string hexDigest(const Rv::DynamicArray<u8>& bytes) {
  Rv::Sha256 sha;
  sha.add(bytes.items(), bytes.count());
  u32 words[8];
  sha.getValue(words);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (u32 word : words) {
    for (s32 shift = 28; shift >= 0; shift -= 4) hex += kHex[(word >> shift) & 15];
  }
  return hex;
}

// The shortest text that reads back as the same float, whatever the locale.
std::string floatText(f32 value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

bool writeFile(const std::string& path, const void* data, s32 length) {
  Rv::FileOutputStream file;
  if (!file.createReplacing(Rv::PureString(path.c_str()))) return false;
  file.writeSafe(data, length);
  return file.finish();
}

}  // namespace

void setHeadlessTable(HeadlessTable* table) { g_headlessTable = table; }
HeadlessTable* headlessTable() { return g_headlessTable; }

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
  const int terminated = terminate();
  return m_shotFailed ? kExitFailed : terminated;
}

bool Application::launch(Rv::Platform::GlContext& window, const Options& options) {
  m_shots = options.shotsAt;
  m_shotFailed = false;
  Rv::graphicsServices = &Rv::graphicsServices_rendering;
  setUpDocumentPath();
  applePlatform = options.tablet ? 0 : 1;
  services.online->resetOrientationSetting();
  Rv::gWindow = &window;
  const Rv::Platform::Size size = window.drawableSize();
  updateOrientation(size.width, size.height);
  InitAppObject::resetDirectStart();
  InitAppObject::setDirectStartTable(options.table);
  const s32 players = m_resuming ? m_resume.players : options.players;
  InitAppObject::setDirectStartGameType(players > 1 ? players : 0);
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
  // The on-screen keyboard is drawn over this window and takes its input
  // while it is open.
  Rv::Platform::KeyboardOverlay::instance().attach(&m_window);
  // The GUI's gestures are timed by the uptime in a window.
  GUI::gGUI.GetInput().SetClock(&FrameTimer::uptime);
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
  m_shotFrame = m_ticks;
  tick(m_timer.measure());
  m_shotFrame = -1;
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
  m_controls.setMenuInput(Game::services.gui->menuHasInput());
  m_controls.publish(m_source);
  if (m_controls.takePauseRequest()) gameFlow.onPauseRequest();
  if (m_controls.takeStartRequest()) {
    if (auto* table = dynamic_cast<RestartableFlowObject*>(gameFlow.current())) table->Restart();
  }
}

void Application::takeShots(s64 frame) {
  for (const Options::ShotAt& shot : m_shots) {
    if (shot.frame != frame) continue;
    EAGLView* view = displayManager.context() ? displayManager.context()->view() : nullptr;
    if (!view || !view->saveScreenshot(shot.file.c_str())) {
      std::fprintf(stderr, "pinball: cannot write the screenshot %s\n", shot.file.c_str());
      m_shotFailed = true;
    }
  }
}

void Application::tick(float dt) {
  applyControls();
  Rv::step(dt);
  if (m_shotFrame >= 0 && !m_shots.empty()) takeShots(m_shotFrame);
  if (Rv::GraphicsContext* context = displayManager.context()) context->swap();
  ++m_ticks;
  if (g_frameClockOn) g_frameClock += g_frameClockStep;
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
  m_resuming = false;
  // Suspend writes cut off by the end of an earlier run leave their
  // temporary files beside the suspend file.
  for (const std::string* file : {&options.suspendFile, &options.resumeFile})
    if (!file->empty()) Rv::FileOutputStream::removeStaleTemporaries(Rv::PureString(file->c_str()));
  if (!options.resumeFile.empty()) {
    Rv::String why;
    if (!readSuspendedGame(Rv::PureString(options.resumeFile.c_str()), m_resume, why)) {
      m_error = options.resumeFile + ": " + Rv::toStdString(why);
      return false;
    }
    if (m_resume.frame >= options.frames) {
      m_error = options.resumeFile + ": the game was suspended at frame " + std::to_string(m_resume.frame) +
                ", not before --frames";
      return false;
    }
    m_resuming = true;
  }
  Rv::Platform::HeadlessGlConfig config;
  const s32* device = options.tablet ? kTabletSize : kPhoneSize;
  config.width = options.width > 0 ? options.width : device[0];
  config.height = options.height > 0 ? options.height : device[1];
  if (!m_headless.open(config)) {
    m_error = m_headless.error();
    return false;
  }
  // Headless, by the frame times: a run sees the same gestures every time.
  GUI::gGUI.GetInput().SetClock(nullptr);
  g_frameClockOn = true;
  g_frameClock = 0.0;
  g_frameClockStep = options.fixedDt;
  PlatformLib::gProcessManager.SetUptimeSource(&frameClock);
  if (!launch(m_headless, options)) return false;
  // A flow change uploads all it has in one frame: however long the
  // graphics driver takes (a cold shader cache), the change ends in the
  // same frame on every run.
  gameFlow.manager().setUploadBudget(Rv::SmallTime::unlimited());
  return true;
}

void Application::applyScript(s64 frame) {
  const Rv::DynamicArray<InputEvent>& events = m_script.events();
  for (s32 i = 0; i < events.count(); ++i) {
    const InputEvent& event = events[i];
    if (event.frame != frame) continue;
    if (event.padButton >= 0) {
      // Controller 0, as the window hands SDL's controller events on.
      m_controls.onControllerButton(0, event.padButton, event.down);
    } else if (event.padAxis >= 0) {
      m_controls.onControllerAxis(0, event.padAxis, event.value);
    } else if (!event.touch) {
      m_controls.setControl(event.control, event.down);
    } else if (Rv::Platform::InputListener* listener = m_headless.inputListener()) {
      const Rv::Platform::TouchPhase phase = event.moved ? Rv::Platform::TouchPhase::Moved
                                             : event.down ? Rv::Platform::TouchPhase::Began
                                                          : Rv::Platform::TouchPhase::Ended;
      listener->onTouch(Rv::Platform::Touch{kScriptTouchHandle, phase, event.x, event.y});
    }
  }
}

int Application::runHeadless(const Options& options) {
  const float dt = clampFrameTime(options.fixedDt);
  // The table of a direct start (--table), waited for, resumed and
  // suspended; the live table at the end is reported however it was
  // reached (directly, through the menus, or as the start without menus).
  HeadlessTable* table = options.table >= 0 ? g_headlessTable : nullptr;
  HeadlessTable* played = g_headlessTable;
  m_turns.resize(0);
  m_turnPlayer = -1;
  m_turnBallsLeft = -1;
  int code = kExitOk;
  bool suspended = false;
  s64 frame = 0;
  // A table reached through the menus (or the start without them) tells
  // its first frame, the one a --table run counts as 0, each time one
  // comes.
  bool tableLive = false;
  m_runFramesBefore = 0;
  if (table && !m_resuming) waitForTable(dt, *table);
  if (m_resuming) {
    if (!table || !resumeGame(options, dt, *table)) {
      std::fprintf(stderr, "pinball: %s\n", m_error.c_str());
      code = kExitFailed;
      frame = options.frames;
    } else {
      frame = m_resume.frame;
    }
  }
  if (table && table->ready()) m_runFramesBefore = runFramesOf(*table);
  for (; frame < options.frames; ++frame) {
    if (frame == options.suspendAt) {
      if (!table || !suspendGame(options, frame, *table)) {
        std::fprintf(stderr, "pinball: %s\n", m_error.c_str());
        code = kExitFailed;
      }
      suspended = true;
      break;
    }
    if (played && !table) {
      const bool live = played->ready();
      if (live && !tableLive) {
        m_runFramesBefore = runFramesOf(*played);
        std::printf("table %lld\n", static_cast<long long>(frame));
        std::fflush(stdout);
      }
      tableLive = live;
    }
    applyScript(frame);
    waitForLoader();
    m_shotFrame = frame;
    tick(dt);
    m_shotFrame = -1;
    if (played) noteTurn(*played);
  }
  if (code == kExitOk && !suspended) {
    if (played && played->ready()) {
      if (!reportTable(*played, "end", frame, &options)) code = kExitFailed;
    } else if (!options.stateFile.empty() || !options.stateHashFile.empty()) {
      std::fprintf(stderr, "pinball: no table was played; no state to write\n");
      code = kExitFailed;
    }
  }
  if (!options.screenshot.empty()) {
    EAGLView* view = displayManager.context() ? displayManager.context()->view() : nullptr;
    if (!view || !view->saveScreenshot(options.screenshot.c_str())) {
      std::fprintf(stderr, "pinball: cannot write the screenshot %s\n", options.screenshot.c_str());
      code = kExitFailed;
    }
  }
  if (m_shotFailed) code = kExitFailed;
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

void Application::noteTurn(HeadlessTable& table) {
  TableReport report;
  table.report(report);
  if (!report.gameRunning || report.players < 1) return;
  if (report.player == m_turnPlayer && report.ballsLeft == m_turnBallsLeft) return;
  m_turnPlayer = report.player;
  m_turnBallsLeft = report.ballsLeft;
  m_turns.add(report.player);
}

void Application::waitForTable(float dt, HeadlessTable& table) {
  // However many frames the start-up and the table's load take (a first
  // run writes the profile, the loader thread and the graphics upload take
  // their time), the script's frame 0 is the loaded table's first frame.
  // A table that is refused leaves the frames to the menus.
  for (s32 i = 0; i < kResumeLoadFrames && !table.ready(); ++i) {
    if (InitAppObject::directStartFailed() || gameFlow.failedChanges() > 0) return;
    waitForLoader();
    tick(dt);
  }
}

bool Application::resumeGame(const Options& options, float dt, HeadlessTable& table) {
  // The table loads and starts its own game first, as the suspended run's
  // did.
  TableReport report;
  for (s32 i = 0; i < kResumeLoadFrames; ++i) {
    if (table.ready()) {
      table.report(report);
      if (report.gameRunning) break;
    }
    waitForLoader();
    tick(dt);
  }
  if (!table.ready() || !report.gameRunning) {
    m_error = "the table's game did not start; nothing to resume";
    return false;
  }
  const bool displayStored = m_resume.version >= SuspendedGame::kDisplayStateVersion;
  if (!displayStored) {
    log_game.write(Rv::logInfo, "%n: a suspended game of version %n; the display starts fresh",
                   Rv::PureString(options.resumeFile.c_str()), s64(m_resume.version));
  }
  const bool competitionStored = m_resume.version >= SuspendedGame::kCompetitionStateVersion;
  if (!table.restore(m_resume.state.items(), static_cast<u32>(m_resume.state.count()), displayStored,
                     competitionStored)) {
    m_error = options.resumeFile + ": the table refused the suspended game";
    return false;
  }
  if (!reportTable(table, "resumed", m_resume.frame, nullptr)) return false;
  // The host counts down before it plays on; those frames step nothing.
  for (s32 i = 0; i < kResumeLoadFrames && table.holding(); ++i) tick(dt);
  // The controls as the script had left them before the frame.
  for (s64 f = 0; f < m_resume.frame; ++f) applyScript(f);
  m_turnPlayer = -1;
  m_turnBallsLeft = -1;
  return true;
}

bool Application::suspendGame(const Options& options, s64 frame, HeadlessTable& table) {
  SuspendedGame game;
  game.frame = frame;
  game.players = m_resuming ? m_resume.players : options.players;
  if (!table.ready() || !table.storedState(true, game.state) || game.state.count() <= 0) {
    m_error = "there is no table whose game could be suspended at frame " + std::to_string(frame);
    return false;
  }
  if (!writeSuspendedGame(Rv::PureString(options.suspendFile.c_str()), game)) {
    m_error = "cannot write " + options.suspendFile;
    return false;
  }
  return reportTable(table, "suspended", frame, nullptr);
}

bool Application::reportTable(HeadlessTable& table, const char* heading, s64 frame, const Options* ending) {
  TableReport report;
  table.report(report);
  Rv::DynamicArray<u8> state;
  if (!table.ready() || !table.storedState(false, state)) {
    m_error = "the table's stored game state could not be taken";
    std::fprintf(stderr, "pinball: %s\n", m_error.c_str());
    return false;
  }
  const std::string hash = hexDigest(state);
  std::string text = std::string(heading) + " " + std::to_string(frame) + "\n";
  text += "score " + std::to_string(report.score) + "\n";
  text += "players " + std::to_string(report.players) + "\n";
  text += "player " + std::to_string(report.player) + "\n";
  text += "balls-left " + std::to_string(report.ballsLeft) + "\n";
  for (s32 i = 0; i < report.players && i < TableReport::kMaxPlayers; ++i) {
    text += "player-score " + std::to_string(i) + " " + std::to_string(report.playerScores[i]) + "\n";
  }
  for (s32 i = 0; i < report.balls; ++i) {
    const TableReport::Ball& b = report.ball[i];
    text += "ball " + std::to_string(i) + " " + floatText(b.x) + " " + floatText(b.y) + " " + floatText(b.z) + "\n";
  }
  if (ending) {
    text += "turns";
    for (s32 i = 0; i < m_turns.count(); ++i) text += " " + std::to_string(m_turns[i]);
    text += "\n";
    text += "game-ends " + std::to_string(report.gameEnds) + "\n";
    text += "table-frames " + std::to_string(report.runFrames - m_runFramesBefore) + "\n";
    if (report.gameEnds > 0) {
      text += "game-end " + std::to_string(report.endMode) + " " + std::to_string(report.endPlayers);
      for (s32 i = 0; i < report.endPlayers && i < TableReport::kMaxPlayers; ++i) {
        text += " " + std::to_string(report.endScores[i]);
      }
      text += "\n";
    }
  }
  text += "state-hash " + hash + "\n";
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (!ending) return true;
  if (!ending->stateFile.empty() && !writeFile(ending->stateFile, state.items(), state.count())) {
    std::fprintf(stderr, "pinball: cannot write %s\n", ending->stateFile.c_str());
    return false;
  }
  const std::string line = hash + "\n";
  if (!ending->stateHashFile.empty() && !writeFile(ending->stateHashFile, line.data(), s32(line.size()))) {
    std::fprintf(stderr, "pinball: cannot write %s\n", ending->stateHashFile.c_str());
    return false;
  }
  return true;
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
  services.gui->shutdownGui();
  services.online->terminateProfile();
  sfxManager.shutdown();
  openALDevice.close();
  displayManager.deactivate();
  Rv::gamepadSource = nullptr;
  setDebugKeyControls(nullptr);
  Rv::gWindow = nullptr;
  m_tickSource = false;
  Rv::Platform::KeyboardOverlay::instance().attach(nullptr);
  m_window.close();
  m_headless.close();
  if (g_frameClockOn) {
    g_frameClockOn = false;
    PlatformLib::gProcessManager.SetUptimeSource(nullptr);
  }
  return kExitOk;
}

}  // namespace Game
