/*
 * Checks the AES-128 key schedules and the single-block encrypt and decrypt calls, first against
 * published vectors and then against the openssl command. A caller expands the 16-byte key into a
 * schedule for one direction, then passes that schedule with a block that is changed in place.
 * Encryption and decryption need different schedules, both made from the same key.
 */
#include "rv/Aes128.h"

#include "support/Command.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string bytes(const std::string& hex) { return rvtest::fromHex(hex); }

// Points into the string's own buffer, so the string must stay alive and unchanged while the
// pointer is used.
const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

// FIPS 197 appendix C.1 (and the key expansion of appendix A.1).
TEST(Aes128, Fips197Vectors) {
  std::string key = bytes("000102030405060708090a0b0c0d0e0f");
  std::string plain = bytes("00112233445566778899aabbccddeeff");
  // AES-128 uses 11 round keys of 16 bytes, which gives 176 bytes per schedule.
  unsigned char roundKeys[176], decryptKeys[176], block[16];

  Rv::aes128CalculateCryptKey(u(key), roundKeys);
  std::memcpy(block, plain.data(), 16);
  Rv::aes128CryptWithCryptKey(block, roundKeys);
  EXPECT_EQ(rvtest::toHex(block, 16), "69c4e0d86a7b0430d8cdb78070b4c55a");

  Rv::aes128CalculateDecryptKey(u(key), decryptKeys);
  // The block still holds the ciphertext from the step above, so this must give back the
  // plaintext.
  Rv::aes128DecryptWithDecryptKey(block, decryptKeys);
  EXPECT_EQ(rvtest::toHex(block, 16), rvtest::toHex(plain));

  // The inverse schedule starts with the last round key and ends with the key.
  EXPECT_EQ(std::memcmp(decryptKeys, roundKeys + 160, 16), 0);
  EXPECT_EQ(std::memcmp(decryptKeys + 160, roundKeys, 16), 0);

  std::string keyA1 = bytes("2b7e151628aed2a6abf7158809cf4f3c");
  Rv::aes128CalculateCryptKey(u(keyA1), roundKeys);
  // The first 16 bytes are the key itself, so offset 16 is the first derived round key and 160 the
  // last.
  EXPECT_EQ(rvtest::toHex(roundKeys + 16, 16), "a0fafe1788542cb123a339392a6c7605");
  EXPECT_EQ(rvtest::toHex(roundKeys + 160, 16), "d014f9a8c9ee2589e13f0cc8b6630ca6");
}

// Random keys and blocks against openssl's AES-128 in ECB mode without
// padding (each block enciphered on its own), and decrypted back.
TEST(Aes128, MatchesOpensslOnRandomBlocks) {
  std::string dir = rvtest::testTempDir();
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::string key = rvtest::randomBytes(16, seed);
    // 32 blocks per key; the seed offset keeps the plaintext from repeating the key's random
    // bytes.
    std::string plain = rvtest::randomBytes(16 * 32, 1000 + seed);
    std::string path = dir + "/plain" + std::to_string(seed) + ".bin";
    rvtest::writeFile(path, plain);
    std::string expected;
    ASSERT_EQ(rvtest::runCommand("openssl enc -aes-128-ecb -nopad -K " + rvtest::toHex(key) +
                                     " -in " + rvtest::shellQuote(path),
                                 expected),
              0);
    // Without padding the ciphertext is as long as the input, so blocks line up at the same
    // offsets.
    ASSERT_EQ(expected.size(), plain.size());

    unsigned char roundKeys[176], decryptKeys[176];
    Rv::aes128CalculateCryptKey(u(key), roundKeys);
    Rv::aes128CalculateDecryptKey(u(key), decryptKeys);
    for (std::size_t at = 0; at < plain.size(); at += 16) {
      unsigned char block[16];
      std::memcpy(block, plain.data() + at, 16);
      Rv::aes128CryptWithCryptKey(block, roundKeys);
      ASSERT_EQ(rvtest::toHex(block, 16), rvtest::toHex(expected.substr(at, 16)))
          << "key " << rvtest::toHex(key) << " block " << at / 16;
      Rv::aes128DecryptWithDecryptKey(block, decryptKeys);
      ASSERT_EQ(rvtest::toHex(block, 16), rvtest::toHex(plain.substr(at, 16)));
    }
  }
}
