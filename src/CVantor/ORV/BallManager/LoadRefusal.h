#pragma once
// A table whose ball-flow devices lack a partner they cannot work without
// is refused at load: the load unwinds with an Rv::LoadError whose text
// names the object, "<class> \"<name>\": <what>".
#include "Engine/VTTarget.h"
#include "Engine/VTTargetDesc.h"

#include "rv/EmbeddedString.h"
#include "rv/ErrorHandler.h"
#include "rv/SysError.h"

[[noreturn]] inline void RefuseObject(const VTTarget& object, const char* what) {
  Rv::EmbeddedString<120> text;
  text.format("%n \"%n\": %n", object.GetDesc()->name, object.GetName(), what);
  throw Rv::LoadError(Rv::SysError(Rv::SysError::CorruptData, 0), text.view());
}
