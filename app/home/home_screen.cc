#include "app/home/home_screen.h"

#include "app/home/app_build_info.h"
#include "app/home/dns_shield_adapters.h"
#include "app/home/home_window.h"
#include "app/screens/remote_image.h"
#include "app/screens/scheduler.h"

namespace tirn::home {

namespace {

// The sheets' view of the configuration, from the home screen's one.
class ServerRecordsOf final : public screens::ConfigurationService {
 public:
  explicit ServerRecordsOf(home::ConfigurationService& configuration) : configuration_(configuration) {}
  screens::ServerRecords records() const override {
    screens::ServerRecords records;
    records.notices = noticesOf(configuration_.config());
    records.maintenance = {false, "Scheduled Maintenance", "We are upgrading servers right now. Back shortly!"};
    records.appUpdate.iosBuild = 7;
    records.appUpdate.iosVersion = "2.2";
    return records;
  }
  Subscription observe(std::function<void()> changed) override { return configuration_.observe(std::move(changed)); }
  void fetchSignedAdminConfig() override { configuration_.fetchSignedAdminConfig({}); }
  void markNoticesSeen(std::int64_t createdAt) override { configuration_.markNoticesSeen(createdAt); }
  std::int64_t lastSeenNoticeAt() const override { return configuration_.lastSeenNoticeAt(); }

 private:
  home::ConfigurationService& configuration_;
};

class BuildOf final : public screens::UpdateService {
 public:
  explicit BuildOf(home::UpdateService& updates) : updates_(updates) {}
  std::int64_t currentBuildNumber() const override { return home::currentBuildNumber(); }
  std::string serverURL() const override { return updates_.serverURL(); }

 private:
  home::UpdateService& updates_;
};

class AccountStatusOf final : public screens::AccountStatus {
 public:
  explicit AccountStatusOf(AccountService& accounts) : accounts_(accounts) {}
  bool isGoogleSignedIn() const override { return accounts_.isGoogleSignedIn(); }
  std::string googleEmail() const override { return accounts_.googleEmail(); }
  Subscription observe(std::function<void()> changed) override { return accounts_.observe(std::move(changed)); }

 private:
  AccountService& accounts_;
};

// No profile server yet: a hand-over never starts.
class NoHandOver final : public screens::ProfileHandOver {
 public:
  void installWebClipProfile(const runtime::TirnPlatform&, std::function<void(bool)> started) override {
    if (started) started(false);
  }
  void openIOSSettings() override {}
  platform::Published<bool>& showProfileGuide() override { return guide_; }

 private:
  platform::Published<bool> guide_{false};
};

}  // namespace

class HomeScreen::Adapters {
 public:
  explicit Adapters(const HomeScreenServices& services)
      : pool(services.pool),
        settings(services.userDefaults),
        names(services.userDefaults),
        profile(names),
        shieldOf(services.dnsShield ? std::make_unique<DnsShieldOf>(*services.dnsShield) : nullptr),
        handOverOf(services.dnsShield ? std::make_unique<ProfileHandOverOf>(*services.dnsShield) : nullptr),
        configuration(services.configuration ? *services.configuration : defaultConfiguration),
        updates(services.updates ? *services.updates : idleUpdates),
        dnsShield(shieldOf ? static_cast<DnsShieldService&>(*shieldOf) : noShield),
        handOver(handOverOf ? static_cast<screens::ProfileHandOver&>(*handOverOf) : noHandOver),
        accounts(services.accounts ? *services.accounts : signedOut),
        records(configuration),
        build(updates),
        accountStatus(accounts) {}

  WebViewPoolAdapter pool;
  UserDefaultsHomeSettings settings;
  screens::UserDefaultsProfileNames names;
  screens::ProfileState profile;
  DesktopUrlOpener opener;
  DisplayClipboard clipboard;
  DefaultConfiguration defaultConfiguration;
  IdleUpdates idleUpdates;
  UnavailableDnsShield noShield;
  SignedOutAccounts signedOut;
  NoHandOver noHandOver;
  std::unique_ptr<DnsShieldOf> shieldOf;
  std::unique_ptr<ProfileHandOverOf> handOverOf;
  home::ConfigurationService& configuration;
  home::UpdateService& updates;
  DnsShieldService& dnsShield;
  screens::ProfileHandOver& handOver;
  AccountService& accounts;
  ServerRecordsOf records;
  BuildOf build;
  AccountStatusOf accountStatus;
};

HomeScreen::HomeScreen(GtkApplication* application, HomeScreenServices services)
    : application_(application), services_(services), adapters_(std::make_unique<Adapters>(services_)) {
  Adapters& a = *adapters_;
  model_ = std::make_unique<HomeModel>(HomeServices{
      .store = services_.store,
      .router = services_.router,
      .configuration = a.configuration,
      .updates = a.updates,
      .dnsShield = a.dnsShield,
      .accounts = a.accounts,
      .pool = a.pool,
      .opener = a.opener,
      .clipboard = a.clipboard,
      .scheduler = screens::mainLoopScheduler(),
      .settings = a.settings,
  });
  host_ = std::make_unique<PooledWebViewHost>(*model_, services_.pool);
  makeWindow();
}

HomeScreen::~HomeScreen() {
  sheets_.reset();
  if (window_) {
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    gtk_window_destroy(window_);
  }
}

void HomeScreen::makeWindow() {
  sheets_.reset();
  window_ = createHomeWindow(application_, *model_,
                             {.scheduler = screens::mainLoopScheduler(),
                              .images = screens::defaultRemoteImageLoader(),
                              .webViewFor = [this](const TirnPlatform& platform) { return host_->viewFor(platform); },
                              .profile = &adapters_->profile},
                             &frame_);
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  // The sheets live as long as the window they are laid over.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<HomeScreen*>(data)->sheets_.reset();
                   }),
                   this);
  Adapters& a = *adapters_;
  runtime::WebViewPool& pool = services_.pool;
  sheets_ = std::make_unique<HomeSheets>(
      window_, HomeSheetsServices{*model_, services_.store, a.pool, [&pool] { pool.clearBrowsingCachesKeepingLogins(); },
                                  a.records, a.build, a.handOver, a.accountStatus, a.profile,
                                  [&a](const std::string& address) { a.opener.open(address); }});
  frame_->attachTopLayers([this](GtkOverlay* overlay) { sheets_->attach(overlay); });
}

void HomeScreen::present() {
  if (!window_) makeWindow();
  gtk_window_present(window_);
}

}  // namespace tirn::home
