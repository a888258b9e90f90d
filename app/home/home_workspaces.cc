/*
 * Keeps the widgets in step with the model by recomputing them in sync(), which changes of the
 * model and of the media layer both trigger. sync() picks the stack page, hands the web view to
 * the place that hosts it, and last tells the host which platform is visible. Popups take a
 * separate path: `activePopup` drives followPopup(), and `shownPopup_` remembers what the sheet
 * shows, so that a close from either side does not come round again.
 */
#include "app/home/home_workspaces.h"

#include "app/home/workspace_style.h"
#include "app/runtime/system_symbols.h"
#include "app/screens/load_indicator_view.h"

namespace tirn::home {
namespace {

constexpr const char kEmpty[] = "empty";
constexpr const char kApp[] = "app";
constexpr const char kBrowser[] = "browser";

}  // namespace

HomeWorkspaces::HomeWorkspaces(HomeWorkspacesServices services)
    : model_(services.model),
      media_(services.media),
      layer_(services.model, services.media),
      host_(services.model, services.blockingViews),
      mediaView_(services.model, layer_, placement_, services.media) {
  installWorkspaceStyle(gdk_display_get_default());
  runtime::installSymbolIcons(gdk_display_get_default());
  content_ = platform::GObjectPtr<GtkWidget>::retain(gtk_stack_new());
  gtk_widget_set_hexpand(content_.get(), TRUE);
  gtk_widget_set_vexpand(content_.get(), TRUE);
  gtk_stack_add_named(GTK_STACK(content_.get()), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0), kEmpty);
  modelChanged_ = model_.observe([this] { sync(); });
  layerChanged_ = layer_.observe([this] { sync(); });
  popupChanged_ = host_.activePopup.observe([this](const runtime::PopupWebViewItemPtr& popup) { followPopup(popup); });
  sync();
}

HomeWorkspaces::~HomeWorkspaces() {
  modelChanged_.cancel();
  layerChanged_.cancel();
  popupChanged_.cancel();
  // Closes a popup still shown, which also drops the callback that captures this; sheets set
  // earlier must therefore still be alive here.
  setPopupSheet(nullptr);
}

void HomeWorkspaces::attachMediaLayer(GtkOverlay* overlay) {
  mediaView_.attach(overlay);
  sync();
}

void HomeWorkspaces::setPopupSheet(HomeSheets* sheets) {
  if (sheets_ && shownPopup_) sheets_->closePopup();
  // Forgotten so that followPopup() takes the current popup as new and shows it in the new sheets.
  shownPopup_.reset();
  sheets_ = sheets;
  followPopup(host_.activePopup.get());
}

void HomeWorkspaces::followPopup(const runtime::PopupWebViewItemPtr& popup) {
  if (popup == shownPopup_) return;
  // One popup sheet at a time: a newer window replaces the one shown.
  if (shownPopup_ && sheets_) sheets_->closePopup();
  shownPopup_ = popup;
  if (!popup || !sheets_) return;
  // The sheet's callback holds the item weakly, so it does not keep the popup alive by itself.
  std::weak_ptr<runtime::PopupWebViewItem> shown = popup;
  sheets_->showPopup(GTK_WIDGET(popup->webView.get()), [this, shown] {
    // Closed by the user: the window is no longer shown, and its page is
    // asked to close, so that its view does not live on unseen.
    shownPopup_.reset();
    // This leads to followPopup() with null, which matches the `shownPopup_` cleared above and
    // returns without closing the sheet a second time.
    if (host_.activePopup.get()) host_.activePopup.set(nullptr);
    if (auto item = shown.lock()) webkit_web_view_try_close(item->webView.get());
  });
}

void HomeWorkspaces::sync() {
  if (syncing_) return;  // reporting into the model from inside a sync
  syncing_ = true;
  GtkStack* stack = GTK_STACK(content_.get());
  std::optional<TirnPlatform> visible;
  const std::optional<TirnPlatform> held = layer_.platform();
  switch (model_.mainContent()) {
    case MainContent::kAppWorkspace: {
      const TirnPlatform& platform = *model_.selectedPlatform();
      // The stack stays as it is; the view goes to the media layer further down.
      if (held && held->id == platform.id) break;  // the media layer has it
      if (!app_ || app_->platform().id != platform.id) {
        // The old widget leaves the stack before its view is destroyed and before the name kApp is
        // used again.
        if (app_) gtk_stack_remove(stack, app_->widget());
        app_ = std::make_unique<AppWorkspaceView>(model_, placement_, media_, platform);
        gtk_box_append(app_->loadIndicatorSlot(),
                       screens::LoadIndicatorOverlay::create(platform.name, model_.webProgressState.progress)->widget());
        gtk_stack_add_named(stack, app_->widget(), kApp);
      }
      app_->setWebView(host_.acquire(platform));
      gtk_stack_set_visible_child_name(stack, kApp);
      visible = platform;
      break;
    }
    case MainContent::kBrowserWorkspace: {
      const TirnPlatform& platform = *model_.selectedPlatform();
      // Built once and kept, unlike the app workspace, which is rebuilt when the platform id
      // changes.
      if (!browser_) {
        browser_ = std::make_unique<BrowserWorkspaceView>(model_, platform, model_.webProgressState);
        gtk_stack_add_named(stack, browser_->widget(), kBrowser);
      }
      gtk_stack_set_visible_child_name(stack, kBrowser);
      // The browser's view exists from its first page on.
      if (!model_.browserShowingStartPage()) {
        browser_->setWebView(host_.acquire(platform));
        visible = platform;
      }
      break;
    }
    case MainContent::kHub:
    case MainContent::kMediaOnly:
      gtk_stack_set_visible_child_name(stack, kEmpty);
      break;
  }
  if (held) {
    mediaView_.show(host_.acquire(*held));
    // The full-screen player covers the stack, so its platform is the visible one; a mini player
    // over the hub leaves `visible` empty.
    if (layer_.isFullScreen()) visible = held;
  } else {
    mediaView_.show(nullptr);
  }
  host_.setVisible(visible);
  syncing_ = false;
}

}  // namespace tirn::home
