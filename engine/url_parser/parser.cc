#include "engine/url_parser/parser.h"

namespace tirn::url_parser {

SchemeKind scheme_kind(std::string_view lowered_scheme) { return SchemeKind::kNotSpecial; }

std::optional<Hostname> Hostname::parse(std::string_view input) { return std::nullopt; }

}  // namespace tirn::url_parser
