/*
 * Creates a node kind from a stream or as a clone, adding no stream data of its own: the base
 * constructor does the reading and copyTo_ the copying.
 */
#include "rv/scene/Transformable_CorneredUnitCube.h"

namespace Rv::Fp {

Space* Transformable_CorneredUnitCube_creator::create(InputStream& stream, ModelMeta& meta) {
  return new Transformable_CorneredUnitCube(stream, meta);
}

Transformable_CorneredUnitCube::Transformable_CorneredUnitCube(InputStream& stream, ModelMeta& meta)
    : Base(stream, meta) {}

Space* Transformable_CorneredUnitCube::clone(unsigned flags, const ModelMeta&, ModelMeta&) const {
  auto* copy = new Transformable_CorneredUnitCube();
  copyTo_(*copy, flags);
  return copy;
}

}  // namespace Rv::Fp
