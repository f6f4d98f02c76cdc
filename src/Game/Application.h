#pragma once
// The application on a desktop: it opens the window (or, with --headless, a
// headless context), launches the game in the order of a device's launch,
// drives the frames, and shuts down.
//
// Launch: the device idiom (phone unless --tablet), the profile's
// orientation setting reset, the window and its orientation from its shape,
// Rv::initialize, the game-service handler, the analytics session (its key
// is the PINBALL_ANALYTICS_KEY setting, empty by default), and the tick
// source.
//
// The window's frames: the window's events first. Closing it is the
// terminate step and the program ends with 0; losing the focus asks the
// game flow to pause; a hidden or minimised window has no tick source, so
// nothing ticks; shown again, one tick source is made (never two); a resize
// sets the orientation from the window's shape and tells the display
// manager. Then, while there is a tick source: the controls are published
// to the gamepad, Escape pauses, 1 restarts the table being played, and one
// tick runs (the frame time, Rv::step, the swap). The swap waits for the
// display's refresh; where the system does not, a pacer holds the frame
// rate at the display's. The GUI's gestures are timed by the uptime in a
// window, and by the summed frame times headless.
//
// Headless: N ticks of a fixed frame time, which are the online layer's
// clock (the process manager's uptime: ticks x frame time); the input
// script's events are applied before their frame; the last frame can be
// written as a PNG file.
// Before each frame the loader thread of a flow change finishes its work,
// and a change uploads its graphics in one frame (no time budget), so that
// a run does the same in the same frames every time.
//
// A headless run on a table (--table) reports the table at its end on the
// standard output, one "key value..." line each:
//   end <frame>
//   score <best player's score>
//   players <n>  player <current>  balls-left <n>
//   player-score <i> <score>        for each player
//   ball <i> <x> <y> <z>            for each ball of the table
//   turns <player> ...              the player of each ball played
//   game-end <mode> <players> <score>...   the last game end reported
//   table-frames <n>                the frames the table ran from the
//                                   script's first frame of it on (those
//                                   held by a box or the pause menu, or
//                                   counting down, not counted)
//   state-hash <hex>                SHA-256 of the table's stored game state
// --state and --state-hash write that state and hash into files as well.
// A table reached through the menus (or the start without them) is told
// as "table <frame>" in the frame it comes in: the frame a --table run's
// script counts as 0.
// --suspend-at F FILE: before frame F the game is suspended into FILE
// (SuspendFile.h), "suspended <F>" and the report are printed and the run
// ends with 0. --resume FILE: the run loads the table, waits for its game
// to run, restores the file's game (the host's countdown after a restore
// runs in frames that count for nothing), prints "resumed <F>" and the
// report, takes the script's events before frame F as applied and goes on
// from frame F to --frames.
#include "Game/Controller.h"
#include "Game/Controls.h"
#include "Game/Frame.h"
#include "Game/HeadlessTable.h"
#include "Game/InputScript.h"
#include "Game/Options.h"
#include "Game/SuspendFile.h"

#include "platform/HeadlessGlContext.h"
#include "platform/WindowGlContext.h"
#include "rv/graphics/Gamepad.h"
#include "rv/Types.h"

#include <memory>
#include <string>

namespace Game {

class Application {
 public:
  // Exit codes.
  static constexpr int kExitOk = 0;
  static constexpr int kExitFailed = 1;
  static constexpr int kExitUsage = 2;

  Application();
  // Shuts down when run or a launch did not.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The whole program for the options; the exit code.
  int run(const Options& options);

  // Opens the window (SDL's video driver by name, null: SDL's choice) and
  // launches. False with error() when the window or the display cannot be
  // made.
  bool launchWindowed(const Options& options, const char* videoDriver = nullptr, bool hidden = false);
  // One pass of the window's loop. False once the program is to end.
  bool windowFrame();
  // Reads the input script, opens the headless context and launches.
  bool launchHeadless(const Options& options);
  // The headless frames, the screenshot and the shut-down: the exit code.
  int runHeadless(const Options& options);

  // The terminate step and the shut-down; the exit code.
  int terminate();

  // One frame of the game: the controls, Rv::step with dt, the
  // screenshots of frame m_shotFrame, the swap.
  void tick(float dt);
  // Writes the --screenshot-at shots of the frame just drawn.
  void takeShots(s64 frame);

  bool ticking() const { return m_tickSource; }
  // Tick sources made since the launch.
  s32 tickSourcesMade() const { return m_tickSourcesMade; }
  s64 ticks() const { return m_ticks; }
  bool launched() const { return m_launched; }
  ControlState& controls() { return m_controls; }
  Rv::Platform::WindowGlContext& window() { return m_window; }
  const std::string& error() const { return m_error; }
  // Replaces the clock of the frame time (tests).
  void setClock(FrameTimer::Clock clock) { m_timer = FrameTimer(clock); }

 private:
  bool launch(Rv::Platform::GlContext& window, const Options& options);
  void handleWindowEvents(const Rv::Platform::WindowEvents& events);
  void startTickSource();
  void applyControls();
  void pace();
  void applyCursor();
  // Headless frames are the same on every run: before each, the loader
  // thread of a flow change finishes its part.
  void waitForLoader();
  // The script's events of one frame into the controls.
  void applyScript(s64 frame);
  // Steps the frames before the table's first one (start-up and load).
  void waitForTable(float dt, HeadlessTable& table);
  // --resume: the table loaded, its game running, the suspended game
  // restored and the countdown run; false with error().
  bool resumeGame(const Options& options, float dt, HeadlessTable& table);
  // The table's report and state hash on the standard output (and the
  // files of --state and --state-hash for the end); false when the state
  // could not be taken or a file not written.
  bool reportTable(HeadlessTable& table, const char* heading, s64 frame, const Options* ending);
  // --suspend-at: the game into its file; false with error().
  bool suspendGame(const Options& options, s64 frame, HeadlessTable& table);
  // Notes the player of each new ball (turns).
  void noteTurn(HeadlessTable& table);

  // The table's motors reach the window's game controllers.
  struct PadRumble final : Game::VibrationSink {
    explicit PadRumble(Rv::Platform::WindowGlContext& w) : window(w) {}
    void vibrate(u16 left, u16 right) override { window.rumble(left, right); }
    Rv::Platform::WindowGlContext& window;
  };

  Rv::Platform::WindowGlContext m_window;
  PadRumble m_rumble{m_window};
  Rv::Platform::HeadlessGlContext m_headless;
  ControlState m_controls;
  Rv::GamepadSource m_source;
  InputScript m_script;
  FrameTimer m_timer;
  std::string m_error;
  bool m_launched = false;
  bool m_tickSource = false;
  s32 m_tickSourcesMade = 0;
  s64 m_ticks = 0;
  s64 m_frameLimit = -1;
  // The --screenshot-at shots; the frame tick draws (-1: none of theirs);
  // whether one could not be written.
  std::vector<Options::ShotAt> m_shots;
  s64 m_shotFrame = -1;
  bool m_shotFailed = false;
  bool m_quitPushed = false;
  double m_lastFrameEnd = 0;
  int m_cursorShown = -1;
  // --resume: the game read from its file.
  SuspendedGame m_resume;
  bool m_resuming = false;
  // The player of each ball played, and the ball last seen.
  Rv::DynamicArray<s32> m_turns;
  // The frames the table had run before its first frame of the script
  // (its load's), not told in the report.
  u32 m_runFramesBefore = 0;
  s32 m_turnPlayer = -1;
  s32 m_turnBallsLeft = -1;
};

}  // namespace Game
