#include "engine/utils/tokenizer.h"

namespace tirn::utils {

void fast_tokenizer_no_regex(std::string_view text, bool skip_first_token, bool skip_last_token,
                             TokenBuffer& buffer) {}

}  // namespace tirn::utils
