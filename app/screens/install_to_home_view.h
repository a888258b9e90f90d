// InstallToHomeSheet: the sheet that puts one platform on the home screen
// as a web clip. The download button has the DNS shield build and hand over
// the platform's profile, and shows whether that hand-over started; the
// settings button opens the system's settings.
#pragma once

#include <memory>

#include <gtk/gtk.h>

#include "app/runtime/remote_icon_cache.h"
#include "app/runtime/tirn_platform.h"
#include "app/screens/install_sheet_model.h"
#include "app/screens/screen_services.h"
#include "app/screens/sheet_host.h"

namespace tirn::screens {

class InstallToHomeSheet : public std::enable_shared_from_this<InstallToHomeSheet> {
 public:
  // `shield` and `icons` (where the platform's remote icon comes from)
  // must outlive the sheet.
  InstallToHomeSheet(runtime::TirnPlatform platform, DnsShieldService& shield, runtime::RemoteIconCache& icons);

  GtkWidget* widget() const { return root_; }
  SheetOptions options() const { return {.title = tr("Install App Icon")}; }
  HandOverState state() const { return handOver_.state(); }

 private:
  void pressDownload();
  void render();

  runtime::TirnPlatform platform_;
  DnsShieldService& shield_;
  InstallHandOver handOver_;
  GtkWidget* root_;
  GtkWidget* download_;
  GtkWidget* downloadSymbol_;
  GtkWidget* downloadLabel_;
  GtkWidget* errorLine_;
};

}  // namespace tirn::screens
