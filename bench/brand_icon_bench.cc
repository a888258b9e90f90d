// Drawing the brand icons: each design and the G mark at the card size
// (42 px) and the large size (180 px), into a cleared image surface, as a
// widget's draw does (glyph masks come from their cache after the first
// round).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "app/runtime/brand_icon_painter.h"

namespace {

using tirn::runtime::BrandTile;

const char* const kKeys[] = {"youtube", "ytmusic", "instagram", "telegram", "facebook", "twitter",
                             "reddit",  "twitch",  "wikipedia", "browser",  "custom"};

void drawIcon(benchmark::State& state, const std::string& key) {
  const int size = static_cast<int>(state.range(0));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const BrandTile tile{key, "paperplane.fill", {0.2, 0.6, 0.4, 1}, static_cast<double>(size), false};
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (key == "google-g") {
      tirn::runtime::paintGoogleGMark(cr, size);
    } else {
      tirn::runtime::paintBrandIcon(cr, tile, nullptr);
    }
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

const bool kRegistered = [] {
  for (const char* key : kKeys) {
    benchmark::RegisterBenchmark((std::string("BrandIcon/") + key).c_str(), drawIcon, std::string(key))
        ->Arg(42)
        ->Arg(180)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("GoogleGMark", drawIcon, std::string("google-g"))
      ->Arg(42)
      ->Arg(180)
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
