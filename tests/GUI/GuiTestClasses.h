#pragma once
// Small reflective classes of the GUI tests: a node with one member of
// every property kind, a three-level tree below it with an interface part,
// and a layer that records its life cycle. Registered under test names
// only (cTest...).
#include "GUI/GUILayer.h"
#include "GUI/RTISystem/ClassRTI.h"
#include "GUI/RTISystem/ConfigSerializer.h"

#include "rv/DynamicArray.h"
#include "rv/String.h"
#include "rv/Types.h"
#include "support/GuiQuietLayer.h"

#include <string>

namespace guitest {

// An interface tree: cTestTouchable below cTestInput.
class cTestInput {
  GUI_ABSTRACT_ROOT_CLASS(cTestInput)

 public:
  virtual ~cTestInput() = default;
  virtual int Id() const { return 1; }
};

class cTestTouchable : public cTestInput {
  GUI_ABSTRACT_CLASS(cTestTouchable, cTestInput)

 public:
  int Id() const override { return 2; }
};

// A family descriptor that hands unknown entries to the node.
class tTestNodeClassRTI : public tClassRTI {
 public:
  using tClassRTI::tClassRTI;
  void SerializeCustom(cObjectPtr object, const Rv::ConfigNode& node, cConfigSerializer*) override;
};

class cTestNode {
  GUI_FAMILY_ROOT_CLASS(cTestNode, tTestNodeClassRTI)

 public:
  virtual ~cTestNode();
  // Entries without a property, "name=value", as they arrived.
  virtual void Custom(const Rv::ConfigNode& node);
  void SetSetter(s32 value) { m_SetterCalls += std::to_string(value) + ";"; }

  GUI_MEMBER(s32, Value, 0)
  GUI_MEMBER(u32, Bits, 0)
  GUI_MEMBER(s16, Short, 0)
  GUI_MEMBER(s8, Char, 0)
  GUI_MEMBER(bool, Flag, false)
  GUI_MEMBER(f32, Scale, 1.0f)
  GUI_MEMBER(s64, Big, 0)
  GUI_MEMBER(Rv::String, Text)
  GUI_MEMBER(cTestNode*, Link, nullptr)
  GUI_MEMBER(cTestNode*, Peer, nullptr)
  Rv::DynamicArray<cTestNode*> m_Items;
  Rv::DynamicArray<cTestInput*> m_Inputs;
  Rv::DynamicArray<Rv::String> m_Tags;
  std::string m_Custom;
  std::string m_SetterCalls;
};

class cTestMid : public cTestNode {
  GUI_CLASS(cTestMid, cTestNode)

 public:
  GUI_MEMBER(s32, Value, 100)  // shadowed by the parent's "Value"
  GUI_MEMBER(s32, Depth, 0)
};

class cTestLeaf : public cTestMid, public cTestTouchable {
  GUI_CLASS(cTestLeaf, cTestMid)

 public:
  int Id() const override { return 3; }
};

// Interfaces registered in an order that makes the second replace the
// first: cTestTouchable descends from cTestInput.
class cTestConflict : public cTestNode, public cTestTouchable {
  GUI_CLASS(cTestConflict, cTestNode)
};

class cTestLayer : public rvtest::GuiQuietLayer {
  GUI_CLASS(cTestLayer, rvtest::GuiQuietLayer)

 public:
  void SerializeCustom(const Rv::ConfigNode& node, cConfigSerializer*) override;

  std::string m_Custom;
};

// One line per object of the serializer's last run, in creation order:
// "path class field=value ..." with the fields that differ from a new
// object's, references as the target's path.
std::string DumpObjects(const cConfigSerializer& serializer);

}  // namespace guitest
