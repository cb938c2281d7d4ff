// The line "custom_tile" (token 276): read, written, listed and played through
// the Custom Tile effect.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "effects/esoterica/custom_tile_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::FieldRange;
using Script::TokenDescriptor;
using Script::TokenField;

using A = CustomTileEffectArguments;

// A size the token holds as a 16-bit whole number, truncated toward zero.
int16_t CustomTileShortOf(float v) { return int16_t(A::Truncated(v)); }
float CustomTileSize(int16_t v) { return float(v); }

// An angle or scale the token holds in 16.16, its half rounded away from zero.
int32_t CustomTileFixedOf(float v) {
    const double f = std::round(double(v) * 65536.0);
    return f >= 2147483647.0 ? INT32_MAX : f <= -2147483648.0 ? INT32_MIN : int32_t(f);
}
float CustomTileReal(int32_t v) { return float(double(v) / 65536.0); }

// A whole number whose line value is held to `range` and whose stored value
// outside it refuses the token; a size kept as a float.
template <class Member>
TokenField<A> CustomTileShort(const char* name, Member A::*member, short least, short most,
                              Script::FieldListing list) {
    TokenField<A> f{name, member, {double(least), double(most)}, {double(least), double(most)}, "%d", list};
    if constexpr (std::is_same_v<Member, float>)
        f.held = Script::HeldAs<float, int16_t, CustomTileShortOf, CustomTileSize>();
    return f;
}

TokenField<A> CustomTileFixed(const char* name, float A::*member, int least, int most, Script::FieldListing list) {
    TokenField<A> f{name, member, {double(least), double(most)}, {least * 65536.0, most * 65536.0}, "%4.1f", list};
    f.fixed_point = true;
    f.held = Script::HeldAs<float, int32_t, CustomTileFixedOf, CustomTileReal>();
    return f;
}

const TokenDescriptor<A> kCustomTileLine = [] {
    TokenDescriptor<A> d{
        kCustomTileToken,
        "custom_tile",
        {
            // A record's negative source (one tile) is stored as it is.
            {"using", &A::usingSource, {0, 42}, {-128, 42}, "%d", Script::ShortValue(559, 0, 8)},
            {"red1 green1 blue1", &A::groutColour, Script::kAnyValue, FieldRange{0, 0x00FFFFFF}, "%d",
             Script::Pixel(414)},
            CustomTileShort("use_grout", &A::useGrout, 0, 1, Script::ShortValue(415, 0, 1)),
            CustomTileShort("blur_radius", &A::blurRadius, 1, 20, Script::ShortValue(416, 1, 20)),
            CustomTileShort("blur_passes", &A::blurPasses, 0, 5, Script::ShortValue(417, 0, 5)),
            CustomTileShort("thickness", &A::groutThickness, 1, 20, Script::ShortValue(418, 1, 20)),
            CustomTileShort("brick_width", &A::brickWidth, 2, 100, Script::ShortValue(419, 2, 100)),
            CustomTileShort("brick_height", &A::brickHeight, 2, 100, Script::ShortValue(420, 2, 100)),
            CustomTileFixed("angle", &A::angle, 0, 180, Script::SliderFixed(55, 0, 180 * 65536, 65536, 1)),
            CustomTileFixed("scale", &A::scale, 1, 100, Script::SliderFixed(231, 65536, 100 * 65536, 65536 / 10, 2)),
            CustomTileShort("threshold", &A::threshold, 1, 255, Script::ShortValue(297, 1, 255)),
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

// A value to whole units, its half rounded up.
float CustomTileWhole(float v) { return float(std::floor(double(v) + 0.5)); }

bool PlayCustomTileLine(A& args) {
    // A line's angle and scale run in whole units.
    args.angle = CustomTileWhole(args.angle);
    args.scale = CustomTileWhole(args.scale);
    // Without a document nothing changes and the playback goes on. A line
    // played is recorded again.
    EffectsManager* manager = EffectsManager::getInstance();
    if (manager->scriptEffect(kCustomTileName, &args, kCustomTileToken))
        if (Effect* effect = manager->findEffect(kCustomTileName)) (void)effect->record(&args);
    return true;
}

} // namespace

void rec_ct(const CustomTileEffectArguments& a) {
    // Whole degrees and pixels, as the record reads them.
    CustomTileEffectArguments whole = a;
    whole.angle = float(A::Truncated(a.angle));
    whole.scale = float(a.getScaleAsInt());
    Script::PutToken(kCustomTileLine, nullptr, whole);
}

bool proc_custom_tile(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleTokenTaking(kCustomTileLine, PlayCustomTileLine, request, channel, header, text, alternate);
}

void attach_custom_tile_script() { attach_script_handler("proc_custom_tile", proc_custom_tile); }

} // namespace Zantiq::Orvella::Effects
