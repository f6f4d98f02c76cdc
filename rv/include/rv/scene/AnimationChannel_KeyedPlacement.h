#pragma once
// The operations that the keyed transform kinds (translation + rotation,
// with or without scale, float or packed keys) share, written once on what
// each kind supplies. A kind derives, through its type-registry base, from
// Rv::AnimationChannel_KeyedPlacement<Kind> and provides:
//   static constexpr bool kStateScale;    the state block holds a scale
//   s32 keyCount() const;
//   float searchTime(float t) const;      t in the units of the key times
//   float keyTime(s32 i) const;
//   AnimationPlacement::Placement at(s32 k, float t, bool normalise) const;
//       the placement at key position k (-1 to n - 1) and channel time t;
//       between keys the rotation normalised, or (for blending) not
//   void set(Animatable&, int parameter, const AnimationPlacement::Placement&) const;
//       the kind's matrix of a placement, handed to the target
//
// Key positions and the cache block follow rv/AnimationKeys.h. State
// blocks: translation, rotation and (kStateScale) scale.
#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationChannel.h"
#include "rv/scene/AnimationChannel_Placement.h"
#include "rv/scene/AnimationKeys.h"

namespace Rv {

template <class Kind>
class AnimationChannel_KeyedPlacement : public AnimationChannel_float {
 public:
  int stateSize() const override { return Kind::kStateScale ? 40 : 28; }
  int cacheSize() const override { return 4; }

  void getState(float t, Pointer& state) const override {
    const AnimationPlacement::Placement p = kind().at(position(t), t, true);
    AnimationPlacement::write3(state, p.translation);
    AnimationPlacement::writeRotation(state, p.rotation);
    if constexpr (Kind::kStateScale) AnimationPlacement::write3(state, p.scale);
  }
  void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const override {
    AnimationPlacement::interpolatePlacement(dest, f, a, b, Kind::kStateScale);
  }
  void applyState(ConstPointer& state, Animatable& target, int parameter) const override {
    AnimationPlacement::Placement p;
    p.translation = AnimationPlacement::read3(state);
    p.rotation = AnimationPlacement::readRotation(state);
    if constexpr (Kind::kStateScale) p.scale = AnimationPlacement::read3(state);
    kind().set(target, parameter, p);
  }
  void apply(float t, Animatable& target, int parameter) const override {
    kind().set(target, parameter, kind().at(position(t), t, true));
  }
  void setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override {
    kind().set(target, parameter, kind().at(positionStored(t, cache), t, true));
  }
  void forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const override {
    kind().set(target, parameter, kind().at(positionStepped(t, cache), t, true));
  }

  // The key position of channel time t: by search; by search, stored in the
  // cache block; by forward step from the cache block, stored back.
  s32 position(float t) const {
    const s32 n = kind().keyCount();
    return n > 0 ? AnimationKeys::find(n, kind().searchTime(t), times()) : -1;
  }
  s32 positionStored(float t, Pointer& cache) const {
    return AnimationKeys::findAndStore(kind().keyCount(), kind().searchTime(t), times(), cache);
  }
  s32 positionStepped(float t, Pointer& cache) const {
    return AnimationKeys::stepAndStore(kind().keyCount(), kind().searchTime(t), times(), cache);
  }

 protected:
  AnimationChannel_KeyedPlacement() = default;

 private:
  const Kind& kind() const { return static_cast<const Kind&>(*this); }
  auto times() const {
    return [this](s32 i) { return kind().keyTime(i); };
  }
};

}  // namespace Rv
