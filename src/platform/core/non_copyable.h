// A base class that makes its derived classes impossible to copy or assign.
#pragma once

namespace Zantiq::Orvella::Platform {

class _NonCopyable {
protected:
    _NonCopyable() = default;
    ~_NonCopyable() = default;

public:
    _NonCopyable(const _NonCopyable&) = delete;
    _NonCopyable& operator=(const _NonCopyable&) = delete;
};

} // namespace Zantiq::Orvella::Platform
