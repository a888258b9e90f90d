#include "engine/filters/abstract_network.h"

namespace tirn {

Expected<AbstractNetworkFilter, NetworkFilterError> AbstractNetworkFilter::parse(std::string_view line) {
  AbstractNetworkFilter result;
  result.pattern_end = line.size();
  return result;
}

namespace abstract_network {

Expected<std::vector<NetworkFilterOption>, NetworkFilterError> parse_filter_options(
    std::string_view options_text) {
  return NetworkFilterError::kUnknownOption;
}

Expected<std::vector<DomainEntry>, NetworkFilterError> parse_pipe_delimited_domains(
    std::string_view value) {
  return NetworkFilterError::kNoUsableDomain;
}

bool is_valid_param(std::string_view name) { return false; }

}  // namespace abstract_network
}  // namespace tirn
