#include "app/home/app_workspace_view.h"

#include "platform/web_view.h"

namespace tirn::home {

AppWorkspaceView::AppWorkspaceView(HomeModel& model, OrbPlacement& placement, MediaPool& pool, TirnPlatform platform)
    : overlay_(platform::GObjectPtr<GtkWidget>::retain(gtk_overlay_new())),
      controls_(model, placement, pool, std::move(platform)) {
  slot_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_hexpand(slot_, TRUE);
  gtk_widget_set_vexpand(slot_, TRUE);
  gtk_overlay_set_child(GTK_OVERLAY(overlay_.get()), slot_);
  loadSlot_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_can_target(loadSlot_, FALSE);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_.get()), loadSlot_);
  controls_.attach(GTK_OVERLAY(overlay_.get()));
  modelChanged_ = model.observe([this] { controls_.refresh(); });
}

AppWorkspaceView::~AppWorkspaceView() {
  modelChanged_.cancel();
  controls_.detach();
  if (view_ && gtk_widget_get_parent(GTK_WIDGET(view_.get())) == slot_) gtk_box_remove(GTK_BOX(slot_), GTK_WIDGET(view_.get()));
}

void AppWorkspaceView::setWebView(WebKitWebView* view) {
  if (view == view_.get() && view && gtk_widget_get_parent(GTK_WIDGET(view)) == slot_) return;
  if (view_ && gtk_widget_get_parent(GTK_WIDGET(view_.get())) == slot_) gtk_box_remove(GTK_BOX(slot_), GTK_WIDGET(view_.get()));
  view_ = view ? platform::WebViewPtr::retain(view) : platform::WebViewPtr();
  if (!view) return;
  platform::detachFromParent(GTK_WIDGET(view));
  gtk_widget_set_can_target(GTK_WIDGET(view), TRUE);
  gtk_widget_set_hexpand(GTK_WIDGET(view), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(view), TRUE);
  gtk_box_append(GTK_BOX(slot_), GTK_WIDGET(view));
}

}  // namespace tirn::home
