// The "symmetry" script line, declared with the script descriptors.
#include "transform/symmetry_script.h"

#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace Zantiq::Orvella::Transform {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

constexpr short kSymmetryToken = kSymmetryScriptLine.token;

// The line's values in the token's order. The defaults are what a line
// leaves out: the planes in kaleidoscope mode, the segments in mirror mode.
struct SymmetryLine {
    int16_t mode = Picture::CSymmetryData::defaultPaintingMode;
    int16_t painting = 0;
    double rotation = 0.0; // degrees
    int16_t vertical = Picture::CSymmetryData::defaultVerticalPlane ? 1 : 0;
    int16_t horizontal = Picture::CSymmetryData::defaultHorizontalPlane ? 1 : 0;
    int32_t segments = Picture::CSymmetryData::defaultSegmentNumber;
    double centre_x = 0.0;
    double centre_y = 0.0;
};

constexpr const char* kSymmetryModeWords[] = {"Mirror", "Kaleidoscope"};
constexpr const char* kSymmetryOnWords[] = {"Off", "On"};
constexpr double kSymmetryMostCentre = 100000.0;

// A word field of the line: `words` for 0 and 1; a stored value outside
// 0 and 1 refuses the token when `strict`, else any other value reads as 1.
TokenField<SymmetryLine> SymmetryWord(const char* name, int16_t SymmetryLine::*member, const char* const* words,
                                      short label, bool strict) {
    TokenField<SymmetryLine> f{name, member, {0, 1}, strict ? Script::FieldRange{0, 1} : Script::kAnyValue,
                               "%d", Script::ShortValue(label, 0, 1)};
    f.check_word = true;
    f.words = words;
    return f;
}

TokenField<SymmetryLine> SymmetryNumber(const char* name, double SymmetryLine::*member, double most, short label) {
    TokenField<SymmetryLine> f{name, member, {0, most}, {0, most}, "%f", Script::DoubleValue(label, 0, most)};
    f.holds_stored = true;
    return f;
}

const TokenDescriptor<SymmetryLine> kSymmetryLine = [] {
    TokenDescriptor<SymmetryLine> d{kSymmetryToken, "symmetry", {}};
    d.fields.push_back(SymmetryWord("painting mode", &SymmetryLine::mode, kSymmetryModeWords, 510, true));
    d.fields.push_back(SymmetryWord("symmetrical painting", &SymmetryLine::painting, kSymmetryOnWords, 511, false));
    d.fields.push_back(SymmetryNumber("rotation", &SymmetryLine::rotation, 360.0, 512));
    TokenField<SymmetryLine> vertical = SymmetryWord("vertical plane", &SymmetryLine::vertical, kSymmetryOnWords, 513, false);
    TokenField<SymmetryLine> horizontal =
        SymmetryWord("horizontal plane", &SymmetryLine::horizontal, kSymmetryOnWords, 514, false);
    vertical.when_field = horizontal.when_field = 0;
    vertical.when_value = horizontal.when_value = 0;
    d.fields.push_back(vertical);
    d.fields.push_back(horizontal);
    // The plane table holds 12 planes: a line's and a stored token's number
    // of segments are both held to 0 to 12.
    TokenField<SymmetryLine> segments{"number of segments", &SymmetryLine::segments, {0, Picture::CSymmetryData::kMostPlanes},
                                      {0, Picture::CSymmetryData::kMostPlanes}, "%d",
                                      Script::LongValue(515, 0, Picture::CSymmetryData::kMostPlanes)};
    segments.holds_stored = true;
    segments.when_field = 0;
    segments.when_value = 1;
    d.fields.push_back(segments);
    d.fields.push_back(SymmetryNumber("center X", &SymmetryLine::centre_x, kSymmetryMostCentre, 516));
    d.fields.push_back(SymmetryNumber("center Y", &SymmetryLine::centre_y, kSymmetryMostCentre, 517));
    // The line reads the mode and the switch, the planes or the segments,
    // then the rotation and the centre.
    d.text_order = {0, 1, 3, 4, 5, 2, 6, 7};
    d.length_check = Script::LengthCheck::kExact;
    d.lists_read = true;
    return d;
}();

// Sets the current document's symmetry as the line gives it; the planes are
// hidden while the script plays. Without a document nothing changes.
bool PlaySymmetry(const SymmetryLine& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return true;
    Picture::CSymmetryData& s = c->symmetry;
    if (line.mode == 0 || line.mode == 1) s.paintingMode = int8_t(line.mode);
    s.symmetricalPainting = line.painting != 0;
    s.angleOffset = line.rotation / 360.0 * 2.0 * std::numbers::pi;
    s.verticalPlane = line.vertical != 0;
    s.horizontalPlane = line.horizontal != 0;
    s.segmentNumber = line.segments;
    s.UpdatePlanes();
    s.centre_h = line.centre_x;
    s.centre_v = line.centre_y;
    s.planesVisibility = false;
    return true;
}

} // namespace

void rec_symmetry(const Picture::CSymmetryData& data) {
    SymmetryLine line;
    line.mode = int16_t(data.paintingMode);
    line.painting = data.symmetricalPainting ? 1 : 0;
    line.rotation = data.angleOffset * 180.0 / std::numbers::pi;
    line.vertical = data.verticalPlane ? 1 : 0;
    line.horizontal = data.horizontalPlane ? 1 : 0;
    line.segments = data.segmentNumber;
    line.centre_x = data.centre_h;
    line.centre_y = data.centre_v;
    Script::PutToken(kSymmetryLine, nullptr, line);
}

bool proc_symmetry(short request, session_channel* channel, token_header* header, char** text, bool flag) {
    return Script::HandleToken(kSymmetryLine, PlaySymmetry, request, channel, header, text, flag);
}

void AttachSymmetryScript() { attach_script_handler("proc_symmetry", proc_symmetry); }

} // namespace Zantiq::Orvella::Transform
