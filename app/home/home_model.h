// HomeModel: the home screen's state and operations, free of widgets. The
// widgets render it and forward input; every behaviour of the launcher
// (opening platforms and links, the merged and filtered catalog, the quick
// query, the bell, the cards' actions, the media bookkeeping) lives here.
//
// Change rules: each public operation is one change. Rules that react to a
// value (the selected platform, the router's pending link) run after the
// operation that changed it has finished, and only when the value really
// differs from what it was before; observers are told once at the end.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/home/home_catalog.h"
#include "app/home/home_services.h"
#include "app/runtime/deep_link_router.h"
#include "app/runtime/platform_store.h"
#include "app/runtime/web_progress_state.h"
#include "platform/published.h"
#include "platform/url.h"

namespace tirn::home {

struct HomeServices {
  runtime::PlatformStore& store;
  runtime::AppDeepLinkRouter& router;
  ConfigurationService& configuration;
  UpdateService& updates;
  DnsShieldService& dnsShield;
  AccountService& accounts;
  PlatformPool& pool;
  UrlOpener& opener;
  Clipboard& clipboard;
  Scheduler& scheduler;
  HomeSettings& settings;
};

inline constexpr const char kHomeTab[] = "home";
inline constexpr const char kAppsTab[] = "apps";
inline constexpr const char kShieldTab[] = "shield";

// What fills the screen under the media layer.
enum class MainContent { kHub, kBrowserWorkspace, kAppWorkspace, kMediaOnly };

class HomeModel {
 public:
  explicit HomeModel(HomeServices services);
  HomeModel(const HomeModel&) = delete;
  HomeModel& operator=(const HomeModel&) = delete;
  ~HomeModel();

  // Told once after every change of anything the screen shows.
  [[nodiscard]] Subscription observe(std::function<void()> changed);

  // --- State ---
  const std::optional<TirnPlatform>& selectedPlatform() const { return selectedPlatform_; }
  const std::string& quickInput() const { return quickInput_; }
  const std::string& currentURLString() const { return currentURLString_; }
  const std::optional<platform::Url>& requestedURL() const { return requestedURL_; }
  std::int64_t urlRequestNonce() const { return urlRequestNonce_; }
  std::int64_t reloadNonce() const { return reloadNonce_; }
  std::int64_t goBackNonce() const { return goBackNonce_; }
  std::int64_t blockedCount() const { return blockedCount_; }
  bool isDesktopMode() const { return isDesktopMode_; }
  bool showAddSheet() const { return showAddSheet_; }
  const std::optional<TirnPlatform>& installTargetPlatform() const { return installTargetPlatform_; }
  bool showAppMenu() const { return showAppMenu_; }
  bool showAccountSheet() const { return showAccountSheet_; }
  bool showPrivacyNotice() const { return showPrivacyNotice_; }
  bool privacyNoticeSeen() const { return settings_.privacyNoticeSeen(); }
  std::string profileName() const { return settings_.profileName(); }
  bool copiedShareLink() const { return copiedShareLink_; }
  const std::string& selectedTab() const { return selectedTab_; }
  const std::string& selectedCategory() const { return selectedCategory_; }
  bool browserShowingStartPage() const { return browserShowingStartPage_; }
  const std::string& browserSearchDraft() const { return browserSearchDraft_; }
  const std::optional<TirnPlatform>& minimizedMediaPlatform() const { return minimizedMediaPlatform_; }
  // Load progress of the visible web view (0 to 1), which that view feeds
  // and the load bars and the load indicator show.
  runtime::WebProgressState webProgressState;

  // --- Derived (recomputed on every read) ---
  std::vector<TirnPlatform> mergedPlatforms() const;
  std::vector<TirnPlatform> filteredPlatforms() const;
  std::int64_t latestNoticeAt() const;
  bool hasUnreadNotices() const;
  MainContent mainContent() const;
  // The media platform the media layer holds, and whether it fills the
  // screen (else it is the mini player).
  std::optional<TirnPlatform> mediaLayerPlatform() const;
  bool mediaLayerIsFullScreen() const;
  const std::vector<std::string>& categories() const { return homeCategories(); }
  const services::SignedConfigData& config() const { return configuration_.config(); }
  const std::vector<TirnPlatform>& storedPlatforms() const { return store_.platforms.get(); }
  ConfigurationService& configuration() const { return configuration_; }
  UpdateService& updates() const { return updates_; }
  DnsShieldService& dnsShield() const { return dnsShield_; }
  AccountService& accounts() const { return accounts_; }
  UrlOpener& opener() const { return opener_; }
  PlatformPool& pool() const { return pool_; }

