// The script lines of reference layers, declared once each: reading text,
// writing tokens and text, listing and playing them.
#include "layerops/reference_tokens.h"

#include <cmath>

#include "layerops/reference_layers.h"
#include "layerops/transform_line_fields.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

namespace S = Script;

// The values of a set_transform line: the transform and, in the token
// before it, the retain and interpolation words.
struct SetTransformLine : Picture::ref_trans {
    // Holds a yes or no: rec_set_transform writes 1 or 0, and PlaySetTransform takes any nonzero
    // value as yes.
    int16_t retain_mask = 0;
    int16_t interpolation = 0;
};

// The two words come first and the transform's numbers are appended after them, so number n of
// TransformNumberFields sits at index n + 2 of the field list.
S::TokenDescriptor<SetTransformLine> SetTransformDescriptor() {
    using L = SetTransformLine;
    // Interpolation is nearest (0) or bilinear (1); a reference renders
    // nothing for any other value, so none other is taken.
    S::TokenDescriptor<L> d{kSetTransformToken,
                            "set_transform",
                            {S::TokenField<L>{"retain_mask", &L::retain_mask, {0, 1}},
                             S::TokenField<L>{"interpolation", &L::interpolation, {0, 1}, {0, 1}}}};
    for (const S::TokenField<L>& number : TransformNumberFields<L>()) d.fields.push_back(number);
    // These indexes count the two leading words: 6 is the fifth transform number and 10 the ninth.
    // A field added or moved ahead of them shifts where the continuation keywords fall, so the
    // indexes have to move with it.
    d.fields[6].continued = "settransform2";
    d.fields[10].continued = "settransform3";
    d.length_check = S::LengthCheck::kExact;
    return d;
}
// Built once during static initialisation and shared by the recorder and the handler below, so the
// builder cannot depend on anything set up in main.
const auto kSetTransformLine = SetTransformDescriptor();

// The values of a set_duplicate_transform line.
struct DuplicateTransformLine {
    // rec_set_duplicate_transform fills this struct by position, so the member order matters:
    // slant stands before angle, and since both are doubles a swap would still compile. Offsets
    // are in pixels, scales in 16.16, slant and angle in degrees.
    double h_offset = 0, v_offset = 0;
    int32_t h_scale = 0x10000, v_scale = 0x10000;
    double slant = 0, angle = 0;
};

S::TokenDescriptor<DuplicateTransformLine> DuplicateTransformDescriptor() {
    using L = DuplicateTransformLine;
    // A scale is bounded twice, as the real number in the text (0.01 to 10) and as the 16.16 value
    // held in the struct: 0.01 * 65536 = 655.36, cut to 655, and 10 * 65536 = 0xA0000. A change to
    // one pair needs the matching change to the other, and to the bounds given to FixedValue.
    auto scale = [](const char* name, int32_t L::*member, short label) {
        S::TokenField<L> f{name,           member,  {0.01, 10},
                           {655, 0xA0000}, "%8.3f", S::FixedValue(label, 655, 0xA0000)};
        f.fixed_point = true;
        f.real_held = true;
        return f;
    };
    // Offsets and angles are held as the doubles the text shows, so their two ranges are equal,
    // unlike those of the scales.
    S::TokenDescriptor<L> d{
        kSetDuplicateTransformToken,
        "set_duplicate_transform",
        {S::TokenField<L>{"h_offset",
                          &L::h_offset,
                          {-32768, 32767},
                          {-32768, 32767},
                          "%4.2f",
                          S::DoubleValue(172, -32768, 32767)},
         S::TokenField<L>{"v_offset",
                          &L::v_offset,
                          {-32768, 32767},
                          {-32768, 32767},
                          "%4.2f",
                          S::DoubleValue(173, -32768, 32767)},
         scale("h_scale", &L::h_scale, 372), scale("v_scale", &L::v_scale, 373),
         S::TokenField<L>{
             "slant", &L::slant, {-90, 90}, {-90, 90}, "%4.2f", S::DoubleValue(371, -90, 90)},
         S::TokenField<L>{"angle",
                          &L::angle,
                          {-360, 360},
                          {-360, 360},
                          "%4.2f",
                          S::DoubleValue(264, -360, 360)}}};
    d.length_check = S::LengthCheck::kExact;
    return d;
}
const auto kDuplicateTransformLine = DuplicateTransformDescriptor();

// Neither line carries values, since both act on whatever layer is current when they are played.
const S::TokenDescriptor<S::NoValues> kFreeTransformLine =
                                          S::BareLine(kFreeTransformToken, "free_transform"),
                                      kCommitTransformLine =
                                          S::BareLine(kCommitTransformToken, "commit_transform");

// A turn in degrees as 16.16 radians, by way of 16.16 half turns.
int32_t DegreesToFixedRadians(double degrees) {
    // For example, 90 degrees gives 0.5 * 65536 + 0.5, cut to 32768 (half of a half turn), then
    // 32768 * 205888 / 65536 = 102944, about 1.5708 in 16.16. 205888 is pi in 16.16. The 360
    // degree limit of the line keeps both steps well inside 32 bits.
    const int32_t halfTurns = int32_t(std::trunc(degrees / 180.0 * 65536.0 + 0.5));
    return int32_t(std::trunc(double(halfTurns) * 205888.0 / 65536.0));
}

