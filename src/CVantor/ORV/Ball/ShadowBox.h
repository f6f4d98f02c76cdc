#pragma once
// ShadowBox ("ShadowBox"): moves a ball's shadow plane to the height of a
// node of the table model ("setShadowLevel") and back to the ball's
// default ("resetShadowLevel", only for a ball with a default shadow
// level). The ball shows its shadow on that plane while it is above it.
#include "Ball/TableServicesInterface.h"
#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "Physics/PhysicsSceneNode.h"

#include "rv/Types.h"

class ShadowBox : public VTTarget {
  VT_TARGET(ShadowBox, VTTarget)
  VT_FIELD(VTStr, geometry)

  void InitializeGeometry() override { m_node = TableNode(m_engine, m_geometry); }
  void Initialize() override { m_table = TableServices::Of(m_engine); }

  void OnsetShadowLevel(const s64& ball);
  void OnresetShadowLevel(const s64& ball);

 private:
  Physics::SceneNode* m_node = nullptr;
  TableServices* m_table = nullptr;
};
