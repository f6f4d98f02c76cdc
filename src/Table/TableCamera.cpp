/*
 * Places a camera from nodes in a scene model: held at one node, blended between two by a ball's
 * z, or steered by device tilt. A setter looks up its nodes and selects the mode; calculate turns
 * the mode and the inputs into wanted parameters; update eases m_current towards them, while jump
 * takes them at once. A setter has to succeed before update has any effect. Since m_current also
 * supplies the default clip planes, calculate depends on the camera's present state as well as on
 * its inputs.
 */
#include "Table/TableCamera.h"

#include "rv/scene/Camera.h"
#include "rv/scene/Model.h"
#include "rv/scene/Space.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Table {

namespace {

constexpr float kSmoothBase = 0.0067184502f;
// Compared with squared lengths, so it rejects tilt projections of length 0.1 or less, whose
// direction would be mostly noise.
constexpr float kSmallTilt = 0.01f;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// The 2D cross product of the normalised vectors (a0, a1) and (b0, b1).
float normalisedCross(float a0, float a1, float b0, float b1) {
  const float la = std::sqrt(a0 * a0 + a1 * a1);
  const float lb = std::sqrt(b0 * b0 + b1 * b1);
  // Written as a negated test so that NaN lengths also return 0 instead of spreading into the
  // camera position.
  if (!(la > 0.0f) || !(lb > 0.0f)) return 0.0f;
  return (a0 * b1 - a1 * b0) / (la * lb);
}

TableCamera::Node nodeOf(Rv::Fp::Space* space) {
  TableCamera::Node node;
  node.node = space;
  if (!space) return node;
  node.ownClipPlanes = space->userText().startsWith(Rv::PureString("useOwnClipPlanes"));
  // Only direct children are searched, and the first match wins.
  for (Rv::Fp::Space* child = space->firstChild(); child; child = child->nextSibling()) {
    if (child->name().startsWith(Rv::PureString("3d_"))) {
      node.threeD = child;
      break;
    }
  }
  return node;
}

}  // namespace

// The share of the old value kept after dt: 1 at dt 0, about 0.0067 at dt 1. Being a power, two
// steps of dt/2 keep as much as one step of dt, so easing doesn't depend on frame rate.
float cameraSmoothing(float dt) { return std::pow(kSmoothBase, dt); }

float viewFieldOfView(float f, s32 orientation, bool fullScreen) {
  // The 16/9 here cancels the 0.5625 below, so this case yields 4f/3: an f of 0.6 gives 0.8
  // radians.
  if (!fullScreen && (orientation == 1 || orientation == 3)) f = 2.0f * std::atan((16.0f / 9.0f) * std::tan(2.0f * f / 3.0f));
  return 2.0f * std::atan(0.5625f * std::tan(f / 2.0f));
}

TableCamera::NodePair TableCamera::findPair(Rv::Fp::Model& model, const Rv::PureString& name) {
  NodePair pair;
  Rv::Fp::Space* portrait = model.findSpaceByName(name);
  if (!portrait) return pair;
  pair.portrait = nodeOf(portrait);
  // Falling back to the portrait node means callers need to check only portrait for null.
  pair.landscape = pair.portrait;
  // The landscape form's name on the stack: a mode change allocates nothing.
  char buffer[256];
  // Names of up to 253 characters fit; a longer one keeps the portrait node. No terminator is
  // copied because the length is passed explicitly.
  if (name.length() + 3 <= s32(sizeof(buffer))) {
    std::memcpy(buffer, name.data(), size_t(name.length()));
    std::memcpy(buffer + name.length(), "_su", 3);
    if (Rv::Fp::Space* landscape = model.findSpaceByName(Rv::PureString(buffer, name.length() + 3))) {
      pair.landscape = nodeOf(landscape);
    }
  }
  return pair;
}

bool TableCamera::setFixed(Rv::Fp::Model& model, const Rv::PureString& name, bool immediate, const Inputs& in) {
  const NodePair pair = findPair(model, name);
  if (!pair.portrait.node) return false;
  m_mode = kFixed;
  m_fixed = pair;
  if (!m_initialized || immediate) jump(in);
  return true;
}

