// Steps that put back what a piece of code changed for a while: they run
// when the scope that holds them ends, on every path out of it (a return, an
// exception), latest first and each once.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Utility {

class ScopeSteps {
public:
    // `failed` hears of a step that threw; the other steps still run.
    explicit ScopeSteps(void (*failed)() = nullptr) : failed_(failed) {}
    ~ScopeSteps() { putBack(); }
    ScopeSteps(const ScopeSteps&) = delete;
    ScopeSteps& operator=(const ScopeSteps&) = delete;

    // Remembers a value as it is now; it gets that value back when the
    // scope ends. The place itself is answered, for the change the scope's
    // user makes.
    template <class T> T& keep(T& place) {
        atEnd([&place, before = place] { place = before; });
        return place;
    }
    // A step that puts back something the scope's user changed.
    void atEnd(std::function<void()> step) { steps_.push_back(std::move(step)); }

    // Runs the steps now, latest first, each once.
    void putBack() noexcept {
        while (!steps_.empty()) {
            const std::function<void()> step = std::move(steps_.back());
            steps_.pop_back();
            try {
                step();
            } catch (...) {
                if (failed_ == nullptr) continue;
                try {
                    failed_();
                } catch (...) {
                }
            }
        }
    }

private:
    std::vector<std::function<void()>> steps_;
    void (*failed_)();
};

} // namespace Zantiq::Orvella::Utility
