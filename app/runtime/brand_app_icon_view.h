// BrandAppIconView: a platform's square icon with continuous rounded corners
// (radius 0.26 x size). It shows the platform's remote icon when `iconUrl`
// names one that loads, otherwise (and while it loads, and after a failure)
// a drawn tile: one of eleven designs picked by the brand key, ten brands
// and a "custom" one painting `fallbackSystemIcon` on a gradient of
// `fallbackColor`.
//
//   BrandAppIconView icon{p.id, p.name, p.systemIcon, accent, 42, p.iconUrl.value_or("")};
//   gtk_box_append(box, icon.makeWidget(iconCache));
//
// The value keeps no state; the widget it makes holds a copy and the loaded
// image. GoogleGMarkView is the round multicoloured G of the account
// provider. Drawing lives in brand_icon_painter.h (no GTK). Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "app/runtime/brand_icon_painter.h"
#include "app/runtime/remote_icon_cache.h"

namespace tirn::runtime {

struct BrandAppIconView {
  std::string platformId;          // compared exactly, with case
  std::string platformName;        // only its lower-cased form is used
  std::string fallbackSystemIcon;  // a symbol name (system_symbols.h)
  IconColor fallbackColor;
  double size = 0;                 // the side, in points
  std::string iconUrl;             // empty: the drawn tile

  // The brand key of an id and a name: "youtube", "ytmusic", "instagram",
  // "telegram", "facebook", "twitter", "reddit", "twitch", "wikipedia",
  // "browser" or "custom". Pure.
  static std::string key(std::string_view platformId, std::string_view platformName);
  std::string key() const { return key(platformId, platformName); }

  // True when `iconUrl` is not empty and parses as a URL: then the widget
  // loads it (only http and https can succeed).
  bool hasRemoteIcon() const;
  // What the painter draws for this value.
  BrandTile tile(bool rightToLeft = false) const;

  // A new widget (a floating reference) of size x size showing the icon,
  // labelled with the platform's name for assistive technologies. A remote
  // icon goes through `cache`, which must outlive the widget.
  GtkWidget* makeWidget(RemoteIconCache& cache) const;
  // The same widget for a value without a remote icon: the drawn tile only
  // (`iconUrl` is not loaded).
  GtkWidget* makeTileWidget() const;
};

struct GoogleGMarkView {
  double size = 0;  // the side, in points

  // A new widget (a floating reference) of size x size.
  GtkWidget* makeWidget() const;
};

}  // namespace tirn::runtime
