#pragma once
// VTHash: a SHA-256 fingerprint, fed incrementally. The engine's three state
// hashes (VTEngine::GetEngineHash, GetInstanceHash, GetSaveGameHash) and the
// schema digests of the settings storage are VTHashes.
//
// The value is the eight digest words of everything added so far, as
// Rv::Sha256::getValue gives them; a hash to which nothing was ever added
// keeps eight zero words (not the digest of the empty message). Stored, the
// value is its eight words each in little-endian byte order (32 bytes).
//
// A hash read from a buffer (Read) is read-only: later Adds change nothing.
#include "rv/PureString.h"
#include "rv/Sha256.h"
#include "rv/Types.h"

class DataBufferIOHandler;

class VTHash {
 public:
  static constexpr s32 kWords = 8;
  static constexpr s32 kBytes = 32;

  VTHash() = default;

  // Feeds the bytes (unless read-only). Adding 0 bytes still makes the
  // value the digest of what was added so far.
  void Add(const char* bytes, int n);
  void Add(const Rv::PureString& text) { Add(text.data(), text.length()); }
  // The low 16 bits of a number, little-endian.
  void AddU16(u32 value);

  // Marks the hash read-only and reads 32 bytes from the cursor into the
  // value (missing bytes, when the buffer ends first, read as zero).
  void Read(DataBufferIOHandler& in);
  // Writes the 32 bytes of the value.
  void Write(DataBufferIOHandler& out) const;
  // The 32 bytes of the value.
  void GetBytes(u8 out[kBytes]) const;

  // The eight words, in order, compared as unsigned numbers: 1, -1 or 0 at
  // the first difference.
  static s32 Compare(const VTHash& a, const VTHash& b);

  const u32* GetValue() const;
  bool IsReadOnly() const { return m_readOnly; }

 private:
  void Refresh() const;

  bool m_readOnly = false;
  // Something was added since the value was last brought up to date.
  mutable bool m_stale = false;
  mutable u32 m_value[kWords] = {};
  Rv::Sha256 m_sha;
};
