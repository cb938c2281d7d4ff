// The line "place_elements" (token 261): the settings and the byte count
// declared with the descriptors, then the elements painted as "hex_data"
// continuation lines, so that playback paints exactly those elements again
// without a new layout.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/esoterica/place_elements_effect.h"
#include "effects/line_fields.h"
#include "imaging/sphere_elements.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_parsers.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;

// The values before the elements' bytes, in the token's order.
struct PlaceElementsLine {
    int16_t iterations = 100;
    int16_t points = 53;
    int16_t levels = 2;
    double radiusFraction = 1.0;
    double oversizing = 2.5;
    double ambient = 0.7;
    int16_t dotPower = 3;
    int16_t displayIterations = 0;
    int16_t delayTime = 1;
    int16_t cullInteriors = 1;
    int32_t size = 0;
};

constexpr int32_t kMostPlaceElementsBytes = 100000000;
constexpr uint32_t kPlaceElementsTokenHead = 62;
// Bytes are written and read in pieces a short counts.
constexpr int32_t kPlaceElementsPiece = 32000;
// The text line keeps two runs of ten tabs between its groups of values.
constexpr const char* kPlaceElementsTabs = " \t\t\t\t\t\t\t\t\t\t";

const TokenDescriptor<PlaceElementsLine> kPlaceElementsLine = [] {
    using L = PlaceElementsLine;
    using F = LineField<L>;
    TokenDescriptor<L> d{
        kPlaceElementsToken,
        "place_elements",
        {
            F("niterations", &L::iterations, {0, 1000}, "%d").listedAs(Script::SliderShort, 392, 0),
            F("npoints", &L::points, {4, 1000}, "%d").listedAs(Script::SliderShort, 393, 0),
            F("nlevels", &L::levels, {1, 3}, "%d").listedAs(Script::SliderShort, 394, 0),
            F("radius_fraction", &L::radiusFraction, {0, 2}, "%8.5f")
                .listedAs(Script::SliderDouble, 395, 0.01, 2),
            F("win_oversizing", &L::oversizing, {0, 10}, "%8.5f")
                .listedAs(Script::SliderDouble, 396, 0.01, 2),
            F("ambient_amt", &L::ambient, {0, 2}, "%8.5f")
                .listedAs(Script::SliderDouble, 397, 0.01, 2),
            F("dot_power", &L::dotPower, {0, 10}, "%d").listedAs(Script::SliderShort, 398, 0),
            F("display_iterations", &L::displayIterations, {0, 1}, "%d")
                .listedAs(Script::CheckBox(399)),
            F("delay_time", &L::delayTime, {0, 30}, "%d").listedAs(Script::SliderShort, 400, 0),
            F("cull_interiors", &L::cullInteriors, {0, 1}, "%d").listedAs(Script::CheckBox(401)),
            F("size", &L::size, {0, kMostPlaceElementsBytes}, "%d"),
        }};
    d.length_check = Script::LengthCheck::kAtLeast;
    return d;
}();

PlaceElementsLine LineOf(const Imaging::SphereElementSettings& s, int32_t size) {
    PlaceElementsLine line;
    line.iterations = s.iterations;
    line.points = s.points;
    line.levels = s.levels;
    line.radiusFraction = double(s.radiusFraction);
    line.oversizing = double(s.oversizing);
    line.ambient = double(s.ambient);
    line.dotPower = s.dotPower;
    line.displayIterations = 0;
    line.delayTime = 1;
    line.cullInteriors = s.cullInteriors != 0 ? 1 : 0;
    line.size = size;
    return line;
}

Imaging::SphereElementSettings SettingsOf(const PlaceElementsLine& line) {
    Imaging::SphereElementSettings s;
    s.iterations = line.iterations;
    s.points = line.points;
    s.levels = line.levels;
    s.radiusFraction = float(line.radiusFraction);
    s.oversizing = float(line.oversizing);
    s.ambient = float(line.ambient);
    s.dotPower = line.dotPower;
    s.cullInteriors = line.cullInteriors;
    return s;
}

void PutPlaceElementsBytes(session_channel* channel, const PlaceElementsLine& line, const std::string& bytes) {
    Script::PutToken(kPlaceElementsLine, channel, line, kPlaceElementsTokenHead + uint32_t(bytes.size()));
    for (size_t at = 0; at < bytes.size(); at += size_t(kPlaceElementsPiece)) {
        const size_t piece = std::min(bytes.size() - at, size_t(kPlaceElementsPiece));
        token_put_to(channel, bytes.data() + at, short(piece), 0);
    }
}

