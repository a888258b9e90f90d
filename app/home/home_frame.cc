/*
 * Assembles the home screen as an overlay whose main child is a stack with two pages, the hub and
 * the workspace slot. Model notifications reach update(), which picks the page; slot contents and
 * upper layers come from outside through the two public setters. The first mapping of the root
 * widget starts the model.
 */
#include "app/home/home_frame.h"

#include "app/screens/ui_helpers.h"

namespace tirn::home {

using namespace screens;

HomeFrame* HomeFrame::create(HomeModel& model, Options options) {
  auto frame = std::unique_ptr<HomeFrame>(new HomeFrame(model, std::move(options)));
  HomeFrame* raw = frame.get();
  // The root is read through raw because the local pointer may already be empty when the arguments
  // are evaluated.
  keepWithWidget(raw->root_, std::move(frame));
  return raw;
}

HomeFrame::HomeFrame(HomeModel& model, Options options) : model_(model), options_(std::move(options)) {
  root_ = gtk_overlay_new();
  gtk_widget_set_name(root_, "tirn-home-frame");
  addClasses(root_, {"tirn-home-frame"});

  main_ = gtk_stack_new();
  gtk_stack_set_transition_type(GTK_STACK(main_), GTK_STACK_TRANSITION_TYPE_NONE);
  hub_ = HomeHubView::create(model_, options_.scheduler, options_.images, options_.icons, options_.profile);
  gtk_stack_add_named(GTK_STACK(main_), hub_->widget(), "hub");
  // The workspace layer: the open platform's workspace (HomeWorkspaces).
  GtkWidget* slot = makeBox(GTK_ORIENTATION_VERTICAL, 0, {"tirn-layer-empty"});
  gtk_widget_set_name(slot, "tirn-layer-workspace");
  gtk_widget_set_hexpand(slot, TRUE);
  gtk_widget_set_vexpand(slot, TRUE);
  gtk_widget_set_can_target(slot, FALSE);
  slots_[static_cast<int>(FrameLayer::kWorkspace)] = slot;
  gtk_stack_add_named(GTK_STACK(main_), slot, "workspace");
  gtk_overlay_set_child(GTK_OVERLAY(root_), main_);

  // The first appearance runs the start-up steps once.
  g_signal_connect(root_, "map", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* self = static_cast<HomeFrame*>(data);
                     // GTK emits map again each time the frame is hidden and shown.
                     if (self->appeared_) return;
                     self->appeared_ = true;
                     self->model_.appear();
                   }),
                   this);
  // Both pages must already be in the stack, since update() selects one by name.
  subscription_ = model_.observe([this] { update(); });
  update();
}

void HomeFrame::setLayerContent(FrameLayer layer, GtkWidget* content) {
  GtkWidget* slot = slots_[static_cast<int>(layer)];
  // Clearing first keeps at most one widget in a slot. The new content must not have a parent yet.
  clearBox(slot);
  if (content) gtk_box_append(GTK_BOX(slot), content);
  gtk_widget_set_can_target(slot, content != nullptr);
  setClass(slot, "tirn-layer-empty", content == nullptr);
}

void HomeFrame::attachTopLayers(const std::function<void(GtkOverlay*)>& attach) {
  // Overlays stack in the order they are added, so a second run would lay another set on top;
  // later calls do nothing.
  if (topLayersAttached_) return;
  topLayersAttached_ = true;
  attach(GTK_OVERLAY(root_));
}

void HomeFrame::update() {
  // The workspaces fill their own layer (the media platforms' player lies
  // over it, in the media layer); the frame only chooses hub or workspace.
  const MainContent content = model_.mainContent();
  // shownContent_ starts empty and equals no value, so the first call always selects a page.
  if (content == shownContent_) return;
  shownContent_ = content;
  gtk_stack_set_visible_child_name(GTK_STACK(main_), content == MainContent::kHub ? "hub" : "workspace");
}

}  // namespace tirn::home
