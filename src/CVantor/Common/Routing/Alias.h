#pragma once
// Alias<C>: class C under a second registered name. The alias derives from
// C and adds nothing: it registers a whole copy of C's descriptor (members,
// defaults, sizes, versions) under AliasName<C>::kName, with a factory of
// its own that makes an object of the same kind and size. Every alias of
// the routing objects is one of these:
//
//   VT_ALIAS(SwitchINT, SwitchInt);   // "SwitchINT", a SwitchInt
//
// declares the name and the type SwitchINT = Alias<SwitchInt>; the source
// file of C instantiates it (template class Alias<SwitchInt>;), which
// registers it.
#include "Engine/VTRegistration.h"
#include "Engine/VTTarget.h"

template <class C>
struct AliasName;

template <class C>
class Alias : public C {
  VT_TARGET(Alias, C)
};

VT_REGISTER_TEMPLATE(Alias, AliasName<V>::kName) {}

#define VT_ALIAS(Name, Class)                     \
  template <>                                     \
  struct AliasName<Class> {                       \
    static constexpr const char* kName = #Name;   \
  };                                              \
  using Name = Alias<Class>
