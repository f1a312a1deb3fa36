// --format=json: one JSON object a line, for each report, the outcome, the
// mathematics after the run and each line of --table.
#include <string>

#include "cli/raw_format.h"

namespace cli {
namespace {

// An integer that may exceed 2^53 - 1: a string of its digits. Readers that keep
// numbers as doubles (JavaScript's JSON.parse) round it, and some refuse long ones
// (Python's json from 4300 digits on).
std::string bigInteger(std::string_view digits) {
  std::string out = "\"";
  out.append(digits);
  return out + '"';
}

std::string orNull(const std::optional<std::string>& value) { return value.value_or("null"); }

class JsonFormat : public RawFormat {
 public:
  using RawFormat::RawFormat;

  void comparison(const Comparison& c) override {
    // The difference is that of two n below the stall's: a plain JSON number.
    std::string line =
        "{\"mathematical_n\":" + mathematicalN(c) + ",\"difference\":" + orNull(c.difference);
    if (c.stall) {
      line += ",\"stall_n\":" + std::to_string(c.stall->n) + ",\"stall_s\":" + raw17(c.stall->s);
    }
    out_.line(line + "}");
  }

  void tableHeader() override {}

  void tableLine(const Comparison& c) override {
    // A finishing n lies below the stall's, far below 2^53: a plain JSON number.
    const std::string n = c.runN ? std::to_string(*c.runN) : "null";
    out_.line("{\"a\":" + std::to_string(c.a) + ",\"n\":" + n + ",\"mathematical_n\":" +
              mathematicalN(c) + ",\"difference\":" + orNull(c.difference) + "}");
  }

 protected:
  // n (up to 2^64 - 1) is a string, a missing estimate or time is null.
  std::string reportLine(const RawReport& r) const override {
    const auto orNullText = [](const std::string& v) { return v.empty() ? "null" : v; };
    return "{\"n\":" + bigInteger(std::to_string(r.n)) + ",\"s\":" + raw17(r.s) +
           ",\"estimate\":" + orNullText(r.estimate) + ",\"seconds\":" + orNullText(r.seconds) +
           '}';
  }
  std::string outcomeLine(std::string_view word) const override {
    return "{\"outcome\":\"" + std::string(word) + "\"}";
  }

 private:
  static std::string mathematicalN(const Comparison& c) {
    return c.mathematicalN ? bigInteger(*c.mathematicalN) : "null";
  }
};

}  // namespace

std::unique_ptr<OutputFormat> makeJsonFormat(LineWriter& out) {
  return std::make_unique<JsonFormat>(out);
}

}  // namespace cli
