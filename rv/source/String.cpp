#include "rv/String.h"

#include "rv/ArrayOutputStream.h"
#include "rv/CompoundArray.h"

#include <cstring>

namespace Rv {

namespace {

char* newBlock(s32 length) { return new char[length > 0 ? static_cast<std::size_t>(length) : 0]; }

}  // namespace

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    free();
    m_data = other.m_data;
    m_length = other.m_length;
    other.m_data = nullptr;
    other.m_length = 0;
  }
  return *this;
}

void String::set(const char* text, s32 length) {
  if (!text) {
    free();
    return;
  }
  if (length < 0) length = 0;
  char* block = newBlock(length);
  if (length > 0) std::memcpy(block, text, static_cast<std::size_t>(length));
  free();
  m_data = block;
  m_length = length;
}

void String::allocate(s32 length) {
  if (length < 0) length = 0;
  char* block = newBlock(length);
  free();
  m_data = block;
  m_length = length;
}

String& String::operator+=(const PureString& view) {
  if (view.length() <= 0) return *this;
  const s32 total = m_length + view.length();
  char* block = newBlock(total);
  if (m_length > 0) std::memcpy(block, m_data, static_cast<std::size_t>(m_length));
  std::memcpy(block + m_length, view.data(), static_cast<std::size_t>(view.length()));
  free();
  m_data = block;
  m_length = total;
  return *this;
}

void String::formatArray(const PureString& pattern, s32 count, const FormatParameter* parameters) {
  CompoundArray<> text;
  ArrayOutputStream<CompoundArray<>> out(text);
  print(out, pattern, count, parameters);
  allocate(text.position());
  text.copyTo(writableData());
}

void String::free() {
  delete[] m_data;
  m_data = nullptr;
  m_length = 0;
}

char* String::release() {
  char* block = writableData();
  m_data = nullptr;
  m_length = 0;
  return block;
}

}  // namespace Rv
