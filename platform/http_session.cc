/*
 * Runs GET requests on one SoupSession as a chain of asynchronous steps that share a State. get()
 * checks the address, starts the deadline and calls send(); onSent() either follows a redirect,
 * which sends again, or starts the loop of readMore() and onRead() that gathers the body for
 * completeWithBody(). Success and failure both end in finish(), which keeps the first outcome and
 * posts it to the main loop. A pending send or read owns a heap-allocated shared_ptr to the State,
 * so its callback finds the State alive even when the HttpRequest handle is gone, and `finished`
 * tells it to report nothing more.
 */
#include "platform/http_session.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>

#include "platform/gobject_ptr.h"
#include "platform/main_queue.h"

namespace tirn::platform {

std::string HttpResponse::header(const std::string& name) const {
  auto same = [&](const std::string& other) {
    // Equal sizes are required first, because std::equal reads as many characters of `name` as
    // `other` has.
    return other.size() == name.size() &&
           std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
             // tolower is undefined for negative values, which a plain char may hold for bytes
             // above 127.
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (const auto& [key, value] : headers) {
    if (same(key)) return value;
  }
  return {};
}

namespace {

constexpr gsize kReadChunk = 64 * 1024;
// With libsoup's own flags the path and query stay percent-encoded, so a %2F is not turned into a
// slash.
constexpr auto kWebUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

bool isWebScheme(const char* scheme) {
  return scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

// The request's address as a GUri when it is an absolute http(s) address.
GUri* parseWebUri(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), kWebUriFlags, nullptr);
  if (!uri) return nullptr;
  const char* host = g_uri_get_host(uri);
  // Relative text such as "icon.png" has already failed in the parse; this refuses other schemes
  // and a null or empty host. On success the caller owns the GUri.
  if (!isWebScheme(g_uri_get_scheme(uri)) || !host || !*host) {
    g_uri_unref(uri);
    return nullptr;
  }
  return uri;
}

}  // namespace

struct HttpRequest::State {
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GInputStream> stream;
  GCancellable* cancellable = g_cancellable_new();
  SourceHandle deadline;
  HttpRequestOptions options;
  std::function<void(HttpResult)> done;
  std::string body;
  int redirects = 0;
  bool timedOut = false;
  bool finished = false;  // done called, or cancelled by the owner

  ~State() {
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
  }

  // Ends the request with `result` on a later turn of the main loop.
  static void finish(const std::shared_ptr<State>& self, HttpResult result) {
    if (self->finished) return;
    // Set before the cancel below, so that the callback of the cancelled operation sees it and
    // does not report a second result.
    self->finished = true;
    self->deadline.remove();
    // Stop whatever is still running (a stream being read) quietly.
    g_cancellable_cancel(self->cancellable);
    // Moved out of the State, so what the callback captured is released with the posted task, not
    // with the last reference to the State.
    auto done = std::move(self->done);
    postToMain([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  }

  static void fail(const std::shared_ptr<State>& self, HttpError::Kind kind, std::string message) {
    finish(self, HttpError{kind, std::move(message)});
  }

  // Maps a GLib error of the exchange to the error value, or ends quietly
  // when the owner cancelled.
  static void failFromGError(const std::shared_ptr<State>& self, const GError* error) {
    if (self->finished) return;
    if (self->timedOut) {
      fail(self, HttpError::Kind::kTimeout, "the deadline passed");
      return;
    }
    HttpError::Kind kind = HttpError::Kind::kTransport;
    // An untrusted certificate arrives in this error domain; errors of other domains count as
    // transport failures.
    if (error && error->domain == G_TLS_ERROR) kind = HttpError::Kind::kTls;
    fail(self, kind, error ? error->message : "request failed");
  }

  static void send(const std::shared_ptr<State>& self, GUri* uri) {
    // Each hop gets a new message, while the cancellable, the deadline and the redirect count
    // carry over. Both callers drop their own reference to `uri` right after this function
    // returns.
    self->message = GObjectPtr<SoupMessage>::adopt(soup_message_new_from_uri(SOUP_METHOD_GET, uri));
    // Redirects are followed here, so their targets can be checked.
    soup_message_add_flags(self->message.get(), SOUP_MESSAGE_NO_REDIRECT);
    soup_session_send_async(self->session.get(), self->message.get(), G_PRIORITY_DEFAULT, self->cancellable,
                            onSent, new std::shared_ptr<State>(self));
  }

  static void onSent(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(data));
    const std::shared_ptr<State>& self = *holder;
    GErrorPtr error;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, error.out());
    if (!stream) {
      failFromGError(self, error.get());
      return;
    }
    // Adopted before the check of `finished`, so a stream that arrives for an ended request is
    // still released.
    self->stream = GObjectPtr<GInputStream>::adopt(stream);
    if (self->finished) return;

    SoupMessage* message = self->message.get();
    guint status = soup_message_get_status(message);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    if (SOUP_STATUS_IS_REDIRECTION(status)) {
      const char* location = soup_message_headers_get_one(headers, "Location");
      // A 3xx answer without a Location, such as a 304, is treated as an ordinary response below.
      if (location) {
        followRedirect(self, location);
        return;
      }
    }
    // This saves reading a body that is announced as too large. Chunked responses announce no
    // length, so onRead() counts the received bytes as well.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
        soup_message_headers_get_content_length(headers) > static_cast<goffset>(self->options.maxBodyBytes)) {
      fail(self, HttpError::Kind::kBodyTooLarge, "declared body exceeds the cap");
      return;
    }
    readMore(self);
  }

