// Clocks: a monotonic clock for intervals and re-check times, which a test can drive, and
// the local wall-clock time as text.
#pragma once

#include <string>

namespace platform {

// Seconds from an arbitrary start; never goes back (unless a test's source does).
double MonotonicSeconds();

// A replacement for the system's monotonic clock; null puts the system clock back. Meant for
// tests, which step time instead of waiting for it.
using MonotonicSource = double (*)();
void SetMonotonicSource(MonotonicSource source);

// The current local time formatted with strftime's format; empty when it cannot be formatted.
std::string LocalTimeText(const char* format);

}  // namespace platform
