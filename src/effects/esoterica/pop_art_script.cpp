// The line "pop_art" (token 275): declared once over its values, read,
// written and listed from the declaration, played through the Pop Art Fill
// effect's door and recorded again when the effect ran.
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/image_effect_scripts.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::FieldRange;
using Script::kAnyValue;
using Script::Pixel;
using Script::ShortValue;
using Script::SliderFloat;

constexpr FieldRange kPopArtColourWord{0, 0xFFFFFF};

const Script::TokenDescriptor<PopArtValues> kPopArtLine{
    kPopArtFillToken,
    "pop_art",
    {{"using", &PopArtValues::using_, {0, 3}, {0, 3}, "%d", ShortValue(519, 0, 3)},
     {"scale", &PopArtValues::scale, {0.25, 2}, {0.25, 2}, "%4.1f", SliderFloat(231, 0.25, 2, double(0.01f), 0)},
     {"red1 green1 blue1", &PopArtValues::first_colour, kAnyValue, kPopArtColourWord, "%d", Pixel(410)},
     {"red2 green2 blue2", &PopArtValues::second_colour, kAnyValue, kPopArtColourWord, "%d", Pixel(178)},
     // Any value but 0 is inverted.
     {"inverted", &PopArtValues::inverted, {0, 1}, kAnyValue, "%d", ShortValue(319, 0, 1)},
     {"contrast", &PopArtValues::contrast, {0, 4}, {0, 4}, "%4.1f", SliderFloat(182, 0, 4, double(0.01f), 0)}},
    false,
    nullptr,
    Script::LengthCheck::kExact};

bool PlayPopArt(const PopArtValues& played) {
    PopArtValues v = played;
    // A stored token's switch of any value but 0 plays, and records again, as 1.
    v.inverted = v.inverted != 0 ? 1 : 0;
    return played_effect_answer(PopArtScript::get().play(v), "pop_art", v, &rec_pop_art_line);
}

} // namespace

const Script::TokenDescriptor<PopArtValues>& pop_art_line() { return kPopArtLine; }

void rec_pop_art_line(const PopArtValues& values) { Script::PutToken(kPopArtLine, nullptr, values); }

bool proc_pop_art(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kPopArtLine, PlayPopArt, request, channel, header, text);
}

} // namespace Zantiq::Orvella::Effects
