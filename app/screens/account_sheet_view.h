// TavixGoogleAccountSheet: the local profile (photo and display name) and
// the three ways into the account provider's pages. The name is written to
// the profile with every edit; a picked photo is stored and shown through
// the profile state, which outlives the sheet. The account buttons only
// call the home screen's callbacks.
#pragma once

#include <functional>
#include <memory>

#include <gtk/gtk.h>

#include "app/screens/profile_avatar_view.h"
#include "app/screens/profile_state.h"
#include "app/screens/screen_services.h"
#include "app/screens/sheet_host.h"

namespace tirn::screens {

struct AccountActions {
  std::function<void()> onSignIn;
  std::function<void()> onSignUp;
  std::function<void()> onSwitch;
};

class TavixGoogleAccountSheet {
 public:
  // `accounts` and `profile` must outlive the sheet.
  TavixGoogleAccountSheet(AccountService& accounts, ProfileState& profile, AccountActions actions);
  ~TavixGoogleAccountSheet();

  GtkWidget* widget() const { return root_; }
  SheetOptions options() const { return {.title = tr("Profile & Account")}; }

  // What the photo chooser answers with (images only).
  void photoChosen(GFile* file);

 private:
  void render();
  void choosePhoto();

  AccountService& accounts_;
  ProfileState& profile_;
  AccountActions actions_;
  TavixProfileAvatarView avatar_;
  GtkWidget* root_;
  GtkWidget* photoButton_;
  GtkWidget* photoLabel_;
  GtkWidget* removeButton_;
  GtkWidget* nameEntry_;
  GtkWidget* title_;
  GtkWidget* status_;
  GtkWidget* signIn_;
  GtkWidget* signInLabel_;
  GtkWidget* signUp_;
  GtkWidget* switch_;
  platform::GObjectPtr<GtkFileChooserNative> chooser_;
  platform::Subscription accountsChanged_;
  platform::Subscription profileChanged_;
};

}  // namespace tirn::screens