bool TableCamera::fill(Rv::Fp::Model& model, const Rv::PureString* names) {
  Rv::Fp::Space* reference = model.findSpaceByName(names[0]);
  Rv::Fp::Space* p2 = model.findSpaceByName(names[1]);
  Rv::Fp::Space* p3 = model.findSpaceByName(names[2]);
  const NodePair c1 = findPair(model, names[3]);
  const NodePair c2 = findPair(model, names[4]);
  // Everything is looked up before any member is written, so a failed call leaves the previous
  // mode intact.
  if (!reference || !p2 || !p3 || !c1.portrait.node || !c2.portrait.node) return false;
  // These positions are sampled once here, whereas the camera nodes' matrices are read again at
  // each calculation.
  m_referenceX = reference->getWorldMatrix().getTranslation().x;
  m_p2 = p2->getWorldMatrix().getTranslation();
  m_p3 = p3->getWorldMatrix().getTranslation();
  m_c1 = c1;
  m_c2 = c2;
  return true;
}

bool TableCamera::setSingleBall(Rv::Fp::Model& model, s32 ball, const Rv::PureString* names, bool immediate,
                                const Inputs& in) {
  if (!fill(model, names)) return false;
  m_mode = kSingleBall;
  m_ball = ball;
  if (!m_initialized || immediate) jump(in);
  return true;
}

bool TableCamera::setSixaxis(Rv::Fp::Model& model, const Rv::PureString* names, const Inputs& in) {
  if (!fill(model, names)) return false;
  m_mode = kSixaxis;
  // The pose held now becomes neutral: an unchanged tilt gives a t of 0.5 and no sideways shift.
  m_tiltReference = in.tilt;
  if (!m_initialized) jump(in);
  return true;
}

void TableCamera::nodeCamera(const Node& node, const Inputs& in, Parameters& out) const {
  out.matrix = node.node->getWorldMatrix();
  float fov = kDefaultFov;
  if (auto* camera = dynamic_cast<Rv::Fp::PerspectiveCamera*>(node.node)) {
    fov = camera->frustum().fov();
    if (node.ownClipPlanes) {
      out.nearPlane = camera->frustum().nearDistance();
      out.farPlane = camera->frustum().farDistance();
    }
  }
  out.fov = viewFieldOfView(fov, in.orientation, in.fullScreen);
  out.blendA = 0.5f;
  out.blendB = 1.0f;
  if (node.threeD) {
    const Rv::Matrix_float& world = node.threeD->getWorldMatrix();
    const Rv::Vector3_float axis = out.matrix.getColumn(2).getNormalized();
    // Signed distance from the camera to the child node, measured along the camera's own z axis.
    out.blendA = Rv::dot(world.getTranslation() - out.matrix.getTranslation(), axis);
    out.blendB = world.getColumn(0).length();
  }
}

