#pragma once
// The lamps' table double: a table engine (LampTableServices) with a real
// table host (Table::Table) over a small generated playfield model, and the
// lamp registry, driven at the table engine's three call points:
//   initialize  resources, PreInitialize, InitializeGeometry, Initialize,
//               InitAllCtrl1, PostInitialize, then the objects' reset
//   reset       ResetAll, then the engine's reset pass (the time to 0)
//   frame       on the first frame after initialize (not after a restored
//               state) InitAllCtrl2; the time, the queues 4, 0, 2, 3, then
//               the host's processing list in its order
// The saved state is the engine's state followed by the host's processing
// list's stream (its lamps' and controllers' records, in list order); a
// load reads the host's part first, so that the objects' PostLoad sees the
// restored host state. No test framework: the benchmark uses it too.
#include "Lamps/AllLightController.h"

#include "Ball/TableServicesInterface.h"
#include "Engine/VTEngine.h"
#include "Engine/VTTarget.h"
#include "Lamps/LampTableServices.h"

#include "Table/Table.h"
#include "Table/TableEnvironment.h"

#include "Game/TableInfo.h"

#include "rv/Vector3.h"

#include "support/TableServiceDefaults.h"

#include <string>
#include <vector>

namespace rvtest {

// A playfield node: its name, world position and, when material is not
// empty, a one-triangle mesh of that (effect) material.
struct LampNode {
  std::string name;
  Rv::Point3_float position;
  std::string material;
};

class LampTable : public VTEngine, public LampTableServices {
  rvtest::OfferedServices m_offered{*this};

 public:
  // dataVersion: the engine data version (the table description's
  // "vantorVersion=").
  explicit LampTable(s32 dataVersion = 1);
  ~LampTable() override;

  // The playfield: a root node with the nodes as children. materials: the
  // model text's material statements (with their "param" lines), the
  // effect files they name read from the paths in effects (name -> path);
  // moreNodes: model text of further children of the root (a camera). False
  // (with the writer's message in modelError) when the model is refused.
  bool buildModel(const std::vector<LampNode>& nodes, const std::string& materials = "",
                  const std::vector<std::pair<std::string, std::string>>& effects = {},
                  const std::string& moreNodes = "");
  // A text skeleton over the class list ("a = obj(0, \"A\")", ...).
  bool parse(const std::vector<std::string>& classes, const std::string& lines);

  void initialize();
  void Reset() override;
  void frame(f32 dt);

  // Empty when the engine's state does not fit its 64 KiB.
  std::string saveState();
  bool loadState(const std::string& state);
  // The host's processing list's stream alone.
  std::string hostState() const;

  template <class T>
  T* object(const char* name) {
    return static_cast<T*>(FindObjectByID(Rv::PureString(name)));
  }
  // Calls the object's slot; false when there is no such object or slot.
  static bool call(VTTarget* object, const char* slot, const void* value = nullptr);

  AllLightController& GetLightController() override { return registry; }

  TableInfo info;
  ::Table::TableEnvironment environment;
  ::Table::Table host{&info, environment};
  AllLightController registry{this, &host};
  bool firstFrame = true;
  std::string modelError;
};

}  // namespace rvtest
