// "LinkProbe": an engine class that nothing refers to. It is registered only
// if the whole library is linked; the tests look it up by name.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

namespace skeltest {

class LinkProbe : public VTTarget {
  VT_TARGET(LinkProbe, VTTarget)
};

VT_REGISTER(LinkProbe, "LinkProbe") {}

}  // namespace skeltest
