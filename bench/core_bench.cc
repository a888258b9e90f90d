// The core through its interface: engine creation and queries, the
// signed-configuration check (a configuration of a few kilobytes and a large
// one, verified end to end, and the early refusals) and the conversion of the
// built-in list. The key pair
// is made at start-up; it signs nothing outside this program.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <cstdlib>
#include <string>

#include "core/src/security.h"
#include "tirn_core.h"

namespace {

struct Signed {
  tirn::security::ConfigSigner signer;
  std::string payload;
  std::string signature;
};

std::string to_base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A configuration of `posters` entries, signed with a fresh key.
Signed make_signed(int posters) {
  if (sodium_init() < 0) std::abort();
  Signed made;
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
  crypto_sign_keypair(made.signer.public_key.data(), secret.data());
  made.signer.prefix = {'B', 'E', 'N', 'C', 'H'};
  std::string config = R"({"posters":[)";
  for (int i = 0; i < posters; ++i) {
    if (i) config += ',';
    config += R"({"id":"poster-)" + std::to_string(i) +
              R"(","image":"https://cdn.example.org/posters/)" + std::to_string(i) +
              R"(.jpg","title":"Poster","link":"tirn://open/youtube"})";
  }
  config += R"(],"maintenance":{"enabled":false}})";
  made.payload = to_base64(config);
  std::string message(made.signer.prefix_text());
  message += made.payload;
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       secret.data());
  made.signature =
      to_base64(std::string(reinterpret_cast<const char*>(signature.data()), signature.size()));
  return made;
}

void BM_VerifySignedConfig(benchmark::State& state) {
  const Signed s = make_signed(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string verdict =
        tirn::security::verify_signed_config(s.payload, s.signature, s.signer);
    benchmark::DoNotOptimize(verdict);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(s.payload.size()));
}
BENCHMARK(BM_VerifySignedConfig)->Arg(20)->Arg(2000);

// Through the exported function, which trusts the build's key: a signature
// by another key is refused after the full Ed25519 check.
void BM_TirnVerifyConfigJsonRefused(benchmark::State& state) {
  const Signed s = make_signed(20);
  for (auto _ : state) {
    char* verdict = tirn_verify_config_json(s.payload.c_str(), s.signature.c_str());
    benchmark::DoNotOptimize(verdict);
    tirn_string_free(verdict);
  }
}
BENCHMARK(BM_TirnVerifyConfigJsonRefused);

void BM_BadSignatureText(benchmark::State& state) {
  const Signed s = make_signed(20);
  for (auto _ : state) {
    char* verdict = tirn_verify_config_json(s.payload.c_str(), "not base64!");
    benchmark::DoNotOptimize(verdict);
    tirn_string_free(verdict);
  }
}
BENCHMARK(BM_BadSignatureText);

// Engine work through the interface, as the application's bridge does it:
// one engine from the built-in list, then per-page and per-host questions.
void BM_TirnEngineNew(benchmark::State& state) {
  for (auto _ : state) {
    TirnEngineHandle* engine = tirn_engine_new(nullptr);
    benchmark::DoNotOptimize(engine);
    tirn_engine_free(engine);
  }
}
BENCHMARK(BM_TirnEngineNew)->Unit(benchmark::kMillisecond);

void BM_TirnCosmeticResources(benchmark::State& state) {
  TirnEngineHandle* engine = tirn_engine_new(nullptr);
  const char* pages[] = {"https://m.youtube.com/watch?v=dQw4w9WgXcQ", "https://x.com/home",
                         "https://www.reddit.com/r/all/", "https://news.example.org/story"};
  std::size_t i = 0;
  for (auto _ : state) {
    char* json = tirn_cosmetic_resources(engine, pages[i++ % 4]);
    benchmark::DoNotOptimize(json);
    tirn_string_free(json);
  }
  tirn_engine_free(engine);
}
BENCHMARK(BM_TirnCosmeticResources);

void BM_TirnShouldBlockDnsDomain(benchmark::State& state) {
  TirnEngineHandle* engine = tirn_engine_new(nullptr);
  const char* hosts[] = {"doubleclick.net", "www.youtube.com.", "pagead2.googlesyndication.com",
                         "cdn.example.org"};
  std::size_t i = 0;
  for (auto _ : state) {
    bool blocked = tirn_should_block_dns_domain(engine, hosts[i++ % 4]);
    benchmark::DoNotOptimize(blocked);
  }
  tirn_engine_free(engine);
}
BENCHMARK(BM_TirnShouldBlockDnsDomain);

// The conversion the application asks for once: the built-in list into
// content-rule JSON, copy of the list included.
void BM_ConvertBuiltinList(benchmark::State& state) {
  for (auto _ : state) {
    char* rules = tirn_convert_to_ios_content_blocking(nullptr);
    benchmark::DoNotOptimize(rules);
    tirn_string_free(rules);
  }
}
BENCHMARK(BM_ConvertBuiltinList)->Unit(benchmark::kMillisecond);

}  // namespace
