// The home screen's frame: one overlay stack in a fixed order, back to
// front: the main content over the background (the hub, or the workspace
// layer with the open platform's workspace), the persistent media layer
// (the media web view, its controls, the mini player: added by the media
// layer's own code through overlay()), then the server screens and the
// sheets, which the sheets' own code lays on top (attachTopLayers). The
// workspace layer is an empty slot until it is given content; an empty slot
// takes no input.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <optional>

#include "app/home/home_hub_view.h"
#include "app/home/home_model.h"
#include "app/runtime/remote_icon_cache.h"
#include "app/screens/profile_state.h"
#include "app/screens/remote_image.h"

namespace tirn::home {

enum class FrameLayer { kWorkspace };

class HomeFrame {
 public:
  struct Options {
    Scheduler& scheduler;
    screens::RemoteImageLoader& images;
    // The catalog entries' remote icons.
    runtime::RemoteIconCache& icons;
    // The profile's photo and name for the header; null shows the stored name.
    screens::ProfileState* profile = nullptr;
  };
  // The widget owns the frame; the model and the options' services must
  // outlive it.
  static HomeFrame* create(HomeModel& model, Options options);

  GtkWidget* widget() const { return root_; }
  // The stack the layers over the main content are added to, in order: the
  // media layer first, then attachTopLayers.
  GtkOverlay* overlay() const { return GTK_OVERLAY(root_); }
  HomeHubView* hub() const { return hub_; }
  // The slot of `layer`.
  GtkWidget* layer(FrameLayer layer) const { return slots_[static_cast<int>(layer)]; }
  // Puts `content` (or nothing, for null) into `layer`'s slot.
  void setLayerContent(FrameLayer layer, GtkWidget* content);
  // Hands the stack to `attach`, which adds the server screens and then the
  // sheets above every layer of the frame.
  void attachTopLayers(const std::function<void(GtkOverlay*)>& attach);

 private:
  HomeFrame(HomeModel& model, Options options);
  void update();

  HomeModel& model_;
  Options options_;
  GtkWidget* root_;
  GtkWidget* main_;
  HomeHubView* hub_;
  std::array<GtkWidget*, 1> slots_{};
  std::optional<MainContent> shownContent_;
  bool appeared_ = false;
  bool topLayersAttached_ = false;
  Subscription subscription_;
};

}  // namespace tirn::home