  static void followRedirect(const std::shared_ptr<State>& self, const char* location) {
    // Counted before the comparison: with a limit of 10 the tenth redirect is followed and the
    // eleventh fails.
    if (++self->redirects > HttpSession::kMaxRedirects) {
      fail(self, HttpError::Kind::kRedirectRefused, "too many redirects");
      return;
    }
    // Resolved against the address of the current hop: from /x/a, "b" leads to /x/b and "/b" to /b
    // on the same host.
    GUri* target = g_uri_parse_relative(soup_message_get_uri(self->message.get()), location, kWebUriFlags,
                                        nullptr);
    if (!target || !isWebScheme(g_uri_get_scheme(target)) || !g_uri_get_host(target) ||
        !*g_uri_get_host(target)) {
      if (target) g_uri_unref(target);
      fail(self, HttpError::Kind::kRedirectRefused, std::string("redirect refused: ") + location);
      return;
    }
    self->stream.reset();
    // send() replaces the message whose headers hold `location`, so that pointer must not be used
    // after this call.
    send(self, target);
    g_uri_unref(target);
  }

  static void readMore(const std::shared_ptr<State>& self) {
    g_input_stream_read_bytes_async(self->stream.get(), kReadChunk, G_PRIORITY_DEFAULT, self->cancellable,
                                    onRead, new std::shared_ptr<State>(self));
  }

  static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<State>> holder(static_cast<std::shared_ptr<State>*>(data));
    const std::shared_ptr<State>& self = *holder;
    GErrorPtr error;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, error.out());
    if (!bytes) {
      failFromGError(self, error.get());
      return;
    }
    gsize size = 0;
    const char* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (self->finished) {
      g_bytes_unref(bytes);
      return;
    }
    // An empty block means the end of the stream; errors came back as null above.
    if (size == 0) {
      g_bytes_unref(bytes);
      completeWithBody(self);
      return;
    }
    // Checked before appending, so the body never grows past the cap; reaching it exactly is
    // allowed. With a cap of 1048576, 1000000 bytes held and 65536 more make 1065536, and the
    // request fails.
    if (self->body.size() + size > self->options.maxBodyBytes) {
      g_bytes_unref(bytes);
      fail(self, HttpError::Kind::kBodyTooLarge, "body exceeds the cap");
      return;
    }
    self->body.append(chunk, size);
    g_bytes_unref(bytes);
    readMore(self);
  }

  static void completeWithBody(const std::shared_ptr<State>& self) {
    // After redirects this is the last hop's message, so status, headers and address all describe
    // the final answer.
    SoupMessage* message = self->message.get();
    HttpResponse response;
    response.status = static_cast<int>(soup_message_get_status(message));
    soup_message_headers_foreach(
        soup_message_get_response_headers(message),
        [](const char* name, const char* value, gpointer list) {
          static_cast<decltype(response.headers)*>(list)->emplace_back(name, value);
        },
        &response.headers);
    GCharPtr url(g_uri_to_string(soup_message_get_uri(message)));
    response.url = url.str();
    response.body = std::move(self->body);
    finish(self, std::move(response));
  }
};

