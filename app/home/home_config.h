// The part of the administration configuration the home screen reads:
// posters, server shortcuts, deleted built-ins, notices and the server
// address it asks the application to use. The configuration service hands
// it over in this shape, so the home screen does not depend on how the
// service reads and stores the signed document.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tirn::home {

struct HomePoster {
  std::string id;
  std::string title;
  std::string subtitle;
  std::string imageUrl;  // absolute address, or "" for the drawn background
  bool showButton = false;
  std::string buttonText;
  std::string buttonSize;   // "small", "medium", "large"
  std::string buttonPlace;  // "bottom_left", "bottom_center", "bottom_right", "top_right"
  std::string buttonLink;   // "tirn://open/<id>" or a web address
  std::int64_t sortOrder = 0;

  bool operator==(const HomePoster&) const = default;
};

struct HomeShortcut {
  std::string id;
  std::string name;
  std::string subtitle;
  std::string url;
  std::string iconUrl;
  std::string category;
  std::string accentHex;
  std::int64_t sortOrder = 0;

  bool operator==(const HomeShortcut&) const = default;
};

struct HomeNotice {
  std::string id;
  std::string title;
  std::string message;
  std::string linkUrl;
  std::string linkLabel;
  std::int64_t createdAt = 0;

  bool operator==(const HomeNotice&) const = default;
};

struct HomeConfig {
  std::vector<HomePoster> posters;
  std::vector<HomeShortcut> adminShortcuts;
  std::set<std::string> deletedBuiltins;
  std::vector<HomeNotice> notices;
  std::string activeServerUrl;

  bool operator==(const HomeConfig&) const = default;
};

// The posters of the built-in default configuration: shown while the
// configuration has none.
const std::vector<HomePoster>& defaultPosters();

}  // namespace tirn::home
