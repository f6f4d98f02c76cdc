// Playfield models over arbitrary bytes, read with the table host as their
// application loader: a file either loads, or the read unwinds with
// Rv::LoadError. A loaded playfield's collidables and splines make static
// bodies, and a frame with a ball on it steps; whatever the bytes, the
// table and its model let go of everything they made. The test material
// kind (type id 0x5FF0) is registered besides the library's kinds.
#include "Table/PlayTable.h"

#include "support/MaterialDoubles.h"

#include "rv/ErrorHandler.h"
#include "rv/MemoryInputStream.h"
#include "rv/TypeInfo.h"

#include <cstddef>
#include <cstdint>

namespace {

bool registered = (rvtest::registerTestMaterial(), Rv::TypeInfo::update(), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x10000 || !registered) return 0;
  Table::TableEnvironment environment;
  TableInfo info;
  Table::PlayTable table(&info, environment);
  Rv::MemoryInputStream stream(data, s32(size));
  stream.setErrorHandler(&Rv::throwingErrorHandler);
  bool loaded = true;
  try {
    table.playfield().loadWithHeader("fuzz/table.rvm", stream, &table, nullptr);
  } catch (const Rv::LoadError&) {
    loaded = false;
  }
  if (!loaded) return 0;
  Physics::Ball ball;
  ball.setRadius(0.0135f);
  table.scene().add(ball);
  table.initialize();
  for (Physics::BallSpline* spline : table.splines()) table.attachBallToSpline(0, spline->m_name);
  table.process(1.0f / 60.0f, 1.0f);
  table.reset(true);
  table.process(0.025f, 1.0f);
  return 0;
}
