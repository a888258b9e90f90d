/*
 * Builds the window-filling maintenance and update screens and swaps them as the configuration
 * changes. The two views lay out prepared texts and addresses and report taps through callbacks.
 * ServerScreenLayer owns the view that is up: a publication calls refresh, which asks the overlay
 * model for the screen, rebuilds it only if the screen or its record changed, and hides the layer
 * when there is none. Taps feed the same path: a dismissal calls refresh directly, and a status
 * check starts a fetch whose publication does.
 */
#include "app/screens/server_screen_views.h"

#include "app/screens/ui_helpers.h"
#include "platform/main_queue.h"
#include "platform/web_view.h"

namespace tirn::screens {
namespace {

// A null `symbol` gives a button with text alone. The look class sits on the inner row, while the
// button itself gets the plain class.
GtkWidget* wideButton(const char* symbol, const std::string& text, std::initializer_list<const char*> textClasses,
                      const char* lookClass, std::function<void()> action) {
  GtkWidget* label = makeLabel(text, textClasses, {.xalign = 0.5f, .centreLines = true});
  GtkWidget* look = addClasses(makeCentredRow(symbol ? makeSymbol(symbol, 16) : nullptr, label, 8), {lookClass});
  return makeButton(look, text, {"sheet-plain"}, std::move(action));
}

// Centres `panel` in a layer that fills the window, on `backgroundClass`.
GtkWidget* centredLayer(GtkWidget* panel, const char* backgroundClass) {
  GtkWidget* layer = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), {backgroundClass});
  gtk_widget_set_hexpand(layer, TRUE);
  gtk_widget_set_vexpand(layer, TRUE);
  for (auto margin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
                      gtk_widget_set_margin_end})
    margin(panel, 24);
  gtk_widget_set_valign(panel, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(panel, TRUE);
  GtkWidget* scroll = makeSheetScroll(panel);
  // Keeps the scroller from asking for the panel's full height, so a tall panel scrolls instead of
  // stretching the window.
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroll), FALSE);
  gtk_box_append(GTK_BOX(layer), scroll);
  // Nothing under a server screen is reached.
  GtkGesture* swallow = gtk_gesture_click_new();
  gtk_widget_add_controller(layer, GTK_EVENT_CONTROLLER(swallow));
  return layer;
}

}  // namespace

// The content decides which buttons exist: each address present adds one, and Later appears only
// with `showLater`. `opener` is captured by reference and must outlive the popup.
TavixUpdatePopupView::TavixUpdatePopupView(const AppUpdate& appUpdate, const std::string& serverURL,
                                           UrlOpener& opener, std::function<void()> onDismiss) {
  UpdatePopupContent content = updatePopupContent(appUpdate, serverURL);
  GtkWidget* panel = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 14), {"update-panel"});
  gtk_widget_set_halign(panel, GTK_ALIGN_FILL);
  gtk_box_append(GTK_BOX(panel), makeLabel(content.title, {"sheet-title3", "sheet-heavy", "sheet-white"}));
  gtk_box_append(GTK_BOX(panel), makeLabel(content.buildLine, {"sheet-caption", "sheet-bold", "sheet-violet-text"}));
  gtk_box_append(GTK_BOX(panel), makeLabel(content.notes, {"sheet-subheadline", "install-step-text"}));
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  if (content.otaAddress) {
    // Copied, because `content` ends with the constructor while the handler lives on in the
    // button.
    std::string address = *content.otaAddress;
    GtkWidget* ota = wideButton("arrow.down.circle.fill", tr("Update Now (Wireless OTA)"),
                                {"sheet-subheadline", "sheet-bold"}, "update-ota", [&opener, address] { opener.open(address); });
    gtk_widget_set_name(ota, "update-ota-button");
    gtk_box_append(GTK_BOX(buttons), ota);
  }
  if (content.packageAddress) {
    std::string address = *content.packageAddress;
    GtkWidget* package = wideButton("square.and.arrow.down.fill", tr("Download Signed .ipa (AltStore / SideStore)"),
                                    {"sheet-caption", "sheet-bold"}, "update-package",
                                    [&opener, address] { opener.open(address); });
    gtk_widget_set_name(package, "update-package-button");
    gtk_box_append(GTK_BOX(buttons), package);
  }
  if (content.showLater) {
    GtkWidget* later = makeButton(
        makeLabel(tr("Later"), {"sheet-subheadline", "sheet-bold", "update-later"}, {.xalign = 0.5f}), tr("Later"), {"sheet-plain"},
        std::move(onDismiss));
    gtk_widget_set_name(later, "update-later-button");
    gtk_box_append(GTK_BOX(buttons), later);
  }
  gtk_box_append(GTK_BOX(panel), buttons);
  root_ = centredLayer(panel, "server-dimmer");
  // Gives the panel its title as accessible name; -1 ends the property list.
  gtk_accessible_update_property(GTK_ACCESSIBLE(panel), GTK_ACCESSIBLE_PROPERTY_LABEL, content.title.c_str(), -1);
}

