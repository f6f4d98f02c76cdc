/*
 * Keeps a list of the living Shutdownable objects, which enter it on construction and leave on
 * destruction. The first Get creates the handler; after its destruction Get returns null and both
 * steps are skipped.
 */
#include "Process/PlatformLib/Shutdownable.h"

namespace PlatformLib {

namespace {
// A plain bool has no destructor, so it stays readable after the handler is destroyed.
bool s_handlerGone = false;
}  // namespace

struct ShutdownHandlerHolder {
  ShutdownHandler handler;
};

ShutdownHandler::~ShutdownHandler() { s_handlerGone = true; }

ShutdownHandler* ShutdownHandler::Get() {
  if (s_handlerGone) return nullptr;
  static ShutdownHandlerHolder holder;
  return &holder.handler;
}

void ShutdownHandler::Register(Shutdownable* s) { m_Shutdownables.add(s); }

void ShutdownHandler::UnRegister(Shutdownable* s) {
  const s32 i = m_Shutdownables.indexOf(s);
  if (i >= 0) m_Shutdownables.removeAt(i);
}

Shutdownable::Shutdownable() {
  if (ShutdownHandler* handler = ShutdownHandler::Get()) handler->Register(this);
}

Shutdownable::~Shutdownable() {
  if (ShutdownHandler* handler = ShutdownHandler::Get()) handler->UnRegister(this);
}

}  // namespace PlatformLib
