// The one implementation of an interface that a higher layer registers at
// start-up, or the interface's own headless default until it does. Lower
// layers call higher ones through these slots; tests register their own.
// A slot holds an interface only (a class with virtual functions): plain
// state is a member of the object that owns it.
#pragma once

#include <type_traits>

template <class Interface>
class Registered {
public:
    static Interface& get() { return current ? *current : fallback(); }
    // Registers an implementation (null: back to the default); returns the
    // one registered before.
    static Interface* set(Interface* implementation) {
        static_assert(std::is_polymorphic_v<Interface>,
                      "a slot holds an interface; state belongs to a member of the object that owns it");
        Interface* before = current;
        current = implementation;
        return before;
    }
    // Whether an implementation is registered (rather than the default answering).
    static bool isRegistered() { return current != nullptr; }

private:
    // Never destroyed, so that calls made while static objects are torn down
    // at exit still find it.
    static Interface& fallback() {
        static_assert(std::is_polymorphic_v<Interface>,
                      "a slot holds an interface; state belongs to a member of the object that owns it");
        static Interface* const headless = new Interface;
        return *headless;
    }
    static inline Interface* current = nullptr;
};
