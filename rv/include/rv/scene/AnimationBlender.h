#pragma once
// Rv::Fp::AnimationBlender: weighted sums of channel values per target and
// parameter, for blending several animations onto one model.
//
// A channel registers its (target, parameter) once (regTo) and gets a node
// index; each evaluation then adds weight x value and the weight to that
// node. The blender only accumulates: dividing by the weight sums,
// normalising the rotation and setting the results on the targets is left
// to whoever drives it. Blending into a node index the blender does not
// hold does nothing.
#include "rv/DynamicArray.h"
#include "rv/Quaternion.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Rv {
class Animatable;
}

namespace Rv::Fp {

class AnimationBlender {
 public:
  struct FloatNode {
    Animatable* target = nullptr;
    s32 parameter = 0;
    f32 sum = 0.0f;
    f32 weight = 0.0f;
  };
  struct Float3Node {
    Animatable* target = nullptr;
    s32 parameter = 0;
    f32 sum[3] = {0.0f, 0.0f, 0.0f};
    f32 weight = 0.0f;
  };
  struct TqsNode {
    Animatable* target = nullptr;
    s32 parameter = 0;
    f32 translation[3] = {0.0f, 0.0f, 0.0f};
    f32 translationWeight = 0.0f;
    f32 rotation[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x, y, z, w
    f32 rotationWeight = 0.0f;
    f32 scale[3] = {0.0f, 0.0f, 0.0f};
    f32 scaleWeight = 0.0f;
  };

  // The node of (target, parameter) in the array of its type, appended with
  // zero sums and weights when there is none.
  int add_float(Animatable& target, int parameter);
  int add_float3(Animatable& target, int parameter);
  int add_tqs(Animatable& target, int parameter);

  // Sums += weight x value; weight sums += weight.
  void blend_float(int node, float weight, float value);
  void blend_float3(int node, float weight, const float* value);
  // The rotation part of a transform node: weight x q is added, or
  // subtracted when q lies in the other hemisphere from the sum so far; the
  // first rotation is taken as it is.
  void blend_q(int node, float weight, const Quaternion_float& q);
  void blend_tq(int node, float weight, const Point3_float& t, const Quaternion_float& q);
  void blend_tqs(int node, float weight, const Point3_float& t, const Quaternion_float& q, const Point3_float& s);

  const DynamicArray<FloatNode>& floatNodes() const { return m_floatNodes; }
  const DynamicArray<Float3Node>& float3Nodes() const { return m_float3Nodes; }
  const DynamicArray<TqsNode>& tqsNodes() const { return m_tqsNodes; }

 private:
  DynamicArray<FloatNode> m_floatNodes;
  DynamicArray<Float3Node> m_float3Nodes;
  DynamicArray<TqsNode> m_tqsNodes;
};

}  // namespace Rv::Fp
