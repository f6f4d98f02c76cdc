#pragma once
// Reference-counted objects of the online layer. They are the engine's
// kind: a count guarded by the object's own recursive mutex, 0 after
// construction, the object deleting itself through its virtual destructor
// when the last reference goes. Factories hand out plain pointers with
// count 0; the first RCOReference that takes one owns it.
//
//   PlatformLib::RCOReference<PlatformLib::Process> p(SomeProcess::Create());
#include "Engine/RCOReference.h"
#include "Engine/ReferenceCountedObject.h"

namespace PlatformLib {

using ::RCOReference;
using ::ReferenceCountedObject;

}  // namespace PlatformLib
