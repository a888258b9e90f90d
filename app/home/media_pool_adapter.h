// The workspaces' MediaPool over the real web view pool.
#pragma once

#include "app/home/media_pool.h"
#include "app/runtime/web_view_pool.h"

namespace tirn::home {

// Forwards to the borrowed pool, with arguments unchanged, in each method but pauseMedia, which
// looks up the page's view and acts on that directly.
class WebViewMediaPool final : public MediaPool {
 public:
  explicit WebViewMediaPool(runtime::WebViewPool& pool) : pool_(pool) {}
  void userPauseAllActiveMedia() override { pool_.userPauseAllActiveMedia(); }
  void userPlayActiveMedia() override { pool_.userPlayActiveMedia(); }
  void enterPiP(const std::string& id) override { pool_.enterPiP(id); }
  void setPipAppearance(bool on, const std::string& id) override { pool_.setPipAppearance(on, id); }
  void pauseMedia(const std::string& id) override;
  void remove(const std::string& id) override { pool_.remove(id); }

 private:
  // A plain reference, so the pool must outlive this adapter.
  runtime::WebViewPool& pool_;
};

}  // namespace tirn::home
