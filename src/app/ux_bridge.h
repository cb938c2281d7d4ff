// The user-experience framework as the shell sees it: the object that draws
// the palettes, panels, menus and dialogs from the data sources and calls the
// program back through the application-services object. The shell reaches it
// only through the facets of platform/services/user_experience_facets.h; the on-screen implementation (src/ui) is
// registered as the entry points before start-up, and without one the headless
// framework answers (no dialogs, never busy, messages to the shell reporter).
#pragma once

#include "platform/core/registered.h"
#include "platform/services/user_experience_facets.h"

namespace Zantiq::Orvella::App {

// The framework's entry points. The on-screen program registers the Qt
// framework's before LoadGantry runs; tests register their own. The default
// makes the headless framework and deletes it at the end.
class IUserExperienceEntry {
public:
    virtual ~IUserExperienceEntry() = default;
    // The framework, made with the application-services object; null when it
    // could not be made.
    virtual Framework::IUserExperience* Create(Framework::ICombinedServices* services);
    // Ends the framework Create made (null when it made none).
    virtual void End(Framework::IUserExperience* made);
    // Whether the framework shows menus, palettes and dialogs (an installed
    // framework) rather than being the headless one.
    virtual bool Installed() const { return false; }
};
using UserExperienceEntry = Registered<IUserExperienceEntry>;

// Loading and unloading the framework through the registered entry points.
class UXBridge {
public:
    // Creates the user-experience object through the registered entry point
    // with the application-services object; false (and sInstance null) when
    // it could not be made, which fails start-up.
    static bool LoadGantry();
    // Clears sInstance and calls the end entry point.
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
