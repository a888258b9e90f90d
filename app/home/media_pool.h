// What the workspaces ask of the pool of live web views beyond what the
// home model does: the media remote's pause and play, the page's own
// picture-in-picture, pausing one page, dropping one. The composition root
// hands the real pool (media_pool_adapter.h), tests a recording fake.
#pragma once

#include <string>

namespace tirn::home {

class MediaPool {
 public:
  virtual ~MediaPool() = default;
  virtual void userPauseAllActiveMedia() = 0;
  virtual void userPlayActiveMedia() = 0;
  virtual void enterPiP(const std::string& id) = 0;
  virtual void setPipAppearance(bool on, const std::string& id) = 0;
  // Pauses the media of `id`'s page only; nothing when it is not pooled.
  virtual void pauseMedia(const std::string& id) = 0;
  virtual void remove(const std::string& id) = 0;
};

}  // namespace tirn::home
