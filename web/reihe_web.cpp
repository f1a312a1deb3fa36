// The run in the browser: the same core as the window, in WebAssembly, run inside
// a Web Worker. The page's boxes are mirrored here; what the run writes reaches
// the page through the functions the worker's script gives the module
// (onBoxes, onMessage, onError), at most about 60 times a second during a run.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#if REIHE_WEB_MEANING
#include "harmonic/meaning_in_german.h"
#include "harmonic/plot_svg.h"
#include "series/numbers/parse.h"
#endif
#include "series/engine/report_points.h"
#include "series/engine/steps_on_threads.h"
#include "series/engine/stretch_pool.h"
#include "series/engine/stretch_sum.h"
#include "series/run/box_texts.h"
#include "series/run/errors.h"
#include "series/run/refresh_throttle.h"
#include "series/run/run_clock.h"
#include "series/run/run_view.h"
#include "series/run/series_run.h"
#include "series/run/step_pace.h"

namespace {

#if REIHE_WEB_MEANING
// The largest a whose true k the page computes: in WebAssembly (on mini-gmp) it
// takes about two seconds there; the command line goes further. Every a above it
// lies beyond the stall, where there is no run's n to set beside k.
constexpr std::int32_t kLargestExplainedInPage = 20'000;
#endif

// The boxes that changed since the last post, as one call: En, Es, Eungefaehr,
// EZeit and Ea, each null where unchanged. (JavaScript: not for clang-format.)
// clang-format off
EM_JS(void, postBoxes,
      (const char* en, const char* es, const char* eungefaehr, const char* ezeit, const char* ea), {
  function text(p) { return p ? UTF8ToString(p) : null; }
  Module.onBoxes({En: text(en), Es: text(es), Eungefaehr: text(eungefaehr), EZeit: text(ezeit),
                  Ea: text(ea)});
});
EM_JS(void, postMessageBox, (const char* text), { Module.onMessage(UTF8ToString(text)); });
EM_JS(void, postErrorBox, (const char* text), { Module.onError(UTF8ToString(text)); });
EM_JS(void, postMeaning, (const char* text, const char* svg, const char* k, const char* table),
      { Module.onMeaning(UTF8ToString(text), UTF8ToString(svg), UTF8ToString(k),
                         UTF8ToString(table)); });
EM_JS(void, postDone, (int ended, int frozen, const char* finishingN, const char* reachedN),
      { Module.onDone(ended != 0, frozen != 0, UTF8ToString(finishingN), UTF8ToString(reachedN)); });
// The pool of the run step by step (run_worker.js: Module.stretchPool), n in two
// 32-bit halves. A sum comes back as the bytes of a StretchSum, from a worker of
// the same build: waiting for it returns to the worker's event loop (Asyncify)
// until it arrives.
EM_JS(void, poolSubmit, (int e, std::uint32_t fromLow, std::uint32_t fromHigh, std::uint32_t toLow,
                         std::uint32_t toHigh), {
  Module.stretchPool.submit(e, [fromLow >>> 0, fromHigh >>> 0], [toLow >>> 0, toHigh >>> 0]);
});
EM_ASYNC_JS(int, poolTake, (void* into), {
  const bytes = await Module.stretchPool.takeOldest();
  if (bytes === null) return 0;
  HEAPU8.set(bytes, into);
  return 1;
});
EM_JS(void, poolDrop, (), { Module.stretchPool.dropAll(); });
// clang-format on

std::uint32_t lowHalf(std::uint64_t n) { return static_cast<std::uint32_t>(n); }
std::uint32_t highHalf(std::uint64_t n) { return static_cast<std::uint32_t>(n >> 32); }
std::uint64_t ofHalves(std::uint32_t low, std::uint32_t high) {
  return std::uint64_t{high} << 32 | low;
}

// The stretches summed by the page's helper workers, each with its own instance
// of this module (reiheSumStretch below).
class HelperPool final : public series::StretchPool {
 public:
  explicit HelperPool(int helpers) : helpers_(helpers) {}
  ~HelperPool() override { poolDrop(); }  // what the run asked for beyond its end
  HelperPool(const HelperPool&) = delete;
  HelperPool& operator=(const HelperPool&) = delete;

