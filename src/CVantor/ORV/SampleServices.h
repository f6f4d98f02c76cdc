#pragma once
// What the ball objects need of the table's sound objects (`SampleBase`,
// which implements SampleServices): a positioned play and the handle of
// the sample's wave. Properties refer to them through
// VTObjectPVPSampleBase, which resolves only to objects of class
// "SampleBase" (or a subclass) that implement the services.
#include "VTEngine.h"
#include "VTObjectPVP.h"
#include "VTStreamReader.h"
#include "VTTarget.h"

#include "PhysicsSceneNode.h"
#include "PhysicsSound.h"

#include "rv/PureString.h"

class SampleServices {
 public:
  // Plays the sample at the node's world position: a counted reference to
  // the playing voice, or null when nothing plays.
  virtual Physics::SoundVoice* PositionedPlay(Physics::SceneNode& node) = 0;
  // The handle of the wave the sample registered with the audio manager.
  virtual Physics::Sfx GetSfx() = 0;

  // The services of a referenced object; null for none.
  static SampleServices* Of(VTTarget* sample) { return dynamic_cast<SampleServices*>(sample); }
  // Plays the sample at the node and releases the voice at once; nothing
  // for no sample or no node.
  static void PlayAt(VTTarget* sample, Physics::SceneNode* node) {
    SampleServices* s = Of(sample);
    if (!s || !node) return;
    if (Physics::SoundVoice* voice = s->PositionedPlay(*node)) voice->release();
  }

 protected:
  ~SampleServices() = default;
};

// References to "SampleBase" objects: definition
// "ObjectSelector(SampleBase,True)", signature "SampleBase"; otherwise as
// VTObjectPVP.
class VTObjectPVPSampleBase : public VTObjectPVP<VTTarget> {
 public:
  VT_PVP_OPERATIONS(VTTarget*)

  VTStr GetDefinition(int) override { return VTStr::Ref("ObjectSelector(SampleBase,True)"); }
  VTStr GetSignature() override { return VTStr::Ref("SampleBase"); }

  VTTarget* ParseValue(VTEngine* engine, const Rv::PureString& text) override {
    return Resolve(VTObjectPVP<VTTarget>::ParseValue(engine, text));
  }
  void Parse(VTEngine* engine, VTStreamReader& reader, VTTarget*& value) override {
    VTObjectPVP<VTTarget>::Parse(engine, reader, value);
    value = Resolve(value);
  }
  void LoadValue(VTEngine* engine, DataBufferIOHandler& in, VTTarget*& value, u32 version) override {
    VTObjectPVP<VTTarget>::LoadValue(engine, in, value, version);
    value = Resolve(value);
  }

  // The object when it is a sound object, otherwise null.
  static VTTarget* Resolve(VTTarget* object) {
    if (!object || !VTTarget::IsInstanceOf(object->GetDesc(), Rv::PureString("SampleBase"))) return nullptr;
    return SampleServices::Of(object) ? object : nullptr;
  }
};
