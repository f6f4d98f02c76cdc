#pragma once
// Text nodes: texts placed on a rectangle of the nearest model node's
// model, drawn with pooled text objects of the graphics library in one of
// its fonts. cGUIRVStaticTextNode shows a string-table text ("Text"),
// cGUIRVDynamicTextNode a text that components set, cGUIRVSubTextNode a
// text in a part of its text group's rectangle; cGUIRVTextGroupNode shares
// a rectangle, a font and a text material among its sub-texts. Declared
// here with their kinds, initial flags and properties so that movie
// configurations can name them; for now the texts take part in the tree as
// plain leaves (shown flag, visible flag, parent) and draw nothing yet; the
// text group forwards the tree's calls to its sub-texts.
#include "GUI/GUIRVMovieNode.h"

// The properties every text node has, in their registration order.
class cGUIRVTextNode : public cGUIRVLeafNode {
  GUI_ABSTRACT_CLASS(cGUIRVTextNode, cGUIRVMovieNode)

 public:
  GUI_MEMBER(f32, FontSize, -1.0f)
  GUI_MEMBER(s32, Color, -1)
  GUI_MEMBER(s32, SelectionColor, -1)
  GUI_MEMBER(f32, Alpha, 0.5f)
  GUI_MEMBER(f32, SelectionAlpha, -1.0f)
  GUI_MEMBER(s16, VAlign, 0)
  GUI_MEMBER(s16, HAlign, 0)
  GUI_MEMBER(s16, RenderPriority, -1)
  GUI_MEMBER(bool, ToUpperCase, false)
  GUI_MEMBER(bool, Large, false)
  GUI_MEMBER(bool, CorrectPixels, true)
  GUI_MEMBER(s8, MaterialIndex, 0)

 protected:
  cGUIRVTextNode() : cGUIRVLeafNode(KIND_TEXT, FLAG_VISIBLE) {}
};

class cGUIRVDynamicTextNode : public cGUIRVTextNode {
  GUI_CLASS(cGUIRVDynamicTextNode, cGUIRVTextNode)

 public:
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }

  GUI_MEMBER(Name, Rectangle)
  GUI_MEMBER(Name, Font)
};

class cGUIRVStaticTextNode : public cGUIRVTextNode {
  GUI_CLASS(cGUIRVStaticTextNode, cGUIRVTextNode)

 public:
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }

  GUI_MEMBER(Name, Rectangle)
  GUI_MEMBER(Name, Text)
  GUI_MEMBER(Name, Font)
};

class cGUIRVSubTextNode : public cGUIRVTextNode {
  GUI_CLASS(cGUIRVSubTextNode, cGUIRVTextNode)

 public:
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }
  cGUIRVMovieNode* GetParent() const override { return m_Parent; }

  GUI_MEMBER(f32, OffsetX, 0.0f)
  GUI_MEMBER(f32, OffsetY, 0.0f)
  GUI_MEMBER(f32, SizeX, 1.0f)
  GUI_MEMBER(f32, SizeY, 1.0f)
};

class cGUIRVTextGroupNode : public cGUIRVMovieNode {
  GUI_CLASS(cGUIRVTextGroupNode, cGUIRVMovieNode)

 public:
  cGUIRVTextGroupNode() : cGUIRVMovieNode(KIND_TEXT_GROUP, FLAG_VISIBLE) {}
  void Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) override;
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void PostInitialize() override {}
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void Process(f32) override {}
  void ValidateWorldMatrix() override { ValidateNodes(); }
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool visible) override { SetNodesVisibility(visible); }

  GUI_MEMBER(Name, Rectangle)
  GUI_MEMBER(Name, Font)
  GUI_MEMBER(s8, MaterialIndex, 0)

 private:
  cGUIRVMovieNode* m_Parent = nullptr;
};
