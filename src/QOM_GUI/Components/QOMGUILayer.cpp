/*
 * Registers the layer base with its owner interface, so that interface lookups can find it.
 */
#include "QOM_GUI/Components/QOMGUILayer.h"

#include "GUI/RTISystem/RTIProperties.h"

#include "rv/String.h"

GUI_REGISTER(cQOMGUILayer, "cQOMGUILayer") { r.Interface<cQOMGUILayerInterface>(); }

cQOMGUILayer::cQOMGUILayer(const Rv::PureString& name) { SetLayerName(Rv::String(name)); }
