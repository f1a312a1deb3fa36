#pragma once
// What reihe-cli writes its output as (--format): the boxes' texts, or raw values
// for scripts. Each format is one class in a file of its own, chosen once by its
// name (output_formats.cpp); the program writes through this interface only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/comparison.h"
#include "cli/line_writer.h"
#include "series/run/box_texts.h"
#include "series/run/errors.h"
#include "series/run/run_view.h"
#include "series/run/series_run.h"

namespace cli {

// One report as the run wrote it.
struct Report {
  series::Progress numbers;  // n, s, the estimate and the seconds behind the texts
  std::string boxes;         // En, Es, Eungefaehr and EZeit as shown, TABs between them
};

class OutputFormat {
 public:
  virtual ~OutputFormat() = default;

  // One report of the run.
  virtual void report(const Report& report) = 0;
  // What closes the output of a run that ended with `outcome` (not Rejected), after
  // its last report: `boxes` as the run left them, `message` the last one it showed.
  virtual void end(series::RunOutcome outcome, const series::BoxTexts& boxes,
                   std::string_view message) = 0;
  // The same after EOverflow: `boxesLine` the boxes as they stand (En and Es of the
  // failing report), `unprinted` the last whole report where it is not out yet.
  virtual void overflow(const std::optional<Report>& unprinted, std::string_view boxesLine,
                        const series::EOverflow& failure) = 0;

  // --compare, after the run.
  virtual void comparison(const Comparison& c) = 0;
  // --table: its header where the format has one, then a line for each bound.
  virtual void tableHeader() = 0;
  virtual void tableLine(const Comparison& c) = 0;
};

// The names --format takes, the default first.
const std::vector<std::string_view>& formatNames();
// The format of that name (one of formatNames()), writing to `out`.
std::unique_ptr<OutputFormat> makeFormat(std::string_view name, LineWriter& out);

}  // namespace cli