void HttpRequest::cancel() {
  if (!state_) return;
  // Emptying the handle first makes a second cancel, or the destructor's, return at once. The
  // local reference keeps the State valid while the callback's captures are destroyed.
  auto state = std::move(state_);
  state->finished = true;
  state->done = nullptr;
  state->deadline.remove();
  g_cancellable_cancel(state->cancellable);
}

bool HttpRequest::active() const { return state_ && !state_->finished; }

struct HttpSession::Impl {
  GObjectPtr<SoupSession> session;
  SoupCookieJar* cookies = nullptr;  // owned by the session as a feature
};

HttpSession::HttpSession() : impl_(std::make_unique<Impl>()) {
  impl_->session = GObjectPtr<SoupSession>::adopt(soup_session_new());
  // With a decoder in place the body arrives decompressed, and the cap in onRead() counts those
  // decoded bytes.
  if (!soup_session_has_feature(impl_->session.get(), SOUP_TYPE_CONTENT_DECODER))
    soup_session_add_feature_by_type(impl_->session.get(), SOUP_TYPE_CONTENT_DECODER);
  SoupCookieJar* jar = soup_cookie_jar_new();
  soup_session_add_feature(impl_->session.get(), SOUP_SESSION_FEATURE(jar));
  impl_->cookies = jar;
  // The session took its own reference, so impl_->cookies stays valid for as long as the session
  // does.
  g_object_unref(jar);
}

HttpSession::~HttpSession() = default;

void HttpSession::setCookiePolicy(HttpCookiePolicy policy) {
  SoupCookieJarAcceptPolicy accept = SOUP_COOKIE_JAR_ACCEPT_ALWAYS;
  if (policy == HttpCookiePolicy::kNoThirdParty) accept = SOUP_COOKIE_JAR_ACCEPT_NO_THIRD_PARTY;
  if (policy == HttpCookiePolicy::kNever) accept = SOUP_COOKIE_JAR_ACCEPT_NEVER;
  // The policy governs cookies that arrive from now on; those already in the jar stay.
  soup_cookie_jar_set_accept_policy(impl_->cookies, accept);
}

bool HttpSession::trustAdditionalAuthorityForTesting(const std::string& pemPath) {
  GErrorPtr error;
  GTlsDatabase* database = g_tls_file_database_new(pemPath.c_str(), error.out());
  if (!database) return false;
  soup_session_set_tls_database(impl_->session.get(), database);
  g_object_unref(database);
  return true;
}

HttpRequest HttpSession::get(const std::string& url, const HttpRequestOptions& options,
                             std::function<void(HttpResult)> done) {
  auto state = std::make_shared<HttpRequest::State>();
  // Its own reference lets a running request go on after the HttpSession is destroyed.
  state->session = GObjectPtr<SoupSession>::retain(impl_->session.get());
  state->options = options;
  state->done = std::move(done);

  GUri* uri = parseWebUri(url);
  if (!uri) {
    // finish() posts the result, so even this early failure does not call `done` from inside
    // get().
    HttpRequest::State::fail(state, HttpError::Kind::kInvalidUrl, "not an http(s) address: " + url);
    return HttpRequest(state);
  }
  // Weak, so that a waiting timer does not keep an ended request alive. After forget() the pending
  // send or read still holds the State, and the deadline keeps working.
  std::weak_ptr<HttpRequest::State> weak = state;
  state->deadline = postToMainAfter(options.deadline, [weak] {
    auto self = weak.lock();
    if (!self || self->finished) return;
    self->timedOut = true;
    // Otherwise finish() would look up this source by its id and destroy it while it is running.
    self->deadline.forget();  // this source is ending now
    HttpRequest::State::fail(self, HttpError::Kind::kTimeout, "the deadline passed");
  });
  HttpRequest::State::send(state, uri);
  g_uri_unref(uri);
  return HttpRequest(state);
}

}  // namespace tirn::platform
