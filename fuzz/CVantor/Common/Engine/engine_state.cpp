// The engine-state load and the settings-storage load over arbitrary bytes:
// each either refuses the buffer or loads a state that saves again and
// loads back; the loaded engine then runs its queues and resets.
#include "EngineStateFuzz.h"

#include "Engine/DataBuffer.h"
#include "Engine/DataBufferIOHandler.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace fuzzstate;

namespace {

void fuzzEngine(const uint8_t* data, size_t size) {
  VTEngine engine(64);
  buildEngine(engine);
  std::vector<u8> bytes(data, data + size);
  DataBufferIOHandler in(bytes.data(), static_cast<int>(bytes.size()));
  const bool loaded = engine.Load(in, false, true);
  if (loaded) {
    static std::vector<u8> saved(1 << 20);
    DataBufferIOHandler out(saved.data(), static_cast<int>(saved.size()));
    if (engine.Save(out, true)) {
      VTEngine again(64);
      buildEngine(again);
      DataBufferIOHandler back(saved.data(), static_cast<int>(out.GetPosition()));
      check(again.Load(back, true, true));
    }
  }
  // Loaded or refused, the engine keeps working.
  for (int frame = 0; frame < 2; ++frame) {
    engine.ProcessQueue(kVTProcessSensors, 0.01f);
    engine.ProcessQueue(kVTProcessTimers, 0.01f);
  }
  engine.Reset();
}

void fuzzStorage(const uint8_t* data, size_t size) {
  PermanentStorage storage;
  buildStorage(storage);
  RCOReference<DataBuffer> block = DataBuffer::Create(static_cast<u32>(size));
  for (size_t i = 0; i < size; ++i) block->GetData()[i] = data[i];
  if (storage.Load(block)) {
    RCOReference<DataBuffer> saved;
    check(storage.Save(16, saved));
    PermanentStorage other;
    buildStorage(other);
    check(other.Load(saved));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  fuzzEngine(data, size);
  fuzzStorage(data, size);
  return 0;
}
