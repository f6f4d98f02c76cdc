#include "GUI/GUIRVSpaceNodes.h"

#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(cGUIRVSpaceOwnerNode, "cGUIRVSpaceOwnerNode") {
  GUI_PROP(SpaceName);
  GUI_PROP(RenderPriority);
  GUI_PROP(Hidden);
}
GUI_REGISTER(cGUIRVMaterialNode, "cGUIRVMaterialNode") {
  GUI_PROP(Color);
  GUI_PROP(RenderPriority);
  GUI_PROP(Material);
}
GUI_REGISTER(cGUIRVPlaneNode, "cGUIRVPlaneNode") {
  GUI_PROP(Plane);
  GUI_PROP(DefaultTextureName);
  GUI_PROP(RenderPriority);
  GUI_PROP(Hidden);
}
GUI_REGISTER(cGUIDummyLinkNode, "cGUIDummyLinkNode") { GUI_PROP(DummyName); }
