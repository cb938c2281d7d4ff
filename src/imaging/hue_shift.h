// The pixel work of Adjust Colour and Adjust Selected Colours: in the 12-bit
// hue, saturation and value space, a hue shift and two transfer tables change
// every pixel of a rectangle, uniformly or scaled per pixel by a weight row;
// the selected-colour form weighs each change by how close the pixel lies to
// one chosen colour. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "picture/obey_frisket.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

inline constexpr int kHueSteps = 4096;
// The most a saturation or value change may be: below it the linear
// saturation table has already reached grey.
inline constexpr int32_t kGreySaturationChange = -90832;

// A double as 16.16, rounded half away from zero as the script reader rounds,
// so that a value read back from its 16.16 form gives the same 16.16 again.
int32_t colour_fixed(double x);

// A saturation or value transfer table, 12 bits in and out.
using ColourTable = std::array<int16_t, kHueSteps>;
// A closeness weight table, 16.16 from 0 to 1.0.
using WeightTable = std::array<int32_t, kHueSteps>;

// The saturation table of a 16.16 change: a power curve for more, a linear
// fall to grey (at kGreySaturationChange and below) for less.
void build_saturation_table(int32_t change, ColourTable& out);
// The value table of a 16.16 change: a power curve either way.
void build_value_table(int32_t change, ColourTable& out);

// The weight's ratio a / b in 16.16 held to 0 .. 1.0: a point on or past the
// outer limit weighs 0, including b = 0 (an edge of 0, where a is 0 too).
int32_t closeness_ratio(int32_t a, int32_t b);
// The closeness of every index to `centre` within the 16.16 feather, with a
// soft rim of `edge` (a fraction of the feather); hue differences run round
// the circle when `circular`.
void build_closeness_table(int centre, int32_t feather, int32_t edge, bool circular,
                           WeightTable& out);

// One run's change: the hue shift in 16.16 turns and the two tables.
struct HueShiftRule {
    // The hue shift: turns in 16.16, at most 65535.
    int32_t hue = 0;
    ColourTable saturation{};
    ColourTable value{};

    // From the record's hue (turns) and its saturation and value changes.
    void set(double hueTurns, double saturationChange, double valueChange);
};

// The change in hue steps of a whole shift and of one scaled by weight byte m.
int hue_steps(int32_t hue);
int hue_steps(int32_t hue, uint8_t m);

// The pixel changed in full, and scaled by weight byte m; the top byte kept.
uint32_t hue_shift_pixel(const HueShiftRule& rule, uint32_t pixel);
uint32_t hue_shift_pixel(const HueShiftRule& rule, uint32_t pixel, uint8_t m);

// Adjust Selected Colours' rule: the change and the three closeness tables
// around the chosen colour.
struct SelectedColourRule {
    HueShiftRule change;
    WeightTable hue{};
    WeightTable saturation{};
    WeightTable value{};

    // Feathers and edges in 16.16, the colour as 0RGB.
    void setCloseness(uint32_t colour, const int32_t feather[3], const int32_t edge[3]);
    // The pixel's closeness, 0 to 65535.
    int32_t weight(uint32_t pixel) const;
};

// The pixel moved toward its changed colour by its closeness (m null: the
// full change, else scaled by *m); the top byte kept.
uint32_t selected_colour_pixel(const SelectedColourRule& rule, uint32_t pixel, const uint8_t* m);

// The weight bytes of one row of a run, 0 to 255 a pixel.
class IWeightRow {
public:
    virtual ~IWeightRow() = default;
    // Fills out[0 .. width) for target row `row` from column `left`, whose
    // pixels before the change are `pixels`; false stops the run.
    virtual bool fill(short row, short left, short width, const uint32_t* pixels, uint8_t* out) = 0;
};

// (30 red + 59 green + 11 blue) / 100 of the target's own pixels.
class ImageLuminanceRow : public IWeightRow {
public:
    bool fill(short row, short left, short width, const uint32_t* pixels, uint8_t* out) override;
};

// The top (mask) byte of the target's own pixels.
class MaskByteRow : public IWeightRow {
public:
    bool fill(short row, short left, short width, const uint32_t* pixels, uint8_t* out) override;
};

enum class [[nodiscard]] HueShiftResult : uint8_t{
    done,
    // The weight source stopped the run at its first row; nothing changed.
    stopped,
    // The user cancelled: the rows before stay written.
    cancelled,
    // Buffers could not be had: stop alert 11, nothing changed.
    no_memory,
    // A row could not be read or written.
    store_failed,
};

// What a run works on and how it reports.
struct HueShiftRun {
    Picture::effect_target target;
    // Blend each row with its prior self through the selection.
    bool restore = false;
    // Show the busy cursor and the progress display.
    bool progress = false;
    // Null: every pixel takes the whole change.
    IWeightRow* weights = nullptr;
    // Asked after each row; true stops the run (the progress display's cancel
    // is looked at as well when it is shown).
    std::function<bool()> cancelled;
};

HueShiftResult run_hue_shift(const HueShiftRun& run, const Rect& rect, const HueShiftRule& rule);
HueShiftResult run_selected_colours(const HueShiftRun& run, const Rect& rect,
                                    const SelectedColourRule& rule);

} // namespace Zantiq::Orvella::Imaging
