#pragma once
// VTLight ("Light"): one lamp or flasher of the table, a lamp list of one
// (itself). It names the table-model node that shows it and how bright and
// how fast it gets; its host lamp (a Table::Light1, made at geometry
// initialisation) follows the host controllers that claim it, the one of
// the highest priority deciding.
//
//   property           type     default  saved
//   "geometry"         VTStr    empty    -     the node (playfield selector)
//   "Altgeometry"      VTStr    empty    -     taken when geometry is empty
//                                              (geometry then reads it)
//   "intensity"        float    1.4      yes   the fully lit material value
//   "onTime"           float    0.05     -     seconds from dark to lit
//   "offTime"          float    0.1      -     seconds from lit to dark
//   "skipTest"         bool     false    -     left out of the lamp tests
//   "nameForTheOpMenu" VTUcs2   empty    -     the lamp's text key
//   "isFlasher"        bool     false    -
//   "autoHide"         bool     true     -     the node hidden while dark
//   slot "setIntensity" (float): shown at the next frame, without a fade
//
// A fade time of 0 (or less) changes at once. A geometry that names no node
// of the table model leaves the lamp unbound (one log line): it is
// registered and takes part in every list and controller, but is neither
// shown nor processed by the host.
#include "Lamps/LampList.h"

#include "Engine/VTObjectPVP.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTUcs2.h"

#include "rv/Types.h"

namespace Table {
class Light1;
}

class VTLight : public LampListBase {
  VT_TARGET(VTLight, LampListBase)
  VT_FIELD(VTStr, geometry)
  VT_FIELD(VTStr, Altgeometry)
  VT_FIELD(f32, intensity, 1.4f)
  VT_FIELD(f32, onTime, 0.05f)
  VT_FIELD(f32, offTime, 0.1f)
  VT_FIELD(bool, skipTest, false)
  VT_FIELD(VTUcs2, nameForTheOpMenu)
  VT_FIELD(bool, isFlasher, false)
  VT_FIELD(bool, autoHide, true)

  ~VTLight() override;

  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Initialize() override;
  bool PostLoad() override;
  void Reset() override;

  void OnsetIntensity(const f32& value);

  s32 GetLampNum() override { return 1; }
  VTLight* GetLamp(unsigned) override { return this; }
  // The host lamp; null before geometry initialisation.
  Table::Light1* GetLamp() const { return m_lamp; }
  // Whether the host shows and processes it.
  bool IsBound() const { return m_bound; }

 private:
  void HandIntensity();

  Table::Light1* m_lamp = nullptr;
  bool m_bound = false;
};

VT_OBJECT_PVP(VTObjectPVPVTLight, VTLight, "Light");
