// The brush selector palette's switches, hover previews and online button.
#include "brushlib/brush_palette.h"

#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_variant_library.h"
#include "content/content_paths.h"
#include "content/library_collection.h"
#include "databinding/item_preview_event.h"

namespace Zantiq::Orvella::BrushLib {

namespace {

using PathFunction = bool (*)(const std::wstring&, const std::wstring&, const std::wstring&, std::wstring&, int);

// The user's file when it exists, else the application's, else empty.
std::wstring ExistingPreview(PathFunction path, const VariantPreviewInfo& info) {
    // The order of this list is the precedence: the user domain is tried first, so a user's
    // preview hides an application preview of the same name.
    for (int domain : {int(kUserDomain), int(kApplicationDomain)}) {
        std::wstring file;
        // A path function that fails, for an unsafe name or a domain without a root, only moves
        // the search on to the next domain.
        if (path(info.library, info.category, info.variant, file, domain) && Content::Paths::FileExists(file))
            return file;
    }
    return {};
}

// The pointer is dereferenced unchecked, so the palette in the library state must be set before
// any switch function below is called.
BrushPaletteController& Palette() { return *State().palette; }

} // namespace

bool GetInfoForVariant(const BrushVariant& variant, VariantPreviewInfo& info) {
    // The cast also gives null when the variant has no library at all, so both cases leave through
    // the next line before info is written.
    const auto* library = dynamic_cast<const BrushVariantLibrary*>(variant.GetLibrary());
    if (!library) return false;
    info.library = library->BrushLibraryKey();
    info.category = library->GetKey();
    info.variant = variant.GetKey();
    // The three names above must be filled first, because ExistingPreview builds its paths from
    // them.
    info.strokePreview = ExistingPreview(compute_library_variant_stroke_path, info);
    info.dabPreview = ExistingPreview(compute_library_variant_nib_path, info);
    return true;
}

// Both handlers keep this object as their target. They are declared after the data sources, so
// they are destroyed before the sources that onHoverPreview writes to.
BrushPaletteController::BrushPaletteController()
    : mPreviewEvent("onBrushPreviewVariant", this, &BrushPaletteController::onHoverPreview),
      mFindOnlineEvent("on-find-brushes-online", this, &BrushPaletteController::onFindBrushesOnline) {}

BrushPaletteController::~BrushPaletteController() = default;

void BrushPaletteController::onHoverPreview(const DataBinding::IEventSender*,
                                            const DataBinding::IEventArguments* arguments) {
    // Null arguments and arguments of another event type both end up as null here and are ignored.
    const auto* preview = dynamic_cast<const DataBinding::LibraryItemPreviewEventArgs*>(arguments);
    if (!preview) return;
    // The strict lookup: an id no library knows changes nothing, rather than
    // showing the chosen variant's pictures as the hovered one's.
    const auto* variant =
        dynamic_cast<const BrushVariant*>(Content::LibraryCollection::lookUpLibraryItemByItemId(preview->itemId(), true));
    VariantPreviewInfo info;
    // The null test has to come first, since the second operand dereferences the variant.
    if (!variant || !GetInfoForVariant(*variant, info)) return;
    if (!info.strokePreview.empty()) hoverStrokePreview.setValue(info.strokePreview, nullptr);
    if (!info.dabPreview.empty()) hoverDabPreview.setValue(info.dabPreview, nullptr);
}

void BrushPaletteController::onFindBrushesOnline(const DataBinding::IEventSender*,
                                                 const DataBinding::IEventArguments*) {
    Host().showWelcomeScreenTab(1);
}

void ToggleBrushVariantPreview() {
    Palette().showBrushPreview.setValue(!Palette().showBrushPreview.getValue(), nullptr);
}
bool IsBrushVariantPreviewVisible() { return Palette().showBrushPreview.getValue(); }

void ToggleFindBrushesOnline() { Palette().showFindOnline.setValue(!Palette().showFindOnline.getValue(), nullptr); }
bool IsFindBrushesOnlineVisible() { return Palette().showFindOnline.getValue(); }

// This switch is stored apart from showFindOnline; setting one leaves the other as it was.
void SetShowFindBrushesOnlineIfInternetAccess(bool show) { Palette().showFindOnlineIfOnline.setValue(show, nullptr); }
bool ShowFindBrushesOnlineIfInternetAccess() { return Palette().showFindOnlineIfOnline.getValue(); }

} // namespace Zantiq::Orvella::BrushLib
