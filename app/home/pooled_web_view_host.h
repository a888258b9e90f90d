// The selected platform's live web view, taken from the pool or made and
// stored there, kept in step with the home model: it loads the requested
// address when the model asks for a load, and feeds the model the page's
// address and load progress. It stands where the blocking web view will.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/home/home_model.h"
#include "app/runtime/web_view_pool.h"
#include "platform/gobject_ptr.h"

namespace tirn::home {

class PooledWebViewHost {
 public:
  // Borrows both; they must outlive the host.
  PooledWebViewHost(HomeModel& model, runtime::WebViewPool& pool);
  PooledWebViewHost(const PooledWebViewHost&) = delete;
  PooledWebViewHost& operator=(const PooledWebViewHost&) = delete;

  // The view of `platform`: the pooled one, or a new one loading the
  // model's requested address (else the platform's start address).
  GtkWidget* viewFor(const TirnPlatform& platform);

 private:
  void follow(platform::WebView* view, const std::string& id);
  void onModelChanged();

  HomeModel& model_;
  runtime::WebViewPool& pool_;
  std::int64_t handledNonce_ = 0;
  std::vector<platform::SignalConnection> connections_;
  Subscription subscription_;
};

}  // namespace tirn::home
