// The line "custom_tile" (token 276): read, written, listed and played through
// the Custom Tile effect.
#include <cstdint>

#include "effects/custom_tile_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::FieldRange;
using Script::TokenDescriptor;
using Script::TokenField;

// The values of a "custom_tile" token in its order; angle and scale 16.16.
struct CustomTileLine {
    // The defaults stand for a line that has not been filled in; rec_ct overwrites every field.
    int16_t using_ = 8;
    uint32_t colour = 0x000000u;
    int16_t useGrout = 1;
    int16_t blurRadius = 2;
    int16_t blurPasses = 2;
    int16_t thickness = 1;
    int16_t brickWidth = 12;
    int16_t brickHeight = 6;
    int32_t angle = 0;
    // Ten in 16.16 form, that is 655360.
    int32_t scale = 10 * 65536;
    int16_t threshold = 128;
};

// A whole number whose line value is held to `range` and whose stored value
// outside it refuses the token.
TokenField<CustomTileLine> CustomTileShort(const char* name, int16_t CustomTileLine::*member, short least, short most,
                                           Script::FieldListing list) {
    return {name, member, {double(least), double(most)}, {double(least), double(most)}, "%d", list};
}

TokenField<CustomTileLine> CustomTileFixed(const char* name, int32_t CustomTileLine::*member, int least, int most,
                                           Script::FieldListing list) {
    // The two ranges are the same limits in different units: whole units for the line's text,
    // 16.16 for the stored value. The angle's upper limit of 180 is therefore 180 * 65536 =
    // 11796480 when stored. The fixed_point flag below tells the descriptor that the two differ by
    // this factor.
    TokenField<CustomTileLine> f{name,   member, {double(least), double(most)}, {least * 65536.0, most * 65536.0},
                                 "%4.1f", list};
    f.fixed_point = true;
    return f;
}

// Built in a lambda so that the length check can be set after the field list while the descriptor
// itself stays const. The order of the fields is the order of the values in the token, so moving
// one changes the format.
const TokenDescriptor<CustomTileLine> kCustomTileLine = [] {
    TokenDescriptor<CustomTileLine> d{
        kCustomTileToken,
        "custom_tile",
        {
            // A record's negative source (one tile) is stored as it is.
            {"using", &CustomTileLine::using_, {0, 42}, {-128, 42}, "%d", Script::ShortValue(559, 0, 8)},
            {"red1 green1 blue1", &CustomTileLine::colour, Script::kAnyValue, FieldRange{0, 0x00FFFFFF}, "%d",
             Script::Pixel(414)},
            CustomTileShort("use_grout", &CustomTileLine::useGrout, 0, 1, Script::ShortValue(415, 0, 1)),
            CustomTileShort("blur_radius", &CustomTileLine::blurRadius, 1, 20, Script::ShortValue(416, 1, 20)),
            CustomTileShort("blur_passes", &CustomTileLine::blurPasses, 0, 5, Script::ShortValue(417, 0, 5)),
            CustomTileShort("thickness", &CustomTileLine::thickness, 1, 20, Script::ShortValue(418, 1, 20)),
            CustomTileShort("brick_width", &CustomTileLine::brickWidth, 2, 100, Script::ShortValue(419, 2, 100)),
            CustomTileShort("brick_height", &CustomTileLine::brickHeight, 2, 100, Script::ShortValue(420, 2, 100)),
            CustomTileFixed("angle", &CustomTileLine::angle, 0, 180,
                            Script::SliderFixed(55, 0, 180 * 65536, 65536, 1)),
            CustomTileFixed("scale", &CustomTileLine::scale, 1, 100,
                            Script::SliderFixed(231, 65536, 100 * 65536, 65536 / 10, 2)),
            CustomTileShort("threshold", &CustomTileLine::threshold, 1, 255, Script::ShortValue(297, 1, 255)),
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

// A stored 16.16 value to whole units, its half rounded up.
float CustomTileWhole(int32_t fixed) { return float((int64_t(fixed) + 32768) >> 16); }

bool PlayCustomTileLine(const CustomTileLine& line) {
    CustomTileEffectArguments args;
    // The low byte is enough because the stored range is -128 to 42: -1 is 0xFFFF as a short, 0xFF
    // after the mask and -1 again as int8_t.
    args.usingSource = int8_t(line.using_ & 0xFF);
    args.groutColour = line.colour;
    args.useGrout = line.useGrout != 0;
    args.blurRadius = float(line.blurRadius);
    args.blurPasses = float(line.blurPasses);
    args.groutThickness = float(line.thickness);
    args.brickWidth = float(line.brickWidth);
    args.brickHeight = float(line.brickHeight);
    // CustomTileWhole adds half a unit and shifts: 45.5 is stored as 2981888, plus 32768 is
    // 3014656, which shifts down to 46. It adds in 64 bits so that a value near the top of int32_t
    // does not overflow.
    args.angle = CustomTileWhole(line.angle);
    args.scale = CustomTileWhole(line.scale);
    args.threshold = float(line.threshold);
    // Without a document nothing changes and the playback goes on. A line
    // played is recorded again.
    EffectsManager* manager = EffectsManager::getInstance();
    // The effect is looked up and recorded only when scriptEffect reports success, so a line that
    // could not be played leaves no record.
    if (manager->scriptEffect(kCustomTileName, &args, kCustomTileToken))
        if (Effect* effect = manager->findEffect(kCustomTileName)) (void)effect->record(&args);
    return true;
}

} // namespace

// The reverse of PlayCustomTileLine: the effect's floats go through the whole-number getters,
// since the line has no place for fractions in these fields. A field added to the line has to be
// handled in both functions.
void rec_ct(const CustomTileEffectArguments& a) {
    CustomTileLine line;
    // Widening from the signed byte keeps a negative source negative, as the stored range of the
    // field allows.
    line.using_ = int16_t(a.usingSource);
    line.colour = a.groutColour;
    line.useGrout = int16_t(a.useGrout ? 1 : 0);
    line.blurRadius = int16_t(a.getBlurRadiusAsInt());
    line.blurPasses = int16_t(a.getBlurPassesAsInt());
    line.thickness = int16_t(a.getGroutThiknessAsInt());
    line.brickWidth = int16_t(a.getBrickWidthAsInt());
    line.brickHeight = int16_t(a.getBrickHeightAsInt());
    // Whole degrees and pixels, as the record reads them.
    line.angle = int32_t(a.angle) * 65536;
    // Angle and scale are written as whole units shifted up to 16.16. An angle of 45.9 is cut to
    // 45 and stored as 2949120; on playback, the rounding in CustomTileWhole gives exactly 45
    // again.
    line.scale = a.getScaleAsInt() * 65536;
    line.threshold = int16_t(a.getThresholdAsInt());
    Script::PutToken(kCustomTileLine, nullptr, line);
}

bool proc_custom_tile(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    // The descriptor does the reading, writing and listing for the request; PlayCustomTileLine is
    // passed along as the step that plays a line.
    return Script::HandleToken(kCustomTileLine, PlayCustomTileLine, request, channel, header, text, alternate);
}

// The handler is attached under this name, so the string has to match the one the vocabulary uses
// for the token.
void attach_custom_tile_script() { attach_script_handler("proc_custom_tile", proc_custom_tile); }

} // namespace Zantiq::Orvella::Effects
