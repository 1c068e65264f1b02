// AES_Encription::Encript against the same work done with OpenSSL's PBKDF2 and EVP calls
// directly, on the same input in the same run. Compare each BM_Encript row with the BM_Direct
// row of the same arguments (size in bytes, PBKDF2 iterations).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "services/AES_Encription.hpp"

namespace {

// Times the toolkit's encryption and a direct OpenSSL sequence on equal input, password, salt and
// iteration counts. Both report bytes processed, and sharing one argument function keeps their
// rows comparable.
const std::string kPassword = "benchmark password";
const std::string kSalt = "benchmark salt";

std::vector<uint8_t> Input(size_t n) {
  std::vector<uint8_t> v(n);
  // Repeatable filler that starts 7, 138, 13; as 131 is odd, the pattern runs through all 256 byte
  // values before it repeats.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 131 + 7);
  return v;
}

void BM_Encript(benchmark::State& state) {
  auto data = Input(static_cast<size_t>(state.range(0)));
  Quorvel::AES_Encription aes(kPassword, kSalt, static_cast<int32_t>(state.range(1)));
  for (auto _ : state) {
    auto out = aes.Encript(data);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Direct(benchmark::State& state) {
  auto data = Input(static_cast<size_t>(state.range(0)));
  int iterations = static_cast<int>(state.range(1));
  for (auto _ : state) {
    unsigned char material[32];
    // Derives 32 bytes in one call: the first 16 become the AES-128 key, the last 16 the IV. SHA-1
    // yields 20 bytes per block, so this costs two full runs of the iteration count.
    PKCS5_PBKDF2_HMAC_SHA1(kPassword.data(), static_cast<int>(kPassword.size()),
                           reinterpret_cast<const unsigned char*>(kSalt.data()), static_cast<int>(kSalt.size()),
                           iterations, sizeof material, material);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, material, material + 16);
    // Padding adds 1 to 16 bytes, and a full block when the size is already a multiple of 16: 64
    // bytes become 80.
    std::vector<uint8_t> out(data.size() / 16 * 16 + 16);
    int n = 0, tail = 0;
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    // Writes the padded last block behind the n bytes already produced; n + tail is the final
    // length.
    EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + tail));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Args(benchmark::internal::Benchmark* b) {
  for (int64_t size : {int64_t{64}, int64_t{1} << 20})
    for (int64_t iterations : {1000, 10000}) b->Args({size, iterations});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Encript)->Apply(Args);
BENCHMARK(BM_Direct)->Apply(Args);

} // namespace

BENCHMARK_MAIN();
