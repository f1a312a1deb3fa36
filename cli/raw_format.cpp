#include "cli/raw_format.h"

#include <charconv>

#include "series/numbers/decimal_digits.h"

namespace cli {

std::string raw17(double x) {
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 17);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string raw18(const series::Extended& x) {
  const series::DecimalDigits d = series::decimalDigits18(x);
  if (d.isZero()) return "0";
  std::string out;
  if (d.negative) out += '-';
  out += d.at(0);
  out += '.';
  for (int i = 1; i < series::DecimalDigits::kMaxDigits; ++i) out += d.at(i);
  out += 'e';
  out += std::to_string(d.exponent - 1);
  return out;
}

std::string jsonBigInteger(std::string_view digits) {
  std::string out = "\"";
  out.append(digits);
  return out + '"';
}

std::string csvLine(const RawReport& r) {
  return std::to_string(r.n) + ',' + raw17(r.s) + ',' + r.estimate + ',' + r.seconds;
}

std::string jsonLine(const RawReport& r) {
  const auto orNull = [](const std::string& v) { return v.empty() ? std::string("null") : v; };
  return "{\"n\":" + jsonBigInteger(std::to_string(r.n)) + ",\"s\":" + raw17(r.s) +
         ",\"estimate\":" + orNull(r.estimate) + ",\"seconds\":" + orNull(r.seconds) + '}';
}

std::string csvOutcome(const char* word) { return std::string("outcome,") + word; }

std::string jsonOutcome(const char* word) { return std::string("{\"outcome\":\"") + word + "\"}"; }

}  // namespace cli
