// A repeating timer that calls a function on the run loop of the thread that
// started it, every so many milliseconds. It is made stopped; its owner starts
// and stops it, and destroying it stops it first.
#pragma once

#include <functional>
#include <memory>

namespace Zantiq::Orvella::Platform {

class NativeTimer {
public:
    // The platform timer with the interval in milliseconds and a copy of the
    // function, stopped; the caller owns it.
    static NativeTimer* Create(unsigned int intervalMs, const std::function<void()>& function);

    virtual ~NativeTimer();
    virtual void start() = 0;
    virtual void stop() = 0;

    unsigned int interval() const { return m_interval; }
    // Calls the function; a call that destroys the timer is safe, since the
    // function is kept alive until it returns.
    void fire() const;

protected:
    NativeTimer(unsigned int intervalMs, const std::function<void()>& function);

    unsigned int m_interval;
    std::shared_ptr<const std::function<void()>> m_function;
};

} // namespace Zantiq::Orvella::Platform
