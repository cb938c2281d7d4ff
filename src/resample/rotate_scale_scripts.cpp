// The "rotate", "canvas_rotate" and "scale_selection" script lines, declared
// once: read, written, listed and played through their descriptors, and the
// recorders the operations record themselves with.
#include "resample/rotate_scale_scripts.h"

#include "resample/rotate_document.h"
#include "resample/scale_selection.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Resample {

namespace {

namespace Script = Zantiq::Orvella::Script;

struct AngleLine {
    float degrees = 0.0f;
};

struct ScaleLine {
    float x_percent = 100.0f;
    float y_percent = 100.0f;
};

// A line's angle beyond a whole turn is held to it; a stored token's is
// refused, as is one that is not a number.
Script::TokenDescriptor<AngleLine> AngleDescriptor(short token, const char* keyword) {
    Script::TokenDescriptor<AngleLine> d{
        token,
        keyword,
        {{"", &AngleLine::degrees, {-kMostTurnDegrees, kMostTurnDegrees}, {-kMostTurnDegrees, kMostTurnDegrees},
          "%6.2f", Script::SliderFloat(251, 1.0, 0.0, 0.0017453292, 5)}}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

const Script::TokenDescriptor<AngleLine> kRotateLine = AngleDescriptor(kRotateSelectionToken, "rotate");
const Script::TokenDescriptor<AngleLine> kCanvasRotateLine = AngleDescriptor(kRotateCanvasLineToken, "canvas_rotate");

const Script::TokenDescriptor<ScaleLine> kScaleLine = [] {
    // The token keeps a float: the least factor as the float it becomes.
    const Script::FieldRange factors{kLeastScalePercent, kMostScalePercent};
    const Script::FieldRange stored{double(float(kLeastScalePercent)), kMostScalePercent};
    Script::TokenDescriptor<ScaleLine> d{
        kScaleSelectionToken,
        "scale_selection",
        {{"xfactor", &ScaleLine::x_percent, factors, stored, "%7.2f",
          Script::SliderFloat(252, 0.01, 1000, 0.01, 0)},
         {"yfactor", &ScaleLine::y_percent, factors, stored, "%7.2f",
          Script::SliderFloat(253, 0.01, 1000, 0.01, 0)}}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}();

// The operations record their own lines as they run.
bool PlayRotate(const AngleLine& l) {
    rotate_selection(l.degrees);
    return true;
}

bool PlayCanvasRotate(const AngleLine& l) {
    (void)do_rotate_document(l.degrees, true);
    return true;
}

bool PlayScale(const ScaleLine& l) {
    scale_selection(l.x_percent, l.y_percent);
    return true;
}

} // namespace

bool proc_rotate(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kRotateLine, PlayRotate, request, channel, header, text);
}

bool proc_canvas_rotate(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kCanvasRotateLine, PlayCanvasRotate, request, channel, header, text);
}

bool proc_scale_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kScaleLine, PlayScale, request, channel, header, text);
}

void record_rotation_line(short token, double degrees) {
    const auto& line = token == kRotateSelectionToken ? kRotateLine : kCanvasRotateLine;
    Script::PutToken(line, nullptr, AngleLine{float(degrees)});
}

void record_scale_line(double x_percent, double y_percent) {
    Script::PutToken(kScaleLine, nullptr, ScaleLine{float(x_percent), float(y_percent)});
}

void attach_rotate_script_handlers() {
    attach_script_handler("proc_rotate", proc_rotate);
    attach_script_handler("proc_canvas_rotate", proc_canvas_rotate);
    attach_script_handler("proc_scale_selection", proc_scale_selection);
}

} // namespace Zantiq::Orvella::Resample
