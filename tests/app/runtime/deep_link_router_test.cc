#include "app/runtime/deep_link_router.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/runtime/tirn_application.h"
#include "tests/platform/main_loop_support.h"

namespace tirn::runtime {
namespace {

TEST(AppDeepLinkRouterTest, TurnsLinksIntoPendingIds) {
  struct Case {
    const char* link;
    std::optional<std::string> pending;  // none: unchanged
  } cases[] = {
      {"tirn://open/youtube", "youtube"},
      {"TIRN://OPEN/youtube", "youtube"},
      {"tirn://Open/YouTube", "YouTube"},
      {"tirn://open///reddit//", "reddit"},
      {"tirn://open/a/b", "a/b"},
      {"tirn://open/You%20Tube", "You Tube"},
      {"tirn://YouTube", "YouTube"},
      {"tirn://reddit/ignored/path", "reddit"},
      {"tirn://open/", std::nullopt},
      {"tirn://open", std::nullopt},
      {"tirn://open///", std::nullopt},
      {"tirn:youtube", std::nullopt},
      {"tirn://", std::nullopt},
      {"tirn:///youtube", std::nullopt},
      {"https://open/youtube", std::nullopt},
      {"tirnx://youtube", std::nullopt},
      {"youtube", std::nullopt},
      {"", std::nullopt},
      {"tirn://open/%FF", std::nullopt},
      {"tirn://open/%zz", std::nullopt},
      {"tirn://%", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    AppDeepLinkRouter router;
    router.pendingPlatformId.set("earlier");
    router.handle(c.link);
    EXPECT_EQ(router.pendingPlatformId.get(), c.pending.value_or("earlier"));
  }
}

TEST(AppDeepLinkRouterTest, HugeAndBinaryLinksDoNotCrash) {
  AppDeepLinkRouter router;
  router.handle("tirn://open/" + std::string(1 << 20, 'a'));
  EXPECT_EQ(router.pendingPlatformId.get()->size(), 1u << 20);
  router.pendingPlatformId.set(std::nullopt);
  router.handle(std::string("tirn://open/\0\xff\xfe", 16));
  EXPECT_FALSE(router.pendingPlatformId.get());
}

TEST(AppDeepLinkRouterTest, LinksMatchCatalogIdsIgnoringCase) {
  const std::vector<TirnPlatform>& platforms = TirnPlatform::builtIns();
  const TirnPlatform* match = platformMatchingLink(platforms, "YTMusic");
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->id, "ytmusic");
  EXPECT_EQ(platformMatchingLink(platforms, "you/tube"), nullptr);
  EXPECT_EQ(platformMatchingLink(platforms, ""), nullptr);
}

// The system hands links to the application's open signal: started with a
// link, or while running (a second start forwards to the first instance).
TEST(TirnApplicationTest, OpenedLinksReachTheRouterAndActivate) {
  AppDeepLinkRouter router;
  // Unique per run too: an application that registered stays alive (and
  // exported on the bus) for the rest of the process, GTK's start-up keeps a
  // reference to it, so a repeated run must not ask for the same id.
  static int runs = 0;
  std::string id = std::string(kApplicationId) + ".Test" + std::to_string(getpid()) + "_" + std::to_string(++runs);
  TirnApplication application(router, id);
  int activations = 0;
  application.onActivate = [&](GtkApplication*) { ++activations; };
  ASSERT_TRUE(g_application_register(application.application(), nullptr, nullptr));
  ASSERT_FALSE(g_application_get_is_remote(application.application()));

  GFile* files[] = {g_file_new_for_commandline_arg("tirn://open/Reddit"), g_file_new_for_uri("https://x.com/")};
  g_application_open(application.application(), files, 2, "");
  for (GFile* file : files) g_object_unref(file);
  EXPECT_EQ(router.pendingPlatformId.get(), "Reddit");
  EXPECT_EQ(activations, 1);
  testing::drainMainContext();
}

TEST(DesktopEntryTest, RegistersTheTirnScheme) {
  GKeyFile* entry = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(entry, TIRN_DESKTOP_ENTRY, G_KEY_FILE_NONE, nullptr));
  gsize count = 0;
  gchar** types = g_key_file_get_string_list(entry, "Desktop Entry", "MimeType", &count, nullptr);
  bool registered = false;
  for (gsize i = 0; i < count; ++i) registered |= std::string(types[i]) == "x-scheme-handler/tirn";
  EXPECT_TRUE(registered);
  g_strfreev(types);
  gchar* exec = g_key_file_get_string(entry, "Desktop Entry", "Exec", nullptr);
  ASSERT_NE(exec, nullptr);
  // The links are passed as URIs, so the open signal gets them unchanged.
  EXPECT_STREQ(exec, "tirn %U");
  g_free(exec);
  g_key_file_unref(entry);
}

}  // namespace
}  // namespace tirn::runtime
