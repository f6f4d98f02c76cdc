/*
 * Connects each light controller object to a host controller found or made at Initialize, and
 * starts, stops, saves and restores lamp programs through it. Objects for the same lamp or list at
 * the same priority share one host controller, so the registry keeps a record of which object last
 * applied a program to it. Onactivate writes that record, and PreSave and PostLoad read it to
 * decide which of the sharers speaks for the lamps. Initialize must run before the slots have an
 * effect, since they do nothing while m_controller is null.
 */
#include "Lamps/LightController.h"

#include "Lamps/AllLightController.h"

#include "Ball/BallNumbers.h"
#include "Ball/TableServicesInterface.h"
#include "Engine/VTBasicPVP.h"
#include "Engine/VTEngine.h"
#include "Lamps/LightControllerServices.h"

#include "Table/Light.h"

VT_REGISTER(VTLightControllerBase, "LightControllerBase") {
  VT_PROP(ControllerState, kVTSavedState);
  VT_PROP(prg, kVTNotSaved);
  VT_PROP(autoOff, kVTNotSaved);
  VT_PROP(priority, kVTNotSaved);
  // These point to virtual members, so activating a derived object through a slot runs its
  // override, with the processing that it adds.
  r.Slot("activate", &Self::Onactivate);
  r.Slot("off", &Self::Onoff);
  r.Implements<VTResource>("VTResource");
  r.Implements<LightControllerServices>(LightControllerServices::kInterfaceName);
}

VT_REGISTER(SingleLightController, "SingleLightController") { VT_PROP(lamp, kVTNotSaved); }

VT_REGISTER(VTLightController, "LightController") { VT_PROP(lamplist, kVTNotSaved); }

VT_REGISTER(ProcessableLightControllerForBetterFXs, "ProcessableLightControllerForBetterFXs") {
  VT_PROCESSABLE();
  VT_SIG(fxFinished);
}

// --- VTLightControllerBase.

AllLightController* VTLightControllerBase::Registry() const { return LampRegistryOf(m_engine); }

// Asks the shared host controller, so this is also 1 when another object of the same lamps and
// priority turned it on.
s32 VTLightControllerBase::GetState() { return m_controller && m_controller->on ? 1 : 0; }

void VTLightControllerBase::Onactivate() {
  if (!m_controller || !m_prg) return;
  m_controller->setOn();
  m_prg->Apply(m_controller, Keep());
  if (AllLightController* registry = Registry()) registry->SetLastFx(m_controller, this);
}

// Turns the shared controller off whoever started it. The last-program record stays as it is, so
// an object switched off this way saves as 0, not 3.
void VTLightControllerBase::Onoff() {
  if (m_controller) m_controller->setOff();
}

void VTLightControllerBase::PreSave() {
  if (!m_controller) {
    m_ControllerState = 0;
    return;
  }
  AllLightController* registry = Registry();
  // Just the last object to apply a program describes the shared controller; the others save 3, so
  // that a load does not start several programs on it.
  if (!registry || registry->GetLastFx(m_controller) != this) {
    m_ControllerState = 3;
  } else if (!m_controller->on || !m_controller->hasControlledLights()) {
    m_ControllerState = 0;
  } else if (m_autoOff && m_priority >= 9) {
    // Programs applied without keep are saved as running even when finished: autoOff with priority
    // 9 gives 2 here, while priority 7 goes on to the IsFinished test and can give 1.
    m_ControllerState = 2;
  } else {
    m_ControllerState = m_prg && m_prg->IsFinished(m_controller) ? 1 : 2;
  }
}

bool VTLightControllerBase::PostLoad() {
  // States 0 to 2 were saved by the light controller that had activated its
  // host controller last; it is that one again.
  AllLightController* registry = Registry();
  if (registry && m_controller && m_ControllerState >= 0 && m_ControllerState <= 2) {
    // Claimed before the switch, so that a sharer saved as 3 and loaded after this one finds
    // another owner and leaves the lamps alone.
    registry->SetLastFx(m_controller, this);
  }
  switch (m_ControllerState) {
    case 0:
      // A host controller that is on but holds no lamp any more (its
      // program ended and let them go) shows nothing either way; it is
      // left as the table restored it, so that the restored table is the
      // one that was saved.
      if (m_controller && m_controller->on && !m_controller->hasControlledLights()) break;
      Onoff();
      break;
    case 1:
      if (m_prg && m_controller) m_prg->TurnOn(m_controller);
      break;
    case 2:
      // Virtual: a processable controller also enables its processing here, which the TurnOn of
      // state 1 does not do.
      Onactivate();
      break;
    case 3: {
      AllLightController* registry = Registry();
      if (registry && m_controller && registry->GetLastFx(m_controller) == this) Onoff();
      break;
    }
    default:
      break;
  }
  return false;
}

