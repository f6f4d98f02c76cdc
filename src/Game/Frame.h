#pragma once
// The game's start-up of its managers and its frame.
//
// Rv::initialize(width, height), in this order: the application object, the
// root log channel's level, the display manager, the gamepad, the engine
// interface, the GUI class registry, the audio manager, the random seeds,
// the game flow, the local score holder, the change to the start-up object
// (unless quitting), and the pointer shown.
//
// Rv::step(dt): above 0.025 s two sub-steps of dt / 2, else one; each runs
// the controller, the game flow, the GUI skin and the process manager. Then
// once with the whole dt: the data package, the table catalogue, the net,
// the music's ducking under other audio, the rendering (between lock and
// unlock of the drawing object: release, the GUI's frame time, prerender,
// render), the profile hooks and the profile, the table scan, the audio
// manager, and both display enhancements switched off.
//
// Game::FrameTimer measures a tick's frame time, clamped to [0.01, 0.05].
#include "rv/Types.h"

namespace Rv {

int initialize(int width, int height);
void step(float dt);

}  // namespace Rv

namespace Game {

class FrameTimer {
 public:
  static constexpr float kMinimum = 0.01f;
  static constexpr float kMaximum = 0.05f;

  // Seconds of a steady clock.
  using Clock = double (*)();
  // The first measurement spans the time from construction.
  explicit FrameTimer(Clock clock = nullptr);

  // The time since the previous measurement, within [kMinimum, kMaximum].
  float measure();

  static double uptime();

 private:
  Clock m_clock;
  double m_last;
};

// Clamps a frame time to [FrameTimer::kMinimum, FrameTimer::kMaximum].
float clampFrameTime(float dt);

}  // namespace Game
