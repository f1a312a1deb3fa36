#include "cli/whole_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/signals.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr int kPollMilliseconds = 100;

// Writes all of `content` to `fd`, which may be non-blocking: a reader that takes
// nothing leaves the write waiting, and a caught signal ends the wait.
int writeAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    if (caughtSignal() != 0) return EINTR;
    const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      ::poll(&ready, 1, kPollMilliseconds);
    } else if (written < 0 && errno != EINTR) {
      return errno;
    } else if (written == 0) {
      return EIO;
    }
  }
  return 0;
}

// A FIFO or a device: opened without waiting for a reader, so that a signal is
// seen while none comes.
int writeInPlace(const std::string& path, std::string_view content) {
  int fd;
  while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != ENXIO && errno != EINTR) return errno;  // ENXIO: a FIFO without reader
    if (caughtSignal() != 0) return EINTR;
    ::poll(nullptr, 0, kPollMilliseconds);
  }
  const int error = writeAll(fd, content);
  const int closed = ::close(fd) == 0 ? 0 : errno;
  return error != 0 ? error : closed;
}

// The permissions a new file gets, or those of the file it replaces.
mode_t modeFor(const struct stat* replaced) {
  if (replaced) return replaced->st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int replaceByRename(const std::string& target, const struct stat* replaced,
                    std::string_view content) {
  const fs::path path(target);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // A hidden name beside the file.
  std::string hidden(".");
  hidden += path.filename().string();
  hidden += ".XXXXXX";
  const std::string name = (folder / hidden).string();
  std::vector<char> templ(name.begin(), name.end());
  templ.push_back('\0');
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return errno;
  const std::string temporary(templ.data());
  int error = ::fchmod(fd, modeFor(replaced)) == 0 ? 0 : errno;
  if (error == 0) error = writeAll(fd, content);
  // Written out before it takes the old file's place.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && caughtSignal() != 0) error = EINTR;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

// The file a write to `path` lands in, through any symbolic links: a link is kept
// and what it names is written, also where that does not exist yet. Returns 0 or
// the errno (ELOOP past as many links as the kernel follows).
int followLinks(const std::string& path, fs::path& target) {
  constexpr int kMostLinks = 40;
  target = path;
  for (int links = 0;; ++links) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error))) return 0;
    if (links == kMostLinks) return ELOOP;
    const fs::path next = fs::read_symlink(target, error);
    if (error) return error.value();
    // A relative link is relative to its folder.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

}  // namespace

int writeWholeFile(const std::string& path, std::string_view content) {
  fs::path followed;
  if (const int error = followLinks(path, followed)) return error;
  const std::string target = followed.string();
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return errno;
  if (exists && S_ISBLK(existing.st_mode)) return kBlockDevice;
  if (exists && (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode))) {
    return writeInPlace(target, content);
  }
  return replaceByRename(target, exists ? &existing : nullptr, content);
}

std::string whyNotWritten(int error) {
  if (error == kBlockDevice) return "it is a block device, which --plot does not overwrite";
  return std::strerror(error);
}

}  // namespace cli
