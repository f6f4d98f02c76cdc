#pragma once
// AES-128 (FIPS 197) on single 16-byte blocks. Block and key bytes are in
// the standard order: byte i is state row i mod 4, column i / 4. There is
// no mode of operation here; chaining, padding and keys are the caller's.

namespace Rv {

// The key expansion: eleven 16-byte round keys.
void aes128CalculateCryptKey(const unsigned char key[16], unsigned char roundKeys[176]);

// Encrypts one block in place (ten rounds).
void aes128CryptWithCryptKey(unsigned char block[16], const unsigned char roundKeys[176]);

// The schedule of the equivalent inverse cipher: the encryption round keys in
// reverse order, with the inverse mix-columns step applied to keys 1 to 9.
void aes128CalculateDecryptKey(const unsigned char key[16], unsigned char decryptKeys[176]);

// Decrypts one block in place with that schedule.
void aes128DecryptWithDecryptKey(unsigned char block[16], const unsigned char decryptKeys[176]);

}  // namespace Rv
