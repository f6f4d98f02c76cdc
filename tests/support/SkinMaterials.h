#pragma once
// Effect materials as the GUI skin changers find them: named parameters of
// the given kinds, resolved (as after a model's texture pass), registered
// in the material repository (which holds them).
#include "rv/graphics/EffectMaterial.h"
#include "rv/graphics/MaterialRepository.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace rvtest {

inline Rv::EffectMaterial* addSkinMaterial(const std::string& name,
                                           std::initializer_list<std::pair<const char*, u32>> params) {
  auto* m = new Rv::EffectMaterial();
  m->name = Rv::PureString(name.data(), s32(name.size()));
  for (const auto& [n, type] : params) {
    Rv::EffectMaterial::Parameter& p = m->parameters.add();
    p.name = Rv::PureString(n);
    p.type = type;
    p.resolved = true;
  }
  Rv::materialRepository.add(*m, false);
  return m;
}

}  // namespace rvtest
