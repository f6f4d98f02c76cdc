/*
 * Lets configuration text create a LayoutBox and set its three properties.
 */
#include "LayoutBox.h"

#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(guitest::LayoutBox, "cTestLayoutBox") {
  GUI_PROP(Width);
  GUI_PROP(Height);
  GUI_PROP(Params);
}
