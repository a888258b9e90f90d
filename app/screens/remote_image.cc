#include "app/screens/remote_image.h"

#include <libsoup/soup.h>

#include <string_view>

namespace tirn::screens {
namespace {

constexpr gsize kMaxBytes = 8 * 1024 * 1024;
constexpr guint kTimeoutSeconds = 15;

struct Fetch {
  std::weak_ptr<void> token;
  std::function<void(GdkTexture*)> done;
  GInputStream* stream = nullptr;
  GByteArray* data = g_byte_array_new();
  GCancellable* cancellable = g_cancellable_new();
  guint timeout = 0;

  ~Fetch() {
    if (timeout) g_source_remove(timeout);
    if (stream) g_object_unref(stream);
    g_byte_array_unref(data);
    g_object_unref(cancellable);
  }
  void finish(GdkTexture* texture) {
    if (!token.expired()) done(texture);
    delete this;
  }
};

void readMore(Fetch* fetch);

void onRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* fetch = static_cast<Fetch*>(data);
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
  if (!chunk) return fetch->finish(nullptr);
  gsize size = g_bytes_get_size(chunk);
  if (size == 0) {
    g_bytes_unref(chunk);
    GBytes* all = g_bytes_new(fetch->data->data, fetch->data->len);
    GdkTexture* texture = gdk_texture_new_from_bytes(all, nullptr);
    g_bytes_unref(all);
    fetch->finish(texture);
    if (texture) g_object_unref(texture);
    return;
  }
  if (fetch->data->len + size > kMaxBytes) {
    g_bytes_unref(chunk);
    return fetch->finish(nullptr);
  }
  g_byte_array_append(fetch->data, static_cast<const guint8*>(g_bytes_get_data(chunk, nullptr)), size);
  g_bytes_unref(chunk);
  readMore(fetch);
}

void readMore(Fetch* fetch) {
  g_input_stream_read_bytes_async(fetch->stream, 64 * 1024, G_PRIORITY_DEFAULT, fetch->cancellable, onRead, fetch);
}

class SoupImageLoader final : public RemoteImageLoader {
 public:
  SoupImageLoader() : session_(soup_session_new_with_options("timeout", kTimeoutSeconds, nullptr)) {}

  void load(const std::string& address, std::weak_ptr<void> token, std::function<void(GdkTexture*)> done) override {
    std::string_view text = address;
    bool web = text.substr(0, 7) == "http://" || text.substr(0, 8) == "https://";
    SoupMessage* message = web ? soup_message_new("GET", address.c_str()) : nullptr;
    if (!message) {
      done(nullptr);
      return;
    }
    auto* fetch = new Fetch{std::move(token), std::move(done)};
    fetch->timeout = g_timeout_add_seconds(kTimeoutSeconds, +[](gpointer data) -> gboolean {
      auto* f = static_cast<Fetch*>(data);
      f->timeout = 0;
      g_cancellable_cancel(f->cancellable);
      return G_SOURCE_REMOVE;
    }, fetch);
    soup_session_send_async(session_, message, G_PRIORITY_DEFAULT, fetch->cancellable,
                            +[](GObject* source, GAsyncResult* result, gpointer data) {
                              auto* f = static_cast<Fetch*>(data);
                              SoupSession* session = SOUP_SESSION(source);
                              f->stream = soup_session_send_finish(session, result, nullptr);
                              SoupMessage* sent = soup_session_get_async_result_message(session, result);
                              guint status = sent ? soup_message_get_status(sent) : 0;
                              if (!f->stream || status < 200 || status >= 300) return f->finish(nullptr);
                              readMore(f);
                            },
                            fetch);
    g_object_unref(message);
  }

 private:
  SoupSession* session_;
};

}  // namespace

RemoteImageLoader& defaultRemoteImageLoader() {
  static SoupImageLoader loader;
  return loader;
}

}  // namespace tirn::screens
