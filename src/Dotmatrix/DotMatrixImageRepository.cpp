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
  for (s32 i = head; i >= 0; i = m_nodes[i].next) {
    const Node& node = m_nodes[i];
    if (node.hash == hash && node.length == length && std::memcmp(node.bytes, bytes, std::size_t(length)) == 0)
      return node.bytes;
  }
  m_stored += length;
  Node node;
  node.hash = hash;
  node.bytes = new u8[std::size_t(length)];
  node.length = length;
  node.next = head;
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
}
