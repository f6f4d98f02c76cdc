#pragma once
// The readers of serialisable classes take the model's load tables
// (Rv::ModelMeta), which the classes under test here never look at. Tests
// pass this placeholder reference to untouched storage.
#include <cstddef>

namespace Rv {
class ModelMeta;
}

namespace rvtest {

inline Rv::ModelMeta& unusedModelMeta() {
  alignas(std::max_align_t) static unsigned char storage[256];
  return *reinterpret_cast<Rv::ModelMeta*>(storage);
}

}  // namespace rvtest
