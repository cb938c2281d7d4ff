// The custom palettes as their organiser sees them: the palettes in the
// framework's order with their titles, and what the organiser's buttons ask
// of them. The custom palettes register their implementation; until they do,
// the headless default has no palettes and its operations do nothing.
#pragma once

#include "platform/core/registered.h"

#include <cstddef>
#include <string>

namespace Zantiq::Orvella::Workspace {

// Waiting for: the custom palettes.
class ICustomPaletteSet {
public:
    virtual ~ICustomPaletteSet() = default;
    // How many custom palettes there are; palette i is the i-th in the
    // framework's order (the same index in the organiser's list).
    virtual size_t count() { return 0; }
    // The title of palette i; empty outside 0 to count() - 1.
    virtual std::wstring title(size_t /*index*/) { return {}; }
    // Gives palette i a new title; false (nothing changed) when there is no
    // such palette.
    virtual bool setTitle(size_t /*index*/, const std::wstring& /*title*/) { return false; }
    // Deletes palette i (the Window menu's list follows); false when there is
    // no such palette.
    virtual bool remove(size_t /*index*/) { return false; }
    // Imports palettes from a file the user chooses; palettes already there
    // number `existing`.
    virtual void importPalettes(size_t /*existing*/) {}
    // Writes palette i as a palette file (package false) or as a package with
    // the content its buttons use (package true), where the user chooses.
    virtual void exportPalette(size_t /*index*/, bool /*package*/) {}
    // The Window menu's list of custom palettes follows a renamed palette.
    virtual void rebuildMenu() {}
};
using CustomPaletteSet = Registered<ICustomPaletteSet>;

} // namespace Zantiq::Orvella::Workspace
