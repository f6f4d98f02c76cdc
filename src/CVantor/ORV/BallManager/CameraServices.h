#pragma once
// The table's camera manager (`CameraManager`).

class CameraServices {
 public:
  // Its start signal with the current camera.
  virtual void Start() = 0;

 protected:
  ~CameraServices() = default;
};