// The operation puts the free-transform token itself, so nothing is recorded here; calling
// rec_free_transform as well would record the line twice.
bool PlayFreeTransform() {
    (void)floater_to_reference(Picture::canvas::GetCanvasMainBuffer());
    // The operation's result is dropped: the line counts as played even when no layer was changed.
    return true;
}

bool PlayCommitTransform() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The canvas is tested here because its current item is read through it. As with free
    // transform, the operation records its own token.
    if (c != nullptr) (void)reference_to_floater(c, c->selected_cruiser);
    return true;
}

// The line's transform on the current reference layer, whose own source
// point is kept (the line carries none); recorded again either way.
bool PlaySetTransform(const SetTransformLine& line) {
    // Copies only the transform part of the line, so that the source point can be replaced while
    // the line itself stays const.
    Picture::ref_trans t = line;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The current item can be of another kind than a layer; the cast then gives null and the line
    // changes nothing.
    auto* l = c != nullptr && c->selected_cruiser != nullptr
                  ? dynamic_cast<Picture::layer*>(c->selected_cruiser)
                  : nullptr;
    if (l != nullptr && is_reference_with_source(l)) {
        t.source_x = l->reference_transform.source_x;
        t.source_y = l->reference_transform.source_y;
        (void)set_reference_transform(c, l, t, line.retain_mask != 0, line.interpolation);
    }
    // set_reference_transform leaves recording to its callers. The recorder zeroes the source
    // point, so the line comes out the same whether or not a layer took the transform.
    rec_set_transform(t, line.retain_mask != 0, line.interpolation);
    return true;
}

// Changes the one shared transform in place, for later duplications; no layer is touched and its
// source point stays as it was.
bool PlayDuplicateTransform(const DuplicateTransformLine& line) {
    Picture::ref_trans& t = duplicate_transform();
    // Rounds to 16.16: 1.5 becomes 98304.5, cut to 98304. The line's bounds keep the cast in
    // range, as 32767 * 65536 still fits 32 bits.
    t.dest_x = int32_t(std::trunc(line.h_offset * 65536.0 + 0.5));
    t.dest_y = int32_t(std::trunc(line.v_offset * 65536.0 + 0.5));
    standard_xform s;
    // The scales are already 16.16 and pass through unchanged; only the angles need converting.
    s.h_scale = line.h_scale;
    s.v_scale = line.v_scale;
    s.angle = DegreesToFixedRadians(line.angle);
    s.slant = DegreesToFixedRadians(line.slant);
    standard_xform_to_transform(s, t);
    // Records the values as they were read rather than working them back from the matrix, so
    // replaying a recording adds no rounding.
    rec_set_duplicate_transform(line.h_offset, line.v_offset, line.h_scale, line.v_scale,
                                line.slant, line.angle);
    return true;
}

} // namespace

void rec_free_transform() {
    S::PutToken(kFreeTransformLine, nullptr, S::NoValues{});
}
void rec_commit_transform() {
    S::PutToken(kCommitTransformLine, nullptr, S::NoValues{});
}

void rec_set_transform(const Picture::ref_trans& t, bool retain, int16_t interpolation) {
    SetTransformLine line;
    // Only 0 and 1 are within the range the descriptor gives this word.
    line.retain_mask = int16_t(retain ? 1 : 0);
    line.interpolation = interpolation;
    // Assigns just the base part, so the two words set above survive.
    static_cast<Picture::ref_trans&>(line) = t;
    line.source_x = line.source_y = 0; // recorded without its source point
    S::PutToken(kSetTransformLine, nullptr, line);
}

void rec_set_duplicate_transform(double h_offset, double v_offset, int32_t h_scale, int32_t v_scale,
                                 double slant, double angle) {
    S::PutToken(kDuplicateTransformLine, nullptr,
                DuplicateTransformLine{h_offset, v_offset, h_scale, v_scale, slant, angle});
}

// All four handlers pair a line's descriptor with its play function and leave the request to the
// shared script code; the trailing flag is not used.
bool proc_free_transform(short request, session_channel* channel, token_header* header, char** text,
                         bool) {
    return S::HandleBareToken(kFreeTransformLine, &PlayFreeTransform, request, channel, header,
                              text);
}
bool proc_commit_transform(short request, session_channel* channel, token_header* header,
                           char** text, bool) {
    return S::HandleBareToken(kCommitTransformLine, &PlayCommitTransform, request, channel, header,
                              text);
}
bool proc_set_transform(short request, session_channel* channel, token_header* header, char** text,
                        bool) {
    return S::HandleToken(kSetTransformLine, &PlaySetTransform, request, channel, header, text);
}
bool proc_set_duplicate_transform(short request, session_channel* channel, token_header* header,
                                  char** text, bool) {
    return S::HandleToken(kDuplicateTransformLine, &PlayDuplicateTransform, request, channel,
                          header, text);
}

// The names repeat the handler names in the script line rows of the header, so a renamed handler
// has to be changed in both places.
void attach_reference_token_handlers() {
    attach_script_handler("proc_free_transform", proc_free_transform);
    attach_script_handler("proc_commit_transform", proc_commit_transform);
    attach_script_handler("proc_set_transform", proc_set_transform);
    attach_script_handler("proc_set_duplicate_transform", proc_set_duplicate_transform);
}

} // namespace Zantiq::Orvella::LayerOps
