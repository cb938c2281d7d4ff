// The portable part of the native timer: its interval and function.
#include "platform/timer/native_timer.h"

namespace Zantiq::Orvella::Platform {

NativeTimer::NativeTimer(unsigned int intervalMs, const std::function<void()>& function)
    : m_interval(intervalMs), m_function(std::make_shared<const std::function<void()>>(function)) {}

NativeTimer::~NativeTimer() = default;

void NativeTimer::fire() const {
    std::shared_ptr<const std::function<void()>> function = m_function;
    if (function && *function) (*function)();
}

} // namespace Zantiq::Orvella::Platform
