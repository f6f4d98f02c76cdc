/*
 * Defines the runtime class descriptors that interface lookups on layers rely on. The first three
 * use the ordinary registration, while the renderable template gets one descriptor for each kind.
 */
#include "QOM_GUI/Components/QOMGUILayerInterfaces.h"

#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(cQOMGUILayerInterface, "cQOMGUILayerInterface") {}
GUI_REGISTER(cQOMScreenLayerInterface, "cQOMScreenLayerInterface") {}
GUI_REGISTER(cQOMGUIFlaggedRenderableLayerInterface, "cQOMGUIFlaggedRenderableLayerInterface") {}

// The template only declares s_ClassRTI, so each kind needs this explicit definition. Its create
// and destroy functions come from the same instantiation, so objects are deleted as the type they
// were made.
#define QOM_RENDERABLE_INTERFACE(C, Name) \
  template <>                             \
  tClassRTI C::s_ClassRTI(Rv::PureString(Name), &C::InitClassRTI, &C::CreateObject, &C::DestroyObject);
QOM_RENDERABLE_INTERFACE(cQOMMenuRenderableLayerInterface, "cQOMMenuRenderableLayerInterface")
QOM_RENDERABLE_INTERFACE(cQOMCTRUpperScreenRenderableLayerInterface, "cQOMCTRUpperScreenRenderableLayerInterface")
QOM_RENDERABLE_INTERFACE(cQOMDRCOnlyRenderableLayerInterface, "cQOMDRCOnlyRenderableLayerInterface")
QOM_RENDERABLE_INTERFACE(cQOMGUIDRCOnlyRenderableLayerInterface, "cQOMGUIDRCOnlyRenderableLayerInterface")
#undef QOM_RENDERABLE_INTERFACE
