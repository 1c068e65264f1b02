/*
 * Exercises password-based AES encryption: output lengths, round trips, refused parameters, wrong
 * keys and damaged data. Key and IV both come from the password, salt and iteration count, so
 * equal inputs give equal output and nothing but the ciphertext has to be stored. Bad parameters
 * raise ArgumentError, while data that cannot be decrypted raises CryptographicError. The last
 * test compares the result with independent tools, which it starts through the shell, so python3
 * and openssl must be installed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "services/AES_Encription.hpp"
#include "tests/common/EngineFixture.hpp"

using Quorvel::AES_Encription;
using Quorvel::CryptographicError;

namespace {

// A repeatable pattern: 11, 48, 85 and so on, wrapping at 256 (index 7 gives 270, stored as 14).
// As 37 is odd, 256 bytes pass before a value repeats.
std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
  return v;
}

// Reads the bytes as unsigned, since a negative char would give a negative index into the digits.
// Byte 0xC3 becomes "c3".
std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Runs a shell command and returns its standard output (values travel in the environment).
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  // Putting the status in front of the output makes any comparison with the expected text fail and
  // show why.
  if (status != 0) out = "(exit " + std::to_string(status) + ") " + out;
  return out;
}

TEST(AesTest, OutputLengthsFollowPkcs7AndEveryLengthRoundTrips) {
  AES_Encription aes("password", "saltsalt", 10);
  struct Case {
    size_t in, out;
  } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {1000, 1008}};
  // The padding adds 1 to 16 bytes, so an input that already fills its blocks grows by a whole
  // one: 16 gives 32. For 1000 bytes, 8 are added to reach 63 blocks.
  for (auto c : cases) {
    SCOPED_TRACE(c.in);
    auto plain = Bytes(c.in);
    auto cipher = aes.Encript(plain);
    EXPECT_EQ(cipher.size(), c.out);
    EXPECT_EQ(aes.Decript(cipher), plain);
  }
}

TEST(AesTest, SaltsShorterThanEightUtf8BytesAndNonPositiveCountsAreRefused) {
  auto data = Bytes(5);
  // Constructor and call stand in one statement, so the test accepts the error from either of
  // them.
  EXPECT_THROW(AES_Encription("pw", "1234567", 10).Encript(data), eng::ArgumentError);
  // Sixteen bytes are one whole block, so the length of the data gives no reason of its own to
  // refuse it.
  EXPECT_THROW(AES_Encription("pw", "1234567", 10).Decript(Bytes(16)), eng::ArgumentError);
  // Each of these letters takes two bytes in UTF-8. Three letters make 6 bytes and fail, four make
  // 8 and pass, so the limit counts bytes and not characters.
  EXPECT_THROW(AES_Encription("pw", "\xC3\xA9\xC3\xA9\xC3\xA9", 10).Encript(data), eng::ArgumentError) << "6 bytes";
  EXPECT_NO_THROW(AES_Encription("pw", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 10).Encript(data)) << "8 bytes";
  EXPECT_NO_THROW(AES_Encription("pw", "12345678", 10).Encript(data));
  EXPECT_THROW(AES_Encription("pw", "12345678", 0).Encript(data), eng::ArgumentError);
  EXPECT_THROW(AES_Encription("pw", "12345678", -5).Decript(Bytes(16)), eng::ArgumentError);
}

// CBC with no MAC: a wrong key gives a random last block, whose padding is still valid about
// once in 256 tries. So a wrong key is an error almost always, and never the plaintext.
TEST(AesTest, WrongKeysNeverGiveThePlaintextAndAlmostAlwaysFailWithAnError) {
  auto plain = Bytes(40);
  auto cipher = AES_Encription("right password", "saltsalt", 100).Encript(plain);
  struct Kind {
    const char* what;
    // Builds a different wrong key for each try: the salts run from salt1000 to salt1199 and the
    // counts from 101 to 300.
    AES_Encription (*key)(int i);
  } kinds[] = {
      {"wrong password", [](int i) { return AES_Encription("wrong " + std::to_string(i), "saltsalt", 100); }},
      {"wrong salt", [](int i) { return AES_Encription("right password", "salt" + std::to_string(1000 + i), 100); }},
      {"wrong count", [](int i) { return AES_Encription("right password", "saltsalt", 101 + i); }},
  };
  constexpr int kTries = 200;
  for (auto& k : kinds) {
    SCOPED_TRACE(k.what);
    int errors = 0;
    for (int i = 0; i < kTries; ++i) {
      try {
        // A decryption that passes the padding check returns normally, and then its result must
        // differ from the plaintext. An exception of another type is not caught here and fails the
        // test.
        EXPECT_NE(k.key(i).Decript(cipher), plain) << "try " << i;
      } catch (const CryptographicError&) {
        ++errors;
      }
    }
    // Of 200 tries, fewer than one on average should pass by chance, and 8 are allowed. The inputs
    // are fixed, so the number is the same on each run.
    EXPECT_GE(errors, kTries - 8) << "about one in 256 should pass the padding check, not more";
  }
}

TEST(AesTest, DamagedDataFailsWithAnError) {
  auto cipher = AES_Encription("right password", "saltsalt", 100).Encript(Bytes(40));
  // The 40 bytes encrypt to 48. One byte less is no multiple of 16, and an empty input has no last
  // block to take the padding from.
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"truncated", std::vector<uint8_t>(cipher.begin(), cipher.end() - 1)},
      {"empty", {}},
  };
  for (auto& [what, data] : cases) {
    SCOPED_TRACE(what);
    EXPECT_THROW(AES_Encription("right password", "saltsalt", 100).Decript(data), CryptographicError);
  }
}

TEST(AesTest, OpensslAndPythonDecryptWhatWeEncrypt) {
  testing_support::TempDir dir;
  // Letters of two and three bytes and a space make sure that the key is derived from the UTF-8
  // bytes. They go to the tools as hex, which needs no shell quoting.
  const std::string password = "p\xC3\xA4sswort \xE2\x82\xAC"; // UTF-8: "pässwort €"
  const std::string salt = "s\xC3\xA1lt-of-9";
  const int iterations = 1000;
  std::string plain = "The quick brown fox jumps over the lazy dog, 0123456789.";
  auto cipher = AES_Encription(password, salt, iterations).Encript(std::vector<uint8_t>(plain.begin(), plain.end()));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before openssl reads it.
  std::ofstream(dir.path() / "c.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(cipher.data()), static_cast<std::streamsize>(cipher.size()));

  ::setenv("AES_PW", Hex(password).c_str(), 1);
  ::setenv("AES_SALT", Hex(salt).c_str(), 1);
  ::setenv("AES_ITER", std::to_string(iterations).c_str(), 1);
  // Derives 32 bytes in one run: the first 16 are the key and the other 16 the IV. Printing
  // without a line end keeps the result at exactly 64 digits.
  std::string material = RunCommand("python3 -c \"import hashlib, os; print(hashlib.pbkdf2_hmac('sha1', "
                                    "bytes.fromhex(os.environ['AES_PW']), bytes.fromhex(os.environ['AES_SALT']), "
                                    "int(os.environ['AES_ITER']), 32).hex(), end='')\"");
  // Stops here if python failed, because its error text would otherwise be cut up and used as key
  // and IV.
  ASSERT_EQ(material.size(), 64u) << material;
  ::setenv("AES_KEY", material.substr(0, 32).c_str(), 1);
  ::setenv("AES_IV", material.substr(32).c_str(), 1);
  // openssl removes the PKCS#7 padding itself, so its output should equal the original text byte
  // for byte.
  std::string decrypted = RunCommand("openssl enc -d -aes-128-cbc -K \"$AES_KEY\" -iv \"$AES_IV\" -in '" +
                                     (dir.path() / "c.bin").string() + "'");
  EXPECT_EQ(decrypted, plain);
}

} // namespace
