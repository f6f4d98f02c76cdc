/*
 * Keeps components and their group linked in both directions: the group's list owns the
 * components, and each component points back to pass on events and to leave the list when it is
 * deleted. Group calls walk the list in the order of adding, and the group's two flags decide
 * whether Update does any work.
 */
#include "GUI/GUIComponent.h"

#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(GUI::cGUIComponent, "cGUIComponent") {}

namespace GUI {

cGUIComponent::cGUIComponent(cGUIComponentGroup* group, s32 id) : m_Id(id) {
  if (group) group->AddComponent(this);
}

cGUIComponent::~cGUIComponent() {
  if (m_Owner) m_Owner->RemoveComponent(this);
}

void cGUIComponent::GenerateEvent(s32 event) const {
  if (m_Owner) m_Owner->OnComponentEvent(event, m_Id);
}

// --- Group.

cGUIComponentGroup::~cGUIComponentGroup() {
  for (s32 i = 0; i < m_Components.count(); ++i) {
    // Clearing the owner first keeps the component's destructor from calling RemoveComponent,
    // which would shift the list under this loop.
    m_Components[i]->m_Owner = nullptr;
    delete m_Components[i];
  }
  m_Components.removeAll();
}

void cGUIComponentGroup::Initialize() {
  for (s32 i = 0; i < m_Components.count(); ++i) m_Components[i]->Initialize();
}

void cGUIComponentGroup::PostInitialize() {
  for (s32 i = 0; i < m_Components.count(); ++i) m_Components[i]->PostInitialize();
}

void cGUIComponentGroup::Activate() {
  if (m_Flags & kActive) return;
  m_Flags |= kActive;
  for (s32 i = 0; i < m_Components.count(); ++i) {
    if (m_Components[i]->IsEnabled()) m_Components[i]->Activate();
  }
}

void cGUIComponentGroup::Update(f32 dt) {
  if ((m_Flags & (kActive | kProcessing)) == 0) return;
  // Cleared and then earned again by any component still busy after its update. After Deactivate
  // the flags are 2; if nothing is busy they fall to 0 here and later updates return at once.
  m_Flags &= u8(~kProcessing);
  for (s32 i = 0; i < m_Components.count(); ++i) {
    cGUIComponent* component = m_Components[i];
    // HasFlag with two bits is true when either is set, so a component that is inactive but still
    // busy gets its updates.
    if (!component->HasFlag(cGUIComponent::kActive | cGUIComponent::kBusy)) continue;
    component->Update(dt);
    if (component->IsBusy()) m_Flags |= kProcessing;
  }
}

void cGUIComponentGroup::Deactivate() {
  if ((m_Flags & kActive) == 0) return;
  // Processing is set even if nothing is busy yet, so at least one more Update runs to find out.
  m_Flags = u8((m_Flags & ~kActive) | kProcessing);
  for (s32 i = 0; i < m_Components.count(); ++i) {
    if (m_Components[i]->IsActive()) m_Components[i]->Deactivate();
  }
}

void cGUIComponentGroup::Deactivated() {
  // Ends the exit phase at once, without waiting for busy components.
  m_Flags &= u8(~(kActive | kProcessing));
  for (s32 i = 0; i < m_Components.count(); ++i) m_Components[i]->Deactivated();
}

void cGUIComponentGroup::OnComponentEvent(s32 event, s32 componentId) { m_Event(event, componentId); }

void cGUIComponentGroup::AddComponent(cGUIComponent* component) {
  if (!component || m_Components.indexOf(component) >= 0) return;
  m_Components.add(component);
  component->m_Owner = this;
}

void cGUIComponentGroup::RemoveComponent(cGUIComponent* component) {
  const s32 i = m_Components.indexOf(component);
  if (i < 0) return;
  m_Components.removeAt(i);
  component->m_Owner = nullptr;
}

s32 cGUIComponentGroup::FindComponent(s32 id) const {
  for (s32 i = 0; i < m_Components.count(); ++i) {
    if (m_Components[i]->GetId() == id) return i;
  }
  return -1;
}

// An unknown id gives index -1, which GetComponentByIndex turns into null; the calls by id below
// rely on this too.
cGUIComponent* cGUIComponentGroup::GetComponent(s32 id) const { return GetComponentByIndex(FindComponent(id)); }

void cGUIComponentGroup::ActivateComponent(s32 id) { ActivateComponentByIndex(FindComponent(id)); }

void cGUIComponentGroup::ActivateComponentByIndex(s32 index) {
  cGUIComponent* component = GetComponentByIndex(index);
  if (component && !component->IsActive()) component->Activate();
}

void cGUIComponentGroup::DeactivateComponent(s32 id, bool finish) {
  DeactivateComponentByIndex(FindComponent(id), finish);
}

void cGUIComponentGroup::DeactivateComponentByIndex(s32 index, bool finish) {
  cGUIComponent* component = GetComponentByIndex(index);
  if (!component || !component->IsActive()) return;
  component->Deactivate();
  // Finishes the component in the same call, without waiting for its exit to play out.
  if (finish) component->Deactivated();
}

}  // namespace GUI
