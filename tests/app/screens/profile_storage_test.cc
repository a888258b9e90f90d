/*
 * Runs the avatar storage against real files in a temporary profile. Test images are made in
 * memory, saved through saveAvatar, then read back through loadAvatar or as raw bytes, so scaling,
 * JPEG encoding and replacement of the file are checked together. The storage is called through
 * static functions, and what carries over between calls is the one file in the profile's data
 * folder.
 */
#include "app/screens/profile_storage.h"

#include <gtest/gtest.h>

#include "tests/platform/profile_support.h"

namespace tirn::screens {
namespace {

// `rgba` is read as 0xRRGGBBAA. Without an alpha channel the last byte has no effect, so
// 0xff0000ff is plain red. The caller owns the returned image.
platform::GObjectPtr<GdkPixbuf> solidImage(int width, int height, guint32 rgba, bool alpha = false) {
  auto image = platform::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height));
  gdk_pixbuf_fill(image.get(), rgba);
  return image;
}

// Encodes in memory, so decode() can be fed without a file. The string is built with an explicit
// size because image data contains zero bytes, and the buffer belongs to the caller, hence g_free
// after the copy.
std::string encoded(GdkPixbuf* image, const char* type) {
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(image, &buffer, &size, type, nullptr, nullptr));
  std::string out(buffer, size);
  g_free(buffer);
  return out;
}

struct StoredSize {
  int width, height;
  bool operator==(const StoredSize&) const = default;
};

// Measures what is on disk by decoding it again, and gives nullopt when no avatar can be loaded.
std::optional<StoredSize> storedSize() {
  auto stored = TavixProfileStorage::loadAvatar();
  if (!stored) return std::nullopt;
  return StoredSize{gdk_pixbuf_get_width(stored.get()), gdk_pixbuf_get_height(stored.get())};
}

// GoogleTest builds a new fixture for each test, so every test starts with a profile of its own
// and no avatar left from another.
class ProfileStorageTest : public ::testing::Test {
 protected:
  testing::TemporaryProfile profile_;
};

TEST_F(ProfileStorageTest, StoresOneScaledJpegInTheDataFolder) {
  struct Case {
    const char* label;
    int width, height;
    StoredSize stored;
  } cases[] = {
      {"landscape", 4000, 3000, {512, 384}},
      {"portrait", 3000, 4000, {384, 512}},
      {"small, not enlarged", 300, 200, {300, 200}},
      {"thin strip", 10000, 10, {512, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto image = solidImage(c.width, c.height, 0x3366ccff);
    auto saved = TavixProfileStorage::saveAvatar(image.get());
    ASSERT_TRUE(saved);
    // The returned image and the stored file are measured separately, since a caller may show the
    // first now and load the second later. Both must have the scaled size.
    EXPECT_EQ((StoredSize{gdk_pixbuf_get_width(saved.get()), gdk_pixbuf_get_height(saved.get())}), c.stored);
    EXPECT_EQ(storedSize(), c.stored);
  }
  EXPECT_EQ(TavixProfileStorage::avatarPath(), profile_.directories().data + "/tavix_profile_avatar.jpg");
  auto bytes = testing::readFile(TavixProfileStorage::avatarPath());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 3), "\xFF\xD8\xFF");  // JPEG
  // One file: every save replaced it whole, no temporary file is left.
  EXPECT_EQ(testing::listFolder(profile_.directories().data), std::vector<std::string>{"tavix_profile_avatar.jpg"});
}

TEST_F(ProfileStorageTest, AtTwoPixelsPerPointThePhotoKeepsItsDetail) {
  auto image = solidImage(4000, 3000, 0x3366ccff);
  // The limit of 512 is in points; at 2 pixels per point it becomes 1024 pixels, so 4000 x 3000 is
  // stored as 1024 x 768 instead of 512 x 384.
  auto saved = TavixProfileStorage::saveAvatar(image.get(), 2);
  ASSERT_TRUE(saved);
  EXPECT_EQ(storedSize(), (StoredSize{1024, 768}));
}

TEST_F(ProfileStorageTest, SavingTwiceKeepsTheSecondPhoto) {
  TavixProfileStorage::saveAvatar(solidImage(40, 30, 0xff0000ff).get());
  TavixProfileStorage::saveAvatar(solidImage(20, 60, 0x00ff00ff).get());
  EXPECT_EQ(storedSize(), (StoredSize{20, 60}));
  auto stored = TavixProfileStorage::loadAvatar();
  const guchar* pixel = gdk_pixbuf_read_pixels(stored.get());
  // JPEG is lossy, so the green is checked with bounds instead of exact values. The first photo
  // was red and would fail both.
  EXPECT_LT(pixel[0], 40);
  EXPECT_GT(pixel[1], 200);
}

TEST_F(ProfileStorageTest, NothingThatIsNotAPhotoReplacesTheStoredOne) {
  ASSERT_TRUE(TavixProfileStorage::saveAvatar(solidImage(40, 30, 0xff0000ff).get()));
  auto before = testing::readFile(TavixProfileStorage::avatarPath());

  EXPECT_FALSE(TavixProfileStorage::saveAvatar(nullptr));
  EXPECT_FALSE(TavixProfileStorage::decode(""));
  EXPECT_FALSE(TavixProfileStorage::decode("this is not an image"));
  std::string png = encoded(solidImage(8, 8, 0x000000ff).get(), "png");
  // Half a PNG still starts with a valid signature and header, so decode() has to notice the
  // missing end and not return a partly filled image.
  EXPECT_FALSE(TavixProfileStorage::decode(png.substr(0, png.size() / 2)));  // cut short
  // Comparing the bytes also catches a rewrite with an image of the same size.
  EXPECT_EQ(testing::readFile(TavixProfileStorage::avatarPath()), before);
}

TEST_F(ProfileStorageTest, DecodesOtherFormatsAndFlattensTransparency) {
  // White with alpha 0: if the alpha were merely dropped, the stored photo would be white. JPEG
  // has no transparency, so the pixels must be blended with a background before saving.
  std::string png = encoded(solidImage(600, 300, 0xffffff00, /*alpha=*/true).get(), "png");
  auto decoded = TavixProfileStorage::decode(png);
  ASSERT_TRUE(decoded);
  auto saved = TavixProfileStorage::saveAvatar(decoded.get());
  ASSERT_TRUE(saved);
  EXPECT_EQ(storedSize(), (StoredSize{512, 256}));
  // Fully transparent pixels land on the sheets' background colour.
  auto stored = TavixProfileStorage::loadAvatar();
  const guchar* pixel = gdk_pixbuf_read_pixels(stored.get());
  // The margin of 4 allows for JPEG rounding while still ruling out white, which would read 0xff.
  EXPECT_NEAR(pixel[0], 0x0a, 4);
  EXPECT_NEAR(pixel[2], 0x17, 4);
}

TEST_F(ProfileStorageTest, ClearRemovesTheFileAndIgnoresAMissingOne) {
  TavixProfileStorage::clearAvatar();  // nothing there yet
  TavixProfileStorage::saveAvatar(solidImage(10, 10, 0xff0000ff).get());
  TavixProfileStorage::clearAvatar();
  EXPECT_FALSE(testing::readFile(TavixProfileStorage::avatarPath()));
  EXPECT_FALSE(TavixProfileStorage::loadAvatar());
  // Clearing again after the file has gone must be as harmless as the first call, so callers need
  // not check whether a photo exists.
  TavixProfileStorage::clearAvatar();
}

}  // namespace
}  // namespace tirn::screens
