/*
 * Walks, links and destroys the nodes of the two intrusive lists, whose links live in the nodes
 * themselves, so no call here allocates.
 */
#include "Dotmatrix/DmxLists.h"

void DmxSafeDump::liquidateNodes() {
  Node* node = m_head;
  m_head = nullptr;
  while (node) {
    // Read before the delete, since the link dies with the node.
    Node* next = node->m_next;
    delete node;
    node = next;
  }
}

s32 DmxSafeDump::count() const {
  s32 n = 0;
  for (const Node* node = m_head; node; node = node->m_next) ++n;
  return n;
}

void DmxProcessDump::addNode(Node* node) {
  node->m_previous = nullptr;
  node->m_next = m_head;
  if (m_head) m_head->m_previous = node;
  m_head = node;
}

void DmxProcessDump::remNode(Node* node) {
  if (node->m_previous) {
    // A node without a predecessor is either the head or on no list; the head test keeps an
    // unlinked node from emptying the list.
    node->m_previous->m_next = node->m_next;
  } else if (m_head == node) {
    m_head = node->m_next;
  }
  if (node->m_next) node->m_next->m_previous = node->m_previous;
  node->m_previous = nullptr;
  node->m_next = nullptr;
}

void DmxProcessDump::liquidateNodes() {
  Node* node = m_head;
  m_head = nullptr;
  while (node) {
    Node* next = node->m_next;
    delete node;
    node = next;
  }
}

bool DmxProcessDump::contains(const Node* node) const {
  for (const Node* n = m_head; n; n = n->m_next) {
    if (n == node) return true;
  }
  return false;
}

s32 DmxProcessDump::count() const {
  s32 n = 0;
  for (const Node* node = m_head; node; node = node->m_next) ++n;
  return n;
}
