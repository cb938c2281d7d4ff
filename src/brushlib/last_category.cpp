// The last used category's settings record.
#include "brushlib/last_category.h"

#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/current_variant.h"

#include "platform/classic/memory.h"
#include "platform/strings/string_conversions.h"
#include "prefs/settings_store.h"

#include <cstring>

namespace Zantiq::Orvella::BrushLib {
namespace {

constexpr UInt32 kLastCategoryRecord = 0x4D525542; // 'MRUB'
// A category name is one path component: no record longer than this is one.
constexpr Size kLongestRecord = 256;

// Every library's record has the same type, so this name, the library's own in UTF-8, is what
// keeps one library's last category apart from another's.
TKvoStringUTF8 RecordName(const std::wstring& library) { return TKvoStringUTF8(w_to_utf8(library).c_str()); }

} // namespace

bool save_MRUB() {
    const std::wstring& library = State().brush_library_name;
    if (library.empty()) return false;
    const std::string key = w_to_utf8(CurrentBrushSelection::getCategoryKey());
    // The extra byte holds the terminating NUL that last_used_category insists on: "Oils" makes a
    // record of 5 bytes, and an empty key still makes one of 1 byte.
    Handle block = NewHandle(Size(key.size() + 1));
    bool stored = false;
    if (block) {
        std::memcpy(*block, key.c_str(), key.size() + 1);
        stored = OrvellaSettings::UpdateByOstAndName(block, kLastCategoryRecord, RecordName(library));
        DisposeHandle(block);
    } else {
        // An old record must not name a category the user has left.
        (void)OrvellaSettings::DeleteByOstAndName(kLastCategoryRecord, RecordName(library));
    }
    if (!stored) Host().report("The last used brush category could not be saved.");
    return stored;
}

std::wstring last_used_category(const std::wstring& library) {
    Handle block = OrvellaSettings::GetByOstAndName(kLastCategoryRecord, RecordName(library));
    if (!block) return std::wstring();
    const Size size = GetHandleSize(block);
    std::string text;
    // The size is tested first, so the last byte is looked at only when there is one. The limit
    // counts the NUL, which leaves 255 bytes for the name.
    bool whole = size > 0 && size <= kLongestRecord && (*block)[size - 1] == '\0';
    if (whole) {
        text.assign(*block, size_t(size - 1));
        whole = text.find('\0') == std::string::npos;
    }
    // The text was copied above, so the block can go here, ahead of both returns.
    DisposeHandle(block);
    const std::wstring category = whole ? utf8_to_w(text) : std::wstring();
    // Converting to wide text and back must give the same bytes, which catches malformed UTF-8
    // that the conversion would otherwise change quietly. Empty text passes, since it records that
    // no category was selected.
    const bool usable = text.empty() || (IsSafeBrushName(category) && w_to_utf8(category) == text);
    if (!whole || !usable) {
        Host().report("The record of the last used brush category of \"" + w_to_utf8(library) +
                      "\" is damaged; the library's own category is used.");
        return std::wstring();
    }
    return category;
}

} // namespace Zantiq::Orvella::BrushLib
