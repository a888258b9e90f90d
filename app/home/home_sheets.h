// HomeSheets: what the home screen lays over everything and presents
// modally, wired to the home model and the services it holds (the
// configuration, the update check, the DNS shield, the accounts): the
// server screens (the maintenance screen, else the update popup), the five
// sheets (add a site, account and profile, privacy notice, install to the
// home screen, a page's popup window) one at a time, and the DNS profile
// guide alert.
//
// The sheets follow the model's flags: a flag raised by the hub, the header
// or a card requests its sheet; closing a sheet (its button, Escape, or an
// action that closes it) lowers the flag through the model. The home frame
// calls attach() with its overlay, which puts the server screens and the
// sheets on top, in that order. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <gtk/gtk.h>

#include "app/home/home_model.h"
#include "app/screens/account_sheet_view.h"
#include "app/screens/add_platform_view.h"
#include "app/screens/install_to_home_view.h"
#include "app/screens/privacy_notice_view.h"
#include "app/screens/profile_guide_alert.h"
#include "app/screens/profile_state.h"
#include "app/screens/screen_services.h"
#include "app/screens/server_screen_views.h"
#include "app/screens/sheet_arbiter.h"
#include "app/screens/sheet_host.h"

namespace tirn::home {

struct HomeSheetsServices {
  HomeModel& model;
  runtime::PlatformStore& store;
  // The shared pool's cache clearing that keeps logins.
  std::function<void()> clearBrowsingCaches;
  screens::ProfileState& profile;
  // The install sheet's platform icon.
  runtime::RemoteIconCache& icons;
};

class HomeSheets {
 public:
  // Everything in `services` and `window` must outlive this.
  HomeSheets(GtkWindow* window, HomeSheetsServices services);
  ~HomeSheets();
  HomeSheets(const HomeSheets&) = delete;
  HomeSheets& operator=(const HomeSheets&) = delete;

  // Adds the server screens and then the sheets as the top layers.
  void attach(GtkOverlay* overlay);

  // A page opened a popup window: `popupView` is shown in the "Sign In /
  // Verify" sheet; `closed` runs when the user closes it.
  void showPopup(GtkWidget* popupView, std::function<void()> closed);
  void closePopup();

  screens::SheetHost& host() { return host_; }
  screens::SheetArbiter& arbiter() { return arbiter_; }
  screens::ServerScreenLayer& serverScreens() { return server_; }
  screens::ProfileGuideAlert& profileGuide() { return guide_; }
  // The view of the sheet on screen, null when another (or none) is up.
  screens::AddPlatformSheet* addSheet() const { return add_.lock().get(); }
  screens::TavixGoogleAccountSheet* accountSheet() const { return account_.lock().get(); }
  screens::TavixPrivacyNoticeSheet* privacySheet() const { return privacy_.lock().get(); }
  screens::InstallToHomeSheet* installSheet() const { return install_.lock().get(); }

 private:
  void followModel();
  void present(std::optional<screens::SheetKind> kind);
  void closedByUser(screens::SheetKind kind);
  void openAccountPage(const platform::Url& fresh);

  HomeSheetsServices services_;
  screens::SheetArbiter arbiter_;
  screens::SheetHost host_;
  screens::ServerScreenLayer server_;
  screens::ProfileGuideAlert guide_;
  std::weak_ptr<screens::AddPlatformSheet> add_;
  std::weak_ptr<screens::TavixGoogleAccountSheet> account_;
  std::weak_ptr<screens::TavixPrivacyNoticeSheet> privacy_;
  std::weak_ptr<screens::InstallToHomeSheet> install_;
  std::string installShownId_;  // the entry the install sheet on screen is for
  platform::GObjectPtr<GtkWidget> popupView_;
  std::function<void()> popupClosed_;
  platform::Subscription modelChanged_;
  platform::Subscription presentedChanged_;
};

}  // namespace tirn::home
