// The brush libraries of the program, their record and the headless host.
#include "brushlib/brush_library_state.h"

#include "brushlib/brush_palette.h"
#include "brushlib/brush_selector.h"
#include "brushlib/recent_brushes.h"
#include "platform/strings/string_conversions.h"

#include <cstdio>

namespace Zantiq::Orvella::BrushLib {

void IBrushLibraryHost::report(const std::string& message) {
    std::fprintf(stderr, "brushes: %s\n", message.c_str());
}

BrushLibraryState::BrushLibraryState()
    : categories("brush-category-library-list-current-only", Content::LibraryCollection::DisplayMode::kList),
      variants("brush-variant-library-list", Content::LibraryCollection::DisplayMode::kList) {
    // The collections' registry must outlive this object, which empties the
    // collections when it ends (also at exit, for the program's own state).
    Content::LibraryCollection::mLibraryCollections();
    palette = std::make_unique<BrushPaletteController>();
}

BrushLibraryState::~BrushLibraryState() { Finalize(); }

BrushLibrariesState& BrushLibrariesOfProgram() {
    static BrushLibrariesState* const libraries = new BrushLibrariesState;
    return *libraries;
}

void BrushLibraryState::Finalize() {
    recent.reset();
    selector.reset();
    // The variant libraries go first: a category asks its variant library.
    variants.ClearCollection();
    categories.ClearCollection();
}

bool MakeCurrentInCollection(Content::LibraryCollection& collection, Content::Library& library, const char* kind,
                             const char* item_kind) {
    Content::Library* current = collection.GetCurrent();
    if (current && current->GetKey() == library.GetKey()) return true;
    bool made = false;
    if (library.ItemCount() == 0) {
        Host().report(std::string("The ") + kind + " \"" + w_to_utf8(library.GetLibraryName()) + "\" holds no " +
                      item_kind + ".");
    } else {
        if (current) current->Select(nullptr, false);
        collection.SetCurrent(&library);
        made = true;
    }
    library.UpdateList();
    return made;
}

} // namespace Zantiq::Orvella::BrushLib
