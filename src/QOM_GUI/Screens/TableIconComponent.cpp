/*
 * Shows one table's catalogue icon on the animated plane and keeps it current. An instance stays
 * registered with the catalogue's change event from construction to destruction, but a new id or a
 * change event touches the plane only while the component is active. Activate looks the icon up
 * again, so whatever changed in between is picked up there.
 */
#include "QOM_GUI/Screens/TableIconComponent.h"

#include "GUI/RTISystem/RTIProperties.h"
#include "Game/TableInfoHolder.h"

#include "rv/graphics/PlaneTexture.h"

GUI_REGISTER(cTableIconComponent, "cTableIconComponent") {}

namespace {

Rv::SharedPointer<cGUIRVMovie>& NoMovie() {
  static Rv::SharedPointer<cGUIRVMovie> none;
  return none;
}

}  // namespace

cTableIconComponent::cTableIconComponent() : cTableIconComponent(nullptr, NoMovie(), Rv::PureString(""), -1) {}

cTableIconComponent::cTableIconComponent(GUI::cGUIComponentGroup* group, Rv::SharedPointer<cGUIRVMovie>& movie,
                                         const Rv::PureString& path, s32 id)
    : cAnimatedPlaneComponent(group, movie, path, id) {
  gTableInfoHolder.ChangedEvent().RegisterEventHandler<cTableIconComponent, &cTableIconComponent::OnDataStamp>(this);
}

cTableIconComponent::~cTableIconComponent() { gTableInfoHolder.ChangedEvent().UnregisterEventHandler(this); }

void cTableIconComponent::SetTableID(s32 id) {
  if (id == m_TableID) return;
  m_TableID = id;
  if (IsActive()) UpdateTo(id);
}

void cTableIconComponent::Activate() {
  UpdateTo(m_TableID);
  cAnimatedPlaneComponent::Activate();
}

void cTableIconComponent::UpdateTo(s32 id) {
  const Rv::SharedPointer<cTableInfoBase> entry = gTableInfoHolder.FindTableInfoPtrByContextID(id);
  Rv::Texture* icon = entry ? entry->GetIconTexture(false) : nullptr;
  // The cast yields null for a missing entry, a missing icon and an icon that is no PlaneTexture
  // alike.
  ChangeTexture(dynamic_cast<Rv::PlaneTexture*>(icon));
}

void cTableIconComponent::OnDataStamp() {
  if (IsActive()) UpdateTo(m_TableID);
}
