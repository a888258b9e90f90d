/*
 * Looks up named resources in a backend and turns them into text: a base64 "data:" address for a
 * redirect, or one script for a list of scriptlet rules. For scripts, each rule is parsed into a
 * name and arguments, its resource is looked up and checked against the rule's permission, and the
 * result is a function call or a filled template. The rules of one call share a dependency list,
 * which collects function definitions and whatever they depend on, one entry per resource name.
 * The text of that list goes out ahead of the wrapped calls.
 */
#include "engine/resources/resource_storage.h"

#include <sodium.h>

#include <algorithm>
#include <span>

#include "engine/resources/scriptlet_args.h"
#include "engine/resources/scriptlet_template.h"

namespace tirn {
namespace {

std::string base64_standard(std::span<const unsigned char> bytes) {
  // The encoded length counts the terminating NUL: 3 bytes need 5 characters here, 4 after the
  // resize. Empty input needs 1 and ends as an empty string.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the encoder's terminating NUL
  return out;
}

// The span borrows from `content`, which must outlive it.
std::span<const unsigned char> content_bytes(const ResourceContent& content) {
  if (const auto* text = std::get_if<std::string>(&content)) {
    return {reinterpret_cast<const unsigned char*>(text->data()), text->size()};
  }
  const auto& bytes = std::get<ResourceBytes>(content);
  return {bytes.data(), bytes.size()};
}

bool is_listed(const std::vector<ResourceImpl>& dependencies, std::string_view name) {
  return std::any_of(dependencies.begin(), dependencies.end(),
                     [name](const ResourceImpl& r) { return r.name == name; });
}

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Scriptlets called with a single object argument ("{...}") take a form of
// configuration this store cannot express.
bool is_object_argument(const std::string& argument) {
  return !argument.empty() && argument.front() == '{' && argument.back() == '}';
}

}  // namespace

InMemoryResourceStorage::InMemoryResourceStorage(ResourceMap resources, AliasMap aliases)
    : resources_(std::move(resources)), aliases_(std::move(aliases)) {}

// A resource's own name wins over an alias with the same text. An alias is followed one step only:
// if it leads to another alias, nothing is found.
std::optional<ResourceImpl> InMemoryResourceStorage::get_resource(std::string_view name) const {
  const std::string key(name);
  if (auto found = resources_.find(key); found != resources_.end()) return found->second;
  if (auto alias = aliases_.find(key); alias != aliases_.end()) {
    if (auto found = resources_.find(alias->second); found != resources_.end()) {
      return found->second;
    }
  }
  return std::nullopt;
}

ResourceStorage::ResourceStorage() : backend_(std::make_unique<InMemoryResourceStorage>()) {}

// A null backend is replaced by an empty store, because the lookups dereference `backend_` without
// a check.
ResourceStorage::ResourceStorage(std::unique_ptr<ResourceStorageBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<InMemoryResourceStorage>()) {}

std::optional<std::string> ResourceStorage::get_redirect_resource(std::string_view name) const {
  const std::optional<ResourceImpl> resource = backend_->get_resource(name);
  // No rule permission reaches this method, so only resources that require none can be redirect
  // targets.
  if (!resource || !resource->permission.is_empty()) return std::nullopt;
  const auto* mime = std::get_if<MimeType>(&resource->kind);
  if (mime == nullptr || *mime == MimeType::kFnJavascript) return std::nullopt;
  // A text/plain resource holding "abc" becomes "data:text/plain;base64,YWJj".
  std::string address = "data:";
  address += mime_type_text(*mime);
  address += ";base64,";
  address += base64_standard(content_bytes(resource->content));
  return address;
}

std::string ResourceStorage::get_scriptlet_resources(const ScriptletPermissions& scripts) const {
  std::vector<ResourceImpl> dependencies;
  std::string wrapped;
  for (const auto& [script, permission] : scripts) {
    const std::optional<std::string> resolved =
        get_scriptlet_resource(script, permission, dependencies);
    if (!resolved) continue;
    // Each scriptlet gets its own try block, so an exception thrown by one does not stop those
    // after it.
    wrapped += "try {\n";
    wrapped += *resolved;
    wrapped += "\n} catch ( e ) { }\n";
  }
  std::string out;
  for (const ResourceImpl& dependency : dependencies) {
    if (const std::string* text = dependency.text()) {
      out += *text;
      out += '\n';
    }
  }
  out += wrapped;
  return out;
}

std::optional<std::string> ResourceStorage::get_scriptlet_resource(
    std::string_view script, PermissionMask permission,
    std::vector<ResourceImpl>& dependencies) const {
  // The rule parser only accepts script rules whose arguments read; should
  // one arrive that does not, it is left out rather than trusted.
  const std::optional<std::vector<std::string>> arguments =
      resource_storage::parse_scriptlet_args(script);
  // The name is read from element 0 next, so an empty list must stop here.
  if (!arguments || arguments->empty()) return std::nullopt;

  std::string name = (*arguments)[0];
  if (!ends_with(name, ".js")) name += ".js";
  if (arguments->size() == 2 && is_object_argument((*arguments)[1])) return std::nullopt;

  const std::optional<ResourceImpl> resource = backend_->get_resource(name);
  if (!resource || !permission.is_injection_trusted(resource->permission)) return std::nullopt;
  const auto* mime = std::get_if<MimeType>(&resource->kind);
  // A template has no MIME type and passes. A kFnJavascript resource is refused here but can still
  // be pulled in as a dependency, where the kind is not checked.
  if (mime != nullptr && *mime != MimeType::kApplicationJavascript) return std::nullopt;

  for (const std::string& dependency : resource->dependencies) {
    if (!recursive_dependencies(dependency, dependencies, permission)) return std::nullopt;
  }

  const std::string* content = resource->text();
  if (content == nullptr) return std::nullopt;

  const std::span<const std::string> rest(arguments->data() + 1, arguments->size() - 1);
  if (const std::optional<std::string_view> function =
          resource_storage::extract_function_name(*content)) {
    std::string call(*function);
    call += '(';
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if (i > 0) call += ", ";
      call += resource_storage::stringify_arg_quoted(rest[i]);
    }
    call += ')';
    // The definition is listed once however many rules call it: two rules using one function give
    // one definition and two calls.
    if (!is_listed(dependencies, resource->name)) dependencies.push_back(*resource);
    return call;
  }
  return resource_storage::patch_template_scriptlet(*content, rest);
}

bool ResourceStorage::recursive_dependencies(std::string_view name,
                                             std::vector<ResourceImpl>& dependencies,
                                             PermissionMask permission) const {
  // Depth first, a resource before its own dependencies, with an explicit
  // stack so that a long chain cannot exhaust the call stack. Listing a
  // resource before visiting its dependencies also ends every cycle.
  std::vector<std::string> pending{std::string(name)};
  while (!pending.empty()) {
    const std::string next = std::move(pending.back());
    pending.pop_back();
    if (is_listed(dependencies, next)) continue;
    std::optional<ResourceImpl> resource = backend_->get_resource(next);
    if (!resource || !permission.is_injection_trusted(resource->permission)) return false;
    // Reached through an alias, it may already be listed under its own name.
    if (is_listed(dependencies, resource->name)) continue;
    // Pushed in reverse because the stack pops from the back: for dependencies x, y, x and what it
    // leads to are visited before y.
    pending.insert(pending.end(), resource->dependencies.rbegin(), resource->dependencies.rend());
    dependencies.push_back(std::move(*resource));
  }
  return true;
}

}  // namespace tirn
