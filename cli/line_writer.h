#pragma once
// Standard output for the reports: whole lines gathered and written with write(2),
// so every failed write is seen (and ends the run), and neither a signal nor a full
// file leaves half a line.

#include <string>
#include <string_view>

namespace cli {

class LineWriter {
 public:
  // On a terminal every line goes out at once; otherwise a few kilobytes at a time.
  explicit LineWriter(int fd);

  // Appends one line; `text` holds no newline.
  void line(std::string_view text);
  // Appends lines that end in a newline each.
  void lines(std::string_view text);
  // Writes out what has gathered. False once a write has failed.
  bool flush();

  // The errno of the write that failed, 0 while none has.
  int error() const { return error_; }

 private:
  void flushIfDue();
  // After a failed write that took `written` bytes of the buffer: cuts a half line
  // off the end of a file.
  void dropHalfLine(std::size_t written);

  int fd_;
  bool eachLine_;
  int error_ = 0;
  std::string buffer_;
};

}  // namespace cli
