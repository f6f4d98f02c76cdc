#include "Lamps/VTLight.h"

#include "Lamps/AllLightController.h"
#include "Lamps/LampFx.h"

#include "Engine/VTBasicPVP.h"
#include "Engine/VTGeometryPVP.h"
#include "Engine/VTInterface.h"

#include "Table/Light.h"
#include "Table/Table.h"

#include <cmath>

VT_REGISTER(VTLight, "Light") {
  VT_PROP_AS(geometry, VTGeometryPVPPlayfield, kVTNotSaved);
  VT_PROP_AS(Altgeometry, VTGeometryPVPTable, kVTNotSaved);
  VT_PROP(intensity, kVTSaved);
  VT_PROP(onTime, kVTNotSaved);
  VT_PROP(offTime, kVTNotSaved);
  VT_PROP(skipTest, kVTNotSaved);
  VT_PROP(nameForTheOpMenu, kVTNotSaved);
  VT_PROP(isFlasher, kVTNotSaved);
  VT_PROP(autoHide, kVTNotSaved);
  r.Slot("setIntensity", &Self::OnsetIntensity);
}

namespace {

// Level per second for a fade of that many seconds: a fade of 0 or less
// (or one too short to divide by) is instant, with the host's finite
// instant rate, so that a frame of dt 0 moves nothing (0 x rate is 0).
f32 FadeRate(f32 seconds) {
  constexpr f32 kInstant = 1e30f;
  if (!(seconds > 0.0f)) return kInstant;
  const f32 rate = 1.0f / seconds;
  return std::isfinite(rate) && rate < kInstant ? rate : kInstant;
}

}  // namespace

VTLight::~VTLight() { delete m_lamp; }

void VTLight::InitializeGeometry() {
  if (!m_lamp) {
    if (m_geometry.isEmpty() && !m_Altgeometry.isEmpty()) m_geometry = m_Altgeometry;
    m_lamp = new Table::Light1();
    AllLightController* registry = LampRegistryOf(m_engine);
    Table::Table* host = registry ? registry->Host() : nullptr;
    if (host && !m_geometry.isEmpty() && host->playfield().findSpaceByName(m_geometry)) {
      m_bound = host->add(m_geometry, *m_lamp);
    } else {
      log_lamps.write(Rv::logError, "%n: no table node \"%n\" for the lamp; it shows nothing", m_name, m_geometry);
    }
    m_lamp->setLevel(0.0f);
    m_lamp->setFadeRates(FadeRate(m_onTime), FadeRate(m_offTime));
    if (m_autoHide) m_lamp->setAutoHide(true);
    if (registry) registry->RegisterLamp(this);
  }
  HandIntensity();
}

void VTLight::DestroyGeometry() {
  delete m_lamp;
  m_lamp = nullptr;
  m_bound = false;
}

void VTLight::HandIntensity() {
  // setIntensity also forces the next write of the material value.
  if (m_lamp) m_lamp->setIntensity(m_intensity);
}

void VTLight::Initialize() {
  if (VTInterface::m_Instance) VTInterface::m_Instance->RegisterStringU16(m_nameForTheOpMenu);
  HandIntensity();
}

bool VTLight::PostLoad() {
  HandIntensity();
  return false;
}

void VTLight::Reset() {
  if (m_lamp) m_lamp->setLevel(0.0f);
}

void VTLight::OnsetIntensity(const f32& value) {
  m_intensity = value;
  HandIntensity();
}
