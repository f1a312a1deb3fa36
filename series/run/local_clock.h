#pragma once

namespace series {

// The local wall-clock time of day in whole seconds (milliseconds dropped).
int localSecondsOfDay();

}  // namespace series
