#include "cli/line_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cli {
namespace {

constexpr std::size_t kWriteAt = 4096;

}  // namespace

LineWriter::LineWriter(int fd) : fd_(fd), eachLine_(isatty(fd) == 1) {}

void LineWriter::line(std::string_view text) {
  if (error_ != 0) return;
  buffer_.append(text);
  buffer_ += '\n';
  flushIfDue();
}

void LineWriter::lines(std::string_view text) {
  if (error_ != 0) return;
  buffer_.append(text);
  flushIfDue();
}

void LineWriter::flushIfDue() {
  if (eachLine_ || buffer_.size() >= kWriteAt) flush();
}

bool LineWriter::flush() {
  // Only whole lines gather here, so writing all of it leaves no half line, even
  // when a signal interrupts a write on the way.
  std::size_t done = 0;
  while (error_ == 0 && done < buffer_.size()) {
    const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EINTR) {
      error_ = errno;
    } else if (written == 0) {
      error_ = EIO;
    }
  }
  if (error_ != 0) dropHalfLine(done);
  buffer_.clear();
  return error_ == 0;
}

void LineWriter::dropHalfLine(std::size_t written) {
  // A full disk or the file-size limit take the part of a write that fits: in a file,
  // that part of its last line is cut off again.
  const std::size_t lastEnd = buffer_.rfind('\n', written == 0 ? 0 : written - 1);
  const std::size_t whole = lastEnd == std::string::npos ? 0 : lastEnd + 1;
  if (written == whole) return;
  struct stat file {};
  if (::fstat(fd_, &file) != 0 || !S_ISREG(file.st_mode)) return;
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  const auto half = static_cast<off_t>(written - whole);
  if (end >= half && ::ftruncate(fd_, end - half) == 0) ::lseek(fd_, end - half, SEEK_SET);
}

}  // namespace cli
