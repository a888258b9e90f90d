#include "engine/url_parser/url_parser.h"

namespace tirn::url_parser {

std::optional<ParsedUrl> parse_url(std::string_view text) { return std::nullopt; }

}  // namespace tirn::url_parser
