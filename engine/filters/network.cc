#include "engine/filters/network.h"

namespace tirn {

std::string NetworkFilterMask::to_string() const { return "0"; }
std::string NetworkFilterFeaturesMask::to_string() const { return "0"; }

FilterPart FilterPart::Simple(FilterText text) {
  FilterPart part;
  part.kind_ = Kind::kSimple;
  part.texts_.push_back(std::move(text));
  return part;
}

FilterPart FilterPart::AnyOf(std::vector<FilterText> texts) {
  FilterPart part;
  part.kind_ = Kind::kAnyOf;
  part.texts_ = std::move(texts);
  return part;
}

Expected<NetworkFilter, NetworkFilterError> NetworkFilter::parse(std::string_view line, bool debug,
                                                                 const ParseOptions& options) {
  return NetworkFilterError::kUnknownOption;
}

Expected<NetworkFilter, NetworkFilterError> NetworkFilter::parse_hosts_style(std::string_view host,
                                                                             bool debug) {
  return NetworkFilterError::kBadHostsLine;
}

std::uint64_t NetworkFilter::get_id() const { return 0; }

TokenKind NetworkFilter::get_tokens(utils::TokenBuffer& buffer) const {
  buffer.clear();
  return TokenKind::kNoTokens;
}

namespace network {

bool check_is_regex(std::string_view text) {
  return text.find_first_of("*^") != std::string_view::npos;
}

bool is_valid_param(std::string_view name) { return abstract_network::is_valid_param(name); }

std::optional<std::vector<std::uint64_t>> finish_hashed_domains(std::vector<std::uint64_t> hashes) {
  return std::nullopt;
}

HashedToDomains hash_pipe_delimited_to_domains(const std::vector<DomainEntry>& entries) { return {}; }

}  // namespace network
}  // namespace tirn
