// The alert that guides the user through installing the DNS profile, shown
// while the DNS shield raises its guide flag: "Open Settings" opens the
// system's settings, "OK" only closes; either sets the flag back to false.
// It carries the theme's "tirn-alert" class (dark, in the app's violets);
// the home screen installs that theme before it shows the alert.
#pragma once

#include <gtk/gtk.h>

#include "app/screens/screen_services.h"
#include "platform/gobject_ptr.h"

namespace tirn::screens {

class ProfileGuideAlert {
 public:
  // `shield` must outlive the alert; `parent` is the window it is modal to.
  ProfileGuideAlert(GtkWindow* parent, DnsShieldService& shield);
  ~ProfileGuideAlert();
  ProfileGuideAlert(const ProfileGuideAlert&) = delete;
  ProfileGuideAlert& operator=(const ProfileGuideAlert&) = delete;

  // The dialog while it is up, else null.
  GtkWidget* dialog() const { return dialog_; }
  // Answers the dialog as its buttons do ("settings" or "ok").
  void respond(const char* response);

 private:
  void follow();
  void close();

  GtkWindow* parent_;
  DnsShieldService& shield_;
  GtkWidget* dialog_ = nullptr;
  platform::Subscription guideChanged_;
};

}  // namespace tirn::screens
