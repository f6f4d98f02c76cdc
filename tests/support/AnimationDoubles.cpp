/*
 * Records what animation channels send to a target and supplies the tables that an animation binds
 * to. Each setter flattens its value into floats and offers it to record, which either stores the
 * call or declines it, and then the setter passes the value to the Animatable base. Tests read the
 * stored calls back in order.
 */
#include "support/AnimationDoubles.h"

#include "rv/scene/AnimationInstance.h"

#include <algorithm>
#include <cmath>

namespace rvtest {

TargetDouble::TargetDouble(u32 category, const char* name, unsigned kinds) : m_category(category), m_kinds(kinds) {
  if (name) m_name.set(Rv::PureString(name));
}

// Returns false for a kind outside the mask and stores nothing, which is the setter's cue to call
// the base.
bool TargetDouble::record(Kind kind, int parameter, std::vector<float> values) {
  if (!(m_kinds & kindBit(kind))) return false;
  m_calls.push_back({kind, parameter, std::move(values)});
  return true;
}

void TargetDouble::animatableSet(int parameter, bool value) {
  if (!record(Kind::Bool, parameter, {value ? 1.0f : 0.0f})) Animatable::animatableSet(parameter, value);
}
void TargetDouble::animatableSet(int parameter, float value) {
  if (!record(Kind::Float, parameter, {value})) Animatable::animatableSet(parameter, value);
}
void TargetDouble::animatableSet(int parameter, const Rv::Point3_float& value) {
  if (!record(Kind::Point, parameter, {value.x, value.y, value.z})) Animatable::animatableSet(parameter, value);
}
void TargetDouble::animatableSet(int parameter, const Rv::Quaternion_float& value) {
  if (!record(Kind::Quaternion, parameter, {value.x, value.y, value.z, value.w}))
    Animatable::animatableSet(parameter, value);
}
void TargetDouble::animatableSet(int parameter, const Rv::Scale3_float& value) {
  if (!record(Kind::Scale, parameter, {value.x, value.y, value.z})) Animatable::animatableSet(parameter, value);
}
void TargetDouble::animatableSet(int parameter, const Rv::Matrix_float& value) {
  if (!record(Kind::Matrix, parameter, std::vector<float>(value.m, value.m + 16)))
    Animatable::animatableSet(parameter, value);
}
// Keeps all 16 elements of the matrix; only the kind tells this call from the full matrix setter.
void TargetDouble::animatableSet_3x3(int parameter, const Rv::Matrix_float& value) {
  if (!record(Kind::Matrix3x3, parameter, std::vector<float>(value.m, value.m + 16)))
    Animatable::animatableSet_3x3(parameter, value);
}
// The caller must supply at least twelve floats, as they are copied without a check.
void TargetDouble::animatableSet_3x4(int parameter, const float* value) {
  if (!record(Kind::Matrix3x4, parameter, std::vector<float>(value, value + 12)))
    Animatable::animatableSet_3x4(parameter, value);
}

float TargetDouble::lastFloat(int parameter) const {
  // Searches from the newest call backwards, so the first match is the latest.
  for (auto call = m_calls.rbegin(); call != m_calls.rend(); ++call) {
    if (call->kind == Kind::Float && call->parameter == parameter) return call->values[0];
  }
  return std::nanf("");
}

// Adding the same pointer twice returns its first index, so indexes given out earlier stay valid.
// A linear search is enough for small test models.
int ModelDouble::addAnimatable(Rv::Animatable* animatable) {
  auto found = std::find(animatables.begin(), animatables.end(), animatable);
  if (found != animatables.end()) return int(found - animatables.begin());
  animatables.push_back(animatable);
  return int(animatables.size()) - 1;
}

void ModelDouble::createAnimationInstance(const Rv::Fp::Animation& animation,
                                          Rv::Fp::AnimationInstance& instance) const {
  // The qualified name is needed: inside this member the plain name would find the member itself.
  Rv::Fp::createAnimationInstance(animation, instance, targets());
}

Rv::Fp::AnimationBindingTargets ModelDouble::targets() const {
  return {Rv::StaticArray<Rv::Animatable* const>(animatables.data(), s32(animatables.size())),
          Rv::StaticArray<Rv::Animatable* const>(joints.data(), s32(joints.size()))};
}

}  // namespace rvtest
