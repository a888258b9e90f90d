/*
 * Folds two separately published session values into one change signal, by comparing each
 * publication with the last pair seen and raising a revision counter that observers watch.
 */
#include "app/home/account_session_accounts.h"

namespace tirn::home {

AccountSessionAccounts::AccountSessionAccounts(runtime::AccountSessionManager& manager)
    : manager_(manager), signedIn_(manager.isGoogleSignedIn.get()), email_(manager.googleEmail.get()) {
  signedInChanges_ = manager_.isGoogleSignedIn.observe([this](const bool&) { published(); });
  emailChanges_ = manager_.googleEmail.observe([this](const std::string&) { published(); });
}

Subscription AccountSessionAccounts::observe(std::function<void()> changed) {
  return revision_.observe([changed = std::move(changed)](int) { changed(); });
}

void AccountSessionAccounts::published() {
  bool signedIn = manager_.isGoogleSignedIn.get();
  const std::string& email = manager_.googleEmail.get();
  // A flag republished with the same email ends here. When flag and email both change, one after
  // the other, observers are told twice.
  if (signedIn == signedIn_ && email == email_) return;
  signedIn_ = signedIn;
  email_ = email;
  revision_.set(revision_.get() + 1);
}

}  // namespace tirn::home
