#pragma once
// Rv::Fp::Processable: an object of a model that its owner steps every
// frame (the particle effect elements). It enters the model's processable
// table while the model's tables are filled.
namespace Rv {

class ModelMeta;

namespace Fp {

class Camera;

class Processable {
 public:
  Processable() = default;
  virtual ~Processable();
  Processable(const Processable&) = delete;
  Processable& operator=(const Processable&) = delete;

  // Called once the model is ready; the base does nothing.
  virtual void initialize();
  // Restarts the object; the base does nothing.
  virtual void reset();
  // One frame of dt seconds; the base does nothing.
  virtual void process(float dt);
  // A frame while seen by the camera: process.
  virtual void processVisible(float dt, const Fp::Camera& camera);
  // Enters the object into the processable table of a model's tables.
  void addTo(ModelMeta& meta);
};

}  // namespace Fp
}  // namespace Rv
