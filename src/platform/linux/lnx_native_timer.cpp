// The Linux native timer on the run loop, and the factory of the portable
// timer class.
#include "platform/linux/lnx_native_timer.h"

namespace Zantiq::Orvella::Platform {

NativeTimer* NativeTimer::Create(unsigned int intervalMs, const std::function<void()>& function) {
    return new NativeTimerLinux(intervalMs, function);
}

void NativeTimerLinuxPrivate::timerProc() {
    if (m_nativeTimer != nullptr) m_nativeTimer->fire();
}

NativeTimerLinux::NativeTimerLinux(unsigned int intervalMs, const std::function<void()>& function)
    : NativeTimer(intervalMs, function),
      m_private(std::make_shared<NativeTimerLinuxPrivate>(this)) {}

NativeTimerLinux::~NativeTimerLinux() {
    stop();
    // The run loop may still hold the companion while a firing unwinds; it
    // must no longer reach this timer.
    m_private->m_nativeTimer = nullptr;
}

bool NativeTimerLinux::isRunning() const {
    return m_private->timer && m_private->timer->isValid();
}

void NativeTimerLinux::start() {
    if (isRunning()) return;
    std::shared_ptr<NativeTimerLinuxPrivate> target = m_private;
    m_private->timer = Platform::RunLoop::current().scheduleTimer(
        m_interval / 1000.0, true, [target] { target->timerProc(); });
}

void NativeTimerLinux::stop() {
    if (m_private->timer) {
        m_private->timer->invalidate();
        m_private->timer.reset();
    }
}

} // namespace Zantiq::Orvella::Platform
