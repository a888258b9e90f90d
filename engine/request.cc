#include "engine/request.h"

#include <utility>

#include "engine/url_parser/url_parser.h"
#include "engine/utils/idna.h"
#include "engine/utils/public_suffix.h"
#include "engine/utils/seahash.h"
#include "engine/utils/tokenizer.h"

namespace tirn {

RequestType request_type_from_str(std::string_view text) {
  // By length first: each length has at most three names, compared whole.
  using T = RequestType;
  switch (text.size()) {
    case 3:
      if (text == "xhr") return T::kXmlhttprequest;
      break;
    case 4:
      if (text == "font") return T::kFont;
      if (text == "ping") return T::kPing;
      break;
    case 5:
      if (text == "image") return T::kImage;
      if (text == "media") return T::kMedia;
      break;  // "other" is kOther too
    case 6:
      if (text == "script") return T::kScript;
      if (text == "object") return T::kObject;
      if (text == "beacon") return T::kPing;
      break;
    case 8:
      if (text == "document") return T::kDocument;
      if (text == "imageset") return T::kImage;
      break;
    case 9:
      if (text == "sub_frame") return T::kSubdocument;
      if (text == "websocket") return T::kWebsocket;
      break;
    case 10:
      if (text == "stylesheet") return T::kStylesheet;
      if (text == "main_frame") return T::kDocument;
      if (text == "csp_report") return T::kCspReport;
      break;
    case 11:
      if (text == "subdocument") return T::kSubdocument;
      break;
    case 14:
      if (text == "xmlhttprequest") return T::kXmlhttprequest;
      break;
    case 17:
      if (text == "object_subrequest") return T::kObject;
      break;
    default:
      break;
  }
  return T::kOther;
}

std::optional<RequestMethod> request_method_from_str(std::string_view text) {
  if (text.empty()) return std::nullopt;
  struct Entry {
    std::string_view text;
    RequestMethod method;
  };
  static constexpr Entry kMethods[] = {
      {"connect", RequestMethod::kConnect}, {"delete", RequestMethod::kDelete},
      {"get", RequestMethod::kGet},         {"head", RequestMethod::kHead},
      {"options", RequestMethod::kOptions}, {"patch", RequestMethod::kPatch},
      {"post", RequestMethod::kPost},       {"put", RequestMethod::kPut},
  };
  if (text == "get") return RequestMethod::kGet;  // nearly every request
  if (text.size() > 7) return RequestMethod::kOther;  // longer than every known name
  char buffer[7];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    buffer[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view lowered(buffer, text.size());
  for (const Entry& entry : kMethods) {
    if (entry.text == lowered) return entry.method;
  }
  return RequestMethod::kOther;
}

namespace {

// What the source address of the latest request gave, kept per thread:
// the requests of one page share their source address, so most requests
// find its host, label hashes and registrable domain here instead of
// parsing and hashing it again. The entry is a pure function of the exact
// address bytes, so a hit gives what the work would.
struct SourceMemo {
  static constexpr std::size_t kMaxAddress = 2048;  // longer ones are not kept

  bool held = false;    // `address` is the latest source address
  std::string address;
  bool has_host = false;  // the address parsed
  std::string host;
  std::vector<std::uint64_t> hashes;  // of `host`
  std::optional<std::size_t> domain_start;  // of `host`, once looked up

  void refill(std::string_view source_url) {
    std::string storage;
    const std::optional<std::string_view> parsed = url_parser::parse_url_host(source_url, storage);
    has_host = parsed.has_value();
    if (has_host) {
      host.assign(*parsed);
      // A parsed host is never empty, so the hashes are always there.
      hashes = std::move(*request::hostname_hashes_from_labels(host));
    }
    domain_start.reset();
  }

  std::string_view domain() {
    if (!domain_start) domain_start = split_registrable_domain(host).domain_start;
    return std::string_view(host).substr(*domain_start);
  }
};

SourceMemo& memo_for(std::string_view source_url, SourceMemo& unkept) {
  thread_local SourceMemo memo;
  if (memo.held && memo.address == source_url) return memo;
  if (source_url.size() > SourceMemo::kMaxAddress) {
    unkept.refill(source_url);
    return unkept;
  }
  memo.refill(source_url);
  memo.address.assign(source_url);
  memo.held = true;
  return memo;
}

// Whether the host has the same registrable domain as the source's host,
// looking up as little as the answer needs. A domain is a suffix of its
// host, so the same host has the same domain, and a request host that does
// not end with the source's domain cannot have it as its own. Only the
// remaining case looks up the request host.
bool same_registrable_domain(std::string_view host, SourceMemo& source) {
  if (host == source.host) return true;
  const std::string_view source_domain = source.domain();
  if (!host.ends_with(source_domain)) return false;
  return registrable_domain(host) == source_domain;
}

// The buffers of the requests dropped on this thread, for the next ones made
// here. Each slot keeps the larger of what it has and what comes in (a
// moved-from request brings nothing), up to kMaxKept bytes.
struct SpareBuffers {
  static constexpr std::size_t kMaxKept = 4096;
  std::string hostname;
  std::string lowercase_url;
  std::string raw_url;
  std::vector<std::uint64_t> tokens;
  std::vector<std::uint64_t> hostname_hashes;
  std::vector<std::uint64_t> source_hostname_hashes;
  ~SpareBuffers();
};

// 0: not made yet, 1: usable, 2: gone (the thread is ending; requests that
// outlive it free their buffers). An int has no destructor, so it can be
// read while the thread's other objects are destroyed.
thread_local int spare_state = 0;

SpareBuffers::~SpareBuffers() { spare_state = 2; }

SpareBuffers* spares() {
  if (spare_state == 2) return nullptr;
  thread_local SpareBuffers buffers;
  spare_state = 1;
  return &buffers;
}

template <typename Buffer>
Buffer take(SpareBuffers* spare, Buffer SpareBuffers::*slot) {
  if (spare == nullptr) return Buffer();
  Buffer taken = std::move(spare->*slot);
  (spare->*slot).clear();
  return taken;
}

template <typename Buffer>
void keep(SpareBuffers& spare, Buffer SpareBuffers::*slot, Buffer& buffer) {
  const std::size_t bytes = buffer.capacity() * sizeof(typename Buffer::value_type);
  if (buffer.capacity() > (spare.*slot).capacity() && bytes <= SpareBuffers::kMaxKept) {
    spare.*slot = std::move(buffer);
  }
}

// Label hashes of `host` into `hashes` (see hostname_hashes_from_labels).
void label_hashes_into(std::string_view host, std::vector<std::uint64_t>& hashes);

// Where the source's label hashes come from: none, the same as the host's,
// or `hashes`.
struct SourceHashes {
  bool same_as_host = false;
  const std::vector<std::uint64_t>* hashes = nullptr;
};

// Everything but `url` and `raw_url`, from views that may point into the
// text that becomes `url` (so the caller moves it in afterwards).
void fill_request(Request& request, RequestType type, std::string_view url,
                  std::string_view scheme, std::string_view hostname, SourceHashes source,
                  bool third_party, std::optional<RequestMethod> method) {
  if (scheme == "http") {
    request.is_http = true;
    request.is_supported = true;
  } else if (scheme == "https") {
    request.is_https = true;
    request.is_supported = true;
  }
  if (scheme == "ws" || scheme == "wss") {
    request.is_supported = true;
    request.request_type = RequestType::kWebsocket;
  } else {
    request.request_type = type;
  }

  SpareBuffers* spare = spares();
  if (!hostname.empty()) {
    request.hostname_hashes.emplace(take(spare, &SpareBuffers::hostname_hashes));
    label_hashes_into(hostname, *request.hostname_hashes);
  }
  if (source.same_as_host ? request.hostname_hashes.has_value() : source.hashes != nullptr) {
    const std::vector<std::uint64_t>& from = source.same_as_host ? *request.hostname_hashes : *source.hashes;
    request.source_hostname_hashes.emplace(take(spare, &SpareBuffers::source_hostname_hashes));
    request.source_hostname_hashes->assign(from.begin(), from.end());
  }
  request.hostname = take(spare, &SpareBuffers::hostname);
  request.hostname.assign(hostname);
  request.lowercase_url = take(spare, &SpareBuffers::lowercase_url);
  request.lowercase_url.assign(url);
  ascii_lowercase_in_place(request.lowercase_url.data(), request.lowercase_url.size());
  // The address holds its host, so its pairs are the host's too.
  request.pairs.add(request.lowercase_url, /*lowered=*/true);

  utils::TokenBuffer buffer;
  utils::fast_tokenizer_no_regex(request.lowercase_url, {}, buffer);
  buffer.push(0);
  request.tokens = take(spare, &SpareBuffers::tokens);
  request.tokens.assign(buffer.begin(), buffer.end());

  request.is_third_party = third_party;
  request.method = method;
}

}  // namespace

Expected<Request, RequestError> Request::create(std::string_view url, std::string_view source_url,
                                                std::string_view request_type,
                                                std::string_view method) {
  return create(url, source_url, request_type_from_str(request_type), request_method_from_str(method));
}

Expected<Request, RequestError> Request::create(std::string_view url, std::string_view source_url,
                                                RequestType type, std::optional<RequestMethod> method) {
  std::optional<url_parser::ParsedUrl> parsed = url_parser::parse_url_unresolved(url);
  if (!parsed) return RequestError::kNoHost;

  // Built in place in the result, which is returned as it stands: a request
  // is never moved (a move copies the pair set and every short text).
  Expected<Request, RequestError> result(std::in_place);
  Request& request = *result;
  // Of the source address only the host counts. A page's own address (the
  // cosmetic query's request) has its host already.
  if (source_url == url) {
    fill_request(request, type, parsed->url, parsed->scheme(), parsed->hostname(),
                 SourceHashes{.same_as_host = true}, /*third_party=*/false, method);
  } else {
    SourceMemo unkept;
    SourceMemo& source = memo_for(source_url, unkept);
    const bool third_party =
        !source.has_host || !same_registrable_domain(parsed->hostname(), source);
    const bool source_is_host = source.has_host && source.host == parsed->hostname();
    fill_request(request, type, parsed->url, parsed->scheme(), parsed->hostname(),
                 SourceHashes{.same_as_host = source_is_host,
                              .hashes = source.has_host ? &source.hashes : nullptr},
                 third_party, method);
  }
  request.url = std::move(parsed->url);
  request.raw_url = take(spares(), &SpareBuffers::raw_url);
  request.raw_url.assign(url);
  return result;
}

Request::~Request() {
  SpareBuffers* spare = spares();
  if (spare == nullptr) return;
  keep(*spare, &SpareBuffers::hostname, hostname);
  keep(*spare, &SpareBuffers::lowercase_url, lowercase_url);
  keep(*spare, &SpareBuffers::raw_url, raw_url);
  keep(*spare, &SpareBuffers::tokens, tokens);
  if (hostname_hashes) keep(*spare, &SpareBuffers::hostname_hashes, *hostname_hashes);
  if (source_hostname_hashes) keep(*spare, &SpareBuffers::source_hostname_hashes, *source_hostname_hashes);
}

namespace request {

std::optional<std::vector<std::uint64_t>> hostname_hashes_from_labels(std::string_view host) {
  if (host.empty()) return std::nullopt;
  std::vector<std::uint64_t> hashes;
  label_hashes_into(host, hashes);
  return hashes;
}

}  // namespace request

namespace {

void label_hashes_into(std::string_view host, std::vector<std::uint64_t>& hashes) {
  hashes.clear();
  // Where each suffix starts, found in one pass; hosts of a parsed address
  // have at most 127 dots, longer texts go on in the vector.
  constexpr std::size_t kKept = 128;
  std::size_t starts[kKept];
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < host.size(); ++i) {
    if (host[i] != '.') continue;
    if (count == kKept) {
      if (hashes.empty()) {
        hashes.reserve(count + 1 + 64);
        hashes.push_back(seahash(host));
        for (std::size_t k = 0; k < count; ++k) hashes.push_back(seahash(host.substr(starts[k])));
      }
      hashes.push_back(seahash(host.substr(i + 1)));
      continue;
    }
    starts[count++] = i + 1;
  }
  if (!hashes.empty()) return;
  hashes.reserve(count + 1);
  hashes.push_back(seahash(host));
  for (std::size_t k = 0; k < count; ++k) hashes.push_back(seahash(host.substr(starts[k])));
}

}  // namespace
}  // namespace tirn
