#include "app/runtime/tavix_script_handler.h"

#include <nlohmann/json.hpp>

#include "app/runtime/web_view_pool.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"

namespace tirn::runtime {

WeakTavixScriptHandler::WeakTavixScriptHandler(std::string platformId)
    : WeakTavixScriptHandler(std::move(platformId), WebViewPool::shared()) {}

void WeakTavixScriptHandler::didReceiveScriptMessage(const std::string& bodyJson) const {
  // A malformed body is no message; the parser reports it without throwing.
  const nlohmann::json body = nlohmann::json::parse(bodyJson, nullptr, /*allow_exceptions=*/false);
  if (body.is_string() && body.get_ref<const std::string&>() == "minimize") {
    platform::postToMain([id = platformId_] {
      platform::NotificationCenter::defaultCenter().post(kTavixMinimizeMediaNotification, id);
    });
    return;
  }
  if (!body.is_object()) return;
  const auto playingMember = body.find("playing");
  if (playingMember == body.end() || !playingMember->is_boolean()) return;
  const bool playing = playingMember->get<bool>();
  const auto userActionMember = body.find("userAction");
  const bool userAction =
      userActionMember != body.end() && userActionMember->is_boolean() && userActionMember->get<bool>();
  platform::postToMain([pool = pool_, playing, userAction] {
    pool->updateNowPlayingRate(playing);
    if (playing) {
      pool->setUserManuallyPaused(false);
      pool->setSystemInterrupted(false);
    } else if (userAction && !pool->isSystemInterrupted()) {
      pool->setUserManuallyPaused(true);
    }
  });
}

}  // namespace tirn::runtime
