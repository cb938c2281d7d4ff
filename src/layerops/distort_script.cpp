// The line "distort": the layer rectangle, the oversampling word and the four
// corners, with the edges' midpoints on a second continuation line; what
// playback computes from them is stored in the token and never read back.
#include <cmath>
#include <cstdint>
#include <vector>

#include "layerops/distort_layer.h"
#include "picture/canvas.h"
#include "resample/layer_turns.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

namespace S = Script;

// The token's values in their order: an empty picture slot, the quad's 33
// values, four spare bytes, the rectangle and the oversampling flag.
struct DistortLine {
    int32_t picture0 = 0, picture1 = 0;
    double p0X = 0, p0Y = 0, p1X = 0, p1Y = 0, p2X = 0, p2Y = 0, p3X = 0, p3Y = 0;
    double p01X = 0, p01Y = 0, p12X = 0, p12Y = 0, p23X = 0, p23Y = 0, p30X = 0, p30Y = 0;
    // Computed at playback.
    double a = 0, d = 0, g = 0, b = 0, e = 0, h = 0, c = 0, f = 0, A11W = 0, A21H = 0, A31 = 0, A12W = 0, A22H = 0, A32 = 0, A13W = 0, A23H = 0, A33 = 0;
    int32_t spare = 0;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    int16_t oversampled = 0;
};

using DistortValue = double DistortLine::*;
const DistortValue kDistortValues[33] = {&DistortLine::p0X, &DistortLine::p0Y, &DistortLine::p1X, &DistortLine::p1Y, &DistortLine::p2X, &DistortLine::p2Y, &DistortLine::p3X, &DistortLine::p3Y, &DistortLine::p01X, &DistortLine::p01Y, &DistortLine::p12X, &DistortLine::p12Y, &DistortLine::p23X, &DistortLine::p23Y, &DistortLine::p30X, &DistortLine::p30Y, &DistortLine::a, &DistortLine::d, &DistortLine::g, &DistortLine::b, &DistortLine::e, &DistortLine::h, &DistortLine::c, &DistortLine::f, &DistortLine::A11W, &DistortLine::A21H, &DistortLine::A31, &DistortLine::A12W, &DistortLine::A22H, &DistortLine::A32, &DistortLine::A13W, &DistortLine::A23H, &DistortLine::A33};

DistortQuad DistortQuadOf(const DistortLine& l) {
    DistortQuad q;
    double* into[33] = {};
    for (int i = 0; i < 8; ++i) into[i] = &q.corner[i];
    for (int i = 0; i < 8; ++i) into[8 + i] = &q.mid[i];
    double* coefficients[8] = {&q.a, &q.d, &q.g, &q.b, &q.e, &q.h, &q.c, &q.f};
    for (int i = 0; i < 8; ++i) into[16 + i] = coefficients[i];
    for (int i = 0; i < 9; ++i) into[24 + i] = &q.adj[i];
    for (int i = 0; i < 33; ++i) *into[i] = l.*kDistortValues[i];
    return q;
}

DistortLine DistortLineOf(const DistortQuad& q) {
    DistortLine l;
    const double coefficients[8] = {q.a, q.d, q.g, q.b, q.e, q.h, q.c, q.f};
    for (int i = 0; i < 8; ++i) l.*kDistortValues[i] = q.corner[i];
    for (int i = 0; i < 8; ++i) l.*kDistortValues[8 + i] = q.mid[i];
    for (int i = 0; i < 8; ++i) l.*kDistortValues[16 + i] = coefficients[i];
    for (int i = 0; i < 9; ++i) l.*kDistortValues[24 + i] = q.adj[i];
    return l;
}

const char* const kDistortNames[16] = {"p0X", "p0Y", "p1X", "p1Y", "p2X", "p2Y", "p3X", "p3Y", "p01X", "p01Y", "p12X", "p12Y", "p23X", "p23Y", "p30X", "p30Y"};

S::TokenField<DistortLine> DistortUnwritten(S::TokenField<DistortLine> f) {
    f.unwritten = true;
    return f;
}

