/*
 * Links table slots to positioned starts and to the table's music: PositionedPlay looks its node
 * up once and reuses it for later starts, while JukeBox passes a sound id to the table's services.
 */
#include "Sound/SoundHolders.h"

#include "Ball/SampleServices.h"
#include "Ball/TableServicesInterface.h"
#include "Sound/Sample.h"
#include "Sound/SoundLog.h"
#include "Sound/TableSoundServices.h"

#include "Engine/VTGeometryPVP.h"

VT_REGISTER(PositionedPlay, "PositionedPlay") {
  VT_PROP_AS(sample, VTObjectPVPSampleBase, kVTNotSaved);
  VT_PROP_AS(geometry, VTGeometryPVPTable, kVTNotSaved);
  r.Slot("play", &Self::Onplay);
}

VT_REGISTER(VTSfxInstance, "SfxInstance") {
  r.Slot("set", &Self::Onset);
  r.Slot("stop", &Self::Onstop);
  VT_SIG(changed);
}

VT_REGISTER(JukeBox, "JukeBox") {
  VT_PROP_AS(sample, VTObjectPVPSampleBase, kVTSaved);
  r.Slot("play", &Self::Onplay);
  r.Slot("restore", &Self::Onrestore);
}

// --- PositionedPlay.

void PositionedPlay::InitializeGeometry() {
  m_node = TableNode(m_engine, m_geometry);
  if (!m_node) {
    log_sound.write(Rv::logWarning, "%n %n: no node \"%n\" in the table model; it plays nothing", GetDesc()->name,
                    GetName(), m_geometry);
  }
}

void PositionedPlay::Onplay() {
  SampleBase* sound = dynamic_cast<SampleBase*>(m_sample);
  if (!sound || !m_node) return;
  // The returned handle is dropped here, which releases the reference but does not stop the voice.
  sound->PositionedPlay(m_node);
}

// --- JukeBox.

void JukeBox::Onplay() {
  SampleServices* sound = SampleServices::Of(m_sample);
  if (!sound) return;
  // A sample whose file was not found passes -1, so "play" then asks for the table's own music,
  // just as "restore" does.
  if (TableSoundServices* table = TableSoundServices::Of(m_engine)) table->ChangeMusic(sound->GetSfx());
}

void JukeBox::Onrestore() {
  if (TableSoundServices* table = TableSoundServices::Of(m_engine)) table->ChangeMusic(Physics::kNoSfx);
}
