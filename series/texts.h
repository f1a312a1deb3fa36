#pragma once
// The program's own texts, in UTF-8, exactly as the user sees them.

#include <string_view>

namespace series::texts {

inline constexpr std::string_view kRejected = "Gib eine Zahl a > 0 ein!";
inline constexpr std::string_view kFinished = "Fertig";
inline constexpr std::string_view kOverflow = "Gleitkommaüberlauf";

}  // namespace series::texts
