/*
 * Gives the menu's nodes their common behaviour: looking up texts, taking the focus and attaching
 * to a parent. The focus is stored in the menu root, which Root looks up anew each time; HoldFocus
 * sets it silently, and TakeFocus adds the "focused" signal.
 */
#include "OperatorMenu/GUIParent.h"

#include "OperatorMenu/OperatorMenu.h"

#include "Engine/VTEngine.h"
#include "Engine/VTInterface.h"

#include "rv/EmbeddedUcs2.h"
#include "rv/Format.h"

VT_REGISTER(GUIParent, "GUIParent") {
  r.Slot("setFocus", &Self::OnsetFocus);
  VT_SIG(focused);
  VT_SIG(idle);
  VT_SIG(Childs);
}

VT_REGISTER(GUIElement, "GUIElement") {
  VT_PROP(EntryName, kVTNotSaved);
  r.Slot("parent", &Self::Onparent);
}

VTUcs2 MenuText(VTEngine* engine, const Rv::PureString& key) {
  VTInterface* host = VTInterface::m_Instance;
  VTUcs2 text;
  if (!host) {
    // A negative length would become a huge u32, so it counts as 0.
    text.Set(key.data(), static_cast<u32>(key.length() > 0 ? key.length() : 0));
    return text;
  }
  const bool english = !(engine && engine->GetLocalize() && host->IsLocalizationEnabled());
  return host->GetString(key, english);
}

VTUcs2 MenuTextU16(VTEngine* engine, const VTUcs2& key) {
  VTInterface* host = VTInterface::m_Instance;
  if (!host) return key;
  const bool english = !(engine && engine->GetLocalize() && host->IsLocalizationEnabled());
  return host->GetStringU16(key, english);
}

OperatorMenu* GUIParent::Root() const {
  VTEngine* engine = GetEngine();
  if (!engine) return nullptr;
  // The cast yields null for a missing singleton or one of another class, and callers test for
  // that.
  return dynamic_cast<OperatorMenu*>(engine->GetTypeManager().GetSingleton(Rv::PureString("OperatorMenu")));
}

void GUIParent::HoldFocus() {
  if (OperatorMenu* root = Root()) root->SetFocus(this);
}

void GUIParent::TakeFocus() {
  HoldFocus();
  Raise(focused);
}

bool GUIParent::Enter() {
  TakeFocus();
  return true;
}

void GUIParent::FocusBack(GUIParent*) { HoldFocus(); }

void GUIElement::Initialize() {
  // Attaching has to come after this, or the link is lost.
  m_parent = nullptr;
  RegisterKey(m_EntryName);
}

void GUIElement::RegisterKey(const VTStr& key) {
  if (VTInterface* host = VTInterface::m_Instance) host->RegisterString(key);
}

VTUcs2 GUIElement::GetTag() {
  VTUcs2 tag;
  if (!m_parent) return tag;
  // Tags grow by one group per level, since a plain element parent builds its own the same way.
  // The digits are the parent's current selection, not this element's position, so the tag fits
  // the selected child.
  const VTUcs2 parentTag = m_parent->GetTag();
  Rv::EmbeddedUcs2<2048> text;
  text.format(Rv::PureString("%n  %n"), static_cast<const Rv::PureUcs2&>(parentTag),
              Rv::fs32(2, Rv::alignZeros, m_parent->GetAct()));
  tag.Set(text.view());
  return tag;
}

void GUIElement::Onparent(const Focus& focus) {
  m_parent = focus.m_parent;
  if (m_parent) m_parent->AddChild(this);
}
