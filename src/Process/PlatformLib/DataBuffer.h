#pragma once
// DataBuffer: a reference-counted, pooled byte buffer of the online layer,
// with big-endian integers and strings of one length byte. It is not the
// engine's data buffer: it grows, and it has no positions of its own;
// every read and write takes an int& position and advances it.
//
//   PlatformLib::RCOReference<PlatformLib::DataBuffer> b(new PlatformLib::DataBuffer(0));
//   int pos = 0;
//   b->WriteUInt32(pos, 7);          // 00 00 00 07, pos 4
//   b->WriteRvString1L(pos, "abc");  // 03 61 62 63, pos 8
//
// Storage is owned by the buffer (released by Set, Clear, growth and the
// destructor) or, after SetView, belongs to someone else: the buffer then
// only looks at it, and growing moves it to storage of its own.
//
// Writes grow the capacity by doubling (from 1 when empty). Reads never move
// the position past the length: a short read yields the bytes that are
// there, the missing ones count as zero, and the position advances by the
// bytes taken. Negative positions and counts read and write nothing.
#include "Process/PlatformLib/ReferenceCounting.h"

#include "Engine/ObjectPool.h"

#include "rv/PureString.h"

namespace PlatformLib {

class DataBuffer : public ReferenceCountedObject, public PooledObject<DataBuffer> {
 public:
  using PooledObject<DataBuffer>::operator new;
  using PooledObject<DataBuffer>::operator delete;

  // size bytes of owned storage (contents undefined); length = capacity =
  // size. Size 0 gives no storage.
  explicit DataBuffer(int size = 0);
  ~DataBuffer() override;
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // Takes ownership of data (allocated with new[]); length = capacity = n.
  void Set(char* data, int n);
  // Looks at storage owned elsewhere, which must outlive the view.
  void SetView(char* data, int length, int capacity);
  // No data, length and capacity 0; owned storage is released, viewed
  // storage left to its owner. Detach is the name the owners of viewed
  // storage use.
  void Clear();
  void Detach() { Clear(); }
  // New owned storage of n bytes with the bytes in use copied (the length
  // is cut to n).
  void Resize(int n);
  // Grows the capacity, doubling from its current value (1 when 0), until
  // it holds needed bytes.
  void CheckSize(int needed);
  // The length, kept within 0 and the capacity.
  void SetLength(int n);

  char* GetData() { return m_Data; }
  const char* GetData() const { return m_Data; }
  int GetLength() const { return m_Length; }
  int GetCapacity() const { return m_Capacity; }
  bool OwnsData() const { return m_Owned; }

  // Each write stores at pos, grows the buffer to pos + its width, raises
  // the length to at least that and advances pos. Integers are big-endian.
  // The source of Write may lie in this buffer's own storage.
  void Write(int& pos, int n, const char* src);
  void WriteUInt8(int& pos, unsigned char v);
  void WriteUInt16(int& pos, unsigned short v);
  void WriteUInt32(int& pos, unsigned int v);
  void WriteUInt64(int& pos, unsigned long long v);
  // One length byte, then the bytes. A null or empty string writes the
  // byte 0; a longer string than 255 bytes is cut to 255 or fewer so that
  // no UTF-8 sequence is split.
  void WriteRvString1L(int& pos, const Rv::PureString& s);

  // Copies up to n bytes (as many as there are) and returns the count.
  int Read(int& pos, int n, char* dst) const;
  // 0 when no byte is left.
  signed char ReadInt8(int& pos) const;
  unsigned char ReadUInt8(int& pos) const;
  unsigned short ReadUInt16(int& pos) const;
  unsigned int ReadUInt32(int& pos) const;
  unsigned long long ReadUInt64(int& pos) const;
  // A view of the next L bytes, L being the length byte, cut at the end of
  // the buffer; empty when no byte is left. Valid while the storage is.
  Rv::PureString ReadRvString1L(int& pos) const;

 private:
  // Bytes readable at pos, at most n (0 for a position outside the buffer).
  int Available(int pos, int n) const;
  // Makes room for [pos, pos + n); false (nothing to write) when the range
  // is not a valid one.
  bool Reserve(int pos, int n);
  void WriteBigEndian(int& pos, unsigned long long v, int width);
  unsigned long long ReadBigEndian(int& pos, int width) const;
  void Replace(char* data, int capacity);

  char* m_Data = nullptr;
  int m_Length = 0;
  int m_Capacity = 0;
  bool m_Owned = false;
};

}  // namespace PlatformLib
