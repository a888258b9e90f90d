#include "app/home/home_frame.h"

#include "app/screens/load_indicator_view.h"
#include "app/screens/ui_helpers.h"
#include "platform/web_view.h"

namespace tirn::home {

using namespace screens;

HomeFrame* HomeFrame::create(HomeModel& model, Options options) {
  auto frame = std::unique_ptr<HomeFrame>(new HomeFrame(model, std::move(options)));
  HomeFrame* raw = frame.get();
  keepWithWidget(raw->root_, std::move(frame));
  return raw;
}

HomeFrame::HomeFrame(HomeModel& model, Options options) : model_(model), options_(std::move(options)) {
  root_ = gtk_overlay_new();
  gtk_widget_set_name(root_, "tirn-home-frame");
  addClasses(root_, {"tirn-home-frame"});

  main_ = gtk_stack_new();
  gtk_stack_set_transition_type(GTK_STACK(main_), GTK_STACK_TRANSITION_TYPE_NONE);
  hub_ = HomeHubView::create(model_, options_.scheduler, options_.images, options_.profile);
  gtk_stack_add_named(GTK_STACK(main_), hub_->widget(), "hub");
  static constexpr const char* kNames[] = {"tirn-layer-workspace", "tirn-layer-media-web-view",
                                           "tirn-layer-media-controls", "tirn-layer-mini-player"};
  for (int i = 0; i < 4; ++i) {
    GtkWidget* slot = makeBox(GTK_ORIENTATION_VERTICAL, 0, {"tirn-layer-empty"});
    gtk_widget_set_name(slot, kNames[i]);
    gtk_widget_set_hexpand(slot, TRUE);
    gtk_widget_set_vexpand(slot, TRUE);
    gtk_widget_set_can_target(slot, FALSE);
    slots_[i] = slot;
    if (i == 0) {
      gtk_stack_add_named(GTK_STACK(main_), slot, "workspace");
    } else {
      gtk_overlay_add_overlay(GTK_OVERLAY(root_), slot);
    }
  }
  gtk_stack_add_named(GTK_STACK(main_), makeBox(GTK_ORIENTATION_VERTICAL, 0), "nothing");
  gtk_overlay_set_child(GTK_OVERLAY(root_), main_);

  // The first appearance runs the start-up steps once.
  g_signal_connect(root_, "map", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* self = static_cast<HomeFrame*>(data);
                     if (self->appeared_) return;
                     self->appeared_ = true;
                     self->model_.appear();
                   }),
                   this);
  subscription_ = model_.observe([this] { update(); });
  update();
}

void HomeFrame::setLayerContent(FrameLayer layer, GtkWidget* content) {
  GtkWidget* slot = slots_[static_cast<int>(layer)];
  clearBox(slot);
  if (content) gtk_box_append(GTK_BOX(slot), content);
  gtk_widget_set_can_target(slot, content != nullptr);
  setClass(slot, "tirn-layer-empty", content == nullptr);
}

void HomeFrame::attachTopLayers(const std::function<void(GtkOverlay*)>& attach) {
  if (topLayersAttached_) return;
  topLayersAttached_ = true;
  attach(GTK_OVERLAY(root_));
}

GtkWidget* HomeFrame::interimWorkspace(const TirnPlatform& platform) {
  // The platform's page with its load indicator and a way home; the
  // workspace screens replace this.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_widget_set_name(overlay, "tirn-interim-workspace");
  GtkWidget* view = options_.webViewFor ? options_.webViewFor(platform) : nullptr;
  if (view) {
    platform::detachFromParent(view);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), view);
  }
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), LoadIndicatorOverlay::create(platform.name, model_.webProgress)->widget());
  GtkWidget* home = makeButton(makeSymbol("house.fill", 18), tr("Home"), {"tirn-go"}, [this] { model_.goHome(); });
  gtk_widget_set_name(home, "tirn-workspace-home");
  gtk_widget_set_halign(home, GTK_ALIGN_END);
  gtk_widget_set_valign(home, GTK_ALIGN_END);
  setMargins(home, 16, 16, 24, 16);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), home);
  return overlay;
}

void HomeFrame::update() {
  const auto& selected = model_.selectedPlatform();
  if (selected == shownPlatform_) return;
  shownPlatform_ = selected;
  setLayerContent(FrameLayer::kWorkspace, nullptr);
  setLayerContent(FrameLayer::kMediaWebView, nullptr);
  switch (model_.mainContent()) {
    case MainContent::kHub:
      gtk_stack_set_visible_child_name(GTK_STACK(main_), "hub");
      break;
    case MainContent::kAppWorkspace:
    case MainContent::kBrowserWorkspace:
      setLayerContent(FrameLayer::kWorkspace, interimWorkspace(*selected));
      gtk_stack_set_visible_child_name(GTK_STACK(main_), "workspace");
      break;
    case MainContent::kMediaOnly:
      // The media platforms are shown by the media layer, full-screen.
      setLayerContent(FrameLayer::kMediaWebView, interimWorkspace(*selected));
      gtk_stack_set_visible_child_name(GTK_STACK(main_), "nothing");
      break;
  }
}

}  // namespace tirn::home
