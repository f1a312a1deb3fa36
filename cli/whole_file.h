#pragma once
// A file written whole or not at all (--plot): an existing file stays as it was
// until the new content is complete.

#include <string>
#include <string_view>

namespace cli {

// What writeWholeFile returns for a block device, which it leaves alone: the
// picture would overwrite the data on a disk.
inline constexpr int kBlockDevice = -1;

// Writes `content` to `path`, or through a symbolic link to the file it names
// (made where it is missing; the link stays): a regular file (or none yet) by way
// of a temporary file in the same folder, renamed over it once complete; a FIFO or
// a character device directly. Returns 0, or the errno of what failed; EINTR where
// a caught signal (cli::caughtSignal) ended a write that was waiting for a reader;
// kBlockDevice for a block device.
int writeWholeFile(const std::string& path, std::string_view content);

// The cause of a failure of writeWholeFile, for its message.
std::string whyNotWritten(int error);

}  // namespace cli
