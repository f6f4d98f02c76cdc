#pragma once
// Animation nodes: a GUI animation ("File") played on a model ("Target",
// else the parent's own), optionally looping from Show ("AutoLoop",
// "ClipIndex"), its time scaled by "TimeCorrection". Declared here with
// its kind, initial flags and properties so that movie configurations can
// name it; for now it takes part in the tree as a plain leaf (shown flag,
// visible flag, parent) and plays nothing yet.
#include "GUI/GUIRVMovieNode.h"

class cGUIRVAnimNode : public cGUIRVLeafNode {
  GUI_CLASS(cGUIRVAnimNode, cGUIRVMovieNode)

 public:
  cGUIRVAnimNode() : cGUIRVLeafNode(KIND_ANIM, FLAG_PROCESSED | FLAG_VISIBLE) {}
  cGUIRVMovieNode* Clone(const cGUIRVMovieNode* parent) const override { return CloneLeaf(*this, parent); }

  GUI_MEMBER(Name, File)
  GUI_MEMBER(Name, Target)
  GUI_MEMBER(f32, TimeCorrection, 1.0f)
  GUI_MEMBER(bool, AutoLoop, false)
  GUI_MEMBER(s8, ClipIndex, -1)
};
