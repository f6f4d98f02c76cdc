#pragma once
// The leaves that bind one scene node or material of the nearest model
// node's model: space owners (any scene node, "SpaceName"), material
// nodes ("Material"), planes ("Plane", with a default texture and one set
// by code) and dummy links ("DummyName", an anchor that drives another
// scene node or node). Declared here with their kinds, initial flags and
// properties so that movie configurations can name them; for now they take
// part in the tree as plain leaves (shown flag, visible flag, parent) and
// bind nothing yet.
#include "GUI/GUIRVMovieNode.h"

class cGUIRVSpaceOwnerNode : public cGUIRVLeafNode {
  GUI_CLASS(cGUIRVSpaceOwnerNode, cGUIRVMovieNode)

 public:
  cGUIRVSpaceOwnerNode() : cGUIRVLeafNode(KIND_SPACE_OWNER, FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }

  GUI_MEMBER(Name, SpaceName)
  GUI_MEMBER(s32, RenderPriority, -1)
  GUI_MEMBER(bool, Hidden, false)
};

class cGUIRVMaterialNode : public cGUIRVLeafNode {
  GUI_CLASS(cGUIRVMaterialNode, cGUIRVMovieNode)

 public:
  cGUIRVMaterialNode() : cGUIRVLeafNode(KIND_MATERIAL, FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }

  GUI_MEMBER(s32, Color, -1)
  GUI_MEMBER(s32, RenderPriority, -1)
  GUI_MEMBER(Name, Material)
};

class cGUIRVPlaneNode : public cGUIRVLeafNode {
  GUI_CLASS(cGUIRVPlaneNode, cGUIRVMovieNode)

 public:
  cGUIRVPlaneNode() : cGUIRVLeafNode(KIND_PLANE, FLAG_PROCESSED | FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }

  GUI_MEMBER(Name, Plane)
  GUI_MEMBER(Name, DefaultTextureName)
  GUI_MEMBER(s32, RenderPriority, -1)
  GUI_MEMBER(bool, Hidden, false)
};

class cGUIDummyLinkNode : public cGUIRVLeafNode {
  GUI_CLASS(cGUIDummyLinkNode, cGUIRVMovieNode)

 public:
  cGUIDummyLinkNode() : cGUIRVLeafNode(KIND_DUMMY_LINK, FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }

  GUI_MEMBER(Name, DummyName)
};
