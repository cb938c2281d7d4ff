// The objects an owner keeps for the services its area registers: one of each
// type, made on the first request and destroyed with the owner, latest first.
// An area's start-up asks its state object for the object it registers, so
// the object lives exactly as long as that state and a second start-up finds
// the same one.
#pragma once

#include <memory>
#include <mutex>
#include <typeinfo>
#include <typeindex>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Utility {

class OwnedParts {
public:
    OwnedParts() = default;
    ~OwnedParts() { clear(); }
    OwnedParts(const OwnedParts&) = delete;
    OwnedParts& operator=(const OwnedParts&) = delete;

    // The owner's object of type T, made (default-constructed) when asked
    // for the first time.
    template <class T> T& held() {
        const std::type_index type(typeid(T));
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (T* kept = find<T>(type)) return *kept;
        }
        // Made outside the lock: a constructor may ask for other parts.
        std::shared_ptr<T> made = std::make_shared<T>();
        const std::lock_guard<std::mutex> hold(lock_);
        if (T* kept = find<T>(type)) return *kept;
        T& answer = *made;
        parts_.emplace_back(type, std::move(made));
        return answer;
    }
    // How many objects the owner keeps.
    std::size_t size() const {
        const std::lock_guard<std::mutex> hold(lock_);
        return parts_.size();
    }
    // Destroys every object, the latest made first.
    void clear() {
        std::vector<std::pair<std::type_index, std::shared_ptr<void>>> leaving;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            leaving.swap(parts_);
        }
        while (!leaving.empty()) leaving.pop_back();
    }

private:
    // The part of that type; the lock is held.
    template <class T> T* find(const std::type_index& type) const {
        for (const auto& [kind, part] : parts_)
            if (kind == type) return static_cast<T*>(part.get());
        return nullptr;
    }

    mutable std::mutex lock_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> parts_;
};

} // namespace Zantiq::Orvella::Utility
