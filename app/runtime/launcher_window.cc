/*
 * Builds the main window, a platform list beside a stack of web views, and ties it to the store
 * and the launcher. A change in the store rebuilds the rows; activating a row asks the launcher to
 * open that platform, and the launcher's showView callback brings the view into the stack and
 * updates selection and title. The platform id travels as the row's widget name. The window and
 * this object may go away in either order, so the destroy handler and the destructor each undo the
 * links that would otherwise reach something gone.
 */
#include "app/runtime/launcher_window.h"

#include <adwaita.h>

#include <string>

#include "platform/web_view.h"

namespace tirn::runtime {
namespace {

constexpr const char kPlaceholderName[] = "placeholder";

GtkWidget* makeRow(const TirnPlatform& entry) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_margin_top(box, 8);
  gtk_widget_set_margin_bottom(box, 8);
  gtk_widget_set_margin_start(box, 12);
  gtk_widget_set_margin_end(box, 12);
  GtkWidget* name = gtk_label_new(entry.name.c_str());
  gtk_label_set_xalign(GTK_LABEL(name), 0);
  gtk_widget_add_css_class(name, "heading");
  GtkWidget* subtitle = gtk_label_new(entry.subtitle.c_str());
  gtk_label_set_xalign(GTK_LABEL(subtitle), 0);
  gtk_label_set_ellipsize(GTK_LABEL(subtitle), PANGO_ELLIPSIZE_END);
  gtk_widget_add_css_class(subtitle, "dim-label");
  gtk_box_append(GTK_BOX(box), name);
  gtk_box_append(GTK_BOX(box), subtitle);
  GtkWidget* row = gtk_list_box_row_new();
  gtk_list_box_row_set_child(GTK_LIST_BOX_ROW(row), box);
  // The id is kept as the widget name because show() and onRowActivated() read it back to match a
  // row to its platform.
  gtk_widget_set_name(row, entry.id.c_str());
  return row;
}

}  // namespace

LauncherWindow::LauncherWindow(GtkApplication* application, PlatformStore& store, PlatformLauncher& launcher)
    : store_(store), launcher_(launcher) {
  window_ = GTK_WINDOW(adw_application_window_new(application));
  gtk_window_set_title(window_, "Tirn");
  gtk_window_set_default_size(window_, 1100, 760);

  list_ = GTK_LIST_BOX(gtk_list_box_new());
  gtk_list_box_set_selection_mode(list_, GTK_SELECTION_SINGLE);
  g_signal_connect(list_, "row-activated", G_CALLBACK(onRowActivated), this);
  GtkWidget* scroller = gtk_scrolled_window_new();
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), GTK_WIDGET(list_));
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scroller, 260, -1);

  content_ = GTK_STACK(gtk_stack_new());
  gtk_widget_set_hexpand(GTK_WIDGET(content_), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(content_), TRUE);
  GtkWidget* placeholder = gtk_label_new("Pick a platform");
  gtk_widget_add_css_class(placeholder, "title-2");
  gtk_stack_add_named(content_, placeholder, kPlaceholderName);

  GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_paned_set_start_child(GTK_PANED(paned), scroller);
  gtk_paned_set_end_child(GTK_PANED(paned), GTK_WIDGET(content_));
  // Extra width goes to the web view, and the list cannot be dragged narrower than its minimum
  // width.
  gtk_paned_set_resize_start_child(GTK_PANED(paned), FALSE);
  gtk_paned_set_shrink_start_child(GTK_PANED(paned), FALSE);

  GtkWidget* toolbar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // An AdwApplicationWindow has no separate title bar slot, so the header bar is the first child
  // of the content.
  gtk_box_append(GTK_BOX(toolbar), adw_header_bar_new());
  gtk_widget_set_vexpand(paned, TRUE);
  gtk_box_append(GTK_BOX(toolbar), paned);
  adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_), toolbar);

  platformsSubscription_ = store_.platforms.observe([this](const auto&) { rebuildRows(); });
  // Fills the list from the platforms already in the store; the subscription above serves later
  // changes.
  rebuildRows();
  launcher_.showView = [this](platform::WebView* view, const TirnPlatform& entry) { show(view, entry); };
  popupWindow_ = std::make_unique<PopupWindow>(window_, launcher_.activePopup);
  destroyConnection_ =
      platform::SignalConnection(window_, g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this));
}

LauncherWindow::~LauncherWindow() {
  if (window_) {
    // Leave the window to GTK, but no longer act on it.
    g_signal_handlers_disconnect_by_data(list_, this);
    // Without this, destroying the window later would call onDestroy with a pointer to a deleted
    // object.
    destroyConnection_.disconnect();
    launcher_.showView = nullptr;
  }
}

// Runs while GTK destroys the window. The subscription and showView are dropped because their
// callbacks use the widgets, and the pointers become null so that present() and the destructor
// leave the window alone.
void LauncherWindow::onDestroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<LauncherWindow*>(data);
  self->platformsSubscription_.cancel();
  self->popupWindow_.reset();
  self->launcher_.showView = nullptr;
  self->window_ = nullptr;
  self->list_ = nullptr;
  self->content_ = nullptr;
}

void LauncherWindow::rebuildRows() {
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(list_))) gtk_list_box_remove(list_, child);
  for (const TirnPlatform& entry : store_.platforms.get()) gtk_list_box_append(list_, makeRow(entry));
}

void LauncherWindow::show(platform::WebView* view, const TirnPlatform& entry) {
  GtkWidget* widget = GTK_WIDGET(view);
  if (gtk_widget_get_parent(widget) != GTK_WIDGET(content_)) {
    // A GTK widget has one parent at a time, so a view still held elsewhere must leave it before
    // joining the stack. A view already in the stack skips this and is just made visible.
    platform::detachFromParent(widget);
    gtk_stack_add_child(content_, widget);
  }
  gtk_stack_set_visible_child(content_, widget);
  for (GtkWidget* row = gtk_widget_get_first_child(GTK_WIDGET(list_)); row; row = gtk_widget_get_next_sibling(row)) {
    // Selecting a row from code does not emit "row-activated", so this does not open the platform
    // a second time.
    if (entry.id == gtk_widget_get_name(row)) gtk_list_box_select_row(list_, GTK_LIST_BOX_ROW(row));
  }
  gtk_window_set_title(window_, ("Tirn \u2014 " + entry.name).c_str());
}

void LauncherWindow::onRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  auto* self = static_cast<LauncherWindow*>(data);
  std::string id = gtk_widget_get_name(GTK_WIDGET(row));
  for (const TirnPlatform& entry : self->store_.platforms.get()) {
    if (entry.id == id) {
      // Copied so that the launcher's argument stays valid even if the store's list changes during
      // the call.
      TirnPlatform chosen = entry;
      self->launcher_.openPlatform(chosen);
      return;
    }
  }
}

}  // namespace tirn::runtime
