#pragma once
// EncryptedStream: AES-128 over a stream of whole 16-byte blocks, each
// enciphered on its own with the same key (no chaining, no initialisation
// vector). A tail shorter than a block is left as it is; callers pad.
namespace PlatformLib {

class EncryptedStream {
 public:
  EncryptedStream() = default;
  // Create(key).
  explicit EncryptedStream(const unsigned char* key);

  // The round keys of the 16 key bytes; a null key does nothing.
  void Create(const unsigned char* key);
  bool IsCreated() const { return m_Created; }

  // In place, block by block; false when no key was given.
  bool EncryptBlock(char* data, int len);
  bool DecryptBlock(char* data, int len);

 private:
  unsigned char m_CryptKey[176] = {};
  unsigned char m_DecryptKey[176] = {};
  bool m_Created = false;
};

}  // namespace PlatformLib
