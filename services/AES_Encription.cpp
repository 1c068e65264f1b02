/*
 * Encript and Decript follow the same path: CreateRijndael checks the settings and derives key and
 * IV, then one OpenSSL update and one final call process the whole buffer. Both directions must be
 * given the same password, salt and iteration count to arrive at the same key and IV. Failures
 * leave as exceptions, and the local objects free the context and wipe the keys on that way out
 * too.
 */
#include "services/AES_Encription.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace Quorvel {

namespace {
struct CtxDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

constexpr size_t kMinSaltBytes = 8; // RFC 2898 recommends at least 64 bits of salt
} // namespace

AES_Encription::AES_Encription(std::string password, std::string salt, int32_t iterationCount)
    : Password(std::move(password)), Salt(std::move(salt)), IterationCount(iterationCount) {}

// OPENSSL_cleanse is used because a plain memset just before the memory is released may be
// optimised away.
AES_Encription::~AES_Encription() { OPENSSL_cleanse(Password.data(), Password.size()); }

AES_Encription::Rijndael::~Rijndael() {
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(iv, sizeof iv);
}

// Checks the settings here rather than in the constructor, so a bad salt or count is reported
// before any complaint about the data.
void AES_Encription::CreateRijndael(Rijndael& out) const {
  // The salt is used as its UTF-8 bytes, which is how std::string already holds it.
  if (Salt.size() < kMinSaltBytes)
    throw eng::ArgumentError("AES_Encription: the salt must be at least 8 bytes long (it is " +
                             std::to_string(Salt.size()) + ")");
  if (IterationCount <= 0)
    throw eng::ArgumentError("AES_Encription: the iteration count must be positive (it is " +
                             std::to_string(IterationCount) + ")");
  // One derivation yields both halves: 16 bytes of key followed by 16 of IV.
  uint8_t material[32];
  if (PKCS5_PBKDF2_HMAC_SHA1(Password.data(), static_cast<int>(Password.size()),
                             reinterpret_cast<const unsigned char*>(Salt.data()), static_cast<int>(Salt.size()),
                             IterationCount, sizeof material, material) != 1) {
    OPENSSL_cleanse(material, sizeof material);
    throw CryptographicError("AES_Encription: key derivation failed");
  }
  std::copy(material, material + 16, out.key);
  std::copy(material + 16, material + 32, out.iv);
  OPENSSL_cleanse(material, sizeof material);
}

std::vector<uint8_t> AES_Encription::Encript(std::span<const uint8_t> data) const {
  Rijndael r;
  CreateRijndael(r);
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, r.key, r.iv) != 1)
    throw CryptographicError("AES_Encription: could not set up the cipher");
  // OpenSSL takes lengths as int, so the size must fit one with room left for padding.
  if (data.size() > static_cast<size_t>(INT32_MAX) - 32)
    throw eng::ArgumentError("AES_Encription: data too large (" + std::to_string(data.size()) + " bytes)");
  // Padding adds 1 to 16 bytes, so 0 bytes need 16, 5 need 16 and 16 need 32.
  std::vector<uint8_t> out(data.size() / 16 * 16 + 16);
  int n = 0, tail = 0;
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &tail) != 1)
    throw CryptographicError("AES_Encription: encryption failed");
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

std::vector<uint8_t> AES_Encription::Decript(std::span<const uint8_t> data) const {
  Rijndael r;
  CreateRijndael(r);
  // Padding makes even an empty message 16 bytes long, so an empty input cannot be a ciphertext.
  if (data.empty() || data.size() % 16 != 0)
    throw CryptographicError("AES_Encription: the data length (" + std::to_string(data.size()) +
                             " bytes) is not a positive multiple of 16");
  if (data.size() > static_cast<size_t>(INT32_MAX) - 32)
    throw eng::ArgumentError("AES_Encription: data too large (" + std::to_string(data.size()) + " bytes)");
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, r.key, r.iv) != 1)
    throw CryptographicError("AES_Encription: could not set up the cipher");
  // OpenSSL asks for one spare block beyond the input length when decrypting.
  std::vector<uint8_t> out(data.size() + 16);
  int n = 0, tail = 0;
  // The update holds back the last block until the final call has checked its padding: for a
  // 20-byte message, n is 16 and tail is 4.
  bool ok = EVP_DecryptUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size())) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &tail) == 1;
  if (!ok) {
    // The update may already have written decrypted blocks before the failure showed.
    OPENSSL_cleanse(out.data(), out.size());
    throw CryptographicError("AES_Encription: decryption failed (wrong password, salt or iteration count, "
                             "or damaged data)");
  }
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

} // namespace Quorvel
