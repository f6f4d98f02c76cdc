/*
 * Keeps one animation per path: add returns the entry whose name find matches, and otherwise
 * creates one and hands it to the load repository under that path.
 */
#include "rv/scene/AnimationRepository.h"

#include "rv/LoadRepository.h"

namespace Rv::Fp {

Animation* AnimationRepository::find(const PureString& path) {
  for (s32 i = 0; i < m_animations.count(); ++i) {
    if (m_animations[i].loadableName() == path) return &m_animations[i];
  }
  return nullptr;
}

Animation& AnimationRepository::add(LoadRepository& loads, const PureString& path) {
  if (Animation* existing = find(path)) return *existing;
  Animation& animation = m_animations.add();
  loads.add(path, animation);
  return animation;
}

}  // namespace Rv::Fp
