#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/parse_options.h"

namespace tirn {

// The MIME type of a resource. The codes are fixed; the text form is what a
// "data:" address of the resource names.
enum class MimeType : std::uint8_t {
  kTextCss = 0,
  kImageGif = 1,
  kTextHtml = 2,
  kApplicationJavascript = 3,
  kApplicationJson = 4,
  kAudioMp3 = 5,
  kVideoMp4 = 6,
  kImagePng = 7,
  kTextPlain = 8,
  kTextXml = 9,
  kFnJavascript = 10,  // a script function only usable as a scriptlet, never as a redirect
  kApplicationOctetStream = 11,
};

// "text/css", "image/gif", ... for each code.
std::string_view mime_type_text(MimeType type);

// A resource that is a script template: its placeholders {{1}} to {{9}} are
// filled with a rule's arguments.
struct ScriptletTemplate {
  bool operator==(const ScriptletTemplate&) const = default;
};

// What a resource is: content of a MIME type, or a scriptlet template.
using ResourceKind = std::variant<MimeType, ScriptletTemplate>;

// Raw bytes of a resource that is not text (an image, a sound).
using ResourceBytes = std::vector<std::uint8_t>;

// The content of a resource: text, or raw bytes.
using ResourceContent = std::variant<std::string, ResourceBytes>;

// One named resource. A plain value; stores hand out copies.
struct ResourceImpl {
  std::string name;
  ResourceKind kind = MimeType::kApplicationOctetStream;
  ResourceContent content;
  // Names of resources a scriptlet using this one needs emitted before it.
  std::vector<std::string> dependencies;
  // Bits a rule must hold to use this resource; empty means every rule may.
  PermissionMask permission;

  // The text content, or nullptr when the content is raw bytes.
  const std::string* text() const { return std::get_if<std::string>(&content); }

  bool operator==(const ResourceImpl&) const = default;
};

}  // namespace tirn
