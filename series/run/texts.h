#pragma once
// The program's own texts, in UTF-8, exactly as the user sees them.

#include <string_view>

namespace series::texts {

inline constexpr std::string_view kRejected = "Gib eine Zahl a > 0 ein!";
inline constexpr std::string_view kFinished = "Fertig";
inline constexpr std::string_view kOverflow = "Gleitkommaüberlauf";
// A run whose s has stopped growing below a: "s wächst nicht mehr über <s> hinaus,
// a wird nie erreicht." with s as Es shows it.
inline constexpr std::string_view kFrozenBefore = "s wächst nicht mehr über ";
inline constexpr std::string_view kFrozenAfter = " hinaus, a wird nie erreicht.";

}  // namespace series::texts
