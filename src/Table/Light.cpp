#include "Table/Light.h"

#include "Table/ElementStateIo.h"

#include "rv/graphics/EffectMaterial.h"
#include "rv/scene/Space.h"

#include <cmath>

namespace Table {

// --- Light.

void Light::addController(LightController& controller, s32 index) {
  for (const Data& d : m_controllers) {
    if (d.controller == &controller && d.index == index) return;
  }
  Data d;
  d.controller = &controller;
  d.index = index;
  m_controllers.add(d);
  setDirty();
}

void Light::updateCurrentController() {
  m_current = nullptr;
  m_currentIndex = -1;
  s32 best = 0;
  for (const Data& d : m_controllers) {
    LightController& c = *d.controller;
    if ((m_current && c.priority <= best) || !c.on || !c.isActive(d.index)) continue;
    m_current = &c;
    m_currentIndex = d.index;
    best = c.priority;
  }
  // Chosen (a controller or none) until told otherwise.
  if (!m_current) m_currentIndex = -2;
}

float Light::powerFromController() {
  if (m_currentIndex == -1) updateCurrentController();
  if (m_current) m_power = m_current->power(m_currentIndex);
  return m_power;
}

// --- Light1.

s32 Light1::drivenParameter(const Rv::EffectMaterial& material) {
  const auto& parameters = material.parameters;
  for (const char* name : {"additiveAmount", "amount", "alpha"}) {
    for (s32 i = 0; i < parameters.count(); ++i) {
      if (parameters[i].name == Rv::PureString(name)) return i;
    }
  }
  return -1;
}

bool Light1::setMaterial(Rv::EffectMaterial& material) {
  m_material[0] = &material;
  m_material[1] = nullptr;
  m_parameter[0] = drivenParameter(material);
  m_parameter[1] = -1;
  m_lastApplied = kNeverApplied;
  return m_parameter[0] >= 0;
}

bool Light1::setMaterial(Rv::EffectMaterial& material, Rv::EffectMaterial& second) {
  const bool first = setMaterial(material);
  m_material[1] = &second;
  m_parameter[1] = drivenParameter(second);
  return first && m_parameter[1] >= 0;
}

bool Light1::setMaterials(Rv::Material* first, Rv::Material* second) {
  auto* a = dynamic_cast<Rv::EffectMaterial*>(first);
  auto* b = dynamic_cast<Rv::EffectMaterial*>(second);
  if (first && !a) return false;
  if (second && !b) return false;
  if (a && b) return setMaterial(*a, *b);
  if (a) return setMaterial(*a);
  if (b) return setMaterial(*b);
  return true;
}

void Light1::setPowerOnMaterial() {
  m_lastApplied = m_currentPower;
  const float value = m_offValue + m_currentPower * (m_intensity - m_offValue);
  for (s32 i = 0; i < 2; ++i) {
    if (!m_material[i] || m_parameter[i] < 0) continue;
    float& slot = m_material[i]->parameters[m_parameter[i]].value[0];
    if (slot != value) {
      slot = value;
      m_material[i]->instanceHashDirty = true;
    }
  }
  if (m_autoHide && m_node) m_node->setVisible(m_currentPower != 0.0f);
}

void Light1::process(float dt) {
  const float target = powerFromController();
  if (target > m_currentPower) {
    m_currentPower += dt * m_fadeIn;
    if (m_currentPower > target) m_currentPower = target;
  } else {
    m_currentPower -= dt * m_fadeOut;
    if (m_currentPower < target) m_currentPower = target;
  }
  if (m_currentPower != m_lastApplied) setPowerOnMaterial();
}

void Light1::saveState(Rv::OutputStream& out) const { StateIo::writeBeFloat(out, m_currentPower); }

void Light1::loadState(Rv::InputStream& in) {
  m_currentPower = in.fread_be_float();
  setDirty();
  setPowerOnMaterial();
}

// --- LightController.

void LightController::initialize() {
  for (s32 i = 0; i < lights.count(); ++i) lights[i]->addController(*this, i);
}

void LightController::setOn() {
  if (on) return;
  on = 1;
  setLightsDirty();
}

void LightController::setOff() {
  if (!on) return;
  on = 0;
  setLightsDirty();
}

void LightController::setLightsDirty() {
  for (Light* light : lights) light->setDirty();
}

// --- SimpleLightController.

void SimpleLightController::initialize() {
  LightController::initialize();
  m_data.removeAll();
  m_data.reserve(lights.count());
  for (s32 i = 0; i < lights.count(); ++i) m_data.add(Data());
}

void SimpleLightController::setFlashing(s32 index, float onTime, float offTime, s32 count, bool isOnAtBegin,
                                        float delay, bool stayActive) {
  if (index < 0 || index >= m_data.count()) return;
  Data& d = m_data[index];
  d.onTime = onTime;
  d.offTime = offTime;
  d.count = count;
  if (delay != 0.0f) {
    if (d.active) {
      d.active = 0;
      lights[index]->setDirty();
    }
    d.state = isOnAtBegin ? 0 : 1;
  } else {
    d.state = isOnAtBegin ? 1 : 0;
    if (!d.active) {
      d.active = 1;
      lights[index]->setDirty();
    }
    d.time = 0.0f;
  }
  d.delay = delay;
  d.stayActive = stayActive ? 1 : 0;
}

void SimpleLightController::setRunningLight_idx(float onTime, float offTime, s32 count, bool isOnAtBegin, float delta,
                                                bool stayActive) {
  for (s32 i = 0; i < m_data.count(); ++i) {
    setFlashing(i, onTime, offTime, count, isOnAtBegin, delta * float(i), stayActive);
  }
}

Rv::Point3_float SimpleLightController::positionOf(s32 index) const {
  const Rv::Fp::Space* node = lights[index]->node();
  return node ? node->getWorldMatrix().getTranslation() : Rv::Point3_float();
}

namespace {
float distanceBetween(const Rv::Point3_float& a, const Rv::Point3_float& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return std::sqrt(x * x + y * y + z * z);
}
}  // namespace

void SimpleLightController::setRunningLight_radial(float onTime, float offTime, s32 count, bool isOnAtBegin,
                                                   const Rv::Point3_float& center, float speed, bool stayActive) {
  float farthest = 0.0f;
  for (s32 i = 0; i < m_data.count(); ++i) {
    const float d = distanceBetween(center, positionOf(i));
    if (d > farthest) farthest = d;
  }
  for (s32 i = 0; i < m_data.count(); ++i) {
    const float d = distanceBetween(center, positionOf(i));
    float delay = 0.0f;
    if (speed > 0.0f) {
      delay = d / speed;
    } else if (speed < 0.0f) {
      delay = (d - farthest) / speed;
      if (delay < 0.0f) delay = 0.0f;
    }
    setFlashing(i, onTime, offTime, count, isOnAtBegin, delay, stayActive);
  }
}

void SimpleLightController::setRunningLight_linear(float onTime, float offTime, s32 count, bool isOnAtBegin,
                                                   const Rv::Vector3_float& direction, float speed,
                                                   bool stayActive) {
  auto along = [&](s32 i) {
    const Rv::Point3_float p = positionOf(i);
    return direction.x * p.x + direction.y * p.y + direction.z * p.z;
  };
  float nearest = 0.0f;
  for (s32 i = 0; i < m_data.count(); ++i) {
    const float p = along(i);
    if (i == 0 || p < nearest) nearest = p;
  }
  for (s32 i = 0; i < m_data.count(); ++i) {
    float delay = 0.0f;
    if (speed > 0.0f) delay = (along(i) - nearest) / speed;
    setFlashing(i, onTime, offTime, count, isOnAtBegin, delay, stayActive);
  }
}

bool SimpleLightController::power_old(s32 index, float& out) const {
  if (!m_data[index].active) return false;
  out = power(index);
  return true;
}

void SimpleLightController::setActive(s32 index) {
  m_data[index].active = 1;
  m_data[index].stayActive = 1;
}

void SimpleLightController::setActive() {
  for (s32 i = 0; i < m_data.count(); ++i) setActive(i);
}

bool SimpleLightController::isFinished() const {
  for (const Data& d : m_data) {
    if (d.count > 0) return false;
  }
  return true;
}

bool SimpleLightController::hasControlledLights() const {
  for (const Data& d : m_data) {
    if (d.active || d.delay > 0.0f) return true;
  }
  return false;
}

void SimpleLightController::process(float dt) {
  if (!on) return;
  for (s32 i = 0; i < m_data.count(); ++i) {
    Data& d = m_data[i];
    if (d.delay > 0.0f) {
      d.delay -= dt;
      if (d.delay > 0.0f) continue;
      // The overshoot: the pattern began that long before the frame's end.
      d.time = -d.delay - dt;
      d.delay = 0.0f;
      d.state ^= 1;
      if (!d.active) {
        d.active = 1;
        lights[i]->setDirty();
      }
    }
    if (d.count != 0) {
      d.time += dt;
      for (;;) {
        if (d.state && d.time >= d.onTime) {
          d.state = 0;
          d.time -= d.onTime;
        } else if (!d.state && d.time >= d.offTime) {
          d.state = 1;
          d.time -= d.offTime;
        } else {
          break;
        }
        if (--d.count == 0) break;
        // A pattern of zero-length states would never leave this loop.
        if (d.onTime <= 0.0f && d.offTime <= 0.0f) break;
      }
    }
    if (d.count == 0 && d.active != d.stayActive) {
      d.active = d.stayActive;
      lights[i]->setDirty();
    }
  }
}

void SimpleLightController::saveState(Rv::OutputStream& out) const {
  StateIo::writeByte(out, on);
  if (!on) return;
  for (const Data& d : m_data) {
    StateIo::writeBeFloat(out, d.onTime);
    StateIo::writeBeFloat(out, d.offTime);
    StateIo::writeBeS32(out, d.count);
    StateIo::writeBeFloat(out, d.time);
    StateIo::writeBeFloat(out, d.delay);
    StateIo::writeByte(out, d.state);
    StateIo::writeByte(out, d.active);
    StateIo::writeByte(out, d.stayActive);
  }
}

void SimpleLightController::loadState(Rv::InputStream& in) {
  if (in.fread_u8() == 0) {
    setOff();
    return;
  }
  for (Data& d : m_data) {
    d.onTime = in.fread_be_float();
    d.offTime = in.fread_be_float();
    d.count = in.fread_be_s32();
    d.time = in.fread_be_float();
    d.delay = in.fread_be_float();
    d.state = in.fread_u8();
    d.active = in.fread_u8();
    d.stayActive = in.fread_u8();
  }
  on = 1;
  setLightsDirty();
}

}  // namespace Table
