#pragma once
// Table::TableCamera: how the table host chooses and smooths its camera from
// the camera nodes of the playfield model.
//
// Modes: 1 fixed (one camera node), 2 single ball (the camera moves
// between two camera nodes as the tracked ball goes up the table, and
// follows it sideways), 3 six-axis (the same two nodes, chosen by the
// device's tilt against the tilt when the mode was set). Each camera node
// has a portrait and a landscape form: the node named after it with "_su"
// appended when there is one, else the node itself; the landscape form
// serves device orientations 1 and 3. A node's first child whose name
// starts with "3d_" gives the stereo blend values (its distance from the
// camera along the camera's axis and the length of its X axis; 0.5 and 1.0
// without one); a node whose user text starts with "useOwnClipPlanes"
// brings its own near and far planes.
//
// The wanted camera is computed every frame (calculate) and the current
// one moves toward it (smooth): k = 0.0067184502^dt, field of view, planes
// and blends k x current + (1 - k) x wanted, the matrix interpolated from
// the wanted to the current by k and orthonormalised, the roll as wanted.
// The first computation, and every mode set with `immediate`, is taken as
// it is.
//
// Field of view: a camera node's frustum holds a horizontal field of view f
// for a 16:9 screen; the view's vertical one is 2 atan(0.5625 tan(f / 2)),
// on a landscape orientation (without the full-screen flag) first widened
// to 2 atan((16 / 9) tan(2f / 3)).
#include "rv/Matrix.h"
#include "rv/PureString.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Rv::Fp {
class Model;
class Space;
}  // namespace Rv::Fp

namespace Table {

// 0.0067184502^dt: what of the current camera a frame of dt keeps.
float cameraSmoothing(float dt);
// The view's vertical field of view from a node's 16:9 horizontal one.
float viewFieldOfView(float nodeFov, s32 orientation, bool fullScreen);

class TableCamera {
 public:
  enum Mode : s32 { kNone = 0, kFixed = 1, kSingleBall = 2, kSixaxis = 3 };
  static constexpr float kDefaultFov = 0.9f;
  static constexpr float kDefaultNear = 0.05f;
  static constexpr float kDefaultFar = 20.0f;

  // A camera's parameters; the field of view is vertical.
  struct Parameters {
    Rv::Matrix_float matrix;
    float fov = kDefaultFov;
    float nearPlane = kDefaultNear;
    float farPlane = kDefaultFar;
    float blendA = 0.5f;
    float blendB = 1.0f;
    float roll = 0.0f;
  };
  // What the wanted camera depends on besides the nodes.
  struct Inputs {
    Rv::Point3_float ball;  // the tracked ball
    Rv::Vector3_float tilt;  // the smoothed device tilt
    s32 orientation = 0;
    bool fullScreen = false;
  };
  struct Node {
    Rv::Fp::Space* node = nullptr;
    Rv::Fp::Space* threeD = nullptr;
    bool ownClipPlanes = false;
  };
  struct NodePair {
    Node portrait;
    Node landscape;
    const Node& of(s32 orientation) const { return orientation == 1 || orientation == 3 ? landscape : portrait; }
  };

  // The modes. False (the mode as it was) when a named node is missing.
  bool setFixed(Rv::Fp::Model& model, const Rv::PureString& name, bool immediate, const Inputs& in);
  bool setSingleBall(Rv::Fp::Model& model, s32 ball, const Rv::PureString* names, bool immediate, const Inputs& in);
  // The tilt reference becomes the given (smoothed) tilt.
  bool setSixaxis(Rv::Fp::Model& model, const Rv::PureString* names, const Inputs& in);

  // The wanted camera of the mode; false without a mode.
  bool calculate(const Inputs& in, Parameters& out);
  // A frame of dt: the wanted camera computed and the current moved toward
  // it (taken at once the first time).
  void update(float dt, const Inputs& in);
  // The current camera computed at once.
  void jump(const Inputs& in);

  s32 mode() const { return m_mode; }
  s32 trackedBall() const { return m_ball; }
  bool initialized() const { return m_initialized; }
  const Parameters& current() const { return m_current; }
  const NodePair& fixedNodes() const { return m_fixed; }
  const Rv::Vector3_float& tiltReference() const { return m_tiltReference; }
  // The node of that name with "_su" appended, else the node; null when
  // there is no node of the name.
  static NodePair findPair(Rv::Fp::Model& model, const Rv::PureString& name);

 private:
  bool fill(Rv::Fp::Model& model, const Rv::PureString* names);
  // The node's camera: its world matrix, field of view and (when flagged)
  // planes, and its blend values.
  void nodeCamera(const Node& node, const Inputs& in, Parameters& out) const;

  s32 m_mode = kNone;
  s32 m_ball = 0;
  bool m_initialized = false;
  NodePair m_fixed;
  float m_referenceX = 0.0f;
  Rv::Point3_float m_p2;
  Rv::Point3_float m_p3;
  NodePair m_c1;
  NodePair m_c2;
  Rv::Vector3_float m_tiltReference;
  Parameters m_current;
};

}  // namespace Table
