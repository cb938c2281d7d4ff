// Posterize Using Color Set: every pixel of the image, the selection or the
// current layer takes the nearest colour of the current colour set (its mask
// byte kept), as one undoable effect run that the user may cancel, recorded
// as "posterize_using_color_set".
#pragma once

#include "script/builtin_vocabulary.h"

#include <cstdint>
#include <vector>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kPosterizeUsingColorSetScriptLine{"proc_posterize_using_color_set", 28, "posterize_using_color_set", -1, nullptr, -1, 126, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Color {

// The nearest-colour mapping of one run: the set's colours and a cache of
// the four most recent source colours with their hit counts, kept from row
// to row, so flat areas and repeated colours never scan the set again.
// Behind it a larger table remembers the colours found for earlier source
// colours (one per slot, the latest wins), so a grainy picture scans the set
// once per distinct colour rather than once per pixel; both give exactly
// what a scan gives.
class SetColourMap {
public:
    // `colours` are 0x??RRGGBB words of the set, in its order; not empty.
    explicit SetColourMap(const std::vector<uint32_t>& colours);
    // The set colour nearest to the 24 colour bits of `source` (squared RGB
    // distance, the first of equally near colours).
    uint32_t nearest(uint32_t source) const;
    // The mapped word of the source's colour, through the cache.
    uint32_t map(uint32_t source);
    // Maps `count` pixels in place, keeping each pixel's top byte.
    void mapRow(uint32_t* row, int count);

private:
    struct Recent {
        uint32_t source;
        uint32_t mapped;
        int32_t hits;
    };
    std::vector<int32_t> mRed, mGreen, mBlue;
    std::vector<uint32_t> mWords;
    mutable std::vector<int32_t> mDistances;
    // Slot: the source colour with bit 24 set once filled, and its colour.
    static constexpr int kFoundBits = 18;
    std::vector<uint64_t> mFound;
    Recent mRecent[4]{};
    int mRecentCount = 0;
};

// The name under which the effect is kept by the effects framework.
inline constexpr const char* kPosterizeColorSetName = "PosterizeUsingColorSet";
inline constexpr short kPosterizeColorSetToken = kPosterizeUsingColorSetScriptLine.token;

// Runs the separation on the current document; true when pixels changed.
// `playing` is the script playback's run (dynamic layers committed without
// asking, recorded after the run).
bool posterize_using_color_set(bool playing);
// The script line's handler, attached with the colour-set script lines.
void attach_posterize_color_set_command();

} // namespace Zantiq::Orvella::Color

// The menu command's entry: posterizes the current document to the set.
void spot_color_separation();
