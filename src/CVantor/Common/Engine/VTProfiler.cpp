/*
 * Stamps a phase's start with the host clock, or 0 without an interface.
 */
#include "Engine/VTProfiler.h"

#include "Engine/VTInterface.h"

void VTProfiler::Start(const Rv::PureString&, bool) {
  m_start = VTInterface::m_Instance ? VTInterface::m_Instance->GetTime() : 0.0f;
  m_running = true;
}

void VTProfiler::Stop(const Rv::PureString&, int) { m_running = false; }
