#pragma once
// Stand-ins for the animation targets of a model (scene nodes, joints and
// their skeleton, materials, shaders) and for the model itself, which holds
// the animatable list and the joint nodes that animations bind to.
//
// Every target records the setter calls it accepts; a value kind it does not
// accept goes to the Rv::Animatable base, as it would in a real target.
#include "rv/graphics/Animatable.h"
#include "rv/IString.h"
#include "rv/Matrix.h"
#include "rv/Quaternion.h"
#include "rv/Scale3.h"
#include "rv/Vector3.h"

#include <string>
#include <vector>

namespace Rv::Fp {
class Animation;
class AnimationInstance;
struct AnimationBindingTargets;
}  // namespace Rv::Fp

namespace rvtest {

using Kind = Rv::AnimatableValueKind;

constexpr unsigned kindBit(Kind kind) { return 1u << static_cast<unsigned>(kind); }
// The setters of the target classes.
inline constexpr unsigned kSpaceKinds = kindBit(Kind::Bool) | kindBit(Kind::Float);
inline constexpr unsigned kAllKinds = (1u << static_cast<unsigned>(Kind::Count)) - 1;
inline constexpr unsigned kEffectMaterialKinds = kindBit(Kind::Bool) | kindBit(Kind::Float) | kindBit(Kind::Point);
inline constexpr unsigned kShaderKinds = kindBit(Kind::Float) | kindBit(Kind::Point);
inline constexpr unsigned kSkeletonKinds =
    kindBit(Kind::Float) | kindBit(Kind::Quaternion) | kindBit(Kind::Matrix) | kindBit(Kind::Matrix3x4);

struct SetCall {
  Kind kind;
  int parameter;
  std::vector<float> values;  // a bool as 0 or 1; matrices in storage order
};

class TargetDouble : public Rv::Animatable {
 public:
  // A null name gives a target without one.
  TargetDouble(u32 category, const char* name, unsigned kinds);

  u32 animatableCategory() const override { return m_category; }
  const Rv::IString& animatableName() const override { return m_name; }

  void animatableSet(int parameter, bool value) override;
  void animatableSet(int parameter, float value) override;
  void animatableSet(int parameter, const Rv::Point3_float& value) override;
  void animatableSet(int parameter, const Rv::Quaternion_float& value) override;
  void animatableSet(int parameter, const Rv::Scale3_float& value) override;
  void animatableSet(int parameter, const Rv::Matrix_float& value) override;
  void animatableSet_3x3(int parameter, const Rv::Matrix_float& value) override;
  void animatableSet_3x4(int parameter, const float* value) override;

  const std::vector<SetCall>& calls() const { return m_calls; }
  void clearCalls() { m_calls.clear(); }
  // The value of the last float call at this parameter (NaN when none).
  float lastFloat(int parameter) const;

 private:
  bool record(Kind kind, int parameter, std::vector<float> values);

  u32 m_category;
  Rv::IString m_name;
  unsigned m_kinds;
  std::vector<SetCall> m_calls;
};

// A scene node of the joint kind: it hands its channels on to its skeleton,
// parameter 0 becoming four times its number in the skeleton.
class JointDouble : public TargetDouble {
 public:
  JointDouble(const char* name, TargetDouble& skeleton, int jointIndex)
      : TargetDouble(Rv::kAnimatableCategorySpace, name, kSpaceKinds), m_skeleton(skeleton), m_jointIndex(jointIndex) {}

  Rv::Animatable* animatableForward(int& parameter) override {
    if (parameter == 0) parameter = 4 * m_jointIndex;
    return &m_skeleton;
  }

 private:
  TargetDouble& m_skeleton;
  int m_jointIndex;
};

// The tables of a loaded model that animations bind to.
class ModelDouble {
 public:
  // Set-add: the index of the animatable, appended when new.
  int addAnimatable(Rv::Animatable* animatable);
  void addJoint(Rv::Animatable* joint) { joints.push_back(joint); }

  // Binds the animation to the model's tables, as the model does.
  void createAnimationInstance(const Rv::Fp::Animation& animation, Rv::Fp::AnimationInstance& instance) const;
  Rv::Fp::AnimationBindingTargets targets() const;

  std::vector<Rv::Animatable*> animatables;
  std::vector<Rv::Animatable*> joints;  // the model's scene nodes of type 0x1030
};

}  // namespace rvtest
