#pragma once
// cTableIconComponent: the icon of one table of the catalogue on an
// animated plane (AnimatedPlaneComponent.h): SetTableID shows the entry's
// icon (with the plane's change animation while active), no entry shows
// the plane's default texture. An active icon follows the catalogue when
// it changes (its change event).
#include "QOM_GUI/Components/AnimatedPlaneComponent.h"

#include "rv/PureString.h"
#include "rv/SharedPointer.h"
#include "rv/Types.h"

class cGUIRVMovie;

class cTableIconComponent : public cAnimatedPlaneComponent {
  GUI_CLASS(cTableIconComponent, cBasicGUIComponent)

 public:
  // Listens to the catalogue's change event from now on.
  cTableIconComponent();
  cTableIconComponent(GUI::cGUIComponentGroup* group, Rv::SharedPointer<cGUIRVMovie>& movie,
                      const Rv::PureString& path, s32 id);
  ~cTableIconComponent() override;
  cTableIconComponent(const cTableIconComponent&) = delete;
  cTableIconComponent& operator=(const cTableIconComponent&) = delete;

  // Nothing when unchanged; while active, the new icon at once.
  void SetTableID(s32 id);
  void Activate() override;
  // The icon of the entry with that context id, or the default texture.
  void UpdateTo(s32 id);
  void OnDataStamp();

  s32 GetTableID() const { return m_TableID; }

 private:
  s32 m_TableID = -1;
};
