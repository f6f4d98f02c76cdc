#pragma once
// VTProfiler: a phase timer around the engine's passes. Start takes the
// host clock; labels and counts name the phase ("Parsing skeleton",
// "Objects") and are not output anywhere.
#include "rv/PureString.h"
#include "rv/Types.h"

class VTProfiler {
 public:
  void Start(const Rv::PureString& label, bool flag = false);
  void Stop(const Rv::PureString& label, int count = 0);

  f32 GetStart() const { return m_start; }
  bool IsRunning() const { return m_running; }

 private:
  f32 m_start = 0.0f;
  bool m_running = false;
};
