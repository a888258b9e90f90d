// System symbols: the catalog names its icons by symbol ("play.rectangle.fill",
// "paperplane.fill"). Tirn bundles a symbolic SVG for each symbol it uses, as
// a GResource under kSymbolIconResourcePath, named after the symbol with its
// dots as dashes ("tirn-play-rectangle-fill-symbolic"). Symbols without a
// bundled icon fall back to an Adwaita icon of like meaning, and finally to
// "image-missing-symbolic".
//
// Adding a symbol: put "tirn-<name with dashes>-symbolic.svg" (16x16, filled
// paths only: GTK recolours symbolic icons by their fill) into
// app/runtime/symbols/ and list it in tirn_symbols.gresource.xml.
//
// Main thread only (the GTK part); the lookups are pure apart from
// registering the bundle once.
#pragma once

#include <cairo.h>

#include <optional>
#include <string>
#include <string_view>

typedef struct _GdkDisplay GdkDisplay;

namespace tirn::runtime {

// The icon theme resource path of the bundle (GTK looks for
// <path>/scalable/actions/<icon name>.svg below it).
inline constexpr char kSymbolIconResourcePath[] = "/org/tirn/Tirn/icons";

// "tirn-<symbol, dots as dashes>-symbolic": the bundled icon's name, whether
// or not it is bundled.
std::string bundledIconName(std::string_view symbol);

// True when the bundle holds an icon for `symbol`.
bool hasBundledSymbol(std::string_view symbol);

// The GTK icon name to show for `symbol`: the bundled icon when there is one,
// else an Adwaita symbolic icon of like meaning, else "image-missing-symbolic".
// The first call makes the bundle known to the default display's icon theme.
std::string iconNameForSymbol(std::string_view symbol);

// Makes the bundled icons visible to GTK's icon theme of `display` (once per
// display; a GtkApplication with id "org.tirn.Tirn" also finds them on its
// own, since the bundle lies under its resource base path).
void installSymbolIcons(GdkDisplay* display);

// The symbol's shape as an alpha mask of `pixels` x `pixels` device pixels
// (the SVG rasterised to that size), for drawing without GTK: paint it with
// cairo_mask_surface in any colour. Symbols without a bundled icon give the
// bundled "globe". Cached per symbol and size; the caller gets its own
// reference (cairo_surface_destroy it). None when decoding fails.
cairo_surface_t* symbolMask(std::string_view symbol, int pixels);

}  // namespace tirn::runtime
