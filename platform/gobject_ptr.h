// Small owners for GLib and GObject resources, so that C++ destructors do
// what dispose does in C: drop references, disconnect handlers, remove
// sources and cancel pending work. Every type here is move-only; a second
// owner is always a visible retain(). None of them is thread-safe: they
// belong to the thread that uses the object (the main loop, nearly always).
#pragma once

#include <glib-object.h>
#include <gio/gio.h>

#include <string>
#include <utility>

namespace tirn::platform {

// Holds one strong reference to a GObject.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (transfer full).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Takes a new reference; a floating reference (a fresh widget) is sunk, so
  // the holder owns it instead of the first container it is put into.
  static GObjectPtr retain(T* object) {
    return GObjectPtr(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() { reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }
  // Hands the reference to the caller (transfer full).
  T* release() { return std::exchange(object_, nullptr); }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// A g_malloc'd C string, freed with g_free.
class GCharPtr {
 public:
  GCharPtr() = default;
  explicit GCharPtr(char* text) : text_(text) {}
  GCharPtr(GCharPtr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  GCharPtr& operator=(GCharPtr&& other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  GCharPtr(const GCharPtr&) = delete;
  GCharPtr& operator=(const GCharPtr&) = delete;
  ~GCharPtr() { g_free(text_); }

  const char* get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }
  // The text, or the empty text when there is none.
  std::string str() const { return text_ ? std::string(text_) : std::string(); }

 private:
  char* text_ = nullptr;
};

// A GError out-parameter that frees itself. Pass out() to a GLib call.
class GErrorPtr {
 public:
  GErrorPtr() = default;
  GErrorPtr(GErrorPtr&& other) noexcept : error_(std::exchange(other.error_, nullptr)) {}
  GErrorPtr& operator=(GErrorPtr&& other) noexcept {
    std::swap(error_, other.error_);
    return *this;
  }
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;
  ~GErrorPtr() { g_clear_error(&error_); }

  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  const GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  bool cancelled() const { return g_error_matches(error_, G_IO_ERROR, G_IO_ERROR_CANCELLED); }
  std::string message() const { return error_ ? std::string(error_->message) : std::string(); }

 private:
  GError* error_ = nullptr;
};

// One signal handler, disconnected when this goes away. It holds no
// reference to the instance; the instance must outlive it or the handler
// must have been disconnected by the instance's finalization (GLib does
// that, and disconnect() then sees a stale id and checks for it).
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong handler_id) : handler_id_(handler_id) {
    if (instance) g_set_weak_pointer(&instance_, static_cast<GObject*>(instance));
  }
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      if (other.instance_) g_set_weak_pointer(&instance_, other.instance_);
      handler_id_ = other.handler_id_;
      other.forgetInstance();
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (instance_ && handler_id_ && g_signal_handler_is_connected(instance_, handler_id_))
      g_signal_handler_disconnect(instance_, handler_id_);
    forgetInstance();
  }

 private:
  void forgetInstance() {
    g_clear_weak_pointer(&instance_);
    handler_id_ = 0;
  }
  GObject* instance_ = nullptr;  // weak
  gulong handler_id_ = 0;
};

// A main-context source id, removed when this goes away.
class SourceHandle {
 public:
  SourceHandle() = default;
  explicit SourceHandle(guint id) : id_(id) {}
  SourceHandle(SourceHandle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  SourceHandle& operator=(SourceHandle&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
  }
  SourceHandle(const SourceHandle&) = delete;
  SourceHandle& operator=(const SourceHandle&) = delete;
  ~SourceHandle() { remove(); }

  // Removes the source unless it has already run to its end; ids are not
  // reused by GLib until they wrap around, so a stale id finds nothing.
  void remove() {
    if (id_ == 0) return;
    GSource* source = g_main_context_find_source_by_id(nullptr, std::exchange(id_, 0));
    if (source && !g_source_is_destroyed(source)) g_source_destroy(source);
  }
  // Lets the source outlive this handle.
  void forget() { id_ = 0; }

 private:
  guint id_ = 0;
};

// A GCancellable that is cancelled when its owner goes away, so that async
// callbacks started by the owner end quietly.
class Cancellable {
 public:
  Cancellable() : cancellable_(g_cancellable_new()) {}
  Cancellable(Cancellable&& other) noexcept : cancellable_(std::exchange(other.cancellable_, nullptr)) {}
  Cancellable& operator=(Cancellable&&) = delete;
  Cancellable(const Cancellable&) = delete;
  Cancellable& operator=(const Cancellable&) = delete;
  ~Cancellable() {
    if (cancellable_) {
      g_cancellable_cancel(cancellable_);
      g_object_unref(cancellable_);
    }
  }

  GCancellable* get() const { return cancellable_; }

 private:
  GCancellable* cancellable_;
};

}  // namespace tirn::platform
