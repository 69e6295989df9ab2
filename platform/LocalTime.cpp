#include "platform/LocalTime.h"

namespace platform {

// The reentrant forms: other code of the host process may use the C library's shared buffer.
bool LocalCalendarTime(std::time_t moment, std::tm& local) {
    std::tm result{};
#ifdef _WIN32
    if (localtime_s(&result, &moment) != 0) return false;
#else
    if (!localtime_r(&moment, &result)) return false;
#endif
    local = result;
    return true;
}

}  // namespace platform