  // --- Frame ---
  // The first appearance: DNS status, accounts, a pending link, the privacy
  // notice on first start, then the configuration fetch (and adoption of
  // its server address for updates).
  void appear();
  // The workspaces' way home.
  void goHome();

  // --- Opening ---
  void openPlatform(const TirnPlatform& platform, const std::optional<platform::Url>& freshURL = std::nullopt);
  void consumePendingDeepLink();
  void handleDynamicLink(std::string_view link);
  // A page asked to shrink its media player; `platformId` is the page's.
  void handleMinimize(const std::optional<std::string>& platformId);

  // --- Hub ---
  void setQuickInput(std::string text);
  void launchQuickQuery();
  void selectCategory(const std::string& category);
  void selectTab(const std::string& tab);
  void seeAll();
  void requestAddSheet();
  void requestInstall(const TirnPlatform& platform);
  void removeUserSite(const TirnPlatform& platform);
  void posterButtonTapped(const std::string& link);
  void browserButtonTapped();
  void bellTapped();
  void shieldBadgeTapped() { selectTab(kShieldTab); }
  void avatarTapped();

  // --- Cards ---
  void privacyCardTapped();
  void accountCardTapped() { avatarTapped(); }
  void setDnsShieldEnabled(bool enabled);
  void checkUpdate();
  void openInstallPage();
  void copyShareLink();

  // --- Web view feedback and sheets ---
  void setCurrentURLString(std::string text);
  void addBlockedPopup();
  void dismissAddSheet();
  void dismissInstallSheet();
  void dismissAccountSheet();
  void dismissPrivacyNotice();
  void acknowledgePrivacyNotice();
  void setProfileName(const std::string& name);
  void setShowAppMenu(bool shown);

  // --- Workspaces (app mode, media layer, private browser) ---
  // Shrinks `platform` into the mini player and shows the hub.
  void minimizeToMiniPlayer(const TirnPlatform& platform);
  // Back to the hub; a media platform stays held by the mini player.
  void switchAppHome(const TirnPlatform& platform);
  void requestGoBack();
  void requestReload();
  void toggleDesktopMode();
  void requestAccountSheet();
  // The mini player's close button: the media layer lets its platform go.
  void releaseMediaPlatform();
  // Typed text, a quick site or an address becomes a page load in the
  // browser; blank text changes nothing.
  void launchBrowserQuery(std::string_view text);
  void setBrowserSearchDraft(std::string text);
  void showBrowserSearchHome();
  // The browser's back button: back in the page when it can, else the
  // start page.
  void browserBack(bool pageCanGoBack);
  void blockedCapsuleTapped();

 private:
  class Change;
  void finishChange();
  void onSelectedPlatformChanged(const std::optional<TirnPlatform>& platform);
  void scheduleBackgroundResume();
  void adoptActiveServer();
  void tell();

  runtime::PlatformStore& store_;
  runtime::AppDeepLinkRouter& router_;
  ConfigurationService& configuration_;
  UpdateService& updates_;
  DnsShieldService& dnsShield_;
  AccountService& accounts_;
  PlatformPool& pool_;
  UrlOpener& opener_;
  Clipboard& clipboard_;
  Scheduler& scheduler_;
  HomeSettings& settings_;

  std::optional<TirnPlatform> selectedPlatform_;
  std::string quickInput_;
  std::string currentURLString_;
  std::optional<platform::Url> requestedURL_;
  std::int64_t urlRequestNonce_ = 0;
  std::int64_t reloadNonce_ = 0;
  std::int64_t goBackNonce_ = 0;
  std::int64_t blockedCount_ = 0;
  bool isDesktopMode_ = false;
  bool showAddSheet_ = false;
  std::optional<TirnPlatform> installTargetPlatform_;
  bool showAppMenu_ = false;
  bool showAccountSheet_ = false;
  bool showPrivacyNotice_ = false;
  bool copiedShareLink_ = false;
  std::string selectedTab_ = kHomeTab;
  std::string selectedCategory_ = kAllCategory;
  bool browserShowingStartPage_ = false;
  std::string browserSearchDraft_;
  std::optional<TirnPlatform> minimizedMediaPlatform_;
  // Desktop mode each platform was last left in (absent: its default).
  std::map<std::string, bool> desktopModeById_;

  // Change bookkeeping.
  int changeDepth_ = 0;
  std::optional<TirnPlatform> selectedAtStart_;
  std::optional<std::string> lastPendingId_;
  bool pendingLinkChanged_ = false;

  std::unique_ptr<Scheduler::Handle> resumeHandle_;
  platform::Published<int> revision_{0};
  std::vector<Subscription> serviceSubscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

bool isMediaPlatformId(std::string_view id);

}  // namespace tirn::home
