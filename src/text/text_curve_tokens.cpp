// The text_curve_change line: its header values and each piece's values
// declared once below (keyword, number format and script-list label, in
// stream order), from which the token, its lines of text, their reading, the
// script list and playback are made. The curve travels as host-order words;
// the text's own packed form is big-endian.
#include "text/text_curve_tokens.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "shapekernel/text_curve.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_tokens.h"

namespace Zantiq::Orvella::Text {

namespace {

namespace Script = Zantiq::Orvella::Script;

constexpr const char* kCurveKeyword = "text_curve_change";
constexpr const char* kPieceKeyword = "control_point_1";
// The alert of a recorded curve the text cannot take.
constexpr short kRefusedCurveAlert = 688;
// Header, centre, size, count, angle and centering.
constexpr uint32_t kCurveTokenFixed = 8 + 6 * 4;
constexpr uint32_t kCurveHeaderBytes = uint32_t(ShapeKernel::DTCurveTransformation::kPackedHeader);
constexpr uint32_t kCurvePieceBytes = uint32_t(ShapeKernel::DTCurveTransformation::kPackedPiece);
// The least above the most: the number readers take any value.
constexpr Script::FieldRange kCurveAnyNumber{1.0, 0.0};

uint32_t CurveTokenLength(int32_t count) { return kCurveTokenFixed + kCurvePieceBytes * uint32_t(count); }
int32_t CurvePackedSize(int32_t count) { return int32_t(kCurveHeaderBytes + kCurvePieceBytes * uint32_t(count)); }

// A real under its grouping word `group` (none: the word before's, or the
// line's own), and a whole number; the script list shows each.
template <class Record>
Script::TokenField<Record> CurveReal(const char* group, const char* name, float Record::*m, short label) {
    Script::TokenField<Record> f{name, m, kCurveAnyNumber, Script::kAnyValue, "%5.2f",
                                 Script::FloatValue(label, 1.0f, 0.0f)};
    f.group = group;
    return f;
}
template <class Record> Script::TokenField<Record> CurveWhole(const char* name, int32_t Record::*m, short label) {
    return {name, m, kCurveAnyNumber, Script::kAnyValue, "%d", Script::LongValue(label, 1, 0)};
}

// "text_curve_change origin x X y Y n_beziers N angle A centering C", then
// N lines " control_point_1 x . y . control_point_2 x . y . end_point x . y .
// bezier_type T". The token also holds the curve's packed size, which the
// line leaves out; a stored token's size and length must be its count's.
const Script::TokenDescriptor<CurveChange> kCurveLine = [] {
    using C = CurveChange;
    using P = CurvePieceValues;
    Script::TokenField<C> size = CurveWhole("size", &C::size, 51);
    size.unwritten = true;
    Script::TokenDescriptor<C> d{kTextCurveToken,
                                 kCurveKeyword,
                                 {CurveReal<C>("origin", "x", &C::x, 322), CurveReal<C>("origin", "y", &C::y, 323),
                                  size, CurveWhole("n_beziers", &C::count, 289),
                                  CurveReal<C>(nullptr, "angle", &C::angle, 251),
                                  CurveReal<C>(nullptr, "centering", &C::centering, 380)}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.accept = [](const C& c) { return (c.count >= 0 && c.count <= kMostCurvePieces) || script_parse_fail(kErrOutOfRange); };
    d.recorded = [](C& c) { c.size = CurvePackedSize(c.count); };
    d.holds = [](const C& c, uint32_t length) {
        return c.count >= 0 && c.count <= kMostCurvePieces && c.size == CurvePackedSize(c.count) &&
               length == CurveTokenLength(c.count);
    };
    Script::TokenDescriptor<P> piece{
        0,
        kPieceKeyword,
        {CurveReal<P>(nullptr, "x", &P::c1x, 345), CurveReal<P>(nullptr, "y", &P::c1y, 346),
         CurveReal<P>("control_point_2", "x", &P::c2x, 347), CurveReal<P>("control_point_2", "y", &P::c2y, 348),
         CurveReal<P>("end_point", "x", &P::endx, 331), CurveReal<P>("end_point", "y", &P::endy, 332),
         CurveWhole("bezier_type", &P::type, 299)}};
    d.repeated = Script::RepeatedLines(&C::pieces, &C::count, std::move(piece),
                                       {.counts = {0, double(kMostCurvePieces)}, .indent = " "});
    return d;
}();

void CurvePutBigEndian(std::string& out, uint32_t w) {
    const char b[4] = {char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
    out.append(b, 4);
}
void CurvePutBigEndian(std::string& out, float f) {
    uint32_t w = 0;
    std::memcpy(&w, &f, 4);
    CurvePutBigEndian(out, w);
}
uint32_t CurveWordAt(const std::string& in, size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(in.data() + at);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
float CurveFloatAt(const std::string& in, size_t at) {
    const uint32_t w = CurveWordAt(in, at);
    float f = 0;
    std::memcpy(&f, &w, 4);
    return f;
}

// The user is told why the recorded curve was refused and the script stops.
bool StopWithRefusedCurve(const char* problem) {
    TKvoStringUTF8 name, why, unset;
    name.FromUTF8(kCurveKeyword);
    why.FromUTF8(problem);
    unset.FromUTF8(CParamText::kPlaceholder);
    _ParamText(name, why, unset, unset);
    stop_alert(kRefusedCurveAlert);
    aborted = true;
    return false;
}

bool ReplayCurveToken(const CurveChange& c) {
    Picture::text_cruiser* layer = current_text_layer();
    if (layer == nullptr) return stop_without_text_layer(kCurveKeyword);
    CText& text = *layer->text;
    const char* problem = nullptr;
    if (!apply_text_curve(text, c, &problem)) return StopWithRefusedCurve(problem);
    // The bounds the text had are redrawn before the layer takes its new ones.
    text.RedrawFloater();
    if (text.ownerCanvas != nullptr) text.ownerCanvas->changes = true;
    return true;
}

} // namespace

CurveChange read_text_curve(const CText& text) {
    std::string packed(size_t(text.GetPackedCurveSize()), '\0');
    char* out = packed.data();
    text.PackCurveData(out);
    CurveChange c;
    Utility::Vector2D centre;
    text.GetCenter(centre);
    c.x = centre.x;
    c.y = centre.y;
    c.size = int32_t(packed.size());
    c.count = int32_t(CurveWordAt(packed, 0));
    c.angle = CurveFloatAt(packed, 4);
    c.centering = CurveFloatAt(packed, 8);
    for (size_t at = kCurveHeaderBytes; at + kCurvePieceBytes <= packed.size(); at += kCurvePieceBytes)
        c.pieces.push_back(CurvePieceValues{CurveFloatAt(packed, at), CurveFloatAt(packed, at + 4), CurveFloatAt(packed, at + 8),
                                            CurveFloatAt(packed, at + 12), CurveFloatAt(packed, at + 16),
                                            CurveFloatAt(packed, at + 20), int32_t(CurveWordAt(packed, at + 24))});
    return c;
}

bool apply_text_curve(CText& text, const CurveChange& c, const char** problem) {
    const auto refuse = [problem](const char* why) {
        if (problem) *problem = why;
        return false;
    };
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return refuse("places the text at a point that is not a number");
    if (c.pieces.size() != size_t(c.count)) return refuse("names more pieces than it holds");
    std::string packed;
    CurvePutBigEndian(packed, uint32_t(c.count));
    CurvePutBigEndian(packed, c.angle);
    CurvePutBigEndian(packed, c.centering);
    for (const CurvePieceValues& p : c.pieces) {
        for (float v : {p.c1x, p.c1y, p.c2x, p.c2y, p.endx, p.endy}) CurvePutBigEndian(packed, v);
        CurvePutBigEndian(packed, uint32_t(p.type));
    }
    const char* in = packed.data();
    // The curve reader refuses counts, points and angles it cannot use and
    // then leaves the text as it was.
    if (!text.curve.UnpackData(in, packed.size(), false, problem)) return false;
    text.SetCenter(Utility::Vector2D{c.x, c.y});
    text.TotalUpdate();
    return true;
}

void rec_text_curve_change(const CText& text) {
    const CurveChange c = read_text_curve(text);
    Script::PutToken(kCurveLine, nullptr, c, CurveTokenLength(c.count));
}

bool proc_text_curve_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kCurveLine, ReplayCurveToken, request, channel, header, text);
}

} // namespace Zantiq::Orvella::Text
