/*
 * Registers the animation channel classes, reads channels from streams and supplies the base class
 * defaults. Composite kinds read their parts through the sub-channel readers, which count the
 * nesting per thread and stop at a limit. An operation that a kind lacks is reported once and then
 * ignored, but it still moves the state or cache cursor by the channel's size, so that the
 * channels after it find their own data. For value kinds, the default setToAndApply leads to
 * apply, which hands value(t) to the target.
 */
#include "rv/scene/AnimationChannel.h"

#include "rv/graphics/Animatable.h"
#include "rv/scene/AnimationBlender.h"
#include "rv/scene/AnimationChannel_float_Bezier_Point3_float.h"
#include "rv/scene/AnimationChannel_float_Bezier_float.h"
#include "rv/scene/AnimationChannel_float_Channel3.h"
#include "rv/scene/AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float.h"
#include "rv/scene/AnimationChannel_float_Constant_float.h"
#include "rv/scene/AnimationChannel_float_IndependentEulerAngles3_float.h"
#include "rv/scene/AnimationChannel_float_Lerp_Quaternion_float.h"
#include "rv/scene/AnimationChannel_float_Lerp_Quaternion_float_A.h"
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float.h"
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A.h"
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float.h"
#include "rv/scene/AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A.h"
#include "rv/scene/AnimationChannel_float_Linear_Point3_float.h"
#include "rv/scene/AnimationChannel_float_Linear_float.h"
#include "rv/scene/AnimationChannel_float_List_bool.h"
#include "rv/scene/AnimationChannel_float_List_float.h"
#include "rv/scene/AnimationChannel_float_Matrix3x4.h"
#include "rv/scene/AnimationChannel_float_MaxNoise_float.h"
#include "rv/scene/AnimationChannel_float_MaxTcb_Point3_float.h"
#include "rv/scene/AnimationChannel_float_MaxTcb_float.h"
#include "rv/scene/AnimationChannel_float_Slerp_Quaternion_float.h"
#include "rv/scene/AnimationChannel_float_Transform.h"
#include "rv/graphics/AnimationLog.h"

