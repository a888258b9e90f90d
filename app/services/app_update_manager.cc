/*
 * Runs one version check at a time against "<base>/version.json" and turns the reply into a status
 * text and two addresses. checkUpdate raises isChecking and passes the base it used to finishCheck
 * through the request's callback; finishCheck publishes the addresses, then the text, and lowers
 * the flag in a later main-loop turn. The server address is kept in the user defaults under
 * serverKey, and the constructor replaces a stale one there.
 */
#include "app/services/app_update_manager.h"

#include <cmath>
#include <limits>

#include "app/services/config_json.h"
#include "platform/main_queue.h"
#include "platform/url.h"

namespace tirn::services {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t kDefaultBuildNumber = 2;

// An integer written as an optional sign and decimal digits only.
std::optional<std::int64_t> readInteger(std::string_view text) {
  std::size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Catches empty text as well as a lone sign, so text[0] can be read below.
  if (start == text.size()) return std::nullopt;
  bool negative = text[0] == '-';
  std::int64_t value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    int digit = c - '0';
    // Accumulate toward the sign so the most negative value fits too.
    if (negative) {
      // Division cuts toward zero: for digit 8 the bound is -922337203685477580, so the smallest
      // integer still fits; for digit 9 it is -922337203685477579 and the same prefix is refused.
      if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) return std::nullopt;
      value = value * 10 - digit;
    } else {
      if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  return value;
}

// A JSON number with an integral value that a 64-bit integer holds; none
// for every other kind and for numbers beyond that range (2^63 is no
// build number, so it offers no update).
std::optional<std::int64_t> integralNumber(const Json& value) {
  // The unsigned case comes first because is_number_integer is true for unsigned numbers too.
  // Without the range check jsonInt64 would saturate a huge number, which would then pass for a
  // newer build.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return jsonInt64(value);
  }
  if (value.is_number_integer()) return jsonInt64(value);
  if (value.is_number_float()) {
    double number = value.get<double>();
    // 12.0 counts as build 12, while 12.5 is refused here; jsonInt64 alone would cut it to 12.
    if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
    if (number >= 9223372036854775808.0 || number < -9223372036854775808.0) return std::nullopt;
    return jsonInt64(value);
  }
  return std::nullopt;
}

std::string updateBase(std::string_view address) {
  std::string base = trimWhitespaceAndNewlines(address);
  while (base.ends_with('/')) base.pop_back();
  return base;
}

std::optional<std::string> validUrl(const std::string& text) {
  if (!platform::Url::parse(text)) return std::nullopt;
  return text;
}

}  // namespace

AppUpdateManager::AppUpdateManager(platform::UserDefaults& defaults, platform::HttpSession& http,
                                   AppUpdateOptions options)
    : defaults_(defaults), http_(http), options_(std::move(options)) {
  auto stored = defaults_.value(serverKey);
  std::string address = stored && stored->is_string() ? stored->get<std::string>() : options_.servers.defaultServerURL;
  // The replacement is written back at once, so the next start reads the default address instead
  // of the stale one.
  if (options_.servers.isStale(address)) {
    address = options_.servers.defaultServerURL;
    defaults_.set(serverKey, address);
  }
  serverURL.set(address);
}

std::int64_t AppUpdateManager::currentBuildNumber() const {
  if (!options_.buildNumberText) return kDefaultBuildNumber;
  return readInteger(*options_.buildNumberText).value_or(kDefaultBuildNumber);
}

std::string AppUpdateManager::currentVersionLabel() const {
  return "v" + options_.versionText.value_or("1.1") + " (" + std::to_string(currentBuildNumber()) + ")";
}

void AppUpdateManager::updateServerURL(const std::string& address) {
  std::string base = updateBase(address);
  if (base.empty()) return;
  serverURL.set(base);
  defaults_.set(serverKey, base);
}

void AppUpdateManager::checkUpdate() {
  // The flag stays up until the turn after the final text, so a press in between is ignored too.
  if (isChecking.get()) return;
  std::string base = updateBase(serverURL.get());
  std::string address = base + "/version.json";
  if (!platform::Url::parse(address)) {
    statusText.set(kUpdateStatusInvalidURL);
    return;
  }
  isChecking.set(true);
  statusText.set(kUpdateStatusChecking);
  // The base is copied into the callback, so changing serverURL during the check does not alter
  // the install page that finishCheck falls back to.
  request_ = http_.get(address, {.maxBodyBytes = options_.maxBodyBytes, .deadline = options_.requestDeadline},
                       [this, base](platform::HttpResult result) { finishCheck(base, result); });
}

void AppUpdateManager::finishCheck(const std::string& base, const platform::HttpResult& result) {
  const auto* response = std::get_if<platform::HttpResponse>(&result);
  // An error page, a body that is no JSON object, or no answer at all:
  // the check must end with a verdict, never "Up to date".
  std::optional<Json> body;
  if (response && response->succeeded()) body = parseJsonDocument(response->body);
  if (!body || !body->is_object()) {
    // The addresses of an earlier successful check are left as they were.
    statusText.set(kUpdateStatusOffline);
  } else {
    const Json& reply = *body;
    auto field = [&](const char* key) -> const Json* {
      auto found = reply.find(key);
      return found == reply.end() ? nullptr : &*found;
    };
    const Json* build = field("iosBuild");
    const Json* version = field("iosVersion");
    const Json* ota = field("iosOtaUrl");
    const Json* page = field("baseUrl");
    // A missing or unusable build counts as 0, which is not newer than the default build 2.
    std::int64_t iosBuild = build ? integralNumber(*build).value_or(0) : 0;
    std::string iosVersion = version && version->is_string() ? version->get<std::string>() : "1.1";

    latestOtaURL.set(ota && ota->is_string() ? validUrl(ota->get<std::string>()) : std::nullopt);
    // The base stands in only when the field is missing or no string; a string that does not parse
    // gives no address.
    latestInstallPageURL.set(validUrl(page && page->is_string() ? page->get<std::string>() : base));
    if (currentBuildNumber() < iosBuild) {
      statusText.set("Update available: v" + iosVersion + " (" + std::to_string(iosBuild) + ")");
    } else {
      statusText.set("Up to date \u2022 " + currentVersionLabel());
    }
  }
  // The flag turns false just after the final text, in an update of its own.
  clearChecking_ = platform::postToMainAfter(std::chrono::milliseconds(0), [this] {
    clearChecking_.forget();
    isChecking.set(false);
  });
}

}  // namespace tirn::services
