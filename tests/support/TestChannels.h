#pragma once
// Channel kinds for the tests of the channel framework and of animation
// playback, registered in the float-channel family under ids that no real
// kind uses. Records after the type id, little-endian: s32 key count n, then
// n keys {f32 time, f32 value}.
//
// - SteppedChannel (0x30F0): the value of the last key not after t; keeps
//   its key position in a 4-byte cache block and counts how it found it.
// - StatelessChannel (0x30F1): a float channel without state operations or
//   blending (state and cache size 0); its value is the first key's.
#include "rv/scene/AnimationChannel.h"
#include "rv/DynamicArray.h"

namespace rvtest {

class SteppedChannel;
class StatelessChannel;

class SteppedChannel_creator : public Rv::AnimationChannel_float_float_creator {
 public:
  Rv::AnimationChannel* create(Rv::InputStream& stream) override;
};

class StatelessChannel_creator : public Rv::AnimationChannel_float_float_creator {
 public:
  Rv::AnimationChannel* create(Rv::InputStream& stream) override;
};

struct TestKey {
  f32 time;
  f32 value;
};

class SteppedChannel
    : public Rv::TypeInfoableDerived<0x30F0, Rv::AnimationChannel_float_float, SteppedChannel, SteppedChannel_creator> {
 public:
  static constexpr char kTypeName[] = "TestChannel_Stepped_float";

  SteppedChannel() = default;
  SteppedChannel(const SteppedChannel&) = default;
  void load_(Rv::InputStream& stream);

  int stateSize() const override { return 4; }
  int cacheSize() const override { return 4; }
  Rv::AnimationChannel* clone() const override { return new SteppedChannel(*this); }

  void getState(float t, Rv::Pointer& state) const override { state.write<f32>(value(t)); }
  void interpolateState(Rv::Pointer& dest, float f, Rv::ConstPointer& a, Rv::ConstPointer& b) const override {
    interpolateFloatState(dest, f, a, b);
  }
  void applyState(Rv::ConstPointer& state, Rv::Animatable& target, int parameter) const override;
  void setToAndApply(float t, Rv::Animatable& target, int parameter, Rv::Pointer& cache) const override;
  void forwardToAndApply(float t, Rv::Animatable& target, int parameter, Rv::Pointer& cache) const override;

  float value(float t) const override;
  float setToAndValue(float t, Rv::Pointer& cache) const override;
  float forwardToAndValue(float t, Rv::Pointer& cache) const override;
  float valueState(Rv::ConstPointer& state) const override { return state.read<f32>(); }
  void addToValues(float d) override;
  void multiplyValues(float m) override;

  Rv::DynamicArray<TestKey> keys;
  // Evaluations by search and by forward step, and keys stepped over.
  mutable int searches = 0;
  mutable int forwardSteps = 0;
  mutable int keysStepped = 0;
};

class StatelessChannel : public Rv::TypeInfoableDerived<0x30F1, Rv::AnimationChannel_float_float, StatelessChannel,
                                                        StatelessChannel_creator> {
 public:
  static constexpr char kTypeName[] = "TestChannel_Stateless_float";

  StatelessChannel() = default;
  StatelessChannel(const StatelessChannel&) = default;
  void load_(Rv::InputStream& stream);

  int stateSize() const override { return 0; }
  int cacheSize() const override { return 0; }
  Rv::AnimationChannel* clone() const override { return new StatelessChannel(*this); }

  float value(float) const override { return keys.isEmpty() ? 0.0f : keys[0].value; }
  void addToValues(float) override {}
  void multiplyValues(float) override {}

  Rv::DynamicArray<TestKey> keys;
};

// Registers the test kinds (and every product kind) and links the registry.
void registerTestChannels();

}  // namespace rvtest
