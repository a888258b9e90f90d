/*
 * Builds the text of a configuration profile for one catalog entry, and a file name from an
 * entry's id. The entry's name and address go through xmlEscape once, then into a PlistWriter that
 * adds tags and indentation but escapes nothing itself. The id takes a separate path: it is
 * filtered for the file name and does not enter the profile.
 */
#include "app/services/web_clip_profile.h"

#include <glib.h>

#include <cctype>

namespace tirn::services {

// Works byte by byte, so every byte of a non-ASCII character is dropped: "a/b c-1" gives "abc-1",
// and an id with nothing to keep gives "".
std::string webClipSafeId(const std::string& id) {
  std::string safe;
  for (char c : id) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (keep) safe += c;
  }
  return safe;
}

std::string webClipFileName(const std::string& id) { return "tirn-" + webClipSafeId(id) + ".mobileconfig"; }

// One pass over the input, so an inserted "&" is not escaped again; running the result through a
// second time would turn "&lt;" into "&amp;lt;".
std::string xmlEscape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, count
      // as below 0x20 and be lost.
      default:
        // Control characters other than tab and line ends cannot stand in
        // XML at all, escaped or not: they are left out.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        escaped += c;
    }
  }
  return escaped;
}

std::string newUuidText() {
  // GLib hands over an allocated string, so it is copied before being freed.
  gchar* uuid = g_uuid_string_random();
  std::string text(uuid);
  g_free(uuid);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

namespace {

// One element per line, four spaces per level.
class PlistWriter {
 public:
  void line(int level, const std::string& text) {
    // The line end goes before each line but the first, which leaves none after the last.
    if (!out_.empty()) out_ += '\n';
    out_.append(static_cast<std::size_t>(level) * 4, ' ');
    out_ += text;
  }
  void key(int level, const std::string& name) { line(level, "<key>" + name + "</key>"); }
  void string(int level, const std::string& name, const std::string& escapedValue) {
    key(level, name);
    line(level, "<string>" + escapedValue + "</string>");
  }
  void boolean(int level, const std::string& name, bool value) {
    key(level, name);
    line(level, value ? "<true/>" : "<false/>");
  }
  void integer(int level, const std::string& name, int value) {
    key(level, name);
    line(level, "<integer>" + std::to_string(value) + "</integer>");
  }
  void data(int level, const std::string& name, const std::string& base64) {
    key(level, name);
    line(level, "<data>" + base64 + "</data>");
  }
  // Moves the buffer out, so this must be the last call on the writer.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace

std::string buildWebClipMobileConfig(const runtime::TirnPlatform& platform, const std::string& iconBase64,
                                     const std::function<std::string()>& makeUuid) {
  // Separate statements fix the order of the two calls. Each UUID appears twice, in its
  // dictionary's PayloadIdentifier and PayloadUUID, which must agree.
  const std::string profileUuid = makeUuid();
  const std::string payloadUuid = makeUuid();
  const std::string name = xmlEscape(platform.name);
  const std::string address = xmlEscape(platform.urlString);

  PlistWriter w;
  w.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  w.line(0,
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
  w.line(0, "<plist version=\"1.0\">");
  w.line(1, "<dict>");
  w.key(2, "PayloadContent");
  w.line(2, "<array>");
  w.line(3, "<dict>");
  w.boolean(4, "FullScreen", true);
  // Needs no escaping as long as it is base64, whose alphabet has no markup characters.
  w.data(4, "Icon", iconBase64);
  w.boolean(4, "IsRemovable", true);
  w.string(4, "Label", name);
  w.string(4, "PayloadDescription", "Standalone fullscreen app shortcut for " + name);
  w.string(4, "PayloadDisplayName", name);
  w.string(4, "PayloadIdentifier", "com.vandregosta.tirnapp.webclip." + payloadUuid);
  w.string(4, "PayloadType", "com.apple.webClip.managed");
  w.string(4, "PayloadUUID", payloadUuid);
  w.integer(4, "PayloadVersion", 1);
  w.boolean(4, "Precomposed", true);
  w.string(4, "URL", address);
  w.line(3, "</dict>");
  w.line(2, "</array>");
  // Back at level 2: these keys describe the enclosing profile, though several share names with
  // the web clip's own at level 4.
  w.string(2, "PayloadDescription", "Adds " + name + " as a standalone fullscreen app icon on your Home Screen.");
  w.string(2, "PayloadDisplayName", name + " Logo Profile (TAVIX)");
  w.string(2, "PayloadIdentifier", "com.vandregosta.tirnapp.webclip.profile." + profileUuid);
  w.string(2, "PayloadOrganization", "TAVIX");
  w.boolean(2, "PayloadRemovalDisallowed", false);
  w.string(2, "PayloadType", "Configuration");
  w.string(2, "PayloadUUID", profileUuid);
  w.integer(2, "PayloadVersion", 1);
  w.line(1, "</dict>");
  w.line(0, "</plist>");
  return w.take();
}

}  // namespace tirn::services
