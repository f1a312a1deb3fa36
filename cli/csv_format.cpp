// --format=csv: a header, then a line of raw values a report and the outcome; the
// mathematics as name,value lines, --table as rows under its header.
#include <string>

#include "cli/raw_format.h"

namespace cli {
namespace {

class CsvFormat : public RawFormat {
 public:
  using RawFormat::RawFormat;

  void comparison(const Comparison& c) override {
    out_.line("mathematical_n," + c.mathematicalN.value_or(""));
    if (c.difference) out_.line("difference," + *c.difference);
    if (c.stall) {
      out_.line("stall_n," + std::to_string(c.stall->n));
      out_.line("stall_s," + raw17(c.stall->s));
    }
  }

  void tableHeader() override { out_.line("a,n,mathematical_n,difference"); }

  void tableLine(const Comparison& c) override {
    const std::string n = c.runN ? std::to_string(*c.runN) : "";
    out_.line(std::to_string(c.a) + ',' + n + ',' + c.mathematicalN.value_or("") + ',' +
              c.difference.value_or(""));
  }

 protected:
  std::string reportLine(const RawReport& r) const override {
    return std::to_string(r.n) + ',' + raw17(r.s) + ',' + r.estimate + ',' + r.seconds;
  }
  std::string outcomeLine(std::string_view word) const override {
    return "outcome," + std::string(word);
  }
  std::optional<std::string> runHeader() const override { return "n,s,estimate,seconds"; }
};

}  // namespace

std::unique_ptr<OutputFormat> makeCsvFormat(LineWriter& out) {
  return std::make_unique<CsvFormat>(out);
}

}  // namespace cli
