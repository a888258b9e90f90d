/*
 * Creates and checks private directories, replaces files whole and reads them up to a cap. The
 * directory functions share one pattern: create what is missing, then check type, owner and
 * permission bits with a fresh lstat, because creation alone does not prove who owns the result.
 * Failures come back as false, an empty string or no value, and descriptors are closed on each
 * path out.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tirn::platform {
namespace {

bool makeDirectories(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  // lstat does not follow a symbolic link in the last component, so a link is refused even when it
  // points to a directory.
  if (lstat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  std::size_t slash = path.find_last_of('/');
  // Parents first: with only /a present, /a/b/c recurses to /a/b, makes it, then makes c. The
  // slash > 0 test ends the recursion below the root.
  if (slash != std::string::npos && slash > 0 && !makeDirectories(path.substr(0, slash))) return false;
  // EEXIST covers another process creating the path since the lstat; what it created is not
  // checked here.
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

bool isOwnDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

bool ensurePrivateDirectory(const std::string& path) {
  if (!makeDirectories(path)) return false;
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

std::string makePrivateTemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tirn-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the directory 0700 under a fresh name, or fails.
  if (!mkdtemp(buffer.data())) return "";
  return std::string(buffer.data());
}

std::string privateRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return "";
  std::string path = std::string(runtime) + "/tirn";
  return ensurePrivateDirectory(path) ? path : "";
}

bool writeFileAtomically(const std::string& path, const std::string& contents) {
  // The temporary file sits beside the target because rename cannot cross file systems.
  std::string pattern = path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  const char* data = contents.data();
  std::size_t left = contents.size();
  bool ok = true;
  // write may take fewer bytes than asked, so the loop advances until none are left.
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // Synced before the rename, so the new name does not reach the disk ahead of its data.
  ok = ok && fsync(fd) == 0;
  // close stands first in the expression so that it runs even after an earlier failure.
  ok = close(fd) == 0 && ok;
  ok = ok && rename(name.data(), path.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}

std::optional<std::string> readFileUpTo(const std::string& path, std::size_t maxBytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string contents;
  char buffer[65536];
  while (true) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    // Checked before appending: a file of exactly maxBytes passes, one byte more fails.
    if (contents.size() + static_cast<std::size_t>(got) > maxBytes) {
      close(fd);
      return std::nullopt;
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return contents;
}

}  // namespace tirn::platform