  int size() const override { return helpers_; }
  void submit(int e, std::uint64_t from, std::uint64_t to) override {
    poolSubmit(e, lowHalf(from), highHalf(from), lowHalf(to), highHalf(to));
  }
  std::optional<series::StretchSum> takeOldest() override {
    series::StretchSum sum{};
    if (poolTake(&sum) == 0) return std::nullopt;
    return sum;
  }
  void dropAll() override { poolDrop(); }

 private:
  int helpers_;
};

class PageRunView : public series::RunView {
 public:
  PageRunView(std::string_view a, std::string_view separator) : boxes_(a), separator_(separator) {}

  double clockMs() override { return series::steadyClockMs(); }
  std::string text(series::Box b) const override { return boxes_[b]; }
  void setText(series::Box b, std::string_view text) override { boxes_[b] = text; }
  std::string decimalSeparator() const override { return separator_; }
  // At most about 60 posts a second (a run step by step reports more often); the
  // first report at once.
  void dispatchPendingEvents(const series::Progress& shown) override {
    if (posted_ && !refreshDue()) return;
    post();
    posted_ = true;
    refresh_.shown();
  }
  void showMessage(std::string_view text) override {
    post();  // the boxes as they stand when the box opens
    postMessageBox(std::string(text).c_str());
  }
  bool seesEveryReport() const override { return false; }
  // The first report of a run is always shown, however soon it comes.
  std::uint64_t reportWantedAt() const override { return series::report_points::point(1); }
  bool refreshDue() override { return refresh_.due(); }

  // The boxes not posted yet.
  void post() {
    using B = series::Box;
    std::array<const char*, series::BoxTexts::kAll.size()> texts{};  // by box; null: unchanged
    bool any = false;
    boxes_.takeChanged([&](B b, const std::string& text) {
      texts[static_cast<std::size_t>(b)] = text.c_str();
      any = true;
    });
    if (!any) return;
    const auto of = [&](B b) { return texts[static_cast<std::size_t>(b)]; };
    postBoxes(of(B::En), of(B::Es), of(B::Eungefaehr), of(B::EZeit), of(B::Ea));
  }

 private:
  series::BoxTexts boxes_;
  std::string separator_;
  series::RefreshThrottle refresh_{emscripten_get_now};
  bool posted_ = false;
};

}  // namespace

// One press of "Rechne" with the text of Ea; the separator as the page's locale
// writes it; step by step (nonzero) or computed; step by step with that many
// helper workers summing ahead (0: all here). Stopping is the page's: it ends the
// workers, and with them the run.
extern "C" EMSCRIPTEN_KEEPALIVE void reiheRun(const char* a, const char* separator, int stepByStep,
                                              int helpers) {
  PageRunView view(a, separator);
  bool stopRequested = false;
  bool ended = false;   // finished, frozen or failed: its numbers mean something
  bool frozen = false;  // s stopped growing below a: a run step by step never ends
  std::uint64_t finishingN = 0;
  std::uint64_t reachedN = 0;  // the terms the run added, or stands for
  try {
    const series::Pace pace =
        stepByStep != 0 ? series::Pace::StepByStep : series::Pace::FastForward;
    const series::RunEnd end =
        helpers > 0
            ? series::runSeriesOnPool(view, stopRequested, pace,
                                      [helpers] { return std::make_unique<HelperPool>(helpers); })
            : series::runSeries(view, stopRequested, pace);
    ended =
        end.outcome == series::RunOutcome::Finished || end.outcome == series::RunOutcome::Frozen;
    if (ended) reachedN = end.last.n;  // 2^64 - 1 for a frozen run
    if (end.outcome == series::RunOutcome::Finished) finishingN = end.last.n;
    frozen = end.outcome == series::RunOutcome::Frozen;
  } catch (const series::EOverflow& error) {
    ended = true;
    reachedN = error.n;
    view.post();
    postErrorBox(series::errorBoxText(error.what()).c_str());
  }
  postDone(ended ? 1 : 0, frozen ? 1 : 0, finishingN != 0 ? std::to_string(finishingN).c_str() : "",
           reachedN != 0 ? std::to_string(reachedN).c_str() : "");
}

