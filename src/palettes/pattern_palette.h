// The pattern panel: the selected pattern's id and name, its size at the
// current pattern scale and a preview read through the clone mapping, as
// named data sources the Patterns palette binds to. A picked id installs
// that pattern; the pattern code asks for a new preview after every change of
// the pattern's scale, offset or type.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/image/image_buffer.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Content {
class LibraryItem;
}

namespace Zantiq::Orvella::Palettes {

// The proxies of the pattern settings; the panel renders again when any of
// them changes. The offset and scale are 16.16 values.
inline constexpr const char* pattern_type_string =
    "proxy<short>: update-category='Pattern Type'; function='Set Pattern Type';";
inline constexpr const char* pattern_offset_string =
    "proxy<Fixed>: update-category='Pattern Offset'; function='Set Pattern Offset';";
inline constexpr const char* pattern_scale_string =
    "proxy<Fixed>: update-category='Pattern Scale'; function='Set Pattern Scale';";

// A 16.16 size in whole pixels, halves rounded up.
inline unsigned PatternPixels(int32_t size) {
    const int32_t pixels = int32_t((int64_t(size) + 0x8000) >> 16);
    return pixels > 0 ? unsigned(pixels) : 0u;
}

class PatternPalette {
public:
    // The panel, made on the first call after start or after Finalize.
    static PatternPalette* Instance();
    // Destroys the panel, if any (its sources leave the registry).
    static void Finalize();

    PatternPalette();
    PatternPalette(const PatternPalette&) = delete;
    PatternPalette& operator=(const PatternPalette&) = delete;

    // Blank preview; with the pattern library on, shows its selection; binds
    // the id handler and the settings' proxies, then renders.
    void Initialize();
    // Reads the preview from the clone source and announces it.
    void updatePreview();
    // The installed pattern picture's width and height (below 1: 0).
    void setDisplayRows(int width);
    void setDisplayColumns(int height);
    // The item just installed by the pattern library (null: nothing).
    void updateSelectors(Content::LibraryItem* item);

    void onSelectedPatternIdChanged(const DataBinding::IDataSource* source);
    void onParameterChanged(const DataBinding::IDataSource* source);

    DataBinding::DataSource<std::wstring> mSelectedId;
    DataBinding::ReflectBinding<PatternPalette> mIdBinding;
    DataBinding::DataSource<std::wstring> mSelectedName;
    DataBinding::VirtualReflectManyBindings mParameterBindings;
    DataBinding::DataSource<Platform::ImageBuffer*> mPreview;
    Platform::ImageBuffer mPreviewImage;
    DataBinding::DataSource<unsigned int> mWidth;
    DataBinding::DataSource<unsigned int> mHeight;
};

// Makes the pattern library's installed items reach updateSelectors.
void ConnectPatternPalette();

} // namespace Zantiq::Orvella::Palettes
