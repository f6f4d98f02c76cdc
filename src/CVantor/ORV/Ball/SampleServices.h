#pragma once
// What the ball objects need of the table's sound objects: a positioned
// play and the handle of the sample's wave. A sound object is any engine
// object whose class implements SampleServices and registers it
// (r.Implements<SampleServices>(SampleServices::kInterfaceName)); the
// table's `SampleBase` class does. Properties refer to sound objects
// through VTObjectPVPSampleBase: its signature and definition name
// "SampleBase", as stored tables know them, but it takes every object that
// implements the services, whatever its class.
#include "Engine/Interface.h"
#include "Engine/VTEngine.h"
#include "Engine/VTObjectPVP.h"
#include "Engine/VTStreamReader.h"
#include "Engine/VTTarget.h"
#include "Engine/VTTypeWords.h"

#include "Physics/PhysicsSceneNode.h"
#include "Physics/PhysicsSound.h"

#include "rv/PureString.h"

class SampleServices : public Interface<SampleServices> {
 public:
  // The name the implementing classes register the services under.
  static constexpr const char* kInterfaceName = "SampleServices";

  // Plays the sample at the node's world position: a counted reference to
  // the playing voice, or null when nothing plays.
  virtual Physics::SoundVoice* PositionedPlay(Physics::SceneNode& node) = 0;
  // The handle of the wave the sample registered with the audio manager.
  virtual Physics::Sfx GetSfx() = 0;

  // The services of a referenced object; null for none, and for an object
  // whose class does not implement them.
  static SampleServices* Of(VTTarget* sample) { return sample ? sample->GetInterface<SampleServices>() : nullptr; }
  // Plays the sample at the node and releases the voice at once; nothing
  // for no sample or no node.
  static void PlayAt(VTTarget* sample, Physics::SceneNode* node) {
    SampleServices* s = Of(sample);
    if (!s || !node) return;
    if (Physics::SoundVoice* voice = s->PositionedPlay(*node)) voice->release();
  }

 protected:
  ~SampleServices() override = default;
};

// A sound object as the value a connection carries (slots of type
// "PSampleBase"): the object, null for none.
struct PSampleBase {
  VTTarget* object = nullptr;
};
template <>
struct VTValueType<PSampleBase> {
  static constexpr const char* kName = "PSampleBase";
};

// References to sound objects: definition "ObjectSelector(SampleBase,True)",
// signature "SampleBase"; otherwise as VTObjectPVP. Anything that is not a
// sound object reads as null.
class VTObjectPVPSampleBase : public VTServicesObjectPVP<SampleServices> {
 public:
  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(SampleBase,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("SampleBase"); }
};
