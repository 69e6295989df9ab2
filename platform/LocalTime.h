// The local calendar time, as the operating system reports it for the current moment.
#pragma once

#include <ctime>

namespace platform {

// The local calendar time of `moment`; false (and `local` untouched) when it cannot be had.
bool LocalCalendarTime(std::time_t moment, std::tm& local);

}  // namespace platform
