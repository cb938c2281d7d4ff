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

namespace text_layers {

namespace {

namespace Script = Zantiq::Orvella::Script;

constexpr const char* kCurveKeyword = "text_curve_change";
constexpr const char* kPieceKeyword = "control_point_1";
// The alert of a recorded curve the text cannot take.
constexpr short kRefusedCurveAlert = 688;
// Header, centre, size, count, angle and centering.
constexpr uint32_t kCurveTokenFixed = 8 + 6 * 4;
constexpr uint32_t kCurveHeaderBytes = uint32_t(DTCurveTransformation::kPackedHeader);
constexpr uint32_t kCurvePieceBytes = uint32_t(DTCurveTransformation::kPackedPiece);
// The least above the most: the number readers take any value.
constexpr Script::FieldRange kCurveAnyNumber{1.0, 0.0};

// One value of a line: the keyword before its own ("origin x"), the field
// and its script-list label.
template <class Record> struct CurveItem {
    const char* lead;
    Script::TokenField<Record> field;
    short label;
};

template <class Record> CurveItem<Record> CurveReal(const char* lead, const char* name, float Record::*m, short label) {
    Script::TokenField<Record> f{name, m, kCurveAnyNumber, Script::kAnyValue};
    f.format = "%5.2f";
    return {lead, f, label};
}
template <class Record>
CurveItem<Record> CurveWhole(const char* name, int32_t Record::*m, short label, bool unwritten = false) {
    Script::TokenField<Record> f{name, m, kCurveAnyNumber, Script::kAnyValue};
    f.unwritten = unwritten;
    return {nullptr, f, label};
}

const std::vector<CurveItem<CurveChange>>& CurveHeadItems() {
    using C = CurveChange;
    static const std::vector<CurveItem<C>> items = {
        CurveReal<C>("origin", "x", &C::x, 322),   CurveReal<C>(nullptr, "y", &C::y, 323),
        CurveWhole<C>("size", &C::size, 51, true), CurveWhole<C>("n_beziers", &C::count, 289),
        CurveReal<C>(nullptr, "angle", &C::angle, 251), CurveReal<C>(nullptr, "centering", &C::centering, 380),
    };
    return items;
}

const std::vector<CurveItem<CurvePieceValues>>& CurvePieceItems() {
    using P = CurvePieceValues;
    static const std::vector<CurveItem<P>> items = {
        CurveReal<P>(kPieceKeyword, "x", &P::c1x, 345),   CurveReal<P>(nullptr, "y", &P::c1y, 346),
        CurveReal<P>("control_point_2", "x", &P::c2x, 347), CurveReal<P>(nullptr, "y", &P::c2y, 348),
        CurveReal<P>("end_point", "x", &P::endx, 331),    CurveReal<P>(nullptr, "y", &P::endy, 332),
        CurveWhole<P>("bezier_type", &P::type, 299),
    };
    return items;
}

uint32_t CurveTokenLength(int32_t count) { return kCurveTokenFixed + kCurvePieceBytes * uint32_t(count); }
int32_t CurvePackedSize(int32_t count) { return int32_t(kCurveHeaderBytes + kCurvePieceBytes * uint32_t(count)); }

template <class Record> void CurvePutItems(session_channel* channel, const std::vector<CurveItem<Record>>& items, const Record& r) {
    for (const auto& item : items) Script::descriptor_detail::PutValue(item.field.in(r), channel);
}

void PutCurveToken(session_channel* channel, const CurveChange& c) {
    const token_header header{uint16_t(kTextCurveToken), 0, CurveTokenLength(c.count)};
    token_put_to(channel, &header, 8, 6);
    CurvePutItems(channel, CurveHeadItems(), c);
    for (const CurvePieceValues& p : c.pieces) CurvePutItems(channel, CurvePieceItems(), p);
}

// Reads one line's values from the stream; with `list` each value's
// script-list entry is added before it is read.
template <class Record>
bool CurveReadItems(session_channel* channel, const std::vector<CurveItem<Record>>& items, Record& r, bool list) {
    for (const auto& item : items) {
        if (list) {
            const int offset = get_session_offset(channel);
            if (item.field.type() == Script::FieldType::kFloat)
                add_sl_float(item.label, offset, 1.0f, 0.0f);
            else
                add_sl_long(item.label, offset, 1, 0);
        }
        if (!Script::descriptor_detail::ReadField(item.field, channel, r, true)) return false;
    }
    return true;
}

// The whole token; its length, size and count must agree before a piece is
// read.
bool ReadCurveToken(session_channel* channel, const token_header* header, CurveChange& c, bool list) {
    if (channel == nullptr || header == nullptr || header->length < kCurveTokenFixed) return false;
    if (!CurveReadItems(channel, CurveHeadItems(), c, list)) return false;
    if (c.count < 0 || c.count > kMostCurvePieces || c.size != CurvePackedSize(c.count) ||
        header->length != CurveTokenLength(c.count))
        return false;
    c.pieces.assign(size_t(c.count), CurvePieceValues{});
    for (CurvePieceValues& p : c.pieces)
        if (!CurveReadItems(channel, CurvePieceItems(), p, list)) return false;
    return true;
}

template <class Record> std::string CurveItemsText(const std::vector<CurveItem<Record>>& items, const Record& r) {
    std::string text;
    for (const auto& item : items) {
        if (item.lead && !item.field.unwritten) {
            text += ' ';
            text += item.lead;
        }
        Script::descriptor_detail::AppendField(item.field, r, text);
    }
    return text;
}

// Reads one line's values; the first keyword of a continuation line is read
// already (`key_read`).
template <class Record>
bool CurveParseItems(const std::vector<CurveItem<Record>>& items, char** cursor, Record& r, bool key_read) {
    for (const auto& item : items) {
        const bool first = &item == &items.front();
        if (item.lead && !item.field.unwritten && !(first && key_read) && !kw_next(cursor, item.lead)) return false;
        if (!Script::descriptor_detail::ParseField(item.field, cursor, r)) return false;
    }
    return assure_eol(cursor);
}

bool ParseCurveLines(char** cursor, CurveChange& c) {
    if (!CurveParseItems(CurveHeadItems(), cursor, c, false)) return false;
    if (c.count < 0 || c.count > kMostCurvePieces) return script_parse_fail(kErrOutOfRange);
    c.size = CurvePackedSize(c.count);
    c.pieces.assign(size_t(c.count), CurvePieceValues{});
    char buffer[260];
    for (CurvePieceValues& p : c.pieces) {
        char* rest = nullptr;
        if (!continuation_line(&rest, buffer, kPieceKeyword) || !CurveParseItems(CurvePieceItems(), &rest, p, true))
            return false;
    }
    return true;
}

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
    text_cruiser* layer = current_text_layer();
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
    Vector2D centre;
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
    text.SetCenter(Vector2D{c.x, c.y});
    text.TotalUpdate();
    return true;
}

void rec_text_curve_change(const CText& text) { PutCurveToken(nullptr, read_text_curve(text)); }

bool proc_text_curve_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    CurveChange c;
    switch (request) {
    case kRequestRegister: return true;
    case kRequestParse:
        if (text == nullptr || !ParseCurveLines(text, c)) return false;
        if (channel) PutCurveToken(channel, c);
        return true;
    case kRequestWrite: {
        if (!ReadCurveToken(channel, header, c, false)) return false;
        script_output((kCurveKeyword + CurveItemsText(CurveHeadItems(), c) + "\n").c_str());
        for (const CurvePieceValues& p : c.pieces) script_output((CurveItemsText(CurvePieceItems(), p) + "\n").c_str());
        return true;
    }
    case kRequestReplay: return ReadCurveToken(channel, header, c, false) && ReplayCurveToken(c);
    case kRequestList: return ReadCurveToken(channel, header, c, true);
    default: return true;
    }
}

} // namespace text_layers
