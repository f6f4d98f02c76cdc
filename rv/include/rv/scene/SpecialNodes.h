#pragma once
// The special node kinds of model files besides plain transformables: the
// mesh node, the material library node and the marker shapes (sphere,
// cornered unit cube, box, capsule, rectangle, line strips, splines). Only
// mesh nodes are drawn; the markers carry their dimensions for the
// application (collision shapes, ball splines, touch areas).
#include "rv/scene/Transformable_CorneredUnitCube.h"
#include "rv/scene/Transformable_LineStrips3.h"
#include "rv/scene/Transformable_MaterialLib.h"
#include "rv/scene/Transformable_MaxBox.h"
#include "rv/scene/Transformable_MaxCapsule.h"
#include "rv/scene/Transformable_MaxRectangle.h"
#include "rv/scene/Transformable_Mesh.h"
#include "rv/scene/Transformable_Sphere.h"
#include "rv/scene/Transformable_Spline3.h"

namespace Rv::ForceLink {
// Set by the special nodes' static initialiser, which registers their
// kinds; model readers refer to it so that every program that reads models
// has them.
extern bool specialNodes;
}  // namespace Rv::ForceLink
