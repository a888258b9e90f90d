#include "engine/request.h"

namespace tirn {

RequestType request_type_from_str(std::string_view text) { return RequestType::kOther; }

std::optional<RequestMethod> request_method_from_str(std::string_view text) { return std::nullopt; }

Expected<Request, RequestError> Request::create(std::string_view url, std::string_view source_url,
                                                std::string_view request_type,
                                                std::string_view method) {
  return RequestError::kNoHost;
}

Request Request::from_detailed_parameters(std::string_view request_type, std::string url,
                                          std::string_view scheme, std::string_view hostname,
                                          std::optional<std::string_view> source_hostname,
                                          bool third_party, std::string raw_url,
                                          std::optional<RequestMethod> method) {
  return Request{};
}

namespace request {

std::optional<std::vector<std::uint64_t>> hostname_hashes_from_labels(std::string_view host) {
  return std::nullopt;
}

}  // namespace request
}  // namespace tirn
