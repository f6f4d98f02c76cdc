#pragma once
// Rv::Fp::ModelComponent: the base of the components a model file carries
// besides its nodes (type-id family 0xB000), e.g. the collection of the
// GLSL programs of its effect materials. A component is created from its
// record by type id, entered into a model's tables (addTo) and bound to the
// loaded model (resolveReferences).
#include "rv/InputStream.h"
#include "rv/TypeInfo.h"

namespace Rv {

class ModelMeta;

namespace Fp {

class ModelComponent;

class ModelComponent_creator {
 public:
  virtual ~ModelComponent_creator();
  // An empty component; the root is abstract and gives null.
  virtual ModelComponent* create();
  // A component read from its record; the root is abstract: corrupt data,
  // to the stream's error handler.
  virtual ModelComponent* create(InputStream& stream, ModelMeta& meta);
};

class ModelComponent : public TypeInfoableRoot<0xB000, ModelComponent, ModelComponent_creator> {
 public:
  static constexpr char kTypeName[] = "Fp::ModelComponent";

  virtual ~ModelComponent();
  virtual void addTo(ModelMeta& meta);
  virtual void resolveReferences(ModelMeta& meta);

 protected:
  ModelComponent() = default;
  ModelComponent(const ModelComponent&) = default;
  ModelComponent& operator=(const ModelComponent&) = default;
};

}  // namespace Fp
}  // namespace Rv
