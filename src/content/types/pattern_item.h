// The pattern item of a pattern library: a tiling picture stored as a native
// document with its wrap type and offset in the header, the size it was
// last installed at, and the pattern scale that every install applies.
#pragma once

#include "content/content_library.h"
#include "content/db_library_item.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {

// The wrap of a pattern and the size its picture was last installed at.
struct PatternData {
    // 1 rectangular tiling, 2 rows shifted horizontally by the offset, 3
    // columns shifted vertically; 0 in a new item.
    int16_t wrapType = 0;
    // The shift in pixels.
    int16_t offset = 0;
    // The installed picture's height and width times the pattern scale, 16.16.
    int32_t scaledHeight = 0x10000;
    int32_t scaledWidth = 0x10000;
};

class Pattern : public DBLibraryItem, public PatternData {
public:
    Pattern() = default;
    explicit Pattern(const std::wstring& key) : DBLibraryItem(key) {}

    std::string GetType() const override { return "PATTERN"; }
    // Installs the pattern (the registered installer: current pattern and
    // clone source, the recorded change) and marks it its library's
    // installed item.
    void Select() override;
    LibraryItem* Clone() override;
    void SaveAttributes(Attributes& attributes) const override;
    // Throws QzvPref::Detail::BadConversion for an empty or malformed
    // "WrapType" or "Offset".
    void LoadAttributes(Attributes& attributes) override;
    std::unique_ptr<IContentCommand> GetCommand() const override;

    // The wrap type and offset of a capture; the header is written on save.
    void SetWrap(int16_t wrapType, int16_t offset);
};

// The pattern scale (16.16), 1.0 at start, kept by the content library.
struct PatternScaleState {
    int32_t scale = 0x10000;
};
inline int32_t GetPatternScale() {
    return ContentOfProgram().patternScale.get().scale;
}
inline void SetPatternScale(int32_t scale) {
    ContentOfProgram().patternScale.get().scale = scale;
}

// One side of a pattern at a 16.16 scale: round(scale × pixels), clamped to
// 1..8191.
int ScaledPatternSide(int32_t scale, int pixels);
// A pattern measure (offset) at a 16.16 scale: (scale × value + 0x8000) >> 16.
int16_t ScaledPatternMeasure(int32_t scale, int value);

// How a chosen pattern is installed (the program registers it): its picture,
// at the pattern scale, becomes the current pattern and the clone source;
// the installer sets the item's scaled size. Default: nothing is.
class IPatternInstaller {
public:
    virtual ~IPatternInstaller() = default;
    virtual void install(Pattern& /*pattern*/, bool /*keepCloneSource*/) {}
};
using PatternInstaller = Registered<IPatternInstaller>;

} // namespace Zantiq::Orvella::Content
