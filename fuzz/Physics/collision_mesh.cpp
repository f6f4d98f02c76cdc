// The collision-mesh reader over arbitrary bytes: it either rejects the data
// through the stream's error handler or yields a mesh whose every cell run
// stays inside the run table and names existing triangles, and whose
// lookups and nearest-point queries stay in bounds.
#include "Physics/PhysicsMesh.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  Rv::MemoryInputStream stream(data, static_cast<s32>(size));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  Physics::Mesh mesh;
  try {
    mesh.load(stream);
  } catch (const Rv::LoadError& error) {
    check(error.error().isError());
    check(mesh.triangleCount() == 0 && mesh.cellCount() == 0);
    return 0;
  }

  check(mesh.cellCount() == mesh.nx() * mesh.ny() * mesh.nz());
  const s32 runEntries = mesh.runs().count();
  const u16* const runs = mesh.runs().items();
  for (s32 c = 0; c < mesh.cellCount(); ++c) {
    const u16* run = mesh.cellRun(c);
    check(run >= runs && run < runs + runEntries);
    check(run + 1 + run[0] <= runs + runEntries);
    for (u16 k = 0; k < run[0]; ++k) check(run[1 + k] < mesh.triangleCount());
  }

  // Lookups at points taken from the input's last bytes, and the queries a
  // sub-step makes on the cell's triangles.
  const Physics::Mesh::Grid grid = mesh.grid();
  for (size_t i = 0; i + 12 <= size && i < 12 * 8; i += 12) {
    float f[3];
    std::memcpy(f, data + size - 12 - i, 12);
    const Rv::Point3_float local(f[0], f[1], f[2]);
    const s32 cell = grid.cellIndex(local);
    check(cell >= -1 && cell < mesh.cellCount());
    const u16* run = grid.findCell(local);
    check((run == nullptr) == (cell < 0));
    if (!run) continue;
    for (u16 k = 0; k < run[0]; ++k) {
      const Physics::Mesh::Triangle& t = grid.triangles[run[1 + k]];
      (void)t.nearestPoint(local);
      (void)t.hasContact(local, Physics::kBallRadius);
    }
  }
  return 0;
}
