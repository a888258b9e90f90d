#include "app/runtime/tavix_script_handler.h"

#include "app/runtime/web_view_pool.h"
#include "platform/main_queue.h"

namespace tirn::runtime {

std::optional<PageMessage> readPageMessage(const nlohmann::json& body) {
  if (body.is_string()) {
    if (body.get_ref<const std::string&>() == "minimize") return PageMinimizeRequest{};
    return std::nullopt;
  }
  if (!body.is_object()) return std::nullopt;
  if (const auto refused = body.find("refusedPopup"); refused != body.end()) {
    if (!refused->is_string() || body.size() != 1) return std::nullopt;
    return PageRefusedPopup{refused->get<std::string>()};
  }
  const auto playing = body.find("playing");
  if (playing == body.end() || !playing->is_boolean()) return std::nullopt;
  const auto userAction = body.find("userAction");
  return PageMediaState{.playing = playing->get<bool>(),
                        .userAction = userAction != body.end() && userAction->is_boolean() && userAction->get<bool>()};
}

void WeakTavixScriptHandler::didReceiveScriptMessage(const nlohmann::json& body) const {
  if (std::optional<PageMessage> message = readPageMessage(body)) handle(*message);
}

void WeakTavixScriptHandler::handle(const PageMessage& message) const {
  if (std::holds_alternative<PageRefusedPopup>(message)) return;  // the coordinator's
  if (std::holds_alternative<PageMinimizeRequest>(message)) {
    // Not for threads (messages arrive on the main thread): observers of the
    // notification run after the engine's message dispatch has returned, so
    // they may close or move the view that sent it.
    platform::postToMain([notifications = notifications_, id = platformId_] {
      notifications->post(kTavixMinimizeMediaNotification, id);
    });
    return;
  }
  const auto& state = std::get<PageMediaState>(message);
  pool_->updateNowPlayingRate(state.playing);
  // What plays may have changed (a new page, the next track).
  if (state.playing) pool_->refreshNowPlayingMetadata(platformId_);
  if (state.playing) {
    pool_->setUserManuallyPaused(false);
    pool_->setSystemInterrupted(false);
  } else if (state.userAction && !pool_->isSystemInterrupted()) {
    pool_->setUserManuallyPaused(true);
  }
}

}  // namespace tirn::runtime
