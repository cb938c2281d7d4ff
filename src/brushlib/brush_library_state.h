// The program-wide record of the current brush beside its definition: the
// open library's folder name, the current and installed variant keys, the
// definition last written to the user cache, the base read paths and the two
// content-library collections (the open brush library's categories, and one
// variant library per category). One object holds it all, a part of the
// program's brush libraries; tests lend their own.
#pragma once

#include "brushdef/brush_definition.h"
#include "content/library_collection.h"
#include "platform/core/owned_part.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

// What the brush libraries need of the areas above them. Headless: messages
// go to standard error, questions are answered yes (as with alerts switched
// off), the colours are not reachable and no plug-in brush is loaded.
class BrushSelector;
class RecentBrushes;
class BrushPaletteController;

class IBrushLibraryHost {
public:
    virtual ~IBrushLibraryHost() = default;
    // A message for the user (a failed open, a damaged file, a missing plug-in).
    virtual void report(const std::string& message);
    // A question with OK and Cancel; true for OK.
    virtual bool confirm(const std::string& /*question*/) { return true; }
    // The current main and background colours (0x00RRGGBB); false when unknown.
    virtual bool currentColors(uint32_t& /*fg*/, uint32_t& /*bg*/) { return false; }
    virtual void setColors(uint32_t /*fg*/, uint32_t /*bg*/) {}
    // Whether the plug-in brush of that identifier is loaded.
    virtual bool pluginBrushIsLoaded(const std::string& /*identifier*/) { return false; }
    // The controls of an update category (358 current variant, 359 its label,
    // 135 current brush) are told the brush changed.
    virtual void brushChanged(int /*category*/) {}
    // The groups of wet-media and cloning controls are enabled or disabled.
    virtual void enableWetControls(bool /*enabled*/) {}
    virtual void enableCloneControls(bool /*enabled*/) {}
    // The welcome screen opens on that tab (1: more brushes online).
    virtual void showWelcomeScreenTab(int /*tab*/) {}
};

inline IBrushLibraryHost& Host() { return Registered<IBrushLibraryHost>::get(); }

// Makes `library` the current library of `collection` (nothing to do when it
// is already), the one current before deselected. A library without items
// stays out, the host told that the `kind` of that name holds no
// `item_kind`. The library's list is brought up to date either way.
bool MakeCurrentInCollection(Content::LibraryCollection& collection, Content::Library& library, const char* kind,
                             const char* item_kind);

class BrushLibraryState {
public:
    BrushLibraryState();
    // Destroys the open libraries first, while the collections still exist.
    ~BrushLibraryState();
    BrushLibraryState(const BrushLibraryState&) = delete;
    BrushLibraryState& operator=(const BrushLibraryState&) = delete;

    // Folder name of the open brush library; empty until one is opened.
    std::wstring brush_library_name;
    // Key of the variant whose file was last loaded into the definition.
    std::wstring variantKey;
    // Category and variant selected when the current variant was last built.
    std::wstring installed_category;
    std::wstring installed_variant;
    // Raised while the current variant or its category is being deleted.
    bool currentBrushIsBeingDeleted = false;
    // The definition last written as the installed variant's cached copy.
    BrushDef::BrushDefinition lastSaved;
    // Whether loading a variant forgets the placed clone points; the rubber
    // stamp clears it while its brush is in.
    bool reset_clone_points_on_brush_build = true;
    // The method category and submethod of the current brush.
    int16_t methods_category = 1;
    int16_t methods_subcategory = 0;
    // Content roots searched for brush libraries, in order.
    std::vector<std::wstring> baseReadPaths;

    // The open brush library (at most one); its items are the categories.
    Content::LibraryCollection categories;
    // One variant library per category, under the category key.
    Content::LibraryCollection variants;

    // The selector's data sources and the recent brushes, while the program
    // shows them (made by OpenBrushSelector); they go before the collections.
    std::unique_ptr<BrushSelector> selector;
    std::unique_ptr<RecentBrushes> recent;
    // The palette's switches and hover previews; they exist as long as this
    // object, so the palette finds them whenever it is built.
    std::unique_ptr<BrushPaletteController> palette;

    // Empties both collections (workspace switch, shut-down), the selector
    // and the recent brushes first.
    void Finalize();
};

// What the brush libraries keep while the program runs: their record of
// the current brush and the open libraries, made on first use.
class BrushLibrariesState {
public:
    OwnedPart<BrushLibraryState> state;
};

// The program's brush libraries. Never destroyed, so that calls made while
// static objects are torn down at exit still find them.
BrushLibrariesState& BrushLibrariesOfProgram();

// The state the program uses: the one a test lent, else the program's own.
inline BrushLibraryState& State() { return BrushLibrariesOfProgram().state.get(); }

// The open library's folder name.
inline const std::wstring& GetCurrentBrushLibraryName() { return State().brush_library_name; }

} // namespace Zantiq::Orvella::BrushLib
