// "spot_color smoothing ... red1 green1 blue1 red2 green2 blue2", declared with
// the descriptors; playback goes through the Serigraphy dialog's playback
// entry, outside the dialog.
#include "effects/surface/serigraphy_script.h"

#include <string>

#include "effects/line_fields.h"
#include "effects/surface/serigraphy_dialog.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Playback, recording and the printed text below share this one description, so a line is read
// with the same field order, ranges and formats it was written with.
const Script::TokenDescriptor<SerigraphyArguments>& SpotColorLine() {
    using Script::SliderFloat;
    using F = LineField<SerigraphyArguments>;
    // The smoothing goes under the name "edge", and the order of the rows is the order of the
    // values in a line. "%8.5f" rounds to five decimals in at least eight characters, so 1.5 is
    // written as 1.50000 with one leading space.
    static const Script::TokenDescriptor<SerigraphyArguments> line{
        kSpotColorToken,
        "spot_color",
        {F("edge", &SerigraphyArguments::smoothing, {0, 100}, "%8.5f")
             .listedAs(SliderFloat, 461, double(0.1f), 3),
         F("threshold", &SerigraphyArguments::threshold, {0, 3}, "%8.5f")
             .listedAs(SliderFloat, 463, double(0.001f), 0),
         F("dist_weighting", &SerigraphyArguments::distanceWeighting, {0, 1}, "%8.5f")
             .listedAs(SliderFloat, 469, double(0.01f), 0),
         F("hue_weighting", &SerigraphyArguments::hueWeighting, {0, 1}, "%8.5f")
             .listedAs(SliderFloat, 468, double(0.01f), 0),
         F("sat_weighting", &SerigraphyArguments::satWeighting, {0, 1}, "%8.5f")
             .listedAs(SliderFloat, 470, double(0.01f), 0),
         F("lum_weighting", &SerigraphyArguments::lumWeighting, {0, 1}, "%8.5f")
             .listedAs(SliderFloat, 471, double(0.01f), 0),
         {"red1 green1 blue1", &SerigraphyArguments::matchColor, Script::kAnyValue, Script::kAnyValue, "%d",
          Script::Pixel(481)},
         {"red2 green2 blue2", &SerigraphyArguments::fillColor, Script::kAnyValue, Script::kAnyValue, "%d",
          Script::Pixel(482)}},
        false,
        nullptr,
        Script::LengthCheck::kExact};
    return line;
}

// playRecord returns nothing, so the answer is true even when no layer was made, as without a
// document.
bool PlaySpotColor(const SerigraphyArguments& arguments) {
    SerigraphyDialog::playRecord(arguments);
    return true;
}

bool proc_spot_color(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(SpotColorLine(), PlaySpotColor, request, channel, header, text);
}

} // namespace

// create_spot_layer calls this only after the layer is in the document, so a stopped or failed
// separation leaves no line.
void rec_spot_color(const SerigraphyArguments& arguments) { Script::PutToken(SpotColorLine(), nullptr, arguments); }

// The line end stays on; create_spot_layer strips it before keeping the text as the layer's note.
std::string spot_color_line(const SerigraphyArguments& arguments) {
    return Script::TextLine(SpotColorLine(), arguments);
}

void attach_serigraphy_script() { attach_script_handler("proc_spot_color", proc_spot_color); }

} // namespace Zantiq::Orvella::Effects
