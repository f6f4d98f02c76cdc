/*
 * Keeps a window of offset and length on a counted parent buffer and works out the visible part
 * anew whenever the length or view is asked for.
 */
#include "Process/PlatformLib/SubBuffer.h"

#include <utility>

namespace PlatformLib {

SubBuffer::SubBuffer(RCOReference<DataBuffer> parent) {
  // The length is read first, because the move on the next line gives the parent away.
  const unsigned int length = parent ? static_cast<unsigned int>(parent->GetLength()) : 0;
  Set(std::move(parent), 0, length);
}

SubBuffer::SubBuffer(const SubBuffer& other)
    : m_Parent(other.m_Parent), m_Offset(other.m_Offset), m_Length(other.m_Length) {}

SubBuffer& SubBuffer::operator=(const SubBuffer& other) {
  if (this != &other) Set(other.m_Parent, other.m_Offset, other.m_Length);
  return *this;
}

SubBuffer::~SubBuffer() { m_View.Clear(); }

void SubBuffer::Set(RCOReference<DataBuffer> parent, unsigned int offset, unsigned int length) {
  m_Parent = std::move(parent);
  m_Offset = offset;
  m_Length = length;
  View();
}

int SubBuffer::GetLength() const {
  if (!m_Parent || !m_Parent->GetData()) return 0;
  const unsigned int parentLength = static_cast<unsigned int>(m_Parent->GetLength());
  if (m_Offset >= parentLength) return 0;
  const unsigned int left = parentLength - m_Offset;
  // With a parent of 10 bytes, offset 6 and length 8 give 4; an offset of 10 has already given 0.
  return static_cast<int>(m_Length < left ? m_Length : left);
}

DataBuffer& SubBuffer::View() {
  const int length = GetLength();
  char* data = length > 0 ? m_Parent->GetData() + m_Offset : nullptr;
  m_View.SetView(data, length, length);
  return m_View;
}

}  // namespace PlatformLib
