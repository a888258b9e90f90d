// What the sheets and server screens read of the administration
// configuration: plain copies of its notice, maintenance and update
// records, so the screens' models are tested without the configuration
// service. The composition root fills them from the published configuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tirn::screens {

struct Notice {
  std::string id;
  std::string title;
  std::string message;
  std::string linkUrl;    // "" for none
  std::string linkLabel;  // "" for the default label
  std::int64_t createdAt = 0;
  bool operator==(const Notice&) const = default;
};

struct Maintenance {
  bool enabled = false;
  std::string title;
  std::string message;
  bool operator==(const Maintenance&) const = default;
};

struct AppUpdate {
  std::int64_t iosBuild = 0;   // newest published build
  std::string iosVersion;      // its version label
  std::string iosIpaUrl;       // the signed package, "" for the server's own
  std::string iosOtaUrl;       // the over-the-air link, as published
  bool forceUpdate = false;
  std::string releaseNotes;
  bool operator==(const AppUpdate&) const = default;
};

// The part of one published configuration the screens show.
struct ServerRecords {
  std::vector<Notice> notices;  // newest first
  Maintenance maintenance;
  AppUpdate appUpdate;
  bool operator==(const ServerRecords&) const = default;
};

}  // namespace tirn::screens
