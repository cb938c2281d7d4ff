// The program's answers to the interfaces whose own classes hold the whole
// answer (the system's clocks, number format and launcher, the engine's
// sampling and moving stores, the start-up steps), and the optimised
// display's timer on the program's run loop: the shell holds them and
// registers each one that nothing registered before it.
#pragma once

#include "platform/core/registered.h"

#include <memory>

namespace Zantiq::Orvella::App {

// Registers `Implementation` for `Interface` while it lives, unless another
// one is registered already (a test's, or an on-screen part's); takes it back
// when it goes, if it is still the registered one.
template <class Interface, class Implementation = Interface>
class HeldRegistration {
public:
    HeldRegistration() : mMine(!Registered<Interface>::isRegistered()) {
        if (mMine) Registered<Interface>::set(&mImplementation);
    }
    ~HeldRegistration() {
        if (mMine && &Registered<Interface>::get() == &mImplementation) Registered<Interface>::set(nullptr);
    }
    HeldRegistration(const HeldRegistration&) = delete;
    HeldRegistration& operator=(const HeldRegistration&) = delete;

private:
    bool mMine;
    Implementation mImplementation;
};

class ProgramServices {
public:
    ProgramServices();
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> mHeld;
};

} // namespace Zantiq::Orvella::App
