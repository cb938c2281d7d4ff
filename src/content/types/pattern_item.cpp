// The pattern item's header, copy and choice.
#include "content/types/pattern_item.h"

#include "content/types/typed_libraries.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>

namespace Zantiq::Orvella::Content {

// Installs a pattern, copies it, moves its wrap type and offset to and from the header, and scales
// its measures. Select runs the registered installer first and only then tells the library, if the
// item has one, which id is installed.
void Pattern::Select() {
    PatternInstaller::get().install(*this, false);
    if (Library* library = GetLibrary()) library->onItemInstalledId(GetUniqueId());
}

LibraryItem* Pattern::Clone() {
    auto copy = std::make_unique<Pattern>();
    // The two bases are assigned separately; the second brings the wrap, the offset and the last
    // installed size. The caller owns the result.
    copy->DBLibraryItem::operator=(*this);
    static_cast<PatternData&>(*copy) = *this;
    return copy.release();
}

void Pattern::SaveAttributes(Attributes& attributes) const {
    DBLibraryItem::SaveAttributes(attributes);
    attributes["WrapType"] = std::to_string(wrapType);
    attributes["Offset"] = std::to_string(offset);
}

void Pattern::LoadAttributes(Attributes& attributes) {
    DBLibraryItem::LoadAttributes(attributes);
    // Both are read before either is kept, so a bad header changes nothing.
    const short wrap = QzvPref::FromString<short>(utf8_to_w(attributes["WrapType"]));
    const short shift = QzvPref::FromString<short>(utf8_to_w(attributes["Offset"]));
    wrapType = wrap;
    offset = shift;
}

std::unique_ptr<IContentCommand> Pattern::GetCommand() const {
    return CommandFor<PatternLibraryTraits>(*this);
}

void Pattern::SetWrap(int16_t type, int16_t shift) {
    wrapType = type;
    offset = shift;
    SetHeaderChanged(true);
}

int ScaledPatternSide(int32_t scale, int pixels) {
    // Adding 0x8000 rounds to nearest: scale 0x8000 and 5 pixels give 196608 >> 16 = 3. The
    // product needs 64 bits.
    const int64_t side = (int64_t(scale) * pixels + 0x8000) >> 16;
    return int(std::clamp<int64_t>(side, 1, 8191));
}

int16_t ScaledPatternMeasure(int32_t scale, int value) {
    // Halves round upwards for negative values too: -5 at scale 0x8000 gives -2.
    const int64_t measure = (int64_t(scale) * value + 0x8000) >> 16;
    return int16_t(std::clamp<int64_t>(measure, INT16_MIN, INT16_MAX));
}

} // namespace Zantiq::Orvella::Content