// The values and the bytes of a stored token; false when the token is not
// whole, a value lies outside its range or the byte count disagrees with the
// token's length.
bool ReadPlaceElementsToken(session_channel* channel, const token_header* header, PlaceElementsLine& line,
                            std::string& bytes) {
    if (channel == nullptr || header == nullptr || !Script::ReadToken(kPlaceElementsLine, channel, header, line))
        return false;
    if (line.size < 0 || header->length != kPlaceElementsTokenHead + uint32_t(line.size)) return false;
    // Read piece by piece, so a count larger than the data holds no memory.
    char piece[kPlaceElementsPiece];
    for (int32_t left = line.size; left > 0;) {
        const int32_t n = std::min(left, kPlaceElementsPiece);
        if (session_get_bytes(channel, piece, short(n), 0) != 0) return false;
        bytes.append(piece, size_t(n));
        left -= n;
    }
    return true;
}

bool ParsePlaceElementsLine(session_channel* channel, char** text) {
    PlaceElementsLine line;
    if (!Script::ParseLine(kPlaceElementsLine, text, line)) return false;
    std::string bytes;
    if (line.size > 0 && (!parse_hex_lines(bytes, size_t(line.size)) || bytes.size() != size_t(line.size)))
        return false;
    // An element that could not be painted refuses the line as read.
    for (const Imaging::SphereElement& e : Imaging::sphere_elements_from_bytes(bytes))
        if (!Imaging::sphere_element_valid(e)) return script_parse_fail(kErrOutOfRange);
    if (channel) PutPlaceElementsBytes(channel, line, bytes);
    return true;
}

// The line's text with its two runs of tabs before "radius_fraction" and
// "display_iterations".
std::string PlaceElementsText(const PlaceElementsLine& line) {
    std::string text = Script::TextLine(kPlaceElementsLine, line);
    for (const char* word : {" radius_fraction ", " display_iterations "}) {
        const size_t at = text.find(word);
        if (at != std::string::npos) text.insert(at, kPlaceElementsTabs);
    }
    return text;
}

// The settings become the ones the dialog opens with; the elements are
// painted and recorded again. Elements that cannot be painted refuse the
// whole token before any work.
bool PlayPlaceElementsToken(const PlaceElementsLine& line, const std::string& bytes, const playback_state* state) {
    if (!Utility::TileMemoryPrep((unsigned long long)(bytes.size()))) return false;
    std::vector<Imaging::SphereElement> elements = Imaging::sphere_elements_from_bytes(bytes);
    for (const Imaging::SphereElement& e : elements)
        if (!Imaging::sphere_element_valid(e)) return false;
    const Imaging::SphereElementSettings settings = SettingsOf(line);
    place_elements_memory().settings = settings;
    // Without a document nothing changes and the playback goes on.
    // The elements are dabs of the brush the playback hands the line.
    (void)play_place_elements(settings, std::move(elements), state != nullptr ? state->brush : nullptr);
    return true;
}

bool NoPlaceElementsPlay(const PlaceElementsLine&) { return true; }

} // namespace

void put_place_elements_token(session_channel* channel, const Imaging::SphereElementSettings& settings,
                              const std::vector<Imaging::SphereElement>& elements) {
    const std::string bytes = Imaging::sphere_element_bytes(elements);
    PutPlaceElementsBytes(channel, LineOf(settings, int32_t(bytes.size())), bytes);
}

bool proc_place_elements(short request, session_channel* channel, token_header* header, char** text,
                         bool alternate) {
    if (request == kRequestParse) return ParsePlaceElementsLine(channel, text);
    if (request != kRequestWrite && request != kRequestReplay)
        return Script::HandleToken(kPlaceElementsLine, NoPlaceElementsPlay, request, channel, header, text,
                                   alternate);
    PlaceElementsLine line;
    std::string bytes;
    if (!ReadPlaceElementsToken(channel, header, line, bytes)) return false;
    // A replay is handed the player's state in place of the text.
    if (request == kRequestReplay)
        return PlayPlaceElementsToken(line, bytes,
                                      text != nullptr ? reinterpret_cast<const playback_state*>(*text) : nullptr);
    script_output(PlaceElementsText(line).c_str());
    if (!bytes.empty()) output_hex_lines(bytes);
    return true;
}

} // namespace Zantiq::Orvella::Effects
