// ProfileState: the user's local profile as the home screen holds it: the
// display name (kept by the home screen's settings, written with every
// edit, untrimmed) and the profile photo (read from the
// avatar file once, at construction; later replaced by picks and removals).
// Photo picks finish on the main loop in any order; only the newest pick or
// removal writes the file and sets the photo. It outlives the account
// sheet, so a pick still loading when the sheet closes still lands.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <gio/gio.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "app/screens/profile_photo_model.h"
#include "app/screens/screen_services.h"
#include "platform/gobject_ptr.h"
#include "platform/published.h"

namespace tirn::screens {

class ProfileState {
 public:
  // `names` must outlive the state.
  explicit ProfileState(ProfileNameStore& names);
  ProfileState(const ProfileState&) = delete;
  ProfileState& operator=(const ProfileState&) = delete;

  const std::string& profileName() const { return name_; }
  void setProfileName(std::string name);
  GdkPixbuf* profileAvatar() const { return avatar_.get(); }

  // Reads, decodes, scales and stores the picked file, then shows it,
  // unless a newer pick or a removal came first. A file that cannot be read
  // or is not an image changes nothing. `done` (may be empty) is told
  // whether this pick replaced the photo.
  void pickPhoto(GFile* file, double pixelScale = 1, std::function<void(bool replaced)> done = {});
  // Deletes the avatar file and shows no photo.
  void removePhoto();

  // Called after every change of the name or the photo.
  [[nodiscard]] platform::Subscription observe(std::function<void()> changed);

 private:
  void setAvatar(platform::GObjectPtr<GdkPixbuf> avatar);

  ProfileNameStore& names_;
  std::string name_;
  platform::GObjectPtr<GdkPixbuf> avatar_;
  LatestPick picks_;
  platform::Published<std::uint64_t> revision_;
  platform::Cancellable cancellable_;
  // Gone with the state: a load that finishes after it ends touches nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tirn::screens
