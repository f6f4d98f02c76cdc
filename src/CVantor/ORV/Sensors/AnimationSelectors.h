#pragma once
// Text properties that name an animation file of the table, or a clip of
// the animation that the same object's "Animation" property names (the
// animation objects, slingshots and pop bumpers use them). Both
// are text properties like any other (VTStringPVP: signature "VTStr", same
// text, saved form and comparison); only the editor definition differs,
// and the clip selector names the property it depends on.
#include "Engine/VTBasicPVP.h"

class VTAnimationPVP : public VTStringPVP {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("AnimationSelector()"); }
};

class VTClipSelectorPVPAnimation : public VTStringPVP {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ClipSelector(\"Animation\")"); }
  VTStr GetAdditionalDependency() override { return VTStr::Ref("Animation"); }
};
