#include "Engine/Shutdownable.h"

#include "Engine/VTPoolThreadCheck.h"

namespace {

// The list with a marker that outlives it: objects destroyed after the list
// (at the very end of the program) find it gone and leave it alone.
bool s_listGone = false;

struct List {
  Rv::DynamicArray<Shutdownable*> objects;
  ~List() { s_listGone = true; }
};

List& list() {
  static List instance;
  return instance;
}

}  // namespace

Shutdownable::Shutdownable() { ShutdownHandler::Register(this); }

Shutdownable::~Shutdownable() { ShutdownHandler::UnRegister(this); }

Rv::DynamicArray<Shutdownable*>& ShutdownHandler::Get() { return list().objects; }

void ShutdownHandler::Register(Shutdownable* object) {
  if (s_listGone) return;
  VTPoolThreadCheck::Check();
  Get().add(object);
}

void ShutdownHandler::UnRegister(Shutdownable* object) {
  if (s_listGone) return;
  VTPoolThreadCheck::Check();
  Rv::DynamicArray<Shutdownable*>& objects = Get();
  const s32 i = objects.indexOf(object);
  if (i >= 0) objects.removeAt(i);
}

void ShutdownHandler::ShutdownAll() {
  if (s_listGone) return;
  // A Shutdown may destroy objects (the global memory holder manager
  // destroys itself): walk a copy and skip what has left the list.
  const Rv::DynamicArray<Shutdownable*> snapshot(Get());
  for (s32 i = 0; i < snapshot.count(); ++i) {
    if (s_listGone) return;
    if (Get().indexOf(snapshot[i]) >= 0) snapshot[i]->Shutdown();
  }
}
