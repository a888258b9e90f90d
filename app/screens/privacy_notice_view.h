// TavixPrivacyNoticeSheet: the server's notices with the application's
// privacy statements, a button that clears the temporary web caches while
// keeping logins, and the acknowledgement. It stores nothing itself: the
// link, the cache and the acknowledgement are the home screen's callbacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "app/screens/server_records.h"
#include "app/screens/sheet_host.h"

namespace tirn::screens {

struct PrivacyNoticeActions {
  std::function<void(const std::string& linkUrl)> onOpenLink;
  std::function<void()> onAcknowledge;
  std::function<void()> onClearCache;
};

class TavixPrivacyNoticeSheet {
 public:
  TavixPrivacyNoticeSheet(const std::vector<Notice>& notices, PrivacyNoticeActions actions);

  GtkWidget* widget() const { return root_; }
  SheetOptions options() const { return {.title = tr("Privacy Notice")}; }
  // The link buttons, in notice order (notices without a link have none).

 private:
  PrivacyNoticeActions actions_;
  bool cacheCleared_ = false;
  GtkWidget* root_;
  GtkWidget* cache_;
  GtkWidget* cacheLabel_;
};

}  // namespace tirn::screens
