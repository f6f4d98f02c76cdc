/*
 * Keeps one copy of each distinct block of dot data, with a bit mask of the owners that hold it.
 * add marks blocks with the owner set by the latest claim, so a claim has to come before the
 * loading it is meant to cover. Bucket chains link nodes by index, so release, which closes gaps
 * in the node array, has to chain them all again. The bytes themselves stay where they are, and
 * pointers to kept blocks remain valid.
 */
#include "Dotmatrix/DotMatrixImageRepository.h"

#include "rv/Hash.h"

#include <cstring>

DotMatrixImageRepository dotMatrixImageRepository;

DotMatrixImageRepository::DotMatrixImageRepository() {
  for (s32& head : m_buckets) head = -1;
}

const u8* DotMatrixImageRepository::add(const u8* bytes, s32 length) {
  if (length <= 0) return nullptr;
  const u32 hash = Rv::fastJenkinsHash(bytes, length);
  s32& head = m_buckets[hash & 0xFF];
  m_offered += length;
  const u32 owner = m_current == kNoOwner ? 0u : 1u << m_current;
  for (s32 i = head; i >= 0; i = m_nodes[i].next) {
    Node& node = m_nodes[i];
    // Different blocks can share a hash, so the bytes decide; comparing hash and length first
    // spares most of the memcmp calls.
    if (node.hash == hash && node.length == length && std::memcmp(node.bytes, bytes, std::size_t(length)) == 0) {
      node.owners |= owner;
      return node.bytes;
    }
  }
  m_stored += length;
  Node node;
  node.hash = hash;
  node.bytes = new u8[std::size_t(length)];
  node.length = length;
  node.next = head;
  node.owners = owner;
  std::memcpy(node.bytes, bytes, std::size_t(length));
  head = m_nodes.addI(node);
  return node.bytes;
}

void DotMatrixImageRepository::destroy() {
  for (Node& node : m_nodes) delete[] node.bytes;
  m_nodes.removeAll();
  for (s32& head : m_buckets) head = -1;
  m_offered = 0;
  m_stored = 0;
  m_claimed = 0;
  m_current = kNoOwner;
}

s32 DotMatrixImageRepository::claim() {
  for (s32 k = 0; k < kMaxOwners; ++k) {
    if (m_claimed & (1u << k)) continue;
    m_claimed |= 1u << k;
    m_current = k;
    return k;
  }
  return kNoOwner;
}

void DotMatrixImageRepository::release(s32 owner) {
  if (owner < 0 || owner >= kMaxOwners || !(m_claimed & (1u << owner))) return;
  const u32 bit = 1u << owner;
  m_claimed &= ~bit;
  if (m_current == owner) m_current = kNoOwner;
  // The blocks kept, in their order; the buckets are chained anew.
  s32 kept = 0;
  for (s32 i = 0; i < m_nodes.count(); ++i) {
    Node node = m_nodes[i];
    // With owners 0 and 1 the mask is 3: releasing owner 0 leaves 2 and the block stays, releasing
    // owner 1 then leaves 0 and frees it. A block that had no owner lacks the bit and is kept.
    if (node.owners & bit) {
      node.owners &= ~bit;
      if (node.owners == 0) {
        m_stored -= node.length;
        delete[] node.bytes;
        continue;
      }
    }
    m_nodes[kept++] = node;
  }
  m_nodes.resize(kept);
  for (s32& head : m_buckets) head = -1;
  for (s32 i = 0; i < m_nodes.count(); ++i) {
    s32& head = m_buckets[m_nodes[i].hash & 0xFF];
    m_nodes[i].next = head;
    head = i;
  }
}
