#include "cli/line_writer.h"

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
  buffer_.clear();
  return error_ == 0;
}

}  // namespace cli
