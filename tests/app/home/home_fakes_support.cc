/*
 * Builds what the home model tests run on: a defaults file in a temporary directory, and a model
 * wired to a store over that file and to the fakes. The lookup helpers return entries as the store
 * holds them.
 */
#include "tests/app/home/home_fakes_support.h"

#include <glib.h>

namespace tirn::testing {

TempDefaults::TempDefaults() {
  gchar* made = g_dir_make_tmp("tirn-home-XXXXXX", nullptr);
  dir_ = made;
  g_free(made);
  defaults_ = std::make_unique<platform::UserDefaults>((dir_ / "defaults.json").string());
}

TempDefaults::~TempDefaults() {
  // The defaults object goes first, so it is gone before its directory is deleted.
  defaults_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

HomeModelTest::HomeModelTest() {
  model_ = std::make_unique<home::HomeModel>(home::HomeServices{
      .store = store_,
      .router = router_,
      .configuration = configuration_,
      .updates = updates_,
      .dnsShield = dns_,
      .accounts = accounts_,
      .pool = pool_,
      .opener = opener_,
      .clipboard = clipboard_,
      .scheduler = scheduler_,
      .settings = settings_,
  });
}

runtime::TirnPlatform HomeModelTest::entry(const std::string& id) const {
  for (const auto& platform : store_.platforms.get()) {
    if (platform.id == id) return platform;
  }
  // ADD_FAILURE does not stop the test, which goes on with an empty entry.
  ADD_FAILURE() << "no stored entry " << id;
  return {};
}

runtime::TirnPlatform HomeModelTest::addUserSite(const std::string& name, const std::string& url) {
  store_.addCustomPlatform(name, url, "my site", "globe", "green");
  return store_.platforms.get().back();
}

}  // namespace tirn::testing
