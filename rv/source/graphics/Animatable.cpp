/*
 * Default behaviour for objects that animation data can drive by parameter number. A target
 * overrides the setters for the value kinds it takes; the ones it leaves alone end in unsupported,
 * which logs a warning and drops the value. The flags that limit those warnings are shared by all
 * targets.
 */
#include "rv/graphics/Animatable.h"

#include "rv/graphics/AnimationLog.h"

namespace Rv {

Log log_animation(log_scene, "animation", logNotice);

namespace {

constexpr int kValueKinds = static_cast<int>(AnimatableValueKind::Count);
// One flag per value kind, not per target: after one target has refused a float, a float refused
// by another target is silent too.
constinit std::atomic<bool> unsupportedLogged[kValueKinds] = {};

// Indexed by the numeric value of AnimatableValueKind, so the order here must follow the enum.
const char* const kValueKindNames[kValueKinds] = {"bool",   "float",  "point",          "quaternion",
                                                   "scale", "matrix", "3x3 matrix", "3x4 matrix"};

}  // namespace

namespace detail {

void resetAnimatableLog() {
  // Relaxed order is enough, as the flags guard no other data.
  for (std::atomic<bool>& logged : unsupportedLogged) logged.store(false, std::memory_order_relaxed);
}

}  // namespace detail

Animatable::Animatable(InputStream&, ModelMeta&) {}

Animatable::~Animatable() = default;

Animatable* Animatable::animatableForward(int&) { return this; }

void Animatable::animatableSet(int parameter, bool) { unsupported(AnimatableValueKind::Bool, parameter); }
void Animatable::animatableSet(int parameter, float) { unsupported(AnimatableValueKind::Float, parameter); }
void Animatable::animatableSet(int parameter, const Point3_float&) {
  unsupported(AnimatableValueKind::Point, parameter);
}
void Animatable::animatableSet(int parameter, const Quaternion_float&) {
  unsupported(AnimatableValueKind::Quaternion, parameter);
}
void Animatable::animatableSet(int parameter, const Scale3_float&) {
  unsupported(AnimatableValueKind::Scale, parameter);
}
void Animatable::animatableSet(int parameter, const Matrix_float&) {
  unsupported(AnimatableValueKind::Matrix, parameter);
}
void Animatable::animatableSet_3x3(int parameter, const Matrix_float&) {
  unsupported(AnimatableValueKind::Matrix3x3, parameter);
}
void Animatable::animatableSet_3x4(int parameter, const float*) {
  unsupported(AnimatableValueKind::Matrix3x4, parameter);
}

void Animatable::addTo(MorphemeInstance&) {}

void Animatable::load(InputStream&, ModelMeta&) {}

const IString& Animatable::noName() {
  // Built on the first call, so the returned reference is valid even during static initialisation.
  static const IString none;
  return none;
}

void Animatable::unsupported(AnimatableValueKind kind, int parameter) const {
  // The animation data drives a target with a value kind it does not take.
  // Every frame would repeat it; the first is enough to find the data.
  const int k = static_cast<int>(kind);
  // Tested before the name is fetched, so repeated refusals cost little.
  if (!detail::firstTime(unsupportedLogged[k])) return;
  const IString& name = animatableName();
  log_animation.write(logWarning, "animation target \"%n\" (category 0x%n) does not take %n values (parameter %n)",
                      name.isNull() ? PureString("(no name)") : name.view(), fu32(0, alignLeft, animatableCategory(), 16),
                      kValueKindNames[k], parameter);
}

}  // namespace Rv
