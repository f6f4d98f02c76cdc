/*
 * Gathers weighted contributions to animated parameters. The add functions hand out one index per
 * target and parameter, so channels driving the same parameter share a node. The blend functions
 * then add value times weight to that node and keep the total weight beside the sum. Nothing is
 * divided or normalised here: a reader of the nodes has to take the weights into account.
 */
#include "rv/scene/AnimationBlender.h"

namespace Rv::Fp {

namespace {

template <class Node>
int findOrAdd(DynamicArray<Node>& nodes, Animatable& target, int parameter) {
  for (s32 i = 0; i < nodes.count(); ++i) {
    // Targets are told apart by address, not by name.
    if (nodes[i].target == &target && nodes[i].parameter == parameter) return i;
  }
  Node& node = nodes.add();
  node.target = &target;
  node.parameter = parameter;
  return nodes.count() - 1;
}

template <class Node>
Node* nodeAt(DynamicArray<Node>& nodes, int node) {
  // An index outside the list, such as the -1 of a channel that cannot register, gives null, and
  // the blend functions then do nothing.
  return node >= 0 && node < nodes.count() ? &nodes[node] : nullptr;
}

void add3(float (&sum)[3], float weight, float x, float y, float z) {
  sum[0] += weight * x;
  sum[1] += weight * y;
  sum[2] += weight * z;
}

void addRotation(AnimationBlender::TqsNode& node, float weight, const Quaternion_float& q) {
  float* sum = node.rotation;
  // With no weight gathered yet there is no direction to compare with, so the sum is set, not
  // added to.
  if (node.rotationWeight == 0.0f) {
    sum[0] = weight * q.x;
    sum[1] = weight * q.y;
    sum[2] = weight * q.z;
    sum[3] = weight * q.w;
  } else {
    // q and -q are the same rotation but would cancel in a sum, so one that points away is
    // negated. With sum w 0.5 and q.w -1 at weight 0.5, d is -0.5 and the sum becomes 1.0, not 0.
    const float d = q.x * sum[0] + q.y * sum[1] + q.z * sum[2] + q.w * sum[3];
    const float w = d >= 0.0f ? weight : -weight;
    sum[0] += w * q.x;
    sum[1] += w * q.y;
    sum[2] += w * q.z;
    sum[3] += w * q.w;
  }
  // Adds the unsigned weight; the flip above concerns only the direction.
  node.rotationWeight += weight;
}

}  // namespace

int AnimationBlender::add_float(Animatable& target, int parameter) { return findOrAdd(m_floatNodes, target, parameter); }

int AnimationBlender::add_float3(Animatable& target, int parameter) {
  return findOrAdd(m_float3Nodes, target, parameter);
}

int AnimationBlender::add_tqs(Animatable& target, int parameter) { return findOrAdd(m_tqsNodes, target, parameter); }

void AnimationBlender::blend_float(int node, float weight, float value) {
  if (FloatNode* n = nodeAt(m_floatNodes, node)) {
    n->sum += weight * value;
    n->weight += weight;
  }
}

void AnimationBlender::blend_float3(int node, float weight, const float* value) {
  if (Float3Node* n = nodeAt(m_float3Nodes, node)) {
    add3(n->sum, weight, value[0], value[1], value[2]);
    n->weight += weight;
  }
}

void AnimationBlender::blend_q(int node, float weight, const Quaternion_float& q) {
  if (TqsNode* n = nodeAt(m_tqsNodes, node)) addRotation(*n, weight, q);
}

// Leaves the scale alone. Translation, rotation and scale have separate weights, as contributions
// may lack some of them.
void AnimationBlender::blend_tq(int node, float weight, const Point3_float& t, const Quaternion_float& q) {
  if (TqsNode* n = nodeAt(m_tqsNodes, node)) {
    add3(n->translation, weight, t.x, t.y, t.z);
    n->translationWeight += weight;
    addRotation(*n, weight, q);
  }
}

void AnimationBlender::blend_tqs(int node, float weight, const Point3_float& t, const Quaternion_float& q,
                                 const Point3_float& s) {
  if (TqsNode* n = nodeAt(m_tqsNodes, node)) {
    add3(n->translation, weight, t.x, t.y, t.z);
    n->translationWeight += weight;
    addRotation(*n, weight, q);
    add3(n->scale, weight, s.x, s.y, s.z);
    n->scaleWeight += weight;
  }
}

}  // namespace Rv::Fp
