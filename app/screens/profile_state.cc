/*
 * Keeps the name and photo in memory in step with the name store and the avatar file, and bumps a
 * revision counter after each change so that observers run. A pick travels as a heap-held request
 * through GIO's asynchronous read; back on the main loop it is decoded, saved and shown only if
 * its ticket is still the newest.
 */
#include "app/screens/profile_state.h"

#include <memory>

#include "app/screens/profile_storage.h"

namespace tirn::screens {
namespace {

struct PickRequest {
  ProfileState* state;
  // Checked before `state` is used, since the raw pointer dangles once the state is destroyed.
  std::weak_ptr<bool> alive;
  LatestPick::Ticket ticket;
  double pixelScale;
  std::function<void(bool)> done;
  std::function<void(PickRequest&, std::string_view bytes)> finish;
};

}  // namespace

ProfileState::ProfileState(ProfileNameStore& names) : names_(names), name_(names.profileName()) {
  avatar_ = TavixProfileStorage::loadAvatar();
}

void ProfileState::setProfileName(std::string name) {
  name_ = std::move(name);
  names_.setProfileName(name_);
  revision_.set(revision_.get() + 1);
}

void ProfileState::setAvatar(platform::GObjectPtr<GdkPixbuf> avatar) {
  avatar_ = std::move(avatar);
  revision_.set(revision_.get() + 1);
}

void ProfileState::pickPhoto(GFile* file, double pixelScale, std::function<void(bool)> done) {
  auto* request = new PickRequest{this, alive_, picks_.begin(), pixelScale, std::move(done), {}};
  request->finish = [](PickRequest& pick, std::string_view bytes) {
    ProfileState& self = *pick.state;
    bool replaced = false;
    // A stale pick skips decoding and saving but still reports false to `done`.
    if (self.picks_.isCurrent(pick.ticket)) {
      platform::GObjectPtr<GdkPixbuf> image = TavixProfileStorage::decode(bytes);
      platform::GObjectPtr<GdkPixbuf> stored = TavixProfileStorage::saveAvatar(image.get(), pick.pixelScale);
      if (stored) {
        self.setAvatar(std::move(stored));
        replaced = true;
      }
    }
    if (pick.done) pick.done(replaced);
  };
  g_file_load_contents_async(
      file, cancellable_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes the request back, so it is freed on both ways out; on the early return `done` is
        // not called.
        std::unique_ptr<PickRequest> pick(static_cast<PickRequest*>(data));
        char* contents = nullptr;
        gsize length = 0;
        platform::GErrorPtr error;
        bool loaded = g_file_load_contents_finish(G_FILE(source), result, &contents, &length, nullptr, error.out());
        platform::GCharPtr owned(contents);
        if (error.cancelled() || pick->alive.expired()) return;  // the state is gone
        // A failed read passes empty bytes, which decode to no image, so nothing is stored and
        // `done` gets false.
        pick->finish(*pick, loaded ? std::string_view(contents, length) : std::string_view());
      },
      request);
}

void ProfileState::removePhoto() {
  // Makes loads already under way stale; without it one of them would bring a photo back after the
  // removal.
  picks_.begin();
  TavixProfileStorage::clearAvatar();
  setAvatar({});
}

platform::Subscription ProfileState::observe(std::function<void()> changed) {
  return revision_.observe([changed = std::move(changed)](std::uint64_t) { changed(); });
}

}  // namespace tirn::screens
