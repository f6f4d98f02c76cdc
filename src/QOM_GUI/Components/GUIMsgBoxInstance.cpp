/*
 * Holds what a message-box request does itself: collecting its buttons and choosing how its text
 * and buttons are laid out. The layer calls the set-up methods on the request it holds. The
 * default kind hands itself back to the layer's own set-up, while the list kind replaces the text
 * step and writes straight to the text node it is given.
 */
#include "QOM_GUI/Components/GUIMsgBoxInstance.h"

#include "GUI/GUILog.h"
#include "GUI/GUIRVTextNodes.h"
#include "GUI/RenderableTextObject.h"
#include "QOM_GUI/Components/GUIMsgBoxLayer.h"

cGUIMsgBoxInstance::cGUIMsgBoxInstance() : m_HandlerInterface(&cGUIDefaultMsgBoxHandlerInterface::s_ClassRTI) {}

bool cGUIDefaultMsgBoxInstance::AddButton(s32 keyCode, const Rv::PureString& textKey) {
  if (m_ButtonCount >= kMaxButtons) {
    GUI::log_gui.write(Rv::logWarning, "message box \"%n\": a box shows at most two buttons; \"%n\" is left out",
                       GetLogName(), textKey);
    return false;
  }
  // This slot lies past the counted ones until the increment below, so a refused key leaves the
  // button count as it was and the next call reuses the slot.
  sButton& button = m_Buttons[m_ButtonCount];
  if (!button.m_TextKey.set(textKey)) {
    GUI::log_gui.write(Rv::logWarning, "message box \"%n\": the button key \"%n\" is longer than 64 bytes; left out",
                       GetLogName(), textKey);
    return false;
  }
  button.m_KeyCode = keyCode;
  ++m_ButtonCount;
  return true;
}

void cGUIDefaultMsgBoxInstance::SetupMsgBoxText(cGUIMsgBoxLayer* layer, cGUIRVMovieNodeOwner&, bool) {
  if (layer) layer->SetupMsgBoxText(this);
}

void cGUIDefaultMsgBoxInstance::SetupMsgBoxButtons(cGUIMsgBoxLayer* layer, Rv::EmbeddedArray<cGUIMsgBoxButton, 2>&,
                                                   bool) {
  if (layer) layer->SetupMsgBoxButtons(this, false);
}

void cGUIMsgBoxListInstance::SetupMsgBoxText(cGUIMsgBoxLayer*, cGUIRVMovieNodeOwner& text, bool) {
  cRenderableTextObject* object = text.AsText();
  const auto* node = dynamic_cast<const cGUIRVTextNode*>(text.GetNode());
  // Without a text object and a text node there is no alignment to read, so the text is left
  // unset.
  if (!object || !node) return;
  static constexpr u16 kBullet[] = {u'-', u' '};
  // Laid out as a list whatever the node's own alignment: each item from
  // the left edge, its further lines indented past the bullet.
  object->SetListText(m_Text, Rv::PureUcs2(kBullet, 2), GUI::cGUITextCreator::eAlign(node->m_VAlign),
                      GUI::cGUITextCreator::ALIGN_LIST, 12.0f);
  object->SetAlpha(1.0f);
}
