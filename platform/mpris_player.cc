/*
 * Serves a D-Bus player object from the last state handed to setState(). Once the bus connection
 * is up, onBusAcquired() registers two interfaces on one path; property reads then build their
 * answers from state_ and options_, while method calls pick a command and post it to the main
 * loop. setState() cleans the new state, swaps it in and lets announce() signal what differs. The
 * GDBus callbacks hold a raw pointer to the player, so the destructor detaches them, and posted
 * commands go through self_ instead.
 */
#include "platform/mpris_player.h"

#include <utility>

#include "platform/main_queue.h"

namespace tirn::platform {
namespace {

constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

// GDBus checks calls against this description before onMethodCall() or onGetProperty() sees them.
// A property listed here needs a branch of the same type in rootProperty() or playerProperty(), or
// reading it ends in an error.
constexpr char kIntrospection[] = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// Parsed on first use and kept for the life of the process, because the interface descriptions
// looked up in it belong to the node.
GDBusNodeInfo* introspection() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return info;
}

// With length 0 the null array is not read; the result is an empty value of type "as".
GVariant* emptyStrings() { return g_variant_new_strv(nullptr, 0); }

}  // namespace

// kStopped leaves the switch and shares the final return, so a value outside the enum also reads
// as "Stopped".
const char* playbackStatusName(MprisState::Status status) {
  switch (status) {
    case MprisState::Status::kPlaying:
      return "Playing";
    case MprisState::Status::kPaused:
      return "Paused";
    case MprisState::Status::kStopped:
      break;
  }
  return "Stopped";
}

MprisPlayer::MprisPlayer(Commands commands, Options options)
    : commands_(std::move(commands)), options_(std::move(options)) {
  // `this` goes to the callbacks as a raw pointer, valid until g_bus_unown_name() in the
  // destructor. With no flags, a name that is already taken leaves the request queued:
  // onNameLost() runs first, and onNameAcquired() follows if the name becomes free.
  ownerId_ = g_bus_own_name(options_.bus, options_.busName.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, onBusAcquired,
                            onNameAcquired, onNameLost, this, nullptr);
}

MprisPlayer::~MprisPlayer() {
  *self_ = nullptr;
  // connection_ stays null when the bus never came up, and a registration id of 0 means that
  // registering failed. Both objects carry `this` as their data, so they must be unregistered
  // before it goes away.
  if (connection_) {
    if (rootRegistration_) g_dbus_connection_unregister_object(connection_, rootRegistration_);
    if (playerRegistration_) g_dbus_connection_unregister_object(connection_, playerRegistration_);
    g_object_unref(connection_);
  }
  // No callback of the name owner runs after this.
  if (ownerId_) g_bus_unown_name(ownerId_);
}

// The counter makes the path: track_ 2 gives "/org/tirn/Tirn/track/2". Titles never enter it,
// since an object path allows only a few characters.
std::string MprisPlayer::trackId() const { return "/org/tirn/Tirn/track/" + std::to_string(track_); }

// GDBus calls this before it requests the name, so the objects are already in place when clients
// see the name appear.
void MprisPlayer::onBusAcquired(GDBusConnection* connection, const char*, gpointer data) {
  auto* self = static_cast<MprisPlayer*>(data);
  // The null entry is the property setter: the introspection lists every property as read-only.
  static const GDBusInterfaceVTable vtable = {onMethodCall, onGetProperty, nullptr, {}};
  // An own reference, released in the destructor; announce() sends its signals over it.
  self->connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
  self->rootRegistration_ = g_dbus_connection_register_object(
      connection, kObjectPath, g_dbus_node_info_lookup_interface(introspection(), kRootInterface), &vtable, self,
      nullptr, nullptr);
  self->playerRegistration_ = g_dbus_connection_register_object(
      connection, kObjectPath, g_dbus_node_info_lookup_interface(introspection(), kPlayerInterface), &vtable, self,
      nullptr, nullptr);
}

void MprisPlayer::onNameAcquired(GDBusConnection*, const char*, gpointer data) {
  static_cast<MprisPlayer*>(data)->ownsName_ = true;
}

void MprisPlayer::onNameLost(GDBusConnection*, const char*, gpointer data) {
  // Also called when there is no bus at all: the player then stays silent.
  static_cast<MprisPlayer*>(data)->ownsName_ = false;
}

void MprisPlayer::onMethodCall(GDBusConnection*, const char*, const char*, const char* interface,
                               const char* method, GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<MprisPlayer*>(data);
  const std::string name = method;
  // A pointer to a member of Commands, so one test and one posted task serve all six commands. It
  // stays null for methods that are accepted without effect, such as Stop or Quit, and their
  // callers still get a normal empty reply.
  std::function<void()> MprisPlayer::Commands::*command = nullptr;
  if (g_str_equal(interface, kRootInterface)) {
    if (name == "Raise") command = &Commands::raise;
  } else if (name == "Play") {
    command = &Commands::play;
  } else if (name == "Pause") {
    command = &Commands::pause;
  } else if (name == "PlayPause") {
    command = &Commands::playPause;
  } else if (name == "Next") {
    command = &Commands::next;
  } else if (name == "Previous") {
    command = &Commands::previous;
  }
  // The caller hears back at once; the command runs on the next turn of
  // the main loop, as every remote command does.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Calling an empty std::function would throw, so a command that was not supplied ends here.
  if (!command || !(self->commands_.*command)) return;
  // The task may run after the player is destroyed. It holds only a weak reference to the self_
  // cell and looks the command up again through it, so neither a dead player nor a copied function
  // is used.
  std::weak_ptr<MprisPlayer*> weak = self->self_;
  postToMain([weak, command] {
    auto alive = weak.lock();
    if (alive && *alive) ((*alive)->commands_.*command)();
  });
}

