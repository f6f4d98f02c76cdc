#pragma once
// VTSpinner ("Spinner"): a flap on the playfield that turns about a fixed
// axis when balls strike it. The object carries the spinner's tuning from
// the skeleton, creates its physics body (Physics/Spinner.h) when the
// table's geometry is built, binds it to the model node named by
// "geometry" and owns it until the geometry is destroyed. It does no work
// per frame: game modes read and drive the body through the spinner
// interfaces (SpinnerInterface.h), which name a spinner as their resource.
//
// Springs and limits: entry i of "SpringAngle_"/"SpringStrength_" is
// spring i, entry i of "LimitAngle_"/"LimitBounce_" limit i; an entry is
// set when its angle is above -1.7014117e38 (kUnsetBelow; the registered
// default is -FLT_MAX). Entries up to the object's size are handed to the
// body; none is switched on here (the interfaces do that). A set spring
// without a strength, or a set limit without a bounce, gets 0 (a warning
// is logged): the body's step would turn an unset value into non-finite
// angles.
//
// The tuning slots store the value and, while the body exists, hand it on.
#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTResource.h"
#include "Engine/VTStr.h"

#include "Physics/Spinner.h"

#include "rv/Log.h"
#include "rv/Types.h"

#include <cfloat>
#include <memory>

// The spinners' channel: tuning that the body cannot take as given.
extern Rv::Log log_spinner;

class VTSpinner : public VTResourceTarget {
  VT_TARGET(VTSpinner, VTResourceTarget)
  static constexpr s32 kEntries = 8;
  // An array entry not above this value (the float with bits 0xFEFFFFFF)
  // is unset.
  static constexpr f32 kUnsetBelow = -1.7014117e38f;

  VT_FIELD(VTStr, geometry)
  VT_FIELD(f32, mass, 10.0f)  // grams
  VT_FIELD(f32, friction0, 1.5f)
  VT_FIELD(f32, friction1, 0.0f)
  VT_FIELD(f32, friction2, 0.015f)
  VT_FIELD(f32, MomentOfInertiaInverse, 20000.0f)
  VT_FIELD(f32, CenterOfMass, 0.005f)  // metres from the axis
  VT_FIELDS(f32, SpringAngle_, kEntries, -FLT_MAX)  // radians
  VT_FIELDS(f32, SpringStrength_, kEntries, -FLT_MAX)
  VT_FIELDS(f32, LimitAngle_, kEntries, -FLT_MAX)  // radians
  VT_FIELDS(f32, LimitBounce_, kEntries, -FLT_MAX)
  VT_FIELD(f32, contactRegistrationVelocity, 0.02f)

  static bool IsSet(f32 value) { return value > kUnsetBelow; }

  // The body from InitializeGeometry to DestroyGeometry, else null.
  Spinner* GetBody() const { return m_body.get(); }

  // --- Life cycle.
  // Creates the body, registers it with the table under "geometry", hands
  // it the tuning, initializes it and writes the set springs and limits.
  // Without a table the body is built all the same, in no scene.
  void InitializeGeometry() override;
  void DestroyGeometry() override { m_body.reset(); }
  // The flap stops; every spring and limit is switched off; the lock and
  // the rest of the body's state stay.
  void Reset() override;

  // --- Slots "setFriction0" to "setFriction2".
  void OnsetFriction0(const f32& value) { SetFriction(0, value); }
  void OnsetFriction1(const f32& value) { SetFriction(1, value); }
  void OnsetFriction2(const f32& value) { SetFriction(2, value); }

 private:
  void SetFriction(s32 i, f32 value);

  std::unique_ptr<Spinner> m_body;
};
VT_OBJECT_PVP(VTObjectPVPSpinner, VTSpinner, "Spinner");
