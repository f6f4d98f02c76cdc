/*
 * Loads key lists from a stream into two channel kinds and evaluates the stepped one. A search in
 * setToAndValue stores the found key index in the caller's cache; forwardToAndValue continues from
 * that index, so the search must come first for a given cache. The apply variants pass the same
 * results on to a target's parameter.
 */
#include "support/TestChannels.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationKeys.h"
#include "rv/TypeInfo.h"

#include <memory>

namespace rvtest {

namespace {

void readTestKeys(Rv::InputStream& stream, Rv::DynamicArray<TestKey>& keys) {
  const s32 n = Rv::AnimationKeys::readKeyCount(stream);
  Rv::AnimationKeys::readKeys(stream, n, keys, [](Rv::InputStream& s, TestKey& key) {
    key.time = s.fread_le_float();
    key.value = s.fread_le_float();
  });
}

}  // namespace

Rv::AnimationChannel* SteppedChannel_creator::create(Rv::InputStream& stream) {
  // The unique_ptr frees the channel if loading throws; release() then hands ownership to the
  // caller.
  auto channel = std::make_unique<SteppedChannel>();
  channel->load_(stream);
  return channel.release();
}

Rv::AnimationChannel* StatelessChannel_creator::create(Rv::InputStream& stream) {
  auto channel = std::make_unique<StatelessChannel>();
  channel->load_(stream);
  return channel.release();
}

void SteppedChannel::load_(Rv::InputStream& stream) { readTestKeys(stream, keys); }
void StatelessChannel::load_(Rv::InputStream& stream) { readTestKeys(stream, keys); }

float SteppedChannel::value(float t) const {
  const TestKey* k = keys.items();
  const s32 i = Rv::AnimationKeys::find(keys.count(), t, [k](s32 j) { return k[j].time; });
  // An index below 0, for a t before the first key, falls back to key 0, so the list must not be
  // empty.
  return k[i < 0 ? 0 : i].value;
}

float SteppedChannel::setToAndValue(float t, Rv::Pointer& cache) const {
  ++searches;
  const TestKey* k = keys.items();
  const s32 i = Rv::AnimationKeys::find(keys.count(), t, [k](s32 j) { return k[j].time; });
  cache.write<s32>(i);
  return k[i < 0 ? 0 : i].value;
}

float SteppedChannel::forwardToAndValue(float t, Rv::Pointer& cache) const {
  ++forwardSteps;
  const TestKey* k = keys.items();
  // Peeking leaves the cursor in place, so the write below replaces the same 4 bytes.
  const s32 from = cache.peek<s32>();
  const s32 i = Rv::AnimationKeys::stepForward(from, keys.count(), t, [k](s32 j) { return k[j].time; });
  // With keys at times 0, 1 and 2, going from index 0 to t = 2.5 ends at index 2 and adds 2.
  keysStepped += i - from;
  cache.write<s32>(i);
  return k[i < 0 ? 0 : i].value;
}

void SteppedChannel::applyState(Rv::ConstPointer& state, Rv::Animatable& target, int parameter) const {
  target.animatableSet(parameter, state.read<f32>());
}

void SteppedChannel::setToAndApply(float t, Rv::Animatable& target, int parameter, Rv::Pointer& cache) const {
  target.animatableSet(parameter, setToAndValue(t, cache));
}

void SteppedChannel::forwardToAndApply(float t, Rv::Animatable& target, int parameter, Rv::Pointer& cache) const {
  target.animatableSet(parameter, forwardToAndValue(t, cache));
}

void SteppedChannel::addToValues(float d) {
  for (TestKey& key : keys) key.value += d;
}

void SteppedChannel::multiplyValues(float m) {
  for (TestKey& key : keys) key.value *= m;
}

void registerTestChannels() {
  (void)Rv::ForceLink::animationChannels;
  // Both type infos are requested before update() links the registry.
  SteppedChannel::staticTypeInfo();
  StatelessChannel::staticTypeInfo();
  Rv::TypeInfo::update();
}

}  // namespace rvtest
