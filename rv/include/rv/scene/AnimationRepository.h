#pragma once
// Rv::Fp::AnimationRepository: the animations of a data set, by path. They
// live in pages of 64 that never move, so references to an animation stay
// valid however many are added.
#include "rv/scene/Animation.h"
#include "rv/PageArray.h"
#include "rv/PureString.h"
#include "rv/Types.h"

namespace Rv {
class LoadRepository;
}

namespace Rv::Fp {

class AnimationRepository {
 public:
  AnimationRepository() = default;
  AnimationRepository(const AnimationRepository&) = delete;
  AnimationRepository& operator=(const AnimationRepository&) = delete;

  // The animation named with the path; otherwise a new empty one, named
  // with the path and added to the load repository, which loads it later.
  Animation& add(LoadRepository& loads, const PureString& path);
  // The animation named with the path, or null.
  Animation* find(const PureString& path);

  s32 count() const { return m_animations.count(); }
  Animation& operator[](s32 i) { return m_animations[i]; }
  const Animation& operator[](s32 i) const { return m_animations[i]; }

  // Destroys every animation, in the order they were added, and frees the
  // pages.
  void destroy() { m_animations.destroy(); }

 private:
  PageArray<Animation, 6> m_animations;
};

}  // namespace Rv::Fp
