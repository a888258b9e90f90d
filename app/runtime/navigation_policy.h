// What a blocking web view lets its pages do, as plain decisions on
// addresses (no widgets, no engine): which navigations are refused (non-web
// schemes, app-store pages), which outbound-link redirectors are skipped,
// which pages get no element-hiding style, and how often a crashed page is
// reloaded.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tirn::runtime {

enum class NavigationVerdict { kAllow, kCancel };

// Refuses every scheme but http, https, about, blob, data and javascript
// (telephone, mail and app-store links among them), and app-store pages:
// Apple's store hosts, and Google Play's host on paths with "/store/apps".
// An address that does not parse is allowed (the engine refuses it itself).
NavigationVerdict navigationVerdict(const std::string& url);

// For an address on one of the outbound-link redirector hosts (Instagram's,
// Facebook's and its mobile site's), the address its first "u" query item
// names, when that is an http or https address. None otherwise.
std::optional<std::string> redirectorTarget(const std::string& url);

// What to do with a navigation. A redirector is skipped (its target loaded
// in the view instead) only when the whole view navigates: a frame's
// redirector stays in its frame, so no frame can move the view.
struct NavigationDecision {
  enum class Kind { kAllow, kCancel, kLoadInstead };
  Kind kind = Kind::kAllow;
  std::string url;  // kLoadInstead: the address to load
  bool operator==(const NavigationDecision&) const = default;
};
enum class NavigationFrame { kMainFrame, kSubframe };
NavigationDecision decideNavigation(const std::string& url, NavigationFrame frame);

// True when `host` contains `fragment` starting at a label boundary
// ("x.com" is in "mobile.x.com", not in "box.com"). Both lowercased.
bool hostHasFragment(std::string_view host, std::string_view fragment);

// Pages that get no element-hiding style: sign-in and account hosts, the
// messenger, the photo and social networks, the private search engine, and
// the microblog's and the forum's front and sign-in pages.
bool skipsCosmeticStyle(const std::string& pageUrl);

// The crashed-page reload throttle: a crash reloads the page unless the last
// reload was at most two seconds before, on a monotonic clock (a changed
// wall clock neither blocks nor repeats reloads). The first crash reloads.
class CrashReloadThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kMinimumGap{2000};

  // True when the crash at `now` should reload (and records it).
  bool shouldReload(Clock::time_point now);

 private:
  std::optional<Clock::time_point> lastReloadAt_;
};

}  // namespace tirn::runtime