S::TokenDescriptor<DistortLine> DistortDescriptor() {
    using L = DistortLine;
    // Rectangle sides are held within the 16-bit document reach; a corner
    // must lie within it too (its 16.16 extent is taken), so a line or a
    // token with one outside is refused. The midpoints are recomputed.
    const S::FieldRange side{-32767, 32767};
    std::vector<S::TokenField<L>> fields;
    fields.push_back(DistortUnwritten({"picture", &L::picture0}));
    fields.push_back(DistortUnwritten({"picture", &L::picture1}));
    for (int i = 0; i < 16; ++i) {
        S::TokenField<L> f{kDistortNames[i], kDistortValues[i], S::kAnyValue, S::kAnyValue, "%8.3f"};
        if (i < 8) {
            f.text = side;
            f.stored = side;
            f.refuses_outside = true;
            f.list = S::DoubleValue(short(74 + i), -32767, 32767);
        }
        fields.push_back(f);
    }
    for (int i = 16; i < 33; ++i) fields.push_back(DistortUnwritten({"quad", kDistortValues[i]}));
    fields.push_back(DistortUnwritten({"spare", &L::spare}));
    fields.push_back({"top", &L::top, side, side, "%d", S::ShortValue(82, -32767, 32767)});
    fields.push_back({"left", &L::left, side, side, "%d", S::ShortValue(83, -32767, 32767)});
    fields.push_back({"bottom", &L::bottom, side, side, "%d", S::ShortValue(84, -32767, 32767)});
    fields.push_back({"right", &L::right, side, side, "%d", S::ShortValue(85, -32767, 32767)});
    S::TokenField<L> flag{"oversampled", &L::oversampled, {0, 1}, {0, 1}};
    flag.flag_word = true;
    flag.list = S::CheckBox(86);
    flag.optional = true;
    fields.push_back(flag);
    for (size_t i = 36; i < 40; ++i) fields[i].holds_stored = true;
    fields[2].continued = "quad1";
    fields[10].continued = "quad2";
    S::TokenDescriptor<L> d{kDistortToken, "distort", std::move(fields)};
    d.text_order = {36, 37, 38, 39, 40};
    for (uint8_t i = 0; i < 36; ++i) d.text_order.push_back(i);
    d.length_check = S::LengthCheck::kExact;
    return d;
}
const auto kDistortLine = DistortDescriptor();

// The line's corners on the current layer: moved by where its rectangle
// lies against the layer (in single precision, as recorded), recorded with
// the layer's bounds and the transform as computed, then distorted.
bool PlayDistort(const DistortLine& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* current = c != nullptr ? c->selected_cruiser : nullptr;
    if (current == nullptr || (current->kind != Picture::kCruiserImage && !Resample::shapes_only(current))) return true;
    DistortQuad q = DistortQuadOf(line);
    const float dx = float(line.left - current->bounds.left);
    const float dy = float(line.top - current->bounds.top);
    for (int i = 0; i < 4; ++i) {
        q.corner[2 * i] = double(float(q.corner[2 * i]) + dx);
        q.corner[2 * i + 1] = double(float(q.corner[2 * i + 1]) + dy);
    }
    const Rect& b = current->bounds;
    if (!compute_distort_coefficients(q, b.right - b.left, b.bottom - b.top)) return false;
    compute_distort_midpoints(q);
    DistortLine recorded = DistortLineOf(q);
    recorded.top = b.top;
    recorded.left = b.left;
    recorded.bottom = b.bottom;
    recorded.right = b.right;
    recorded.oversampled = line.oversampled != 0 ? 1 : 0;
    if (perform_distort(c, q, line.oversampled != 0)) S::PutToken(kDistortLine, nullptr, recorded);
    return true;
}

} // namespace

bool proc_distort(short request, session_channel* channel, token_header* header, char** text, bool) {
    return S::HandleToken(kDistortLine, &PlayDistort, request, channel, header, text);
}

void attach_distort_script() {
    attach_script_handler("proc_distort", proc_distort);
}

} // namespace Zantiq::Orvella::LayerOps
