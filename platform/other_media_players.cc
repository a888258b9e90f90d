/*
 * Tracks which other MPRIS players on the bus are playing. After connecting, it subscribes to
 * owner and property changes, lists the names present and sends each one that counts through
 * follow(), which finds its owner, drops players of this process tree and stores the status in
 * players_. From then on signals keep the map current. Every step is asynchronous: replies reach
 * the object through the weak self_ cell, and pending_ with listed_ decides when ready_ is set.
 */
#include "platform/other_media_players.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace tirn::platform {
namespace {

// The final dot matters: what follows it is the player's own part of the name.
constexpr const char kMprisPrefix[] = "org.mpris.MediaPlayer2.";
constexpr const char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr const char kMprisPath[] = "/org/mpris/MediaPlayer2";
// The players the web engine publishes for pages ("...webkit.instance<n>").
constexpr const char kWebEnginePrefix[] = "org.mpris.MediaPlayer2.webkit.";

// The parent of `pid`, from /proc; 0 when it cannot be read.
pid_t parentOf(pid_t pid) {
  // g_file_get_contents() allocates the text; `owned` frees it on every return below.
  gchar* contents = nullptr;
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr)) return 0;
  GCharPtr owned(contents);
  // "pid (command) state ppid ...": the command may hold spaces and
  // parentheses, so read after the last ')'.
  const char* close = std::strrchr(contents, ')');
  if (!close) return 0;
  char state = 0;
  int parent = 0;
  // For "42 (a) b) S 7" the text after the last ')' is " S 7", which gives state S and parent 7.
  // Both fields must parse, or the parent counts as unreadable.
  if (std::sscanf(close + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent;
}

// `pid` is this process or runs below it (the web engine's processes).
bool inOwnProcessTree(pid_t pid) {
  const pid_t self = getpid();
  // Walks up the parents, looking at no more than 16 processes. It stops at pid 1 and at the 0
  // that parentOf() returns on failure. With this process as 100, a pid 120 whose parent is 110,
  // itself a child of 100, matches on the third look.
  for (int depth = 0; pid > 1 && depth < 16; ++depth) {
    if (pid == self) return true;
    pid = parentOf(pid);
  }
  return false;
}

// A null value, another type or any other text, "Paused" included, counts as not playing.
bool isPlayingStatus(GVariant* value) {
  return value && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) &&
         std::strcmp(g_variant_get_string(value, nullptr), "Playing") == 0;
}

using Reply = std::function<void(GVariant* reply)>;

// Carries the callback through GIO's untyped data pointer; onCallFinished() takes ownership and
// deletes it.
struct Call {
  Reply done;
};

// `done` runs once per call, on failure as well, which the counting in follow() relies on. The
// reply is only lent to it: strings read with "&s" point into the reply and must be copied to
// outlive the callback.
void onCallFinished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  GErrorPtr error;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out());
  call->done(reply);  // null on an error (a cancellation included)
  if (reply) g_variant_unref(reply);
}

// A reply of a type other than `replyType` arrives as an error, so callbacks can unpack without
// checking. Calls give up after 2000 ms, and the no-auto-start flag keeps a question from
// launching a player. Floating `parameters` are consumed.
void callBus(GDBusConnection* connection, GCancellable* cancellable, const char* destination, const char* path,
             const char* interface, const char* method, GVariant* parameters, const char* replyType, Reply done) {
  g_dbus_connection_call(connection, destination, path, interface, method, parameters,
                         replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000,
                         cancellable, onCallFinished, new Call{std::move(done)});
}

}  // namespace

// The name must go on after the prefix: "org.mpris.MediaPlayer2.x" counts, while
// "org.mpris.MediaPlayer2." alone does not.
bool OtherMediaPlayers::countsAsOtherPlayer(const std::string& name, const std::string& ownPlayer) {
  return name.rfind(kMprisPrefix, 0) == 0 && name.size() > std::strlen(kMprisPrefix) && name != ownPlayer;
}

OtherMediaPlayers::OtherMediaPlayers(Options options) : options_(std::move(options)) {
  g_bus_get(options_.bus, cancellable_.get(), onBusReady, this);
}

