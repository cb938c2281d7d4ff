/*
 * Publishes the selected pattern as data sources and renders its preview. The id source is the
 * hub: whether the palette or the pattern library sets it, the bound handler selects the pattern,
 * fills in size and name and renders. Changes of the pattern settings only render again.
 * Initialize() has to run first, since it makes the preview buffer and binds the handlers.
 */
#include "palettes/pattern_palette.h"

#include "content/library_collection.h"
#include "content/types/typed_libraries.h"
#include "masks/clone_span.h"
#include "palettes/content_panels.h"
#include "palettes/preview_pixels.h"
#include "platform/core/main_thread.h"
#include "platform/services/app_services.h"

#include <memory>

namespace Zantiq::Orvella::Palettes {

namespace {

constexpr unsigned long kPatternPreviewSide = 128;

using PatternItem = Content::Pattern;

bool PatternsFeatureOn() {
    Framework::ICombinedServices* services = _AppServices();
    return services != nullptr && services->FeatureEnabled(Content::PatternLibraryTraits::kFeature);
}

} // namespace

PatternPalette* PatternPalette::Instance() { return ContentPanelOfProgram(&ContentPanelSet::pattern); }

void PatternPalette::Finalize() { DiscardContentPanel(&ContentPanelSet::pattern); }

PatternPalette::PatternPalette()
    : mSelectedId("selected-pattern-id", std::wstring(), false),
      mSelectedName("selected-pattern-name", std::wstring(), false),
      mPreview("current-pattern-rendered", nullptr, false),
      mWidth("selected-pattern-width", 0u, false),
      mHeight("selected-pattern-height", 0u, false) {
    // The source holds the address of a member, which stays valid because the panel cannot be
    // copied.
    mPreview.getValueDirect() = &mPreviewImage;
}

void PatternPalette::Initialize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    mPreviewImage.makeBlankPicture(kPatternPreviewSide, kPatternPreviewSide);
    // Id and name are filled in before the id handler is bound, so setting them does not call it.
    if (PatternsFeatureOn())
        if (Content::PatternLibrary* library = Content::PatternLibrary::Current())
            if (Content::LibraryItem* item = library->GetSelected(false)) {
                mSelectedId.setValue(item->GetUniqueId(), nullptr);
                mSelectedName.setValue(item->GetDisplayName(), nullptr);
            }
    // The settings' proxies: a change of the type, offset or scale from any
    // control bound to them renders the preview again.
    if (Framework::ICombinedServices* services = _AppServices())
        for (const char* name : {pattern_type_string, pattern_offset_string, pattern_scale_string})
            mParameterBindings.bind(services->findDataSource(name, false), this, &PatternPalette::onParameterChanged,
                                    false);
    // Bound last and with true, so the handler runs once at once, giving the starting pattern its
    // size and the first preview.
    mIdBinding.bind(&mSelectedId, this, &PatternPalette::onSelectedPatternIdChanged, true);
}

void PatternPalette::updatePreview() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (mPreviewImage.pixels != nullptr && mPreviewImage.width > 0 && mPreviewImage.height > 0) {
        const auto width = short(mPreviewImage.width), height = short(mPreviewImage.height);
        uint32_t* pixels = mPreviewImage.pixels;
        // Rows are packed without gaps: at width 128, row 2 starts at word 256.
        for (short y = 0; y < height; ++y) Masks::clone_get(y, 0, width, pixels + std::size_t(y) * width);
        const std::size_t count = std::size_t(width) * std::size_t(height);
        for (std::size_t i = 0; i < count; ++i) pixels[i] = Palettes::OpaqueDisplayWord(pixels[i]);
    }
    mPreview.setValue(&mPreviewImage, nullptr);
    // The source holds the same pointer after every render although the pixels are new, so the
    // change is announced explicitly.
    mPreview.notify(nullptr);
}

// Takes the picture's width despite its name. Anything below 1 becomes 0, as a plain cast would
// turn -1 into 4294967295.
void PatternPalette::setDisplayRows(int width) {
    mWidth.setValue(width < 1 ? 0u : unsigned(width), nullptr);
}

void PatternPalette::setDisplayColumns(int height) {
    mHeight.setValue(height < 1 ? 0u : unsigned(height), nullptr);
}

// Sets the id alone; name, size and preview follow through the id handler.
void PatternPalette::updateSelectors(Content::LibraryItem* item) {
    if (item == nullptr) return;
    mSelectedId.setValue(item->GetUniqueId(), nullptr);
}

// An id that finds no pattern leaves name and size as they were, but the preview is still
// rendered.
void PatternPalette::onSelectedPatternIdChanged(const DataBinding::IDataSource* source) {
    if (const auto* id = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source))
        if (auto* pattern = dynamic_cast<PatternItem*>(
                Content::LibraryCollection::lookUpLibraryItemByItemId(id->getValue(), false))) {
            pattern->Select();
            // The size it was installed at, at the pattern scale.
            mWidth.setValue(PatternPixels(pattern->scaledWidth), nullptr);
            // The sizes are 16.16 values rounded to whole pixels: 0x18000, which is 1.5, shows as
            // 2.
            mHeight.setValue(PatternPixels(pattern->scaledHeight), nullptr);
            mSelectedName.setValue(pattern->GetDisplayName(), nullptr);
        }
    updatePreview();
}

// Leaves the shown width and height alone; those change through the id handler or the setDisplay
// calls.
void PatternPalette::onParameterChanged(const DataBinding::IDataSource*) {
    updatePreview();
}

void ConnectPatternPalette() {
    // The panel is looked up on each call instead of being captured, so the callback still works
    // after Finalize() has destroyed an earlier one.
    RegisterContentPanel(Content::PatternLibraryTraits::kExported,
                         [](Content::LibraryItem* item) { PatternPalette::Instance()->updateSelectors(item); });
}

} // namespace Zantiq::Orvella::Palettes
