/*
 * Turns an HTTP session into an icon download function: a call starts one GET under the size and
 * time limits, then passes on the body of any response, or none on an error.
 */
#include "app/services/http_icon_fetcher.h"

#include <memory>
#include <utility>
#include <variant>

namespace tirn::services {

IconFetcher httpIconFetcher(platform::HttpSession& session, IconDownloadLimits limits) {
  return [&session, limits](const std::string& url, IconFetchDone done) -> std::shared_ptr<void> {
    platform::HttpRequestOptions options;
    options.maxBodyBytes = limits.maxBytes;
    options.deadline = limits.deadline;
    auto request = std::make_shared<platform::HttpRequest>(
        session.get(url, options, [done = std::move(done)](platform::HttpResult result) {
          if (auto* response = std::get_if<platform::HttpResponse>(&result)) {
            done(std::move(response->body));
          } else {
            done(std::nullopt);
          }
        }));
    // The returned handle is the only owner of the request here.
    return request;
  };
}

}  // namespace tirn::services
