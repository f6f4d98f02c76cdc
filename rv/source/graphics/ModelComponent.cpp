/*
 * Supplies the defaults of the component base: creating the abstract kind yields null, or fails
 * the read when given a stream, and the model hooks do nothing.
 */
#include "rv/graphics/ModelComponent.h"

namespace Rv::Fp {

ModelComponent_creator::~ModelComponent_creator() = default;

ModelComponent* ModelComponent_creator::create() { return nullptr; }

ModelComponent* ModelComponent_creator::create(InputStream& stream, ModelMeta&) {
  stream.setLastError(SysError(SysError::CorruptData, 0));
  stream.failRead("abstract model component type in stream");
}

ModelComponent::~ModelComponent() = default;

void ModelComponent::addTo(ModelMeta&) {}

void ModelComponent::resolveReferences(ModelMeta&) {}

}  // namespace Rv::Fp
