/*
 * Resolves symbol names in two ways: to an icon name for GTK widgets, and to a cairo alpha mask
 * for drawing by hand. Both look first in the bundled SVG resources, which are registered before
 * any lookup. A name outside the bundle gets an Adwaita icon name from a table on the widget path,
 * but the bundled globe shape on the drawing path. Masks are rasterised per symbol and size and
 * shared through a process-wide cache, which is emptied when it fills.
 */
#include "app/runtime/system_symbols.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/gobject_ptr.h"
// The generated header declares C functions without C++ linkage.
extern "C" {
#include "resources/tirn_symbols.h"
}

namespace tirn::runtime {
namespace {

// Adwaita icons for the symbols Tirn has no icon of its own for.
constexpr std::pair<std::string_view, std::string_view> kAdwaitaFallbacks[] = {
    {"arrow.clockwise", "view-refresh-symbolic"},
    {"arrow.down.circle.fill", "folder-download-symbolic"},
    {"arrow.left.arrow.right.circle.fill", "object-flip-horizontal-symbolic"},
    {"arrow.triangle.2.circlepath.circle.fill", "view-refresh-symbolic"},
    {"backward.fill", "media-skip-backward-symbolic"},
    {"bell.badge.fill", "preferences-system-notifications-symbolic"},
    {"bell.fill", "preferences-system-notifications-symbolic"},
    {"bolt.shield.fill", "security-medium-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"checkmark.seal.fill", "emblem-ok-symbolic"},
    {"checkmark.shield.fill", "security-high-symbolic"},
    {"chevron.left", "go-previous-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"ellipsis", "view-more-symbolic"},
    {"envelope.fill", "mail-unread-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"eye.slash.fill", "view-conceal-symbolic"},
    {"film", "video-x-generic-symbolic"},
    {"forward.fill", "media-skip-forward-symbolic"},
    {"gear", "emblem-system-symbolic"},
    {"gearshape.fill", "emblem-system-symbolic"},
    {"house.fill", "go-home-symbolic"},
    {"info.circle", "dialog-information-symbolic"},
    {"link", "insert-link-symbolic"},
    {"lock.fill", "system-lock-screen-symbolic"},
    {"lock.shield.fill", "changes-prevent-symbolic"},
    {"magnifyingglass", "system-search-symbolic"},
    {"music.note", "audio-x-generic-symbolic"},
    {"pause.fill", "media-playback-pause-symbolic"},
    {"person.badge.plus.fill", "contact-new-symbolic"},
    {"person.crop.circle", "avatar-default-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    {"photo.on.rectangle.angled", "image-x-generic-symbolic"},
    {"plus", "list-add-symbolic"},
    {"shield.fill", "security-high-symbolic"},
    {"square.and.arrow.down.fill", "document-save-symbolic"},
    {"star.fill", "starred-symbolic"},
    {"trash", "user-trash-symbolic"},
    {"trash.slash.fill", "user-trash-symbolic"},
    {"wrench.and.screwdriver.fill", "applications-engineering-symbolic"},
    {"xmark", "window-close-symbolic"},
};

// This one must itself be in the bundle, or rasterise() finds no data for an unbundled symbol and
// returns null.
constexpr char kGenericSymbol[] = "globe";

// GResource lookups see registered bundles only, so the functions here that look up or install
// resources call this first.
void registerBundle() {
  static std::once_flag once;
  std::call_once(once, [] { tirn_symbols_register_resource(); });
}

// For "play.fill" the part after the base path is /scalable/actions/tirn-play-fill-symbolic.svg.
std::string resourcePathOf(std::string_view symbol) {
  return std::string(kSymbolIconResourcePath) + "/scalable/actions/" + bundledIconName(symbol) + ".svg";
}

// Straight from the pixbuf's alpha channel: the mask carries the shape only.
cairo_surface_t* alphaMaskOf(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  // Cairo asks for a flush before its pixels are touched directly, and for mark_dirty afterwards
  // so that it drops anything it derived from the old contents.
  cairo_surface_flush(mask);
  unsigned char* out = cairo_image_surface_get_data(mask);
  // Rows may be padded, so both strides are asked for and not worked out from the width.
  const int outStride = cairo_image_surface_get_stride(mask);
  const guchar* in = gdk_pixbuf_read_pixels(pixbuf);
  const int inStride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Alpha is the fourth byte of an RGBA pixel: with an input stride of 64, pixel x=2, y=1
      // reads byte 64 + 8 + 3 = 75. Without an alpha channel the whole rectangle counts as opaque.
      out[y * outStride + x] = hasAlpha ? in[y * inStride + x * channels + 3] : 255;
    }
  }
  cairo_surface_mark_dirty(mask);
  return mask;
}

cairo_surface_t* rasterise(std::string_view symbol, int pixels) {
  registerBundle();
  const std::string path = resourcePathOf(hasBundledSymbol(symbol) ? symbol : kGenericSymbol);
  GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return nullptr;
  auto stream = platform::GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  // The stream holds its own reference to the bytes, so this one can go before decoding.
  g_bytes_unref(bytes);
  // TRUE keeps the aspect ratio, so a drawing that is not square gives a mask shorter than
  // `pixels` on one side.
  auto pixbuf = platform::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_stream_at_scale(stream.get(), pixels, pixels, TRUE, nullptr, nullptr));
  if (!pixbuf) return nullptr;
  return alphaMaskOf(pixbuf.get());
}

}  // namespace

std::string bundledIconName(std::string_view symbol) {
  std::string name = "tirn-";
  // Dots and dashes fall together: "a.b" and "a-b" both give "tirn-a-b-symbolic".
  for (char c : symbol) name += c == '.' ? '-' : c;
  return name + "-symbolic";
}

bool hasBundledSymbol(std::string_view symbol) {
  if (symbol.empty()) return false;
  registerBundle();
  // Asks only whether the resource exists; no data is loaded or decoded.
  return g_resources_get_info(resourcePathOf(symbol).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                              nullptr);
}

std::string iconNameForSymbol(std::string_view symbol) {
  // Whoever asks for an icon name is about to show it: the theme of the
  // display must know the bundle by then.
  static const bool installed = [] {
    // Runs on the first call only, so a display opened later needs its own installSymbolIcons()
    // call.
    if (GdkDisplay* display = gdk_display_get_default()) installSymbolIcons(display);
    return true;
  }();
  (void)installed;
  // The bundle is asked before the table, so adding an SVG for a symbol listed there overrides its
  // Adwaita icon.
  if (hasBundledSymbol(symbol)) return bundledIconName(symbol);
  for (const auto& [name, adwaita] : kAdwaitaFallbacks) {
    if (name == symbol) return std::string(adwaita);
  }
  return "image-missing-symbolic";
}

void installSymbolIcons(GdkDisplay* display) {
  registerBundle();
  GtkIconTheme* theme = gtk_icon_theme_get_for_display(display);
  GStrv paths = gtk_icon_theme_get_resource_path(theme);
  // The check keeps repeated calls from adding the same path to the theme again.
  const bool present = paths && g_strv_contains(paths, kSymbolIconResourcePath);
  g_strfreev(paths);
  if (!present) gtk_icon_theme_add_resource_path(theme, kSymbolIconResourcePath);
}

cairo_surface_t* symbolMask(std::string_view symbol, int pixels) {
  if (pixels <= 0) return nullptr;
  // Drawing happens on the main thread; the lock only keeps a benchmark or
  // a test on another thread honest.
  static std::mutex mutex;
  // Keyed by the symbol as asked for, so two unbundled names at one size each hold their own globe
  // mask.
  static std::map<std::pair<std::string, int>, cairo_surface_t*> cache;
  std::lock_guard lock(mutex);
  auto key = std::make_pair(std::string(symbol), pixels);
  if (auto found = cache.find(key); found != cache.end()) return cairo_surface_reference(found->second);
  cairo_surface_t* mask = rasterise(symbol, pixels);
  // A failure is not cached, and the next call tries again.
  if (!mask) return nullptr;
  // Sizes are few in practice (a handful of icon sizes times scales); a
  // runaway caller only costs a refill.
  if (cache.size() >= 256) {
    // This drops the cache's references only; masks that callers still hold stay valid. With 256
    // entries stored, the next new key empties the map and is then stored alone.
    for (auto& [unused, surface] : cache) cairo_surface_destroy(surface);
    cache.clear();
  }
  // The cache takes a second reference, and the one from rasterise() passes to the caller.
  cache.emplace(std::move(key), cairo_surface_reference(mask));
  return mask;
}

}  // namespace tirn::runtime
