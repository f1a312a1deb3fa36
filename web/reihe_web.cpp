// The run in the browser: the same core as the window, in WebAssembly, run inside
// a Web Worker. The page's boxes are mirrored here; what the run writes reaches
// the page through the functions the worker's script gives the module
// (onBoxes, onMessage, onError), at most about 60 times a second during a run.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#if REIHE_WEB_MEANING
#include "harmonic/meaning.h"
#include "harmonic/plot_svg.h"
#include "series/numbers/extended.h"
#include "series/numbers/format.h"
#include "series/numbers/parse.h"
#endif
#include "series/engine/report_points.h"
#include "series/engine/term_by_term.h"
#include "series/run/errors.h"
#include "series/run/local_clock.h"
#include "series/run/run_view.h"
#include "series/run/series_run.h"

namespace {

constexpr double kRefreshMs = 1000.0 / 60;
#if REIHE_WEB_MEANING
// The largest a whose true k the page computes: in WebAssembly (on mini-gmp) it
// takes about two seconds there; the command line goes further.
constexpr std::int32_t kLargestExplainedInPage = 20'000;
// A longer k is shown by its first and last digits and its length.
constexpr std::size_t kLongestKShown = 30;
constexpr std::size_t kEndDigits = 12;
#endif
constexpr int kBoxes = 5;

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
EM_JS(void, postDone, (int ended, const char* finishingN, const char* reachedN),
      { Module.onDone(ended != 0, UTF8ToString(finishingN), UTF8ToString(reachedN)); });
// clang-format on

class PageRunView : public series::RunView {
 public:
  PageRunView(std::string_view a, std::string_view separator) : separator_(separator) {
    box(series::Box::Ea) = a;
  }

  int secondsOfDay() override { return series::localSecondsOfDay(); }
  std::string text(series::Box b) const override { return boxes_[index(b)]; }
  void setText(series::Box b, std::string_view text) override {
    if (box(b) == text) return;
    box(b) = text;
    changed_[index(b)] = true;
  }
  std::string decimalSeparator() const override { return separator_; }
  // At most about 60 posts a second (a run step by step reports more often); the
  // first report at once.
  void dispatchPendingEvents(const series::Progress& shown) override {
    lastN_ = shown.n;
    if (posted_ && !refreshDue()) return;
    post();
    posted_ = true;
    lastPostMs_ = emscripten_get_now();
  }
  void showMessage(std::string_view text) override {
    post();  // the boxes as they stand when the box opens
    postMessageBox(std::string(text).c_str());
  }
  bool seesEveryReport() const override { return false; }
  // The n of the last report posted or not; the finishing n after "Fertig".
  std::uint64_t lastN() const { return lastN_; }
  // The first report of a run is always shown, however soon it comes.
  std::uint64_t reportWantedAt() const override { return series::report_points::point(1); }
  bool refreshDue() override { return emscripten_get_now() - lastPostMs_ >= kRefreshMs; }

  // The boxes not posted yet.
  void post() {
    std::array<const char*, kBoxes> texts{};
    bool any = false;
    for (int i = 0; i < kBoxes; ++i) {
      if (!changed_[i]) continue;
      texts[i] = boxes_[i].c_str();
      changed_[i] = false;
      any = true;
    }
    if (!any) return;
    using B = series::Box;
    postBoxes(texts[index(B::En)], texts[index(B::Es)], texts[index(B::Eungefaehr)],
              texts[index(B::EZeit)], texts[index(B::Ea)]);
  }

 private:
  static int index(series::Box b) {
    switch (b) {
      case series::Box::En:
        return 0;
      case series::Box::Es:
        return 1;
      case series::Box::Eungefaehr:
        return 2;
      case series::Box::EZeit:
        return 3;
      case series::Box::Ea:
        return 4;
    }
    return 4;
  }
  std::string& box(series::Box b) { return boxes_[index(b)]; }

  std::array<std::string, kBoxes> boxes_;
  std::array<bool, kBoxes> changed_{};
  std::string separator_;
  double lastPostMs_ = emscripten_get_now();
  std::uint64_t lastN_ = 0;
  bool posted_ = false;
};

}  // namespace

// One press of "Rechne" with the text of Ea; the separator as the page's locale
// writes it; step by step (nonzero) or computed. Stopping is the page's: it ends
// the worker, and with it the run.
extern "C" EMSCRIPTEN_KEEPALIVE void reiheRun(const char* a, const char* separator,
                                              int stepByStep) {
  PageRunView view(a, separator);
  bool stopRequested = false;
  bool ended = false;  // finished, frozen or failed: its numbers mean something
  std::uint64_t finishingN = 0;
  std::uint64_t reachedN = 0;  // the terms the run added, or stands for
  try {
    const series::RunOutcome outcome =
        series::runSeries(view, stopRequested,
                          stepByStep != 0 ? series::Pace::StepByStep : series::Pace::FastForward)
            .outcome;
    ended = outcome == series::RunOutcome::Finished || outcome == series::RunOutcome::Frozen;
    if (outcome == series::RunOutcome::Finished) finishingN = reachedN = view.lastN();
    if (outcome == series::RunOutcome::Frozen) reachedN = UINT64_MAX;
  } catch (const series::EOverflow& error) {
    ended = true;
    reachedN = error.n;
    view.post();
    postErrorBox(series::errorBoxText(error.what()).c_str());
  }
  postDone(ended ? 1 : 0, finishingN != 0 ? std::to_string(finishingN).c_str() : "",
           reachedN != 0 ? std::to_string(reachedN).c_str() : "");
}

