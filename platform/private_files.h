// Files only the user may read: private directories (0700), files written
// atomically (a complete new file, mode 0600, renamed over the old one, so a
// crash leaves the old or the new file, never half of one), and bounded
// reads. Any thread; no state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tirn::platform {

// Makes `path` (and missing parents, each 0700) when it is missing. True
// when it then is a directory owned by this user that no one else may
// enter or list (no group or other permission bits); an existing directory
// with wider permissions is refused, not changed.
bool ensurePrivateDirectory(const std::string& path);

// True when `path` is a directory owned by this user (permissions aside):
// the user's own XDG directories, which may be set up as the user likes.
bool isOwnDirectory(const std::string& path);

// A new private directory under the system's temporary folder with an
// unguessable name (mkdtemp); "" when none can be made.
std::string makePrivateTemporaryDirectory();

// XDG_RUNTIME_DIR/tirn, made private; "" when there is no runtime
// directory or it cannot be used.
std::string privateRuntimeDirectory();

// Writes `contents` to `path` atomically (see above). False on failure;
// the old file is then unchanged.
bool writeFileAtomically(const std::string& path, const std::string& contents);

// The whole file, or none when it cannot be read or is larger than
// `maxBytes`.
std::optional<std::string> readFileUpTo(const std::string& path, std::size_t maxBytes);

}  // namespace tirn::platform