// The view is built once from `maintenance` and not updated afterwards; a changed record is shown
// by building a new view.
TavixMaintenanceView::TavixMaintenanceView(const Maintenance& maintenance, std::function<void()> onRefresh) {
  MaintenanceTexts texts = maintenanceTexts(maintenance);
  GtkWidget* panel = addClasses(gtk_box_new(GTK_ORIENTATION_VERTICAL, 16), {"maintenance-panel"});
  gtk_box_append(GTK_BOX(panel), makeSymbol("wrench.and.screwdriver.fill", 46, {"sheet-system-yellow"}));
  gtk_box_append(GTK_BOX(panel), makeLabel(texts.title, {"sheet-title2", "sheet-heavy", "sheet-white"},
                                           {.xalign = 0.5f, .centreLines = true}));
  gtk_box_append(GTK_BOX(panel), makeLabel(texts.message, {"sheet-subheadline", "sheet-gray"},
                                           {.xalign = 0.5f, .centreLines = true}));
  GtkWidget* check = wideButton("arrow.clockwise", tr("Check Status"), {"sheet-subheadline", "sheet-bold"},
                                "maintenance-check", std::move(onRefresh));
  gtk_widget_set_name(check, "maintenance-check-button");
  gtk_widget_set_margin_top(check, 6);
  gtk_box_append(GTK_BOX(panel), check);
  root_ = centredLayer(panel, "server-backdrop");
  gtk_accessible_update_property(GTK_ACCESSIBLE(panel), GTK_ACCESSIBLE_PROPERTY_LABEL, texts.title.c_str(), -1);
}

ServerScreenLayer::ServerScreenLayer(ConfigurationService& configuration, UpdateService& updates, UrlOpener& opener)
    : configuration_(configuration), updates_(updates), opener_(opener) {
  root_ = platform::GObjectPtr<GtkWidget>::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_widget_set_name(root_.get(), "server-screens");
  gtk_widget_set_hexpand(root_.get(), TRUE);
  gtk_widget_set_vexpand(root_.get(), TRUE);
  // Hidden until a server screen is due, so that the window-filling box does not cover what lies
  // beneath.
  gtk_widget_set_visible(root_.get(), FALSE);
  configurationChanged_ = configuration_.observe([this] { refresh(); });
  refresh();
}

ServerScreenLayer::~ServerScreenLayer() {
  // Cancelled first, so that no publication calls refresh on a layer being torn down.
  configurationChanged_.cancel();
  platform::detachFromParent(root_.get());
}

void ServerScreenLayer::refresh() {
  ServerRecords records = serverRecordsOf(configuration_.config());
  ServerScreen next = model_.screen(records, updates_.currentBuildNumber());
  // Only the record behind the coming screen counts. During maintenance a new update record
  // changes nothing on screen and `shown_` keeps the old one; that does not matter, as leaving
  // maintenance changes `next` and forces a rebuild.
  bool sameRecords = next == ServerScreen::kMaintenance ? records.maintenance == shown_.maintenance
                                                        : records.appUpdate == shown_.appUpdate;
  if (next == screen_ && sameRecords) return;
  screen_ = next;
  shown_ = records;
  while (GtkWidget* child = gtk_widget_get_first_child(root_.get())) gtk_box_remove(GTK_BOX(root_.get()), child);
  // The old view's handler may be running ("Later"): it goes on the next turn.
  if (update_ || maintenance_) {
    // The closure does nothing but carry the old views, which are destroyed along with it. Shared
    // pointers keep it copyable, which captured unique pointers would not. Moving out leaves both
    // members null, so the switch below fills at most one.
    platform::postToMain([update = std::shared_ptr<TavixUpdatePopupView>(std::move(update_)),
                          maintenance = std::shared_ptr<TavixMaintenanceView>(std::move(maintenance_))] {});
  }
  switch (next) {
    case ServerScreen::kMaintenance:
      // The fetch gets no `done`: a newly published configuration comes back through the observer,
      // which calls refresh.
      maintenance_ = std::make_unique<TavixMaintenanceView>(records.maintenance,
                                                            [this] { configuration_.fetchSignedAdminConfig({}); });
      gtk_box_append(GTK_BOX(root_.get()), maintenance_->widget());
      break;
    case ServerScreen::kUpdate:
      update_ = std::make_unique<TavixUpdatePopupView>(records.appUpdate, updates_.serverURL(), opener_, [this] {
        // The build advertised at the moment of the tap.
        model_.dismissUpdate(serverRecordsOf(configuration_.config()));
        // Putting a build off publishes nothing, so the screen is chosen again by hand. This takes
        // down the very popup whose handler is still running.
        refresh();
      });
      gtk_box_append(GTK_BOX(root_.get()), update_->widget());
      break;
    case ServerScreen::kNone:
      break;
  }
  gtk_widget_set_visible(root_.get(), next != ServerScreen::kNone);
}

}  // namespace tirn::screens
