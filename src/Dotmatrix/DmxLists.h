#pragma once
// The device's object lists.
//
// DmxSafeDump: a singly linked owner list; everything the dot-matrix device
// makes (displays, palettes, fonts, glyph images) is pushed onto one and
// destroyed with it.
//
// DmxProcessDump: a doubly linked list of processable nodes; the device
// keeps its movies on two of them (playing and stopped), each movie on
// exactly one. A node can be unlinked from anywhere in constant time, so a
// movie can move between the lists while the playing list is walked.
#include "rv/Types.h"

class DmxSafeDump {
 public:
  struct Node {
    Node() = default;
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    Node* m_next = nullptr;
  };

  DmxSafeDump() = default;
  ~DmxSafeDump() { liquidateNodes(); }
  DmxSafeDump(const DmxSafeDump&) = delete;
  DmxSafeDump& operator=(const DmxSafeDump&) = delete;

  // Pushes the node (made with new) at the head; the list owns it from now.
  void addNode(Node* node) {
    node->m_next = m_head;
    m_head = node;
  }
  // Destroys every node, head first, and leaves the list empty.
  void liquidateNodes();

  Node* head() const { return m_head; }
  s32 count() const;

 private:
  Node* m_head = nullptr;
};

class DmxProcessDump {
 public:
  struct Node {
    Node() = default;
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    Node* m_previous = nullptr;
    Node* m_next = nullptr;
  };

  DmxProcessDump() = default;
  ~DmxProcessDump() { liquidateNodes(); }
  DmxProcessDump(const DmxProcessDump&) = delete;
  DmxProcessDump& operator=(const DmxProcessDump&) = delete;

  // Pushes an unlinked node at the head.
  void addNode(Node* node);
  // Unlinks a node of this list and clears both its links.
  void remNode(Node* node);
  // Destroys every node (made with new) and leaves the list empty.
  void liquidateNodes();

  Node* head() const { return m_head; }
  bool contains(const Node* node) const;
  s32 count() const;

 private:
  Node* m_head = nullptr;
};

// A node that the device advances: its movies.
class DmxProcessable : public DmxProcessDump::Node {
 public:
  virtual void update(float dt) = 0;
};