OtherMediaPlayers::~OtherMediaPlayers() {
  *self_ = nullptr;
  // The ids are still 0 when the bus never came up, and connection_ is not touched then. The
  // signal callbacks hold a raw `this`, so they are removed here.
  if (ownerSubscription_) g_dbus_connection_signal_unsubscribe(connection_.get(), ownerSubscription_);
  if (propertiesSubscription_) g_dbus_connection_signal_unsubscribe(connection_.get(), propertiesSubscription_);
}

// Players whose lookup is still running are not in the map yet, so false can also mean that their
// status is not known.
bool OtherMediaPlayers::anyPlaying() const {
  for (const auto& [owner, player] : players_) {
    if (player.playing) return true;
  }
  return false;
}

void OtherMediaPlayers::onBusReady(GObject*, GAsyncResult* result, gpointer data) {
  GErrorPtr error;
  GDBusConnection* connection = g_bus_get_finish(result, error.out());
  if (!connection) return;  // cancelled (this is gone) or no bus: nobody else plays
  // Read only after the check above, because after a cancellation the pointer leads to an object
  // that is gone.
  auto* self = static_cast<OtherMediaPlayers*>(data);
  // g_bus_get_finish() returns a reference that the caller owns, so it is adopted rather than
  // added to.
  self->connection_ = GObjectPtr<GDBusConnection>::adopt(connection);
  // Subscribed before ListNames is sent, so a player that appears in between is not missed. If it
  // turns up both ways, the second lookup writes the same owner's entry again.
  self->ownerSubscription_ = g_dbus_connection_signal_subscribe(
      connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onOwnerChanged, self, nullptr);
  // Any sender is accepted, but the first argument must be the Player interface, so changes to the
  // root interface are not delivered.
  self->propertiesSubscription_ = g_dbus_connection_signal_subscribe(
      connection, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", kMprisPath, kPlayerInterface,
      G_DBUS_SIGNAL_FLAGS_NONE, onPropertiesChanged, self, nullptr);
  std::weak_ptr<OtherMediaPlayers*> weak = self->self_;
  callBus(connection, self->cancellable_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
          "org.freedesktop.DBus", "ListNames", nullptr, "(as)", [weak](GVariant* reply) {
            auto alive = weak.lock();
            if (!alive || !*alive) return;
            OtherMediaPlayers* players = *alive;
            if (reply) {
              GVariantIter* names = nullptr;
              g_variant_get(reply, "(as)", &names);
              const char* name = nullptr;
              while (g_variant_iter_next(names, "&s", &name)) {
                // Raises pending_ at once, while its replies come only on later main loop turns,
                // so the test after the loop sees every lookup started here.
                if (countsAsOtherPlayer(name, players->options_.ownPlayer)) players->follow(name, "");
              }
              g_variant_iter_free(names);
            }
            // With no lookups open, or when listing failed, there is nothing to wait for. With
            // three names pending_ is 3, and the last finish() sets ready_ instead.
            if (players->pending_ == 0) players->ready_ = true;
            players->listed_ = true;
          });
}

