/*
 * Puts callbacks over WebKit's asynchronous store of compiled content filters. lookUp and compile
 * each send a heap-allocated Pending with the request; the finishing callback takes it back, wraps
 * the result and calls done. Failure arrives as a null filter, which addContentFilter accepts and
 * ignores.
 */
#include "platform/content_filter_store.h"

#include "platform/gobject_ptr.h"

namespace tirn::platform {
namespace {

// Takes over the reference that the finish call returned, and the last ContentFilter copy drops
// it.
ContentFilter wrap(WebKitUserContentFilter* filter) {
  if (!filter) return nullptr;
  return ContentFilter(filter, webkit_user_content_filter_unref);
}

struct Pending {
  std::shared_ptr<WebKitUserContentFilterStore> store;  // alive until the answer
  ContentFilterStore::Done done;
};

}  // namespace

ContentFilterStore::ContentFilterStore(const std::string& folder)
    : folder_(folder),
      store_(webkit_user_content_filter_store_new(folder.c_str()), [](WebKitUserContentFilterStore* store) {
        // A GObject must be unreferenced, not deleted, hence the custom deleter.
        g_object_unref(store);
      }) {}

void ContentFilterStore::lookUp(const std::string& identifier, Done done) {
  // The plus sign turns the captureless lambda into the plain function pointer that GIO expects,
  // so its state travels through data.
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    // A missing list is an error of its own kind; either way there is none.
    ContentFilter filter = wrap(
        webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, nullptr));
    if (pending->done) pending->done(std::move(filter));
  };
  webkit_user_content_filter_store_load(store_.get(), identifier.c_str(), nullptr, finished,
                                        new Pending{store_, std::move(done)});
}

void ContentFilterStore::compile(const std::string& identifier, const std::string& json, Done done) {
  auto finished = +[](GObject* source, GAsyncResult* result, gpointer data) {
    // Freed after done returns, so done may destroy the ContentFilterStore while this request
    // still holds the store.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    // The null error argument discards the reason for a rejected list; done only learns that there
    // is no filter.
    ContentFilter filter = wrap(
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, nullptr));
    if (pending->done) pending->done(std::move(filter));
  };
  // g_bytes_new copies the text, so the caller's string need not outlive this call.
  GBytes* bytes = g_bytes_new(json.data(), json.size());
  webkit_user_content_filter_store_save(store_.get(), identifier.c_str(), bytes, nullptr, finished,
                                        new Pending{store_, std::move(done)});
  g_bytes_unref(bytes);
}

void addContentFilter(WebKitUserContentManager* manager, const ContentFilter& filter) {
  if (filter) webkit_user_content_manager_add_filter(manager, filter.get());
}

}  // namespace tirn::platform
