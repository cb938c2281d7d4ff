// Engine procedures by name: the span, store, line and smoothing procedures
// the engine's areas register at start-up and the method table finds again
// by the names the brush files give.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Zantiq::Orvella::Brush {

// Procedures by name, and the first name of each procedure (for finding a
// span procedure's processor forms).
template <class Proc>
struct proc_registry {
    std::mutex lock;
    std::map<std::string, Proc, std::less<>> by_name;

    void put(std::string_view name, Proc proc) {
        std::lock_guard guard(lock);
        if (proc) by_name.insert_or_assign(std::string(name), proc);
        else if (auto it = by_name.find(name); it != by_name.end()) by_name.erase(it);
    }
    Proc find(std::string_view name) {
        std::lock_guard guard(lock);
        auto it = by_name.find(name);
        return it == by_name.end() ? nullptr : it->second;
    }
    std::string name_of(Proc proc) {
        std::lock_guard guard(lock);
        for (const auto& [name, p] : by_name)
            if (p == proc) return name;
        return {};
    }
};

} // namespace Zantiq::Orvella::Brush