GVariant* MprisPlayer::onGetProperty(GDBusConnection*, const char*, const char*, const char* interface,
                                     const char* property, GError** error, gpointer data) {
  auto* self = static_cast<MprisPlayer*>(data);
  GVariant* value = g_str_equal(interface, kRootInterface) ? self->rootProperty(property)
                                                           : self->playerProperty(property);
  // GDBus needs either a value or an error from a property getter; null without an error is not
  // allowed.
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return value;
}

// Null means an unknown name, which onGetProperty() turns into a D-Bus error. The values returned
// are floating, and the receiver takes them over.
GVariant* MprisPlayer::rootProperty(const std::string& name) const {
  if (name == "CanQuit" || name == "HasTrackList") return g_variant_new_boolean(FALSE);
  if (name == "CanRaise") return g_variant_new_boolean(TRUE);
  if (name == "Identity") return g_variant_new_string(options_.identity.c_str());
  if (name == "DesktopEntry") return g_variant_new_string(options_.desktopEntry.c_str());
  if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return emptyStrings();
  return nullptr;
}

GVariant* MprisPlayer::playerProperty(const std::string& name) const {
  if (name == "PlaybackStatus") return g_variant_new_string(playbackStatusName(state_.status));
  if (name == "Rate") return g_variant_new_double(state_.rate);
  if (name == "Metadata") return metadata();
  if (name == "Volume" || name == "MinimumRate" || name == "MaximumRate") return g_variant_new_double(1.0);
  // MprisState carries no elapsed time, so the position reads 0 whatever is playing.
  if (name == "Position") return g_variant_new_int64(0);
  if (name == "CanGoNext" || name == "CanGoPrevious" || name == "CanPlay" || name == "CanPause" ||
      name == "CanControl") {
    return g_variant_new_boolean(TRUE);
  }
  if (name == "CanSeek") return g_variant_new_boolean(FALSE);
  return nullptr;
}

// Builds the "a{sv}" dictionary afresh from state_ for property reads and for announce(). The
// track id and title are present even when the title is empty; the other keys are left out when
// there is nothing to say.
GVariant* MprisPlayer::metadata() const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(trackId().c_str()));
  g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(state_.title.c_str()));
  if (!state_.artist.empty()) {
    // xesam:artist is a list of strings in MPRIS, so the single artist is wrapped in an array of
    // one.
    const char* artists[] = {state_.artist.c_str()};
    g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
  }
  if (!state_.artUrl.empty()) {
    g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", g_variant_new_string(state_.artUrl.c_str()));
  }
  // Tests for presence, not for zero: a length of 0 is still sent.
  if (state_.lengthMicroseconds) {
    g_variant_builder_add(&builder, "{sv}", "mpris:length", g_variant_new_int64(*state_.lengthMicroseconds));
  }
  return g_variant_builder_end(&builder);
}

void MprisPlayer::setState(MprisState state) {
  // Strings for D-Bus must be UTF-8; a page's title that is not stays out.
  for (std::string* text : {&state.title, &state.artist, &state.artUrl}) {
    // The explicit size makes a NUL byte inside the text count as invalid too. Only the offending
    // field is emptied; the rest of the state goes through.
    if (!g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr)) text->clear();
  }
  // Written as a negation so that NaN is caught along with 0 and negative rates. A NaN left in
  // place would never compare equal, and the same state would be announced again and again.
  if (!(state.rate > 0)) state.rate = 1.0;
  if (state == state_) return;
  // state_ must hold the new values before announce() runs, since the values it sends are read
  // from state_.
  const MprisState before = std::exchange(state_, std::move(state));
  // Counted before announcing, so the Metadata sent already carries the new track id. From the
  // initial empty state, the title "A" moves track_ from 1 to 2; a later change of artist alone
  // keeps 2.
  if (before.title != state_.title) ++track_;
  announce(before);
}

void MprisPlayer::announce(const MprisState& before) {
  // Before the bus is up there is nobody to tell. The state is kept all the same, and clients that
  // connect later read it through onGetProperty().
  if (!connection_ || !playerRegistration_) return;
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
  if (before.status != state_.status) g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", playerProperty("PlaybackStatus"));
  if (before.rate != state_.rate) g_variant_builder_add(&changed, "{sv}", "Rate", playerProperty("Rate"));
  // Copies the old state and levels out status and rate, so that any difference left must be in a
  // Metadata field. Going from paused to playing with the same title sends PlaybackStatus alone. A
  // field added to MprisState counts as metadata here unless it is levelled out too.
  MprisState metadataBefore = before;
  metadataBefore.status = state_.status;
  metadataBefore.rate = state_.rate;
  if (!(metadataBefore == state_)) g_variant_builder_add(&changed, "{sv}", "Metadata", metadata());
  // The null destination broadcasts the signal. g_variant_new() consumes the builder, and the null
  // for "as" stands for an empty list of invalidated properties.
  g_dbus_connection_emit_signal(connection_, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                "PropertiesChanged",
                                g_variant_new("(sa{sv}as)", kPlayerInterface, &changed, nullptr), nullptr);
}

}  // namespace tirn::platform
