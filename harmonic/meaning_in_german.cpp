#include "harmonic/meaning_in_german.h"

#include "harmonic/meaning.h"

namespace harmonic {
namespace {

// A longer k is shown by its first and last digits and its length.
constexpr std::size_t kLongestKShown = 30;
constexpr std::size_t kEndDigits = 12;

// The first sentence: where the true sum passes a, or that k is not computed.
std::string trueKSentence(std::int32_t a, const Meaning& m, std::int32_t largestExplained,
                          std::string& wholeK) {
  if (!m.mathematicalN) {
    return "Das mathematische k wird hier nur bis a = " +
           groupedDigits(std::to_string(largestExplained)) + " berechnet. ";
  }
  const std::string& k = *m.mathematicalN;
  std::string shown = groupedDigits(k);
  if (k.size() > kLongestKShown) {
    wholeK = k;
    shown = groupedDigits(k.substr(0, kEndDigits)) + " \u2026 " +
            groupedDigits(k.substr(k.size() - kEndDigits)) + " (" +
            groupedDigits(std::to_string(k.size())) + " Ziffern)";
  }
  return "Mathematisch wird 1 + 1/2 + 1/3 + ... + 1/k zum ersten Mal gr\u00f6\u00dfer als a = " +
         std::to_string(a) + " bei k = " + shown + ". ";
}

// The second: where this arithmetic gets there, against k.
std::string runSentence(std::uint64_t runN, const std::string& difference) {
  std::string text =
      "Diese Arithmetik (s als double) kommt bei n = " + groupedDigits(std::to_string(runN)) +
      " dorthin";
  if (difference == "0") return text + ", genau dort.";
  const bool earlier = difference[0] != '-';
  return text + ": " + groupedDigits(earlier ? difference : difference.substr(1)) +
         (earlier ? " Glieder fr\u00fcher." : " Glieder sp\u00e4ter.");
}

// Or that it never does.
std::string neverSentence(std::string_view decimalSeparator) {
  const StallText stall = stallText(decimalSeparator);
  return "Diese Arithmetik kommt nie dorthin: s w\u00e4chst ab n = " + stall.n +
         " nicht mehr \u00fcber " + stall.s + " hinaus.";
}

}  // namespace

GermanMeaning meaningInGerman(std::int32_t a, std::optional<std::uint64_t> runN,
                              std::int32_t largestExplained, std::string_view decimalSeparator) {
  const Meaning m = meaningOf(a, runN, largestExplained);
  GermanMeaning out;
  out.text = trueKSentence(a, m, largestExplained, out.wholeK);
  out.text +=
      runN && m.difference ? runSentence(*runN, *m.difference) : neverSentence(decimalSeparator);
  return out;
}

}  // namespace harmonic
