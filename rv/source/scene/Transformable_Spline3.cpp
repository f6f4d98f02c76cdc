/*
 * Reads a node holding a counted list of splines, each created by Spline3_float::tiCreate from the
 * same stream. Adding it to a scene or removing it does nothing.
 */
#include "rv/scene/Transformable_Spline3.h"

#include "SceneRead.h"

namespace Rv::Fp {

Space* Transformable_Spline3_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_Spline3(stream, meta);
}

Transformable_Spline3::Transformable_Spline3(InputStream& stream, ModelMeta& meta) : Base(stream, meta) {
  (void)ForceLink::bezierSpline_float;
  const u32 n = stream.fread_le_u32();
  detail::checkCount(stream, n, 4, "spline count beyond the data");
  for (u32 i = 0; i < n; ++i) {
    // Listed first, so that the list owns it should a later read fail.
    Spline3_float*& entry = m_splines.items.add();
    // Null until tiCreate returns, so a read that fails inside it leaves no stray pointer in the
    // list.
    entry = nullptr;
    entry = Spline3_float::tiCreate(stream, meta);
  }
}

Transformable_Spline3::~Transformable_Spline3() = default;

void Transformable_Spline3::addTo(Scene&) {}
void Transformable_Spline3::removeFrom(Scene&) {}

}  // namespace Rv::Fp
