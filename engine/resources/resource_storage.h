// The store of named resources that filter rules can refer to.
//
// Two uses: a redirect rule names a resource that replaces a blocked
// response, answered as a "data:" address; a script rule names a scriptlet
// and its arguments, and the scripts of all script rules of a page are
// answered as one text. A resource with permission bits is only served to
// rules whose list holds all of them.
//
// A ResourceStorage owns its backend and never changes after construction;
// its lookups are const and answer in values (nullopt, or an empty script),
// never by error. It shares its engine's single-threaded use. The engine is
// built with the empty store, so every lookup there finds nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/parse_options.h"
#include "engine/resources/resource.h"

namespace tirn {

// Where a ResourceStorage finds its resources.
class ResourceStorageBackend {
 public:
  virtual ~ResourceStorageBackend() = default;

  // A copy of the resource stored under `name` (or under the name it is an
  // alias of), or nullopt.
  virtual std::optional<ResourceImpl> get_resource(std::string_view name) const = 0;
};

// Resources held in memory, by name, with aliases: alternative names that
// resolve to a resource name. An alias naming a missing resource finds
// nothing; a name that is both a resource and an alias finds the resource.
class InMemoryResourceStorage final : public ResourceStorageBackend {
 public:
  using ResourceMap = std::unordered_map<std::string, ResourceImpl>;
  using AliasMap = std::unordered_map<std::string, std::string>;

  InMemoryResourceStorage() = default;
  InMemoryResourceStorage(ResourceMap resources, AliasMap aliases);

  std::optional<ResourceImpl> get_resource(std::string_view name) const override;

 private:
  ResourceMap resources_;
  AliasMap aliases_;
};

// Script texts (what stands inside "+js(...)") of the script rules that
// apply to a page, each with the permission bits of the lists it came from.
using ScriptletPermissions = std::unordered_map<std::string, PermissionMask>;

class ResourceStorage {
 public:
  // The empty store: an empty InMemoryResourceStorage, what every engine uses.
  ResourceStorage();
  // Takes ownership of `backend`; a null backend is the empty store.
  explicit ResourceStorage(std::unique_ptr<ResourceStorageBackend> backend);

  ResourceStorage(ResourceStorage&&) noexcept = default;
  ResourceStorage& operator=(ResourceStorage&&) noexcept = default;
  // One owner: share a storage by reference.
  ResourceStorage(const ResourceStorage&) = delete;
  ResourceStorage& operator=(const ResourceStorage&) = delete;

  // "data:<mime type>;base64,<content in standard base64, padded>" for the
  // resource `name`; nullopt when it is missing, needs permission bits, is
  // a template, or is of type "fn/javascript" (those only serve scriptlets).
  std::optional<std::string> get_redirect_resource(std::string_view name) const;

  // The one script to inject for `scripts`: the text of every function
  // resource they use (each once, a resource before its dependencies), each
  // followed by a line feed, then every script that resolves, each wrapped
  // as "try {\n<script>\n} catch ( e ) { }\n". Scripts that do not resolve
  // are left out; with nothing resolved the result is empty. The order of
  // the wrapped scripts follows the map's iteration order.
  std::string get_scriptlet_resources(const ScriptletPermissions& scripts) const;

  // The script for one rule with the script text `script` and the rule's
  // `permission`, or nullopt when it cannot be served. Function resources
  // the script needs are appended to `dependencies` (each name once), also
  // when the script then fails.
  std::optional<std::string> get_scriptlet_resource(std::string_view script,
                                                    PermissionMask permission,
                                                    std::vector<ResourceImpl>& dependencies) const;

  // Appends the resource `name` and, after it, its own dependencies, depth
  // first, skipping names already in `dependencies`. False when one of them
  // is missing or needs bits `permission` lacks; what was appended stays.
  bool recursive_dependencies(std::string_view name, std::vector<ResourceImpl>& dependencies,
                              PermissionMask permission) const;

 private:
  std::unique_ptr<ResourceStorageBackend> backend_;  // owned, never null
};

}  // namespace tirn
