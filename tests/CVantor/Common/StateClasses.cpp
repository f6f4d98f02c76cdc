#include "StateClasses.h"

namespace statetest {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

std::string NameOf(const VTTarget* t) {
  return std::string(t->GetName().data(), static_cast<std::size_t>(t->GetName().length()));
}

VT_REGISTER(Nine, "Nine") {
  VT_PROPERTY(A, VTIntPVP, 2, 5);
  VT_PROPERTY(B, VTFloatPVP, 3, 1.5f);
  VT_PROPERTY(C, VTBoolPVP, 2);
  VT_PROPERTY(Note, VTIntPVP, 0, 7);
  VT_PROPERTY(D, VTInt64PVP, 2);
  VT_PROPERTY(E, VTStringPVP, 2, "e");
  VT_PROPERTY(F, VTUcs2PVP, 2, "f");
  VT_PROPERTIES(G, 3, VTIntPVP, 2);
  r.SetMultiSizes(3);
}

VT_REGISTER(PostLoader, "PostLoader") { VT_PROPERTY(Value, VTIntPVP, 2); }

VT_REGISTER(Growing, "Growing") {
  VT_PROPERTY(Base, VTIntPVP, 2);
  if (extra) VT_PROPERTY(Extra, VTIntPVP, 2);
}

}  // namespace statetest
