// The privacy notice sheet's content: one card per notice, the fixed
// privacy rows, and the cache button's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/screens/server_records.h"

namespace tirn::screens {

struct NoticeCard {
  std::string id;
  std::string title;    // verbatim, may be empty
  std::string message;  // verbatim, may be empty
  // The link button; none when the notice has no link.
  std::optional<std::string> linkLabel;
  std::string linkUrl;
};

std::vector<NoticeCard> noticeCards(const std::vector<Notice>& notices);

struct PrivacyRow {
  const char* symbol;
  const char* colourClass;  // CSS class of the symbol's system colour
  const char* title;
  const char* body;
};
const std::vector<PrivacyRow>& privacyRows();

std::string cacheButtonText(bool cacheCleared);

}  // namespace tirn::screens
