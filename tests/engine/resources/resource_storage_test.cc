/*
 * Checks how a resource store answers filters: with base64 data URLs for redirects and with script
 * text for scriptlets. Tests fill an in-memory store through storage_of, then ask for a redirect,
 * one scriptlet, a dependency list or the joined text of several scriptlets. Single lookups report
 * failure as an empty optional, while the joined output drops failing scripts, so a failure there
 * shows as shorter or empty text. In joined output, function bodies and dependencies come before
 * the wrapped calls, and permission bits limit both the scripts and what they depend on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/resource_storage.h"

namespace tirn {
namespace {

// A bit the resource requires must be among those the caller holds: 0x03 satisfies a resource that
// needs 0x02, 0x01 does not. A default mask requires nothing on a resource and grants nothing to a
// caller.
PermissionMask bits(std::uint8_t value) { return PermissionMask{value}; }

ResourceImpl script(std::string name, std::string content, std::vector<std::string> deps = {},
                    PermissionMask permission = {}) {
  return ResourceImpl{std::move(name), MimeType::kApplicationJavascript, std::move(content),
                      std::move(deps), permission};
}

// Differs from script() only in the MIME type, and that decides its use: a resource of this type
// is emitted as a dependency, but neither the redirect nor the scriptlet lookup hands it out.
ResourceImpl function_resource(std::string name, std::string content,
                               std::vector<std::string> deps = {},
                               PermissionMask permission = {}) {
  return ResourceImpl{std::move(name), MimeType::kFnJavascript, std::move(content),
                      std::move(deps), permission};
}

// Keys each resource by its own name. Aliases are passed on without a check that their targets
// exist, which lets a test set up a dangling one.
ResourceStorage storage_of(std::vector<ResourceImpl> resources,
                           InMemoryResourceStorage::AliasMap aliases = {}) {
  InMemoryResourceStorage::ResourceMap map;
  for (ResourceImpl& r : resources) {
    // The key needs its own copy of the name. Moving r.name into the key and r into the value
    // would leave the stored resource without its name.
    std::string name = r.name;
    map.emplace(std::move(name), std::move(r));
  }
  return ResourceStorage(std::make_unique<InMemoryResourceStorage>(std::move(map), std::move(aliases)));
}

const char kWrapOpen[] = "try {\n";
const char kWrapClose[] = "\n} catch ( e ) { }\n";

// The expected form of one call in the joined output: wrapped("f()") gives the call on its own
// line inside a try block with an empty catch, so an exception from one scriptlet does not stop
// those after it.
std::string wrapped(const std::string& body) { return kWrapOpen + body + kWrapClose; }

TEST(ResourceStorage, DefaultStoreFindsNothing) {
  // A store made without a backend and one given a null backend must behave alike: lookups come
  // back empty instead of dereferencing null, even for an empty name or an argument list that
  // cannot be parsed.
  for (const ResourceStorage& storage :
       {ResourceStorage(), ResourceStorage(nullptr)}) {
    EXPECT_EQ(storage.get_redirect_resource("noop.js"), std::nullopt);
    EXPECT_EQ(storage.get_redirect_resource(""), std::nullopt);
    EXPECT_EQ(storage.get_scriptlet_resources({}), "");
    EXPECT_EQ(storage.get_scriptlet_resources(
                  {{"noop", PermissionMask{}}, {"set, a, 1", bits(0xff)}, {"\"bad", {}}}),
              "");
  }
}

TEST(MimeType, TextsAndCodes) {
  EXPECT_EQ(mime_type_text(MimeType::kTextCss), "text/css");
  EXPECT_EQ(mime_type_text(MimeType::kAudioMp3), "audio/mp3");
  EXPECT_EQ(mime_type_text(MimeType::kFnJavascript), "fn/javascript");
  EXPECT_EQ(mime_type_text(MimeType::kApplicationOctetStream), "application/octet-stream");
  // The codes are stored: 7 is PNG, and 12 lies past the table.
  EXPECT_EQ(static_cast<std::uint8_t>(MimeType::kImagePng), 7);
  // A code without an entry gets the same text as kApplicationOctetStream, so a caller always has
  // a string to work with.
  EXPECT_EQ(mime_type_text(static_cast<MimeType>(12)), "application/octet-stream");
}

// A redirect becomes "data:", the MIME text, ";base64," and the encoded content. The lookup takes
// no permission argument, so a resource that requires a bit is refused, as are templates and
// function resources.
TEST(ResourceStorage, RedirectResources) {
  const ResourceStorage storage = storage_of(
      {
          ResourceImpl{"hello.txt", MimeType::kTextPlain, std::string("hello"), {}, {}},
          ResourceImpl{"1x1.gif", MimeType::kImageGif,
                       ResourceBytes{0x47, 0x49, 0x46, 0x00, 0xff}, {}, {}},
          ResourceImpl{"empty.css", MimeType::kTextCss, std::string(), {}, {}},
          ResourceImpl{"trusted.txt", MimeType::kTextPlain, std::string("x"), {}, bits(1)},
          ResourceImpl{"tpl.js", ScriptletTemplate{}, std::string("x"), {}, {}},
          ResourceImpl{"fn.fn", MimeType::kFnJavascript, std::string("function f(){}"), {}, {}},
          script("noop.js", "(function() {})();"),
      },
      {{"hello", "hello.txt"}, {"dangling", "missing.txt"}});
  struct Case {
    const char* label;
    const char* name;
    std::optional<std::string> expected;
  };
  // Empty content still succeeds, with nothing after the comma, and must stay distinct from the
  // empty optional of a refusal. The GIF bytes include a zero in the middle, so content has to be
  // encoded by its length: 47 49 46 00 ff gives R0lGAP8=.
  const Case cases[] = {
      {"text content", "hello.txt", "data:text/plain;base64,aGVsbG8="},
      {"alias", "hello", "data:text/plain;base64,aGVsbG8="},
      {"raw bytes", "1x1.gif", "data:image/gif;base64,R0lGAP8="},
      {"empty content", "empty.css", "data:text/css;base64,"},
      {"script", "noop.js", "data:application/javascript;base64,KGZ1bmN0aW9uKCkge30pKCk7"},
      {"needs permission", "trusted.txt", std::nullopt},
      {"template", "tpl.js", std::nullopt},
      {"function resource", "fn.fn", std::nullopt},
      {"missing", "missing.txt", std::nullopt},
      {"alias of a missing resource", "dangling", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(storage.get_redirect_resource(c.name), c.expected);
  }
}

TEST(ResourceStorage, ScriptletLookup) {
  // Each entry serves one outcome: set.js is filled in, trusted.js needs bit 0x02, plain.js has an
  // unsuitable type, bytes.js has a suitable type but no text, and needs-missing.js names a
  // dependency that is not stored.
  const ResourceStorage storage = storage_of(
      {
          ResourceImpl{"set.js", ScriptletTemplate{}, std::string("set('{{1}}', '{{2}}');"), {}, {}},
          script("noop.js", "noop();"),
          script("trusted.js", "trusted('{{1}}');", {}, bits(0x02)),
          ResourceImpl{"plain.js", MimeType::kTextPlain, std::string("text"), {}, {}},
          ResourceImpl{"bytes.js", ScriptletTemplate{}, ResourceBytes{1, 2}, {}, {}},
          script("needs-missing.js", "x();", {"missing.fn"}),
      },
      {{"alias.js", "noop.js"}});
  struct Case {
    const char* label;
    const char* script;
    PermissionMask permission;
    std::optional<std::string> expected;
  };
  // The name gets ".js" when it lacks it, before aliases are resolved: "alias" becomes alias.js,
  // which leads to noop.js. A sole argument of the form {...} is refused, but a second argument or
  // a lone "{" makes it acceptable. In the quoted case the parser keeps the backslash, giving
  // x'y\", and escaping then turns the backslash into two and puts another before the quote.
  const Case cases[] = {
      {"template with arguments", "set, a, b", {}, "set('a', 'b');"},
      {"name without .js", "noop", {}, "noop();"},
      {"name with .js", "noop.js", {}, "noop();"},
      {"alias", "alias", {}, "noop();"},
      {"quoted argument escaped", "set, \"x'y\\\"\", 1", {}, "set('x'y\\\\\\\"', '1');"},
      {"object argument refused", "set, {a:1}", {}, std::nullopt},
      {"empty braces refused", "set, {}", {}, std::nullopt},
      {"object with further argument allowed", "set, {a}, b", {}, "set('{a}', 'b');"},
      {"lone brace allowed", "set, {", {}, "set('{', '{{2}}');"},
      {"missing resource", "nothing, a", {}, std::nullopt},
      {"empty script", "", {}, std::nullopt},
      {"unreadable arguments left out", "set, \"a", {}, std::nullopt},
      {"permission held", "trusted, a", bits(0x03), "trusted('a');"},
      {"permission lacking", "trusted, a", bits(0x01), std::nullopt},
      {"permission absent", "trusted, a", {}, std::nullopt},
      {"wrong mime type", "plain", {}, std::nullopt},
      {"content not text", "bytes", {}, std::nullopt},
      {"missing dependency", "needs-missing", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ResourceImpl> dependencies;
    EXPECT_EQ(storage.get_scriptlet_resource(c.script, c.permission, dependencies), c.expected);
    // No case here has a dependency that can be resolved, so the list must stay empty; for
    // needs-missing this also shows that a failed lookup leaves nothing behind.
    EXPECT_TRUE(dependencies.empty());
  }
}

// Content that starts with a named function is not filled in like a template. The body is emitted
// once as a declaration, and each use becomes a call with its arguments as quoted strings.
TEST(ResourceStorage, FunctionScriptletEmittedOnceBeforeTheCalls) {
  const std::string f = "function f(a) { console.log(a); }";
  const ResourceStorage storage = storage_of({script("f.js", f)});

  EXPECT_EQ(storage.get_scriptlet_resources({{"f, x", {}}}), f + "\n" + wrapped("f(\"x\")"));
  EXPECT_EQ(storage.get_scriptlet_resources({{"f", {}}}), f + "\n" + wrapped("f()"));

  // "f" and "f.js" name the same resource, so two calls must share one declaration. The second
  // argument parses to z\" with its backslash kept, and quoting escapes both the backslash and the
  // quote.
  const std::string both = storage.get_scriptlet_resources({{"f, x", {}}, {"f.js, y, \"z\\\"\"", {}}});
  const std::string call_x = wrapped("f(\"x\")");
  const std::string call_yz = wrapped("f(\"y\", \"z\\\\\\\"\")");
  // The order of the two calls is left open; what matters is that the declaration precedes both.
  EXPECT_TRUE(both == f + "\n" + call_x + call_yz || both == f + "\n" + call_yz + call_x) << both;
}

TEST(ResourceStorage, DependenciesComeFirstEachOnce) {
  // a uses b and c; b uses c and d; c uses a (a cycle); d is raw bytes.
  const ResourceStorage storage = storage_of({
      script("a.js", "a('{{1}}');", {"b.fn", "c.fn"}),
      function_resource("b.fn", "function b() {}", {"c.fn", "d.bin"}),
      function_resource("c.fn", "function c() {}", {"a.js"}),
      ResourceImpl{"d.bin", MimeType::kApplicationOctetStream, ResourceBytes{0}, {}, {}},
      script("g.js", "function g() {}", {"c.fn"}),
  });
  // The walk lists a resource before following its dependencies, depth first: b, then c, then a
  // through c. From a, both b and c are already listed, which ends the cycle, and d comes last.
  std::vector<ResourceImpl> dependencies;
  ASSERT_TRUE(storage.recursive_dependencies("b.fn", dependencies, {}));
  std::vector<std::string> names;
  for (const ResourceImpl& r : dependencies) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"b.fn", "c.fn", "a.js", "d.bin"}));

  // The text of a appears twice for different reasons: unfilled as a dependency of c, and filled
  // in as the requested call. The entry d.bin is listed as a dependency but adds no text to the
  // output.
  const std::string out = storage.get_scriptlet_resources({{"a, 1", {}}});
  EXPECT_EQ(out, "function b() {}\nfunction c() {}\na('{{1}}');\n" + wrapped("a('1');"));

  // The function resource itself follows the dependencies it pulled in.
  EXPECT_EQ(storage.get_scriptlet_resources({{"g", {}}}),
            "function c() {}\na('{{1}}');\nfunction b() {}\nfunction g() {}\n" + wrapped("g()"));
}

TEST(ResourceStorage, DependencyPermissions) {
  const ResourceStorage storage = storage_of({
      script("open.js", "open();", {"guarded.fn"}),
      function_resource("guarded.fn", "function guarded() {}", {}, bits(0x04)),
  });
  // The resource open.js needs no permission itself, but its dependency does. The caller's mask is
  // applied to the whole chain, so without bit 0x04 the scriptlet is dropped entirely rather than
  // emitted without the function it relies on.
  EXPECT_EQ(storage.get_scriptlet_resources({{"open", {}}}), "");
  EXPECT_EQ(storage.get_scriptlet_resources({{"open", bits(0x04)}}),
            "function guarded() {}\n" + wrapped("open();"));

  // Both failures, a lacking bit and an unknown name, return false and must leave the shared list
  // untouched.
  std::vector<ResourceImpl> dependencies;
  EXPECT_FALSE(storage.recursive_dependencies("guarded.fn", dependencies, bits(0x01)));
  EXPECT_FALSE(storage.recursive_dependencies("missing.fn", dependencies, {}));
  EXPECT_TRUE(dependencies.empty());
}

TEST(ResourceStorage, FunctionTypeIsNotAScriptletOfItsOwn) {
  // The name ends in .js and the text is a named function, so the lookup would succeed under the
  // JavaScript type; the function type alone causes the refusal.
  const ResourceStorage storage = storage_of({function_resource("f.js", "function f() {}")});
  EXPECT_EQ(storage.get_scriptlet_resources({{"f", {}}}), "");
}

TEST(ResourceStorage, FailingScriptsAreLeftOut) {
  const ResourceStorage storage = storage_of({script("noop.js", "noop();")});
  // One valid script stands among an unknown name, an empty script and a refused sole object
  // argument. Each failure is skipped by itself and leaves no blank line or empty wrapper.
  EXPECT_EQ(storage.get_scriptlet_resources(
                {{"noop", {}}, {"missing", {}}, {"", {}}, {"noop, {x}", {}}}),
            wrapped("noop();"));
}

TEST(ResourceStorage, AliasReachingAListedResourceAddsNothing) {
  const ResourceStorage storage = storage_of({function_resource("f.fn", "function f() {}")},
                                             {{"f-alias.fn", "f.fn"}});
  // The same list goes through both calls. Duplicates are recognised by the resource reached, not
  // by the name asked for, so the second call succeeds without growing the list.
  std::vector<ResourceImpl> dependencies;
  ASSERT_TRUE(storage.recursive_dependencies("f.fn", dependencies, {}));
  ASSERT_TRUE(storage.recursive_dependencies("f-alias.fn", dependencies, {}));
  EXPECT_EQ(dependencies.size(), 1u);
}

}  // namespace
}  // namespace tirn
