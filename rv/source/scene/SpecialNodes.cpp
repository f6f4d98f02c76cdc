/*
 * Calls staticTypeInfo for the special node kinds during static initialisation, which makes the
 * linker keep the code defining it even when nothing else names them.
 */
#include "rv/scene/SpecialNodes.h"

namespace Rv::ForceLink {

bool specialNodes = [] {
  Fp::Transformable_Mesh::staticTypeInfo();
  Fp::Transformable_Sphere::staticTypeInfo();
  Fp::Transformable_MaterialLib::staticTypeInfo();
  Fp::Transformable_CorneredUnitCube::staticTypeInfo();
  Fp::Transformable_MaxBox::staticTypeInfo();
  Fp::Transformable_MaxCapsule::staticTypeInfo();
  Fp::Transformable_MaxRectangle::staticTypeInfo();
  Fp::Transformable_LineStrips3::staticTypeInfo();
  Fp::Transformable_Spline3::staticTypeInfo();
  return true;
}();

}  // namespace Rv::ForceLink
