#pragma once
// AllLightController: the lamp registry of one table, a plain member of the
// table engine (no engine object). It lists every lamp in registration
// order (a lamp's position is its lamp number for the All controller), the
// positions of the lamps and of the flashers (the lamp tests walk them),
// owns every host controller the light controllers make, remembers which
// light controller last programmed each of them, and owns the All
// controller: one host controller at priority 1 over every lamp, which from
// the first frame on holds every lamp dark unless a controller of higher
// priority claims it.
//
// The All controller is made by the first Check (the first lamp's
// registration), so it follows the first lamp in the host's processing
// list; then come the other lamps and the host controllers in the order of
// their creation. That order is the order of the host's state stream.
//
// The table engine calls InitAllCtrl1 once, after its objects'
// Initialize; InitAllCtrl2 on its first frame (not after a restored
// state: the host's state holds the All controller's); ResetAll at its
// reset, and the ball manager at a game's end.
#include "Ball/TableServicesInterface.h"
#include "Engine/VTEngine.h"
#include "Engine/VTMap.h"
#include "Lamps/LampRegistry.h"
#include "Lamps/LampTableServices.h"

#include "rv/DynamicArray.h"
#include "rv/Types.h"

namespace Table {
class SimpleLightController;
class Table;
}  // namespace Table
class VTLight;
class VTLightControllerBase;

class AllLightController : public LampRegistry {
 public:
  // table: the engine that owns the registry; host: its table host, which
  // shows the lamps and processes the host controllers (none: the lamps
  // and controllers work unshown).
  explicit AllLightController(VTEngine* table = nullptr, Table::Table* host = nullptr)
      : m_table(table), m_host(host) {}
  virtual ~AllLightController();
  AllLightController(const AllLightController&) = delete;
  AllLightController& operator=(const AllLightController&) = delete;

  // Makes the All controller when there is none: in the host's processing,
  // priority 1.
  void Check();
  // Adds a lamp (its geometry initialisation does).
  void RegisterLamp(VTLight* lamp);
  // The All controller registered with every lamp, inactive.
  void InitAllCtrl1() override;
  // The All controller holding every lamp dark, active at priority 1. A
  // second call changes nothing.
  void InitAllCtrl2() override;
  // Every "LampHandler" (variants too), then every "LightController"
  // (subclasses too; "SingleLightController" objects are spared) reset in
  // creation order; then InitAllCtrl2.
  void ResetAll() override;
  s32 GetAllPriority() override;
  void SetAllPriority(s32 priority) override;
  void SetAllLightsDirty() override;

  // The light controller that last activated that host controller; null.
  VTLightControllerBase* GetLastFx(Table::SimpleLightController* controller);
  void SetLastFx(Table::SimpleLightController* controller, VTLightControllerBase* fx);

  // A new host controller (priority 0, active, no lamps), owned by the
  // registry and appended to the host's processing.
  Table::SimpleLightController* CreateController();

  // The table host; null without one. Set before the objects' geometry
  // initialisation.
  Table::Table* Host() const { return m_host; }
  void SetHost(Table::Table* host) { m_host = host; }
  VTEngine* GetTable() const { return m_table; }
  void SetTable(VTEngine* table) { m_table = table; }

  Table::SimpleLightController* m_all = nullptr;
  Rv::DynamicArray<s32> m_lampIndices;
  Rv::DynamicArray<s32> m_flasherIndices;
  Rv::DynamicArray<VTLight*> m_lights;
  Rv::DynamicArray<Table::SimpleLightController*> m_controllers;
  VTMap<Table::SimpleLightController*, VTLightControllerBase*> m_lastFx;

 private:
  VTEngine* m_table;
  Table::Table* m_host;
};

// The registry of the engine's table; null when the engine is no table.
inline AllLightController* LampRegistryOf(VTEngine* engine) {
  LampTableServices* table = LampTableServices::Of(engine);
  return table ? &table->GetLightController() : nullptr;
}
