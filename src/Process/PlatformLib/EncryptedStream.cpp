/*
 * Runs AES-128 in place over the caller's bytes, using separate round keys for each direction that
 * Create derives from one key.
 */
#include "Process/PlatformLib/EncryptedStream.h"

#include "rv/Aes128.h"

namespace PlatformLib {

EncryptedStream::EncryptedStream(const unsigned char* key) { Create(key); }

void EncryptedStream::Create(const unsigned char* key) {
  if (!key) return;
  Rv::aes128CalculateCryptKey(key, m_CryptKey);
  Rv::aes128CalculateDecryptKey(key, m_DecryptKey);
  m_Created = true;
}

bool EncryptedStream::EncryptBlock(char* data, int len) {
  if (!m_Created) return false;
  // Stops before an incomplete block: with 40 bytes, blocks start at 0 and 16, and bytes 32 to 39
  // stay unchanged.
  for (int at = 0; at + 16 <= len; at += 16) {
    Rv::aes128CryptWithCryptKey(reinterpret_cast<unsigned char*>(data + at), m_CryptKey);
  }
  return true;
}

bool EncryptedStream::DecryptBlock(char* data, int len) {
  if (!m_Created) return false;
  for (int at = 0; at + 16 <= len; at += 16) {
    Rv::aes128DecryptWithDecryptKey(reinterpret_cast<unsigned char*>(data + at), m_DecryptKey);
  }
  return true;
}

}  // namespace PlatformLib
