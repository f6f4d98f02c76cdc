#pragma once
// The special node kinds of model files besides plain transformables: the
// mesh node, the material library node and the marker shapes (sphere,
// cornered unit cube, box, capsule, rectangle, line strips, splines). Only
// mesh nodes are drawn; the markers carry their dimensions for the
// application (collision shapes, ball splines, touch areas).
#include "rv/Transformable_CorneredUnitCube.h"
#include "rv/Transformable_LineStrips3.h"
#include "rv/Transformable_MaterialLib.h"
#include "rv/Transformable_MaxBox.h"
#include "rv/Transformable_MaxCapsule.h"
#include "rv/Transformable_MaxRectangle.h"
#include "rv/Transformable_Mesh.h"
#include "rv/Transformable_Sphere.h"
#include "rv/Transformable_Spline3.h"

namespace Rv::ForceLink {
// Set by the special nodes' static initialiser, which registers their
// kinds; model readers refer to it so that every program that reads models
// has them.
extern bool specialNodes;
}  // namespace Rv::ForceLink