namespace {

// A controller new to its lamps: at the priority (its lamps redrawn when
// that changes it), initialised and off.
void StartController(Table::SimpleLightController& controller, s32 priority) {
  if (controller.priority != priority) {
    controller.priority = priority;
    controller.setLightsDirty();
  }
  controller.initialize();
  controller.setOff();
}

}  // namespace

// --- SingleLightController.

Table::SimpleLightController* SingleLightController::GetController(VTEngine* table, VTLight* lamp, s32 priority,
                                                                   const VTStr& name) {
  AllLightController* registry = LampRegistryOf(table);
  if (!registry || !lamp || !lamp->GetLamp()) return nullptr;
  // A name that is not empty skips the lookup, so the caller gets a new controller even if the
  // lamp has one for this priority.
  if (name.isEmpty()) {
    if (Table::SimpleLightController* shared = lamp->LampListBase::GetController(priority)) return shared;
  }
  Table::SimpleLightController* controller = registry->CreateController();
  lamp->AddController(priority, controller);
  Table::Light1* hostLamp = lamp->GetLamp();
  hostLamp->setDirty();
  controller->lights.add(hostLamp);
  StartController(*controller, priority);
  registry->Check();
  // Reached for a new controller only; the return of a shared one above leaves the registry's
  // table-wide controller untouched.
  registry->m_all->initialize();
  registry->m_all->setOff();
  return controller;
}

void SingleLightController::Initialize() {
  VTLightControllerBase::Initialize();
  // Without a lamp m_controller keeps the null set by the base, and the slots then do nothing.
  if (m_lamp) m_controller = GetController(m_engine, m_lamp, Low32(m_priority), VTStr());
}

// --- VTLightController.

void VTLightController::Initialize() {
  VTLightControllerBase::Initialize();
  AllLightController* registry = Registry();
  if (!m_lamplist || !registry) return;
  // Emptied first, so that a second Initialize does not enter the lamps twice.
  m_hostLamps.removeAll();
  const s32 n = m_lamplist->GetLampNum();
  m_hostLamps.reserve(n);
  for (s32 i = 0; i < n; ++i) {
    VTLight* lamp = m_lamplist->GetLamp(static_cast<unsigned>(i));
    // A lamp has no host lamp before its geometry initialisation, so that must have run; entries
    // without one are skipped and the array may hold fewer than n.
    if (lamp && lamp->GetLamp()) m_hostLamps.add(lamp->GetLamp());
  }
  const s32 priority = Low32(m_priority);
  m_controller = m_lamplist->GetController(priority);
  // The object that created the shared controller has already given it the list's lamps; adding
  // them again would duplicate them.
  if (m_controller) return;
  m_controller = registry->CreateController();
  m_lamplist->AddController(priority, m_controller);
  for (Table::Light* hostLamp : m_hostLamps) {
    hostLamp->setDirty();
    m_controller->lights.add(hostLamp);
  }
  StartController(*m_controller, priority);
}

// --- ProcessableLightControllerForBetterFXs.

ProcessableLightControllerForBetterFXs::~ProcessableLightControllerForBetterFXs() {
  if (m_engine) m_engine->RemoveProcessable(this, kVTProcessLightControllers);
}

void ProcessableLightControllerForBetterFXs::Initialize() {
  VTLightController::Initialize();
  RegisterProcessable();
}

void ProcessableLightControllerForBetterFXs::Reset() {
  // Onoff disables processing, so ResetProcess has to follow it; the other way round the
  // configured state would be lost.
  Onoff();
  ResetProcess();
}

void ProcessableLightControllerForBetterFXs::Onactivate() {
  // The base makes the same test but returns silently; without it here, processing would be
  // enabled with nothing started, and Process could raise fxFinished for it.
  if (!m_controller || !m_prg) return;
  VTLightController::Onactivate();
  EnableProcess();
}

void ProcessableLightControllerForBetterFXs::Onoff() {
  if (m_controller) m_controller->setOff();
  DisableProcess();
}

void ProcessableLightControllerForBetterFXs::Process(f32) {
  // The end is judged by the lamps held, not by time. While a finished program keeps its lamps, or
  // a sharer's program holds some, no signal comes.
  if (m_controller && m_controller->hasControlledLights()) return;
  // Off before the signal: processing has stopped, so it is raised once, and an activation made in
  // answer to it is not undone.
  Onoff();
  Raise(fxFinished);
}
