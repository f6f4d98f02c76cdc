#pragma once
// What rendering reads of the scene: Rv::Fp::RenderNode, a node of a
// model's tree as effect-material parameters see it (its world matrix and,
// for lights, the colour), and Rv::Fp::RenderCamera, the camera that
// Rv::Graphics::setCamera takes the view and projection from. The scene's
// nodes and cameras implement them.
#include "rv/Matrix.h"

namespace Rv::Fp {

class Frustum;

class RenderNode {
 public:
  RenderNode() = default;
  RenderNode(const RenderNode&) = delete;
  RenderNode& operator=(const RenderNode&) = delete;
  virtual ~RenderNode() = default;

  // The world matrix, recomputed first when it is stale.
  virtual const Matrix_float& renderWorldMatrix() const = 0;
  // Red, green and blue times the intensity when the node is a light;
  // black for every other node.
  virtual void renderLightColor(float out[3]) const { out[0] = out[1] = out[2] = 0.0f; }
};

class RenderCamera {
 public:
  RenderCamera() = default;
  RenderCamera(const RenderCamera&) = delete;
  RenderCamera& operator=(const RenderCamera&) = delete;
  virtual ~RenderCamera() = default;

  // The world matrix (the eye looks down its local -Z), recomputed first
  // when it is stale.
  virtual const Matrix_float& renderWorldMatrix() const = 0;
  // Its inverse, the view matrix, brought up to date first.
  virtual const Matrix_float& renderInverseWorldMatrix() const = 0;
  // The projection; it lives as long as the camera.
  virtual const Frustum& frustum() const = 0;
};

}  // namespace Rv::Fp