// Looks up one name in steps: owner, then process id for web engine names, then PlaybackStatus. An
// empty `knownOwner` adds the first step. Each path must end in exactly one finish(), or pending_
// never returns to 0 and ready_ may stay false.
void OtherMediaPlayers::follow(const std::string& name, const std::string& knownOwner) {
  ++pending_;
  std::weak_ptr<OtherMediaPlayers*> weak = self_;
  GDBusConnection* connection = connection_.get();
  GCancellable* cancellable = cancellable_.get();
  // Each step ends the lookup when this is gone or the bus said no.
  auto finish = [weak] {
    auto alive = weak.lock();
    if (!alive || !*alive) return;
    OtherMediaPlayers* players = *alive;
    // listed_ keeps a lookup started by a signal from setting ready_ before the list of names has
    // arrived.
    if (--players->pending_ == 0 && players->listed_) players->ready_ = true;
  };
  // The lambdas capture by copy because they run long after follow() has returned.
  auto askStatus = [weak, connection, cancellable, name, finish](const std::string& owner) {
    callBus(connection, cancellable, owner.c_str(), kMprisPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", kPlayerInterface, "PlaybackStatus"), "(v)",
            [weak, owner, name, finish](GVariant* reply) {
              auto alive = weak.lock();
              // Without a reply the player is not stored, and onPropertiesChanged() then ignores
              // its signals.
              if (alive && *alive && reply) {
                GVariant* value = nullptr;
                g_variant_get(reply, "(v)", &value);
                (*alive)->players_[owner] = Player{name, isPlayingStatus(value)};
                // Unpacking "v" hands over a new reference, unlike the borrowed "&s" strings.
                if (value) g_variant_unref(value);
              }
              finish();
            });
  };
  auto checkProcess = [weak, connection, cancellable, askStatus, finish](const std::string& owner) {
    callBus(connection, cancellable, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetConnectionUnixProcessID", g_variant_new("(s)", owner.c_str()), "(u)",
            [weak, owner, askStatus, finish](GVariant* reply) {
              auto alive = weak.lock();
              // Stays 0 when the lookup fails; the player is then treated as a foreign one and
              // asked for its status.
              guint32 pid = 0;
              if (reply) g_variant_get(reply, "(u)", &pid);
              // The web engine's players for Tirn's own pages are no other audio.
              if (alive && *alive && !(pid && inOwnProcessTree(static_cast<pid_t>(pid)))) {
                askStatus(owner);
              } else {
                finish();
              }
            });
  };
  // Only the web engine's players can be Tirn's own pages.
  const bool engines = name.rfind(kWebEnginePrefix, 0) == 0;
  auto next = [engines, checkProcess, askStatus](const std::string& owner) {
    if (engines) {
      checkProcess(owner);
    } else {
      askStatus(owner);
    }
  };
  if (!knownOwner.empty()) {
    next(knownOwner);
    return;
  }
  callBus(connection, cancellable, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "GetNameOwner", g_variant_new("(s)", name.c_str()), "(s)", [next, finish](GVariant* reply) {
            if (!reply) {
              finish();
              return;
            }
            // Borrowed from the reply; next() takes a std::string, which makes the copy that later
            // steps keep.
            const char* owner = nullptr;
            g_variant_get(reply, "(&s)", &owner);
            next(owner);
          });
}

// Owners that were never stored, such as this application's own pages, are no problem: erasing a
// missing key does nothing.
void OtherMediaPlayers::forgetOwner(const std::string& owner) { players_.erase(owner); }

void OtherMediaPlayers::onOwnerChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                                       GVariant* parameters, gpointer data) {
  auto* self = static_cast<OtherMediaPlayers*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
  if (!countsAsOtherPlayer(name, self->options_.ownPlayer)) return;
  // An empty old owner means that the name is new, an empty new owner that it was given up. When
  // both are set the name changed hands, so the old entry goes first and the new owner is looked
  // up.
  if (*oldOwner) self->forgetOwner(oldOwner);
  if (*newOwner) self->follow(name, newOwner);
}

void OtherMediaPlayers::onPropertiesChanged(GDBusConnection*, const char* sender, const char*, const char*,
                                            const char*, GVariant* parameters, gpointer data) {
  auto* self = static_cast<OtherMediaPlayers*>(data);
  // Signals carry the sender's unique name, such as ":1.42", not its MPRIS name, which is why
  // players_ is keyed by owner.
  auto found = self->players_.find(sender ? sender : "");
  if (found == self->players_.end()) return;  // not a player that counts
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
  GVariant* changed = g_variant_get_child_value(parameters, 1);
  // Null when the change does not include a status, for example new Metadata only; the stored
  // value then stays as it was.
  GVariant* status = g_variant_lookup_value(changed, "PlaybackStatus", G_VARIANT_TYPE_STRING);
  if (status) {
    found->second.playing = isPlayingStatus(status);
    g_variant_unref(status);
  }
  g_variant_unref(changed);
}

}  // namespace tirn::platform
