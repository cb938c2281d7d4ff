// What the menus and commands ask of the user-experience framework: menu
// groups enabled as a whole, the begin and end of a modal state, framework
// messages by name, and the key bound to an item. The framework registers its
// implementation; the headless default has no menus, nothing to animate and
// no key bindings.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Commands {

class IMenuGantry {
public:
    virtual ~IMenuGantry() = default;
    // Enables or disables a named group of menus ("MainOrvellaMenuBar",
    // "PaletteMenus").
    virtual void EnableMenuGroup(const std::string& /*group*/, bool /*enable*/) {}
    // A modal state begins (true) or ends (false).
    virtual void ModalAnimation(bool /*begin*/) {}
    // Sends a framework message by name ("show-modal", "close-modal").
    virtual void SendMessage(const std::string& /*message*/) {}
    // The menus were refreshed from the program's state (after every change).
    virtual void MenusRefreshed() {}
    // The panels as a whole: -1 when there are none, 0 hidden, 1 shown; and
    // hiding or showing them again.
    virtual int PanelsState() { return -1; }
    virtual void SetPanelsShown(bool /*shown*/) {}
    // One panel by the key of its Window menu item ("Panel|Layers"): -1 when
    // the framework has no such panel, 0 hidden, 1 shown.
    virtual int PanelShown(const std::string& /*key*/) { return -1; }
    // The application interface as a whole (every panel, bar and the status
    // line around the documents): -1 when there is none, 0 hidden, 1 shown;
    // and hiding or showing it again.
    virtual int ApplicationUIState() { return -1; }
    virtual void SetApplicationUIShown(bool /*shown*/) {}
    // How many palette layouts the user may remove (the built-in ones stay).
    virtual int RemovableLayoutCount() { return 0; }
};
using MenuGantry = Registered<IMenuGantry>;

} // namespace Zantiq::Orvella::Commands
