#pragma once
// The game's message boxes as the window tests look at them: the handler's
// request on screen and the message-box layer among the GUI's layers.
#include "GUI/GUI.h"
#include "QOM_GUI/Components/GUIMsgBoxHandler.h"
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"

#include "rv/PureString.h"

namespace windowtest {

inline cGUIMsgBoxHandler* boxHandler() { return PlatformLib::Singleton<cGUIMsgBoxHandler>::Peek(); }

// The request on screen, or null.
inline cGUIDefaultMsgBoxInstance* shownBox() {
  cGUIMsgBoxHandler* boxes = boxHandler();
  return boxes ? dynamic_cast<cGUIDefaultMsgBoxInstance*>(boxes->GetActive()) : nullptr;
}

inline cGUIMsgBoxLayer* boxLayer() {
  for (const Rv::SharedPointer<GUI::cGUILayer>& each : GUI::gGUI.GetLayers()) {
    if (auto* found = dynamic_cast<cGUIMsgBoxLayer*>(each.get())) return found;
  }
  return nullptr;
}

// Whether the box of the text key (any box for an empty key) is up on the
// layer, waiting for an answer.
inline bool boxShownOnLayer(const char* textKey) {
  cGUIDefaultMsgBoxInstance* box = shownBox();
  cGUIMsgBoxLayer* boxes = boxLayer();
  return box && (!*textKey || box->GetLogName() == Rv::PureString(textKey)) && boxes &&
         boxes->GetInstance() == box && boxes->GetState() == cGUIMsgBoxLayerBase::kShown;
}

// Whether no box is asked any more.
inline bool noBoxes() { return !boxHandler() || !boxHandler()->IsActive(); }

}  // namespace windowtest
