/*
 * Tests the image loader over real HTTP against a local server, with the main loop run by hand
 * until an answer arrives. A load ends in one of three ways: a texture, a null for a failure, or
 * silence when the token passed with the request has expired. Answer records these so that a null
 * and a missing answer can be told apart.
 */
#include "app/screens/remote_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_session.h"
#include "tests/app/runtime/png_bytes_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/test_server_support.h"

namespace tirn::screens {
namespace {

using namespace std::chrono_literals;

// `answered` says the callback ran and `null` says it brought no texture. Both are needed, because
// an Answer nobody filled in also has `null` set.
struct Answer {
  bool answered = false;
  int width = 0, height = 0;
  std::uint32_t firstPixel = 0;  // as GDK_MEMORY_DEFAULT stores it: premultiplied ARGB in a word
  bool null = true;
};

// Loads `address` with a live token and waits for the answer.
Answer loadAndWait(RemoteImageLoader& loader, const std::string& address) {
  // The loader is given only a weak pointer to the token, so this local must live until the wait
  // is over. Otherwise the load would count as abandoned and the wait would time out.
  auto token = std::make_shared<int>(0);
  Answer answer;
  loader.load(address, token, [&](GdkTexture* texture) {
    answer.answered = true;
    answer.null = texture == nullptr;
    if (!texture) return;
    answer.width = gdk_texture_get_width(texture);
    answer.height = gdk_texture_get_height(texture);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(answer.width) * answer.height);
    // The stride is in bytes, four for each pixel: a picture 12 wide and 6 high needs rows of 48
    // bytes and a buffer of 72 words.
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), answer.width * 4);
    answer.firstPixel = pixels.front();
  });
  // The callback runs from the main loop and writes to locals of this function, so the function
  // may not return before it. On a timeout the failure names the address.
  EXPECT_TRUE(testing::runUntil([&] { return answer.answered; })) << address;
  return answer;
}

TEST(HttpRemoteImageLoader, DecodesAPictureAndGivesNullForEveryFailure) {
  testing::LocalHttpServer server;
  server.addPage("/poster.png", testing::pngOf(12, 6, 0, 0, 1), "image/png");
  server.addPage("/text.png", "this is no picture", "image/png");
  // The 404 carries a valid picture on purpose: only a loader that looks at the status, and not
  // just at whether the body decodes, gives null here.
  server.addHandler("/missing.png", [](const std::string&, const std::string&) {
    return testing::LocalHttpServer::Response{404, "image/png", testing::pngOf(4, 4, 1, 0, 0)};
  });
  platform::HttpSession http;
  HttpRemoteImageLoader loader(http);

  Answer poster = loadAndWait(loader, server.url("/poster.png"));
  ASSERT_FALSE(poster.null);
  EXPECT_EQ(poster.width, 12);
  EXPECT_EQ(poster.height, 6);
  EXPECT_EQ(poster.firstPixel, 0xff0000ffu);  // opaque blue

  // A body that is no picture, an error status (even with a picture), and
  // addresses that are not http or https.
  for (const std::string& address : {server.url("/text.png"), server.url("/missing.png"),
                                     std::string("ftp://127.0.0.1/poster.png"), std::string("file:///etc/passwd"),
                                     std::string("not an address")}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(loadAndWait(loader, address).null);
  }
}

TEST(HttpRemoteImageLoader, AnExpiredTokenGetsNoAnswer) {
  testing::LocalHttpServer server;
  server.addPage("/poster.png", testing::pngOf(2, 2, 0, 1, 0), "image/png");
  platform::HttpSession http;
  HttpRemoteImageLoader loader(http);
  int lateAnswers = 0;
  {
    auto token = std::make_shared<int>(0);
    // The main loop does not run inside this block, so the token has expired before an answer can
    // be delivered.
    loader.load(server.url("/poster.png"), token, [&](GdkTexture*) { ++lateAnswers; });
  }  // the view that asked is gone before any answer
  EXPECT_FALSE(loadAndWait(loader, server.url("/poster.png")).null);
  // The condition is never true, so this runs the loop for the full 300 ms and gives a wrongly
  // delivered answer time to show up.
  testing::runUntil([] { return false; }, 300ms);
  // Two requests prove that the abandoned load did reach the server, so the zero below means its
  // answer was dropped and not that nothing was sent.
  EXPECT_EQ(server.requestCount("/poster.png"), 2);
  EXPECT_EQ(lateAnswers, 0);
}

}  // namespace
}  // namespace tirn::screens
