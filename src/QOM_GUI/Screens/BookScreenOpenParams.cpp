/*
 * Ties the key names a configuration may set to the five members.
 */
#include "QOM_GUI/Screens/BookScreenOpenParams.h"

#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(cBookScreenOpenParams, "cBookScreenOpenParams") {
  GUI_PROP(TableGuide);
  GUI_PROP(HAlign);
  GUI_PROP(VAlign);
  GUI_PROP(Prefix);
  GUI_PROP(Title);
}
