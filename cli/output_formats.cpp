// The formats --format chooses from, by name: a new format is a file with its
// class and a line here.
#include <algorithm>
#include <array>

#include "cli/output_format.h"

namespace cli {

std::unique_ptr<OutputFormat> makeTextFormat(LineWriter& out);
std::unique_ptr<OutputFormat> makeCsvFormat(LineWriter& out);
std::unique_ptr<OutputFormat> makeJsonFormat(LineWriter& out);

namespace {

struct NamedFormat {
  std::string_view name;
  std::unique_ptr<OutputFormat> (*make)(LineWriter&);
};

constexpr std::array kFormats{
    NamedFormat{"text", makeTextFormat},
    NamedFormat{"csv", makeCsvFormat},
    NamedFormat{"json", makeJsonFormat},
};

}  // namespace

const std::vector<std::string_view>& formatNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const NamedFormat& f : kFormats) all.push_back(f.name);
    return all;
  }();
  return names;
}

std::unique_ptr<OutputFormat> makeFormat(std::string_view name, LineWriter& out) {
  const auto* found = std::find_if(kFormats.begin(), kFormats.end(),
                                   [&](const NamedFormat& f) { return f.name == name; });
  return found == kFormats.end() ? nullptr : found->make(out);
}

}  // namespace cli
