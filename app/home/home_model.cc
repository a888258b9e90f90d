/*
 * Holds the state behind the hub and the workspaces, and changes it in response to taps, links and
 * service notices. Each mutating method opens a Change; changes nest, and when the outermost ends,
 * finishChange() runs the follow-up rules and tells the observers once. The rules react to a new
 * selection, by suspending pages and arranging the mini player, and to a newly arrived deep link.
 * Requests to a web view are expressed as counters that go up, so that repeating the same request
 * still shows as a change.
 */
#include "app/home/home_model.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/home/home_links.h"
#include "platform/text.h"

namespace tirn::home {

using runtime::TirnPlatform;

// These entries play in the media layer, not in an ordinary workspace, and keep a mini player when
// the user leaves them.
bool isMediaPlatformId(std::string_view id) { return id == "youtube" || id == "ytmusic"; }

namespace {
constexpr auto kResumeDelay = std::chrono::milliseconds(80);
constexpr const char kBrowserId[] = "browser";
}  // namespace

// One change: the outermost one runs the change rules and tells observers
// when it ends.
class HomeModel::Change {
 public:
  explicit Change(HomeModel& model) : model_(model) {
    // Only the outermost change sees depth 0, so the starting selection is recorded once and
    // nested changes do not overwrite it.
    if (model_.changeDepth_++ == 0) model_.selectedAtStart_ = model_.selectedPlatform_;
  }
  ~Change() {
    // When openPlatform() runs inside handleDynamicLink(), for example, the depth goes 1, 2, 1, 0,
    // and the rules run only at the last step.
    if (--model_.changeDepth_ == 0) model_.finishChange();
  }
  // A copy would lower the depth a second time without having raised it.
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

