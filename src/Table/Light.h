#pragma once
// The table's lamps and their patterns.
//
// A Light follows one of the controllers that claim it: the claiming
// controller (on, and active for the lamp) of the highest priority, ties
// to the one added first. A lamp chooses again only when told (its
// controller index -1): a controller turned on or off, or a pattern that
// claims or releases the lamp. Released by every controller, a lamp keeps
// the power it last had.
//
// Light1 drives one float parameter of its materials ("additiveAmount",
// else "amount", else "alpha"), fading its power toward the controller's at
// its fade rates, and writes the material only when the power changed.
//
// SimpleLightController runs one pattern per lamp of its list: steady,
// flashing a number of state changes (negative: for ever), or a running
// light whose start is delayed lamp by lamp (by index, by the distance from
// a point, or along a direction). A delay that runs out within a frame
// carries its overshoot, so a pattern's changes are timed from the exact
// moment it began, whatever the frame length.
//
// State records (big-endian): Light1 its current power (4 bytes); a
// controller its on flag (1 byte) and, when on, 23 bytes a lamp: on time,
// off time, count, time, delay, state, active, stay active.
#include "Table/Table.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"
#include "rv/Vector3.h"

namespace Rv {
class EffectMaterial;
namespace Fp {
class Space;
}
}  // namespace Rv

namespace Table {

class LightController;

class Light : public Lamp {
 public:
  struct Data {
    LightController* controller = nullptr;
    s32 index = 0;  // this lamp in the controller's list
  };

  // Adds the pair unless present.
  void addController(LightController& controller, s32 index);
  // The lamp chooses its controller again before its next use.
  void setDirty() { m_currentIndex = -1; }
  // The current controller's power (choosing it first when needed); the
  // stored power with none.
  float powerFromController();
  void updateCurrentController();

  void setNode(Rv::Fp::Space* node) override { m_node = node; }
  Rv::Fp::Space* node() const { return m_node; }
  LightController* currentController() {
    if (m_currentIndex == -1) updateCurrentController();
    return m_current;
  }
  const Rv::DynamicArray<Data>& controllers() const { return m_controllers; }

 protected:
  Rv::Fp::Space* m_node = nullptr;
  Rv::DynamicArray<Data> m_controllers;
  float m_power = 0.0f;
  LightController* m_current = nullptr;
  s32 m_currentIndex = -1;
};

class Light1 : public Light {
 public:
  static constexpr float kNeverApplied = -42.0f;

  // Binds the material(s); false when a material has none of the driven
  // parameters (it is then left untouched).
  bool setMaterial(Rv::EffectMaterial& material);
  bool setMaterial(Rv::EffectMaterial& material, Rv::EffectMaterial& second);
  // Lamp: effect materials only; a material of another kind binds none.
  bool setMaterials(Rv::Material* first, Rv::Material* second) override;

  void process(float dt) override;
  void loadState(Rv::InputStream& in) override;
  void saveState(Rv::OutputStream& out) const override;

  void setIntensity(float intensity) {
    m_intensity = intensity;
    m_lastApplied = kNeverApplied;
  }
  void setOffValue(float value) { m_offValue = value; }
  void setFadeRates(float in, float out) {
    m_fadeIn = in;
    m_fadeOut = out;
  }
  void setAutoHide(bool on) { m_autoHide = on ? 1 : 0; }
  // The level jumps (no fade) and the material is written at the next
  // processing.
  void setLevel(float level) {
    m_currentPower = level;
    m_lastApplied = kNeverApplied;
  }
  float currentPower() const { return m_currentPower; }
  s32 parameterIndex(s32 material) const { return m_parameter[material & 1]; }

  // The parameter a lamp drives in a material, -1 for none.
  static s32 drivenParameter(const Rv::EffectMaterial& material);

 private:
  void setPowerOnMaterial();

  Rv::EffectMaterial* m_material[2] = {nullptr, nullptr};
  s32 m_parameter[2] = {-1, -1};
  u8 m_autoHide = 0;
  float m_intensity = 1.0f;
  float m_offValue = 0.0f;
  // Power per second; instant until the lamp object sets them.
  float m_fadeIn = 1e30f;
  float m_fadeOut = 1e30f;
  float m_currentPower = 0.0f;
  float m_lastApplied = kNeverApplied;
};

class LightController {
 public:
  virtual ~LightController() = default;
  virtual bool power_old(s32 index, float& out) const = 0;
  virtual float power(s32 index) const = 0;
  virtual bool isActive(s32 index) const = 0;
  virtual void setActive(s32 index) = 0;
  virtual void setActive() = 0;
  virtual bool isFinished(s32 index) const = 0;
  virtual bool isFinished() const = 0;
  virtual bool hasControlledLights() const = 0;

  // Enters this controller in every lamp of the list.
  void initialize();
  void setOn();
  void setOff();
  void setLightsDirty();

  s32 priority = 0;
  u8 on = 1;
  // Filled by the owner before initialize.
  Rv::DynamicArray<Light*> lights;
};

class SimpleLightController : public LightController, public Processable {
 public:
  struct Data {
    float onTime = 0.0f;
    float offTime = 0.0f;
    s32 count = 0;  // state changes still to do; 0 steady; negative never ends
    float time = 0.0f;
    float delay = 0.0f;
    u8 state = 0;
    u8 active = 0;
    u8 stayActive = 0;
  };
  static constexpr s32 kLampStateBytes = 23;

  void initialize();

  void setFlashing(s32 index, float onTime, float offTime, s32 count, bool isOnAtBegin, float delay,
                   bool stayActive);
  void setRunningLight_idx(float onTime, float offTime, s32 count, bool isOnAtBegin, float delta, bool stayActive);
  // A speed of 0 gives every lamp delay 0.
  void setRunningLight_radial(float onTime, float offTime, s32 count, bool isOnAtBegin,
                              const Rv::Point3_float& center, float speed, bool stayActive);
  void setRunningLight_linear(float onTime, float offTime, s32 count, bool isOnAtBegin,
                              const Rv::Vector3_float& direction, float speed, bool stayActive);

  bool power_old(s32 index, float& out) const override;
  float power(s32 index) const override { return m_data[index].state ? 1.0f : 0.0f; }
  bool isActive(s32 index) const override { return m_data[index].active != 0; }
  void setActive(s32 index) override;
  void setActive() override;
  bool isFinished(s32 index) const override { return m_data[index].count == 0; }
  bool isFinished() const override;
  bool hasControlledLights() const override;

  void process(float dt) override;
  void loadState(Rv::InputStream& in) override;
  void saveState(Rv::OutputStream& out) const override;

  const Data& data(s32 index) const { return m_data[index]; }

 private:
  Rv::Point3_float positionOf(s32 index) const;

  Rv::DynamicArray<Data> m_data;
};

}  // namespace Table
