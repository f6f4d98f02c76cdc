#pragma once
// Animation channels: functions of time, stored in animation files, that set
// one value on one target (Rv::Animatable).
//
// Every channel class is a serialisable class of the type registry (family
// 0x3000). Rv::AnimationChannel_float is a channel keyed by a float time and
// declares the channel operations; four abstract value-kind bases add
// value(t) of their own type, and the concrete kinds derive from those (or,
// for the compound and transform kinds, from AnimationChannel_float
// directly). In a file a channel is its u32 type id followed by the kind's
// record; id 0 is no channel.
//
// Channels are shared by reference count between an animation and all the
// instances bound to it, and do not change while they play: operations that
// evaluate are const, and what they remember between calls lives in the
// caller's blocks:
// - a state block (stateSize() bytes of an animation state) holds a captured
//   value, for cross-fades;
// - a cache block (cacheSize() bytes of an iterator's cache) holds the key
//   position of forward play.
// Each operation that takes a cursor reads or writes its own block and
// leaves the cursor just past it. A kind without a cache reports 0 and
// never touches the cache cursor.
//
// Operations that a kind does not provide (state capture, blending, reading
// back a state value) fall to the base, which logs the first such call of
// each operation, steps over the kind's block and does nothing else; a kind
// that makes no copies answers clone with cloneAbsent (logged, no channel).
#include "rv/InputStream.h"
#include "rv/Pointer.h"
#include "rv/Quaternion.h"
#include "rv/SharedPointer.h"
#include "rv/TypeInfo.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

#include <memory>

namespace Rv {

class Animatable;
class AnimationChannel;

namespace Fp {
class AnimationBlender;
}

// --- Creators. Each kind's creator builds the kind from its record; those
// of the abstract classes refuse the stream as corrupt data.

class AnimationChannel_creator {
 public:
  virtual ~AnimationChannel_creator();
  // A new channel (reference count 0) read from the record that follows its
  // type id. The base refuses.
  virtual AnimationChannel* create(InputStream& stream);

 protected:
  // Hands the stream an abstract-class error; does not return.
  [[noreturn]] static void refuseAbstract(InputStream& stream);
};

class AnimationChannel_float_creator : public AnimationChannel_creator {};
class AnimationChannel_float_float_creator : public AnimationChannel_float_creator {};
class AnimationChannel_float_Point3_float_creator : public AnimationChannel_float_creator {};
class AnimationChannel_float_bool_creator : public AnimationChannel_float_creator {};
class AnimationChannel_float_Quaternion_float_creator : public AnimationChannel_float_creator {};

// The creator of a kind that reads its own record: a new Channel, then its
// load_(stream).
template <class Channel, class BaseCreator>
class AnimationChannelLoader : public BaseCreator {
 public:
  AnimationChannel* create(InputStream& stream) override;
};

// --- The root.

class AnimationChannel : public ReferenceCounted,
                         public TypeInfoableRoot<0x3000, AnimationChannel, AnimationChannel_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel";

  ~AnimationChannel() override;

  // Bytes of the state block and of the cache block.
  virtual int stateSize() const = 0;
  virtual int cacheSize() const = 0;
  // A deep copy with the same type, keys copied, reference count 0.
  virtual AnimationChannel* clone() const = 0;

  // The registered class name, for messages.
  const char* kindName() const { return getTypeInfo().name(); }

 protected:
  // clone of a kind that makes no copies: logged as an absent operation;
  // no channel.
  AnimationChannel* cloneAbsent() const;

  AnimationChannel() = default;
  AnimationChannel(const AnimationChannel&) = default;
  AnimationChannel& operator=(const AnimationChannel&) = default;
};

// --- Channels keyed by a float time.

class AnimationChannel_float
    : public TypeInfoableDerived<0x3001, AnimationChannel, AnimationChannel_float, AnimationChannel_float_creator> {
  using Base = TypeInfoableDerived<0x3001, AnimationChannel, AnimationChannel_float, AnimationChannel_float_creator>;

 public:
  static constexpr char kTypeName[] = "AnimationChannel_float";

  // Restricts the keys to a time range. The base keeps them all.
  virtual void cut(float from, float to);

  // State capture (absent in the base): the value at channel time t into
  // the state block; the blend of one block of a and one of b into dest
  // (f = 0 gives a, f = 1 gives b); the target's setter from a block.
  virtual void getState(float t, Pointer& state) const;
  virtual void interpolateState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) const;
  virtual void applyState(ConstPointer& state, Animatable& target, int parameter) const;

  // Evaluates at t without a cache and calls the target's setter.
  virtual void apply(float t, Animatable& target, int parameter) const = 0;
  // Random access: finds the key by search, stores the key position in the
  // cache block, calls the setter. The base calls apply.
  virtual void setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const;
  // Forward play from the stored key position, which was stored for a time
  // not later than t. The base calls apply.
  virtual void forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const;

  // Blending (absent in the base): registers the target with the blender
  // and returns the node index (-1 in the base); adds weight x value to the
  // node, as setToAndApply and forwardToAndApply evaluate.
  virtual int regTo(Fp::AnimationBlender& blender, Animatable& target, int parameter) const;
  virtual void setToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight, Pointer& cache) const;
  virtual void forwardToAndBlend(float t, Fp::AnimationBlender& blender, int node, float weight,
                                 Pointer& cache) const;

  // Creates a channel of this family from its type id and record; id 0
  // gives an empty reference. An id outside the family, or one of an
  // abstract class, goes to the stream's error handler.
  static SharedPointer<AnimationChannel_float> read(InputStream& stream);

 protected:
  AnimationChannel_float() = default;
  AnimationChannel_float(const AnimationChannel_float&) = default;
  AnimationChannel_float& operator=(const AnimationChannel_float&) = default;

  // The common state blend of float blocks: a (1 - f) + b f.
  static void interpolateFloatState(Pointer& dest, float f, ConstPointer& a, ConstPointer& b) {
    const float va = a.read<f32>();
    const float vb = b.read<f32>();
    dest.write<f32>(va * (1.0f - f) + vb * f);
  }
};

