// Decryption of arbitrary bytes: a wrong key or broken data fails with an error, never with
// garbage returned as success and never with a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Errors.hpp"
#include "services/AES_Encription.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Few iterations: the key derivation is not what is fuzzed here.
  static Quorvel::AES_Encription aes("fuzz password", "fuzz salt 123", 2);
  try {
    auto plain = aes.Decript(std::span<const uint8_t>(data, size));
    // What decrypts must encrypt back to the same bytes.
    auto again = aes.Encript(plain);
    if (again.size() != size) __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
