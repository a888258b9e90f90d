/*
 * Supplies the fixed quick-add drafts and turns typed text into a draft of the same shape, so both
 * ways of adding look alike to the receiver.
 */
#include "app/screens/add_platform_model.h"

#include "platform/text.h"

namespace tirn::screens {

const std::vector<PlatformDraft>& quickAddPlatforms() {
  static const std::vector<PlatformDraft> list{
      {"Twitch", "https://m.twitch.tv/", "App Mode • Live streams", "play.tv.fill", "purple"},
      {"Wikipedia", "https://en.m.wikipedia.org/", "App Mode • Fast reader", "book.fill", "cyan"},
      {"LinkedIn", "https://www.linkedin.com/", "App Mode • Professional network", "briefcase.fill", "blue"},
      {"Pinterest", "https://www.pinterest.com/", "App Mode • Ideas & boards", "pin.fill", "red"},
  };
  return list;
}

bool customAddEnabled(std::string_view name, std::string_view url) {
  // A name of "  " with a filled address gives false.
  return !platform::trimWhitespaceAndNewlines(name).empty() && !platform::trimWhitespaceAndNewlines(url).empty();
}

PlatformDraft customDraft(std::string_view name, std::string_view url) {
  // The values follow PlatformDraft's field order; symbol and colour are fixed.
  return {std::string(name), std::string(url), "App Mode • Ad-free", "app.badge.checkmark.fill", "mint"};
}

}  // namespace tirn::screens