bool TableCamera::calculate(const Inputs& in, Parameters& out) {
  // Nodes without their own clip planes leave these values alone, so easing then keeps the current
  // planes.
  out.nearPlane = m_current.nearPlane;
  out.farPlane = m_current.farPlane;
  out.roll = 0.0f;
  if (m_mode == kFixed) {
    nodeCamera(m_fixed.of(in.orientation), in, out);
    return true;
  }
  if (m_mode != kSingleBall && m_mode != kSixaxis) return false;

  float t = 0.5f;
  float shiftFactor = 1.0f;
  if (m_mode == kSingleBall) {
    const float span = m_p3.z - m_p2.z;
    // With limits at z 0 and 4, a ball at z 1 gives 0.25. Limits at equal z would divide by zero,
    // so the first camera is used.
    t = span != 0.0f ? (in.ball.z - m_p2.z) / span : 0.0f;
  } else {
    const Rv::Vector3_float& tilt = in.tilt;
    Rv::Vector3_float& ref = m_tiltReference;
    if (ref.y * ref.y + ref.z * ref.z <= kSmallTilt) {
      ref = tilt;
      t = 0.5f;
    } else if (tilt.y * tilt.y + tilt.z * tilt.z <= kSmallTilt) {
      t = 0.5f;
    } else {
      // The cross product is the sine of the angle turned in the y-z plane, so t reaches 0 or 1 at
      // a sine of 1/6, about 9.6 degrees.
      t = 0.5f + 3.0f * normalisedCross(ref.y, ref.z, tilt.y, tilt.z);
    }
    if (ref.x * ref.x + ref.z * ref.z <= kSmallTilt) {
      ref = tilt;
      shiftFactor = 0.0f;
    } else {
      // Full shift comes at a sine of 1/8, about 7.2 degrees, in the x-z plane.
      shiftFactor = std::clamp(8.0f * normalisedCross(ref.x, ref.z, tilt.x, tilt.z), -1.0f, 1.0f);
    }
  }

  const Node& c1 = m_c1.of(in.orientation);
  const Node& c2 = m_c2.of(in.orientation);
  float xl;
  if (t < 0.0f) {
    nodeCamera(c1, in, out);
    xl = m_p2.x;
  } else if (t > 1.0f) {
    nodeCamera(c2, in, out);
    xl = m_p3.x;
  } else {
    // Both copies start from out so that each holds valid clip planes even if its node sets none.
    Parameters a = out;
    Parameters b = out;
    nodeCamera(c1, in, a);
    nodeCamera(c2, in, b);
    out.matrix.loadInterpolated_acute_noscale(a.matrix, b.matrix, t);
    out.fov = lerp(a.fov, b.fov, t);
    out.nearPlane = lerp(a.nearPlane, b.nearPlane, t);
    out.farPlane = lerp(a.farPlane, b.farPlane, t);
    out.blendA = lerp(a.blendA, b.blendA, t);
    out.blendB = lerp(a.blendB, b.blendB, t);
    xl = m_p2.x + t * (m_p3.x - m_p2.x);
  }

  Rv::Point3_float position = out.matrix.getTranslation();
  if (m_mode == kSingleBall) {
    // The band about the reference x in which the camera does not follow
    // sideways: from the limit to its mirror image, whichever side of the
    // reference the limit nodes stand (limits right of it would otherwise
    // move the camera for a ball in the middle and make it jump across
    // the band).
    const float xr = 2.0f * m_referenceX - xl;
    const float low = std::min(xl, xr);
    const float high = std::max(xl, xr);
    // With the reference at 0 and a limit of -1, the band is -1 to 1; a ball at 1.5 moves the
    // camera by 0.5.
    if (in.ball.x < low) {
      position.x += in.ball.x - low;
    } else if (in.ball.x > high) {
      position.x += in.ball.x - high;
    }
  } else {
    position.x += xl * shiftFactor;
  }
  out.matrix.setTranslation(position);
  return true;
}

void TableCamera::jump(const Inputs& in) {
  Parameters wanted = m_current;
  // Works on a copy, so with no mode set m_current stays untouched and the camera uninitialised.
  if (!calculate(in, wanted)) return;
  m_current = wanted;
  m_initialized = true;
}

void TableCamera::update(float dt, const Inputs& in) {
  Parameters wanted = m_current;
  if (!calculate(in, wanted)) return;
  // The first result is taken whole, as there is no earlier view to ease from.
  if (!m_initialized) {
    m_current = wanted;
    m_initialized = true;
    return;
  }
  const float k = cameraSmoothing(dt);
  Parameters& c = m_current;
  c.fov = k * c.fov + (1.0f - k) * wanted.fov;
  c.nearPlane = k * c.nearPlane + (1.0f - k) * wanted.nearPlane;
  c.farPlane = k * c.farPlane + (1.0f - k) * wanted.farPlane;
  c.blendA = k * c.blendA + (1.0f - k) * wanted.blendA;
  c.blendB = k * c.blendB + (1.0f - k) * wanted.blendB;
  Rv::Matrix_float matrix;
  // The current matrix comes second because k is the weight of the old value, as in the sums
  // above.
  matrix.loadInterpolated_acute_noscale(wanted.matrix, c.matrix, k);
  // The result is fed back in on the next update, so rounding errors would otherwise build up in
  // the rotation.
  matrix.orthonormalize3x3();
  c.matrix = matrix;
  c.roll = wanted.roll;
}

}  // namespace Table
