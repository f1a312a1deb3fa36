#pragma once
// A file written whole or not at all (--plot): an existing file stays as it was
// until the new content is complete.

#include <string>
#include <string_view>

namespace cli {

// Writes `content` to `path`: a regular file (or none yet) by way of a temporary
// file in the same folder, renamed over it once complete; a FIFO or a device
// directly. Returns 0, or the errno of what failed; EINTR where a caught signal
// (cli::caughtSignal) ended a write that was waiting for a reader.
int writeWholeFile(const std::string& path, std::string_view content);

}  // namespace cli