namespace Rv {

namespace {

// Every channel class, parents first. A new kind adds its line here, which
// also links its module into every program that reads animations.
bool registerChannelClasses() {
  AnimationChannel::staticTypeInfo();
  AnimationChannel_float::staticTypeInfo();
  AnimationChannel_float_float::staticTypeInfo();
  AnimationChannel_float_Point3_float::staticTypeInfo();
  AnimationChannel_float_bool::staticTypeInfo();
  AnimationChannel_float_Quaternion_float::staticTypeInfo();
  AnimationChannel_float_Linear_float::staticTypeInfo();
  AnimationChannel_float_Bezier_float::staticTypeInfo();
  AnimationChannel_float_MaxTcb_float::staticTypeInfo();
  AnimationChannel_float_Constant_float::staticTypeInfo();
  AnimationChannel_float_List_float::staticTypeInfo();
  AnimationChannel_float_MaxNoise_float::staticTypeInfo();
  AnimationChannel_float_Linear_Point3_float::staticTypeInfo();
  AnimationChannel_float_Bezier_Point3_float::staticTypeInfo();
  AnimationChannel_float_MaxTcb_Point3_float::staticTypeInfo();
  AnimationChannel_float_List_bool::staticTypeInfo();
  AnimationChannel_float_Slerp_Quaternion_float::staticTypeInfo();
  AnimationChannel_float_Lerp_Quaternion_float::staticTypeInfo();
  AnimationChannel_float_Lerp_Quaternion_float_A::staticTypeInfo();
  AnimationChannel_float_Channel3::staticTypeInfo();
  AnimationChannel_float_IndependentEulerAngles3_float::staticTypeInfo();
  AnimationChannel_float_Transform::staticTypeInfo();
  AnimationChannel_float_Matrix3x4::staticTypeInfo();
  AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float::staticTypeInfo();
  AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float::staticTypeInfo();
  AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A::staticTypeInfo();
  AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A::staticTypeInfo();
  AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float::staticTypeInfo();
  // The result exists only so that the call can initialise a variable.
  return true;
}

// Indexes both tables below, so the order must match kAbsentNames. kAbsent comes last because it
// serves as the count.
enum Absent {
  GetState,
  InterpolateState,
  ApplyState,
  ValueState,
  RegTo,
  SetToAndBlend,
  ForwardToAndBlend,
  Clone,
  kAbsent
};

// constinit has the flags ready before dynamic initialisers run; atomics allow channels to be
// evaluated on several threads.
constinit std::atomic<bool> absentLogged[kAbsent] = {};

const char* const kAbsentNames[kAbsent] = {"getState", "interpolateState",  "applyState", "valueState",
                                           "regTo",    "setToAndBlend",     "forwardToAndBlend", "clone"};

// A caller asked a kind for an operation it does not have. The animation
// data (or its player) is at fault; it would recur every frame.
void absent(const AnimationChannel& channel, Absent operation) {
  // There is one flag per operation, not per kind: after one kind is reported for getState,
  // another kind without it stays silent until resetAnimationChannelLog.
  if (!detail::firstTime(absentLogged[operation])) return;
  log_animation.write(logWarning, "animation channel %n has no %n operation; the call is ignored", channel.kindName(),
                      kAbsentNames[operation]);
}

}  // namespace

namespace ForceLink {
// Animation::load names this variable, which makes the linker bring in this module and, through
// its includes, the channel kinds.
bool animationChannels = registerChannelClasses();
}  // namespace ForceLink

namespace detail {

void resetAnimationChannelLog() {
  // Relaxed order is enough, since no other data is handed over through these flags.
  for (std::atomic<bool>& logged : absentLogged) logged.store(false, std::memory_order_relaxed);
}

namespace {

// Sub-channels being read on this thread, outermost first.
thread_local s32 nesting = 0;

// Counts one level for as long as it lives. Leaving the scope lowers the count again, also when
// the read throws.
class NestingGuard {
 public:
  explicit NestingGuard(InputStream& stream) {
    // Tested before the increment: a constructor that throws gets no destructor call, so a count
    // raised first would never come down.
    if (nesting >= kMaxChannelNesting) {
      stream.setLastError(SysError(SysError::CorruptData, 0));
      stream.failRead("animation channels nested too deeply");
    }
    ++nesting;
  }
  ~NestingGuard() { --nesting; }
  // A copy would lower the count twice for one increment.
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

}  // namespace

// For kinds that contain other channels. Reading a part can lead back here, so the guard bounds
// the recursion before corrupt data can exhaust the stack. The outermost channel is read directly
// and is not counted.
SharedPointer<AnimationChannel_float> readSubChannel(InputStream& stream) {
  NestingGuard guard(stream);
  return AnimationChannel_float::read(stream);
}

// As readSubChannel, for parts that must yield a float; both share the same nesting count.
SharedPointer<AnimationChannel_float_float> readScalarSubChannel(InputStream& stream) {
  NestingGuard guard(stream);
  return AnimationChannel_float_float::read(stream);
}

}  // namespace detail

// --- Creators.

AnimationChannel_creator::~AnimationChannel_creator() = default;

// Has no return statement because refuseAbstract does not come back. Concrete kinds need a creator
// that overrides this.
AnimationChannel* AnimationChannel_creator::create(InputStream& stream) { refuseAbstract(stream); }

void AnimationChannel_creator::refuseAbstract(InputStream& stream) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead("abstract animation channel type");
}

// --- The root.

AnimationChannel::~AnimationChannel() = default;

// Callers have to expect null from a kind that cannot be cloned.
AnimationChannel* AnimationChannel::cloneAbsent() const {
  absent(*this, Clone);
  return nullptr;
}

// --- Float-time channels: the defaults.

void AnimationChannel_float::cut(float, float) {}

// The state's bytes are stepped over without being written, so they keep whatever they held.
void AnimationChannel_float::getState(float, Pointer& state) const {
  absent(*this, GetState);
  state.skip(stateSize());
}

// Moves the two sources as well as the destination. Moving only one would pair up the states of
// different channels from here on.
void AnimationChannel_float::interpolateState(Pointer& dest, float, ConstPointer& a, ConstPointer& b) const {
  absent(*this, InterpolateState);
  const s32 n = stateSize();
  dest.skip(n);
  a.skip(n);
  b.skip(n);
}

// The target stays unchanged, but the cursor passes this channel's state so the next channel reads
// its own.
void AnimationChannel_float::applyState(ConstPointer& state, Animatable&, int) const {
  absent(*this, ApplyState);
  state.skip(stateSize());
}

// The defaults evaluate without a cache. A kind that keeps them has a cache
// size of 0; stepping over it keeps the cursor right should one not.
void AnimationChannel_float::setToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const {
  apply(t, target, parameter);
  cache.skip(cacheSize());
}

void AnimationChannel_float::forwardToAndApply(float t, Animatable& target, int parameter, Pointer& cache) const {
  apply(t, target, parameter);
  cache.skip(cacheSize());
}

// -1 is no node: the blender ignores it when it is passed to a blend function, so the result can
// be used without a test.
int AnimationChannel_float::regTo(Fp::AnimationBlender&, Animatable&, int) const {
  absent(*this, RegTo);
  return -1;
}

// Contributes no value and no weight, so the other channels on the node are not diluted.
void AnimationChannel_float::setToAndBlend(float, Fp::AnimationBlender&, int, float, Pointer& cache) const {
  absent(*this, SetToAndBlend);
  cache.skip(cacheSize());
}

void AnimationChannel_float::forwardToAndBlend(float, Fp::AnimationBlender&, int, float, Pointer& cache) const {
  absent(*this, ForwardToAndBlend);
  cache.skip(cacheSize());
}

// The class is chosen by tiCreate from the stream; the shared pointer takes over the object it
// returns.
SharedPointer<AnimationChannel_float> AnimationChannel_float::read(InputStream& stream) {
  return SharedPointer<AnimationChannel_float>(tiCreate(stream));
}

// --- Value kinds.

float AnimationChannel_float_float::setToAndValue(float t, Pointer& cache) const {
  cache.skip(cacheSize());
  return value(t);
}

// Gives the same result as setToAndValue, since nothing is carried over from the previous time.
float AnimationChannel_float_float::forwardToAndValue(float t, Pointer& cache) const {
  cache.skip(cacheSize());
  return value(t);
}

// Returns 0 for a kind without this operation, after stepping over its state.
float AnimationChannel_float_float::valueState(ConstPointer& state) const {
  absent(*this, ValueState);
  state.skip(stateSize());
  return 0.0f;
}

void AnimationChannel_float_float::apply(float t, Animatable& target, int parameter) const {
  // The return type of value selects the animatableSet overload; here it is the float one.
  target.animatableSet(parameter, value(t));
}

// Creates through the float-valued base, so the result can be asked for value(t) without a cast.
SharedPointer<AnimationChannel_float_float> AnimationChannel_float_float::read(InputStream& stream) {
  return SharedPointer<AnimationChannel_float_float>(tiCreate(stream));
}

void AnimationChannel_float_Point3_float::apply(float t, Animatable& target, int parameter) const {
  // Takes the point overload, which for an effect material writes three words instead of one.
  target.animatableSet(parameter, value(t));
}

void AnimationChannel_float_bool::apply(float t, Animatable& target, int parameter) const {
  target.animatableSet(parameter, value(t));
}

void AnimationChannel_float_Quaternion_float::apply(float t, Animatable& target, int parameter) const {
  target.animatableSet(parameter, value(t));
}

}  // namespace Rv
