// The user-experience framework as the shell sees it: the object that draws
// the palettes, panels, menus and dialogs from the data sources and calls the
// program back through the application-services object. The shell reaches it
// only through the facets below; the on-screen implementation (src/ui) is
// installed as the factory before start-up, and without one the headless
// framework answers (no dialogs, never busy, messages to the shell reporter).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TKvoStringUTF8;

namespace Zantiq::Orvella::Framework {

class ICombinedServices;

// A dialog made from a layout by name.
class IDialog {
public:
    virtual ~IDialog() = default;
    // Runs the dialog modally: 1 for OK, anything else for cancel.
    virtual int run() = 0;
    // Gives the dialog back to the framework; the pointer is dead afterwards.
    virtual void release() = 0;
};

class IItemFactory {
public:
    virtual ~IItemFactory() = default;
    // A message to the framework by name ("application-loaded" ends start-up).
    virtual void notify(const std::string& message) = 0;
    // Called once before the first data-source activation.
    virtual void prepare() = 0;
    // A plug-in's user interface ends (at shut-down).
    virtual void pluginEnd(const std::string& name) = 0;
    // A dialog from the layout of that name, or null.
    virtual IDialog* openDialog(const std::wstring& name, int flags) = 0;
    // Builds and shows the menu bar of that name ("MainOrvellaMenuBar").
    virtual void menuBar(const std::string& name) = 0;
    // Runs an item whose key the program does not know; false when the
    // framework does not know it either.
    virtual bool runItem(const std::string& key) = 0;
};

class IAnimation {
public:
    virtual ~IAnimation() = default;
    // Holds (true) or releases (false) the framework's animations.
    virtual void hold(bool on) = 0;
};

class ISystemAccess {
public:
    virtual ~ISystemAccess() = default;
    // The framework's own step of quitting.
    virtual void quitStep() = 0;
    // Calls the function once the event loop runs (the welcome check).
    virtual void call(void (*function)()) = 0;
};

class ILayouts {
public:
    virtual ~ILayouts() = default;
    virtual bool busy() = 0;
    virtual void finish() = 0;
    // Switches to the layout at that index of list().
    virtual void switchTo(int index) = 0;
    // The layouts in order, by index.
    virtual std::map<int, std::wstring> list() = 0;
};

class IItemCatalogue {
public:
    virtual ~IItemCatalogue() = default;
    struct MenuOfItem {
        uint16_t menuId = 0; // 0: the item is in no menu
    };
    struct Description {
        std::string aliasKey;
    };
    // The item's keyboard shortcut, 0 for none.
    virtual int shortcut(const std::string& key) = 0;
    virtual MenuOfItem menuOf(const std::string& key) = 0;
    // The item's description, or null when the catalogue has no such item.
    virtual const Description* description(const std::string& key) = 0;
    // The catalogue ends (at shut-down).
    virtual void end() = 0;
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // A question with a button set (5: yes and no); 1 for yes.
    virtual int ask(const std::wstring& text, int buttons) = 0;
    // A message from the string table by key ("Str#|1_" and a decimal code).
    virtual void keyed(const std::string& key, int kind) = 0;
    virtual void show(const TKvoStringUTF8& text) = 0;
};

// The user-experience object: one of each facet, alive as long as it is.
class IUserExperience {
public:
    virtual ~IUserExperience() = default;
    virtual IItemFactory& itemFactory() = 0;
    virtual IAnimation& animation() = 0;
    virtual ISystemAccess& systemAccess() = 0;
    virtual ILayouts& layouts() = 0;
    virtual IItemCatalogue& itemCatalogue() = 0;
    virtual IMessageBox& messageBox() = 0;
};

} // namespace Zantiq::Orvella::Framework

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
