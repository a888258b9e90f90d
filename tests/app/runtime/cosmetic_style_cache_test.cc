#include "app/runtime/cosmetic_style_cache.h"

#include <gtest/gtest.h>

#include "tests/app/runtime/runtime_probes_support.h"

namespace tirn::runtime {
namespace {

TEST(CosmeticStyleScriptTest, HidesTheSelectorsThroughOneStyleElement) {
  EXPECT_EQ(cosmeticStyleScript({}), "");
  EXPECT_EQ(cosmeticStyleScript({".ad", "a[href^=\"/promo\"]"}),
            "(function() {\n"
            "  var sel = [\".ad\",\"a[href^=\\\"\\/promo\\\"]\"];\n"
            "  var s = document.getElementById('__tirn_dynamic_css__') || document.createElement('style');\n"
            "  s.id = '__tirn_dynamic_css__';\n"
            "  s.textContent = sel.join(', ') + ' { display: none !important; }';\n"
            "  (document.head || document.documentElement).appendChild(s);\n"
            "})();");
  // Text that is not UTF-8 cannot be written as JSON: nothing to run.
  EXPECT_EQ(cosmeticStyleScript({std::string("\xff\xfe")}), "");
}

TEST(CosmeticStyleCacheTest, KeysByLowercasedHost) {
  CosmeticStyleCache cache;
  EXPECT_FALSE(cache.cachedCosmeticJS("https://a.example/"));
  cache.storeCosmeticJS("script", "https://WWW.Example.com/one");
  EXPECT_EQ(cache.cachedCosmeticJS("https://www.example.com/two?x"), std::string("script"));
  // Nothing to hide is remembered, and is not "no entry".
  cache.storeCosmeticJS("", "https://plain.example/");
  EXPECT_EQ(cache.cachedCosmeticJS("https://plain.example/other"), std::string(""));
  // No host: neither looked up nor stored.
  cache.storeCosmeticJS("x", "about:blank");
  EXPECT_FALSE(cache.cachedCosmeticJS("about:blank"));
  EXPECT_FALSE(cache.cachedCosmeticJS("not a url"));
  EXPECT_EQ(CosmeticStyleCacheProbe::size(cache), 2u);
}

TEST(CosmeticStyleCacheTest, EmptiesWholeBeyondItsSize) {
  CosmeticStyleCache cache;
  for (int i = 0; i < 129; ++i) cache.storeCosmeticJS("s", "https://h" + std::to_string(i) + ".example/");
  EXPECT_EQ(CosmeticStyleCacheProbe::size(cache), 129u);
  // Even replacing a present host first empties it.
  cache.storeCosmeticJS("new", "https://h5.example/");
  EXPECT_EQ(CosmeticStyleCacheProbe::size(cache), 1u);
  EXPECT_EQ(cache.cachedCosmeticJS("https://h5.example/"), std::string("new"));
  EXPECT_FALSE(cache.cachedCosmeticJS("https://h6.example/"));
}

}  // namespace
}  // namespace tirn::runtime