// --- The value kinds.

class AnimationChannel_float_float
    : public TypeInfoableDerived<0x3002, AnimationChannel_float, AnimationChannel_float_float,
                                 AnimationChannel_float_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_float";

  // The value at channel time t.
  virtual float value(float t) const = 0;
  // The value by search, storing the key position; the base returns
  // value(t) and leaves the cache alone.
  virtual float setToAndValue(float t, Pointer& cache) const;
  // The value by forward step from the stored key position; the base
  // returns value(t).
  virtual float forwardToAndValue(float t, Pointer& cache) const;
  // The float of a state block (absent in the base: 0).
  virtual float valueState(ConstPointer& state) const;
  // Adds d to, or multiplies by m, every value the channel holds.
  virtual void addToValues(float d) = 0;
  virtual void multiplyValues(float m) = 0;

  // The float setter with value(t).
  void apply(float t, Animatable& target, int parameter) const override;

  // Creates a scalar channel (this family only); as AnimationChannel_float.
  static SharedPointer<AnimationChannel_float_float> read(InputStream& stream);

 protected:
  AnimationChannel_float_float() = default;
  AnimationChannel_float_float(const AnimationChannel_float_float&) = default;
  AnimationChannel_float_float& operator=(const AnimationChannel_float_float&) = default;
};

class AnimationChannel_float_Point3_float
    : public TypeInfoableDerived<0x3040, AnimationChannel_float, AnimationChannel_float_Point3_float,
                                 AnimationChannel_float_Point3_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Point3_float";

  virtual Point3_float value(float t) const = 0;
  // The point setter with value(t).
  void apply(float t, Animatable& target, int parameter) const override;

 protected:
  AnimationChannel_float_Point3_float() = default;
  AnimationChannel_float_Point3_float(const AnimationChannel_float_Point3_float&) = default;
  AnimationChannel_float_Point3_float& operator=(const AnimationChannel_float_Point3_float&) = default;
};

class AnimationChannel_float_bool
    : public TypeInfoableDerived<0x3060, AnimationChannel_float, AnimationChannel_float_bool,
                                 AnimationChannel_float_bool_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_bool";

  virtual bool value(float t) const = 0;
  // The bool setter with value(t).
  void apply(float t, Animatable& target, int parameter) const override;

 protected:
  AnimationChannel_float_bool() = default;
  AnimationChannel_float_bool(const AnimationChannel_float_bool&) = default;
  AnimationChannel_float_bool& operator=(const AnimationChannel_float_bool&) = default;
};

class AnimationChannel_float_Quaternion_float
    : public TypeInfoableDerived<0x3080, AnimationChannel_float, AnimationChannel_float_Quaternion_float,
                                 AnimationChannel_float_Quaternion_float_creator> {
 public:
  static constexpr char kTypeName[] = "AnimationChannel_float_Quaternion_float";

  virtual Quaternion_float value(float t) const = 0;
  // The quaternion setter with value(t).
  void apply(float t, Animatable& target, int parameter) const override;

 protected:
  AnimationChannel_float_Quaternion_float() = default;
  AnimationChannel_float_Quaternion_float(const AnimationChannel_float_Quaternion_float&) = default;
  AnimationChannel_float_Quaternion_float& operator=(const AnimationChannel_float_Quaternion_float&) = default;
};

template <class Channel, class BaseCreator>
AnimationChannel* AnimationChannelLoader<Channel, BaseCreator>::create(InputStream& stream) {
  // Owned until loaded: a failed load unwinds past here.
  std::unique_ptr<Channel> channel(new Channel());
  channel->load_(stream);
  return channel.release();
}

namespace ForceLink {
// Set by the channel module's static initialiser, which registers every
// channel class.
extern bool animationChannels;
}  // namespace ForceLink

namespace detail {
// Lets the next call of every absent channel operation be logged again.
void resetAnimationChannelLog();

// Compound kinds hold channels that may be compound themselves. Deeper
// nesting than this is corrupt data (it would only exhaust the stack).
inline constexpr s32 kMaxChannelNesting = 32;
// Reads a compound kind's sub-channel, of the float-channel family or of the
// scalar family; as AnimationChannel_float::read, and refused beyond
// kMaxChannelNesting levels.
SharedPointer<AnimationChannel_float> readSubChannel(InputStream& stream);
SharedPointer<AnimationChannel_float_float> readScalarSubChannel(InputStream& stream);
}  // namespace detail

}  // namespace Rv
