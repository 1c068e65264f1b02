#pragma once
// AES-128-CBC with PKCS#7 padding; key and IV are the first 32 bytes of
// PBKDF2-HMAC-SHA1(password, salt, iterations): bytes 0..15 the key, 16..31 the IV. The output
// is what any standard implementation produces (openssl enc -aes-128-cbc -K .. -iv ..).
// The key material is derived anew on every call and wiped after use; nothing is logged.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Errors.hpp"

namespace Quorvel {

// Decryption failed: wrong password, salt or iteration count, or damaged data.
struct CryptographicError : eng::EngineError {
  using eng::EngineError::EngineError;
  const char* kind() const override { return "CryptographicError"; }
};

class AES_Encription {
public:
  // Accepts any values; Encript and Decript refuse a salt shorter than 8 UTF-8 bytes or an
  // iteration count below 1 (ArgumentError).
  AES_Encription(std::string password, std::string salt, int32_t iterationCount);
  ~AES_Encription();
  AES_Encription(const AES_Encription&) = delete;
  AES_Encription& operator=(const AES_Encription&) = delete;

  // The ciphertext: the input length rounded up to the next multiple of 16 (+16 when it already is one).
  std::vector<uint8_t> Encript(std::span<const uint8_t> data) const;
  // The plaintext; raises CryptographicError when the length or the padding does not check out.
  std::vector<uint8_t> Decript(std::span<const uint8_t> data) const;

private:
  struct Rijndael {
    uint8_t key[16];
    uint8_t iv[16];
    ~Rijndael();
  };
  void CreateRijndael(Rijndael& out) const;

  std::string Password;
  std::string Salt;
  int32_t IterationCount;
};

} // namespace Quorvel
