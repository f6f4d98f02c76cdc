#pragma once
// Rv::OwnedText<Unit, View>: what the owned strings (Rv::String, 8-bit
// units; Rv::Ucs2, UCS-2 units) share, written once over the code unit. The
// heap block holds exactly length units (no terminator, no spare
// capacity); the null string owns nothing, the empty string owns a block of
// 0 units.
#include "rv/Types.h"

#include <cstring>

namespace Rv {

template <class Unit, class View>
class OwnedText : public View {
 public:
  OwnedText() = default;
  OwnedText(const OwnedText& other) : View() { set(other.data(), other.length()); }
  OwnedText(OwnedText&& other) noexcept : View(other.m_data, other.m_length) {
    other.m_data = nullptr;
    other.m_length = 0;
  }
  ~OwnedText() { free(); }

  OwnedText& operator=(const OwnedText& other) {
    set(other.data(), other.length());
    return *this;
  }
  OwnedText& operator=(OwnedText&& other) noexcept {
    if (this != &other) {
      free();
      this->m_data = other.m_data;
      this->m_length = other.m_length;
      other.m_data = nullptr;
      other.m_length = 0;
    }
    return *this;
  }

  // Replaces the content by a copy of the units (which may lie inside this
  // string); a null source gives the null string.
  void set(const Unit* units, s32 count) {
    if (!units) {
      free();
      return;
    }
    if (count < 0) count = 0;
    Unit* block = newBlock(count);
    if (count > 0) std::memcpy(block, units, sizeof(Unit) * static_cast<std::size_t>(count));
    adopt(block, count);
  }
  void set(const View& view) { set(view.data(), view.length()); }

  // Replaces the content by count uninitialised units.
  void allocate(s32 count) {
    if (count < 0) count = 0;
    adopt(newBlock(count), count);
  }

  Unit* writableData() { return const_cast<Unit*>(this->m_data); }

  // Frees the block: the null string.
  void free() {
    delete[] this->m_data;
    this->m_data = nullptr;
    this->m_length = 0;
  }

  // Hands the block over to the caller (who frees it with delete[]) and
  // leaves the null string.
  Unit* release() {
    Unit* block = writableData();
    this->m_data = nullptr;
    this->m_length = 0;
    return block;
  }

 protected:
  static Unit* newBlock(s32 count) { return new Unit[count > 0 ? static_cast<std::size_t>(count) : 0]; }
  // Frees the old block and takes block, of count units, in its place.
  void adopt(Unit* block, s32 count) {
    free();
    this->m_data = block;
    this->m_length = count;
  }
};

}  // namespace Rv