 private:
  HomeModel& model_;
};

HomeModel::HomeModel(HomeServices services)
    : store_(services.store),
      router_(services.router),
      configuration_(services.configuration),
      updates_(services.updates),
      dnsShield_(services.dnsShield),
      accounts_(services.accounts),
      pool_(services.pool),
      opener_(services.opener),
      clipboard_(services.clipboard),
      scheduler_(services.scheduler),
      settings_(services.settings) {
  // A link already waiting now is not reported as a change by the observer below; appear() picks
  // it up.
  lastPendingId_ = router_.pendingPlatformId.get();
  serviceSubscriptions_.push_back(router_.pendingPlatformId.observe([this](const std::optional<std::string>& id) {
    // Also filters out the model's own clearing of the link, because consumePendingDeepLink()
    // resets lastPendingId_ before it writes to the router.
    if (id == lastPendingId_) return;
    lastPendingId_ = id;
    Change change(*this);
    // Only marks the link. It is consumed in finishChange(), once every change now in progress has
    // ended.
    pendingLinkChanged_ = true;
  }));
  // An empty change is enough to run the rules and tell the observers. If a service reports while
  // one of the model's methods is calling it, the change nests and merges into that method's
  // single notice.
  auto tellLater = [this] { Change change(*this); };
  serviceSubscriptions_.push_back(store_.platforms.observe([tellLater](const auto&) { tellLater(); }));
  serviceSubscriptions_.push_back(configuration_.observe(tellLater));
  serviceSubscriptions_.push_back(updates_.observe(tellLater));
  serviceSubscriptions_.push_back(dnsShield_.observe(tellLater));
  serviceSubscriptions_.push_back(accounts_.observe(tellLater));
}

HomeModel::~HomeModel() { *alive_ = false; }

Subscription HomeModel::observe(std::function<void()> changed) {
  return revision_.observe([changed = std::move(changed)](int) { changed(); });
}

// The number itself carries no meaning; raising it gives the observers a new value each time.
void HomeModel::tell() { revision_.set(revision_.get() + 1); }

void HomeModel::finishChange() {
  // Rules run outside any change of their own making, one after another,
  // each seeing the value its cause left.
  ++changeDepth_;
  // Each pass handles one cause. A link that opens a platform takes three: the first consumes the
  // link, the second sees the new selection and the third finds nothing left. The limit of 8 stops
  // rules that would keep triggering each other.
  for (int guard = 0; guard < 8; ++guard) {
    if (selectedPlatform_ != selectedAtStart_) {
      // Recorded before the rule runs, so that a selection made by the rule itself is noticed in
      // the next pass.
      selectedAtStart_ = selectedPlatform_;
      onSelectedPlatformChanged(selectedPlatform_);
      continue;
    }
    if (pendingLinkChanged_) {
      pendingLinkChanged_ = false;
      consumePendingDeepLink();
      continue;
    }
    break;
  }
  // The depth is back at 0 before the observers run, so a change made by one of them is an
  // outermost change with its own rules and notice.
  --changeDepth_;
  tell();
}

// --- Derived ---

std::vector<TirnPlatform> HomeModel::mergedPlatforms() const {
  return mergePlatforms(store_.platforms.get(), configuration_.config());
}

std::vector<TirnPlatform> HomeModel::filteredPlatforms() const {
  return filterPlatforms(mergedPlatforms(), selectedCategory_, quickInput_);
}

std::int64_t HomeModel::latestNoticeAt() const { return home::latestNoticeAt(configuration_.config().notices); }

bool HomeModel::hasUnreadNotices() const {
  return home::hasUnreadNotices(settings_.privacyNoticeSeen(), configuration_.lastSeenNoticeAt(), latestNoticeAt());
}

MainContent HomeModel::mainContent() const {
  if (!selectedPlatform_) return MainContent::kHub;
  if (selectedPlatform_->id == kBrowserId) return MainContent::kBrowserWorkspace;
  if (isMediaPlatformId(selectedPlatform_->id)) return MainContent::kMediaOnly;
  return MainContent::kAppWorkspace;
}

std::optional<TirnPlatform> HomeModel::mediaLayerPlatform() const {
  // A selected media platform takes precedence over the mini player. What is returned otherwise
  // may be a user site, since handleMinimize() and minimizeToMiniPlayer() accept those too.
  if (selectedPlatform_ && isMediaPlatformId(selectedPlatform_->id)) return selectedPlatform_;
  return minimizedMediaPlatform_;
}

bool HomeModel::mediaLayerIsFullScreen() const {
  return selectedPlatform_ && isMediaPlatformId(selectedPlatform_->id);
}

// --- Frame ---

void HomeModel::appear() {
  Change change(*this);
  dnsShield_.refreshStatus();
  accounts_.refreshSessionState();
  // Needed even though the router is observed: a link that was waiting before the model was built
  // never set pendingLinkChanged_.
  consumePendingDeepLink();
  if (!settings_.privacyNoticeSeen()) showPrivacyNotice_ = true;
  // The fetch may finish after the model is gone. The weak pointer has then expired, and the
  // callback returns before it touches `this`.
  std::weak_ptr<bool> alive = alive_;
  configuration_.fetchSignedAdminConfig([this, alive] {
    if (alive.expired()) return;
    // The change opened by appear() may have ended long before, so the callback opens its own.
    Change after(*this);
    adoptActiveServer();
  });
}

void HomeModel::adoptActiveServer() {
  const std::string& active = configuration_.config().activeServerUrl;
  // Only an https address that parses is adopted: the update check opens
  // what this server names.
  if (!isAdoptableServerAddress(active)) return;
  // An address already in use is not set again.
  if (active != updates_.serverURL()) updates_.updateServerURL(active);
}

void HomeModel::goHome() {
  Change change(*this);
  // Clearing the selection is all that is needed here; the selection rule turns a playing media
  // page into the mini player.
  selectedPlatform_.reset();
}

void HomeModel::onSelectedPlatformChanged(const std::optional<TirnPlatform>& platform) {
  // With no selection, no page is named as the one to keep active.
  pool_.suspendInactiveTabs(platform ? std::optional<std::string>(platform->id) : std::nullopt);
  if (platform && isMediaPlatformId(platform->id)) {
    // Remembered while still full screen, so that leaving has something to shrink. After "youtube"
    // is opened, goHome() reaches the branch below with that entry and turns its mini player look
    // on.
    minimizedMediaPlatform_ = platform;
    pool_.setPipAppearance(false, platform->id);
  } else if (minimizedMediaPlatform_) {
    pool_.setPipAppearance(true, minimizedMediaPlatform_->id);
    scheduleBackgroundResume();
  }
  // Runs on each return to the hub, so that the header shows the current sign-in state.
  if (!platform) accounts_.refreshSessionState();
}

void HomeModel::scheduleBackgroundResume() {
  // Waits 80 ms, so the resume comes after the suspension and the mini player look of the switch
  // that asked for it.
  resumeHandle_ = scheduler_.after(kResumeDelay, [this] { pool_.resumeBackgroundMediaIfPlaying(false); });
}

// --- Opening ---

void HomeModel::openPlatform(const TirnPlatform& platformIn, const std::optional<platform::Url>& freshURL) {
  // Prepares address, desktop mode and mini player first and sets the selection last. With
  // `freshURL` a load is requested; without it, a page still in the pool is shown again where it
  // was.
  Change change(*this);
  const TirnPlatform platform = platformIn;  // the caller's entry may live in a list this changes
  // Desktop mode belongs to the platform: what the user chose there last,
  // else the music platform's desktop site and everyone else's mobile one.
  auto remembered = desktopModeById_.find(platform.id);
  isDesktopMode_ = remembered != desktopModeById_.end() ? remembered->second : platform.id == "ytmusic";
  if (platform.id == kBrowserId) {
    if (freshURL) {
      browserShowingStartPage_ = false;
      currentURLString_ = freshURL->absoluteString();
      requestedURL_ = freshURL;
      // The counter makes opening the same address twice count as two requests.
      ++urlRequestNonce_;
    } else {
      std::optional<PlatformPool::PooledPage> page = pool_.pooledPage(platform.id);
      // A pooled page that is empty or at about:blank has nothing to return to, so the start page
      // is shown instead.
      if (page && page->currentURL && !page->currentURL->empty() && *page->currentURL != "about:blank") {
        browserShowingStartPage_ = false;
        currentURLString_ = *page->currentURL;
        // The page already has its content; leaving a request here would ask for it again.
        requestedURL_.reset();
      } else {
        browserShowingStartPage_ = true;
        browserSearchDraft_.clear();
        currentURLString_.clear();
        requestedURL_.reset();
      }
    }
  } else if (freshURL) {
    currentURLString_ = freshURL->absoluteString();
    requestedURL_ = freshURL;
    ++urlRequestNonce_;
  } else {
    std::optional<PlatformPool::PooledPage> page = pool_.pooledPage(platform.id);
    // Only the displayed address is set. The counter stays as it is, so no new load is requested.
    currentURLString_ = page && page->currentURL ? *page->currentURL : platform.urlString;
    requestedURL_.reset();
  }
  webProgressState.progress.set(0.0);
  if (isMediaPlatformId(platform.id)) {
    minimizedMediaPlatform_ = platform;
    // Another platform is opening over the one in the mini player, which keeps its small look.
    pool_.setPipAppearance(false, platform.id);
  } else if (minimizedMediaPlatform_ && minimizedMediaPlatform_->id != platform.id) {
    pool_.setPipAppearance(true, minimizedMediaPlatform_->id);
  } else if (minimizedMediaPlatform_) {
    // A user site held by the mini player comes back into its workspace:
    // one view is shown in one place, so the mini player lets it go.
    minimizedMediaPlatform_.reset();
    pool_.setPipAppearance(false, platform.id);
  }
  // Repeated here because the selection rule runs only when the selection differs: opening the
  // platform that is already selected would skip it.
  pool_.suspendInactiveTabs(platform.id);
  selectedPlatform_ = platform;
}

void HomeModel::consumePendingDeepLink() {
  Change change(*this);
  std::optional<std::string> id = router_.pendingPlatformId.get();
  if (!id) return;
  // Reset before the router is written, so the observer sees no difference and does not mark the
  // link as new.
  lastPendingId_.reset();
  // The link is used up whether or not an entry matches, so an unknown id is not tried again.
  router_.pendingPlatformId.set(std::nullopt);
  if (const TirnPlatform* match = runtime::platformMatchingLink(store_.platforms.get(), *id)) {
    // Copied, because `match` may point into the store's own list.
    TirnPlatform entry = *match;
    openPlatform(entry);
  }
}

void HomeModel::handleDynamicLink(std::string_view link) {
  Change change(*this);
  LinkTarget target = resolveDynamicLink(link, mergedPlatforms());
  switch (target.kind) {
    case LinkTarget::Kind::kNothing:
      return;
    case LinkTarget::Kind::kPlatform:
      openPlatform(target.platform);
      return;
    case LinkTarget::Kind::kBrowser:
      openPlatform(target.platform, target.url);
      return;
  }
}

void HomeModel::handleMinimize(const std::optional<std::string>& platformId) {
  Change change(*this);
  // Only the page on screen may shrink itself: a page in the background
  // (another pooled platform, the mini player) is not obeyed.
  if (platformId && (!selectedPlatform_ || selectedPlatform_->id != *platformId)) return;
  std::optional<TirnPlatform> target;
  if (selectedPlatform_ && isMediaPlatformId(selectedPlatform_->id)) {
    target = selectedPlatform_;
  } else if (platformId) {
    // A user site may also shrink, but only when its id is given and the store knows it. Without
    // an id, only a selected media platform qualifies.
    if (const TirnPlatform* entry = entryWithId(store_.platforms.get(), *platformId)) target = *entry;
  }
  if (!target) return;
  showAppMenu_ = false;
  minimizedMediaPlatform_ = target;
  pool_.setPipAppearance(true, target->id);
  selectedPlatform_.reset();
  scheduleBackgroundResume();
}

// --- Hub ---

void HomeModel::setQuickInput(std::string text) {
  Change change(*this);
  quickInput_ = std::move(text);
}

// A query that equals an entry's name, ignoring case, opens that entry; all other text goes to the
// browser. Partial names do not count.
void HomeModel::launchQuickQuery() {
  Change change(*this);
  const std::string query = platform::trimWhitespaceAndNewlines(quickInput_);
  if (query.empty()) return;
  const std::string lowerQuery = platform::lowercased(query);
  for (const TirnPlatform& entry : store_.platforms.get()) {
    if (platform::lowercased(entry.name) == lowerQuery) {
      TirnPlatform match = entry;
      openPlatform(match);
      return;  // the typed text stays, so the list stays filtered by it
    }
  }
  const TirnPlatform* browser = entryWithId(store_.platforms.get(), kBrowserId);
  // Without a browser nothing could load the query: keep what was typed.
  if (!browser) return;
  TirnPlatform browserEntry = *browser;
  platform::Url url = runtime::PlatformStore::normalizeURL(query);
  // Cleared only after the browser has been found, so a query that cannot be opened stays in the
  // field.
  quickInput_.clear();
  // The browser opens as it does from anywhere else: mobile site, fresh
  // progress.
  isDesktopMode_ = false;
  webProgressState.progress.set(0.0);
  browserShowingStartPage_ = false;
  currentURLString_ = url.absoluteString();
  requestedURL_ = url;
  ++urlRequestNonce_;
  // Set directly and not through openPlatform(); suspending pages and shrinking a media page are
  // left to the selection rule.
  selectedPlatform_ = browserEntry;
}

void HomeModel::selectCategory(const std::string& category) {
  Change change(*this);
  selectedCategory_ = category;
}

void HomeModel::selectTab(const std::string& tab) {
  Change change(*this);
  selectedTab_ = tab;
}

void HomeModel::seeAll() {
  // One change covers both fields, so observers never see the new tab with the old category. The
  // typed search text still applies.
  Change change(*this);
  selectedCategory_ = kAllCategory;
  selectedTab_ = kAppsTab;
}

void HomeModel::requestAddSheet() {
  Change change(*this);
  showAddSheet_ = true;
}

void HomeModel::requestInstall(const TirnPlatform& platform) {
  Change change(*this);
  installTargetPlatform_ = platform;
}

void HomeModel::removeUserSite(const TirnPlatform& platformIn) {
  Change change(*this);
  // The argument may be an element of the list that removeCustomPlatform() shortens, and its id is
  // needed again afterwards for the pool.
  const TirnPlatform platform = platformIn;
  if (platform.isBuiltIn) return;
  store_.removeCustomPlatform(platform.id);
  pool_.remove(platform.id);
}

void HomeModel::posterButtonTapped(const std::string& link) {
  Change change(*this);
  // A poster without a link opens the browser as a plain tap would, on its pooled page or the
  // start page.
  if (!link.empty()) {
    handleDynamicLink(link);
    return;
  }
  std::vector<TirnPlatform> merged = mergedPlatforms();
  if (const TirnPlatform* browser = entryWithId(merged, kBrowserId)) {
    TirnPlatform entry = *browser;
    openPlatform(entry);
  }
}

void HomeModel::browserButtonTapped() {
  Change change(*this);
  if (const TirnPlatform* browser = entryWithId(store_.platforms.get(), kBrowserId)) {
    TirnPlatform entry = *browser;
    openPlatform(entry);
  }
}

void HomeModel::bellTapped() {
  Change change(*this);
  // Everything up to the newest notice counts as seen. The unread check also takes
  // privacyNoticeSeen, which is set by acknowledgePrivacyNotice() and not here.
  configuration_.markNoticesSeen(latestNoticeAt());
  showPrivacyNotice_ = true;
}

void HomeModel::avatarTapped() {
  Change change(*this);
  showAccountSheet_ = true;
}

// --- Cards ---

void HomeModel::privacyCardTapped() {
  Change change(*this);
  showPrivacyNotice_ = true;
}

void HomeModel::setDnsShieldEnabled(bool enabled) {
  Change change(*this);
  dnsShield_.setEnabled(enabled);
}

void HomeModel::checkUpdate() {
  Change change(*this);
  updates_.checkUpdate();
}

void HomeModel::openInstallPage() {
  Change change(*this);
  std::string target = updates_.latestInstallPageURL().value_or(updates_.serverURL());
  // Both addresses come from the network (version.json is not signed):
  // only https is handed to the system.
  if (isHttpsAddress(target)) opener_.open(target);
}

void HomeModel::copyShareLink() {
  Change change(*this);
  clipboard_.setText(updates_.serverURL());
  copiedShareLink_ = true;
}

// --- Web view feedback and sheets ---

void HomeModel::setCurrentURLString(std::string text) {
  Change change(*this);
  // Reports where the page is. The request counter is left alone, so following a link inside the
  // page does not load it a second time.
  currentURLString_ = std::move(text);
}

void HomeModel::addBlockedPopup() {
  Change change(*this);
  ++blockedCount_;
}

void HomeModel::dismissAddSheet() {
  Change change(*this);
  showAddSheet_ = false;
}

void HomeModel::dismissInstallSheet() {
  Change change(*this);
  installTargetPlatform_.reset();
}

void HomeModel::dismissAccountSheet() {
  Change change(*this);
  showAccountSheet_ = false;
}

void HomeModel::dismissPrivacyNotice() {
  Change change(*this);
  // Only closes the notice. As long as it has not been acknowledged, appear() shows it again.
  showPrivacyNotice_ = false;
}

void HomeModel::acknowledgePrivacyNotice() {
  Change change(*this);
  settings_.setPrivacyNoticeSeen(true);
  configuration_.markNoticesSeen(latestNoticeAt());
  showPrivacyNotice_ = false;
}

void HomeModel::setProfileName(const std::string& name) {
  Change change(*this);
  settings_.setProfileName(name);
}

void HomeModel::setShowAppMenu(bool shown) {
  Change change(*this);
  showAppMenu_ = shown;
}

// --- Workspaces ---

void HomeModel::minimizeToMiniPlayer(const TirnPlatform& platformIn) {
  Change change(*this);
  const TirnPlatform platform = platformIn;
  showAppMenu_ = false;
  // Accepts any platform, not just the media ones. Once the selection is cleared, the rule sets
  // the small look again and schedules the resume.
  minimizedMediaPlatform_ = platform;
  pool_.setPipAppearance(true, platform.id);
  selectedPlatform_.reset();
}

void HomeModel::switchAppHome(const TirnPlatform& platformIn) {
  Change change(*this);
  const TirnPlatform platform = platformIn;
  showAppMenu_ = false;
  // Leaving any other platform keeps whatever the mini player already holds.
  if (isMediaPlatformId(platform.id)) {
    minimizedMediaPlatform_ = platform;
    pool_.setPipAppearance(true, platform.id);
  }
  selectedPlatform_.reset();
}

void HomeModel::requestGoBack() {
  Change change(*this);
  showAppMenu_ = false;
  // With a counter, two quick presses give two distinct values, and no one has to reset a flag.
  ++goBackNonce_;
}

void HomeModel::requestReload() {
  Change change(*this);
  showAppMenu_ = false;
  ++reloadNonce_;
}

void HomeModel::toggleDesktopMode() {
  Change change(*this);
  showAppMenu_ = false;
  isDesktopMode_ = !isDesktopMode_;
  // Remembered per platform id, where openPlatform() looks it up the next time. With nothing
  // selected, only the current mode flips.
  if (selectedPlatform_) desktopModeById_[selectedPlatform_->id] = isDesktopMode_;
}

void HomeModel::requestAccountSheet() {
  Change change(*this);
  showAppMenu_ = false;
  showAccountSheet_ = true;
}

void HomeModel::releaseMediaPlatform() {
  Change change(*this);
  // Leaves the selection alone, so a media platform that is open full screen stays in the media
  // layer.
  minimizedMediaPlatform_.reset();
}

void HomeModel::launchBrowserQuery(std::string_view text) {
  Change change(*this);
  const std::string trimmed = platform::trimWhitespaceAndNewlines(text);
  // Blank input changes nothing, so the start page and its draft stay. Unlike launchQuickQuery(),
  // this touches neither the selection nor the desktop mode.
  if (trimmed.empty()) return;
  platform::Url url = runtime::PlatformStore::normalizeURL(trimmed);
  browserShowingStartPage_ = false;
  browserSearchDraft_.clear();
  currentURLString_ = url.absoluteString();
  requestedURL_ = url;
  ++urlRequestNonce_;
}

void HomeModel::setBrowserSearchDraft(std::string text) {
  Change change(*this);
  browserSearchDraft_ = std::move(text);
}

void HomeModel::showBrowserSearchHome() {
  Change change(*this);
  browserShowingStartPage_ = true;
  browserSearchDraft_.clear();
}

void HomeModel::browserBack(bool pageCanGoBack) {
  Change change(*this);
  if (pageCanGoBack) {
    ++goBackNonce_;
    return;
  }
  // At the beginning of the page's history, going back leads to the start page instead of leaving
  // the browser.
  browserShowingStartPage_ = true;
  browserSearchDraft_.clear();
}

void HomeModel::blockedCapsuleTapped() {
  Change change(*this);
  // The tab shows only in the hub, so the open workspace has to be left as well.
  selectedPlatform_.reset();
  selectedTab_ = kShieldTab;
}

}  // namespace tirn::home
