// The home screen's accounts over the account session manager: the two
// values it publishes, and a refresh without a web view (the home screen's
// own refreshes; the blocking web views refresh the manager themselves
// after their loads). Observers hear of a real change only: the manager
// publishes its flag after every refresh, changed or not, and the home
// screen need not redraw after every page load.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "app/home/home_services.h"
#include "app/runtime/account_session_manager.h"

namespace tirn::home {

class AccountSessionAccounts final : public AccountService {
 public:
  // `manager` must outlive the adapter.
  explicit AccountSessionAccounts(runtime::AccountSessionManager& manager);
  AccountSessionAccounts(const AccountSessionAccounts&) = delete;
  AccountSessionAccounts& operator=(const AccountSessionAccounts&) = delete;

  bool isGoogleSignedIn() const override { return manager_.isGoogleSignedIn.get(); }
  const std::string& googleEmail() const override { return manager_.googleEmail.get(); }
  void refreshSessionState() override { manager_.refreshSessionState(); }
  [[nodiscard]] Subscription observe(std::function<void()> changed) override;

 private:
  void published();

  runtime::AccountSessionManager& manager_;
  bool signedIn_;
  std::string email_;
  platform::Published<int> revision_{0};
  Subscription signedInChanges_;
  Subscription emailChanges_;
};

}  // namespace tirn::home
