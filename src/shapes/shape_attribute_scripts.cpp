// The shape attribute script lines: tokens built from the current attribute
// values, read back field by field against the header's length and each
// field's range, written as text, read from text (values clamped) and
// played on the selected shapes or the defaults.
#include "shapes/shape_attribute_scripts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/update_dispatch.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_layers.h"

namespace shapes {

namespace {

constexpr uint32_t kSetShapeAttrBase = 34, kSetDefShapeAttrLength = 46;
constexpr int32_t kAttrFixedOne = 0x10000;
// Stream kinds of 32-bit values: 16.16 numbers and colour words.
constexpr short kIntWords = 3, kPixelWords = 4;

enum class Kind { Short, Colour, Fixed, Name };

struct Field {
    const char* keyword;
    Kind kind;
    int32_t lo, hi;   // the token's range (16.16 for fixed values)
    short label;      // script-editor label
};

// In token order; the default-attribute command carries the first twelve
// under its own keywords.
constexpr Field kFields[kShapeAttributeCount] = {
    {"stroke", Kind::Short, 0, 1, 358},
    {"stroke_color", Kind::Colour, 0, 0xFFFFFF, 359},
    {"stroke_width", Kind::Fixed, 0, 50 * kAttrFixedOne, 360},
    {"stroke_opacity", Kind::Fixed, 0, kAttrFixedOne, 361},
    {"cap", Kind::Short, 0, 2, 362},
    {"join", Kind::Short, 0, 2, 363},
    {"miter_limit", Kind::Fixed, 0, 50 * kAttrFixedOne, 364},
    {"fill", Kind::Short, 0, 1, 365},
    {"fill_color", Kind::Colour, 0, 0xFFFFFF, 366},
    {"fill_opacity", Kind::Fixed, 0, kAttrFixedOne, 367},
    {"even_odd_fill", Kind::Short, 0, 1, 368},
    {"flatness", Kind::Fixed, 0, 100 * kAttrFixedOne, 369},
    {"shape_name", Kind::Name, 0, 255, 370},
};

// One command's values, index by index (colours as 0x00RRGGBB).
struct Values {
    int32_t v[kShapeAttributeCount] = {};
    unsigned char name[256] = {};
};

int field_bytes(int index, const Values& values) {
    switch (kFields[index].kind) {
    case Kind::Short: return 2;
    case Kind::Colour:
    case Kind::Fixed: return 4;
    case Kind::Name: {
        const int length = values.name[0];
        return 1 + length + ((length % 2 == 0) ? 1 : 0);
    }
    }
    return 0;
}

Values from_current() {
    const current_shape_attributes& sn = shape_attributes().sn;
    Values out;
    out.v[kChangedHasStroke] = sn.has_stroke ? 1 : 0;
    out.v[kChangedStrokeColour] = int32_t(sn.stroke & 0x00FFFFFFu);
    out.v[kChangedStrokeWidth] = sn.stroke_width;
    out.v[kChangedStrokeOpacity] = sn.stroke_opacity; // widened without sign: 0xFFFF prints as 1.000
    out.v[kChangedCap] = sn.cap;
    out.v[kChangedJoin] = sn.join;
    out.v[kChangedMiterLimit] = sn.miter_limit;
    out.v[kChangedHasFill] = sn.has_fill ? 1 : 0;
    out.v[kChangedFillColour] = int32_t(sn.fill & 0x00FFFFFFu);
    out.v[kChangedFillOpacity] = sn.fill_opacity;
    out.v[kChangedFillType] = sn.even_odd_fill ? 1 : 0;
    out.v[kChangedFlatness] = sn.flatness;
    std::memcpy(out.name, sn.name, sizeof out.name);
    // Within the token's ranges, so that what is recorded reads back.
    for (int i = 0; i < kChangedName; ++i) out.v[i] = std::clamp(out.v[i], kFields[i].lo, kFields[i].hi);
    return out;
}

// ---- the token stream


void put_field(session_channel* channel, int index, const Values& values) {
    switch (kFields[index].kind) {
    case Kind::Short: {
        const int16_t s = int16_t(values.v[index]);
        token_put_to(channel, &s, 2, 1);
        break;
    }
    case Kind::Colour: token_put_to(channel, &values.v[index], 4, kPixelWords); break;
    case Kind::Fixed: token_put_to(channel, &values.v[index], 4, kIntWords); break;
    case Kind::Name: {
        unsigned char bytes[258] = {};
        const int n = field_bytes(index, values);
        std::memcpy(bytes, values.name, size_t(1 + values.name[0]));
        token_put_to(channel, bytes, short(n), 0);
        break;
    }
    }
}

bool attr_read(session_channel* channel, void* out, short n, short kind) {
    return session_get_bytes(channel, static_cast<char*>(out), n, kind) == 0;
}

// One field from the stream, refused when out of its range; `left` counts
// down the token's bytes still to come.
bool read_field(session_channel* channel, int index, Values& values, uint32_t& left) {
    const Field& f = kFields[index];
    switch (f.kind) {
    case Kind::Short: {
        int16_t s = 0;
        if (left < 2 || !attr_read(channel, &s, 2, 1)) return false;
        left -= 2;
        values.v[index] = s;
        break;
    }
    case Kind::Colour:
    case Kind::Fixed: {
        int32_t x = 0;
        if (left < 4 || !attr_read(channel, &x, 4, f.kind == Kind::Colour ? kPixelWords : kIntWords)) return false;
        left -= 4;
        values.v[index] = x;
        break;
    }
    case Kind::Name: {
        unsigned char length = 0;
        if (left < 1 || !attr_read(channel, &length, 1, 0)) return false;
        values.name[0] = length;
        const uint32_t rest = uint32_t(field_bytes(index, values)) - 1;
        if (left - 1 < rest) return false;
        unsigned char bytes[257] = {};
        if (rest > 0 && !attr_read(channel, bytes, short(rest), 0)) return false;
        std::memcpy(values.name + 1, bytes, length);
        left -= 1 + rest;
        return true;
    }
    }
    return values.v[index] >= f.lo && values.v[index] <= f.hi;
}

// ---- text

void append(std::string& out, const char* format, double a) {
    char piece[64];
    std::snprintf(piece, sizeof piece, format, a);
    out += piece;
}

void append_rgb(std::string& out, int32_t rgb) {
    char piece[64];
    std::snprintf(piece, sizeof piece, "red %d green %d blue %d", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    out += piece;
}

// The text form of one field's value (after its keyword and a blank).
std::string value_text(int index, const Values& values) {
    std::string out;
    const int32_t x = values.v[index];
    switch (index) {
    case kChangedStrokeColour:
    case kChangedFillColour: append_rgb(out, x); break;
    case kChangedStrokeWidth:
    case kChangedMiterLimit:
    case kChangedFlatness: append(out, "%4.1f", x / 65536.0); break;
    case kChangedStrokeOpacity:
    case kChangedFillOpacity: append(out, "%5.3f", x / 65536.0); break;
    case kChangedName: {
        // The text form has no escapes: a quote or a line end inside the
        // name would end the line early, so they are written as blanks.
        std::string name(reinterpret_cast<const char*>(values.name + 1), values.name[0]);
        for (char& c : name)
            if (c == '"' || c == '\r' || c == '\n' || c == 0) c = ' ';
        out = "\"" + name + "\"";
        break;
    }
    default: out = std::to_string(x); break;
    }
    return out;
}

// The writer takes one line at a time.
void output_lines(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        script_output(text.substr(start, stop - start).c_str());
        start = stop;
    }
}

bool parse_rgb(char** cursor, int32_t* rgb) {
    short r = 0, g = 0, b = 0;
    if (!kw_short(cursor, "red", &r, 0, 255) || !kw_short(cursor, "green", &g, 0, 255) ||
        !kw_short(cursor, "blue", &b, 0, 255))
        return false;
    *rgb = (int32_t(r) << 16) | (int32_t(g) << 8) | b;
    return true;
}

// One field's value from text, clamped to its range.
bool parse_value(char** cursor, int index, Values& values) {
    const Field& f = kFields[index];
    switch (f.kind) {
    case Kind::Short: {
        short s = 0;
        if (!kw_short(cursor, nullptr, &s, short(f.lo), short(f.hi))) return false;
        values.v[index] = s;
        return true;
    }
    case Kind::Colour: return parse_rgb(cursor, &values.v[index]);
    case Kind::Fixed: return kw_fixed(cursor, nullptr, &values.v[index], f.lo / 65536.0, f.hi / 65536.0);
    case Kind::Name: return input_qstring(cursor, values.name);
    }
    return false;
}

// ---- playback

// Sets one current attribute value from the token and applies it to every
// selected shape, with the redraws and control updates that go with it.
void play_field(int index, const Values& values) {
    current_shape_attributes& sn = shape_attributes().sn;
    const int32_t x = values.v[index];
    switch (index) {
    case kChangedHasStroke:
        sn.has_stroke = x != 0;
        apply_to_selected_shapes({set_has_stroke_proc, shape_inval_bounds_proc});
        break;
    case kChangedStrokeColour:
        sn.stroke = uint32_t(x);
        apply_to_selected_shapes({set_stroke_proc, shape_inval_proc});
        break;
    case kChangedStrokeWidth:
        sn.stroke_width = x;
        apply_to_selected_shapes({set_stroke_width_proc, shape_inval_bounds_proc});
        ShapeAttributesHost::get().set_shape_linewidth(x);
        break;
    case kChangedStrokeOpacity:
        sn.stroke_opacity = opacity_from_fixed(x);
        apply_to_selected_shapes({set_stroke_opacity_proc, shape_inval_proc});
        break;
    case kChangedCap:
        sn.cap = int16_t(x);
        apply_to_selected_shapes({shape_inval_proc, set_cap_proc, shape_inval_bounds_proc});
        break;
    case kChangedJoin:
        sn.join = int16_t(x);
        apply_to_selected_shapes({shape_inval_proc, set_join_proc, shape_inval_bounds_proc});
        break;
    case kChangedMiterLimit:
        sn.miter_limit = x;
        apply_to_selected_shapes({set_miter_limit_proc, shape_inval_bounds_proc});
        break;
    case kChangedHasFill:
        sn.has_fill = x != 0;
        apply_to_selected_shapes({set_has_fill_proc, shape_inval_bounds_proc});
        update_bool_dispatcher(kShapeFillCategory, sn.has_fill, false);
        break;
    case kChangedFillColour:
        sn.fill = uint32_t(x);
        apply_to_selected_shapes({set_fill_proc, shape_inval_proc});
        break;
    case kChangedFillOpacity:
        sn.fill_opacity = opacity_from_fixed(x);
        apply_to_selected_shapes({set_fill_opacity_proc, shape_inval_proc});
        ShapeAttributesHost::get().set_floater_opacity(x);
        break;
    case kChangedFillType:
        sn.even_odd_fill = x != 0;
        apply_to_selected_shapes({set_even_odd_fill_proc, shape_inval_proc});
        break;
    case kChangedFlatness:
        sn.flatness = x;
        for_all_selected_shapes(set_flatness_proc);
        break;
    case kChangedName:
        std::memcpy(sn.name, values.name, sizeof sn.name);
        for_all_selected_shapes(set_name_proc);
        break;
    default: break;
    }
}

void write_shape_attr_token(session_channel* channel, const bool present[kShapeAttributeCount], const Values& values) {
    uint32_t length = kSetShapeAttrBase;
    for (int i = 0; i < kShapeAttributeCount; ++i)
        if (present[i]) length += uint32_t(field_bytes(i, values));
    token_put_header(channel, kShapeAttrLineToken, length);
    for (int i = 0; i < kShapeAttributeCount; ++i) {
        const int16_t flag = present[i] ? 1 : 0;
        token_put_to(channel, &flag, 2, 1);
    }
    for (int i = 0; i < kShapeAttributeCount; ++i)
        if (present[i]) put_field(channel, i, values);
}

// The flags and present values of a set_shape_attr token; false for a short
// read, a flag other than 0 or 1, a value out of range or a length that
// does not match the fields.
bool read_shape_attr_token(session_channel* channel, const token_header* header, bool present[kShapeAttributeCount],
                           Values& values) {
    if (header == nullptr || header->length < kSetShapeAttrBase) return false;
    for (int i = 0; i < kShapeAttributeCount; ++i) {
        int16_t flag = 0;
        if (!attr_read(channel, &flag, 2, 1) || flag < 0 || flag > 1) return false;
        present[i] = flag != 0;
    }
    uint32_t left = header->length - kSetShapeAttrBase;
    for (int i = 0; i < kShapeAttributeCount; ++i)
        if (present[i] && !read_field(channel, i, values, left)) return false;
    return left == 0;
}

// The twelve defaults in token order.
void write_default_token(session_channel* channel, const Values& values) {
    token_put_header(channel, kDefShapeAttrLineToken, kSetDefShapeAttrLength);
    for (int i = 0; i < kChangedName; ++i) put_field(channel, i, values);
}

bool read_default_token(session_channel* channel, const token_header* header, Values& values) {
    if (header == nullptr || header->length != kSetDefShapeAttrLength) return false;
    uint32_t left = kSetDefShapeAttrLength - 8;
    for (int i = 0; i < kChangedName; ++i)
        if (!read_field(channel, i, values, left)) return false;
    return left == 0;
}

void list_field(session_channel* channel, int index, const Values& values) {
    const Field& f = kFields[index];
    const int offset = get_session_offset(channel);
    switch (index) {
    case kChangedHasStroke:
    case kChangedHasFill:
    case kChangedFillType: add_sl_check_box(f.label, offset); break;
    case kChangedStrokeColour:
    case kChangedFillColour: add_sl_Pixel(f.label, offset); break;
    case kChangedStrokeWidth: add_sl_slider_fixed(f.label, offset, 0, 50 * kAttrFixedOne, 655, 2); break;
    case kChangedStrokeOpacity:
    case kChangedFillOpacity: add_sl_slider_fixed(f.label, offset, 0, kAttrFixedOne, kAttrFixedOne / 256, 0); break;
    case kChangedCap:
    case kChangedJoin: add_sl_short(f.label, offset, 0, 2); break;
    case kChangedMiterLimit: add_sl_slider_fixed(f.label, offset, 0, 50 * kAttrFixedOne, kAttrFixedOne / 10, 2); break;
    case kChangedFlatness: add_sl_slider_fixed(f.label, offset, kAttrFixedOne, 100 * kAttrFixedOne, kAttrFixedOne, 1); break;
    case kChangedName: add_sl_pascal_string(f.label, offset, short(field_bytes(index, values))); break;
    default: break;
    }
}

// The default-attribute text: keywords of their own, five lines.
constexpr const char* kDefaultKeywords[kChangedName] = {"stroke", "s_color", "s_width", "s_opacity", "cap", "join",
                                                    "m_limit", "fill", "f_color", "f_opacity", "eo_fill",
                                                    "flatness"};

bool parse_default_field(char** cursor, int index, Values& values) {
    if (kFields[index].kind == Kind::Colour) return kw_next(cursor, kDefaultKeywords[index]) && parse_rgb(cursor, &values.v[index]);
    return kw_next(cursor, kDefaultKeywords[index]) && parse_value(cursor, index, values);
}

} // namespace

void rec_set_shape_attributes(const bool present[kShapeAttributeCount]) {
    write_shape_attr_token(nullptr, present, from_current());
}

void rec_set_default_shape_attributes() { write_default_token(nullptr, from_current()); }

bool proc_set_shape_attributes(short request, session_channel* channel, token_header* header, char** text, bool) {
    bool present[kShapeAttributeCount] = {};
    Values values;
    switch (request) {
    case kRequestParse: {
        if (!kw_next(text, "recordlist")) return false;
        for (bool& p : present) {
            short flag = 0;
            if (!kw_short(text, nullptr, &flag, 0, 1)) return false;
            p = flag != 0;
        }
        if (!assure_eol(text)) return false;
        char line[300];
        char* cursor = nullptr;
        for (int i = 0; i < kShapeAttributeCount; ++i) {
            if (!present[i]) continue;
            if (!continuation_line(&cursor, line, kFields[i].keyword) || !parse_value(&cursor, i, values) ||
                !assure_eol(&cursor))
                return false;
        }
        if (!continuation_line(&cursor, line, "end_shape_attributes") || !assure_eol(&cursor)) return false;
        write_shape_attr_token(channel, present, values);
        return true;
    }
    case kRequestWrite: {
        if (!read_shape_attr_token(channel, header, present, values)) return false;
        std::string out = "set_shape_attr recordlist ";
        for (int i = 0; i < kShapeAttributeCount; ++i)
            out += std::string(present[i] ? "1" : "0") + (i + 1 < kShapeAttributeCount ? " " : "\n");
        for (int i = 0; i < kShapeAttributeCount; ++i)
            if (present[i]) out += std::string(kFields[i].keyword) + " " + value_text(i, values) + "\n";
        out += "end_shape_attributes\n";
        output_lines(out);
        return true;
    }
    case kRequestReplay: {
        if (!read_shape_attr_token(channel, header, present, values)) return false;
        (void)open_shape_attribute_undo();
        for (int i = 0; i < kShapeAttributeCount; ++i)
            if (present[i]) play_field(i, values);
        rec_set_shape_attributes(present);
        return true;
    }
    case kRequestList: {
        if (header == nullptr || header->length < kSetShapeAttrBase) return false;
        for (bool& p : present) {
            int16_t flag = 0;
            if (!attr_read(channel, &flag, 2, 1)) return false;
            p = flag == 1;
        }
        uint32_t left = header->length - kSetShapeAttrBase;
        for (int i = 0; i < kShapeAttributeCount; ++i) {
            if (!present[i]) continue;
            list_field(channel, i, values);
            if (!read_field(channel, i, values, left)) return false;
        }
        return true;
    }
    default: return true;
    }
}

bool proc_set_default_shape_attributes(short request, session_channel* channel, token_header* header, char** text,
                                       bool) {
    Values values;
    switch (request) {
    case kRequestParse: {
        // Five lines: stroke and its colour; width, opacity, cap, join,
        // miter limit and fill; the fill colour; fill opacity, fill rule and
        // flatness; the end.
        static constexpr int kLineOf[kChangedName] = {0, 0, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3};
        static constexpr const char* kLineKeywords[4] = {nullptr, "set_def_shape_attr2", "set_def_shape_attr3",
                                                         "set_def_shape_attr4"};
        char line[300];
        char* cursor = *text;
        for (int i = 0; i < kChangedName; ++i) {
            if (i > 0 && kLineOf[i] != kLineOf[i - 1]) {
                if (!assure_eol(&cursor) || !continuation_line(&cursor, line, kLineKeywords[kLineOf[i]])) return false;
            }
            if (!parse_default_field(&cursor, i, values)) return false;
        }
        if (!assure_eol(&cursor) || !continuation_line(&cursor, line, "end_def_shape_attr") || !assure_eol(&cursor))
            return false;
        write_default_token(channel, values);
        return true;
    }
    case kRequestWrite: {
        if (!read_default_token(channel, header, values)) return false;
        const auto t = [&](int i) { return value_text(i, values); };
        std::string out = "set_def_shape_attr stroke " + t(kChangedHasStroke) + " s_color " + t(kChangedStrokeColour) + "\n";
        char flatness[32];
        std::snprintf(flatness, sizeof flatness, "%3.0f", values.v[kChangedFlatness] / 65536.0);
        out += "set_def_shape_attr2 s_width " + t(kChangedStrokeWidth) + " s_opacity " + t(kChangedStrokeOpacity) +
               " cap " + t(kChangedCap) + " join " + t(kChangedJoin) + " m_limit " + t(kChangedMiterLimit) + " fill " +
               t(kChangedHasFill) + "\n";
        out += "set_def_shape_attr3 f_color " + t(kChangedFillColour) + "\n";
        out += "set_def_shape_attr4 f_opacity " + t(kChangedFillOpacity) + " eo_fill " + t(kChangedFillType) +
               " flatness " + flatness + "\n";
        out += "end_def_shape_attr\n";
        output_lines(out);
        return true;
    }
    case kRequestReplay: {
        if (!read_default_token(channel, header, values)) return false;
        current_shape_attributes& sn = shape_attributes().sn;
        sn.has_stroke = values.v[kChangedHasStroke] != 0;
        sn.stroke = uint32_t(values.v[kChangedStrokeColour]);
        sn.stroke_width = values.v[kChangedStrokeWidth];
        sn.stroke_opacity = opacity_from_fixed(values.v[kChangedStrokeOpacity]);
        sn.cap = int16_t(values.v[kChangedCap]);
        sn.join = int16_t(values.v[kChangedJoin]);
        sn.miter_limit = values.v[kChangedMiterLimit];
        sn.has_fill = values.v[kChangedHasFill] != 0;
        sn.fill = uint32_t(values.v[kChangedFillColour]);
        sn.fill_opacity = opacity_from_fixed(values.v[kChangedFillOpacity]);
        sn.even_odd_fill = values.v[kChangedFillType] != 0;
        sn.flatness = values.v[kChangedFlatness];
        set_shape_defaults();
        rec_set_default_shape_attributes();
        return true;
    }
    case kRequestList: {
        if (header == nullptr || header->length != kSetDefShapeAttrLength) return false;
        uint32_t left = kSetDefShapeAttrLength - 8;
        for (int i = 0; i < kChangedName; ++i) {
            list_field(channel, i, values);
            if (!read_field(channel, i, values, left)) return false;
        }
        return true;
    }
    default: return true;
    }
}

void attach_shape_attribute_scripts(bool attach) {
    attach_script_handler("proc_set_shape_attributes", attach ? proc_set_shape_attributes : nullptr);
    attach_script_handler("proc_set_default_shape_attributes", attach ? proc_set_default_shape_attributes : nullptr);
}

} // namespace shapes