// A helper's part of a run step by step: sumStretch for the run's worker, as the
// bytes of a StretchSum at the address returned (valid until the next call), or
// null for none.
extern "C" EMSCRIPTEN_KEEPALIVE const series::StretchSum* reiheSumStretch(int e,
                                                                          std::uint32_t fromLow,
                                                                          std::uint32_t fromHigh,
                                                                          std::uint32_t toLow,
                                                                          std::uint32_t toHigh) {
  static series::StretchSum sum;
  const std::optional<series::StretchSum> summed =
      series::sumStretch(e, ofHalves(fromLow, fromHigh), ofHalves(toLow, toHigh));
  if (!summed) return nullptr;
  sum = *summed;
  return &sum;
}
extern "C" EMSCRIPTEN_KEEPALIVE int reiheStretchSumBytes() { return sizeof(series::StretchSum); }

// Terms a second that the step-by-step run adds on this device
// (series/run/step_pace.h), in the page's one worker: what the page says a run at
// once would have taken step by step.
extern "C" EMSCRIPTEN_KEEPALIVE double reihePace() { return series::measuredTermsPerSecond(1); }

// The same on `helpers` helper workers, measured on the run's own stepper: from
// n = 2 * 10^7 on (s in the binade it keeps for 10^12 terms), report point after
// report point for 150 ms to reach the last tier, then three times 200 ms; the
// fastest.
extern "C" EMSCRIPTEN_KEEPALIVE double reihePaceOnHelpers(int helpers) {
  namespace rp = series::report_points;
  constexpr double kNever = 1e9;  // a bound no run reaches
  const auto steps = series::everyStepOnPool(
      kNever, {}, [helpers] { return std::make_unique<HelperPool>(helpers); });
  const auto advanceFor = [&](double ms) {
    const double start = emscripten_get_now();
    const std::uint64_t from = steps->at().n;
    double now = start;
    while (now - start < ms || steps->at().n == from) {
      const std::uint64_t to = rp::pointAfter(steps->at().n);
      steps->advance({to, to});
      now = emscripten_get_now();
    }
    return static_cast<double>(steps->at().n - from) / (now - start) * 1000;
  };
  while (steps->at().n < 2 * rp::kLarge) {
    const std::uint64_t to = rp::pointAfter(steps->at().n);
    steps->advance({to, to});
  }
  advanceFor(150);
  double best = 0;
  for (int i = 0; i < 3; ++i) best = std::max(best, advanceFor(200.0));
  return best;
}

#if REIHE_WEB_MEANING
// After a run that ended (finished at finishingN, or "" where it never does): what
// its numbers mean, as a German text and the picture (SVG, drawn for `width` pixels
// where the page has fewer than its own), for the section below the form. In a
// worker of its own, so that the next run need not wait for it.
extern "C" EMSCRIPTEN_KEEPALIVE void reiheMeaning(const char* aText, const char* separator,
                                                  const char* finishingN, double width) {
  const std::int32_t a = series::parseInt32(aText);
  const std::string n = finishingN;
  const std::optional<std::uint64_t> runN =
      n.empty() ? std::nullopt : std::optional<std::uint64_t>(std::stoull(n));
  const harmonic::GermanMeaning meaning =
      harmonic::meaningInGerman(a, runN, kLargestExplainedInPage, separator);
  // The picture, and its values as lines of tab-separated fields for the table.
  const harmonic::Plot plot = harmonic::plotOf(a, separator, width);
  std::string table;
  for (const harmonic::PlotRow& r : plot.rows) {
    table += r.n + '\t' + r.s + '\t' + r.h + '\t' + r.single + '\t' + r.drift + '\n';
  }
  postMeaning(meaning.text.c_str(), plot.svg.c_str(), meaning.wholeK.c_str(), table.c_str());
}
#endif
