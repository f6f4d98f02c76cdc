/*
 * Registers the layer double's class and its message-box handler interface.
 */
#include "support/MsgBoxLayerDouble.h"

#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(rvtest::MsgBoxLayerDouble, "cTestMsgBoxLayer") {
  r.InterfacePart<cGUIDefaultMsgBoxHandlerInterface, &Self::m_Interface>();
}
