// The user-experience framework as the shell sees it: the object that draws
// the palettes, panels, menus and dialogs from the data sources and calls the
// program back through the application-services object. The shell reaches it
// only through the facets of platform/services/user_experience_facets.h; the on-screen implementation (src/ui) is
// installed as the factory before start-up, and without one the headless
// framework answers (no dialogs, never busy, messages to the shell reporter).
#pragma once

#include "platform/services/user_experience_facets.h"

namespace Zantiq::Orvella::App {

// Loading and unloading the framework. The on-screen framework installs its
// entry points with SetEntryPoints before LoadGantry runs; tests install
// their own.
class UXBridge {
public:
    using CreateFunction = Framework::IUserExperience* (*)(Framework::ICombinedServices*);
    using EndFunction = void (*)();

    // Null entry points bring back the headless framework.
    static void SetEntryPoints(CreateFunction create, EndFunction end);
    // Creates the user-experience object through the installed entry point
    // with the application-services object; false (and sInstance null) when
    // it could not be made, which fails start-up.
    static bool LoadGantry();
    // Clears sInstance and calls the end entry point, if any.
    static void ShutdownGantry();
    // Whether the loaded framework is an installed one (menus, palettes and
    // dialogs on screen) rather than the headless one.
    static bool OnScreen();

    static Framework::IUserExperience* sInstance;
};

// Reaches one facet of the loaded framework: Gantry<IMessageBox>()->ask(...).
// Must not be used while sInstance is null.
template <class Facet>
class Gantry {
public:
    Facet* operator->() const;
};

} // namespace Zantiq::Orvella::App
