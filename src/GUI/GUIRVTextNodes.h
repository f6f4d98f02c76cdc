#pragma once
// Text nodes: texts placed on a rectangle of the nearest model node's
// model, drawn with pooled text objects of the graphics library in one of
// its fonts. cGUIRVStaticTextNode shows a string-table text ("Text",
// scaled from "FontSize" down to 12 until it fits), cGUIRVDynamicTextNode
// a text that components set, cGUIRVSubTextNode a text in a part of its
// text group's rectangle; cGUIRVTextGroupNode shares a rectangle, a font
// and a text material among its sub-texts.
//
// A shown text node holds a text object from the library's pool (a new one
// at every Show: components fetch it again through their handle); hidden it
// holds none.
//
// Bad data: an unknown "Font" uses font 0, an embedded font without an
// inner font draws with font 0, a "MaterialIndex" beyond the library's
// text materials uses entry 0, each with a message naming the node; a
// "Rectangle" the models lack leaves the node without a text object,
// logged.
#include "GUI/GUIRVMovieNode.h"

#include "rv/ColorRgba.h"

namespace GUI {
class cGUIBasicFont;
}  // namespace GUI
namespace Rv {
class EffectMaterial;
namespace Fp {
class Transformable_MaxRectangle;
}  // namespace Fp
}  // namespace Rv

class cRenderableTextObject;
class cGUIRVTextGroupNode;

// 0xRRGGBB (bits 24 to 31 ignored) as three fractions of 255.
Rv::ColorRgb3f GUIColorOf(s32 rgb);

// The properties every text node has, in their registration order.
class cGUIRVTextNode : public cGUIRVLeafNode {
  GUI_ABSTRACT_CLASS(cGUIRVTextNode, cGUIRVMovieNode)

 public:
  void Initialize(cGUIRVMovieNode* parent, cGraphicsLib* lib) override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void ValidateWorldMatrix() override;
  void SetVisibility(bool visible) override;

  // The font drawn with (font 0 in place of an unusable one).
  virtual GUI::cGUIBasicFont* GetFont() const;
  cRenderableTextObject* GetTextObject() const { return m_TextObject; }
  const Rv::Fp::Transformable_MaxRectangle* GetRectangle() const { return m_Bound; }
  Rv::ColorRgb3f GetColor() const { return GUIColorOf(m_Color); }
  Rv::ColorRgb3f GetSelectionColor() const { return GUIColorOf(m_SelectionColor); }
  s32 GetFontIndex() const { return m_FontIndex; }

  // Property: the font's index in the font storage.
  void SetFont(const Rv::PureString& name);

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
  GUI_MEMBER(Name, Rectangle)

 protected:
  cGUIRVTextNode() : cGUIRVLeafNode(KIND_TEXT, FLAG_VISIBLE) {}
  cGUIRVTextNode(const cGUIRVTextNode& other);

  // Binds the rectangle and takes and initialises a text object (with a
  // sub-rectangle when sub is set); false, logged, without a rectangle or
  // material.
  bool TakeTextObject(cGraphicsLib* lib, Rv::Fp::Transformable_MaxRectangle* rectangle, s32 fontIndex,
                      s32 materialIndex, const f32* sub);
  // Colour, alpha, priority, scene, visibility: the steps after the text.
  void FinishShow(Rv::Fp::Scene& scene);
  // Gives the text object's scene node the node's visibility.
  void ApplyVisibility() const;
  // The node whose valid flag places this text (the parent model node, a
  // sub-text's group).
  virtual bool IsPlacementValid() const;
  Rv::Fp::Transformable_MaxRectangle* BindRectangle(const Rv::PureString& name) const;

  s32 m_FontIndex = 0;
  cRenderableTextObject* m_TextObject = nullptr;
  Rv::Fp::Transformable_MaxRectangle* m_Bound = nullptr;
  Rv::EffectMaterial* m_Material = nullptr;
  cGraphicsLib* m_Lib = nullptr;
};

class cGUIRVDynamicTextNode : public cGUIRVTextNode {
  GUI_CLASS(cGUIRVDynamicTextNode, cGUIRVTextNode)

 public:
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
};

class cGUIRVStaticTextNode : public cGUIRVTextNode {
  GUI_CLASS(cGUIRVStaticTextNode, cGUIRVTextNode)

 public:
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;

  GUI_MEMBER(Name, Text)
};

class cGUIRVSubTextNode : public cGUIRVTextNode {
  GUI_CLASS(cGUIRVSubTextNode, cGUIRVTextNode)

 public:
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override;
  void Show(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  cGUIRVMovieNode* GetParent() const override { return m_Parent; }
  GUI::cGUIBasicFont* GetFont() const override;

  GUI_MEMBER(f32, OffsetX, 0.0f)
  GUI_MEMBER(f32, OffsetY, 0.0f)
  GUI_MEMBER(f32, SizeX, 1.0f)
  GUI_MEMBER(f32, SizeY, 1.0f)

 protected:
  bool IsPlacementValid() const override;

 private:
  cGUIRVTextGroupNode* Group() const;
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
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Rv::Fp::Scene& scene) override;
  void SetVisibility(bool visible) override { SetNodesVisibility(visible); }

  void SetFont(const Rv::PureString& name);
  s32 GetFontIndex() const { return m_FontIndex; }
  Rv::Fp::Transformable_MaxRectangle* GetRectangle() const { return m_Bound; }
  bool IsWorldMatrixValid() const { return m_Valid; }

  GUI_MEMBER(Name, Rectangle)
  GUI_MEMBER(s8, MaterialIndex, 0)

 private:
  cGUIRVMovieNode* m_Parent = nullptr;
  s32 m_FontIndex = 0;
  Rv::Fp::Transformable_MaxRectangle* m_Bound = nullptr;
  bool m_Valid = false;
};
