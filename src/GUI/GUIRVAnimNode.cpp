#include "GUI/GUIRVAnimNode.h"

#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(cGUIRVAnimNode, "cGUIRVAnimNode") {
  GUI_PROP(File);
  GUI_PROP(Target);
  GUI_PROP(TimeCorrection);
  GUI_PROP(AutoLoop);
  GUI_PROP(ClipIndex);
}
