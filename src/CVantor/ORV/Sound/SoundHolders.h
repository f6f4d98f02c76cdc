#pragma once
// The small sound objects of table logic:
// - PositionedPlay ("PositionedPlay"): "play" starts its sample at a node
//   of the table model ("geometry", looked up when the table's geometry is
//   set up). A name that names no node is logged once, and "play" then
//   plays nothing, as it does once the geometry is torn down.
// - VTSfxInstance ("SfxInstance"): holds a voice handle. "set" takes a
//   reference to the handle it is given and releases the one held before;
//   "stop" stops the held voice (marked stopped) and keeps the handle. The
//   handle survives resets and is released at destruction. The signal
//   "changed" is registered for the tools; nothing emits it.
// - JukeBox ("JukeBox"): "play" switches the table's music to its sample
//   (the audio manager's id it registered at load; -1 when its file was not
//   found), "restore" back to the table's own music (-1). The host fades
//   from one to the other.
// The slots that need "sample" do nothing while it names no sound object.
#include "Sound/SfxInstance.h"

#include "Engine/VTRegistration.h"
#include "Engine/VTStr.h"
#include "Engine/VTTarget.h"

#include "Physics/PhysicsSceneNode.h"

class SampleBase;

class PositionedPlay : public VTTarget {
  VT_TARGET(PositionedPlay, VTTarget)
  VT_FIELD(VTTarget*, sample)  // a sound object (VTObjectPVPSampleBase)
  VT_FIELD(VTStr, geometry)    // a node of the table model (VTGeometryPVPTable)

  void InitializeGeometry() override;
  // The node goes with the table's geometry.
  void DestroyGeometry() override { m_node = nullptr; }
  void Onplay();

  // The node it plays at; null while the geometry is not set up and when
  // "geometry" names none.
  Physics::SceneNode* GetNode() const { return m_node; }

 private:
  Physics::SceneNode* m_node = nullptr;
};

class VTSfxInstance : public VTTarget {
  VT_TARGET(VTSfxInstance, VTTarget)
  VT_SIGNAL(SfxInstance, changed)

  void Onset(const SfxInstance& voice) { m_voice = voice; }
  void Onstop() { m_voice.stop(); }

  const SfxInstance& GetHeldVoice() const { return m_voice; }

 private:
  SfxInstance m_voice;
};

class JukeBox : public VTTarget {
  VT_TARGET(JukeBox, VTTarget)
  VT_FIELD(VTTarget*, sample)  // a sound object (VTObjectPVPSampleBase)

  void Onplay();
  void Onrestore();
};
