// The line "create_drop_shadow" (token 130): read, written, listed and played
// back as the shadow of the current layer with the line's settings.
#include <cstdint>

#include "layerops/drop_shadow.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// The ends of the real ranges as the stored floats hold them, so that a
// line held to an end is played back.
constexpr double kShadowTurn = double(6.2831855f);
constexpr double kThinnest = double(0.01f);

// The values of a "create_drop_shadow" token in its order.
struct DropShadowLine {
    int16_t dx = 5;
    int16_t dy = 7;
    int16_t collapse = 0;
    int16_t opacity = int16_t(uint16_t(40960));
    float radius = 10.0f;
    float angle = 2.0f;
    float thinness = 0.45f;
};

// An offset: a line's whole number of any size is held to 16 bits.
TokenField<DropShadowLine> ShadowOffsetField(const char* name, int16_t DropShadowLine::*member, short label) {
    TokenField<DropShadowLine> f{name, member, {-32767, 32767}, {-32767, 32767}, "%d", Script::ShortValue(label, 1, 0)};
    f.wide_number = true;
    return f;
}

// A line's numbers are held to their ranges; a stored token holding one
// outside them is refused before anything is made.
const TokenDescriptor<DropShadowLine> kDropShadowLine = [] {
    TokenField<DropShadowLine> opacity{"opacity", &DropShadowLine::opacity, {0, 1}, Script::kAnyValue, "%5.3f",
                                       Script::SliderUnsignedShort(262, 0, 65535, 16, 1)};
    opacity.unit_fraction = true;
    TokenDescriptor<DropShadowLine> d{
        kDropShadowToken,
        "create_drop_shadow",
        {
            ShadowOffsetField("dx", &DropShadowLine::dx, 259),
            ShadowOffsetField("dy", &DropShadowLine::dy, 260),
            {"collapse", &DropShadowLine::collapse, {0, 1}, Script::kAnyValue, "%d", Script::CheckBox(261)},
            opacity,
            {"radius", &DropShadowLine::radius, {0, kMostShadowRadius}, {0, kMostShadowRadius}, "%6.3f",
             Script::SliderFloat(263, 0, kMostShadowRadius, 0.5, 0)},
            {"angle", &DropShadowLine::angle, {0, kShadowTurn}, {0, kShadowTurn}, "%7.2f",
             Script::SliderFloat(264, 0, kShadowTurn, kShadowTurn / 360.0, 5)},
            {"thinness", &DropShadowLine::thinness, {kThinnest, 1}, {kThinnest, 1}, "%5.3f",
             Script::SliderFloat(265, kThinnest, 1, 0.01, 0)},
        }};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

DropShadowLine DropShadowLineOf(const DropShadowSettings& s) {
    return {s.x_offset, s.y_offset, int16_t(s.collapse ? 1 : 0), int16_t(s.opacity), s.radius, s.angle,
            s.thinness};
}

bool PlayDropShadowLine(const DropShadowLine& line) {
    DropShadowSettings& s = DropShadowSettings::current();
    s.x_offset = line.dx;
    s.y_offset = line.dy;
    s.collapse = line.collapse != 0;
    s.opacity = uint16_t(line.opacity);
    s.radius = line.radius;
    s.angle = line.angle;
    s.thinness = line.thinness;
    // Without a document or a current layer nothing changes and the playback
    // goes on; a shadow made records the line again.
    (void)create_drop_shadow_now();
    return true;
}

bool proc_create_drop_shadow(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate) {
    return Script::HandleToken(kDropShadowLine, PlayDropShadowLine, request, channel, header, text, alternate);
}

} // namespace

void rec_create_drop_shadow(const DropShadowSettings& s) { Script::PutToken(kDropShadowLine, nullptr, DropShadowLineOf(s)); }

void attach_drop_shadow_script() { attach_script_handler("proc_create_drop_shadow", proc_create_drop_shadow); }

} // namespace Zantiq::Orvella::LayerOps
