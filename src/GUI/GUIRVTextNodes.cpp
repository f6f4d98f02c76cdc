#include "GUI/GUIRVTextNodes.h"

#include "GUI/RTISystem/RTIProperties.h"

GUI_REGISTER(cGUIRVTextNode, "cGUIRVTextNode") {
  GUI_PROP(FontSize);
  GUI_PROP(Color);
  GUI_PROP(SelectionColor);
  GUI_PROP(Alpha);
  GUI_PROP(SelectionAlpha);
  GUI_PROP(VAlign);
  GUI_PROP(HAlign);
  GUI_PROP(RenderPriority);
  GUI_PROP(ToUpperCase);
  GUI_PROP(Large);
  GUI_PROP(CorrectPixels);
  GUI_PROP(MaterialIndex);
}
GUI_REGISTER(cGUIRVDynamicTextNode, "cGUIRVDynamicTextNode") {
  GUI_PROP(Rectangle);
  GUI_PROP(Font);
}
GUI_REGISTER(cGUIRVStaticTextNode, "cGUIRVStaticTextNode") {
  GUI_PROP(Rectangle);
  GUI_PROP(Text);
  GUI_PROP(Font);
}
GUI_REGISTER(cGUIRVSubTextNode, "cGUIRVSubTextNode") {
  GUI_PROP(OffsetX);
  GUI_PROP(OffsetY);
  GUI_PROP(SizeX);
  GUI_PROP(SizeY);
}
GUI_REGISTER(cGUIRVTextGroupNode, "cGUIRVTextGroupNode") {
  GUI_PROP(Rectangle);
  GUI_PROP(Font);
  GUI_PROP(MaterialIndex);
}

void cGUIRVTextGroupNode::Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) {
  m_Parent = parent;
  InitializeNodes(this, lib);
}

cGUIRVMovieNode* cGUIRVTextGroupNode::Clone(const cGUIRVMovieNode* parent) const {
  auto* copy = new cGUIRVTextGroupNode();
  copy->SetName(GetName());
  copy->m_Rectangle = m_Rectangle;
  copy->m_Font = m_Font;
  copy->m_MaterialIndex = m_MaterialIndex;
  copy->m_Parent = const_cast<cGUIRVMovieNode*>(parent);
  CloneNodesTo(copy);
  return copy;
}

void cGUIRVTextGroupNode::Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  SetFlag(FLAG_SHOWN, true);
  ShowNodes(lib, scene);
}

void cGUIRVTextGroupNode::Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) {
  HideNodes(lib, scene);
  SetFlag(FLAG_SHOWN, false);
}
