// The animation-file reader over arbitrary bytes: the file is refused with
// an error or loads; a loaded animation is bound to a small model (index
// and named targets, a joint) and played by random access, forward play and
// captured states.
#include "rv/graphics/Animatable.h"
#include "rv/scene/Animation.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationInstance.h"
#include "rv/scene/AnimationIterator.h"
#include "rv/scene/AnimationState.h"
#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/Matrix.h"
#include "rv/Scale3.h"
#include "rv/TypeInfo.h"

#include <vector>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Takes every value kind and checks nothing but that the values arrive.
class Target : public Rv::Animatable {
 public:
  Target(u32 category, const char* name) : m_category(category), m_name(name) {}
  u32 animatableCategory() const override { return m_category; }
  const Rv::IString& animatableName() const override { return m_name; }
  void animatableSet(int, bool) override { ++sets; }
  void animatableSet(int, float) override { ++sets; }
  void animatableSet(int, const Rv::Point3_float&) override { ++sets; }
  void animatableSet(int, const Rv::Quaternion_float&) override { ++sets; }
  void animatableSet(int, const Rv::Scale3_float&) override { ++sets; }
  void animatableSet(int, const Rv::Matrix_float&) override { ++sets; }
  void animatableSet_3x3(int, const Rv::Matrix_float&) override { ++sets; }
  // Reads the first and the last of the twelve floats, so an array shorter than a 3x4 matrix is
  // read past its end here; the count rises only when the two are equal.
  void animatableSet_3x4(int, const float* value) override { sets += value[0] == value[11]; }

  int sets = 0;

 private:
  u32 m_category;
  Rv::IString m_name;
};

class Joint : public Target {
 public:
  Joint(Target& skeleton) : Target(Rv::kAnimatableCategorySpace, "joint"), m_skeleton(skeleton) {}
  // Hands the joint's values to the skeleton. Parameter 0 is rewritten to 4 in place, while 1 or
  // 5, for example, passes through unchanged.
  Rv::Animatable* animatableForward(int& parameter) override {
    if (parameter == 0) parameter = 4;
    return &m_skeleton;
  }

 private:
  Target& m_skeleton;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As a function-local static this runs once per process, before the first load; later inputs
  // reuse the updated type table.
  static const bool registered = (Rv::TypeInfo::update(), true);
  (void)registered;
  // The stream takes an s32 length, so a larger size would not survive the cast below.
  if (size > 0x7FFFFFFF) return 0;

  Rv::Fp::Animation animation;
  Rv::MemoryInputStream stream(data, s32(size));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  try {
    // With the throwing handler a refusal has to arrive as a LoadError; a plain false return
    // aborts.
    if (!animation.loadableLoad("fuzz.rva", stream, nullptr)) std::abort();
  } catch (const Rv::LoadError& error) {
    // A refusal must say something: either an error code or a text is enough.
    if (error.error().code() == Rv::SysError::None && error.what().isEmpty()) std::abort();
    return 0;
  }

  Target node(Rv::kAnimatableCategorySpace, "a");
  // Shares the name "a" with the node above, so only the category tells the two apart.
  Target material(Rv::kAnimatableCategoryEffectMaterial, "a");
  Target shader(Rv::kAnimatableCategoryNone, nullptr);
  Target skeleton(Rv::kAnimatableCategorySkeleton, nullptr);
  Joint joint(skeleton);
  Rv::Animatable* animatables[] = {&node, &material, &shader, &skeleton};
  Rv::Animatable* joints[] = {&joint};
  Rv::Fp::AnimationInstance instance;
  // The targets are locals declared before the instance, so they outlive it.
  Rv::Fp::createAnimationInstance(animation, instance, {animatables, joints});

  Rv::Fp::AnimationIterator iterator;
  iterator.initialize(instance);
  // Covers a time before the start, a step of zero length (0.5 twice), one far beyond (1.0e9), and
  // a final jump back to 0.25, which the forward loop also requests.
  const float times[] = {-1.0f, 0.0f, 0.5f, 0.5f, 2.0f, 1.0e9f, 0.25f};
  iterator.setToAndApply(times[0]);
  for (float t : times) iterator.forwardToAndApply(t);
  for (float t : times) iterator.setToAndApply(t);

  Rv::Fp::AnimationState a, b, mixed;
  for (Rv::Fp::AnimationState* s : {&a, &b, &mixed}) s->initialize(instance);
  a.set(0.0f);
  b.set(1.0f);
  // Weight 0.5 mixes the states captured at times 0 and 1; both must be set before this.
  mixed.setInterpolated(0.5f, a, b);
  mixed.apply();

  Rv::Fp::AnimationBlender blender;
  std::vector<u8> cache;
  for (const Rv::Fp::AnimationInstance::Node& n : instance.nodes()) {
    const int index = n.channel->regTo(blender, *n.target, n.parameter);
    // Each channel gets a zeroed cache of exactly the size it asks for, so nothing carries over
    // from the previous channel.
    cache.assign(size_t(n.channel->cacheSize()), 0);
    Rv::Pointer first(cache.data(), s32(cache.size()));
    n.channel->setToAndBlend(0.5f, blender, index, 0.5f, first);
    // Starts again at the first byte without clearing the cache, so the forward step to 3.0
    // continues from what the set step to 0.5 left there.
    Rv::Pointer next(cache.data(), s32(cache.size()));
    n.channel->forwardToAndBlend(3.0f, blender, index, 0.5f, next);
    // The caller owns the clone, so it is deleted at once.
    delete n.channel->clone();
  }
  return 0;
}
