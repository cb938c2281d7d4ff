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

// Chains of implementations: each link of a chain stands in front of the
// implementation registered before it and hands that one whatever it does not
// answer itself. `behind` is the member of the links' common class (Link)
// that holds the implementation behind a link.

// Whether `link` is `front` or stands behind it along the chain's links; the
// walk ends at an implementation that is not a link, or at none.
template <class Link, class Interface>
bool in_chain(const std::type_identity_t<Interface>* front, const std::type_identity_t<Interface>* link,
              Interface* Link::*behind) {
    for (const Interface* at = front; at != nullptr;) {
        if (at == link) return true;
        const auto* chained = dynamic_cast<const Link*>(at);
        at = chained != nullptr ? chained->*behind : nullptr;
    }
    return false;
}

// Registers `link` in front of the chain, the implementation registered until
// now standing behind it, unless the link is in the chain already: joined
// again (a second start of the program in one process joins every link again,
// in any order) it would stand behind itself and hand calls round for ever,
// or drop the links that stood behind it. Returns whether it joined.
template <class Link, class Interface>
bool join_chain(std::type_identity_t<Link>& link, Interface* Link::*behind) {
    Interface* front = Registered<Interface>::isRegistered() ? &Registered<Interface>::get() : nullptr;
    if (in_chain(front, &link, behind)) return false;
    link.*behind = Registered<Interface>::set(&link);
    return true;
}