// Terms a second that the step-by-step run adds on this device: pieces of its
// steps from n = 0 on, timed for at least 150 ms (reports aside, which cost well
// under a percent). The browser compiles the module in tiers, the first ones
// slower: the pace is the median of the pieces of the later half of that time.
// What the page says a run at once would have taken step by step.
extern "C" EMSCRIPTEN_KEEPALIVE double reihePace() {
  constexpr std::uint64_t kPiece = 1 << 20;
  constexpr double kAtLeastMs = 150;
  const double start = emscripten_get_now();
  std::vector<double> laterPieces;  // terms a second
  series::RunPoint at;
  for (double now = start; now - start < kAtLeastMs;) {
    const double before = now;
    at = series::addTermsUpTo(at, at.n + kPiece, std::numeric_limits<double>::infinity());
    now = emscripten_get_now();
    if (before - start >= kAtLeastMs / 2 && now > before) {
      laterPieces.push_back(kPiece / ((now - before) / 1000));
    }
  }
  if (laterPieces.empty()) return static_cast<double>(at.n) / (kAtLeastMs / 1000);
  std::nth_element(laterPieces.begin(), laterPieces.begin() + laterPieces.size() / 2,
                   laterPieces.end());
  return laterPieces[laterPieces.size() / 2];
}

#if REIHE_WEB_MEANING
// After a run that ended (finished at finishingN, or "" where it never does): what
// its numbers mean, as a German text and the picture (SVG), for the section below
// the form. In a worker of its own, so that the next run need not wait for it.
extern "C" EMSCRIPTEN_KEEPALIVE void reiheMeaning(const char* aText, const char* separator,
                                                  const char* finishingN) {
  const std::int32_t a = series::parseInt32(aText);
  const std::string n = finishingN;
  const std::optional<std::uint64_t> runN =
      n.empty() ? std::nullopt : std::optional<std::uint64_t>(std::stoull(n));
  // Above the page's bound the true k is not computed: every such a lies beyond
  // the stall, where there is no run's n to set beside it.
  const harmonic::Meaning m =
      a <= kLargestExplainedInPage
          ? harmonic::meaningOf(a, runN)
          : harmonic::Meaning{std::nullopt, std::nullopt, std::nullopt, true};
  std::string wholeK;  // the true k in full where the text gives it cut
  std::string text;
  if (m.mathematicalN) {
    const std::string& k = *m.mathematicalN;
    std::string shown = harmonic::groupedDigits(k);
    if (k.size() > kLongestKShown) {
      wholeK = k;
      shown = harmonic::groupedDigits(k.substr(0, kEndDigits)) + " \u2026 " +
              harmonic::groupedDigits(k.substr(k.size() - kEndDigits)) + " (" +
              harmonic::groupedDigits(std::to_string(k.size())) + " Ziffern)";
    }
    text = "Mathematisch wird 1 + 1/2 + 1/3 + ... + 1/k zum ersten Mal gr\u00f6\u00dfer als a = " +
           std::to_string(a) + " bei k = " + shown + ". ";
  } else {
    text = "Das mathematische k wird hier nur bis a = " +
           harmonic::groupedDigits(std::to_string(kLargestExplainedInPage)) + " berechnet. ";
  }
  if (runN && m.difference) {
    const std::string n = harmonic::groupedDigits(std::to_string(*runN));
    const std::string& d = *m.difference;
    text += "Diese Arithmetik (s als double) kommt bei n = " + n + " dorthin";
    if (d == "0") {
      text += ", genau dort.";
    } else {
      const bool earlier = d[0] != '-';
      text += ": " + harmonic::groupedDigits(earlier ? d : d.substr(1)) +
              (earlier ? " Glieder fr\u00fcher." : " Glieder sp\u00e4ter.");
    }
  } else {
    const series::RunPoint& stall = harmonic::stall();
    text += "Diese Arithmetik kommt nie dorthin: s w\u00e4chst ab n = " +
            harmonic::groupedDigits(std::to_string(stall.n)) + " nicht mehr \u00fcber " +
            series::general15(series::Extended::fromDouble(stall.s), separator) + " hinaus.";
  }
  // The picture, and its values as lines of tab-separated fields for the table.
  const harmonic::Plot plot = harmonic::plotOf(a, separator);
  std::string table;
  for (const harmonic::PlotRow& r : plot.rows) {
    table += r.n + '\t' + r.s + '\t' + r.h + '\t' + r.single + '\t' + r.drift + '\n';
  }
  postMeaning(text.c_str(), plot.svg.c_str(), wholeK.c_str(), table.c_str());
}
#endif
