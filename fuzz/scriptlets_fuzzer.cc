// Any bytes as the text of a script rule: reading its arguments, filling a
// template and assembling a page's script must answer without crashing, and
// an escaped argument must never carry a raw control byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/resources/resource_storage.h"
#include "engine/resources/scriptlet_args.h"
#include "engine/resources/scriptlet_template.h"

namespace {

// Built on the first call and kept for the whole run, so later inputs pay only for the lookups
// under test.
const tirn::ResourceStorage& storage() {
  static const tirn::ResourceStorage instance = [] {
    tirn::InMemoryResourceStorage::ResourceMap map;
    auto add = [&map](tirn::ResourceImpl r) { map.emplace(r.name, std::move(r)); };
    add({"set.js", tirn::ScriptletTemplate{}, std::string("set('{{1}}', '{{2}}', '{{9}}');"),
         {"helper.fn"}, {}});
    add({"call.js", tirn::MimeType::kApplicationJavascript, std::string("function call(a) {}"),
         {"helper.fn"}, {}});
    // This entry and call.js name each other in their fourth field, so resolving either one meets
    // a loop that has to end.
    add({"helper.fn", tirn::MimeType::kFnJavascript, std::string("function helper() {}"),
         {"call.js"}, {}});
    return tirn::ResourceStorage(std::make_unique<tirn::InMemoryResourceStorage>(
        std::move(map), tirn::InMemoryResourceStorage::AliasMap{{"s.js", "set.js"}}));
  }();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace rs = tirn::resource_storage;
  if (auto args = rs::parse_scriptlet_args(text)) {
    for (const std::string& arg : *args) {
      // The byte is taken as unsigned: with a signed char, 0x80 and above would be negative, pass
      // the test below 0x20 and trap on ordinary non-ASCII text.
      for (unsigned char c : rs::stringify_arg(arg)) {
        if (c < 0x20) __builtin_trap();
      }
    }
    (void)rs::patch_template_scriptlet(text, *args);
  }
  (void)rs::extract_function_name(text);
  // A known name in front gets the bytes past the name lookup and into the arguments: input "a, b"
  // becomes "set, a, b". The last prefix aims at the alias s.js, which maps to set.js.
  for (const char* name : {"set, ", "call, ", "s, "}) {
    (void)storage().get_scriptlet_resources({{name + std::string(text), {}}});
  }
  (void)storage().get_scriptlet_resources({{std::string(text), tirn::PermissionMask{0xff}}});
  (void)storage().get_redirect_resource(text);
  return 0;
}
