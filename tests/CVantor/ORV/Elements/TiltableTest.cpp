// The tilt interface: found on every implementer through its class's
// descriptor, in the engine's object order, and null on every other
// object; switching through it.
#include "Elements/Arm.h"
#include "Elements/TestBallShooter.h"
#include "Sensors/Tiltable.h"

#include "FlipperTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fliptest::FlipperTable;
using fliptest::Strings;

namespace {

TEST(Tiltable, EveryImplementerIsFoundInObjectOrder) {
  FlipperTable f("p = obj(2, \"probe\")\n"
                 "r = obj(0, \"right\")\nr.geometry = \"rightBat\"\n"
                 "s = obj(1, \"shooter\")\n"
                 "l = obj(0, \"left\")\nl.geometry = \"leftBat\"\n");
  // What the tilt handling does at its initialization: ask every object.
  Strings found;
  std::vector<Tiltable*> tiltables;
  for (s32 i = 0; i < f.t.GetObjectCount(); ++i) {
    VTTarget* object = f.t.GetObject(u32(i));
    Tiltable* tiltable = object->GetInterface<Tiltable>();
    if (!tiltable) continue;
    found.push_back(rvtest::toString(object->GetName()));
    tiltables.push_back(tiltable);
    // The cast function gives the object's own Tiltable part.
    EXPECT_EQ(tiltable, static_cast<Tiltable*>(static_cast<VTArm*>(object)));
    EXPECT_EQ(tiltable->GetInterfaceID(), Interface<Tiltable>::StaticGetInterfaceID());
  }
  EXPECT_EQ(found, (Strings{"right", "left"}));
  for (const char* other : {"probe", "shooter", "recorder"}) {
    EXPECT_EQ(f.t.FindObjectByID(Rv::PureString(other))->GetInterface<Tiltable>(), nullptr) << other;
  }

  // The flipper's descriptor names the interface; a null object casts to
  // null.
  const VTTargetDesc* arm = VTArm::GetDescStatic();
  ASSERT_EQ(arm->interfaces.count(), 1);
  EXPECT_EQ(arm->interfaces[0], Rv::PureString("Tiltable"));
  EXPECT_EQ(arm->interfaceCasts[Interface<Tiltable>::StaticGetInterfaceID()](nullptr), nullptr);
  EXPECT_EQ(TestBallShooter::GetDescStatic()->interfaces.count(), 0);

  // Switching every implementer through the interface.
  for (Tiltable* t : tiltables) t->TiltDisable();
  rvtest::TestTable::call(f.arm("left"), "PowerOn");
  rvtest::TestTable::call(f.arm("right"), "PowerOn");
  EXPECT_TRUE(f.signals().empty());
  for (Tiltable* t : tiltables) t->TiltEnable();
  rvtest::TestTable::call(f.arm("left"), "PowerOn");
  rvtest::TestTable::call(f.arm("right"), "PowerOn");
  EXPECT_EQ(f.signals(), (Strings{"left.PowerOn__", "right.PowerOn__"}));
}

}  // namespace
