#pragma once
// Geometry selectors: text properties that name a piece of geometry (a
// scene node, or for the ball its model) chosen from one of the table's
// model files. Everything but the definition is VTStringPVP's (signature
// "VTStr", so replacing a VTStringPVP property by a selector changes no
// hash; "None" for the empty name, the name in double quotes otherwise;
// saved as an 8-bit string). The definition names the model file for a
// table editor: GeometrySelector("table.rvm").
#include "Engine/VTBasicPVP.h"

class VTGeometryPVPTable : public VTStringPVP {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("GeometrySelector(\"table.rvm\")"); }
};

class VTGeometryPVPBall : public VTStringPVP {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("GeometrySelector(\"ball.rvm\")"); }
};

class VTGeometryPVPPlayfield : public VTStringPVP {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("GeometrySelector(\"playfield.rvm\")"); }
};
