// The working form of a weave and its rendering into 32-bit pixels, flat or
// shaded. The weaving holds the draft (threading, treadling, tie-up, colour
// orders), the thread geometry and the cached drawdown; the weave fill
// source, the panel preview and the saved weave's icon all paint through it.
#pragma once

#include "content/content_library.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Content {

// Render types.
enum : int16_t { kWeaveFlat = 1, kWeaveShaded = 2 };

inline constexpr int kTieupSize = 32;
inline constexpr int kColorLettersSize = 256;
inline constexpr int kPaletteSize = 256;
inline constexpr const char* kDefaultColorLetters = ".KWROYLGCBPM";

class weaving {
public:
    // The default weaving: an eight-shaft twill of black warp on white weft
    // over 400 ends and picks, in 3 x 3 pixel cells.
    weaving();
    ~weaving();
    weaving(const weaving&) = delete;
    weaving& operator=(const weaving&) = delete;

    // The current weaving, built on first use from the selected weave of the
    // current weave library (the default weaving when there is none).
    static weaving* instance();
    // Destroys the current weaving; false when there was none.
    static bool finalize_instance();
    // Makes a new weaving of the weave under the key in the current weave
    // library the current one; false (nothing changed) when there is no
    // such weave or it cannot be converted.
    static bool open_weaving(const TKvoStringUTF8& key);

    // Expands the four texts into the sequences and colour arrays. A text
    // that does not expand leaves an empty sequence (nothing is painted).
    void expand_texts();
    // Builds the drawdown for `columns` x `rows` crossings (threading x
    // tie-up x treadling, wrapped cyclically); false when the storage cannot
    // be had or the sizes are not positive.
    bool build_drawdown(int columns, int rows);
    // Frees the drawdown storage; its allocated sizes are kept.
    void free_drawdown();
    bool has_drawdown() const { return !drawdown.empty(); }
    // Whether the warp lies on top at pick `row`, end `column` (inside the
    // built drawdown).
    bool warp_on_top(int row, int column) const {
        return (drawdown[std::size_t(row) * drawdown_words + (column >> 5)] >> (column & 31)) & 1u;
    }
    // The copies of the texts (each at most 1,023 characters).
    void set_texts(const std::string& threading, const std::string& warpColors, const std::string& treadling,
                   const std::string& weftColors);

    bool changed = true;
    TKvoStringUTF8 name;
    int16_t render_type = kWeaveFlat;
    int16_t warp_thickness = 2;
    int16_t warp_spacing = 1;
    int16_t weft_thickness = 2;
    int16_t weft_spacing = 1;
    int16_t drawdown_rows_alloc = 0;
    int16_t drawdown_cols_alloc = 0;
    std::vector<uint32_t> drawdown;
    int16_t drawdown_words = 0;
    std::string threading_text = "1-8 -> 400";
    std::string warp_color_text = "K -> 400";
    std::vector<uint8_t> threading;
    int16_t drawdown_cols = 0;
    int16_t threading_length = 0;
    std::vector<uint8_t> warp_color_indices;
    int16_t warp_color_count = 0;
    std::vector<uint32_t> warp_colors;
    std::string treadling_text = "1-8 -> 400";
    std::string weft_color_text = "W -> 400";
    std::vector<uint8_t> treadling;
    int16_t drawdown_rows = 0;
    int16_t treadling_length = 0;
    std::vector<uint8_t> weft_color_indices;
    int16_t weft_color_count = 0;
    std::vector<uint32_t> weft_colors;
    int16_t shaft_count = 8;
    int16_t treadle_count = 8;
    uint8_t tieup[kTieupSize][kTieupSize] = {};
    uint32_t background = 0x80808080u;
    char color_letters[kColorLettersSize] = {};
    uint32_t palette[kPaletteSize] = {};
};

// The weaving state kept by the content library: the current weaving and the
// rectangle of the fill under way.
struct WeavingState {
    std::unique_ptr<weaving> current;
    Rect weave_rect{0, 0, 0, 0};
    // The current weaving is being built from the selected weave.
    bool building = false;
};
inline WeavingState& Weavings() {
    return ContentOfProgram().weaving.get();
}

// dark(v): each colour channel at two thirds, top byte 0.
uint32_t weave_dark(uint32_t v);

// Paints the part `source` (weave pixels) of the cloth into `pixels` (rows of
// `stride` words) so that (source.left, source.top) lands on
// (destination.left, destination.top); destination's width bounds the bands
// painted for rows outside the drawdown.
void renderweaving(weaving& w, const Rect& source, uint32_t* pixels, int stride, const Rect& destination);
// The given weaving (or the current one when null) from weave point (0, 0)
// into height x width pixels; all 0xFFFFFFFF when there is no weaving.
void render_weaving_preview(uint32_t* pixels, int16_t height, int16_t width, weaving* w = nullptr);

// The weave fill source: start over the rectangle (false: skip the fill),
// one row of `count` pixels at a time, anchored at the rectangle's top-left
// corner, then end.
bool weave_start(const Rect& rect);
void weave_get(int16_t y, int16_t x, int16_t count, uint32_t* pixels);
void weave_end();

} // namespace Zantiq::Orvella::Content
