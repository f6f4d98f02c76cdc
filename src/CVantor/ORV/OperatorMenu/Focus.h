#pragma once
// Focus: the value through which an operator-menu node hands itself to its
// child elements. A node's "Childs" signal carries {the node, 0}; a child
// that receives it in its slot "parent" attaches itself to that node.
// Signals and slots of type "Focus" pass it by reference; the routing
// objects (FocusRouting.h) pass it on unchanged.
#include "Engine/VTTypeWords.h"

#include "rv/Types.h"

// A node of the menu tree (not owned by the values that name it).
class GUIParent;

struct Focus {
  GUIParent* m_parent = nullptr;
  // 0 from every sender; the routing objects copy it, no receiver reads it.
  s32 m_reserved = 0;
};

template <>
struct VTValueType<Focus> {
  static constexpr const char* kName = "Focus";
};
// The word of the typed families' focus members ("CaseFOCUS").
template <>
struct VTTypeWord<Focus> {
  static constexpr const char* kWord = "FOCUS";
};
